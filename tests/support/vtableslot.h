#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

// Itanium C++ ABI, under single inheritance: a pointer to a virtual member
// function holds the byte offset of its slot in the table of virtual
// operations and a flag that tells it from a plain function. The generic
// layout keeps the flag as 1 added to ptr, with no adjustment; ARM's keeps
// ptr the bare offset (code addresses may be odd there) and the flag in the
// low bit of adj.
template <typename MemberPointer> std::ptrdiff_t slotOf(MemberPointer pointer) {
    struct Parts {
        std::ptrdiff_t ptr;
        std::ptrdiff_t adj;
    };
    static_assert(sizeof(MemberPointer) == sizeof(Parts), "Itanium layout expected");
    Parts parts;
    std::memcpy(&parts, &pointer, sizeof parts);
#if defined(__arm__) || defined(__aarch64__)
    EXPECT_EQ(parts.adj, 1) << "not a virtual operation, or an adjusted one";
    const std::ptrdiff_t offset = parts.ptr;
#else
    EXPECT_EQ(parts.adj, 0) << "an adjusted pointer";
    const std::ptrdiff_t offset = parts.ptr - 1;
#endif
    EXPECT_EQ(offset % std::ptrdiff_t(sizeof(void *)), 0) << "not a virtual operation";
    return offset / std::ptrdiff_t(sizeof(void *));
}
