#include <QObject>
#include <QtPlugin>

// A valid Qt plugin that is not a payment processing.
class OtherInterfacePlugin : public QObject {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "SomethingElse/1.0")
};

#include "otherinterfaceplugin.moc"
