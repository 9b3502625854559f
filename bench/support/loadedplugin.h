#pragma once

#include <QPluginLoader>
#include <QString>

class AbstractPaymentProcessing;
class QObject;

namespace bench {

// The plugin as the host takes it: loaded, instantiated and cast to the
// host's interface. Destroying it destroys the object and unloads the library.
class LoadedPlugin {
public:
    explicit LoadedPlugin(const QString &path);
    ~LoadedPlugin();
    LoadedPlugin(const LoadedPlugin &) = delete;
    LoadedPlugin &operator=(const LoadedPlugin &) = delete;

    AbstractPaymentProcessing *processing() const { return cast; }
    QString error() const { return problem; }

private:
    QPluginLoader loader;
    QObject *instance = nullptr;
    AbstractPaymentProcessing *cast = nullptr;
    QString problem;
};

} // namespace bench
