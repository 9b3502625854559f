#pragma once

#include <QString>
#include <QStringList>

namespace poshost {

// The candidate that name was most likely meant to be, letter case aside
// ("secretkey" is secretKey, "timout" is timeout), or empty text when none
// is close: at most half of the candidate's letters may differ.
QString nearestName(const QString &name, const QStringList &candidates);

} // namespace poshost
