/*
 * Loads the library in the constructor and stops at the first failure, leaving a text for error()
 * and a null processing().
 */
#include "loadedplugin.h"

#include <QFileInfo>

namespace poshost {

LoadedPlugin::LoadedPlugin(const QString &path)
    : loader(path) {
    if (!QFileInfo(path).isFile()) {
        failure = QString("plugin %1 not found").arg(path);
        return;
    }
    instance = loader.instance();
    if (!instance) {
        failure = QString("plugin %1 cannot be loaded: %2").arg(path, loader.errorString());
        return;
    }
    cast = qobject_cast<AbstractPaymentProcessing *>(instance);
    if (!cast)
        failure =
            QString("plugin %1 does not implement %2").arg(path, AbstractPaymentProcessing_iid);
}

LoadedPlugin::~LoadedPlugin() {
    // The object's code lives in the library, so it must go before the unload. After a failed load
    // the pointer is null and delete does nothing.
    delete instance;
    if (loader.isLoaded())
        loader.unload();
}

} // namespace poshost
