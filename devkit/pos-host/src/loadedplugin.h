#pragma once

#include "abstractpaymentprocessing.h"

#include <QJsonObject>
#include <QPluginLoader>
#include <QString>

namespace poshost {

// A plugin loaded and cast the way the host does it. The host owns the
// processing object: it is deleted, and the library unloaded, with this.
class LoadedPlugin {
public:
    explicit LoadedPlugin(const QString &path);
    ~LoadedPlugin();
    LoadedPlugin(const LoadedPlugin &) = delete;
    LoadedPlugin &operator=(const LoadedPlugin &) = delete;

    // Null when loading or casting failed; error() says why.
    AbstractPaymentProcessing *processing() const { return cast; }
    QString error() const { return failure; }
    // The plugin's metadata record: "IID", "className", ...
    QJsonObject metaData() const { return loader.metaData(); }

private:
    QPluginLoader loader;
    QObject *instance = nullptr;
    AbstractPaymentProcessing *cast = nullptr;
    QString failure;
};

} // namespace poshost
