#pragma once

#include <QColor>
#include <QImage>
#include <QString>

// Writes a PNG with an alpha channel for the dialog picture.
inline bool writeTestPicture(const QString &path, int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(40, 120, 220, 200));
    return image.save(path, "PNG");
}

// An opaque picture with a pattern, so that finding it in a screenshot is
// meaningful.
inline bool writePatternPicture(const QString &path, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, (x * y) % 256));
    return image.save(path, "PNG");
}
