#pragma once

namespace utils {

// Tag that selects the constructor which leaves a substitute to be put in.
struct ForMock {};

} // namespace utils
