/*
 * Brings up the sandbox, the settings, the plugin and the libcurl baseline in that order, since
 * each relies on earlier ones. The first failure sets problem and leaves the later pointers null.
 */
#include "paymentsetup.h"

#include "benchsettings.h"
#include "executables.h"

namespace bench {

PaymentSetup::PaymentSetup() {
    if (!sandbox.start(sandboxOptions())) {
        problem = sandbox.error();
        return;
    }
    till = std::make_unique<TillConfig>(sandbox.pluginSettings(true));
    if (!till->isReady()) {
        problem = QStringLiteral("cannot write the settings");
        return;
    }
    plugin = std::make_unique<poshost::LoadedPlugin>(e2e::pluginLibrary());
    if (!plugin->processing()) {
        problem = plugin->error();
        return;
    }
    baseline = std::make_unique<CurlBaseline>(sandbox);
}

} // namespace bench
