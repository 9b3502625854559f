#pragma once

#include "settingscheck.h"

#include <QJsonObject>
#include <QString>

namespace poshost {

// For a person: the file, a line per setting, the journal, then the warnings.
QString settingsText(const SettingsCheck &check);

// For scripts: {"file":{...},"settings":[...],"journal":{...},"warnings":[...],
// "ok":bool}.
QJsonObject settingsJson(const SettingsCheck &check);

} // namespace poshost
