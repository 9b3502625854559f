#pragma once

#include <gtest/gtest.h>

#include <string>

namespace rowname_detail {

// The more specific way of naming a case is tried first.
template <int N> struct Preference : Preference<N - 1> {};
template <> struct Preference<0> {};

template <typename Case>
auto nameOf(const Case &row, Preference<2>) -> decltype(std::string(row.name())) {
    return std::string(row.name());
}
template <typename Case>
auto nameOf(const Case &row, Preference<1>) -> decltype(std::string(row.name)) {
    return std::string(row.name);
}
template <typename Case>
auto nameOf(const Case &row, Preference<0>) -> decltype(std::string(rowName(row))) {
    return std::string(rowName(row));
}

} // namespace rowname_detail

// Names the rows of a parameterised test after their cases:
//   INSTANTIATE_TEST_SUITE_P(Table, Suite, ::testing::ValuesIn(cases), RowName());
// A case is named by its `name`, a member or a member function giving text;
// a case without one by a rowName(const Case &) declared beside its type.
struct RowName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case> &info) const {
        return rowname_detail::nameOf(info.param, rowname_detail::Preference<2>());
    }
};

// A row named after a sum in hundredths: "sum12345", "sumMinus500".
inline std::string sumRowName(long long sum) {
    return sum < 0 ? "sumMinus" + std::to_string(-sum) : "sum" + std::to_string(sum);
}
