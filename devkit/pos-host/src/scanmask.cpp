#include "scanmask.h"

namespace poshost {

// \A...\z rather than ^...$: "$" would also match before a trailing newline.
ScanMask::ScanMask(const QString &mask)
    : expression(QRegularExpression::anchoredPattern(mask)) {}

bool ScanMask::accepts(const QString &scanned) const {
    return expression.isValid() && expression.match(scanned).hasMatch();
}

} // namespace poshost
