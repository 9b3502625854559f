#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace sandbox {

// Minor units of an amount text such as "123.45"; nothing unless the text is a
// positive number written with exactly two decimals and no sign or leading zeros.
std::optional<std::int64_t> parseAmount(const QString &text);

} // namespace sandbox
