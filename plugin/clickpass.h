#pragma once

#include "basicpaymentprocessing.h"
#include "clickpassinterface.h"
#include "utils/formock.h"

#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

namespace Log4Qt {
class Logger;
}

namespace clickpass {

// The processing object the host takes from the plugin: Click Pass payments
// by scanned token, their reversal and the delivery of queued fiscal data.
class ClickPass : public QObject, public BasicPaymentProcessing {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "ClickPass")
    Q_INTERFACES(AbstractPaymentProcessing)

public:
    ClickPass();
    // Builds the object without a client, to run it against a substitute.
    explicit ClickPass(utils::ForMock);
    ~ClickPass() override;

    PaymentProcessingAnswer payment(const PaymentProcessingRequest &request) override;
    PaymentProcessingAnswer cancel(const PaymentProcessingRequest &request) override;
    bool sendEnqueuedMessage(const QMap<QString, QVariant> &message) override;
    QMap<EPaymentProcessingInfo::MessageType, tr::Tr> getMessageInfo() const override;
    QString getDialogImagePath() const override;

    // Puts a substitute client into an object made with utils::ForMock.
    void setClient(const QSharedPointer<Interface> &substitute);

private:
    void enableRequestTypes();

    QSharedPointer<Interface> client;
    Log4Qt::Logger *logger;
};

} // namespace clickpass
