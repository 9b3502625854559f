#pragma once

#include "logcapture.h"

#include "config.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QPluginLoader>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Loads the built plugin as the host does, with the till store under a
// temporary root. Each test ends with the object destroyed, so the next one
// starts from a fresh object even within one process.
class PluginFixture : public ::testing::Test {
protected:
    static constexpr const char *settingsPath =
        "/tillstore/cash/paysystems/clickpass/clickpass.conf";

    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        config = new Config(root.path());
        Singleton<Config>::setInstance(config);
        loader.setFileName(QStringLiteral(CLICKPASS_PLUGIN_PATH));
        ASSERT_TRUE(loader.load()) << loader.errorString().toStdString();
    }

    void TearDown() override {
        delete loader.instance();
        loader.unload();
        Singleton<Config>::setInstance(nullptr);
        delete config;
    }

    void writeSettings(const QByteArray &content) {
        const QString path = root.path() + QLatin1String(settingsPath);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        // The file holds the secret key.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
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

    QTemporaryDir root;
    Config *config = nullptr;
    LogCapture capture;
    QPluginLoader loader;
};
