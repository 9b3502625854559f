/*
 * Builds reply objects in layers: each longer paid() overload starts from the next shorter one,
 * and the shortest starts from accepted(), so they all carry error_code 0.
 */
#include "servicereplies.h"

namespace tests::doubles {

QJsonObject paid(const QString &id) {
    QJsonObject reply = accepted();
    reply.insert(QStringLiteral("payment_id"), id);
    return reply;
}

QJsonObject paid(const QString &id, const QString &cardType) {
    QJsonObject reply = paid(id);
    reply.insert(QStringLiteral("card_type"), cardType);
    return reply;
}

QJsonObject paid(const QString &id, const QString &cardType, const QString &cardNumber,
                 const QJsonValue &phone) {
    QJsonObject reply = paid(id, cardType);
    reply.insert(QStringLiteral("card_number"), cardNumber);
    // Inserting an undefined QJsonValue removes the key, so such a phone leaves phone_number out,
    // whereas a null one keeps it as JSON null.
    reply.insert(QStringLiteral("phone_number"), phone);
    return reply;
}

QJsonObject accepted() {
    return QJsonObject{{QStringLiteral("error_code"), 0}};
}

QJsonObject accepted(const QString &note) {
    QJsonObject reply = accepted();
    reply.insert(QStringLiteral("error_note"), note);
    return reply;
}

// The code is not checked: passing 0 gives the same object as accepted(note).
QJsonObject refused(int code, const QString &note) {
    return QJsonObject{{QStringLiteral("error_code"), code}, {QStringLiteral("error_note"), note}};
}

QJsonObject issuedToken(const QString &otp) {
    return QJsonObject{{QStringLiteral("otp"), otp}};
}

} // namespace tests::doubles
