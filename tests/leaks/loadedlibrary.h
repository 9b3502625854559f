#pragma once

#include <QString>

#include <cstddef>

// Whether the dynamic linker still has the library mapped, whatever Qt's own
// bookkeeping says.
bool isMappedByTheLinker(const QString &path);

// The addresses a loaded library occupies, from its first to its last segment.
struct AddressRange {
    void *start = nullptr;
    std::size_t length = 0;
};
AddressRange addressRangeOf(const QString &path);

// Maps the range, once the library has left it, with no access at all, so
// that the next load lands elsewhere and any pointer still aimed into the old
// copy faults at once instead of reading the new copy there.
bool fenceOff(const AddressRange &range);
