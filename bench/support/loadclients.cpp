#include "loadclients.h"

#include "requestsignature.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <netinet/in.h>
#include <string>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

// A run that goes on this long has hung; what is still open counts as lost.
constexpr std::chrono::seconds giveUpAfter{60};
constexpr int threadCount = 4;

std::atomic<std::uint64_t> tokensAsked{0};

struct Client {
    int fd = -1;
    int roundsLeft = 0;
    bool paying = false;
    std::string token;
    std::string out;
    std::string in;
};

class ClientGroup {
public:
    ClientGroup(const LoadTarget &target, int clients, int rounds)
        : target(target)
        , clients(static_cast<std::size_t>(clients)) {
        for (Client &client : this->clients)
            client.roundsLeft = rounds;
    }

    LoadOutcome run() {
        epollFd = epoll_create1(EPOLL_CLOEXEC);
        for (std::size_t i = 0; i < clients.size(); ++i)
            begin(i);
        const auto stopAt = Clock::now() + giveUpAfter;
        epoll_event events[256];
        while (active > 0 && Clock::now() < stopAt) {
            const int ready = epoll_wait(epollFd, events, 256, 1000);
            for (int i = 0; i < ready; ++i)
                onEvent(events[i].data.u64, events[i].events);
        }
        for (Client &client : clients) {
            if (client.fd >= 0) {
                close(client.fd);
                ++outcome.unanswered;
            }
        }
        close(epollFd);
        return outcome;
    }

private:
    std::string tokenRequest() const {
        return "GET /v2/merchant/ HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    }

    std::string paymentRequest(const std::string &token) const {
        const std::string auth =
            signedAuthValue(target.merchantUserId, target.secretKey, std::time(nullptr))
                .toStdString();
        const std::string body = R"({"service_id":"77","otp_data":")" + token +
                                 R"(","amount":"12.34","cashbox_code":"K1"})";
        return "POST /v2/merchant/click_pass/payment HTTP/1.1\r\nHost: 127.0.0.1\r\n"
               "Connection: close\r\nAccept: application/json\r\n"
               "Content-Type: application/json\r\nAuth: " +
               auth + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    }

    // Opens the connection of the client's next request, or ends the client.
    void begin(std::size_t index) {
        Client &client = clients[index];
        if (client.roundsLeft == 0)
            return;
        client.out = client.paying ? paymentRequest(client.token) : tokenRequest();
        client.in.clear();
        client.fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(target.port);
        where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (client.fd < 0 ||
            (connect(client.fd, reinterpret_cast<sockaddr *>(&where), sizeof where) != 0 &&
             errno != EINPROGRESS)) {
            if (client.fd >= 0)
                close(client.fd);
            client.fd = -1;
            finish(index, false);
            return;
        }
        epoll_event event{EPOLLOUT, {}};
        event.data.u64 = index;
        epoll_ctl(epollFd, EPOLL_CTL_ADD, client.fd, &event);
        ++active;
    }

    void onEvent(std::size_t index, std::uint32_t events) {
        Client &client = clients[index];
        if (!client.out.empty()) {
            if ((events & (EPOLLERR | EPOLLHUP)) != 0) {
                finish(index, false);
                return;
            }
            const ssize_t sent =
                send(client.fd, client.out.data(), client.out.size(), MSG_NOSIGNAL);
            if (sent < 0 && errno == EAGAIN)
                return;
            if (sent <= 0) {
                finish(index, false);
                return;
            }
            client.out.erase(0, static_cast<std::size_t>(sent));
            if (client.out.empty()) {
                epoll_event event{EPOLLIN, {}};
                event.data.u64 = index;
                epoll_ctl(epollFd, EPOLL_CTL_MOD, client.fd, &event);
            }
            return;
        }
        char chunk[4096];
        for (;;) {
            const ssize_t got = recv(client.fd, chunk, sizeof chunk, 0);
            if (got > 0) {
                client.in.append(chunk, static_cast<std::size_t>(got));
                continue;
            }
            if (got < 0 && errno == EAGAIN)
                return;
            // The server closes after its reply: the reply is whole.
            finish(index, client.in.rfind("HTTP/1.1 ", 0) == 0);
            return;
        }
    }

    static std::string member(const std::string &reply, const std::string &name) {
        const std::string key = "\"" + name + "\":";
        const auto at = reply.find(key);
        if (at == std::string::npos)
            return {};
        auto start = at + key.size();
        const bool quoted = start < reply.size() && reply[start] == '"';
        start += quoted ? 1 : 0;
        const auto end = reply.find_first_of(quoted ? "\"" : ",}", start);
        return end == std::string::npos ? std::string() : reply.substr(start, end - start);
    }

    void finish(std::size_t index, bool answered) {
        Client &client = clients[index];
        if (client.fd >= 0) {
            close(client.fd);
            client.fd = -1;
            --active;
        }
        ++(answered ? outcome.answered : outcome.unanswered);
        if (client.paying) {
            if (answered && member(client.in, "error_code") == "0")
                ++outcome.paid;
            client.paying = false;
            --client.roundsLeft;
        } else {
            client.token = answered ? member(client.in, "otp") : std::string();
            // Without a token from the service, one of its own: the payment is still asked.
            if (client.token.empty())
                client.token = "load-" + std::to_string(++tokensAsked);
            client.paying = true;
        }
        begin(index);
    }

    const LoadTarget &target;
    std::vector<Client> clients;
    int epollFd = -1;
    int active = 0;
    LoadOutcome outcome;
};

} // namespace

LoadOutcome runLoadClients(const LoadTarget &target, int clients, int rounds) {
    const int groups = std::min(threadCount, clients);
    std::vector<LoadOutcome> outcomes(static_cast<std::size_t>(groups));
    std::vector<std::thread> threads;
    const auto started = Clock::now();
    for (int g = 0; g < groups; ++g) {
        const int size = clients / groups + (g < clients % groups ? 1 : 0);
        threads.emplace_back([&target, &outcomes, g, size, rounds] {
            outcomes[static_cast<std::size_t>(g)] = ClientGroup(target, size, rounds).run();
        });
    }
    for (auto &thread : threads)
        thread.join();
    LoadOutcome total;
    total.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    for (const LoadOutcome &part : outcomes) {
        total.answered += part.answered;
        total.unanswered += part.unanswered;
        total.paid += part.paid;
    }
    return total;
}

} // namespace bench
