#pragma once

#include <QString>
#include <QStringList>

namespace poshost {

// Where the plugin is looked for when --plugin is not given, in this order:
// the build layout (next to pos-host), a lib folder beside bin, and the till's
// plugin folder below the till root (--root, / by default), where the
// clickpass-plugin package installs it.
QStringList defaultPluginCandidates(const QString &applicationDir, const QString &tillRoot);

// The first candidate that exists, or empty text.
QString findDefaultPlugin(const QStringList &candidates);

} // namespace poshost
