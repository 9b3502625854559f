/*
 * Stores request records in a deque that drops its oldest entry when full.
 */
#include "requestlog.h"

namespace sandbox {

// A limit of 0 becomes 1, or add would pop an empty deque.
RequestLog::RequestLog(std::size_t limit)
    : limit(limit == 0 ? 1 : limit) {}

void RequestLog::add(RequestRecord record) {
    if (entries.size() == limit) {
        entries.pop_front();
        ++dropped;
    }
    entries.push_back(std::move(record));
}

std::vector<RequestRecord> RequestLog::records() const {
    return {entries.begin(), entries.end()};
}

void RequestLog::clear() {
    entries.clear();
    dropped = 0;
}

} // namespace sandbox
