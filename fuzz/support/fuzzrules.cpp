/*
 * Prints the broken rule, then aborts so the fuzzer sees a crash.
 */
#include "fuzzrules.h"

#include <cstdio>
#include <cstdlib>

void violated(const char *rule) {
    std::fprintf(stderr, "fuzz rule violated: %s\n", rule);
    std::abort();
}
