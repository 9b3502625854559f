#pragma once

#include <httplib.h>

#include <QJsonObject>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// What the server saw of one request.
struct SeenRequest {
    std::string method;
    std::string path;
    std::string target; // as sent, still percent-encoded
    std::string body;
    httplib::Headers headers;
    int remotePort = 0;

    bool hasHeader(const std::string &name) const { return headers.count(name) > 0; }
    std::string header(const std::string &name) const;
    // The body read as a JSON object; empty when it is none.
    QJsonObject json() const;
};

// An HTTP(S) server on 127.0.0.1 and an ephemeral port, serving on its own
// thread from construction to destruction. It keeps every request it is sent
// and answers each with the responder of the moment ({"ok":true} at first).
class LocalHttpServer {
public:
    using Responder = std::function<void(const httplib::Request &, httplib::Response &)>;

    explicit LocalHttpServer(std::unique_ptr<httplib::Server> server = nullptr);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer &) = delete;
    LocalHttpServer &operator=(const LocalHttpServer &) = delete;

    void respondWith(Responder next);
    void respondWith(int status, const std::string &body,
                     const std::string &type = "application/json");

    std::vector<SeenRequest> requests() const;

    std::string url(const std::string &scheme, const std::string &path) const {
        return scheme + "://127.0.0.1:" + std::to_string(port) + path;
    }

    // Zero or less when no port could be bound.
    int port = 0;

private:
    void serve(const httplib::Request &request, httplib::Response &response);

    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    mutable std::mutex mutex;
    std::vector<SeenRequest> seen;
    Responder responder;
};
