#pragma once

#include <QString>
#include <QUrl>

namespace clickpass::settings {

// How a journal record names the service a payment was charged at: the
// service id and the base url without its user part, which may hold a
// credential. The plugin writes it, and the devkit's settings check compares
// a record with the settings by it.
// What of each a record keeps.
inline constexpr int kChargedServiceIdLength = 64;
inline constexpr int kChargedServiceUrlLength = 256;

inline QString chargedServiceUrl(const QUrl &baseUrl) {
    return baseUrl.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment |
                            QUrl::FullyEncoded);
}

} // namespace clickpass::settings
