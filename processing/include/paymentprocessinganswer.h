/*
 * Carries the outcome of one operation to the host: status, code and message, plus details such as
 * card, RRN, sums and print images. An operation builds one, fills what it knows through the
 * setters and returns it by value; fields it leaves alone keep the constructor's values. Getters
 * return copies, so changing a returned list or map does not touch the answer.
 */
#pragma once

#include "processingenums.h"
#include "tr.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

// What every payment-like operation hands back to the host.
class PaymentProcessingAnswer {
public:
    // The underlying type is fixed at 32 bits. Success is 0, so a status tested directly as a
    // condition is false when the operation succeeded.
    enum Status : qint32 { Success = 0, Failure = 1 };

    PaymentProcessingAnswer();
    PaymentProcessingAnswer(const PaymentProcessingAnswer &other);
    PaymentProcessingAnswer &operator=(const PaymentProcessingAnswer &other);
    // Declaring a move assignment suppresses the implicit copy operations, so both are declared as
    // well. There is no move constructor, so constructing from std::move() of an answer copies it.
    PaymentProcessingAnswer &operator=(PaymentProcessingAnswer &&other);
    ~PaymentProcessingAnswer();

    bool operator==(const PaymentProcessingAnswer &other) const;
    bool operator!=(const PaymentProcessingAnswer &other) const { return !(*this == other); }

    int getCode() const;
    void setCode(int code);
    tr::Tr getMessage() const;
    void setMessage(const tr::Tr &message);
    Status getStatus() const;
    void setStatus(Status status);
    bool isSuccess() const;
    void setSuccess(bool ok);
    QStringList getPrintImages() const;
    void setPrintImages(const QStringList &printImages);
    int getTerminalNumber() const;
    void setTerminalNumber(int terminalNumber);
    QString getCardType() const;
    void setCardType(const QString &cardType);
    QString getCardNumber() const;
    void setCardNumber(const QString &cardNumber);
    QString getAuthorizationCode() const;
    void setAuthorizationCode(const QString &authorizationCode);
    QString getRRN() const;
    void setRRN(const QString &rrn);
    double getSum() const;
    void setSum(double sum);
    QString getPosName() const;
    void setPosName(const QString &posName);
    double getBalance() const;
    void setBalance(double balance);
    QString getDiscCardNumber() const;
    void setDiscCardNumber(const QString &discCardNumber);
    QStringList getLoyaltyCards() const;
    void setLoyaltyCards(const QStringList &loyaltyCards);
    QString getHashedCardNumber() const;
    void setHashedCardNumber(const QString &hashedCardNumber);
    CardMark getCardMark() const;
    void setCardMark(const CardMark &cardMark);
    QString getQrCode() const;
    void setQrCode(const QString &qrCode);
    EPaymentMethod getPaymentMethod() const;
    void setPaymentMethod(EPaymentMethod paymentMethod);
    // Free-form extras by key: ClickPass puts phone, rrn, valutCode and paymentProvider here for a
    // payment, but just rrn and valutCode for a cancellation.
    QMap<QString, QVariant> getAdditionalInfo() const;
    void setAdditionalInfo(const QMap<QString, QVariant> &additionalInfo);
    QString getTerminalId() const;
    void setTerminalId(const QString &terminalId);
    QString getAdditionalData() const;
    void setAdditionalData(const QString &additionalData);

private:
    // Answers pass by value between plugin and host, so both sides need the same order and types
    // of fields.
    int code;
    tr::Tr message;
    Status status;
    QStringList printImages;
    int terminalNumber;
    QString cardType;
    QString cardNumber;
    QString authorizationCode;
    QString rrn;
    double sum;
    QString posName;
    double balance;
    QString discCardNumber;
    QStringList loyaltyCards;
    QString hashedCardNumber;
    CardMark cardMark;
    QString qrCode;
    EPaymentMethod paymentMethod;
    QMap<QString, QVariant> additionalInfo;
    QString terminalId;
    QString additionalData;
};
