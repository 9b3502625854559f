#pragma once

#include <QString>

namespace poshost {

// Where a till keeps the plugin and its settings file, from the till's root.
inline const QString kTillPluginDirectory = QStringLiteral("/tillstore/cash/paysystems/clickpass");

} // namespace poshost
