#pragma once

#include "httpmessage.h"

namespace sandbox {

// True when "Accept" admits and "Content-Type" names application/json.
bool hasJsonHeaders(const HttpRequest &request);

} // namespace sandbox
