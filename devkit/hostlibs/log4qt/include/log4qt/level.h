/*
 * Represents a log level as an ordered number, so that filtering is a plain comparison of an
 * event's level with a threshold.
 */
#pragma once

#include <QString>

namespace Log4Qt {

class Level {
public:
    // The order of the numbers carries the meaning: ALL lies below the named levels and OFF is the
    // largest int.
    enum Value {
        ALL_INT = 0,
        DEBUG_INT = 10000,
        INFO_INT = 20000,
        WARN_INT = 30000,
        ERROR_INT = 40000,
        OFF_INT = 2147483647
    };

    // Not explicit, so a bare `Level::WARN_INT` can be passed where a Level is expected.
    Level(Value value = ALL_INT)
        : value(value) {}
    Value toInt() const { return value; }
    QString toString() const;
    // Accepts "debug", "info", "warn", "error", "off", "all" in any case.
    static Level fromString(const QString &name, bool *ok = nullptr);

    bool operator<(const Level &other) const { return value < other.value; }
    bool operator>=(const Level &other) const { return value >= other.value; }
    bool operator==(const Level &other) const { return value == other.value; }

private:
    Value value;
};

} // namespace Log4Qt
