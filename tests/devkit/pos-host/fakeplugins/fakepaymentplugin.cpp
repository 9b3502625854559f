#include "config.h"
#include "fakeprocessing.h"
#include "log4qt/logmanager.h"
#include "singleton.h"

#include <QObject>
#include <QtPlugin>

// The fake processing as a plugin. It reads its settings from the host's
// store while it is built, as a real processing does: "fake.conf" below the
// root, with the terminal id and the picture path in [Main].
class FakePaymentPlugin : public QObject, public tests::doubles::FakeProcessing {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "FakePayment")
    Q_INTERFACES(AbstractPaymentProcessing)

public:
    FakePaymentPlugin() {
        Log4Qt::Logger *logger = Log4Qt::LogManager::logger("fakepayment");
        Config *config = Singleton<Config>::getInstance();
        if (!config) {
            logger->error("no settings store");
            return;
        }
        config->addFile("/fake.conf", "Fake");
        setTerminalId(config->getString("Fake.Main:terminal"));
        setImagePath(config->getString("Fake.Main:image"));
        logger->debug("fake debug line");
        logger->info("fake info line");
    }
};

#include "fakepaymentplugin.moc"
