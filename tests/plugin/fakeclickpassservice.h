/*
 * Runs an HTTP server on a loopback port in its own thread, so code under test can send real
 * requests to it. A test sets replies with reply(), points its client at port and afterwards reads
 * what arrived through received(). The server side fills the request list while the test may be
 * reading it, so one mutex guards both lists.
 */
#pragma once

#include <httplib.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

// A loopback stand-in for the Click Pass service: it records every request
// and answers each with the reply set for its verb and path.
class FakeClickPassService {
public:
    struct Request {
        std::string method;
        std::string path;
        std::string auth;
        bool hasAccept;
        bool hasContentType;
        std::string body;

        // A body that is empty or not a JSON object gives an empty object here, not an error.
        QJsonObject json() const {
            return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
        }
    };

    FakeClickPassService() {
        const auto handler = [this](const httplib::Request &request, httplib::Response &response) {
            answer(request, response);
        };
        // The pattern matches every path, so the choice of reply is made in answer() and not by
        // httplib's routing.
        server.Get(".*", handler);
        server.Post(".*", handler);
        server.Put(".*", handler);
        server.Delete(".*", handler);
        // Binding before the thread starts makes port known as soon as the constructor returns. If
        // binding fails, no thread is started.
        port = server.bind_to_any_port("127.0.0.1");
        if (port > 0) {
            thread = std::thread([this] { server.listen_after_bind(); });
            // stop() is lost on a server that has not started running yet.
            for (int waited = 0; !server.is_running() && waited < 2000; ++waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    ~FakeClickPassService() {
        server.stop();
        // After a failed bind there is no thread, and joining it would throw.
        if (thread.joinable())
            thread.join();
    }

    void reply(const std::string &method, const std::string &path, const QJsonObject &body) {
        std::lock_guard<std::mutex> lock(mutex);
        replies.push_back({method, path, QJsonDocument(body).toJson(QJsonDocument::Compact)});
    }

    // Returns a copy made under the lock, so the caller can walk it while new requests come in.
    std::vector<Request> received() const {
        std::lock_guard<std::mutex> lock(mutex);
        return requests;
    }

    int port = -1;

private:
    struct Reply {
        std::string method;
        std::string path;
        QByteArray body;
    };

    void answer(const httplib::Request &request, httplib::Response &response) {
        std::lock_guard<std::mutex> lock(mutex);
        // Recorded before the lookup, so a request that ends in 404 is listed too.
        requests.push_back({request.method, request.path, request.get_header_value("Auth"),
                            request.has_header("Accept"), request.has_header("Content-Type"),
                            request.body});
        // The first match wins and is not used up: repeated requests get the same body, and a
        // later reply() for the same verb and path has no effect.
        for (const Reply &candidate : replies) {
            if (candidate.method == request.method && candidate.path == request.path) {
                response.set_content(candidate.body.toStdString(), "application/json");
                return;
            }
        }
        response.status = 404;
    }

    mutable std::mutex mutex;
    std::vector<Reply> replies;
    std::vector<Request> requests;
    httplib::Server server;
    std::thread thread;
};
