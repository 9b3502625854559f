/*
 * Checks BoundedLineReader, which reads lines from a file descriptor and reports a line over a
 * byte limit as too long instead of returning it. The table runs whole files through readAll and
 * compares the collected lines; the last test uses a pipe to check when a line is handed over.
 */
#include "boundedlinereader.h"
#include "rowname.h"

#include <QStringList>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using poshost::BoundedLineReader;

namespace {

const QByteArray kTooLong = "<too long>";

// Every line the reader gives for the content, a line too long as kTooLong.
QList<QByteArray> readAll(const QByteArray &content, int maxLineBytes) {
    QTemporaryFile file;
    // The flush matters: the file is opened a second time below, and that descriptor sees only
    // what has left QFile's buffer.
    if (!file.open() || file.write(content) != content.size() || !file.flush()) {
        ADD_FAILURE() << "cannot write the input";
        return {};
    }
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        ADD_FAILURE() << "cannot open the input";
        return {};
    }
    BoundedLineReader reader(fd, maxLineBytes);
    QList<QByteArray> lines;
    QByteArray line;
    for (BoundedLineReader::Result read = reader.next(&line);
         read != BoundedLineReader::Result::End; read = reader.next(&line)) {
        // For a line that is too long the reader must also leave the output empty, so no part of
        // it, nor the previous line, can be taken for content.
        EXPECT_TRUE(read == BoundedLineReader::Result::Line || line.isEmpty());
        lines << (read == BoundedLineReader::Result::TooLong ? kTooLong : line);
    }
    ::close(fd);
    return lines;
}

struct ReaderCase {
    const char *name;
    QByteArray content;
    int maxLineBytes;
    QList<QByteArray> lines;
};

void PrintTo(const ReaderCase &testCase, std::ostream *os) {
    *os << testCase.name;
}

class BoundedLines : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(BoundedLines, AreReadOneByOne) {
    EXPECT_EQ(readAll(GetParam().content, GetParam().maxLineBytes), GetParam().lines);
}

// Lines that cross the reader's 64 KiB reads.
const QByteArray kLongA(70000, 'a');
// One byte over the limit of 100000 used below, while kLongA at 70000 fits it but is longer than a
// single read of 65536 bytes.
const QByteArray kLongB(100001, 'b');

// The limit counts the bytes before the line break: with 4, "abcd\n" fits and "abcde\n" does not.
// A line that is too long is skipped up to its break, so "xy" after it is still read. A carriage
// return stays part of the line.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoundedLines,
    ::testing::Values(
        ReaderCase{"nothing", "", 4, {}}, ReaderCase{"twoLines", "a\nbc\n", 4, {"a", "bc"}},
        ReaderCase{"lastLineWithoutBreak", "a\nbc", 4, {"a", "bc"}},
        ReaderCase{"emptyLines", "\n\n", 4, {"", ""}},
        ReaderCase{"carriageReturnIsKept", "ab\r\n", 4, {"ab\r"}},
        ReaderCase{"exactlyTheBound", "abcd\n", 4, {"abcd"}},
        ReaderCase{"oneOverTheBoundThenMore", "abcde\nxy\n", 4, {kTooLong, "xy"}},
        ReaderCase{"tooLongAtTheEnd", "xy\nabcdefgh", 4, {"xy", kTooLong}},
        ReaderCase{
            "acrossReads", kLongA + "\n" + kLongB + "\nend", 100000, {kLongA, kTooLong, "end"}},
        ReaderCase{"tooLongAcrossReadsWithoutBreak", kLongB, 100000, {kTooLong}}),
    RowName());

// A line is given as soon as it has come: the reader does not wait for a
// full buffer, so a person typing into a session gets each answer at once.
TEST(BoundedLineReader, GivesALineBeforeTheWriterIsDone) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    ASSERT_EQ(::write(pipeEnds[1], "first\nsec", 9), 9);
    BoundedLineReader reader(pipeEnds[0], 16);
    QByteArray line;

    // The write end is still open and only 9 bytes have come, so a reader that waited for more
    // input before giving "first" would block here forever.
    EXPECT_EQ(reader.next(&line), BoundedLineReader::Result::Line);
    EXPECT_EQ(line, "first");
    ASSERT_EQ(::write(pipeEnds[1], "ond\n", 4), 4);
    ::close(pipeEnds[1]);
    // "sec" was already in the pipe with the first line; it has to be kept and joined with "ond".
    EXPECT_EQ(reader.next(&line), BoundedLineReader::Result::Line);
    EXPECT_EQ(line, "second");
    EXPECT_EQ(reader.next(&line), BoundedLineReader::Result::End);
    ::close(pipeEnds[0]);
}

} // namespace
