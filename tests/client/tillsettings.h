#pragma once

#include "config.h"
#include "scopedsettingsstore.h"
#include "tillroot.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

// A process-wide settings store rooted in a temporary till root, the previous
// one put back afterwards.
class TillSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    // Writes the client's settings file below the root; gives its path.
    QString writeSettings(const QByteArray &content, mode_t mode = 0600) {
        EXPECT_TRUE(root.writeSettingsText(content, mode));
        return root.settingsPath();
    }

    TillRoot root;
    ScopedSettingsStore store{root.path()};
    Config *const config = store.config();
};
