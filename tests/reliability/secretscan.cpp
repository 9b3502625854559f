#include "secretscan.h"

#include <QRegularExpression>

namespace reliability {

QStringList secretsIn(const QByteArray &output, const Secrets &secrets) {
    QStringList found;
    if (!secrets.secretKey.isEmpty() && output.contains(secrets.secretKey))
        found << "the secret key";
    int tokensFound = 0;
    for (const QByteArray &token : secrets.tokens) {
        if (!token.isEmpty() && output.contains(token))
            ++tokensFound;
    }
    if (tokensFound > 0)
        found << QString("%1 customer token(s)").arg(tokensFound);
    static const QRegularExpression authValue(QStringLiteral(":[0-9a-fA-F]{40}:[0-9]+"));
    if (authValue.match(QString::fromUtf8(output)).hasMatch())
        found << "an Auth value";
    return found;
}

} // namespace reliability
