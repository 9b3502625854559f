#pragma once

#include <QByteArray>

// Service replies that client tests script where their wording is not the
// subject: a payment made under an id, and a bare success.
inline QByteArray paidReply(const char *id) {
    return QByteArray(R"({"error_code":0,"payment_id":")") + id + R"("})";
}

inline const QByteArray okReply = R"({"error_code":0})";
