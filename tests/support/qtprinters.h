/*
 * Googletest finds these overloads through argument-dependent lookup, so they stand in the global
 * namespace with Qt's types; a QVariant shows its type too, as int(5).
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <ostream>

// Readable failure messages for Qt values.
inline void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &list, std::ostream *out) {
    *out << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}
inline void PrintTo(const QVariant &value, std::ostream *out) {
    *out << value.typeName() << '(' << value.toString().toStdString() << ')';
}
