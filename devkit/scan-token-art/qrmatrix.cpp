/*
 * Turns a text into a grid of dark and light modules through libqrencode, copying the result so
 * that the library's own buffer can be freed at once.
 */
#include "qrmatrix.h"

#include <qrencode.h>

QrMatrix QrMatrix::encode(const QByteArray &text) {
    QrMatrix matrix;
    // Version 0 lets libqrencode choose the smallest symbol that holds the text.
    QRcode *code = QRcode_encodeString8bit(text.constData(), 0, QR_ECLEVEL_M);
    if (code == nullptr) {
        return matrix;
    }
    matrix.m_size = code->width;
    matrix.m_modules.reserve(code->width * code->width);
    for (int i = 0; i < code->width * code->width; ++i) {
        // Bit 0 of each libqrencode byte is the module colour.
        matrix.m_modules.append((code->data[i] & 1) != 0);
    }
    QRcode_free(code);
    return matrix;
}
