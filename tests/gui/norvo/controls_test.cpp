// The classic family's control elements: progress bars, tool-bar edges,
// scroll-bar buttons, tabs and the options they are given.

#include "gui/norvo/control_parts.h"
#include "gui/style_options.h"
#include "gui/widget_properties.h"
#include "tests/gui/harness/watchdog.h"
#include "tests/gui/norvo/norvo_fixture.h"

#include <QApplication>
#include <QTabBar>

namespace Norvo::GuiTest {
namespace {

using namespace Norvo::Style;
using Role = QPalette::ColorRole;
using S = QStyle;

// Controls fixture: every test runs NorvoTest's set-up and then look() with no argument, so the
// palette colours read through code() are ready before drawing; ScrollBarArrowLinesByShapeAndScale
// calls look(scale) again for each of its cases.
class Controls : public NorvoTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, so whatever look() applies sits on top of the state
        // NorvoTest prepares.
        NorvoTest::SetUp();
        look();
    }
};

// --- Progress bars --------------------------------------------------------------

QStyleOptionProgressBar bar(QRect rect, int minimum, int maximum, int progress)
{
    // Only the range and the value are set here; orientation, inversion, direction and text keep
    // whatever optionOn gives, and each test sets the ones it varies.
    auto option = optionOn<QStyleOptionProgressBar>(rect);
    option.minimum = minimum;
    option.maximum = maximum;
    option.progress = progress;
    return option;
}

// A 104 x 14 bar at scale 1: the inner area runs from 2 to 101 (100 long)
// and from row 2 to 11; blocks are 10 square, 11 apart.
TEST_F(Controls, ProgressBlocksByRangeDirectionAndOrientation)
{
    // Every case is announced with watchdog.step under its name before it is drawn, within one
    // 60-second watchdog for the whole table.
    Watchdog watchdog(std::chrono::seconds(60));
    // The colour every filled block must have; unfilled pixels keep the canvas sentinel.
    const QRgb block = code(ExtendedRole::ProgressBarItem);
    struct Case {
        const char* name;
        int minimum, maximum, progress;
        bool vertical, inverted, rightToLeft;
        // A negative first means the bar must stay wholly unpainted, and last and gaps are then
        // unused.
        int first, last;        // filled extent along the run, in screen pixels
        std::vector<int> gaps;  // screen pixels between blocks, unfilled
    } cases[] = {
        {"half", 0, 100, 50, false, false, false, 2, 51, {12, 23, 34, 45}},
        {"offset range", 100, 300, 150, false, false, false, 2, 26, {12, 23}},
        {"full", 0, 100, 100, false, false, false, 2, 101, {12, 89}},
        {"inverted", 0, 100, 50, false, true, false, 52, 101, {91, 80}},
        {"right to left", 0, 100, 50, false, false, true, 52, 101, {91, 80}},
        {"right to left, inverted", 0, 100, 50, false, true, true, 2, 51, {12}},
        {"vertical", 0, 100, 50, true, false, false, 52, 101, {91, 80}},
        {"vertical, inverted", 0, 100, 50, true, true, false, 2, 51, {12}},
        {"vertical, right to left", 0, 100, 50, true, false, true, 52, 101, {91}},
        {"beyond the maximum", 0, 100, 250, false, false, false, 2, 101, {12}},
        {"below the minimum", 10, 20, 5, false, false, false, -1, -1, {}},
        {"empty range at its value", 7, 7, 7, false, false, false, -1, -1, {}},
        {"empty range above it", 7, 7, 9, false, false, false, 2, 101, {12}},
        {"reset", 0, 100, -1, false, false, false, -1, -1, {}},
    };
    for (const Case& c : cases) {
        watchdog.step(c.name);
        // The vertical bar swaps width and height, so the run goes down the y axis and the same 2
        // to 101 extent applies.
        const QRect rect = c.vertical ? QRect(0, 0, 14, 104) : QRect(0, 0, 104, 14);
        QStyleOptionProgressBar option = bar(rect, c.minimum, c.maximum, c.progress);
        option.orientation = c.vertical ? Qt::Vertical : Qt::Horizontal;
        option.invertedAppearance = c.inverted;
        option.direction = c.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
        Canvas canvas(rect.width(), rect.height());
        // Worked numbers: "half" fills 50 of the 100 inner pixels, 2 to 51; blocks sit at 2-11,
        // 13-22, 24-33 and so on, leaving gaps at 12, 23, 34 and 45, and the block starting at 46
        // is cut at 51. "offset range" is (150 - 100) / 200 = 25%, so 25 pixels, 2 to 26.
        spy->drawControl(S::CE_ProgressBarContents, &option, canvas.painter());
        // (along, across) -> pixel
        const auto at = [&](int along) { return c.vertical ? canvas.at(7, along) : canvas.at(along, 7); };
        // Below the minimum, an empty range at its own value and a progress of -1 must draw
        // nothing at all.
        if (c.first < 0) {
            EXPECT_EQ(canvas.painted(), 0) << c.name;
            continue;
        }
        EXPECT_EQ(hex(at(c.first)), hex(block)) << c.name;
        EXPECT_EQ(hex(at(c.last)), hex(block)) << c.name;
        // The pixel just past each end must be untouched, so the filled extent is exact to the
        // pixel and not merely close.
        EXPECT_EQ(at(c.first - 1), sentinel) << c.name;
        EXPECT_EQ(at(c.last + 1), sentinel) << c.name;
        // Inverted, right-to-left and vertical cases fill from the far end, 52 to 101, so their
        // gaps are counted back from 101: 91, 80.
        for (int gap : c.gaps)
            EXPECT_EQ(at(gap), sentinel) << c.name << " gap " << gap;
        // Across the run: rows (or columns) 2 to 11 only.
        const QRect across = c.vertical ? QRect(2, c.first, 10, 1) : QRect(c.first, 2, 1, 10);
        EXPECT_TRUE(canvas.all(across, block)) << c.name;
        // Offset 1 across the run lies in the two-pixel inset, which the blocks must not reach.
        EXPECT_EQ(c.vertical ? canvas.at(1, c.first) : canvas.at(c.first, 1), sentinel) << c.name;
    }
}

// With the two-pixel inset on each side seen in the 104 x 14 case, even a bar 4 thick leaves no
// inner rows, so both a busy and an ordinary bar must draw nothing.
TEST_F(Controls, ThinBarsEndAndDrawNothing)
{
    Watchdog watchdog(std::chrono::seconds(30));
    for (int thickness : {1, 2, 3, 4}) {
        for (auto [minimum, maximum] : {std::pair{0, 0}, std::pair{0, 100}}) {
            watchdog.step("thickness " + std::to_string(thickness));
            QStyleOptionProgressBar option = bar(QRect(0, 0, 300, thickness), minimum, maximum, 60);
            // The canvas is always 4 tall, so a thinner bar that painted past its own rect would
            // still be caught.
            Canvas canvas(300, 4);
            spy->drawControl(S::CE_ProgressBarContents, &option, canvas.painter());
            EXPECT_EQ(canvas.painted(), 0) << thickness;
        }
    }
}

// A busy bar (minimum and maximum both 0) over a run of 100 with a block of 20: the table fits
// start = (step mod 120) - 20, so step 0 gives -20, step 20 gives 0, step 119 gives 99 and step
// 120 wraps back to -20.
TEST(ProgressRun, BusyBlockSlidesInAndWraps)
{
    QStyleOptionProgressBar busy;
    busy.minimum = busy.maximum = 0;
    const struct {
        int step;
        qint64 start;
    } steps[] = {{0, -20}, {10, -10}, {20, 0}, {100, 80}, {119, 99}, {120, -20}, {130, -10}, {240, -20}};
    for (const auto& s : steps) {
        // The length stays 20 at every step, including the partly visible ones such as start -20
        // or 99.
        const ProgressRun run = progressRun(busy, 100, 20, s.step);
        EXPECT_EQ(run.start, s.start) << s.step;
        EXPECT_EQ(run.length, 20) << s.step;
    }
    // 64-bit products: a huge range does not overflow.
    QStyleOptionProgressBar huge;
    huge.minimum = -2000000000;
    huge.maximum = 2000000000;
    huge.progress = 1000000000;
    EXPECT_EQ(progressRun(huge, 1000, 82, 0).length, 750);
}

TEST_F(Controls, BusyBarsShowTheBlockOnlyInsideTheBar)
{
    // At step 0 the block lies wholly before the inner area.
    QStyleOptionProgressBar option = bar(QRect(0, 0, 104, 14), 0, 0, 0);
    // The block from progressRun starts at -20 for step 0, so it lies wholly outside the inner
    // area and nothing may be painted.
    Canvas canvas(104, 14);
    spy->drawControl(S::CE_ProgressBarContents, &option, canvas.painter());
    EXPECT_EQ(canvas.painted(), 0);
}

// The label in a large font, so that glyphs have pixels of the pen's exact
// colour: BrightText over the filled part, Text over the rest.
TEST_F(Controls, ProgressLabelColoursInsideAndOutsideTheFilledPart)
{
    // The application font is swapped for a 40-pixel one and put back at the end; the checks are
    // EXPECTs, which do not return early, so the restore still runs after a failure.
    const QFont saved = QApplication::font();
    QFont big = saved;
    big.setPixelSize(40);
    QApplication::setFont(big);
    const QRgb text = code(Role::Text), bright = code(Role::BrightText);
    // Counts pixels of exactly one colour; QRect's right and bottom are inclusive, hence the <=
    // bounds.
    const auto count = [](Canvas& canvas, QRect area, QRgb colour) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += canvas.at(x, y) == colour;
        return n;
    };
    for (bool inverted : {false, true}) {
        QStyleOptionProgressBar option = bar(QRect(0, 0, 400, 60), 0, 100, 50);
        option.text = QStringLiteral("MMMMMMMM");
        option.invertedAppearance = inverted;
        Canvas canvas(400, 60);
        spy->drawControl(S::CE_ProgressBarLabel, &option, canvas.painter());
        // At 50% of a 400-wide bar the split falls at x 200; inverted appearance fills the right
        // half instead of the left.
        const QRect filled = inverted ? QRect(200, 0, 200, 60) : QRect(0, 0, 200, 60);
        const QRect empty = inverted ? QRect(0, 0, 200, 60) : QRect(200, 0, 200, 60);
        // Each half must carry more than 20 glyph pixels of its own pen colour and none of the
        // other, so the label is drawn twice with complementary clipping.
        EXPECT_GT(count(canvas, filled, bright), 20) << inverted;
        EXPECT_EQ(count(canvas, filled, text), 0) << inverted;
        EXPECT_GT(count(canvas, empty, text), 20) << inverted;
        EXPECT_EQ(count(canvas, empty, bright), 0) << inverted;
    }
    // A busy bar has no label.
    QStyleOptionProgressBar busy = bar(QRect(0, 0, 400, 60), 0, 0, 0);
    busy.text = QStringLiteral("MMMM");
    Canvas canvas(400, 60);
    spy->drawControl(S::CE_ProgressBarLabel, &busy, canvas.painter());
    EXPECT_EQ(canvas.painted(), 0);
    QApplication::setFont(saved);
}

TEST_F(Controls, ProgressGrooveIsAFramedBox)
{
    // The groove's left and right columns are a 75 blend of Midlight with Window, and its inside
    // is ProgressBarBackground.
    QStyleOptionProgressBar option = bar(QRect(0, 0, 50, 20), 0, 100, 10);
    Canvas canvas(50, 20);
    spy->drawControl(S::CE_ProgressBarGroove, &option, canvas.painter());
    EXPECT_EQ(hex(canvas.at(0, 10)), hex(mix(code(Role::Midlight), code(Role::Window), 75)));
    EXPECT_EQ(hex(canvas.at(49, 10)), hex(mix(code(Role::Midlight), code(Role::Window), 75)));
    EXPECT_EQ(hex(canvas.at(25, 10)), hex(code(ExtendedRole::ProgressBarBackground)));
}

// --- Tool bars -------------------------------------------------------------------

TEST_F(Controls, ToolBarEdgeLinesByAreaAndPosition)
{
    // The two edge colours the table below expects; none means the probe must still show the
    // sentinel.
    const QRgb dark = mix(code(Role::Window), darker(code(Role::Window), 178), 50);
    const QRgb light = lighter(code(Role::Window), 104);
    const QRgb none = sentinel;
    using P = QStyleOptionToolBar;
    // Probes: top, below top, above bottom, bottom, left, right of left,
    // left of right, right.
    struct Case {
        // Each case names the area and the line position and gives the colour expected at eight
        // probes on a 40 x 20 bar.
        Qt::ToolBarArea area;
        P::ToolBarPosition position;
        QRgb top, belowTop, aboveBottom, bottom, left, rightOfLeft, leftOfRight, right;
    } cases[] = {
        {Qt::TopToolBarArea, P::End, light, none, dark, light, none, none, none, none},
        {Qt::TopToolBarArea, P::OnlyOne, light, none, dark, light, none, none, none, none},
        {Qt::TopToolBarArea, P::Beginning, light, none, none, dark, none, none, none, none},
        {Qt::TopToolBarArea, P::Middle, light, none, none, dark, none, none, none, none},
        {Qt::BottomToolBarArea, P::Middle, light, none, none, dark, none, none, none, none},
        {Qt::BottomToolBarArea, P::End, dark, light, none, dark, none, none, none, none},
        {Qt::BottomToolBarArea, P::Beginning, light, none, dark, light, none, none, none, none},
        {Qt::BottomToolBarArea, P::OnlyOne, light, none, dark, light, none, none, none, none},
        {Qt::LeftToolBarArea, P::Middle, none, none, none, none, light, none, none, dark},
        {Qt::LeftToolBarArea, P::End, none, none, none, none, light, none, dark, light},
        {Qt::LeftToolBarArea, P::Beginning, none, none, none, none, none, none, none, dark},
        {Qt::LeftToolBarArea, P::OnlyOne, none, none, none, none, none, none, none, dark},
        {Qt::RightToolBarArea, P::Middle, none, none, none, none, light, none, none, dark},
        {Qt::RightToolBarArea, P::End, none, none, none, none, dark, light, none, dark},
        {Qt::RightToolBarArea, P::OnlyOne, none, none, none, none, dark, light, none, none},
        {Qt::RightToolBarArea, P::Beginning, none, none, none, none, light, none, none, none},
    };
    for (const Case& c : cases) {
        // lineWidth 1 keeps the edges on; ToolBarsWithoutLines shows that 0 turns them off.
        auto option = optionOn<QStyleOptionToolBar>(QRect(0, 0, 40, 20));
        option.toolBarArea = c.area;
        option.positionOfLine = c.position;
        option.lineWidth = 1;
        Canvas canvas(40, 20);
        spy->drawControl(S::CE_ToolBar, &option, canvas.painter());
        // The failure name uses the enums' integer values.
        const std::string name = std::to_string(c.area) + "/" + std::to_string(c.position);
        EXPECT_EQ(hex(canvas.at(20, 0)), hex(c.top)) << name;
        EXPECT_EQ(hex(canvas.at(20, 1)), hex(c.belowTop)) << name;
        EXPECT_EQ(hex(canvas.at(20, 18)), hex(c.aboveBottom)) << name;
        EXPECT_EQ(hex(canvas.at(20, 19)), hex(c.bottom)) << name;
        EXPECT_EQ(hex(canvas.at(0, 10)), hex(c.left)) << name;
        EXPECT_EQ(hex(canvas.at(1, 10)), hex(c.rightOfLeft)) << name;
        EXPECT_EQ(hex(canvas.at(38, 10)), hex(c.leftOfRight)) << name;
        EXPECT_EQ(hex(canvas.at(39, 10)), hex(c.right)) << name;
        // The centre must stay untouched in every case, so the tool bar paints only its edge lines
        // and no fill.
        EXPECT_EQ(canvas.at(20, 10), sentinel) << name;
    }
}

TEST_F(Controls, ToolBarsWithoutLines)
{
    // A "TopBar" shape on the widget must suppress the lines even with lineWidth 1.
    QWidget topBar;
    topBar.setProperty(Property::Shape, QStringLiteral("TopBar"));
    auto option = optionOn<QStyleOptionToolBar>(QRect(0, 0, 40, 20));
    option.toolBarArea = Qt::TopToolBarArea;
    option.lineWidth = 1;
    Canvas shaped(40, 20);
    spy->drawControl(S::CE_ToolBar, &option, shaped.painter(), &topBar);
    EXPECT_EQ(shaped.painted(), 0);
    // Without a widget, lineWidth 0 alone must also leave the canvas blank.
    option.lineWidth = 0;
    Canvas flat(40, 20);
    spy->drawControl(S::CE_ToolBar, &option, flat.painter());
    EXPECT_EQ(flat.painted(), 0);

    // The "ToolBar" shape: a dark frame and a light one inside, open at
    // the top for a top tool bar.
    QWidget framed;
    // The option is reused, so lineWidth goes back to 1 and the area stays the top one.
    framed.setProperty(Property::Shape, QStringLiteral("ToolBar"));
    option.lineWidth = 1;
    Canvas canvas(40, 20);
    spy->drawControl(S::CE_ToolBar, &option, canvas.painter(), &framed);
    EXPECT_EQ(hex(canvas.at(0, 10)), hex(code(Role::Dark)));
    EXPECT_EQ(hex(canvas.at(1, 10)), hex(code(Role::Light)));
    EXPECT_EQ(hex(canvas.at(39, 10)), hex(code(Role::Dark)));
    EXPECT_EQ(hex(canvas.at(20, 19)), hex(code(Role::Dark)));
    // The top row shows Light, not Dark, because the dark frame is open at the top and only the
    // inner light line reaches it.
    EXPECT_EQ(hex(canvas.at(20, 0)), hex(code(Role::Light)));
}

// --- Scroll-bar buttons ------------------------------------------------------------

TEST_F(Controls, ScrollBarArrowLinesByShapeAndScale)
{
    // Each shaped widget is a child of owner and goes away with it when the test ends.
    QWidget owner;
    const auto shaped = [&owner](const char* shape) {
        auto* widget = new QWidget(&owner);
        widget->setProperty(Property::Shape, QString::fromLatin1(shape));
        return widget;
    };
    struct Case {
        const char* shape;
        double scale;
        // tip is the tip's distance from the centre and count the number of arrow lines; an empty
        // shape is the plain button, and scale 1.5 makes the plain arrow 6 lines deep.
        int tip, count;
    } cases[] = {
        {"", 1.0, 2, 4}, {"ScrollMini", 1.0, 1, 2}, {"ScrollMidi", 1.0, 2, 3}, {"", 1.5, 3, 6}, {"ScrollMini", 1.5, 1, 3},
    };
    for (const Case& c : cases) {
        // look(scale) changes the scale for this case, and the arrow colour is read after it.
        look(c.scale);
        const QWidget* widget = shaped(c.shape);
        const QRgb arrow = code(ExtendedRole::SliderArrow);
        struct Part {
            S::ControlElement element;
            Qt::Orientation orientation;
            QPoint step;  // from the tip towards the arrow's base
        } parts[] = {
            {S::CE_ScrollBarSubLine, Qt::Horizontal, {1, 0}},
            {S::CE_ScrollBarAddLine, Qt::Horizontal, {-1, 0}},
            {S::CE_ScrollBarSubLine, Qt::Vertical, {0, 1}},
            {S::CE_ScrollBarAddLine, Qt::Vertical, {0, -1}},
        };
        for (const Part& part : parts) {
            auto option = optionOn<QStyleOptionSlider>(QRect(0, 0, 31, 31));
            option.orientation = part.orientation;
            Canvas canvas(31, 31);
            spy->drawControl(part.element, &option, canvas.painter(), widget);
            // Centre (15, 15); the tip lies `tip` pixels from it against the
            // step; line i is 2i + 1 long.
            const QPoint tip = QPoint(15, 15) - part.step * c.tip;
            int pixels = 0;
            for (int i = 0; i < c.count; ++i) {
                const QPoint centre = tip + part.step * i;
                // The unit vector across the step, along which each line spreads i pixels either
                // side of its centre.
                const QPoint across(part.step.y() != 0 ? 1 : 0, part.step.x() != 0 ? 1 : 0);
                for (int j = -i; j <= i; ++j) {
                    const QPoint p = centre + across * j;
                    EXPECT_EQ(hex(canvas.at(p.x(), p.y())), hex(arrow))
                        << c.shape << " " << c.scale << " line " << i << " at " << p.x() << "," << p.y();
                    ++pixels;
                }
            }
            // A full scan must find exactly as many arrow pixels as the triangle holds, so no
            // stray arrow-coloured pixel is allowed.
            int counted = 0;
            for (int y = 0; y < 31; ++y)
                for (int x = 0; x < 31; ++x)
                    counted += canvas.at(x, y) == arrow;
            EXPECT_EQ(counted, pixels) << c.shape << " " << c.scale;
        }
    }
}

TEST_F(Controls, RightToLeftTurnsOnlyHorizontalArrows)
{
    const QRgb arrow = code(ExtendedRole::SliderArrow);
    for (Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        auto option = optionOn<QStyleOptionSlider>(QRect(0, 0, 31, 31));
        option.orientation = orientation;
        option.direction = Qt::RightToLeft;
        Canvas canvas(31, 31);
        spy->drawControl(S::CE_ScrollBarSubLine, &option, canvas.painter());
        // The tip, two pixels from the centre (15, 15): right for a
        // mirrored horizontal bar, still up for a vertical one.
        const QPoint tip = orientation == Qt::Horizontal ? QPoint(17, 15) : QPoint(15, 13);
        EXPECT_EQ(hex(canvas.at(tip.x(), tip.y())), hex(arrow)) << orientation;
        const QPoint base = orientation == Qt::Horizontal ? QPoint(14, 12) : QPoint(12, 16);
        EXPECT_EQ(hex(canvas.at(base.x(), base.y())), hex(arrow)) << orientation;
    }
}

TEST_F(Controls, ScrollBarButtonFramesAndTheOverShape)
{
    QWidget over;
    over.setProperty(Property::Shape, QStringLiteral("ScrollOver"));
    // Horizontal 15 x 15 buttons; the first is drawn without a widget and the second with the
    // "ScrollOver" shape.
    auto option = optionOn<QStyleOptionSlider>(QRect(0, 0, 15, 15));
    option.orientation = Qt::Horizontal;
    const QRgb frame = code(Role::Midlight), window = code(Role::Window);
    Canvas start(15, 15);
    spy->drawControl(S::CE_ScrollBarSubLine, &option, start.painter());
    // drawRect of the rect less one at the bottom: the frame on the border
    // pixels; its right edge falls outside and is clipped.
    EXPECT_EQ(hex(start.at(0, 7)), hex(frame));
    EXPECT_EQ(hex(start.at(7, 14)), hex(frame));
    // Just inside the bottom edge the button is Window, so the frame is one pixel wide.
    EXPECT_EQ(hex(start.at(7, 13)), hex(window));
    EXPECT_EQ(hex(start.at(14, 3)), hex(window));
    Canvas end(15, 15);
    spy->drawControl(S::CE_ScrollBarAddLine, &option, end.painter(), &over);
    // At the end: the left edge outside (clipped), the right edge 2 in and
    // the far edge in Window.
    EXPECT_EQ(hex(end.at(0, 7)), hex(window));
    EXPECT_EQ(hex(end.at(13, 7)), hex(frame));
    EXPECT_EQ(hex(end.at(14, 7)), hex(window));
}

// --- The caller's options -------------------------------------------------------------

TEST_F(Controls, HandlePanelKeepsTheCallersRect)
{
    // A custom option drawn as element CE_CustomBase + 1, which the style must answer by drawing
    // the tool-bar handle primitive.
    HandlePanelOption panel;
    panel.rect = QRect(0, 0, 120, 30);
    panel.state = S::State_Enabled | S::State_Horizontal;
    panel.palette = fixturePalette();
    panel.movable = true;
    Canvas canvas(120, 30);
    spy->drawControl(S::ControlElement(S::CE_CustomBase + 1), &panel, canvas.painter());
    // The rect the caller filled in must read the same after the draw.
    EXPECT_EQ(panel.rect, QRect(0, 0, 120, 30));
    EXPECT_TRUE(spy->called(StyleCall::Primitive, S::PE_IndicatorToolBarHandle));
    // The handle's middle reads Window.
    EXPECT_EQ(hex(canvas.at(60, 15)), hex(code(Role::Window)));
}

// --- Tabs ------------------------------------------------------------------------------

TEST_F(Controls, RoundedTabsHaveNoShapeTriangularOnesABox)
{
    auto tab = optionOn<QStyleOptionTab>(QRect(0, 0, 60, 24));
    // A rounded tab must paint nothing, leaving the shape to other code.
    tab.shape = QTabBar::RoundedNorth;
    Canvas rounded(60, 24);
    spy->drawControl(S::CE_TabBarTabShape, &tab, rounded.painter());
    EXPECT_EQ(rounded.painted(), 0);

    tab.shape = QTabBar::TriangularNorth;
    // Middle position, not selected: the box edge in TabLineShadow, the inside in TabShadow, and
    // row 23 must stay untouched.
    tab.position = QStyleOptionTab::Middle;
    Canvas unselected(60, 24);
    spy->drawControl(S::CE_TabBarTabShape, &tab, unselected.painter());
    // t's bottom - 1: the box (0, 0)-(58, 22) in TabLineShadow over
    // TabShadow, the pane side line along row 22 in TabLineHighlight.
    EXPECT_EQ(hex(unselected.at(0, 10)), hex(code(ExtendedRole::TabLineShadow)));
    EXPECT_EQ(hex(unselected.at(30, 10)), hex(code(ExtendedRole::TabShadow)));
    EXPECT_EQ(hex(unselected.at(30, 22)), hex(code(ExtendedRole::TabLineHighlight)));
    EXPECT_EQ(unselected.at(30, 23), sentinel);

    // Selecting the same triangular tab turns the left edge to TabLineHighlight and the inside to
    // Window.
    tab.state |= S::State_Selected;
    Canvas selected(60, 24);
    spy->drawControl(S::CE_TabBarTabShape, &tab, selected.painter());
    EXPECT_EQ(hex(selected.at(0, 10)), hex(code(ExtendedRole::TabLineHighlight)));
    EXPECT_EQ(hex(selected.at(30, 10)), hex(code(Role::Window)));
    QWidget coloured;
    // The ActiveTabColor property on the widget replaces Window inside the selected tab, here with
    // an exact (1, 2, 3).
    coloured.setProperty(Property::ActiveTabColor, QColor(1, 2, 3));
    Canvas active(60, 24);
    spy->drawControl(S::CE_TabBarTabShape, &tab, active.painter(), &coloured);
    EXPECT_EQ(active.at(30, 10), qRgb(1, 2, 3));
}

TEST_F(Controls, SelectedTriangularTabShowsTheBarsTextElided)
{
    QTabBar bar;
    bar.setShape(QTabBar::TriangularNorth);
    // Two tabs with right eliding, the first title long enough that 70 pixels cannot hold it.
    bar.addTab(QStringLiteral("A rather long title of a tab"));
    bar.addTab(QStringLiteral("Other"));
    bar.setElideMode(Qt::ElideRight);
    auto tab = optionOn<QStyleOptionTab>(QRect(0, 0, 70, 24), S::State_Enabled | S::State_Selected);
    tab.shape = QTabBar::TriangularNorth;
    // The option's own text must be ignored; the bar's first tab text is what gets drawn.
    tab.text = QStringLiteral("ignored");
    Canvas canvas(70, 24);
    spy->drawControl(S::CE_TabBarTab, &tab, canvas.painter(), &bar);
    // The expected string is the first tab's text elided in bold to the width of SE_TabBarTabText,
    // with mnemonics shown.
    QFont bold = canvas.painter()->font();
    bold.setWeight(QFont::Bold);
    const int width = spy->subElementRect(S::SE_TabBarTabText, &tab, &bar).width();
    const QString expected = QFontMetrics(bold).elidedText(bar.tabText(0), Qt::ElideRight, width, Qt::TextShowMnemonic);
    EXPECT_EQ(spy->texts(), QStringList{expected});
    // The expected string must differ from the full title, so the check proves that eliding
    // happened.
    EXPECT_NE(expected, bar.tabText(0));
}

// --- Menus, labels, items ------------------------------------------------------------

TEST_F(Controls, MenuSeparatorLineFollowsItsText)
{
    // The separator line blends disabled Window and WindowText half and half; the row's fill is
    // Window lightened by 103.
    const QRgb line = mix(code(Role::Window, QPalette::Disabled), code(Role::WindowText, QPalette::Disabled), 50);
    const QRgb fill = lighter(code(Role::Window), 103);
    for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        auto item = optionOn<QStyleOptionMenuItem>(QRect(0, 0, 200, 11));
        item.menuItemType = QStyleOptionMenuItem::Separator;
        item.text = QStringLiteral("Group");
        item.direction = direction;
        Canvas canvas(200, 11);
        // Clearing the spy keeps texts() to this direction's calls only.
        spy->clear();
        spy->drawControl(S::CE_MenuItem, &item, canvas.painter());
        EXPECT_EQ(spy->texts(), QStringList{item.text});
        // m = 5, t = 5 + the text's width; the line at row 5.
        const int t = 5 + item.fontMetrics.horizontalAdvance(item.text);
        const int from = direction == Qt::LeftToRight ? 5 + t : 5;
        const int to = direction == Qt::LeftToRight ? 194 : 194 - t;
        EXPECT_TRUE(canvas.all(QRect(QPoint(from, 5), QPoint(to, 5)), line)) << direction;
        // Fill on both sides of the line's ends shows it starts and stops at exactly from and to.
        EXPECT_EQ(hex(canvas.at(from - 1, 5)), hex(fill)) << direction;
        EXPECT_EQ(hex(canvas.at(to + 1, 5)), hex(fill)) << direction;
    }
}

TEST_F(Controls, WrappingPushButtonLabel)
{
    QWidget wrapping;
    // The "PushWrapText" shape must make the label a single item-text call with word wrapping.
    wrapping.setProperty(Property::Shape, QStringLiteral("PushWrapText"));
    auto button = optionOn<QStyleOptionButton>(QRect(0, 0, 80, 40));
    button.text = QStringLiteral("Two words");
    Canvas canvas(80, 40);
    spy->drawControl(S::CE_PushButtonLabel, &button, canvas.painter(), &wrapping);
    const auto texts = spy->callsOf(StyleCall::ItemText);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, button.text);
    EXPECT_TRUE(texts[0].flags & Qt::TextWordWrap);
    EXPECT_TRUE(texts[0].flags & Qt::AlignHCenter);
    // adjusted(0, 0, 0, 0) is the button rect itself: the wrapped text gets the whole rect.
    EXPECT_EQ(texts[0].rect, button.rect.adjusted(0, 0, 0, 0));
    EXPECT_EQ(texts[0].element, int(Role::ButtonText));
}

TEST_F(Controls, FakeDisabledItemViewsShowActiveColours)
{
    QWidget window;
    // The FakeDisabled property is set on the disabled parent only; the child view is disabled
    // through it.
    window.setProperty(Property::FakeDisabled, 1);
    window.setEnabled(false);
    QWidget* view = new QWidget(&window);
    auto item = optionOn<QStyleOptionViewItem>(QRect(0, 0, 60, 20), S::State_Selected | S::State_Active);
    item.showDecorationSelected = true;
    // The item's palette is put in the Disabled group, yet the selection must show the Active
    // Highlight.
    item.palette.setCurrentColorGroup(QPalette::Disabled);
    Canvas canvas(60, 20);
    spy->drawControl(S::CE_ItemViewItem, &item, canvas.painter(), view);
    EXPECT_EQ(hex(canvas.at(30, 10)), hex(code(Role::Highlight, QPalette::Active)));
    // A truly disabled view is greyed.
    QWidget disabled;
    disabled.setEnabled(false);
    Canvas greyed(60, 20);
    spy->drawControl(S::CE_ItemViewItem, &item, greyed.painter(), &disabled);
    EXPECT_EQ(hex(greyed.at(30, 10)), hex(code(Role::Highlight, QPalette::Disabled)));
}

TEST_F(Controls, HeaderSectionAndSizeGrip)
{
    auto header = optionOn<QStyleOptionHeader>(QRect(0, 0, 50, 20));
    header.orientation = Qt::Horizontal;
    // A middle section of a horizontal header, 50 x 20.
    header.position = QStyleOptionHeader::Middle;
    Canvas section(50, 20);
    spy->drawControl(S::CE_HeaderSection, &header, section.painter());
    // g = 1: the outer rect (-1, 0)-(48, 18) in WindowShadow, the inner
    // (0, 1)-(47, 17) in ButtonLight.
    const QRgb shadow = darker(code(Role::Window), 178), light = lighter(code(Role::Button), 104);
    EXPECT_EQ(hex(section.at(25, 0)), hex(shadow));
    EXPECT_EQ(hex(section.at(49, 10)), hex(shadow));
    EXPECT_EQ(hex(section.at(25, 19)), hex(shadow));
    EXPECT_EQ(hex(section.at(0, 10)), hex(light));
    EXPECT_EQ(hex(section.at(25, 10)), hex(light));

    QPixmap grip;
    // The hover pixmap is loaded through the spy, so the check compares it with the exact image
    // the style can use.
    ASSERT_TRUE(spy->loadPixmap("skin/statusbar-resizeico-hover.png", grip));
    // A 13 x 13 grip at (4, 10) under the mouse; the pixmap is expected at (4, 5), not at the
    // option's top-left.
    auto option = optionOn<QStyleOption>(QRect(4, 10, 13, 13), S::State_Enabled | S::State_MouseOver);
    Canvas canvas(30, 30);
    spy->drawControl(S::CE_SizeGrip, &option, canvas.painter());
    EXPECT_TRUE(canvas.shows(grip, QPoint(4, 5)));
}

} // namespace
} // namespace Norvo::GuiTest
