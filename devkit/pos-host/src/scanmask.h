#pragma once

#include <QRegularExpression>
#include <QString>

namespace poshost {

// The plugin's scan mask applied to the whole scanned text. A mask that is
// not a valid expression accepts nothing.
class ScanMask {
public:
    explicit ScanMask(const QString &mask);
    bool accepts(const QString &scanned) const;

private:
    QRegularExpression expression;
};

} // namespace poshost
