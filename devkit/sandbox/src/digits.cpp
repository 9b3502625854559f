/*
 * Compares raw bytes, so a sign, a space or an empty text fails whatever the locale.
 */
#include "digits.h"

namespace sandbox {

bool isDigits(std::string_view text, std::size_t maxLength) {
    if (text.empty() || text.size() > maxLength)
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

} // namespace sandbox
