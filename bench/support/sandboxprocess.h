#pragma once

#include "benchsettings.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace bench {

// A clickpass-sandbox of the benchmark's own on 127.0.0.1 and a free port.
// Its output goes to a file, so thousands of request lines never fill a pipe.
class SandboxProcess {
public:
    explicit SandboxProcess(const ServiceCredentials &credentials);
    ~SandboxProcess();
    SandboxProcess(const SandboxProcess &) = delete;
    SandboxProcess &operator=(const SandboxProcess &) = delete;

    bool isReady() const { return !serviceUrl.isEmpty(); }
    QString error() const { return problem; }
    // The service URL as the sandbox prints it, ending in a slash.
    QString url() const { return serviceUrl; }

private:
    bool start(const ServiceCredentials &credentials);
    bool awaitListeningLine();

    QTemporaryDir workDir;
    QProcess process;
    QString serviceUrl;
    QString problem;
};

} // namespace bench
