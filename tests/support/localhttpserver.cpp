/*
 * Runs an httplib server on a background thread and lets a test swap its behaviour while it
 * serves. Requests of the four registered verbs go through serve(), which records them and calls
 * the current responder. The record and the responder are shared between threads and guarded by
 * one mutex.
 */
#include "localhttpserver.h"

#include <QByteArray>
#include <QJsonDocument>

#include <chrono>
#include <cstdlib>

namespace {

// libcurl honours proxy variables; loopback tests must talk to the server directly.
void clearProxyEnvironment() {
    for (const char *name :
         {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
        ::unsetenv(name);
}

} // namespace

std::string SeenRequest::header(const std::string &name) const {
    // Headers is a multimap, so for a repeated header this gives just one of the values.
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
}

QJsonObject SeenRequest::json() const {
    return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
}

// The parameter hides the member of the same name and is empty after the move, hence this->server
// throughout the body. Without an argument a plain HTTP server is made.
LocalHttpServer::LocalHttpServer(std::unique_ptr<httplib::Server> server)
    : server(server ? std::move(server) : std::make_unique<httplib::Server>()) {
    clearProxyEnvironment();
    // Set before the thread starts, so that serve() has a responder to call from the first request
    // on.
    respondWith(200, "{\"ok\":true}");
    const auto handler = [this](const httplib::Request &request, httplib::Response &response) {
        serve(request, response);
    };
    this->server->Get(".*", handler);
    this->server->Post(".*", handler);
    this->server->Put(".*", handler);
    this->server->Delete(".*", handler);
    // Binding is separate from listening so that the port is known before the thread starts.
    port = this->server->bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { this->server->listen_after_bind(); });
    // stop() before the loop runs would be lost and leave the thread serving forever.
    for (int i = 0; i < 5000 && !this->server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LocalHttpServer::~LocalHttpServer() {
    // The thread sits in listen_after_bind() until stop(), so joining first would block forever.
    server->stop();
    thread.join();
}

void LocalHttpServer::respondWith(Responder next) {
    std::lock_guard<std::mutex> lock(mutex);
    responder = std::move(next);
}

void LocalHttpServer::respondWith(int status, const std::string &body, const std::string &type) {
    respondWith([status, body, type](const httplib::Request &, httplib::Response &response) {
        response.status = status;
        response.set_content(body, type.c_str());
    });
}

std::vector<SeenRequest> LocalHttpServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex);
    return seen;
}

void LocalHttpServer::serve(const httplib::Request &request, httplib::Response &response) {
    Responder current;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Recorded before the answer is made, so a client that has its response can already find
        // the request in requests().
        seen.push_back({request.method, request.path, request.target, request.body, request.headers,
                        request.remote_port});
        current = responder;
    }
    // Called on a copy and outside the lock, so a responder may itself call requests() or
    // respondWith() without deadlock.
    current(request, response);
}
