#pragma once

#include "curlbaseline.h"
#include "loadedplugin.h"
#include "sandboxprocess.h"
#include "tillconfig.h"

#include <QString>

#include <memory>

class AbstractPaymentProcessing;

namespace bench {

// What the payment benchmarks run against: a sandbox of their own, the
// plugin's settings pointing at it (5 s timeout, confirmation on), the plugin
// loaded as the host loads it, and bare libcurl against the same sandbox.
class PaymentSetup {
public:
    PaymentSetup();
    PaymentSetup(const PaymentSetup &) = delete;
    PaymentSetup &operator=(const PaymentSetup &) = delete;

    bool isReady() const { return problem.isEmpty(); }
    QString error() const { return problem; }

    // Only when ready.
    AbstractPaymentProcessing &processing() const { return *plugin->processing(); }
    CurlBaseline &curl() const { return *baseline; }

private:
    e2e::SandboxProcess sandbox;
    std::unique_ptr<TillConfig> till;
    std::unique_ptr<poshost::LoadedPlugin> plugin;
    std::unique_ptr<CurlBaseline> baseline;
    QString problem;
};

} // namespace bench
