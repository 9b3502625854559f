/*
 * Prepares the folder, the settings file and then a Config for that root, which stays the
 * process-wide instance while the object lives. A failed step returns early, leaving isReady()
 * false and the instance untouched.
 */
#include "tillroot.h"

#include "config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace bench {

namespace {

const QString settingsPath = QStringLiteral("/tillstore/cash/paysystems/clickpass/clickpass.conf");

QByteArray settingsText(const QString &serviceUrl, const ServiceCredentials &credentials) {
    return "[Main]\nurl=" + serviceUrl.toUtf8() +
           "\ntimeout=5\nsecretKey=" + credentials.secretKey +
           "\nmerchantUserId=" + credentials.merchantUserId.toUtf8() +
           "\nserviceId=" + credentials.serviceId.toUtf8() + "\nconfirmMode=true\n";
}

} // namespace

TillRoot::TillRoot(const QString &serviceUrl, const ServiceCredentials &credentials) {
    if (!root.isValid())
        return;
    const QString path = root.path() + settingsPath;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return;
    QFile file(path);
    // Narrowed before the write, so the secret key never sits in a file open to others.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return;
    const QByteArray text = settingsText(serviceUrl, credentials);
    if (file.write(text) != text.size())
        return;
    // Closing flushes the buffered text before Config is built on this root.
    file.close();
    config = std::make_unique<Config>(root.path());
    Singleton<Config>::setInstance(config.get());
    ready = true;
}

// Cleared before the members go, since the singleton was given a bare pointer to the Config that
// config owns.
TillRoot::~TillRoot() {
    if (config)
        Singleton<Config>::setInstance(nullptr);
}

} // namespace bench
