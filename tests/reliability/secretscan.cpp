/*
 * Looks for three kinds of secret independently: the key by plain search, the tokens by a sliding
 * window over the output, and Auth values by pattern. Each kind adds at most one entry, in that
 * fixed order, and the entries never quote the secret.
 */
#include "secretscan.h"

#include <QRegularExpression>

#include <set>
#include <string_view>
#include <unordered_set>

namespace reliability {

namespace {

// How many of the tokens occur in the output; one pass per token length, so
// that a long run with thousands of tokens stays quick.
int tokensIn(const QByteArray &output, const QByteArrayList &tokens) {
    // The views borrow the bytes of the tokens and the output, which both outlive this call, so
    // nothing is copied.
    std::unordered_set<std::string_view> wanted;
    std::set<size_t> lengths;
    for (const QByteArray &token : tokens) {
        if (token.isEmpty())
            continue;
        wanted.emplace(token.constData(), static_cast<size_t>(token.size()));
        lengths.insert(static_cast<size_t>(token.size()));
    }
    const std::string_view text(output.constData(), static_cast<size_t>(output.size()));
    std::unordered_set<std::string_view> found;
    for (const size_t length : lengths) {
        // Adding the length to the position, instead of subtracting it from the size, keeps the
        // unsigned arithmetic from wrapping when the output is shorter than the token.
        for (size_t at = 0; at + length <= text.size(); ++at) {
            const auto match = wanted.find(text.substr(at, length));
            if (match != wanted.end())
                found.insert(*match);
        }
    }
    // The set holds distinct tokens, so one printed five times counts once.
    return static_cast<int>(found.size());
}

} // namespace

QStringList secretsIn(const QByteArray &output, const Secrets &secrets) {
    QStringList found;
    if (!secrets.secretKey.isEmpty() && output.contains(secrets.secretKey))
        found << "the secret key";
    if (const int tokens = tokensIn(output, secrets.tokens))
        found << QString("%1 customer token(s)").arg(tokens);
    static const QRegularExpression authValue(QStringLiteral(":[0-9a-fA-F]{40}:[0-9]+"));
    if (authValue.match(QString::fromUtf8(output)).hasMatch())
        found << "an Auth value";
    return found;
}

} // namespace reliability
