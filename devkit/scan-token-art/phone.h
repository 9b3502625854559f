/*
 * Paints the phone between the scene's palm and its fingers.
 */
#pragma once

class QPainter;
class QrMatrix;
struct SceneLayout;

void drawPhone(QPainter &painter, const SceneLayout &layout, const QrMatrix &qr);
