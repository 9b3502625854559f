/*
 * Serves prepared JSON over a local HTTP server: the constructor installs a handler that searches
 * the list filled by reply(). The handler runs on the server's side while a test may still be
 * adding replies, so both paths take the same mutex.
 */
#include "loopbackservice.h"

#include <QJsonDocument>

namespace tests::doubles {

LoopbackService::LoopbackService() {
    server.respondWith([this](const httplib::Request &request, httplib::Response &response) {
        answer(request, response);
    });
}

void LoopbackService::reply(const std::string &method, const std::string &path,
                            const QJsonObject &body) {
    std::lock_guard<std::mutex> lock(mutex);
    replies.push_back({method, path, QJsonDocument(body).toJson(QJsonDocument::Compact)});
}

void LoopbackService::answer(const httplib::Request &request, httplib::Response &response) const {
    std::lock_guard<std::mutex> lock(mutex);
    // The first match wins and is not used up, so a second reply() for the same method and path
    // changes nothing.
    for (const Reply &candidate : replies) {
        if (candidate.method == request.method && candidate.path == request.path) {
            response.set_content(candidate.body.toStdString(), "application/json");
            return;
        }
    }
    response.status = 404;
}

} // namespace tests::doubles
