// The Modern looks' painting helpers: the rounded style panel (Qt's own
// panels at radius 0, the same logical area on a high-density device) and
// lightened pictures (identity at 100, valid pixels otherwise).

#include "gui/modern/paint.h"
#include "tests/gui/harness/canvas.h"
#include "tests/gui/harness/fixture_colours.h"
#include "tests/gui/harness/message_log.h"

#include <QFrame>
#include <QPixmapCache>
#include <qdrawutil.h>

#include <gtest/gtest.h>

namespace Norvo::GuiTest {
namespace {

using namespace Norvo::Style;

// Integer copies of the frame shadows, because qDrawStylePanel and the case structs below take the
// shadow as a plain int.
constexpr int Plain = QFrame::Plain, Raised = QFrame::Raised, Sunken = QFrame::Sunken;

// Each role gets a distinct colour, so a test can tell which role painted an edge; Midlight is the
// colour a Plain panel's outline takes.
QPalette panelPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Light, QColor(250, 250, 250));
    palette.setColor(QPalette::Dark, QColor(40, 40, 40));
    palette.setColor(QPalette::Midlight, QColor(120, 130, 140));
    palette.setColor(QPalette::Mid, QColor(90, 90, 90));
    palette.setColor(QPalette::Button, QColor(200, 100, 50));
    return palette;
}

// One radius-0 case: the frame shadow, the line width, and whether a fill brush is passed at all.
struct Radius0 {
    int shadow;
    int lineWidth;
    bool fill;
};

// Lets gtest print a case as shadow/lineWidth/fill, for example "2/1/0", in test names and failure
// messages.
void PrintTo(const Radius0& c, std::ostream* os) { *os << c.shadow << "/" << c.lineWidth << "/" << c.fill; }

class StylePanelRadius0 : public ::testing::TestWithParam<Radius0> {};

TEST_P(StylePanelRadius0, IsQtsOwnPanel)
{
    const Radius0& c = GetParam();
    const QPalette palette = panelPalette();
    const QBrush brush(QColor(10, 200, 10));
    // Without a fill the brush pointer is null, so the panel's interior stays unpainted in both
    // canvases.
    const QBrush* fill = c.fill ? &brush : nullptr;
    const QRect rect(3, 2, 30, 16);
    Canvas mine(40, 20), qts(40, 20);
    // The last argument is the radius; at 0 the result must match Qt's own helpers pixel for
    // pixel.
    qDrawStylePanel(mine.painter(), rect, palette, c.shadow, c.lineWidth, fill, 0);
    // Plain panels correspond to qDrawPlainRect in Midlight; Raised and Sunken correspond to
    // qDrawShadePanel, with the sunken flag set only for Sunken.
    if (c.shadow == Plain)
        qDrawPlainRect(qts.painter(), rect, palette.color(QPalette::Midlight), c.lineWidth, fill);
    else
        qDrawShadePanel(qts.painter(), rect, palette, c.shadow == Sunken, c.lineWidth, fill);
    // Guards against both canvases staying blank, which would make the equality below pass
    // trivially.
    EXPECT_GT(qts.painted(), 0);
    EXPECT_EQ(mine.image(), qts.image());
}

// Every shadow appears both with and without a fill, across line widths 1 to 3.
INSTANTIATE_TEST_SUITE_P(Panels, StylePanelRadius0,
                         ::testing::Values(Radius0{Plain, 1, false}, Radius0{Plain, 2, true}, Radius0{Raised, 1, false},
                                           Radius0{Raised, 2, true}, Radius0{Sunken, 1, true},
                                           Radius0{Sunken, 3, false}));

TEST(StylePanel, RoundedEdgesByShadow)
{
    const QPalette palette = panelPalette();
    const QRgb light = palette.color(QPalette::Light).rgba(), dark = palette.color(QPalette::Dark).rgba();
    const QRgb midlight = palette.color(QPalette::Midlight).rgba();
    const QBrush fill(QColor(10, 200, 10));
    const struct {
        int shadow;
        QRgb topLeft, bottomRight;
    } cases[] = {{Raised, light, dark}, {Sunken, dark, light}, {Plain, midlight, midlight}};
    for (const auto& c : cases) {
        Canvas canvas(40, 20);
        // With radius 4 on the whole 40x20 canvas, the edge midpoints fall on the outline and
        // (20,10) on the fill. The corner pixels lie outside the rounded corners, so they must
        // keep the sentinel colour.
        qDrawStylePanel(canvas.painter(), QRect(0, 0, 40, 20), palette, c.shadow, 1, &fill, 4);
        EXPECT_EQ(hex(canvas.at(20, 0)), hex(c.topLeft)) << c.shadow;
        EXPECT_EQ(hex(canvas.at(0, 10)), hex(c.topLeft)) << c.shadow;
        EXPECT_EQ(hex(canvas.at(20, 19)), hex(c.bottomRight)) << c.shadow;
        EXPECT_EQ(hex(canvas.at(39, 10)), hex(c.bottomRight)) << c.shadow;
        EXPECT_EQ(hex(canvas.at(20, 10)), hex(qRgb(10, 200, 10))) << c.shadow;
        EXPECT_EQ(canvas.at(0, 0), sentinel) << c.shadow;
        EXPECT_EQ(canvas.at(39, 19), sentinel) << c.shadow;
    }
}

// The painted bounds of a panel on a picture of the given pixel ratio, in
// device pixels.
QRect panelBounds(double ratio, int shadow, double radius)
{
    // The picture is 60x30 logical pixels, so at ratio 2 it holds 120x60 device pixels.
    QImage image(static_cast<int>(60 * ratio), static_cast<int>(30 * ratio), QImage::Format_ARGB32);
    image.fill(sentinel);
    // With the ratio set, the painter works in logical coordinates: QRect(5,4,40,20) covers
    // (10,8,80,40) in device pixels at ratio 2.
    image.setDevicePixelRatio(ratio);
    {
        QPainter painter(&image);
        const QBrush fill(QColor(10, 200, 10));
        qDrawStylePanel(&painter, QRect(5, 4, 40, 20), panelPalette(), shadow, 1, &fill, radius);
    }
    // Starts as a null rect and grows by one pixel for each non-sentinel pixel; if nothing is
    // painted, the result stays null.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != sentinel)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

TEST(StylePanel, SameLogicalAreaAtPixelRatioTwo)
{
    for (int shadow : {Plain, Raised, Sunken}) {
        EXPECT_EQ(panelBounds(1, shadow, 4), QRect(5, 4, 40, 20)) << shadow;
        // The rounded panel must double exactly with the ratio, without spilling past or shrinking
        // inside the logical rectangle.
        EXPECT_EQ(panelBounds(2, shadow, 4), QRect(10, 8, 80, 40)) << shadow;
        // Qt's own panel, at radius 0, does the same.
        EXPECT_EQ(panelBounds(2, shadow, 0), QRect(10, 8, 80, 40)) << shadow;
    }
}

TEST(StylePanel, EmptyAndInvalidRectangles)
{
    const QBrush fill(Qt::red);
    Canvas canvas(20, 20);
    MessageLog log;
    // A zero width, and then a zero height, must paint nothing and log no warning.
    qDrawStylePanel(canvas.painter(), QRect(2, 2, 0, 10), panelPalette(), Raised, 1, &fill, 3);
    qDrawStylePanel(canvas.painter(), QRect(2, 2, 10, 0), panelPalette(), Raised, 1, &fill, 3);
    EXPECT_EQ(canvas.painted(), 0);
    EXPECT_TRUE(log.empty()) << qPrintable(log.text());
    // A negative line width is rejected, and the message is captured by the log.
    qDrawStylePanel(canvas.painter(), QRect(2, 2, 10, 10), panelPalette(), Raised, -1, &fill, 3);
    EXPECT_TRUE(log.contains(QStringLiteral("qDrawStylePanel: Invalid parameters"))) << qPrintable(log.text());
}

// ---------------------------------------------------------------------------

QImage translucentPicture()
{
    // Row 0 is opaque with varying colours; row 1 is one colour with alpha rising from 8 to 248;
    // row 2 is grey at half alpha; row 3 is fully transparent.
    QImage image(16, 4, QImage::Format_ARGB32);
    for (int x = 0; x < 16; ++x) {
        image.setPixel(x, 0, qRgba(16 * x, 255 - 16 * x, 7 * x, 255));
        image.setPixel(x, 1, qRgba(200, 120, 40, 16 * x + 8));
        image.setPixel(x, 2, qRgba(16 * x, 16 * x, 16 * x, 128));
        image.setPixel(x, 3, qRgba(250, 250, 5 * x, 0));
    }
    return image;
}

TEST(LightenedImage, FactorHundredIsTheIdentity)
{
    const QImage picture = translucentPicture();
    EXPECT_EQ(lightenedImage(picture, 100), picture);
}

TEST(LightenedImage, ChangesUnpremultipliedColoursAndKeepsAlpha)
{
    const QImage picture = translucentPicture();
    // Both the straight and the premultiplied format go through the same checks.
    const QImage premultiplied = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (const QImage& source : {picture, premultiplied}) {
        const QImage lighter = lightenedImage(source, 150).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                // The source is read back as straight ARGB, so a premultiplied source is compared
                // in the same terms as the result.
                const QRgb was = source.convertToFormat(QImage::Format_ARGB32).pixel(x, y);
                const QRgb now = lighter.pixel(x, y);
                EXPECT_EQ(qAlpha(now), qAlpha(was)) << x << "," << y;
                // Exact colours are checked only on opaque pixels, where straight and
                // premultiplied values coincide.
                if (qAlpha(was) == 255) {
                    EXPECT_EQ(hex(now), hex(QColor::fromRgba(was).lighter(150).rgba())) << x << "," << y;
                }
            }
        // Drawn, every channel stays within its alpha.
        const QImage drawn = lightenedImage(source, 150).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb p = drawn.pixel(x, y);
                EXPECT_LE(qRed(p), qAlpha(p));
                EXPECT_LE(qGreen(p), qAlpha(p));
                EXPECT_LE(qBlue(p), qAlpha(p));
            }
    }
}

TEST(LightenedPixmap, DrawnCentredFromTheCache)
{
    // Emptying the cache first means the lookup below can only succeed if drawLightenedPixmap
    // stored the picture under its path.
    QPixmapCache::clear();
    const QString path = QStringLiteral(":/Styles/ModernStyle/fixture/picture_everywhere.svg");
    Canvas canvas(30, 30);
    drawLightenedPixmap(canvas.painter(), path, 100, 10.5, 12);
    QPixmap cached;
    ASSERT_TRUE(QPixmapCache::find(path, &cached));
    // An 8x8 picture puts the centre 4 pixels from the top-left corner.
    ASSERT_EQ(cached.size(), QSize(8, 8));
    // Top-left (round(10.5 - 4), round(12 - 4)): halves round away from zero.
    EXPECT_EQ(canvas.paintedBounds(), QRect(7, 8, 8, 8));
    // The cached pixels appear unscaled at the rounded top-left corner.
    EXPECT_TRUE(canvas.shows(cached, QPoint(7, 8)));

    Canvas nothing(30, 30);
    // A resource that does not exist draws nothing.
    drawLightenedPixmap(nothing.painter(), QStringLiteral(":/Styles/ModernStyle/fixture/absent.svg"), 150, 10, 10);
    EXPECT_EQ(nothing.painted(), 0);
}

} // namespace
} // namespace Norvo::GuiTest
