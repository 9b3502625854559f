/*
 * Runs the host with the plugin loaded and checks what a cashier and the host would see of it. For
 * the dialog, the source picture is flattened onto white, searched for in the screenshot by a
 * coarse grid, and then compared pixel by pixel at the place found. The other tests cover a
 * screenshot that cannot be written and the description that the info command prints.
 */
#include "e2e.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using namespace e2e;

namespace {

struct Offset {
    int x;
    int y;
};

// The sum of the three channel differences, from 0 for equal colours to 765 for black against
// white. Alpha is not compared, so both images must be opaque or flattened first.
int colourDistance(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
           std::abs(qBlue(a) - qBlue(b));
}

// The picture over the dialog's white ground, as the screen should show it.
QImage overWhite(const QImage &picture) {
    // This format keeps colours unmultiplied by alpha, which the blend below needs.
    QImage flat = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < flat.height(); ++y) {
        for (int x = 0; x < flat.width(); ++x) {
            const QRgb p = flat.pixel(x, y);
            const int a = qAlpha(p);
            // Blends one channel over 255: a colour of 100 at alpha 128 gives (12800 + 32385) /
            // 255 = 177. Alpha 0 gives plain white and 255 leaves the colour as it is.
            auto mix = [a](int c) { return (c * a + 255 * (255 - a)) / 255; };
            flat.setPixel(x, y, qRgb(mix(qRed(p)), mix(qGreen(p)), mix(qBlue(p))));
        }
    }
    return flat;
}

// Where the picture sits in the shot, found by a grid of its pixels.
std::optional<Offset> findPicture(const QImage &shot, const QImage &flat) {
    // Compares 16 x 16 points spread from corner to corner; in a picture 453 wide the columns are
    // 0, 30, 60 and so on up to 452. The first point that differs by more than 6 ends the check,
    // which keeps trying each position affordable.
    auto matchesAt = [&](int left, int top) {
        for (int sy = 0; sy < 16; ++sy) {
            for (int sx = 0; sx < 16; ++sx) {
                const int x = sx * (flat.width() - 1) / 15;
                const int y = sy * (flat.height() - 1) / 15;
                if (colourDistance(shot.pixel(left + x, top + y), flat.pixel(x, y)) > 6)
                    return false;
            }
        }
        return true;
    };
    // The bounds keep the sampled points inside the shot. A shot smaller than the picture never
    // enters the loops and gives no position.
    for (int top = 0; top + flat.height() <= shot.height(); ++top) {
        for (int left = 0; left + flat.width() <= shot.width(); ++left) {
            if (matchesAt(left, top))
                return Offset{left, top};
        }
    }
    return std::nullopt;
}

// Share of the picture's pixels that the shot shows (nearly) unchanged.
double shareShown(const QImage &shot, const QImage &flat, Offset at) {
    // The position must leave the whole picture inside the shot, as one from findPicture() does,
    // because pixels are read without a bounds check.
    int matching = 0;
    for (int y = 0; y < flat.height(); ++y) {
        for (int x = 0; x < flat.width(); ++x)
            matching += colourDistance(shot.pixel(at.x + x, at.y + y), flat.pixel(x, y)) <= 6;
    }
    return double(matching) / (flat.width() * flat.height());
}

TEST(Dialog, ScreenshotIsAPngThatShowsTheScanPicture) {
    TillRoot root;
    QTemporaryDir out;
    const QString path = out.filePath("scan-dialog.png");
    const PosHostRun run = runPosHostWithPlugin(root.path(), {"dialog", "--screenshot", path});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.constData();
    ASSERT_TRUE(run.json().has_value()) << run.standardOutput.constData();
    EXPECT_EQ(run.json()->value("screenshot").toString(), path);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.startsWith("\x89PNG\r\n\x1a\n"));
    EXPECT_GT(bytes.size(), 20 * 1024); // a photo-like picture does not compress to nothing

    // Dropping alpha leaves plain colours to compare. An image that failed to decode stays null
    // through the conversion, so the check below still catches it.
    const QImage shot = QImage::fromData(bytes, "PNG").convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(run.json()->value("width").toInt(), shot.width());
    EXPECT_EQ(run.json()->value("height").toInt(), shot.height());
    // Room for the picture, the texts, the field and the buttons, and not a screen's worth.
    EXPECT_GE(shot.width(), 453);
    EXPECT_GE(shot.height(), 350 + 100);
    EXPECT_LE(shot.width(), 1600);
    EXPECT_LE(shot.height(), 1400);

    const QImage picture(dialogPictureSource());
    ASSERT_EQ(picture.size(), QSize(453, 350));
    const QImage flat = overWhite(picture);
    const auto at = findPicture(shot, flat);
    ASSERT_TRUE(at.has_value()) << "the scan picture is not in the screenshot";
    // The grid looked at no more than 256 points; this looks at all 158550 and lets fewer than 2%
    // differ, about 3170.
    EXPECT_GT(shareShown(shot, flat, *at), 0.98);
    // The title sits above the picture: something other than the white ground there.
    bool markedAbove = false;
    // Both loops stop at the first clearly coloured pixel. A light grey of 200,200,200 is only 165
    // away from white and does not count. With the picture at the very top there are no rows to
    // search and the test fails.
    for (int y = 0; y < at->y && !markedAbove; ++y) {
        for (int x = 0; x < shot.width() && !markedAbove; ++x)
            markedAbove = colourDistance(shot.pixel(x, y), qRgb(255, 255, 255)) > 200;
    }
    EXPECT_TRUE(markedAbove) << "no title above the picture";
}

TEST(Dialog, UnwritableScreenshotPathFails) {
    TillRoot root;
    const PosHostRun run = runPosHostWithPlugin(
        root.path(), {"dialog", "--screenshot", root.path() + "/no/such/folder/shot.png"});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.standardError.contains("screenshot")) << run.standardError.constData();
}

TEST(Info, DescribesThePluginAsTheHostSeesIt) {
    TillRoot root;
    const PosHostRun run = runPosHostWithPlugin(root.path(), {"info"});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.constData();
    ASSERT_TRUE(run.json().has_value()) << run.standardOutput.constData();
    const QJsonObject info = *run.json();
    EXPECT_EQ(info.value("className").toString(), "ClickPass");
    // Comparing whole arrays also fixes the order and rules out extra types.
    EXPECT_EQ(info.value("paymentTypes").toArray(), (QJsonArray{1, 3}));
    EXPECT_EQ(info.value("cancelTypes").toArray(), (QJsonArray{1}));
    const QJsonObject image = info.value("image").toObject();
    EXPECT_EQ(image.value("path").toString(), ":/clickpass/scan_token.png");
    EXPECT_EQ(image.value("width").toInt(), 453);
    EXPECT_EQ(image.value("height").toInt(), 350);
    EXPECT_TRUE(image.value("hasAlpha").toBool());
    const QJsonObject messages = info.value("messages").toObject();
    EXPECT_EQ(messages.value("0").toObject().value("ru").toString(), "Ввод токена Click Pass");
    EXPECT_EQ(messages.value("1").toObject().value("id").toString(), "clickPassScanMessage");
    // One line break means a text of exactly two lines.
    EXPECT_EQ(messages.value("2").toObject().value("ru").toString().count('\n'), 1);
}

} // namespace
