/*
 * Tests the plugin search against a temporary prefix whose bin folder stands for the program's own
 * directory. Each test places empty files where a plugin could be and compares the path found with
 * the path placed.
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
    // A fatal failure here keeps the test body from running, so no test works with a prefix that
    // was not created.
    void SetUp() override {
        ASSERT_TRUE(prefix.isValid());
        ASSERT_TRUE(QDir(prefix.path()).mkpath("bin"));
        binDir = prefix.filePath("bin");
    }

    // Opening for writing creates the file, and it closes at the end of the scope. It stays empty
    // because the search checks only that a file exists.
    QString place(const QString &relative) {
        const QString path = prefix.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }

    QTemporaryDir prefix;
    QString binDir;
};

TEST_F(PluginLocator, CandidatesAreBuildLibAndInstallLayoutInThatOrder) {
    EXPECT_EQ(
        defaultPluginCandidates(binDir),
        QStringList({prefix.filePath("bin/libclickpass.so"), prefix.filePath("lib/libclickpass.so"),
                     prefix.filePath("paysystems/clickpass/libclickpass.so")}));
}

TEST_F(PluginLocator, InstallLayoutIsFoundWhenNothingIsNextToTheProgram) {
    const QString installed = place("paysystems/clickpass/libclickpass.so");
    EXPECT_EQ(findDefaultPlugin(defaultPluginCandidates(binDir)), installed);
}

TEST_F(PluginLocator, EarlierCandidateWins) {
    place("paysystems/clickpass/libclickpass.so");
    const QString inLib = place("lib/libclickpass.so");
    // The copy in lib is expected to win while bin is empty, and to lose once bin has one too.
    EXPECT_EQ(findDefaultPlugin(defaultPluginCandidates(binDir)), inLib);
    const QString nextToProgram = place("bin/libclickpass.so");
    EXPECT_EQ(findDefaultPlugin(defaultPluginCandidates(binDir)), nextToProgram);
}

TEST_F(PluginLocator, NothingFoundGivesEmptyText) {
    QDir().mkpath(prefix.filePath("lib/libclickpass.so")); // a directory does not count
    EXPECT_TRUE(findDefaultPlugin(defaultPluginCandidates(binDir)).isEmpty());
}

} // namespace
