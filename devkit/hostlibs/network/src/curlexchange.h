#pragma once

#include "exchangefailure.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace network {

// Largest reply body that is read; reading stops as soon as a reply grows past it.
constexpr qint64 maxReplyBytes = 1024 * 1024;
// Largest reply head (status lines and headers, of 1xx heads too) that is read.
// A real one is a few hundred bytes; a server that sends headers without end
// is cut off here.
constexpr qint64 maxReplyHeadBytes = 64 * 1024;

struct ExchangeRequest {
    QByteArray verb; // "GET", "POST", "PUT" or "DELETE"
    QByteArray url;
    const QByteArray *body = nullptr; // nullptr: no body at all
    QHash<QString, QString> headers;
    long timeoutMs = 10000;
};

struct ExchangeResult {
    Failure failure = Failure::None;
    int httpStatus = 0;
    QByteArray body;
};

// One blocking exchange on a libcurl handle of its own, cleaned up before it returns.
ExchangeResult runExchange(const ExchangeRequest &request);

} // namespace network
