#pragma once

#include "clickpasssettings.h"
#include "paymentprocessingrequest.h"
#include "recentpaymentids.h"
#include "tr.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace Log4Qt {
class Logger;
}

namespace clickpass {

class PaymentJournal;

// Client of the Click Pass merchant API. Every operation reaches the service
// through sendRequest() and calls the others as virtual operations, so that a
// derived client can stand in for any of them.
//
// Where each member is defined, all in client/src/:
//   clickpassinterface.cpp  constructors, init, useSettings, the two getters,
//                           RequestResult::operator==
//   payment.cpp             payment, switchConfirmMode, confirm, getToken,
//                           takePaymentReply, undoPayment
//   reversal.cpp            cancel
//   paymentreversal.cpp     reversePayment
//   unconfirmedpayment.cpp  reverseUnconfirmedPayment
//   fiscaldata.cpp          sendOfdData
//   transport.cpp           sendRequest, getAuthHeader
//   leftpayment.cpp         openJournal, setJournalClock, reverseLeftPayment
//   hostcall.h              HostCall
class Interface {
public:
    enum Method : int {
        Payment = 0,
        Confirm = 1,
        Reversal = 2,
        ConfirmationOn = 3,
        ConfirmationOff = 4,
        Token = 5,
        OfdData = 6,
    };

    // The states held in confirmMode and appliedConfirmMode.
    enum ConfirmModeState : int {
        ConfirmModeOff = 0,
        ConfirmModeOn = 1,
        // Not yet set on the service (and, in confirmMode, not yet read).
        ConfirmModeNotSet = 2,
    };

    struct RequestResult {
        bool success = true;
        int code = 0;
        tr::Tr message;
        QJsonObject data;
        QString paymentId;
        QString cardType;
        // The REST client reported the exchange as failed (an HTTP error
        // status among others), even when a refusal could be read from it.
        bool exchangeFailed = false;

        // cardType and exchangeFailed take no part.
        bool operator==(const RequestResult &other) const;
        bool operator!=(const RequestResult &other) const { return !(*this == other); }
    };

    // The values of the settings file's keys (clickpasssettings.h describes
    // the keys), each first as its key's default: init reads one, and a
    // client can be made from one without a file.
    struct Settings {
        QString serviceId;
        ConfirmModeState confirmMode =
            settings::key(settings::KeyId::ConfirmMode).defaultNumber != 0 ? ConfirmModeOn
                                                                           : ConfirmModeOff;
        QUrl url{QString::fromLatin1(settings::key(settings::KeyId::Url).defaultText),
                 QUrl::TolerantMode};
        int timeout = settings::key(settings::KeyId::Timeout).defaultNumber;
        QString secretKey;
        QString merchantUserId;
        int paymentProvider = settings::key(settings::KeyId::PaymentProvider).defaultNumber;
    };

    // Reads no settings: init does.
    Interface();
    // As init leaves a client for a file holding these settings, but without
    // a journal until openJournal.
    explicit Interface(const Settings &settings);
    Interface(const Interface &) = delete;
    Interface &operator=(const Interface &) = delete;
    virtual ~Interface();

    virtual void init();
    virtual QString getToken() const;
    virtual RequestResult payment(const PaymentProcessingRequest &request);
    virtual RequestResult cancel(const PaymentProcessingRequest &request) const;
    virtual bool sendOfdData(const QString &paymentId, const QString &qrCode) const;
    virtual int getPaymentProvider() const;
    virtual RequestResult switchConfirmMode();
    virtual RequestResult confirm(const QString &paymentId) const;
    virtual RequestResult sendRequest(Method method, const QString &path,
                                      const QJsonObject &body) const;
    virtual QString getAuthHeader() const;

    QString getServiceId() const;

protected:
    // Keeps the payments in flight and the ids given out in the folder's
    // journal from here on; without it the client works as it would with none.
    void openJournal(const QString &folder);
    // The wall clock the journal stamps and waits by, in milliseconds since
    // the epoch.
    void setJournalClock(std::function<qint64()> wallClockMs);

    QString serviceId;
    ConfirmModeState confirmMode;
    ConfirmModeState appliedConfirmMode;
    QUrl url;
    int timeout;
    QString secretKey;
    QString merchantUserId;
    int paymentProvider;
    Log4Qt::Logger *logger;

private:
    class HostCall;

    void useSettings(const Settings &settings);

    // A payment left by a host call that never answered is reversed, one per
    // host call, before the call's own requests; never the one the call
    // itself reverses.
    void reverseLeftPayment(const QString &cancelledByThisCall) const;
    // The one reversal of a payment by its id, for the host's cancel and for
    // the client's own reversals: a failed one is logged.
    RequestResult reversePayment(const QString &paymentId) const;
    // Why a payment of this call is reversed before the host is answered.
    enum class Undo {
        // The confirmation got no settled answer: it may have been done.
        ConfirmationUnsettled,
        // The journal could not be written: the host cannot be told success.
        JournalNotWritten,
    };
    // The payment is reversed at once, so that the host's failure holds
    // either way; when the reversal fails too (`reversed` false), the cashier
    // is told to check the payment.
    RequestResult reverseUnconfirmedPayment(const QString &paymentId, Undo why,
                                            bool &reversed) const;
    enum class Record { Clear, Keep };
    RequestResult takePaymentReply(RequestResult paid, Record &record);
    RequestResult undoPayment(const QString &paymentId, Undo why, Record &record) const;

    RecentPaymentIds issuedPaymentIds;
    std::unique_ptr<PaymentJournal> journal;
    // Nested operations of one host call (a reversal inside a payment) are
    // not host calls of their own.
    mutable int hostCallDepth = 0;
};

} // namespace clickpass
