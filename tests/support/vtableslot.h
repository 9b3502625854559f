#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

// Itanium C++ ABI: a pointer to a virtual member function holds 1 + the byte
// offset of its slot in the table of virtual operations, and no adjustment
// under single inheritance.
template <typename MemberPointer> std::ptrdiff_t slotOf(MemberPointer pointer) {
    struct Parts {
        std::ptrdiff_t ptr;
        std::ptrdiff_t adj;
    };
    static_assert(sizeof(MemberPointer) == sizeof(Parts), "Itanium layout expected");
    Parts parts;
    std::memcpy(&parts, &pointer, sizeof parts);
    EXPECT_EQ(parts.adj, 0);
    EXPECT_EQ((parts.ptr - 1) % std::ptrdiff_t(sizeof(void *)), 0) << "not a virtual operation";
    return (parts.ptr - 1) / std::ptrdiff_t(sizeof(void *));
}
