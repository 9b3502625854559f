/*
 * Places the parts of the picture and paints them in order. The layout is worked out first from
 * the number of QR modules, and every drawing call then reads the same layout, so the phone, the
 * code and the hand stay aligned. Painting runs from back to front: background, palm, phone,
 * fingers.
 */
#include "scene.h"

#include "background.h"
#include "hand.h"
#include "phone.h"
#include "qrmatrix.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr int canvasWidth = 453;
constexpr int canvasHeight = 350;
constexpr int qrQuietModules = 2;
constexpr qreal qrMaxSide = 92.0;

} // namespace

SceneLayout sceneLayout(int qrModules) {
    SceneLayout layout;
    layout.canvas = QSize(canvasWidth, canvasHeight);
    layout.ground = QRectF(4, 4, canvasWidth - 8, canvasHeight - 8);
    layout.phone = QRectF(156, 26, 140, 266);
    layout.screen = layout.phone.adjusted(8, 8, -8, -8);

    // Whole pixels per module keep the code sharp for a real scanner.
    layout.moduleSize = qMax(1, static_cast<int>(std::floor(qrMaxSide / qMax(1, qrModules))));
    // With 29 modules, 92 / 29 gives 3 pixels a module, so the side is 87 and the card 87 + 2 * 2
    // * 3 = 99.
    const int side = layout.moduleSize * qrModules;
    const int card = side + 2 * qrQuietModules * layout.moduleSize;
    const int left = static_cast<int>(std::round(layout.screen.center().x() - card / 2.0));
    const int top = static_cast<int>(layout.screen.top()) + 58;
    layout.qrCard = QRectF(left, top, card, card);
    const int inset = qrQuietModules * layout.moduleSize;
    layout.qrModules = QRectF(left + inset, top + inset, side, side);
    return layout;
}

QImage renderScene(const QrMatrix &qr) {
    const SceneLayout layout = sceneLayout(qr.size());
    QImage image(layout.canvas, QImage::Format_ARGB32);
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    drawBackground(painter, layout);
    // The arm leaves through the bottom edge of the ground, so it is cut by its outline.
    painter.setClipPath(groundShape(layout));
    drawPalm(painter, layout);
    drawPhone(painter, layout, qr);
    // The fingers come after the phone, so they lie over its edges while the palm stays behind it.
    drawFingers(painter, layout);
    painter.end();
    return image;
}
