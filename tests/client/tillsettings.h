#pragma once

#include "clickpasssettings.h"
#include "config.h"
#include "scopedsettingsstore.h"
#include "tillroot.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

// A process-wide settings store rooted in a temporary till root, the previous
// one put back afterwards; the plugin finds its journal folder below the root.
class TillSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir().mkpath(root.journalPath()));
        qputenv(clickpass::settings::kTillRootVariable, QFile::encodeName(root.path()));
    }
    void TearDown() override { qunsetenv(clickpass::settings::kTillRootVariable); }

    // Writes the client's settings file below the root; gives its path.
    QString writeSettings(const QByteArray &content, mode_t mode = 0600) {
        EXPECT_TRUE(root.writeSettingsText(content, mode));
        return root.settingsPath();
    }

    TillRoot root;
    ScopedSettingsStore store{root.path()};
    Config *const config = store.config();
};
