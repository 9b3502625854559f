#pragma once

#include <QString>

#include <sys/types.h>

namespace poshost {

// Why a file that pos-host is about to load or read must not be trusted, or
// empty text when it may: as ssh's strict modes, the file and every folder
// on the way to it (as named and as resolved through links) must belong to
// root or to USER, and only their owner may write them; a sticky folder
// such as /tmp may be open to all, since nobody can rename what is not
// theirs there. A path that does not exist gives empty text.
QString strictModesProblem(const QString &path, uid_t user);

} // namespace poshost
