#pragma once

#include <QString>

namespace config {

// The absolute path placed below root. ".." steps are resolved first and stop
// at the root, so the result never lies outside it.
QString pathBelowRoot(const QString &root, const QString &absolutePath);

} // namespace config
