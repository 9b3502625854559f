#pragma once

#include <cstddef>
#include <string_view>

namespace sandbox {

// One to maxLength ASCII digits and nothing else; the bound keeps the number in range.
bool isDigits(std::string_view text, std::size_t maxLength);

} // namespace sandbox
