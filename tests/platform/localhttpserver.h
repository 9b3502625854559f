/*
 * Gives tests a real HTTP server to talk to, which records each request it handles and answers
 * with a replaceable function. The constructor binds a port, starts the thread and waits for the
 * loop, so a test can send requests as soon as the object exists. Handlers run on the server's
 * threads while the test reads the record or changes the answer, so both are guarded by one mutex.
 */
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstdlib>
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

    // httplib compares header names without regard to case, so "content-type" finds "Content-Type"
    // here and in header().
    bool hasHeader(const std::string &name) const { return headers.count(name) > 0; }
    std::string header(const std::string &name) const {
        const auto found = headers.find(name);
        return found == headers.end() ? std::string() : found->second;
    }
};

// An HTTP(S) server on 127.0.0.1 and an ephemeral port, serving on its own
// thread from construction to destruction.
class LocalHttpServer {
public:
    using Responder = std::function<void(const httplib::Request &, httplib::Response &)>;

    // Takes ownership of a given server, for example one set up for TLS, or makes a plain one when
    // given null. The parameter hides the member and holds nothing after the initialiser, so the
    // body has to write this->server.
    explicit LocalHttpServer(std::unique_ptr<httplib::Server> server = nullptr)
        : server(server ? std::move(server) : std::make_unique<httplib::Server>()) {
        clearProxyEnvironment();
        const auto handler = [this](const httplib::Request &request, httplib::Response &response) {
            Responder current;
            {
                // The lock covers only the recording and the copy of the responder. The responder
                // then runs without it, so it may itself call requests() or respondWith() without
                // a deadlock, and a slow one does not hold up others.
                std::lock_guard<std::mutex> lock(mutex);
                seen.push_back({request.method, request.path, request.target, request.body,
                                request.headers, request.remote_port});
                current = responder;
            }
            current(request, response);
        };
        this->server->Get(".*", handler);
        this->server->Post(".*", handler);
        this->server->Put(".*", handler);
        this->server->Delete(".*", handler);
        // Binding comes before the thread starts, so port is already known and does not change
        // while requests are served.
        port = this->server->bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { this->server->listen_after_bind(); });
        // stop() before the loop runs would be lost and leave the thread serving forever.
        for (int i = 0; i < 5000 && !this->server->is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalHttpServer() {
        server->stop();
        // The handler uses the members of this object, so the thread must have ended before they
        // are destroyed.
        thread.join();
    }
    LocalHttpServer(const LocalHttpServer &) = delete;
    LocalHttpServer &operator=(const LocalHttpServer &) = delete;

    void respondWith(Responder next) {
        std::lock_guard<std::mutex> lock(mutex);
        responder = std::move(next);
    }
    void respondWith(int status, const std::string &body,
                     const std::string &type = "application/json") {
        // Captured by value, because the answer is sent long after this call has returned.
        respondWith([status, body, type](const httplib::Request &, httplib::Response &response) {
            response.status = status;
            response.set_content(body, type.c_str());
        });
    }

    // Returns a copy, which the test can go through while the server records more.
    std::vector<SeenRequest> requests() const {
        std::lock_guard<std::mutex> lock(mutex);
        return seen;
    }

    std::string url(const std::string &scheme, const std::string &path) const {
        return scheme + "://127.0.0.1:" + std::to_string(port) + path;
    }

    int port = 0;

private:
    // libcurl honours proxy variables; loopback tests must talk to the server directly.
    static void clearProxyEnvironment() {
        for (const char *name :
             {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
            ::unsetenv(name);
    }

    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    mutable std::mutex mutex;
    std::vector<SeenRequest> seen;
    // The answer until respondWith() is called: a small JSON body with httplib's default status.
    Responder responder = [](const httplib::Request &, httplib::Response &response) {
        response.set_content("{\"ok\":true}", "application/json");
    };
};
