#include "tr.h"

namespace tr {

Tr::Tr() = default;

Tr::Tr(const QString &id, const QString &ru)
    : identifier(id)
    , russian(ru) {}

Tr::Tr(const Tr &other) = default;

Tr &Tr::operator=(const Tr &other) = default;

Tr::~Tr() = default;

// The translation and arguments are derived from these two, so they take no part.
bool Tr::operator==(const Tr &other) const {
    return identifier == other.identifier && russian == other.russian;
}

bool Tr::isEmpty() const {
    return identifier.isEmpty() && russian.isEmpty();
}

QString Tr::id() const {
    return identifier;
}

QString Tr::ru() const {
    return russian;
}

} // namespace tr
