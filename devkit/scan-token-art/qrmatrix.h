#pragma once

#include <QByteArray>
#include <QVector>

// A square grid of QR modules, row by row; true is a dark module.
class QrMatrix {
public:
    // Empty when the text does not fit a QR symbol.
    static QrMatrix encode(const QByteArray &text);

    bool isEmpty() const { return m_size == 0; }
    int size() const { return m_size; }
    bool isDark(int column, int row) const { return m_modules.at(row * m_size + column); }

private:
    int m_size = 0;
    QVector<bool> m_modules;
};
