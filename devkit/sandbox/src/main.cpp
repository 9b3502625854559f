#include "clickpassversion.h"
#include "commandline.h"
#include "httpserver.h"
#include "sandboxservice.h"

#include <QCoreApplication>

#include <csignal>
#include <iostream>
#include <mutex>
#include <pthread.h>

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
    int argc = 1;
    char name[] = "clickpass-sandbox";
    char *argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    std::cout << helpText();
    return 0;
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

    SandboxService service(commandLine.settings);
    std::mutex outputMutex;
    service.setObserver([&outputMutex](const RequestRecord &record) {
        std::lock_guard<std::mutex> lock(outputMutex);
        std::cout << record.method << " " << record.target << " -> " << record.outcome << std::endl;
    });
    HttpServer server([&service](const HttpRequest &request) { return service.handle(request); });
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
