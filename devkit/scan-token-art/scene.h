#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>

class QrMatrix;

// Where the parts of the picture sit; the hand is drawn around the phone's edges.
struct SceneLayout {
    QSize canvas;
    QRectF ground;
    QRectF phone;
    QRectF screen;
    QRectF qrCard;
    QRectF qrModules;
    int moduleSize = 0;
};

SceneLayout sceneLayout(int qrModules);

// The whole scan dialog picture, transparent outside its rounded ground.
QImage renderScene(const QrMatrix &qr);
