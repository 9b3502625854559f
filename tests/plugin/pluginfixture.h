#pragma once

#include "logcapture.h"
#include "scopedsettingsstore.h"
#include "tillroot.h"

#include <QByteArray>
#include <QLibrary>
#include <QObject>
#include <QPluginLoader>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

// Loads the built plugin as the host does, with the till store under a
// temporary root. Each test ends with the object destroyed, so the next one
// starts from a fresh object even within one process.
class PluginFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        loader.setFileName(QStringLiteral(CLICKPASS_PLUGIN_PATH));
        ASSERT_TRUE(loader.load()) << loader.errorString().toStdString();
    }

    void TearDown() override {
        delete loader.instance();
        loader.unload();
    }

    void writeSettings(const QByteArray &content) {
        // The file holds the secret key.
        ASSERT_TRUE(root.writeSettingsText(content, 0600));
    }

    // The line the client writes each time it reads its settings.
    QStringList confirmModeLines() const {
        return capture.messages(QStringLiteral("clickpass"))
            .filter(QRegularExpression(QStringLiteral("^Режим подтверждения: ")));
    }

    using InstanceFunction = QObject *(*)();
    InstanceFunction instanceFunction() {
        return reinterpret_cast<InstanceFunction>(
            QLibrary(loader.fileName()).resolve("qt_plugin_instance"));
    }

    TillRoot root;
    ScopedSettingsStore store{root.path()};
    LogCapture capture;
    QPluginLoader loader;
};
