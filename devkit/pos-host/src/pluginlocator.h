#pragma once

#include <QString>
#include <QStringList>

namespace poshost {

// Where the plugin is looked for when --plugin is not given, in this order:
// the build layout (next to pos-host), a lib folder beside bin, the till's
// plugin folder below the till root (--root, / by default), and that folder
// of this machine, where the clickpass-plugin package installs it (a root of
// its own may hold only settings).
QStringList defaultPluginCandidates(const QString &applicationDir, const QString &tillRoot);

// The first candidate that exists, or empty text.
QString findDefaultPlugin(const QStringList &candidates);

} // namespace poshost
