/*
 * Checks where pos-host looks for its plugin when none is named, and which find it takes. A
 * temporary prefix plays the install folder, with bin for the program and till for the till root,
 * and tests place empty files at candidate paths. The order of the candidates decides: the first
 * one that is a file wins.
 */
#include "pluginlocator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace poshost;

namespace {

class PluginLocator : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(prefix.isValid());
        ASSERT_TRUE(QDir(prefix.path()).mkpath("bin"));
        binDir = prefix.filePath("bin");
        // Only the path is set. The folder does not exist until place() creates something in it.
        tillRoot = prefix.filePath("till");
    }

    QStringList candidates() const { return defaultPluginCandidates(binDir, tillRoot); }

    // Creates the folders above the file and then an empty file, which is enough since the search
    // only has to find it. Returns the full path for comparison with the result.
    QString place(const QString &relative) {
        const QString path = prefix.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }

    QTemporaryDir prefix;
    QString binDir;
    QString tillRoot;
};

const QString tillPlugin = "till/tillstore/cash/paysystems/clickpass/libclickpass.so";

TEST_F(PluginLocator, CandidatesAreBuildLibTillRootAndThisTillInThatOrder) {
    EXPECT_EQ(
        candidates(),
        QStringList({prefix.filePath("bin/libclickpass.so"), prefix.filePath("lib/libclickpass.so"),
                     prefix.filePath(tillPlugin),
                     QStringLiteral("/tillstore/cash/paysystems/clickpass/libclickpass.so")}));
}

TEST_F(PluginLocator, TillPluginIsFoundWhenNothingIsNextToTheProgram) {
    const QString installed = place(tillPlugin);
    EXPECT_EQ(findDefaultPlugin(candidates()), installed);
}

TEST_F(PluginLocator, WithRootSlashThisTillsFolderIsLookedInOnce) {
    // With "/" the till root's path and the fixed last path are the same, so four candidates
    // shrink to three.
    const QStringList atRootSlash = defaultPluginCandidates(binDir, "/");
    EXPECT_EQ(atRootSlash.size(), 3);
    EXPECT_EQ(atRootSlash.last(),
              QStringLiteral("/tillstore/cash/paysystems/clickpass/libclickpass.so"));
}

TEST_F(PluginLocator, EarlierCandidateWins) {
    // Files are added from the last place to the first, and each new one must take over from those
    // already there.
    place(tillPlugin);
    const QString inLib = place("lib/libclickpass.so");
    EXPECT_EQ(findDefaultPlugin(candidates()), inLib);
    const QString nextToProgram = place("bin/libclickpass.so");
    EXPECT_EQ(findDefaultPlugin(candidates()), nextToProgram);
}

TEST_F(PluginLocator, NothingFoundGivesEmptyText) {
    QDir().mkpath(prefix.filePath("lib/libclickpass.so")); // a directory does not count
    EXPECT_TRUE(findDefaultPlugin(candidates()).isEmpty());
}

} // namespace
