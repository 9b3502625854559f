#pragma once

#include <QUrl>

namespace sendableurl {

// Only absolute http and https addresses with a host are sent anywhere.
bool isSendable(const QUrl &url);

} // namespace sendableurl
