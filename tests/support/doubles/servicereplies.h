#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// Replies of the Click Pass service for the tests whose subject is not their
// wording. Odd replies (wrong types, unreadable text) stay written out where
// they are the subject.
namespace tests::doubles {

// A payment made under an id.
QJsonObject paid(const QString &id);
QJsonObject paid(const QString &id, const QString &cardType);
// A payment as the service typically answers it, with the card and the phone.
QJsonObject paid(const QString &id, const QString &cardType, const QString &cardNumber,
                 const QJsonValue &phone);

// The request was taken (a confirmation, a mode switch, a reversal, fiscal
// data), with or without a note.
QJsonObject accepted();
QJsonObject accepted(const QString &note);

// The service refused: a non-zero code and the cashier's note.
QJsonObject refused(int code, const QString &note);

// The reply to a token request.
QJsonObject issuedToken(const QString &otp);

} // namespace tests::doubles
