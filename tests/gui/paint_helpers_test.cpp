// The drawing helpers on small pictures.

#include "gui/paint_helpers.h"
#include "tests/gui/harness/canvas.h"

#include <QFontDatabase>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <set>

namespace Norvo::GuiTest {
namespace {

using namespace Norvo::Style;

// blendColors mixes each channel as first * p / 100 + second * (100 - p) / 100 with integer
// division, and keeps the first colour's alpha and colour spec.
TEST(BlendColors, MixesChannelsKeepsTheFirstAlphaAndSpec)
{
    const QColor white(255, 255, 255, 200), black(0, 0, 0, 10);
    // 255 * 70 / 100 = 178.5, truncated to 178; the alpha of 200 comes from white and not from
    // black's 10.
    EXPECT_EQ(blendColors(white, black, 70).rgba(), qRgba(178, 178, 178, 200));
    EXPECT_EQ(blendColors(white, black, 100).rgba(), white.rgba());
    EXPECT_EQ(blendColors(white, black, 0).rgba(), qRgba(0, 0, 0, 200));
    // Blue rounds down as well: 30 * 50 / 100 + 131 * 50 / 100 = 80.5, which becomes 80.
    EXPECT_EQ(blendColors(QColor(10, 20, 30), QColor(110, 120, 131), 50).rgba(), qRgb(60, 70, 80));
    const QColor hsv = QColor(200, 100, 50).toHsv();
    // The result keeps the first colour's spec, here HSV, even though the second colour is RGB.
    EXPECT_EQ(blendColors(hsv, QColor(0, 0, 0), 100).spec(), QColor::Hsv);
}

// The pixels drawArrowLines is to paint, from its table: line i is 2i + 1
// long, across the arrow's direction, i pixels back from the tip.
std::set<std::pair<int, int>> arrowPixels(int x, int y, int count, int offset, int direction)
{
    // Worked example: (10, 10), count 3, offset 2, direction 3 gives rows y = 12, 11 and 10, with
    // widths 1, 3 and 5.
    std::set<std::pair<int, int>> pixels;
    for (int i = 0; i < count; ++i)
        for (int j = -i; j <= i; ++j) {
            switch (direction) {
            case 0: pixels.insert({x - offset + i, y + j}); break;
            case 1: pixels.insert({x + j, y - offset + i}); break;
            case 2: pixels.insert({x + offset - i, y + j}); break;
            case 3: pixels.insert({x + j, y + offset - i}); break;
            }
        }
    return pixels;
}

// Collects every pixel that differs from the canvas background, and expects each one to be black,
// so the helper draws only with the pen colour.
std::set<std::pair<int, int>> paintedPixels(Canvas& canvas)
{
    std::set<std::pair<int, int>> pixels;
    const QImage& image = canvas.image();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != sentinel) {
                EXPECT_EQ(image.pixel(x, y), qRgb(0, 0, 0)) << x << ", " << y;
                pixels.insert({x, y});
            }
    return pixels;
}

TEST(DrawArrowLines, DownArrowOfThreeLines)
{
    Canvas canvas(24, 24);
    canvas.painter()->setPen(Qt::black);
    // A count of 3 and an offset of 2 put the tip at (10, 12), two rows below the given point.
    drawArrowLines(canvas.painter(), QPoint(10, 10), 3, 2, ArrowDown);
    const std::set<std::pair<int, int>> expected = {{10, 12}, {9, 11}, {10, 11}, {11, 11},
                                                    {8, 10},  {9, 10}, {10, 10}, {11, 10}, {12, 10}};
    EXPECT_EQ(paintedPixels(canvas), expected);
}

TEST(DrawArrowLines, EveryDirectionPointsItsTipAway)
{
    struct Case {
        int count, offset, direction;
        QPoint tip;
    };
    // Each of the four directions uses count 4 and offset 3, so the tip lies 3 pixels from (12,
    // 12). The last case, count 1 and offset 0, paints only the centre pixel.
    for (const Case& c : {Case{4, 3, ArrowLeft, {9, 12}}, Case{4, 3, ArrowUp, {12, 9}}, Case{4, 3, ArrowRight, {15, 12}},
                          Case{4, 3, ArrowDown, {12, 15}}, Case{1, 0, ArrowLeft, {12, 12}}}) {
        Canvas canvas(24, 24);
        canvas.painter()->setPen(Qt::black);
        drawArrowLines(canvas.painter(), QPoint(12, 12), c.count, c.offset, c.direction);
        EXPECT_EQ(paintedPixels(canvas), arrowPixels(12, 12, c.count, c.offset, c.direction)) << c.direction;
        EXPECT_EQ(canvas.at(c.tip.x(), c.tip.y()), qRgb(0, 0, 0)) << c.direction;
    }
}

TEST(DrawArrowLines, NoLinesBelowOne)
{
    // Zero and negative counts draw no lines at all.
    for (int count : {0, -3}) {
        Canvas canvas(24, 24);
        canvas.painter()->setPen(Qt::black);
        drawArrowLines(canvas.painter(), QPoint(12, 12), count, 2, ArrowDown);
        EXPECT_EQ(canvas.painted(), 0) << count;
    }
}

TEST(DropShadow, LiesRightOfAndBelowTheRectangle)
{
    // rect (10, 10)-(39, 39), width 4, radius 6: k = 4, D = 10; the pieces
    // reach from (14, 14) to (44, 44).
    Canvas canvas(60, 60, 0);
    drawDropShadow(canvas.painter(), QRect(QPoint(10, 10), QPoint(39, 39)), 4, 6, 0.3);
    // The shadow never reaches under the rectangle, except for its lower-right part beyond x and y
    // = 33.
    EXPECT_TRUE(canvas.untouched(QRect(QPoint(0, 0), QPoint(33, 33))));
    const QRect bounds = canvas.paintedBounds();
    EXPECT_TRUE(QRect(QPoint(14, 14), QPoint(44, 44)).contains(bounds))
        << bounds.left() << "," << bounds.top() << " " << bounds.right() << "," << bounds.bottom();
    // The strip left of x = 14 below the rectangle and the strip above y = 14 right of it stay
    // clear, so the shadow is offset and does not surround the rectangle.
    EXPECT_TRUE(canvas.untouched(QRect(QPoint(0, 34), QPoint(13, 59))));
    EXPECT_TRUE(canvas.untouched(QRect(QPoint(34, 0), QPoint(59, 13))));

    // Black, fading outward across the edges: about 0.3 at the rectangle's
    // edge, nothing past width + 1.
    for (int y : {28, 30}) {
        // Red 0 shows that the shadow is black; only its alpha varies.
        EXPECT_EQ(qRed(canvas.at(40, y)), 0);
        EXPECT_NEAR(qAlpha(canvas.at(40, y)), 0.3 * 255, 6);
        EXPECT_GT(qAlpha(canvas.at(40, y)), qAlpha(canvas.at(42, y)));
        EXPECT_GT(qAlpha(canvas.at(42, y)), qAlpha(canvas.at(44, y)));
        // x = 45 lies past the rectangle's right edge at 39 plus width 4 plus 1.
        EXPECT_EQ(qAlpha(canvas.at(45, y)), 0);
    }
    // The bottom edge fades in the same way as the right edge.
    EXPECT_NEAR(qAlpha(canvas.at(28, 40)), 0.3 * 255, 6);
    EXPECT_GT(qAlpha(canvas.at(28, 40)), qAlpha(canvas.at(28, 43)));
    // Inside the radius of a corner the shadow is at full strength.
    EXPECT_NEAR(qAlpha(canvas.at(36, 36)), 0.3 * 255, 2);
}

TEST(DropShadow, NothingWithoutWidthAndRadius)
{
    Canvas canvas(40, 40);
    // With both width and radius at 0, there is nothing to draw.
    drawDropShadow(canvas.painter(), QRect(5, 5, 20, 20), 0, 0, 0.5);
    EXPECT_EQ(canvas.painted(), 0);
}

TEST(DropShadow, RadiusAloneGivesOnlyCorners)
{
    Canvas canvas(40, 40, 0);
    drawDropShadow(canvas.painter(), QRect(QPoint(5, 5), QPoint(24, 24)), 0, 4, 1.0);
    // k = 2, D = 4: corners (21, 7)-(24, 10), (21, 21)-(24, 24), (7, 21)-(10, 24).
    EXPECT_TRUE(QRect(QPoint(7, 7), QPoint(25, 25)).contains(canvas.paintedBounds()));
    // The corners must paint something, yet stay inside the corner bounds worked out above.
    EXPECT_GT(canvas.painted(), 0);
}

TEST(PainterStateSaver, RestoresPenBrushAndNoClipping)
{
    Canvas canvas(10, 10);
    QPainter* p = canvas.painter();
    p->setPen(QPen(Qt::red, 3));
    p->setBrush(Qt::green);
    {
        // With false, the saver records and restores only the pen, the brush and the clipping.
        PainterStateSaver saver(p, false);
        p->setPen(Qt::blue);
        p->setBrush(Qt::yellow);
        p->setClipRect(0, 0, 2, 2);
        p->setOpacity(0.5);
    }
    EXPECT_EQ(p->pen(), QPen(Qt::red, 3));
    EXPECT_EQ(p->brush(), QBrush(Qt::green));
    // There was no clipping before the saver, so none remains afterwards.
    EXPECT_FALSE(p->hasClipping());
    // Only pen, brush and clipping are put back.
    EXPECT_EQ(p->opacity(), 0.5);
}

TEST(PainterStateSaver, RestoresTheClipRegion)
{
    Canvas canvas(10, 10);
    QPainter* p = canvas.painter();
    p->setClipRect(1, 1, 4, 4);
    {
        PainterStateSaver saver(p, false);
        p->setClipRect(0, 0, 9, 9);
    }
    EXPECT_TRUE(p->hasClipping());
    // The earlier clip rect comes back exactly, not just the fact that clipping is on.
    EXPECT_EQ(p->clipRegion(), QRegion(1, 1, 4, 4));
}

TEST(PainterStateSaver, FullSaveRestoresEverything)
{
    Canvas canvas(10, 10);
    QPainter* p = canvas.painter();
    {
        // With true, the whole painter state is saved, so opacity, transform and clipping all
        // return.
        PainterStateSaver saver(p, true);
        p->setOpacity(0.5);
        p->translate(3, 3);
        p->setClipRect(0, 0, 2, 2);
    }
    EXPECT_EQ(p->opacity(), 1.0);
    EXPECT_TRUE(p->transform().isIdentity());
    EXPECT_FALSE(p->hasClipping());
}

TEST(PainterRestoreGuard, RestoresOncePerSave)
{
    Canvas canvas(10, 10);
    QPainter* p = canvas.painter();
    p->setOpacity(0.75);
    {
        // The guard restores once for each of its own save calls, so the two saves here unwind
        // back to 0.75.
        PainterRestoreGuard guard(p);
        guard.save();
        p->setOpacity(0.5);
        guard.save();
        p->setOpacity(0.25);
    }
    EXPECT_EQ(p->opacity(), 0.75);
    p->save();
    p->setOpacity(0.1);
    { PainterRestoreGuard unused(p); }
    EXPECT_EQ(p->opacity(), 0.1);
    p->restore();
}

TEST(TopWindowHandle, OfTheTopLevelWindow)
{
    // A null widget gives a null handle.
    EXPECT_EQ(topWindowHandle(nullptr), nullptr);
    QWidget top;
    auto* child = new QWidget(&top);
    // winId forces a native window, so the top-level widget has a window handle to compare with.
    top.winId();
    ASSERT_NE(top.windowHandle(), nullptr);
    // A child widget resolves to its top-level widget's handle.
    EXPECT_EQ(topWindowHandle(child), top.windowHandle());
    EXPECT_EQ(topWindowHandle(&top), top.windowHandle());
}

TEST(RobotoFont, EmbeddedFamilyOrTheVerdanaFallback)
{
    QFontDatabase database;
    // Without the application's font resource the family is Roboto only
    // where the system has it; otherwise whatever stands in for Verdana.
    const QString expected = database.styles(QStringLiteral("Roboto")).isEmpty()
                                 ? database.font(QStringLiteral("Verdana"), QString(), 10).family()
                                 : QStringLiteral("Roboto");
    const QFont font = getRobotoFont();
    EXPECT_EQ(font.family(), expected);
    EXPECT_FALSE(font.italic());
    // A second call returns the same family.
    EXPECT_EQ(getRobotoFont().family(), font.family());
}

} // namespace
} // namespace Norvo::GuiTest
