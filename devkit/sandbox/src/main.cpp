#include "clickpassversion.h"
#include "commandline.h"
#include "httpserver.h"
#include "sandboxservice.h"

#include <QCoreApplication>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <mutex>
#include <pthread.h>
#include <sys/resource.h>

using namespace sandbox;

namespace {

// Blocked in every thread, then awaited by the main thread alone.
sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

// The help is made by Qt's parser, which takes the program name from the
// application's first argument: "clickpass-sandbox", however it was started.
int printHelp() {
    // Qt keeps using argc and argv, so both are declared before the application and outlive it.
    int argc = 1;
    char name[] = "clickpass-sandbox";
    char *argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    std::cout << helpText();
    return 0;
}

// Descriptors besides the connections and the workers' epolls: standard
// streams, the listening socket, the stop counter, and room for connections
// turned away.
constexpr rlim_t spareDescriptors = 64;

// Each connection is a descriptor: the soft limit goes up to the hard one, and
// a bound that does not fit in it is lowered, which is said.
void fitDescriptorLimit(ServerCapacity &capacity) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    const rlim_t reserved = capacity.workers + spareDescriptors;
    const rlim_t wanted = capacity.maxConnections + reserved;
    if (limit.rlim_cur < wanted) {
        limit.rlim_cur = std::min(wanted, limit.rlim_max);
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    if (limit.rlim_cur >= wanted)
        return;
    // Too few even for that: the bound stays small, and accepting waits for
    // descriptors when they run out.
    capacity.maxConnections = limit.rlim_cur > reserved + 1 ? limit.rlim_cur - reserved : 1;
    std::cerr << "clickpass-sandbox: --max-connections lowered to " << capacity.maxConnections
              << ": the process may open " << limit.rlim_cur << " files (ulimit -n)\n";
}

} // namespace

int main(int argc, char **argv) {
    const sigset_t stopSet = stopSignals();
    pthread_sigmask(SIG_BLOCK, &stopSet, nullptr);

    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLineResult parsed = parseCommandLine(arguments);
    if (!parsed.commandLine) {
        std::cerr << "clickpass-sandbox: " << parsed.error << "\nTry --help.\n";
        return 2;
    }
    const CommandLine &commandLine = *parsed.commandLine;
    if (commandLine.showHelp)
        return printHelp();
    if (commandLine.showVersion) {
        std::cout << "clickpass-sandbox " CLICKPASS_BUILD_VERSION "\n";
        return 0;
    }

    ServerCapacity capacity = commandLine.capacity;
    fitDescriptorLimit(capacity);

    SandboxService service(commandLine.settings);
    std::mutex outputMutex;
    service.setObserver([&outputMutex](const RequestRecord &record) {
        std::lock_guard<std::mutex> lock(outputMutex);
        std::cout << record.method << " " << record.target << " -> " << record.outcome << std::endl;
    });
    HttpServer server([&service](const HttpRequest &request) { return service.handle(request); },
                      HttpLimits(), capacity);
    server.setOverloadObserver([&outputMutex, bound = capacity.maxConnections](
                                   std::size_t open, std::uint64_t refused) {
        std::lock_guard<std::mutex> lock(outputMutex);
        std::cout << "turned away a connection: " << open << " open, as many as --max-connections "
                  << bound << " allows; answered 503 (" << refused << " turned away so far)"
                  << std::endl;
    });
    server.setRejectObserver(
        [&service](const std::string &method, const std::string &target, int status) {
            service.noteRejected(method, target, status);
        });
    std::string error;
    if (!server.listen(commandLine.listenHost, commandLine.listenPort, error)) {
        std::cerr << "clickpass-sandbox: " << error << "\n";
        return 1;
    }
    std::cout << "listening on http://" << server.boundHost() << ":" << server.boundPort()
              << commandLine.settings.basePath << std::endl;
    server.start();

    int received = 0;
    sigwait(&stopSet, &received);
    server.stop();
    std::lock_guard<std::mutex> lock(outputMutex);
    std::cerr << "clickpass-sandbox: stopped\n";
    return 0;
}
