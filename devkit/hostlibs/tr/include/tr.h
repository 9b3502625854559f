#pragma once

#include <QString>

#include <vector>

namespace tr {

// A text for the cashier: an identifier and its Russian wording, by which the
// host may show the text in the cashier's language.
class Tr {
public:
    Tr();
    Tr(const QString &id, const QString &ru);
    Tr(const Tr &other);
    Tr &operator=(const Tr &other);
    virtual ~Tr();

    bool operator==(const Tr &other) const;
    bool operator!=(const Tr &other) const { return !(*this == other); }

    bool isEmpty() const;
    QString id() const;
    QString ru() const;

private:
    QString identifier;
    QString russian;
    QString translation; // wording in the cashier's language, filled by the host
    std::vector<Tr> arguments;
};

} // namespace tr
