/*
 * Checks the scan picture at two levels. The generator program is run as a separate process and
 * judged by its exit code and the PNG it leaves, while the QR matrix and the scene renderer are
 * called directly in the test. The last test joins the two direct parts: it encodes the sample
 * text, renders it and compares the picture with the matrix module by module.
 */
#include "qrmatrix.h"
#include "scene.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

namespace {

const QByteArray sampleText = "CLICKPASS-TOKEN-DEMO";

struct RunResult {
    bool finished = false;
    int exitCode = -1;
};

// The exit code stays -1 unless the program ended by itself within 20 seconds. Callers assert
// finished first, since a program that never started or hung would also have a code other than 0.
RunResult runGenerator(const QStringList &arguments) {
    QProcess process;
    process.start(QStringLiteral(SCAN_TOKEN_ART_BIN), arguments);
    RunResult result;
    result.finished = process.waitForFinished(20000);
    if (result.finished && process.exitStatus() == QProcess::NormalExit) {
        result.exitCode = process.exitCode();
    }
    return result;
}

quint32 bigEndianAt(const QByteArray &bytes, int offset) {
    return qFromBigEndian<quint32>(bytes.constData() + offset);
}

int lightness(QRgb pixel) {
    return qGray(pixel);
}

} // namespace

TEST(ScanTokenArt, WritesAnEightBitRgbaPngOfTheDialogSize) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("scan_token.png");

    const RunResult run = runGenerator({path});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // 33 bytes cover the 8-byte signature and the whole IHDR chunk: 4 of length, 4 of type, 13 of
    // data and 4 of checksum. So the type is at 12, the width at 16, the height at 20, the bit
    // depth at 24 and the colour type at 25.
    const QByteArray header = file.read(33);
    ASSERT_EQ(header.size(), 33);
    EXPECT_EQ(header.left(8), QByteArray("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(header.mid(12, 4), QByteArray("IHDR"));
    EXPECT_EQ(bigEndianAt(header, 16), 453u);
    EXPECT_EQ(bigEndianAt(header, 20), 350u);
    EXPECT_EQ(static_cast<int>(header.at(24)), 8) << "bit depth";
    EXPECT_EQ(static_cast<int>(header.at(25)), 6) << "colour type RGBA";

    const QImage image(path);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(453, 350));
    EXPECT_TRUE(image.hasAlphaChannel());
    // Transparent outside the rounded ground, opaque where the phone is.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255);
}

TEST(ScanTokenArt, FailsWithoutWritingWhenUsedWrongly) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    const RunResult noArgument = runGenerator({});
    ASSERT_TRUE(noArgument.finished);
    EXPECT_NE(noArgument.exitCode, 0);

    const QString unwritable = dir.filePath("missing/folder/scan_token.png");
    const RunResult badPath = runGenerator({unwritable});
    ASSERT_TRUE(badPath.finished);
    EXPECT_NE(badPath.exitCode, 0);
    EXPECT_FALSE(QFile::exists(unwritable));
}

TEST(ScanTokenArt, QrMatrixKeepsTheFinderPatternsInTheirCorners) {
    const QrMatrix qr = QrMatrix::encode(sampleText);
    ASSERT_FALSE(qr.isEmpty());
    ASSERT_GE(qr.size(), 21);
    // A finder pattern is 7 modules wide, so in a symbol of 21 the far ones start at 14. The
    // bottom right corner has none and is not listed.
    const int far = qr.size() - 7;
    const QPoint corners[] = {{0, 0}, {far, 0}, {0, far}};
    for (const QPoint &corner : corners) {
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 7; ++x) {
                // Dark outer ring, light inner ring, dark 3 x 3 centre.
                const int ring = qMin(qMin(x, y), qMin(6 - x, 6 - y));
                // The ring number is the distance to the nearest edge: module 0,3 has 0 and is
                // dark, 1,3 has 1 and is light, 3,3 has 3 and is dark.
                const bool dark = ring != 1;
                EXPECT_EQ(qr.isDark(corner.x() + x, corner.y() + y), dark)
                    << "corner " << corner.x() << "," << corner.y() << " module " << x << "," << y;
            }
        }
    }
}

TEST(ScanTokenArt, QrMatrixIsEmptyForTextTooLongForAnySymbol) {
    // The largest QR symbol holds 2953 bytes, so 5000 fit in none.
    EXPECT_TRUE(QrMatrix::encode(QByteArray(5000, 'x')).isEmpty());
}

TEST(ScanTokenArt, EveryModuleOfTheCodeIsVisibleInThePicture) {
    const QrMatrix qr = QrMatrix::encode(sampleText);
    ASSERT_FALSE(qr.isEmpty());
    const SceneLayout layout = sceneLayout(qr.size());
    const QImage image = renderScene(qr);
    ASSERT_EQ(image.size(), layout.canvas);

    // Read the picture back the way a scanner would: the centre of each module, with the
    // surrounding light margin, must keep its colour whatever is drawn over the phone.
    const int step = layout.moduleSize;
    const QPoint origin = layout.qrModules.topLeft().toPoint();
    // Running from -1 to size() takes in a margin one module wide on each side. The inside test
    // keeps isDark() from being asked about modules beyond the matrix.
    for (int row = -1; row <= qr.size(); ++row) {
        for (int column = -1; column <= qr.size(); ++column) {
            const bool inside = row >= 0 && column >= 0 && row < qr.size() && column < qr.size();
            const bool dark = inside && qr.isDark(column, row);
            const QRgb pixel = image.pixel(origin.x() + column * step + step / 2,
                                           origin.y() + row * step + step / 2);
            if (dark) {
                // The gap between 80 and 150 makes a washed-out grey fail for dark and light
                // modules alike.
                EXPECT_LT(lightness(pixel), 80) << "module " << column << "," << row;
            } else {
                EXPECT_GT(lightness(pixel), 150) << "module " << column << "," << row;
            }
        }
    }
}
