/*
 * Converts levels to names and back through one table, so both directions agree on the spelling.
 */
#include "log4qt/level.h"

namespace Log4Qt {

namespace {

struct LevelName {
    Level::Value value;
    const char *name;
};

const LevelName levelNames[] = {
    {Level::ALL_INT, "ALL"},   {Level::DEBUG_INT, "DEBUG"}, {Level::INFO_INT, "INFO"},
    {Level::WARN_INT, "WARN"}, {Level::ERROR_INT, "ERROR"}, {Level::OFF_INT, "OFF"},
};

} // namespace

QString Level::toString() const {
    for (const auto &entry : levelNames) {
        if (entry.value == value)
            return QString::fromLatin1(entry.name);
    }
    // A value outside the table, such as one cast from an int, is shown as its number.
    return QString::number(static_cast<int>(value));
}

Level Level::fromString(const QString &name, bool *ok) {
    const QString wanted = name.trimmed();
    for (const auto &entry : levelNames) {
        if (wanted.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0) {
            if (ok)
                *ok = true;
            return Level(entry.value);
        }
    }
    // The returned ALL is also what the name "all" gives; only `ok` tells an unknown name from it.
    if (ok)
        *ok = false;
    return Level(ALL_INT);
}

} // namespace Log4Qt
