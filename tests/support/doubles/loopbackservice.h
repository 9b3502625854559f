#pragma once

#include "localhttpserver.h"

#include <QByteArray>
#include <QJsonObject>

#include <mutex>
#include <string>
#include <vector>

namespace tests::doubles {

// A loopback stand-in for the Click Pass service: it answers each request
// with the reply set for its verb and path (404 when there is none) and keeps
// every request it is sent. The replies are those of servicereplies.h or
// written out.
class LoopbackService {
public:
    LoopbackService();

    void reply(const std::string &method, const std::string &path, const QJsonObject &body);

    std::vector<SeenRequest> received() const { return server.requests(); }
    // Zero or less when no port could be bound.
    int port() const { return server.port; }

private:
    struct Reply {
        std::string method;
        std::string path;
        QByteArray body;
    };

    void answer(const httplib::Request &request, httplib::Response &response) const;

    mutable std::mutex mutex;
    std::vector<Reply> replies;
    // Last, so that it stops serving before the replies go.
    LocalHttpServer server;
};

} // namespace tests::doubles
