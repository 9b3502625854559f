#pragma once

#include <QByteArray>

#include <vector>

namespace poshost {

// Reads lines from a file descriptor, each without its '\n', taking whatever
// the descriptor has at once (a pipe from a person typing included). A line
// longer than the bound is never held: it is read to its end and dropped, so
// the memory it costs stays that of the bound.
class BoundedLineReader {
public:
    enum class Result { Line, TooLong, End };

    BoundedLineReader(int fd, int maxLineBytes);

    // The next line into *line; for TooLong and End *line is empty. A last
    // line without its '\n' still counts.
    Result next(QByteArray *line);

private:
    bool fill();

    const int fd;
    const int maxLineBytes;
    std::vector<char> buffer;
    size_t start = 0;
    size_t end = 0;
};

} // namespace poshost
