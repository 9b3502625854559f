#pragma once

#include <QString>

namespace config {

// A whole decimal number with an optional sign that fits an int.
bool parseInt(const QString &text, int *value);
// true/false, 1/0, yes/no, on/off in any case.
bool parseBool(const QString &text, bool *value);

} // namespace config
