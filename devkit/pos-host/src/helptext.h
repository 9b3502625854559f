#pragma once

#include <QString>

namespace poshost {

// The help of pos-host, or of one command when it names one: the options as
// the command line parser takes them, then notes. Needs an application
// object, whose first argument is the program name in the usage line.
QString helpText(const QString &command);

} // namespace poshost
