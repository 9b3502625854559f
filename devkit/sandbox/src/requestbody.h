#pragma once

#include "refusal.h"

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <variant>

namespace sandbox {

// A member that a service request body must hold, and where its value goes. The
// kind of the place is the JSON kind the member must have: a string, or a number
// holding a whole value.
struct BodyMember {
    const char *key;
    std::variant<QString *, std::int64_t *> place;
};

// Why a body is turned down; the detail names the member at fault.
struct BodyRefusal {
    Refusal refusal;
    QString detail;
};

// Reads the body as a JSON object, then each member into its place in the order
// given; the first member missing or of another kind turns the body down.
std::optional<BodyRefusal> readBody(const std::string &body,
                                    std::initializer_list<BodyMember> members);

} // namespace sandbox
