#pragma once

#include <QString>
#include <QStringList>

namespace poshost {

// Where the plugin is looked for when --plugin is not given, in this order:
// the build layout (next to pos-host), a lib folder beside bin, and the
// install layout <prefix>/paysystems/clickpass beside <prefix>/bin.
QStringList defaultPluginCandidates(const QString &applicationDir);

// The first candidate that exists, or empty text.
QString findDefaultPlugin(const QStringList &candidates);

} // namespace poshost
