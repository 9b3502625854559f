/*
 * Builds a shadow in a separate mask image: the shape is filled in black, its alpha is blurred,
 * and the result is tinted and drawn at an offset. Only alpha matters until the tint, which is why
 * the blur handles a single channel.
 */
#include "softshadow.h"

#include <QImage>
#include <QPainter>
#include <QVector>

#include <algorithm>

namespace {

// One horizontal or vertical box-blur pass over the alpha channel.
void boxBlurAlpha(QImage &image, int radius, bool horizontal) {
    const int width = image.width();
    const int height = image.height();
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    // The results go back into the same image, so the window must read from a copy of the line's
    // old values.
    QVector<int> alpha(length);
    for (int line = 0; line < lines; ++line) {
        auto pixel = [&](int i) -> QRgb & {
            const int x = horizontal ? i : line;
            const int y = horizontal ? line : i;
            return reinterpret_cast<QRgb *>(image.scanLine(y))[x];
        };
        for (int i = 0; i < length; ++i) {
            alpha[i] = qAlpha(pixel(i));
        }
        // Beyond the ends the edge value repeats. With radius 2 the first window sums alpha[0]
        // three times, then alpha[1] and alpha[2].
        int sum = 0;
        for (int i = -radius; i <= radius; ++i) {
            sum += alpha[std::clamp(i, 0, length - 1)];
        }
        const int window = 2 * radius + 1;
        for (int i = 0; i < length; ++i) {
            const int value = sum / window;
            QRgb &target = pixel(i);
            // Premultiplied black: every channel but alpha stays zero.
            target = qRgba(0, 0, 0, value);
            // Slides the window by one, adding the entering value and dropping the leaving one, so
            // the cost per pixel does not grow with the radius.
            sum += alpha[std::min(i + radius + 1, length - 1)] - alpha[std::max(i - radius, 0)];
        }
    }
}

} // namespace

void drawSoftShadow(QPainter &painter, const QPainterPath &shape, QPointF offset, int blurRadius,
                    const QColor &color) {
    // Each of the three passes spreads the shape by one radius, so a smaller margin would cut the
    // blur off.
    const int margin = blurRadius * 3;
    const QRect area =
        shape.boundingRect().toAlignedRect().adjusted(-margin, -margin, margin, margin);
    QImage mask(area.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing);
        maskPainter.translate(-area.topLeft());
        maskPainter.fillPath(shape, Qt::black);
    }
    // Three box passes each way come close to a gaussian blur.
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurAlpha(mask, blurRadius, true);
        boxBlurAlpha(mask, blurRadius, false);
    }
    {
        QPainter tint(&mask);
        // SourceIn keeps the colour only where the mask has alpha and multiplies the two alphas.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(mask.rect(), color);
    }
    painter.drawImage(area.topLeft() + offset, mask);
}
