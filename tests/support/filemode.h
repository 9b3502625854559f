#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// Writes the file (creating its folders) and gives it exactly this mode.
bool writeFileWithMode(const QString &path, const QByteArray &content, mode_t mode);
