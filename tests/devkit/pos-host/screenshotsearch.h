/*
 * Finds a picture inside a screenshot by trying each position where it fits whole and comparing
 * sample points until one position matches.
 */
#pragma once

#include <QImage>
#include <QPainter>

#include <cstdlib>

// Whether `picture`, drawn 1:1 over a white ground, appears somewhere in
// `screenshot`. Compares a grid of sample points with a small tolerance.
inline bool screenshotShows(const QImage &screenshot, const QImage &picture) {
    QImage expected(picture.size(), QImage::Format_RGB32);
    expected.fill(Qt::white);
    QPainter(&expected).drawImage(0, 0, picture);
    const QImage shot = screenshot.convertToFormat(QImage::Format_RGB32);

    auto close = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
               std::abs(qBlue(a) - qBlue(b)) <= 2;
    };
    auto matchesAt = [&](int left, int top) {
        for (int sy = 0; sy < 12; ++sy) {
            for (int sx = 0; sx < 12; ++sx) {
                // Spreads 12 samples from edge to edge: for a width of 120, sx 0 gives 0 and sx 11
                // gives 119, the last column.
                const int x = sx * (expected.width() - 1) / 11;
                const int y = sy * (expected.height() - 1) / 11;
                if (!close(shot.pixel(left + x, top + y), expected.pixel(x, y)))
                    return false;
            }
        }
        return true;
    };
    // The bound is inclusive, so a picture as large as the screenshot is tried once; a larger one
    // is never tried and gives false.
    for (int top = 0; top + expected.height() <= shot.height(); ++top)
        for (int left = 0; left + expected.width() <= shot.width(); ++left)
            if (matchesAt(left, top))
                return true;
    return false;
}
