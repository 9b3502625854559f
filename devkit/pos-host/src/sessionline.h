#pragma once

#include "abstractpaymentprocessing.h"

#include <QByteArray>
#include <QJsonObject>

namespace poshost {

// The longest session line that is read: far more than any request needs
// (a fiscal receipt's QR text is a few hundred bytes), and small enough that a
// runaway writer cannot exhaust the memory.
constexpr int kMaxSessionLineBytes = 1024 * 1024;

// The answer to a line longer than kMaxSessionLineBytes, which is not read.
QByteArray tooLongSessionLineAnswer();

// Runs one line of a session and returns the one output line, with its line
// break. Any bytes are taken: what cannot be run is answered with
// {"error":"..."}. An "id" member of the input is echoed in the output.
QByteArray handleSessionLine(AbstractPaymentProcessing &processing, const QByteArray &line,
                             const QJsonObject &pluginMetaData = QJsonObject());

} // namespace poshost
