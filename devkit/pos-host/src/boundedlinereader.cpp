/*
 * Splits a file descriptor's bytes into lines while holding at most maxLineBytes of any one line.
 * Bytes read beyond a newline stay in the buffer for the next call, so the descriptor should have
 * no other reader meanwhile.
 */
#include "boundedlinereader.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace poshost {

namespace {
constexpr size_t kReadBytes = 64 * 1024;
}

BoundedLineReader::BoundedLineReader(int fd, int maxLineBytes)
    : fd(fd)
    , maxLineBytes(maxLineBytes)
    , buffer(kReadBytes) {}

BoundedLineReader::Result BoundedLineReader::next(QByteArray *line) {
    line->clear();
    bool started = false;
    bool tooLong = false;
    for (;;) {
        // A last line without a newline is still delivered. A read error ends the input just as
        // end of file does.
        if (start == end && !fill()) {
            if (!started)
                return Result::End;
            return tooLong ? Result::TooLong : Result::Line;
        }
        started = true;
        const char *from = buffer.data() + start;
        const size_t available = end - start;
        const auto *newline = static_cast<const char *>(std::memchr(from, '\n', available));
        const size_t piece = newline ? static_cast<size_t>(newline - from) : available;
        // With a limit of 10 and 8 bytes held, a piece of 3 exceeds the 2 left. The rest is then
        // skipped up to the newline, so the next call starts on a fresh line.
        if (!tooLong && piece > static_cast<size_t>(maxLineBytes - line->size())) {
            tooLong = true;
            *line = QByteArray();
        }
        if (!tooLong)
            line->append(from, static_cast<int>(piece));
        start += newline ? piece + 1 : piece;
        if (newline)
            return tooLong ? Result::TooLong : Result::Line;
    }
}

bool BoundedLineReader::fill() {
    start = 0;
    end = 0;
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        end = static_cast<size_t>(got);
        return true;
    }
}

} // namespace poshost
