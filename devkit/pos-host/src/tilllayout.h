#pragma once

#include "clickpasssettings.h"

#include <QFileInfo>
#include <QString>

namespace poshost {

// Where a till keeps the plugin, from the till's root: in the folder of its
// settings file.
inline const QString kTillPluginDirectory =
    QFileInfo(QString::fromLatin1(clickpass::settings::kFilePath)).path();

} // namespace poshost
