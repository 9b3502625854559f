/*
 * Draws the phone with a QR code on its screen, back to front: body, screen details, code card,
 * then scan frame and beam. drawPhone saves the painter and turns the pen off; the helpers count
 * on that and switch the pen off again after drawing an outline. Positions come from the layout,
 * so the bar below the code card and the frame round it move with the card.
 */
#include "phone.h"

#include "palette.h"
#include "qrmatrix.h"
#include "scene.h"
#include "softshadow.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

constexpr qreal bodyRadius = 24.0;
constexpr qreal screenRadius = 17.0;
constexpr qreal cardRadius = 8.0;

QPainterPath rounded(const QRectF &rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void drawBody(QPainter &painter, const SceneLayout &layout) {
    const QRectF &phone = layout.phone;
    drawSoftShadow(painter, rounded(phone, bodyRadius), QPointF(6, 10), 9,
                   palette::withAlpha(palette::shadow, 70));

    // Side buttons stick out a little from behind the body.
    painter.setBrush(palette::phoneEdge);
    // Each button is 6 wide and centred on the phone's edge; the body painted next covers the
    // inner 3 and leaves 3 showing.
    painter.drawRoundedRect(QRectF(phone.right() - 3, phone.top() + 58, 6, 34), 3, 3);
    painter.drawRoundedRect(QRectF(phone.left() - 3, phone.top() + 50, 6, 22), 3, 3);

    QLinearGradient body(phone.topLeft(), phone.bottomRight());
    body.setColorAt(0.0, palette::phoneBody);
    body.setColorAt(1.0, palette::phoneBodyShade);
    painter.setBrush(body);
    painter.setPen(QPen(palette::phoneEdge, 1.5));
    painter.drawPath(rounded(phone, bodyRadius));
    painter.setPen(Qt::NoPen);
}

void drawScreen(QPainter &painter, const SceneLayout &layout) {
    const QRectF &screen = layout.screen;
    QLinearGradient glass(screen.topLeft(), screen.bottomLeft());
    glass.setColorAt(0.0, palette::screenTop);
    glass.setColorAt(1.0, palette::screenBottom);
    painter.setBrush(glass);
    painter.drawPath(rounded(screen, screenRadius));

    // A faint diagonal glare on the glass, kept under the code card.
    QPainterPath glare;
    // The band falls from right to left: it meets the left side between 42% and 78% of the height,
    // and the right side between the top and 8%.
    glare.moveTo(screen.left(), screen.top() + screen.height() * 0.42);
    glare.lineTo(screen.left() + screen.width() * 0.72, screen.top());
    glare.lineTo(screen.right(), screen.top());
    glare.lineTo(screen.right(), screen.top() + screen.height() * 0.08);
    glare.lineTo(screen.left(), screen.top() + screen.height() * 0.78);
    glare.closeSubpath();
    painter.setBrush(palette::withAlpha(Qt::white, 10));
    // The band's corner at the top right would stick out past the rounded glass, so only the
    // overlap is painted.
    painter.drawPath(glare.intersected(rounded(screen, screenRadius)));

    // Camera, status row and home bar: enough to read as a phone without any text.
    painter.setBrush(palette::screenDetail);
    painter.drawEllipse(QPointF(screen.center().x(), screen.top() + 11), 4, 4);
    painter.drawRoundedRect(QRectF(screen.left() + 14, screen.top() + 8, 22, 6), 3, 3);
    painter.drawRoundedRect(QRectF(screen.right() - 36, screen.top() + 8, 22, 6), 3, 3);

    const qreal headerTop = screen.top() + 30;
    painter.setBrush(palette::withAlpha(palette::accent, 255));
    painter.drawEllipse(QRectF(screen.left() + 14, headerTop, 18, 18));
    painter.setBrush(palette::screenDetail);
    painter.drawRoundedRect(QRectF(screen.left() + 38, headerTop + 2, 52, 6), 3, 3);
    painter.drawRoundedRect(QRectF(screen.left() + 38, headerTop + 12, 34, 5), 2.5, 2.5);

    // Measured from the card, not the screen, so the bar keeps its distance of 22 if the card
    // grows.
    const qreal below = layout.qrCard.bottom() + 22;
    const QRectF track(layout.qrCard.left(), below, layout.qrCard.width(), 6);
    painter.setBrush(palette::screenDetail);
    painter.drawRoundedRect(track, 3, 3);
    painter.setBrush(palette::accent);
    // The accent part covers 62% of the track: 62 of a width of 100.
    painter.drawRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * 0.62, 6)), 3, 3);
    painter.setBrush(palette::screenDetail);
    painter.drawRoundedRect(QRectF(screen.center().x() - 30, below + 20, 60, 6), 3, 3);

    painter.setBrush(palette::withAlpha(Qt::white, 120));
    painter.drawRoundedRect(QRectF(screen.center().x() - 22, screen.bottom() - 10, 44, 4), 2, 2);
}

void drawQrCode(QPainter &painter, const SceneLayout &layout, const QrMatrix &qr) {
    // Only dark modules are drawn below; the light ones are this card showing through, so it has
    // to come first.
    painter.setBrush(palette::qrLight);
    painter.drawPath(rounded(layout.qrCard, cardRadius));

    // Square, pixel-aligned modules: rounded or smoothed ones read worse on cheap scanners.
    painter.save();
    // On an unscaled painter, whole-number steps without smoothing make neighbouring modules meet
    // with no seams or grey edges. With origin 100 and step 4, column 3 starts at 112 and ends
    // where column 4 starts, at 116.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const int step = layout.moduleSize;
    const QPoint origin = layout.qrModules.topLeft().toPoint();
    for (int row = 0; row < qr.size(); ++row) {
        for (int column = 0; column < qr.size(); ++column) {
            if (qr.isDark(column, row)) {
                painter.fillRect(origin.x() + column * step, origin.y() + row * step, step, step,
                                 palette::qrDark);
            }
        }
    }
    painter.restore();
}

void drawScanFrame(QPainter &painter, const SceneLayout &layout) {
    const QRectF frame = layout.qrCard.adjusted(-7, -7, 7, 7);
    const qreal arm = 16;
    QPen pen(palette::accent, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    // A brush would fill each bracket as a triangle, since Qt closes open paths when filling.
    painter.setBrush(Qt::NoBrush);
    const QPointF corners[] = {frame.topLeft(), frame.topRight(), frame.bottomRight(),
                               frame.bottomLeft()};
    for (const QPointF &corner : corners) {
        // Arms point towards the middle: the top left corner gets +16 and +16, the bottom right
        // one -16 and -16.
        const qreal dx = corner.x() < frame.center().x() ? arm : -arm;
        const qreal dy = corner.y() < frame.center().y() ? arm : -arm;
        QPainterPath bracket;
        bracket.moveTo(corner + QPointF(0, dy));
        bracket.lineTo(corner);
        bracket.lineTo(corner + QPointF(dx, 0));
        painter.drawPath(bracket);
    }
    painter.setPen(Qt::NoPen);

    // A faint beam across the code; light enough not to hide any module.
    const qreal beamY = layout.qrCard.top() + layout.qrCard.height() * 0.58;
    // The glow grows downwards over 18 units, from clear to alpha 46 of 255, about 18%, at the
    // beam line.
    QLinearGradient glow(0, beamY - 18, 0, beamY);
    glow.setColorAt(0.0, palette::withAlpha(palette::accent, 0));
    glow.setColorAt(1.0, palette::withAlpha(palette::accent, 46));
    painter.setBrush(glow);
    // The frame lies 7 outside the card on each side, so an inset of 4 leaves the beam 3 beyond
    // the card.
    const QRectF beam(frame.left() + 4, beamY - 18, frame.width() - 8, 18);
    painter.drawRect(beam);
    painter.setBrush(palette::withAlpha(palette::accent, 140));
    painter.drawRoundedRect(QRectF(beam.left(), beamY - 1, beam.width(), 2), 1, 1);
}

} // namespace

void drawPhone(QPainter &painter, const SceneLayout &layout, const QrMatrix &qr) {
    painter.save();
    painter.setPen(Qt::NoPen);
    drawBody(painter, layout);
    drawScreen(painter, layout);
    drawQrCode(painter, layout, qr);
    drawScanFrame(painter, layout);
    painter.restore();
}
