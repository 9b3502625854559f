#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

// A temporary folder that test settings files are written into.
class TempConfigDir {
public:
    QString root() const { return dir.path(); }

    // Writes content to root + relativePath, making folders as needed.
    QString write(const QString &relativePath, const QByteArray &content) const {
        const QString path = QDir::cleanPath(dir.path() + QLatin1Char('/') + relativePath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        file.write(content);
        return path;
    }

private:
    QTemporaryDir dir;
};
