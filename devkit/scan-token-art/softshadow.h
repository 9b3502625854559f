#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>

class QPainter;

// Paints a blurred copy of the shape, so flat shapes sit on the ground instead of floating.
void drawSoftShadow(QPainter &painter, const QPainterPath &shape, QPointF offset, int blurRadius,
                    const QColor &color);
