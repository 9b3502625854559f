#pragma once

#include <QString>

namespace poshost {

QString usageText();

} // namespace poshost
