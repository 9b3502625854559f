#pragma once

#include "tr.h"

namespace network {

// Why an exchange failed; the value is the client's error status.
enum class Failure {
    None = 0,
    Connection = 1,
    Timeout = 2,
    Tls = 3,
    HttpStatus = 4,
    ReplyTooLarge = 5,
    InvalidUrl = 6,
    InvalidHeader = 7,
    IncorrectReply = 8,
};

// The cashier's text for a failure. Only the HTTP status may be part of it:
// never a header, a body or the address.
tr::Tr failureText(Failure failure, int httpStatus);

} // namespace network
