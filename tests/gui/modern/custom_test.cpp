// The library's own control elements and complex controls under the Modern
// look, each drawn from a synthetic option.

#include "gui/dock/main_window_item.h"
#include "gui/modern/modern_style.h"
#include "gui/style_options.h"
#include "tests/gui/modern/modern_fixture.h"

namespace Norvo::GuiTest {
namespace {

using namespace Norvo::Style;
using R = ExtendedRole;
using S = QStyle;

// Tests the Modern style's own control elements and complex controls by drawing each one into a
// Canvas through the style from installModern, then checking chosen pixels, painted-pixel counts
// or the calls the style spy recorded. control and complex add a small index to CE_CustomBase or
// CC_CustomBase, so each test names its element only by that number. Each test builds its option
// with optionOn and sets only the fields it needs. Expected colours come from the active palette
// (active) or from extended roles (ext). Most tests redraw with changed fields into a fresh
// Canvas, so paint from an earlier draw cannot satisfy a later check.
S::ControlElement control(int n) { return S::ControlElement(S::CE_CustomBase + n); }
// Same offset scheme for complex controls: complex(3) is CC_CustomBase + 3.
S::ComplexControl complex(int n) { return S::ComplexControl(S::CC_CustomBase + n); }

// ---------------------------------------------------------------------------
// Control elements.

TEST_F(ModernTest, ToolPanelAndItsHandle)
{
    // The returned style also records the calls it makes; the handle checks below read that record
    // through called and callsOf.
    auto* spy = installModern();
    QWidget widget;
    widget.resize(60, 30);
    auto panel = optionOn<HandlePanelOption>(QRect(0, 0, 60, 30));
    Canvas canvas(60, 30);
    // A panel that is not movable is filled with the Window colour, leaves its bottom rows bare
    // and draws no toolbar handle primitive.
    spy->drawControl(control(1), &panel, canvas.painter(), &widget);
    EXPECT_EQ(hex(canvas.at(30, 12)), hex(active(QPalette::Window)));
    EXPECT_TRUE(canvas.untouched(QRect(0, 26, 60, 4)));  // T(5) short of the bottom
    EXPECT_FALSE(spy->called(StyleCall::Primitive, S::PE_IndicatorToolBarHandle));

    panel.movable = true;
    // The record is cleared so that only the second draw's primitives are counted.
    spy->clear();
    spy->drawControl(control(1), &panel, canvas.painter(), &widget);
    // The handle rectangle is asked for separately with the same option, so the single
    // PE_IndicatorToolBarHandle call must use exactly this rectangle.
    const QRect handle = spy->subElementRect(S::SE_ToolBarHandle, &panel, &widget);
    ASSERT_TRUE(handle.isValid());
    const auto primitives = spy->callsOf(StyleCall::Primitive);
    ASSERT_EQ(primitives.size(), 1u);
    EXPECT_EQ(primitives[0].element, S::PE_IndicatorToolBarHandle);
    EXPECT_EQ(primitives[0].rect, handle);
    // Drawing must not write the handle rectangle back into panel.rect.
    EXPECT_EQ(panel.rect, QRect(0, 0, 60, 30));  // the caller's option is left alone
}

TEST_F(ModernTest, CardWithDropShadow)
{
    auto* style = installModern();
    QWidget widget;
    widget.setGeometry(0, 0, 60, 40);
    const auto card = optionOn<QStyleOption>(QRect(0, 0, 60, 40));
    Canvas canvas(60, 40);
    // With a widget, the card gets the viewport background inside, a WindowBorder colour on its
    // top edge and a shadow outside its right side.
    style->drawControl(control(2), &card, canvas.painter(), &widget);
    EXPECT_EQ(hex(canvas.at(30, 18)), hex(ext(R::ViewportBackground)));
    EXPECT_EQ(hex(canvas.at(30, 0)), hex(ext(R::WindowBorder)));
    EXPECT_NE(canvas.at(57, 20), sentinel);  // the shadow right of the card
    // The bottom-left corner pixel stays at the sentinel, so the shadow does not reach there.
    EXPECT_EQ(canvas.at(2, 38), sentinel);

    Canvas alone(60, 40);
    // Drawn with no widget, the card paints nothing at all.
    style->drawControl(control(2), &card, alone.painter());
    EXPECT_EQ(alone.painted(), 0);
}

TEST_F(ModernTest, ColourSwatches)
{
    auto* style = installModern();
    QWidget widget;
    auto swatch = optionOn<ColourSwatchOption>(QRect(0, 0, 30, 30));
    // The swatch rectangle is the whole option. A square swatch with a colour set is filled with
    // that colour, with a SpinBoxFrameColor frame on the left edge.
    swatch.swatchRect = QRect(0, 0, 30, 30);
    swatch.square = true;
    swatch.colour = QColor(1, 2, 3);
    swatch.colourSet = 1;
    Canvas set(30, 30);
    style->drawControl(control(3), &swatch, set.painter(), &widget);
    EXPECT_EQ(hex(set.at(15, 15)), hex(qRgb(1, 2, 3)));
    EXPECT_EQ(hex(set.at(0, 15)), hex(ext(R::SpinBoxFrameColor)));

    // With colourSet 0 the centre is still painted, but not with the colour.
    swatch.colourSet = 0;
    Canvas empty(30, 30);
    style->drawControl(control(3), &swatch, empty.painter(), &widget);
    EXPECT_NE(empty.at(15, 15), qRgb(1, 2, 3));
    EXPECT_NE(empty.at(15, 15), sentinel);

    // A disabled widget gets its palette's Window colour at the centre even though colourSet is 1.
    widget.setEnabled(false);
    swatch.colourSet = 1;
    Canvas disabled(30, 30);
    style->drawControl(control(3), &swatch, disabled.painter(), &widget);
    EXPECT_EQ(hex(disabled.at(15, 15)), hex(widget.palette().color(QPalette::Window).rgba()));

    widget.setEnabled(true);
    // A round swatch still shows the colour at the centre, but its left edge pixel is black
    // instead of the frame colour.
    swatch.square = false;
    Canvas round(30, 30);
    style->drawControl(control(3), &swatch, round.painter(), &widget);
    EXPECT_EQ(hex(round.at(15, 15)), hex(qRgb(1, 2, 3)));
    EXPECT_EQ(hex(round.at(0, 15)), hex(qRgb(0, 0, 0)));
}

TEST_F(ModernTest, PageTabs)
{
    auto* spy = installModern();
    QWidget widget;
    auto tab = optionOn<PageTabOption>(QRect(0, 0, 60, 24));
    tab.caption = QStringLiteral("Page");
    tab.textEnabled = true;
    // Both the current and the other tab are checked against the TabLineHighlight colour.
    const QRgb line = ext(R::TabLineHighlight);
    Canvas other(60, 24);
    spy->drawControl(control(4), &tab, other.painter(), &widget);
    // Not current: only the base line at the bottom.
    EXPECT_TRUE(other.all(QRect(1, 23, 58, 1), line));
    // The inside of a tab that is not current keeps the window colour, and the caption is drawn
    // once as text.
    EXPECT_EQ(hex(other.at(1, 12)), hex(widget.palette().color(QPalette::Window).rgba()));
    EXPECT_EQ(spy->texts(), QStringList{QStringLiteral("Page")});

    // A current tab draws the same colour up the left side, across the top and down the right
    // side.
    tab.current = true;
    Canvas current(60, 24);
    spy->drawControl(control(4), &tab, current.painter(), &widget);
    // Current: the outline up the sides and across the top.
    EXPECT_EQ(hex(current.at(1, 12)), hex(line));
    EXPECT_EQ(hex(current.at(30, 0)), hex(line));
    EXPECT_EQ(hex(current.at(58, 12)), hex(line));
}

// ---------------------------------------------------------------------------
// Complex controls.

class DockWindow {
public:
    // Builds a 200x200 window with three child widgets, each with 1-pixel contents margins. The
    // window is shown before any item is made from them.
    DockWindow()
    {
        window.resize(200, 200);
        for (QWidget*& w : widgets) {
            w = new QWidget(&window);
            w->setContentsMargins(1, 1, 1, 1);
        }
        window.show();
    }
    // Wraps child i, which must be 0 to 2, in a MainWindowItem with the given stored rectangle.
    // The fixture keeps ownership through items, so the returned pointer lives as long as the
    // DockWindow.
    GUI::MainWindowItem* item(int i, const QRect& stored)
    {
        items.push_back(std::make_unique<GUI::MainWindowItem>(widgets[i]));
        items.back()->setStoredRect(stored);
        return items.back().get();
    }
    QWidget window;
    // These are Qt children of window, which deletes them.
    QWidget* widgets[3];
    std::vector<std::unique_ptr<GUI::MainWindowItem>> items;
};

TEST_F(ModernTest, DockSeparatorsWithListsOfDifferentLengths)
{
    auto* style = installModern();
    DockWindow docks;
    auto separators = optionOn<DockSeparatorOption>(QRect(0, 0, 100, 60));
    // Two left-right items whose stored rectangles run from x 10 to 30 and from 50 to 70, with y
    // 10 to 40.
    separators.leftRightItems = {docks.item(0, QRect(QPoint(10, 10), QPoint(30, 40))),
                             docks.item(1, QRect(QPoint(50, 10), QPoint(70, 40)))};
    // Shorter lists: their missing entries count as none.
    separators.leftRightInnerItems = {docks.item(2, QRect(QPoint(80, 10), QPoint(90, 40)))};
    // An empty top-bottom list must add no lines of its own.
    separators.topBottomItems = {};
    Canvas canvas(100, 60);
    style->drawComplexControl(complex(3), &separators, canvas.painter());
    const QRgb line = active(QPalette::Midlight);
    EXPECT_TRUE(canvas.all(QRect(10, 9, 1, 32), line));
    EXPECT_TRUE(canvas.all(QRect(30, 9, 1, 32), line));
    EXPECT_TRUE(canvas.all(QRect(50, 9, 1, 32), line));
    EXPECT_TRUE(canvas.all(QRect(80, 9, 1, 31), line));
    EXPECT_TRUE(canvas.all(QRect(90, 9, 1, 33), line));
    // Four 32-pixel lines plus 31 and 33 make 192 painted pixels, so nothing else is drawn.
    EXPECT_EQ(canvas.painted(), 4 * 32 + 31 + 33);
}

TEST_F(ModernTest, DockAreaFrames)
{
    auto* style = installModern();
    const QRgb line = active(QPalette::Midlight);
    // A left dock area with leftEdge set and a tab rectangle at (5, 5), 20 by 10.
    auto side = optionOn<DockAreaFrameOption>(QRect(0, 0, 50, 40));
    side.area = Qt::LeftDockWidgetArea;
    side.leftEdge = 1;
    side.tabRect = QRect(5, 5, 20, 10);
    Canvas left(50, 40);
    style->drawComplexControl(complex(4), &side, left.painter());
    // The bottom row and the left column are lined, and the right column above the bottom row
    // stays bare. A line also runs under the tab rectangle at y 14, its last row (5 + 10 − 1).
    EXPECT_TRUE(left.all(QRect(0, 39, 50, 1), line));
    EXPECT_TRUE(left.all(QRect(0, 0, 1, 40), line));
    EXPECT_TRUE(left.untouched(QRect(49, 0, 1, 39)));
    EXPECT_TRUE(left.all(QRect(5, 14, 20, 1), line));

    // A bottom area with topEdge set: the top and right edges are lined, and the bottom row
    // between the corners is left bare.
    auto bottom = optionOn<DockAreaFrameOption>(QRect(0, 0, 50, 40));
    bottom.area = Qt::BottomDockWidgetArea;
    bottom.topEdge = 1;
    Canvas below(50, 40);
    style->drawComplexControl(complex(4), &bottom, below.painter());
    EXPECT_TRUE(below.all(QRect(0, 0, 50, 1), line));
    EXPECT_TRUE(below.all(QRect(49, 0, 1, 40), line));
    EXPECT_TRUE(below.untouched(QRect(1, 39, 48, 1)));
}

TEST_F(ModernTest, FloatingDockFrame)
{
    auto* style = installModern();
    // A plain complex option is enough for the floating frame. The last test shows that only this
    // index accepts one.
    const auto floating = optionOn<QStyleOptionComplex>(QRect(0, 0, 60, 40));
    Canvas canvas(60, 40);
    style->drawComplexControl(complex(5), &floating, canvas.painter());
    const QRgb frame = ext(R::FloatingDockFrameColor);
    // Every corner pixel carries the frame colour, as does the middle of the top edge, while the
    // inside keeps the window colour.
    for (QPoint corner : {QPoint(0, 0), QPoint(59, 0), QPoint(0, 39), QPoint(59, 39)})
        EXPECT_EQ(hex(canvas.at(corner.x(), corner.y())), hex(frame)) << corner.x() << "," << corner.y();
    EXPECT_EQ(hex(canvas.at(30, 20)), hex(active(QPalette::Window)));
    EXPECT_EQ(hex(canvas.at(30, 0)), hex(frame));
}

TEST_F(ModernTest, RollupHeaders)
{
    auto* style = installModern();
    auto header = optionOn<RollupHeaderOption>(QRect(0, 0, 80, 40));
    // The header band is the top 20 rows, and hasColour fills it with the given colour.
    header.headerHeight = 20;
    header.hasColour = true;
    header.colour = QColor(1, 2, 3);
    header.bottomLine = true;
    Canvas flat(80, 40);
    style->drawComplexControl(complex(6), &header, flat.painter());
    EXPECT_EQ(hex(flat.at(40, 5)), hex(qRgb(1, 2, 3)));
    // A TabLineHighlight line lies on row 18, and with bottomLine set a Midlight line lies on the
    // last row. Rows 20 to 38 stay bare.
    EXPECT_TRUE(flat.all(QRect(0, 18, 80, 1), ext(R::TabLineHighlight)));
    EXPECT_TRUE(flat.all(QRect(0, 39, 80, 1), active(QPalette::Midlight)));
    EXPECT_TRUE(flat.untouched(QRect(0, 20, 80, 19)));

    // Rounded and without a colour, the band takes the window colour and the top-left corner pixel
    // is left unpainted.
    header.rounded = true;
    header.hasColour = false;
    Canvas rounded(80, 40);
    style->drawComplexControl(complex(6), &header, rounded.painter());
    EXPECT_EQ(hex(rounded.at(40, 5)), hex(active(QPalette::Window)));
    EXPECT_EQ(rounded.at(0, 0), sentinel);
}

TEST_F(ModernTest, ColourPairs)
{
    auto* style = installModern();
    auto pair = optionOn<ColourPairOption>(QRect(0, 0, 70, 70));
    pair.foreground = QColor(10, 20, 30);
    pair.background = QColor(40, 50, 60);
    // Index 7 is checked against custom sub-elements 1 to 4 and index 8 against 6 to 9. This
    // pairing is why large selects the element numbers.
    for (int n : {7, 8}) {
        Canvas canvas(70, 70);
        style->drawComplexControl(complex(n), &pair, canvas.painter());
        const bool large = n == 7;
        // Sample points come from subElementRect on the same option, so these checks follow the
        // layout instead of fixed coordinates.
        const auto rect = [&](int e) { return style->subElementRect(S::SubElement(S::SE_CustomBase + e), &pair); };
        const QRect front = rect(large ? 1 : 6), back = rect(large ? 2 : 7);
        const QRect white = rect(large ? 4 : 9), black = rect(large ? 3 : 8);
        EXPECT_EQ(hex(canvas.at(front.center().x(), front.center().y())), hex(qRgb(10, 20, 30))) << n;
        EXPECT_EQ(hex(canvas.at(back.right() - 3, back.bottom() - 3)), hex(qRgb(40, 50, 60))) << n;
        // (The black square overlaps the white one's top left.)
        EXPECT_EQ(hex(canvas.at(white.right() - 1, white.bottom() - 1)), hex(qRgb(255, 255, 255))) << n;
        EXPECT_EQ(hex(canvas.at(black.center().x(), black.center().y())), hex(qRgb(0, 0, 0))) << n;
    }
}

TEST_F(ModernTest, ColourComponentSlider)
{
    auto* style = installModern();
    QWidget widget;
    widget.resize(100, 30);
    auto slider = optionOn<ColourComponentSliderOption>(QRect(0, 0, 100, 30));
    // A handle half size of 5 insets the bar 5 pixels on each side, giving x 5 to 94 on a 100-wide
    // slider.
    slider.handleHalfSize = 5;
    slider.handlePosition = 40;
    slider.barBrush = QBrush(QColor(1, 2, 3));
    Canvas canvas(100, 30);
    style->drawComplexControl(complex(9), &slider, canvas.painter(), &widget);
    // The bar (5, 1)-(94, T(13) / 2 = 6), framed in dark grey one pixel out.
    EXPECT_TRUE(canvas.all(QRect(5, 1, 90, 6), qRgb(1, 2, 3)));
    // One pixel left of the bar, at x 4, lies the dark grey frame.
    EXPECT_EQ(hex(canvas.at(4, 3)), hex(QColor(Qt::darkGray).rgba()));
    // The handle: a white triangle pointing up at 45, below the bar.
    EXPECT_EQ(hex(canvas.at(45, 14)), hex(qRgb(255, 255, 255)));
}

TEST_F(ModernTest, RangeSlider)
{
    auto* style = installModern();
    auto slider = optionOn<RangeSliderOption>(QRect(0, 0, 100, 20));
    // With transparent brushes, the track is drawn as WindowBase darkened by 120 and the range as
    // DualSliderMiddleArea.
    slider.track = QBrush(Qt::transparent);
    slider.range = QBrush(Qt::transparent);
    // The range runs from 20 to 60, with handles 10 wide and 5-pixel offsets on both sides.
    slider.rangeStart = 20;
    slider.rangeEnd = 60;
    slider.handleWidth = 10;
    slider.leftHandleOffset = 5;
    slider.rightHandleOffset = 5;
    Canvas canvas(100, 20);
    style->drawComplexControl(complex(10), &slider, canvas.painter());
    // Band T(5) high in the middle: rows 7 to 11.
    const QRgb track = QColor::fromRgba(ext(R::WindowBase)).darker(120).rgba();
    EXPECT_EQ(hex(canvas.at(5, 9)), hex(track));
    EXPECT_EQ(hex(canvas.at(40, 9)), hex(ext(R::DualSliderMiddleArea)));
    EXPECT_EQ(hex(canvas.at(90, 9)), hex(track));
    // Above the band, between the handles, nothing is drawn.
    EXPECT_TRUE(canvas.untouched(QRect(30, 0, 20, 6)));
    // Half discs from 20 − 5 + 1 (a Modern style) and from 60 − 5 + 1, each
    // 10 wide: the left half of one, the right half of the other.
    EXPECT_EQ(hex(canvas.at(19, 9)), hex(ext(R::SliderHandleColor)));
    EXPECT_EQ(hex(canvas.at(63, 10)), hex(ext(R::SliderHandleColor)));
    // x 24 lies past the drawn left half of the first disc, so it must not be the handle colour.
    EXPECT_NE(canvas.at(24, 9), ext(R::SliderHandleColor));

    // Hovered with a solid track brush, the track shows that brush and the middle area is
    // DualSliderMiddleArea lightened by 120.
    slider.hovered = true;
    slider.track = QBrush(QColor(1, 2, 3));
    Canvas hovered(100, 20);
    style->drawComplexControl(complex(10), &slider, hovered.painter());
    EXPECT_EQ(hex(hovered.at(5, 9)), hex(qRgb(1, 2, 3)));
    EXPECT_EQ(hex(hovered.at(40, 9)), hex(QColor::fromRgba(ext(R::DualSliderMiddleArea)).lighter(120).rgba()));
}

TEST_F(ModernTest, CustomComplexControlsNeedTheirOwnOptions)
{
    auto* style = installModern();
    const auto plain = optionOn<QStyleOptionComplex>(QRect(0, 0, 60, 40));
    // Each of these custom complex controls paints nothing when handed a bare QStyleOptionComplex.
    for (int n : {3, 4, 6, 7, 8, 9, 10}) {
        Canvas canvas(60, 40);
        style->drawComplexControl(complex(n), &plain, canvas.painter());
        EXPECT_EQ(canvas.painted(), 0) << n;
    }
    // Index 5 accepts a bare complex option, but not one whose version is 0.
    QStyleOptionComplex old = plain;
    old.version = 0;
    Canvas canvas(60, 40);
    style->drawComplexControl(complex(5), &old, canvas.painter());
    EXPECT_EQ(canvas.painted(), 0);
}

} // namespace
} // namespace Norvo::GuiTest
