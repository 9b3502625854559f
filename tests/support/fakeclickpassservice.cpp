/*
 * Answers HTTP requests with JSON bodies registered beforehand by method and path. The handler
 * installed in the constructor calls answer(), which shares the reply list with reply() under one
 * mutex, since requests arrive on the server's side while a test may still be registering.
 */
#include "fakeclickpassservice.h"

#include <QJsonDocument>

FakeClickPassService::FakeClickPassService() {
    server.respondWith([this](const httplib::Request &request, httplib::Response &response) {
        answer(request, response);
    });
}

void FakeClickPassService::reply(const std::string &method, const std::string &path,
                                 const QJsonObject &body) {
    std::lock_guard<std::mutex> lock(mutex);
    replies.push_back({method, path, QJsonDocument(body).toJson(QJsonDocument::Compact)});
}

void FakeClickPassService::answer(const httplib::Request &request,
                                  httplib::Response &response) const {
    std::lock_guard<std::mutex> lock(mutex);
    // Searched in order of registration, so the earliest of two replies for the same method and
    // path is the one sent, however often it is asked for.
    for (const Reply &candidate : replies) {
        if (candidate.method == request.method && candidate.path == request.path) {
            response.set_content(candidate.body.toStdString(), "application/json");
            return;
        }
    }
    response.status = 404;
}
