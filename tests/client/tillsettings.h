#pragma once

#include "config.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A process-wide settings store rooted in a temporary directory, the previous
// one put back afterwards.
class TillSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        previous = Singleton<Config>::getInstance();
        config = new Config(root.path());
        Singleton<Config>::setInstance(config);
    }
    void TearDown() override {
        Singleton<Config>::setInstance(previous);
        delete config;
    }

    // Writes the client's settings file below the root; gives its path.
    QString writeSettings(const QByteArray &content,
                          QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner) {
        const QString path =
            root.path() + QStringLiteral("/tillstore/cash/paysystems/clickpass/clickpass.conf");
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        EXPECT_TRUE(file.setPermissions(permissions));
        return path;
    }

    QTemporaryDir root;
    Config *previous = nullptr;
    Config *config = nullptr;
};
