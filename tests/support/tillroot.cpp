/*
 * Writes files into a temporary directory that stands for the till's root. PluginSettings turns
 * its set fields into INI text, and TillRoot maps the till's absolute paths to places below the
 * temporary directory and writes there with the mode asked for.
 */
#include "tillroot.h"

#include "clickpasssettings.h"
#include "filemode.h"

#include <QDir>

namespace {

using clickpass::settings::KeyId;

// A value that is set but empty still gives a line, "name=", which differs from leaving the key
// out. Text goes in as UTF-8 with no quoting.
void addLine(QByteArray &out, KeyId id, const std::optional<QString> &value) {
    if (value)
        out += QByteArray(clickpass::settings::key(id).name) + '=' + value->toUtf8() + '\n';
}

} // namespace

QByteArray PluginSettings::fileContent() const {
    QByteArray out = QByteArray("[") + clickpass::settings::kSection + "]\n";
    addLine(out, KeyId::Url, url);
    addLine(out, KeyId::SecretKey, secretKey);
    addLine(out, KeyId::MerchantUserId, merchantUserId);
    addLine(out, KeyId::ServiceId, serviceId);
    if (confirmMode)
        addLine(out, KeyId::ConfirmMode, QString(*confirmMode ? "true" : "false"));
    if (timeout)
        addLine(out, KeyId::Timeout, QString::number(*timeout));
    if (paymentProvider)
        addLine(out, KeyId::PaymentProvider, QString::number(*paymentProvider));
    return out;
}

TillRoot::TillRoot(const QString &parent)
    : directory(parent + QStringLiteral("/till-XXXXXX")) {}

QString TillRoot::filePath(const QString &relativePath) const {
    return QDir::cleanPath(directory.filePath(relativePath));
}

// QTemporaryDir::filePath takes relative paths only, so mid(1) drops the leading slash: "/a/b"
// becomes "a/b".
QString TillRoot::settingsPath() const {
    // The till's absolute path, below the root.
    return filePath(QString::fromLatin1(clickpass::settings::kFilePath).mid(1));
}

QString TillRoot::journalPath() const {
    return filePath(QString::fromLatin1(clickpass::settings::kJournalFolder).mid(1));
}

bool TillRoot::writeSettings(const PluginSettings &settings, mode_t mode) const {
    return writeSettingsText(settings.fileContent(), mode);
}

bool TillRoot::writeSettingsText(const QByteArray &content, mode_t mode) const {
    // When the temporary directory could not be made, this returns false without trying to write.
    return isValid() && writeFileWithMode(settingsPath(), content, mode);
}

QString TillRoot::writeFile(const QString &relativePath, const QByteArray &content,
                            mode_t mode) const {
    const QString path = filePath(relativePath);
    return isValid() && writeFileWithMode(path, content, mode) ? path : QString();
}
