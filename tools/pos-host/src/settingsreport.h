#pragma once

#include "settingscheck.h"

#include <QJsonObject>
#include <QString>

namespace poshost {

// For a person: the file, a line per setting, then the warnings.
QString settingsText(const SettingsCheck &check);

// For scripts: {"file":{...},"settings":[...],"warnings":[...],"ok":bool}.
QJsonObject settingsJson(const SettingsCheck &check);

} // namespace poshost
