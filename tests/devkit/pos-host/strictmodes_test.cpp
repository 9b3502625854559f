/*
 * Plants a file in a temporary folder with the modes and owners of one table row, then compares
 * what poshost::strictModesProblem says about it with what the row expects. An empty text means
 * the file is accepted; otherwise the text must begin with the path of the entry at fault. Rows
 * with a foreign owner need root and a second mapped user, and are skipped where either is
 * lacking. A last test covers a path that does not exist.
 */
#include "rowname.h"
#include "strictmodes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t someoneElse = 65534;

// What is planted below a private folder of the test's own: the file
// checked is "dir/file"; WAY names it through "link" where a case wants.
struct StrictCase {
    const char *name;
    mode_t dirMode;
    // Here and in fileOwner, 0 stands for whoever runs the test, not for root: the test replaces
    // it with geteuid().
    uid_t dirOwner; // of "dir"
    mode_t fileMode;
    uid_t fileOwner;
    bool throughLink;      // "link" -> "dir/file", in the private folder
    const char *blamed;    // what the text must name: "dir", "dir/file" or "" (trusted)
    const char *complaint; // a part of the text
};

// Mode 01777 has the same write bits as 0777, yet is expected to pass: the sticky bit alone makes
// the difference between those two rows.
const StrictCase strictCases[] = {
    {"privateFileOfTheUser", 0755, 0, 0644, 0, false, "", ""},
    {"fileEveryoneCanWrite", 0755, 0, 0666, 0, false, "dir/file", "mode 0666): chmod go-w"},
    {"fileItsGroupCanWrite", 0755, 0, 0620, 0, false, "dir/file", "mode 0620"},
    {"fileOfAnotherUser", 0755, 0, 0644, someoneElse, false, "dir/file", "belongs to user 65534"},
    {"folderOfAnotherUser", 0755, someoneElse, 0644, 0, false, "dir", "belongs to user 65534"},
    {"folderEveryoneCanWrite", 0777, 0, 0644, 0, false, "dir", "mode 0777"},
    {"stickyOpenFolderLikeTmp", 01777, 0, 0644, 0, false, "", ""},
    {"linkToAFileEveryoneCanWrite", 0755, 0, 0666, 0, true, "dir/file", "mode 0666"},
    {"linkToAFolderOfAnotherUser", 0755, someoneElse, 0600, 0, true, "dir", "user 65534"},
    {"linkToASoundFile", 0755, 0, 0600, 0, true, "", ""},
};

class StrictModes : public ::testing::TestWithParam<StrictCase> {};

TEST_P(StrictModes, TrustsOnlyWhatRootOrTheUserAloneCanChange) {
    const StrictCase &row = GetParam();
    const bool ownersMatter = row.dirOwner != 0 || row.fileOwner != 0;
    if (ownersMatter && ::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString dir = root.filePath("dir");
    const QString file = dir + "/file";
    ASSERT_TRUE(QDir().mkdir(dir));
    QFile planted(file);
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.close();
    // A user namespace that maps root alone (the emulated architectures' runs)
    // has no other user to give the file to.
    if (ownersMatter && ::chown(QFile::encodeName(file).constData(), 65534, 65534) != 0)
        GTEST_SKIP() << "no other user to give a file to here: " << std::strerror(errno);
    // Set by chmod after creation, so the umask cannot strip the write bits a row asks for.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), row.fileMode), 0);
    // Also takes the file back from the trial chown above when only the folder is to be foreign. A
    // group of -1 leaves the group unchanged.
    ASSERT_EQ(::chown(QFile::encodeName(file).constData(),
                      row.fileOwner ? row.fileOwner : ::geteuid(), static_cast<gid_t>(-1)),
              0);
    ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), row.dirMode), 0);
    ASSERT_EQ(::chown(QFile::encodeName(dir).constData(), row.dirOwner ? row.dirOwner : ::geteuid(),
                      static_cast<gid_t>(-1)),
              0);
    QString checked = file;
    if (row.throughLink) {
        checked = root.filePath("link");
        ASSERT_TRUE(QFile::link(file, checked));
    }

    const QString problem = poshost::strictModesProblem(checked, ::geteuid());
    if (*row.blamed == '\0') {
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    } else {
        // The text is expected to name the resolved path, so the temporary folder is made
        // canonical too, in case it is itself reached through a link.
        const QString blamed = QDir(QDir(root.path()).canonicalPath()).filePath(row.blamed);
        // The added space keeps "dir" from matching a text that blames "dir/file".
        EXPECT_TRUE(problem.startsWith(blamed + " ")) << problem.toStdString();
        EXPECT_TRUE(problem.contains(row.complaint)) << problem.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Planted, StrictModes, ::testing::ValuesIn(strictCases), RowName());

// An empty text therefore does not prove that the file exists.
TEST(StrictModesPath, NothingThereIsNoProblemOfItsOwn) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    EXPECT_TRUE(poshost::strictModesProblem(root.filePath("missing"), ::geteuid()).isEmpty());
}

} // namespace
