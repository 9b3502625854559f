#include "tillroot.h"

#include "filemode.h"

#include <QDir>

namespace {

void addLine(QByteArray &out, const char *key, const std::optional<QString> &value) {
    if (value)
        out += QByteArray(key) + '=' + value->toUtf8() + '\n';
}

} // namespace

QByteArray PluginSettings::fileContent() const {
    QByteArray out = "[Main]\n";
    addLine(out, "url", url);
    addLine(out, "secretKey", secretKey);
    addLine(out, "merchantUserId", merchantUserId);
    addLine(out, "serviceId", serviceId);
    if (confirmMode)
        addLine(out, "confirmMode", QString(*confirmMode ? "true" : "false"));
    if (timeout)
        addLine(out, "timeout", QString::number(*timeout));
    if (paymentProvider)
        addLine(out, "paymentProvider", QString::number(*paymentProvider));
    return out;
}

QString TillRoot::filePath(const QString &relativePath) const {
    return QDir::cleanPath(directory.filePath(relativePath));
}

QString TillRoot::settingsPath() const {
    return filePath("tillstore/cash/paysystems/clickpass/clickpass.conf");
}

bool TillRoot::writeSettings(const PluginSettings &settings, mode_t mode) const {
    return writeSettingsText(settings.fileContent(), mode);
}

bool TillRoot::writeSettingsText(const QByteArray &content, mode_t mode) const {
    return isValid() && writeFileWithMode(settingsPath(), content, mode);
}

QString TillRoot::writeFile(const QString &relativePath, const QByteArray &content,
                            mode_t mode) const {
    const QString path = filePath(relativePath);
    return isValid() && writeFileWithMode(path, content, mode) ? path : QString();
}
