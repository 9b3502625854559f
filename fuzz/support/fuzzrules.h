#pragma once

// Stops the fuzzer with a report: the input broke a rule the code must keep.
[[noreturn]] void violated(const char *rule);
