/*
 * Paints the picture's backdrop: a rounded gradient ground, a disc behind the phone and small
 * decorations around it. groundShape gives one outline for both the fill and the clip, so the disc
 * and decorations stay within the ground's edge. Later shapes cover earlier ones, so the order of
 * the drawing calls matters.
 */
#include "background.h"

#include "palette.h"
#include "scene.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

constexpr qreal groundRadius = 36.0;

// The pen is a third of the arm length: size 6 gives strokes 2 wide and 12 long, plus the round
// caps. The painter is left without a pen.
void drawSparkle(QPainter &painter, QPointF centre, qreal size, const QColor &color) {
    QPen pen(color, size / 3.0, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    painter.drawLine(centre - QPointF(size, 0), centre + QPointF(size, 0));
    painter.drawLine(centre - QPointF(0, size), centre + QPointF(0, size));
    painter.setPen(Qt::NoPen);
}

} // namespace

QPainterPath groundShape(const SceneLayout &layout) {
    QPainterPath path;
    path.addRoundedRect(layout.ground, groundRadius, groundRadius);
    return path;
}

void drawBackground(QPainter &painter, const SceneLayout &layout) {
    const QRectF &ground = layout.ground;
    QLinearGradient fill(ground.topLeft(), ground.bottomRight());
    fill.setColorAt(0.0, palette::groundLight);
    fill.setColorAt(1.0, palette::groundDeep);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(groundShape(layout));

    painter.save();
    // The decoration at (404, 292) with radius 44 reaches x 448 and y 336; whatever lies past the
    // rounded ground is cut off.
    painter.setClipPath(groundShape(layout));

    // A flat disc with a softer ring behind the phone draws the eye to the code.
    const QPointF discCentre(layout.phone.center().x(), layout.phone.center().y() + 14);
    // The wider ellipse goes first; the smaller one covers its middle and leaves a ring 156 - 132
    // = 24 wide.
    painter.setBrush(palette::withAlpha(palette::halo, 110));
    painter.drawEllipse(discCentre, 156, 156);
    painter.setBrush(palette::halo);
    painter.drawEllipse(discCentre, 132, 132);

    // Light touches in the corners, away from the phone.
    painter.setBrush(palette::withAlpha(Qt::white, 160));
    painter.drawEllipse(QPointF(54, 64), 30, 30);
    painter.setBrush(palette::withAlpha(palette::decoration, 150));
    painter.drawEllipse(QPointF(404, 292), 44, 44);
    painter.setBrush(palette::withAlpha(Qt::white, 190));
    painter.drawEllipse(QPointF(418, 150), 6, 6);
    painter.setBrush(palette::withAlpha(palette::decoration, 200));
    painter.drawEllipse(QPointF(42, 248), 7, 7);
    painter.drawEllipse(QPointF(86, 206), 3.5, 3.5);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette::withAlpha(palette::accentSoft, 170), 3));
    painter.drawEllipse(QPointF(398, 60), 12, 12);
    painter.setPen(Qt::NoPen);

    drawSparkle(painter, QPointF(90, 140), 7, palette::withAlpha(palette::accentSoft, 220));
    drawSparkle(painter, QPointF(380, 196), 6, palette::withAlpha(palette::accentSoft, 200));
    drawSparkle(painter, QPointF(92, 304), 5, palette::withAlpha(Qt::white, 230));
    painter.restore();
}
