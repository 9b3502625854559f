/*
 * Nests the QR text in fiscalData, beside the rrn in the payload of a "sendofddata" message.
 */
#include "ofdmessage.h"

namespace poshost {

QVariantMap makeOfdMessage(const QString &rrn, const QString &qr) {
    const QVariantMap fiscalData{{"qr", qr}};
    const QVariantMap payload{{"rrn", rrn}, {"fiscalData", fiscalData}};
    return QVariantMap{{"messagetype", "sendofddata"}, {"payload", payload}};
}

} // namespace poshost
