#pragma once

#include <QByteArray>
#include <QString>

#include <random>
#include <string>
#include <unordered_set>

namespace sandbox {

// One-time payment tokens. Only digests of used tokens are kept, so no token
// can leak from the sandbox's memory or its views.
class TokenBook {
public:
    TokenBook();

    // A fresh random token.
    QString issue();
    // Marks the token used; false when it was used before.
    bool use(const QString &token);
    void clear();

private:
    static QByteArray digestOf(const QString &token);

    std::mt19937_64 random;
    std::unordered_set<std::string> usedDigests;
};

} // namespace sandbox
