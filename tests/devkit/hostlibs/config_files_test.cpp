/*
 * Exercises Config against small settings files that each test writes through TillRoot, then reads
 * values back with typed getters. A lookup key is built as name, dot, section, colon, key, where
 * the name is the one passed to addFile and not the file's name on disk. The getters report
 * failure only by returning the caller's default, so the tests choose defaults that differ from
 * what the file holds. Later tests cover the root directory that is put in front of added paths,
 * and the process-wide instance pointer.
 */
#include "config.h"
#include "tillroot.h"

#include "qtprinters.h"

#include <gtest/gtest.h>

namespace {

// The lookups spell this name out again inside their literals, so a change here has to be made in
// them too.
const QString name = QStringLiteral("ClickPass");

TEST(ConfigFiles, SectionsCommentsAndBlankLines) {
    TillRoot dir;
    const QString path = dir.writeFile(QStringLiteral("a.conf"), "top=outside\n"
                                                                 "\n"
                                                                 "# url=http://commented\n"
                                                                 "; timeout=99\n"
                                                                 "   # indented=comment\n"
                                                                 "[Main]\n"
                                                                 "url = http://main/\n"
                                                                 "timeout=5\n"
                                                                 "[ Other ]\n"
                                                                 "url=http://other/\n"
                                                                 "garbage line without equals\n"
                                                                 "=no key\n");
    Config config;
    config.addFile(path, name);
    EXPECT_EQ(config.getString(QStringLiteral("ClickPass.Main:url")),
              QStringLiteral("http://main/"));
    // The header is written "[ Other ]" but looked up as "Other", so the spaces inside the
    // brackets must be trimmed.
    EXPECT_EQ(config.getString(QStringLiteral("ClickPass.Other:url")),
              QStringLiteral("http://other/"));
    EXPECT_EQ(config.getInt(QStringLiteral("ClickPass.Main:timeout"), 10), 5);
    // Only Main sets timeout; Other must give the default 10 and not borrow the 5 of the section
    // before it.
    EXPECT_EQ(config.getInt(QStringLiteral("ClickPass.Other:timeout"), 10), 10);
    // The key "top" stands before the first header, so it must not turn up in the section that
    // follows.
    EXPECT_EQ(config.getString(QStringLiteral("ClickPass.Main:top"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_EQ(config.getString(QStringLiteral("ClickPass.Main:indented"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_EQ(config.getString(QStringLiteral("ClickPass.Main:garbage line without equals"),
                               QStringLiteral("d")),
              QStringLiteral("d"));
}

TEST(ConfigFiles, CrLfAndByteOrderMark) {
    TillRoot dir;
    // The first three bytes are the UTF-8 byte order mark. Left in place, they would hide the "["
    // that opens the section, and neither key would be found under Main.
    const QString path =
        dir.writeFile(QStringLiteral("crlf.conf"),
                      "\xEF\xBB\xBF[Main]\r\nsecretKey=a,b;c\r\nconfirmMode=false\r\n");
    Config config;
    config.addFile(path, name);
    EXPECT_EQ(config.getString(QStringLiteral("ClickPass.Main:secretKey")),
              QStringLiteral("a,b;c"));
    // The default is the opposite of the stored value: a carriage return left on the line would
    // make the word "false\r", which would read as true here.
    EXPECT_FALSE(config.getBool(QStringLiteral("ClickPass.Main:confirmMode"), true));
}

TEST(ConfigFiles, LaterDuplicateWins) {
    TillRoot dir;
    // The section is opened twice and both parts count as one, so k goes from 1 to 2 and the last
    // assignment is kept.
    const QString path = dir.writeFile(QStringLiteral("dup.conf"), "[Main]\nk=1\n[Main]\nk=2\n");
    Config config;
    config.addFile(path, name);
    EXPECT_EQ(config.getInt(QStringLiteral("ClickPass.Main:k")), 2);
}

TEST(ConfigFiles, KeysAreLookedUpOnlyUnderTheirFileName) {
    TillRoot dir;
    Config config;
    config.addFile(dir.writeFile(QStringLiteral("one.conf"), "[Main]\nk=one\n"),
                   QStringLiteral("One"));
    config.addFile(dir.writeFile(QStringLiteral("two.conf"), "[Main]\nk=two\n"),
                   QStringLiteral("Two"));
    EXPECT_EQ(config.getString(QStringLiteral("One.Main:k")), QStringLiteral("one"));
    EXPECT_EQ(config.getString(QStringLiteral("Two.Main:k")), QStringLiteral("two"));
    EXPECT_EQ(config.getString(QStringLiteral("Three.Main:k"), QStringLiteral("d")),
              QStringLiteral("d"));
    // Without the dot the key names no added file, even though it begins with "One".
    EXPECT_EQ(config.getString(QStringLiteral("OneMain:k"), QStringLiteral("d")),
              QStringLiteral("d"));
}

TEST(ConfigFiles, MissingFileOrDirectoryReadsAsDefaults) {
    TillRoot dir;
    Config config;
    config.addFile(dir.path() + QStringLiteral("/absent.conf"), name);
    EXPECT_EQ(config.getInt(QStringLiteral("ClickPass.Main:timeout"), 10), 10);
    // The path is remembered even though nothing could be read from it.
    EXPECT_EQ(config.getFilePath(name), dir.path() + QStringLiteral("/absent.conf"));

    config.addFile(dir.path(), QStringLiteral("Folder"));
    EXPECT_EQ(config.getString(QStringLiteral("Folder.Main:k"), QStringLiteral("d")),
              QStringLiteral("d"));
}

TEST(ConfigFiles, AddingAgainUnderTheSameNameReplacesValues) {
    TillRoot dir;
    const QString path = dir.writeFile(QStringLiteral("c.conf"), "[Main]\na=1\nb=1\n");
    Config config;
    config.addFile(path, name);
    // The file is rewritten without b before it is added again. If the new values were merged into
    // the old ones, b would still read 1 and not the default -1.
    dir.writeFile(QStringLiteral("c.conf"), "[Main]\na=2\n");
    config.addFile(path, name);
    EXPECT_EQ(config.getInt(QStringLiteral("ClickPass.Main:a")), 2);
    EXPECT_EQ(config.getInt(QStringLiteral("ClickPass.Main:b"), -1), -1);
}

TEST(ConfigFiles, UnknownNameHasNoFilePath) {
    const Config config;
    EXPECT_TRUE(config.getFilePath(name).isEmpty());
}

TEST(ConfigRoot, AbsolutePathsAreReadBelowTheRoot) {
    TillRoot dir;
    const QString onDisk =
        dir.writeFile(QStringLiteral("tillstore/cash/paysystems/clickpass/clickpass.conf"),
                      "[Main]\nserviceId=42\n");
    // The root goes in front of the absolute path given to addFile, and getFilePath reports the
    // joined path, not the argument.
    Config config(dir.path());
    EXPECT_EQ(config.getRootDirectory(), dir.path());
    config.addFile(QStringLiteral("/tillstore/cash/paysystems/clickpass/clickpass.conf"), name);
    EXPECT_EQ(config.getString(QStringLiteral("ClickPass.Main:serviceId")), QStringLiteral("42"));
    EXPECT_EQ(config.getFilePath(name), onDisk);
}

TEST(ConfigRoot, SetLaterAppliesToFilesAddedAfterwards) {
    TillRoot dir;
    dir.writeFile(QStringLiteral("etc/x.conf"), "[Main]\nk=rooted\n");
    Config config;
    // The root has to be set before addFile, which is where the path is resolved and the file
    // read.
    config.setRootDirectory(dir.path());
    config.addFile(QStringLiteral("/etc/x.conf"), name);
    EXPECT_EQ(config.getString(QStringLiteral("ClickPass.Main:k")), QStringLiteral("rooted"));
}

TEST(ConfigRoot, ParentStepsCannotLeaveTheRoot) {
    // Two files share one name, one above the root and one in it, so the value read tells which
    // was opened. The leading ".." has nothing to climb to, so "/../secret.conf" becomes
    // "/secret.conf" below the root.
    TillRoot outer;
    outer.writeFile(QStringLiteral("secret.conf"), "[Main]\nk=outside\n");
    outer.writeFile(QStringLiteral("root/secret.conf"), "[Main]\nk=inside\n");
    Config config(outer.path() + QStringLiteral("/root"));
    config.addFile(QStringLiteral("/../secret.conf"), name);
    EXPECT_EQ(config.getString(QStringLiteral("ClickPass.Main:k")), QStringLiteral("inside"));
    EXPECT_EQ(config.getFilePath(name), outer.path() + QStringLiteral("/root/secret.conf"));
}

TEST(ConfigSingleton, NullUntilSetAndNeverOwned) {
    EXPECT_EQ(Singleton<Config>::getInstance(), nullptr);
    Config store;
    Singleton<Config>::setInstance(&store);
    EXPECT_EQ(Singleton<Config>::getInstance(), &store);
    // The pointer is cleared while the local store still exists; otherwise later tests in the
    // process would find a dangling one. Clearing must not delete the store, which lives on the
    // stack.
    Singleton<Config>::setInstance(nullptr);
    EXPECT_EQ(Singleton<Config>::getInstance(), nullptr);
}

} // namespace
