#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace sandbox {

struct RequestRecord {
    std::string method;
    // Raw, as received.
    std::string target;
    std::string outcome;
};

// The requests received, oldest first. Bounded: past the limit the oldest go,
// and the number that went is kept.
class RequestLog {
public:
    explicit RequestLog(std::size_t limit = 100000);

    void add(RequestRecord record);
    std::vector<RequestRecord> records() const;
    std::size_t droppedCount() const { return dropped; }
    void clear();

private:
    std::size_t limit;
    std::size_t dropped = 0;
    std::deque<RequestRecord> entries;
};

} // namespace sandbox
