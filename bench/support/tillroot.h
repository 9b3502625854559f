#pragma once

#include "benchsettings.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class Config;

namespace bench {

// A till store under a temporary root: the plugin's settings file pointing at
// the given service, and the process-wide settings store reading below it.
class TillRoot {
public:
    TillRoot(const QString &serviceUrl, const ServiceCredentials &credentials);
    ~TillRoot();
    TillRoot(const TillRoot &) = delete;
    TillRoot &operator=(const TillRoot &) = delete;

    bool isReady() const { return ready; }

private:
    QTemporaryDir root;
    std::unique_ptr<Config> config;
    bool ready = false;
};

} // namespace bench
