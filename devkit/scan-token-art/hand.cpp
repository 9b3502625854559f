/*
 * Draws a hand holding the phone, in two layers. drawPalm has to run before the phone is painted
 * and drawFingers after it, because only paint order puts one behind and the other in front.
 * Shapes are placed from the phone rectangle and the canvas height, so they follow the layout. The
 * helpers paint with whatever pen is set, so both public functions first switch the pen off, and
 * they restore the painter at the end.
 */
#include "hand.h"

#include "palette.h"
#include "scene.h"
#include "softshadow.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>

namespace {

// A finger is a thick stroke along its centre line, so it bends like one.
QPainterPath limb(const QPainterPath &centreLine, qreal width) {
    // A stroke's outline can cross itself at a bend; simplified merges the overlaps, so the
    // outline pen used later does not draw edges inside the finger.
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(centreLine).simplified();
}

QPainterPath palmShape(const SceneLayout &layout) {
    const QRectF &phone = layout.phone;
    // Ends 4 below the canvas, so the flat closing edge stays out of the picture.
    const qreal bottom = layout.canvas.height() + 4;
    // The top of the palm hides behind the phone, its right side behind the fingers.
    QPainterPath palm;
    palm.moveTo(phone.left() + 30, bottom);
    palm.cubicTo(phone.left() + 26, bottom - 30, phone.left() + 12, phone.bottom() + 20,
                 phone.left() + 12, phone.bottom() - 40);
    palm.lineTo(phone.right() - 10, phone.bottom() - 100);
    palm.cubicTo(phone.right() + 24, phone.bottom() - 70, phone.right() + 26, phone.bottom() + 6,
                 phone.right() + 10, bottom);
    palm.closeSubpath();
    return palm;
}

void drawSleeve(QPainter &painter, const SceneLayout &layout) {
    const QRectF &phone = layout.phone;
    const qreal top = layout.canvas.height() - 30;
    const qreal bottom = layout.canvas.height() + 4;
    QPainterPath sleeve;
    sleeve.moveTo(phone.left() + 18, bottom);
    sleeve.lineTo(phone.left() + 24, top + 8);
    sleeve.quadTo(phone.left() + 25, top, phone.left() + 34, top);
    sleeve.lineTo(phone.right() + 2, top);
    sleeve.quadTo(phone.right() + 11, top, phone.right() + 12, top + 8);
    sleeve.lineTo(phone.right() + 20, bottom);
    sleeve.closeSubpath();
    QLinearGradient fill(phone.left(), 0, phone.right() + 20, 0);
    fill.setColorAt(0.0, palette::sleeve);
    fill.setColorAt(1.0, palette::sleeveShade);
    painter.setBrush(fill);
    painter.drawPath(sleeve);
    // A darker seam shows where the cuff ends.
    painter.save();
    // The seam's rectangle is wider than the cuff and is trimmed to it; IntersectClip keeps any
    // clip the caller has set.
    painter.setClipPath(sleeve, Qt::IntersectClip);
    painter.setBrush(palette::sleeveShade);
    painter.drawRect(QRectF(phone.left(), top + 11, phone.width() + 40, 3));
    painter.restore();
}

// The nail sits just behind the tip, turned the way the finger points.
void drawNail(QPainter &painter, QPointF from, QPointF tip, qreal size) {
    const QLineF direction(from, tip);
    painter.save();
    // The centre lies 0.45 of the size back from the tip and the rectangle reaches 0.45 forward,
    // so its front edge meets the tip: size 12 gives 5.4 both ways. The two points must differ, as
    // the length is a divisor.
    painter.translate(direction.pointAt(1.0 - size * 0.45 / direction.length()));
    // QLineF angles grow counter-clockwise and painter rotation clockwise, hence the minus sign.
    painter.rotate(-direction.angle());
    painter.setBrush(palette::nail);
    painter.drawRoundedRect(QRectF(-size * 0.55, -size * 0.42, size, size * 0.84), size * 0.4,
                            size * 0.4);
    painter.restore();
}

} // namespace

void drawPalm(QPainter &painter, const SceneLayout &layout) {
    painter.save();
    painter.setPen(Qt::NoPen);
    const QPainterPath palm = palmShape(layout);
    drawSoftShadow(painter, palm, QPointF(4, 6), 8, palette::withAlpha(palette::shadow, 50));
    QLinearGradient fill(layout.phone.left(), 0, layout.phone.right() + 30, 0);
    fill.setColorAt(0.0, palette::skin);
    fill.setColorAt(1.0, palette::skinShade);
    painter.setBrush(fill);
    painter.drawPath(palm);
    painter.restore();
}

void drawFingers(QPainter &painter, const SceneLayout &layout) {
    const QRectF &phone = layout.phone;
    painter.save();
    painter.setPen(Qt::NoPen);

    // Four fingers curl round the right edge from behind; the lower ones are shorter.
    struct Finger {
        qreal y;
        qreal width;
        // How far the centre line runs inside the phone's right edge; the round cap adds half the
        // width, so 16 with width 25 ends 28.5 inside.
        qreal reach;
    };
    const Finger fingers[] = {{phone.bottom() - 80, 25, 16},
                              {phone.bottom() - 54, 25, 17},
                              {phone.bottom() - 29, 24, 15},
                              {phone.bottom() - 6, 21, 11}};
    // Painted from the top down, so a lower finger covers the part of the upper one's shadow that
    // falls on it.
    for (const Finger &finger : fingers) {
        const QPointF bend(phone.right() + 6, finger.y + 2);
        const QPointF tip(phone.right() - finger.reach, finger.y + 3);
        QPainterPath line;
        line.moveTo(phone.right() + 18, finger.y - 6);
        line.quadTo(bend, tip);
        const QPainterPath shape = limb(line, finger.width);
        drawSoftShadow(painter, shape, QPointF(-2, 3), 3, palette::withAlpha(palette::shadow, 60));
        // The gradient runs from right to left: for a reach of 16 it is 40 long, so the stop at
        // 0.6 falls 24 along, exactly on the phone's edge.
        QLinearGradient fill(phone.right() + 24, 0, phone.right() - finger.reach, 0);
        fill.setColorAt(0.0, palette::skinShade);
        fill.setColorAt(0.6, palette::skin);
        fill.setColorAt(1.0, palette::skinLight);
        painter.setBrush(fill);
        painter.setPen(QPen(palette::skinShade, 1));
        painter.drawPath(shape);
        // drawNail sets no pen of its own, so the outline pen is removed first.
        painter.setPen(Qt::NoPen);
        drawNail(painter, bend, tip, finger.width * 0.42);
    }

    // The thumb grows out of the ball of the palm and rests on the bezel.
    const qreal left = phone.left();
    const qreal base = phone.bottom();
    QPainterPath thumb;
    // The outline goes up the outer side, round the tip and down the inner side to its start; at
    // base - 14 it is 34 wide, from left - 20 to left + 14.
    thumb.moveTo(left + 34, base + 44);
    thumb.cubicTo(left + 6, base + 40, left - 20, base + 16, left - 20, base - 14);
    thumb.cubicTo(left - 20, base - 40, left - 8, base - 66, left + 8, base - 74);
    thumb.cubicTo(left + 20, base - 81, left + 31, base - 70, left + 27, base - 58);
    thumb.cubicTo(left + 23, base - 44, left + 15, base - 30, left + 14, base - 14);
    thumb.cubicTo(left + 13, base + 4, left + 30, base + 20, left + 34, base + 44);
    thumb.closeSubpath();
    drawSoftShadow(painter, thumb, QPointF(3, 4), 4, palette::withAlpha(palette::shadow, 60));
    QLinearGradient thumbFill(left - 24, 0, left + 26, 0);
    thumbFill.setColorAt(0.0, palette::skinShade);
    thumbFill.setColorAt(0.55, palette::skin);
    thumbFill.setColorAt(1.0, palette::skinLight);
    painter.setBrush(thumbFill);
    painter.drawPath(thumb);
    drawNail(painter, QPointF(left + 4, base - 44), QPointF(left + 19, base - 72), 12);
    // The cuff covers the wrist and the root of the thumb.
    drawSleeve(painter, layout);
    painter.restore();
}
