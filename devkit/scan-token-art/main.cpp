#include "qrmatrix.h"
#include "scene.h"

#include <QImage>
#include <QString>

#include <cstdio>

// Draws the scan dialog picture: scan-token-art OUTPUT.png
// Raster painting needs no application object, so the tool runs without any display.
int main(int argc, char *argv[]) {
    if (argc != 2) {
        std::fputs("usage: scan-token-art OUTPUT.png\n", stderr);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);

    // Neutral sample text: the picture only shows what a token looks like.
    const QrMatrix qr = QrMatrix::encode("CLICKPASS-TOKEN-DEMO");
    if (qr.isEmpty()) {
        std::fputs("scan-token-art: cannot encode the QR code\n", stderr);
        return 1;
    }
    if (!renderScene(qr).save(output, "PNG")) {
        std::fprintf(stderr, "scan-token-art: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
