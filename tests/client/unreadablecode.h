#pragma once

// The code that docs/reliability.md gives for a refusal whose "error_code" is not a
// whole number that fits an int.
constexpr int unreadableErrorCode = -2147483647 - 1;
