/*
 * Loads a plugin library and casts its root object to the payment interface, keeping the loader's
 * error if that fails.
 */
#include "loadedplugin.h"

#include "abstractpaymentprocessing.h"

namespace bench {

LoadedPlugin::LoadedPlugin(const QString &path)
    : loader(path) {
    instance = loader.instance();
    cast = qobject_cast<AbstractPaymentProcessing *>(instance);
    if (!cast)
        problem = QStringLiteral("cannot take the plugin: %1").arg(loader.errorString());
}

LoadedPlugin::~LoadedPlugin() {
    // The object's code lives in the library, so it goes before the unload.
    delete instance;
    if (loader.isLoaded())
        loader.unload();
}

} // namespace bench
