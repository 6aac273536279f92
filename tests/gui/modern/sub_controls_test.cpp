// The Modern complex controls' parts: rectangles of spin boxes, combo boxes,
// scroll bars and sliders, and the hit tests that find a part under a point.

#include "gui/modern/modern_style.h"
#include "gui/widget_properties.h"
#include "tests/gui/modern/modern_fixture.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QSpinBox>

namespace Norvo::GuiTest {
namespace {

using namespace Norvo::Style;
using S = QStyle;

// Builds a rectangle from inclusive corner coordinates, so edges(0, 1, 65, 10) is 66 wide and 10
// high; the expectations below read as the first and last pixel on each axis.
QRect edges(int left, int top, int right, int bottom) { return QRect(QPoint(left, top), QPoint(right, bottom)); }

// ---------------------------------------------------------------------------
// Spin boxes.

TEST_F(ModernTest, SpinBoxPartsWithoutTheArrow)
{
    auto* style = installModern();
    // The box spans x 10..89 and y 5..28, the edges every expectation in this test is measured
    // from.
    auto spin = optionOn<QStyleOptionSpinBox>(QRect(10, 5, 80, 24));
    spin.frame = true;  // frame width 2
    // The whole box for both buttons; the text field inside the frame, two
    // pixels higher.
    EXPECT_EQ(style->subControlRect(S::CC_SpinBox, &spin, S::SC_SpinBoxUp), spin.rect);
    EXPECT_EQ(style->subControlRect(S::CC_SpinBox, &spin, S::SC_SpinBoxDown), spin.rect);
    EXPECT_EQ(style->subControlRect(S::CC_SpinBox, &spin, S::SC_SpinBoxFrame), spin.rect);
    // Left and right are inset by the frame width (10 + 2, 89 − 2) and so is the bottom (28 − 2),
    // while the top lands at 5, the frame inset less two.
    EXPECT_EQ(style->subControlRect(S::CC_SpinBox, &spin, S::SC_SpinBoxEditField), edges(12, 5, 87, 26));
    spin.frame = false;  // frame width 1
    // With frame width 1 the same rule gives 11 and 88 sideways, 5 + 1 − 2 = 4 on top and 28 − 1 =
    // 27 below, so the field now reaches one pixel above the box.
    EXPECT_EQ(style->subControlRect(S::CC_SpinBox, &spin, S::SC_SpinBoxEditField), edges(11, 4, 88, 27));
}

TEST_F(ModernTest, SpinBoxPartsWithTheDownArrow)
{
    auto* style = installModern(1.5);
    QWidget widget;
    // The down-arrow layout is read from this widget's property, so every call that should see the
    // arrow passes the widget; the first test, called without one, gets the whole box for both
    // buttons.
    widget.setProperty(Property::SpinBoxDownArrow, true);
    auto spin = optionOn<QStyleOptionSpinBox>(QRect(10, 5, 80, 24));
    spin.frame = true;
    // T(16) = 24: the arrow's square starts at 89 − 24 − 2 − 10 + 2 = 55,
    // in the box's own coordinates, as high as the box.
    EXPECT_EQ(style->subControlRect(S::CC_SpinBox, &spin, S::SC_SpinBoxUp, &widget), QRect());
    // Only the down button gets a rectangle; the up button is empty.
    EXPECT_EQ(style->subControlRect(S::CC_SpinBox, &spin, S::SC_SpinBoxDown, &widget), QRect(55, 0, 24, 24));
    // The field ends at 63, two pixels before the arrow's square once that square is moved into
    // the option's coordinates (10 + 55 − 2); top and bottom follow the frame-width-2 rule of the
    // first test.
    EXPECT_EQ(style->subControlRect(S::CC_SpinBox, &spin, S::SC_SpinBoxEditField, &widget), edges(18, 5, 63, 26));
    EXPECT_EQ(style->subControlRect(S::CC_SpinBox, &spin, S::SC_SpinBoxFrame, &widget), spin.rect);
    spin.direction = Qt::RightToLeft;
    // Right to left, the field is mirrored within 10..89, each x becoming 99 − x: 18..63 turns
    // into 36..81.
    EXPECT_EQ(style->subControlRect(S::CC_SpinBox, &spin, S::SC_SpinBoxEditField, &widget), edges(36, 5, 81, 26));
}

TEST_F(ModernTest, SpinBoxHitTestGivesTheTextFieldWhatIsNotAButton)
{
    auto* style = installModern();
    auto spin = optionOn<QStyleOptionSpinBox>(QRect(0, 0, 80, 24));
    // Every sub-control is enabled, so the hit test may return any part.
    spin.subControls = S::SC_All;
    // The corners, the centre and a frame pixel all count as the text field, since without the
    // arrow property there is no button to hit.
    for (QPoint point : {QPoint(0, 0), QPoint(40, 12), QPoint(79, 23), QPoint(1, 12)})
        EXPECT_EQ(style->hitTestComplexControl(S::CC_SpinBox, &spin, point), S::SC_SpinBoxEditField)
            << point.x() << "," << point.y();
    // x = 80 is one past the 80-pixel box, so nothing is hit.
    EXPECT_EQ(style->hitTestComplexControl(S::CC_SpinBox, &spin, QPoint(80, 12)), S::SC_None);

    QWidget arrow;
    arrow.setProperty(Property::SpinBoxDownArrow, true);
    // The box lies at the origin, so the rectangle returned in the box's own coordinates serves
    // unchanged as a point source for the hit test.
    const QRect down = style->subControlRect(S::CC_SpinBox, &spin, S::SC_SpinBoxDown, &arrow);
    EXPECT_EQ(style->hitTestComplexControl(S::CC_SpinBox, &spin, down.center(), &arrow), S::SC_SpinBoxDown);
    // A point near the left edge, far from the arrow on the right, still goes to the text field
    // when the arrow is present.
    EXPECT_EQ(style->hitTestComplexControl(S::CC_SpinBox, &spin, QPoint(2, 12), &arrow), S::SC_SpinBoxEditField);
}

TEST_F(ModernTest, ClickOnASpinBoxFrameDoesNotStep)
{
    installModern();
    QSpinBox spin;
    spin.setRange(0, 100);
    spin.setValue(50);
    spin.resize(80, 24);
    // Showing the box polishes it with the installed style before the clicks are sent.
    spin.show();
    // Two points on the frame and one near the right edge; each press and release is delivered
    // synchronously with sendEvent.
    for (QPoint point : {QPoint(1, 1), QPoint(78, 12), QPoint(40, 22)}) {
        QMouseEvent press(QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&spin, &press);
        QCoreApplication::sendEvent(&spin, &release);
    }
    // A value still at 50 means none of the six events counted as a step.
    EXPECT_EQ(spin.value(), 50);
}

// ---------------------------------------------------------------------------
// Combo boxes.

TEST_F(ModernTest, ComboBoxParts)
{
    auto* style = installModern(1.5);
    auto combo = optionOn<QStyleOptionComboBox>(QRect(10, 5, 100, 24));
    // The box spans 10..109 by 5..28: the arrow is S(16) = 24 wide (85..108) and S(1) = 2 in from
    // top and bottom (7 and 26). The frame width is asked from the style, so the edit-field
    // expectation follows whatever width it reports.
    const int f = style->pixelMetric(S::PM_DefaultFrameWidth, &combo);
    // S(16) = 24, S(1) = 2 at 1.5.
    EXPECT_EQ(style->subControlRect(S::CC_ComboBox, &combo, S::SC_ComboBoxArrow), edges(85, 7, 108, 26));
    // The edit field runs from the frame inset to x 85, the arrow's first column.
    EXPECT_EQ(style->subControlRect(S::CC_ComboBox, &combo, S::SC_ComboBoxEditField),
              edges(10 + f, 5 + f, 85, 28 - f));
    EXPECT_EQ(style->subControlRect(S::CC_ComboBox, &combo, S::SC_ComboBoxFrame), combo.rect);
    combo.direction = Qt::RightToLeft;
    // Right to left, the arrow is mirrored within 10..109, each x becoming 119 − x: 85..108 turns
    // into 11..34.
    EXPECT_EQ(style->subControlRect(S::CC_ComboBox, &combo, S::SC_ComboBoxArrow), edges(11, 7, 34, 26));
}

// ---------------------------------------------------------------------------
// Scroll bars.

QStyleOptionSlider scrollBar(const QRect& rect, int minimum, int maximum, int page, int position)
{
    // Builds an enabled horizontal bar with every sub-control set and the slider's position equal
    // to its value, so the parts depend only on the numbers passed in.
    QStyleOptionSlider bar;
    bar.rect = rect;
    bar.state = S::State_Enabled | S::State_Horizontal;
    bar.orientation = Qt::Horizontal;
    bar.minimum = minimum;
    bar.maximum = maximum;
    bar.pageStep = page;
    bar.sliderPosition = bar.sliderValue = position;
    bar.subControls = S::SC_All;
    return bar;
}

// One row of the table below: a range, a page, a position and whether the bar is enabled, with the
// slider rectangle the style must return for a 200 x 12 bar.
struct ScrollCase {
    const char* name;
    int minimum, maximum, page, position;
    bool enabled;
    QRect slider;
};

// Lets googletest print a failing case by its name instead of its bytes.
void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }

// A horizontal bar of 200 x 12 at (0, 0).
const ScrollCase scrollCases[] = {
    // length 200 × 50 / (100 + 50) = 66; start 0.
    {"AtTheStart", 0, 100, 50, 0, true, edges(0, 1, 65, 10)},
    // start (200 − 66) × 50 / 100 = 67.
    {"Halfway", 0, 100, 50, 50, true, edges(67, 1, 132, 10)},
    {"AtTheEnd", 0, 100, 50, 100, true, edges(134, 1, 199, 10)},
    // A short page gives the shortest slider, 25.
    {"ShortestSlider", 0, 10000, 1, 0, true, edges(0, 1, 24, 10)},
    // A huge range gives the shortest slider without overflowing.
    {"HugeRange", 0, 2000000000, 1000000000, 1000000000, true, edges(87, 1, 111, 10)},
    {"WholeRange", -2147483647 - 1, 2147483647, 2147483647, 0, true, edges(87, 1, 111, 10)},
    // Nothing to scroll: the slider fills the bar.
    {"NothingToScroll", 5, 5, 10, 5, true, edges(0, 1, 199, 10)},
    {"Disabled", 0, 100, 50, 0, false, QRect()},
};

// Adds googletest's parameter access to the Modern fixture so the TEST_P below runs once per entry
// of scrollCases.
class ModernScrollBarParts : public ModernTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ModernScrollBarParts, SliderAndPages)
{
    const ScrollCase& c = GetParam();
    auto* style = installModern();
    // In every enabled case the slider keeps one pixel off the top and bottom of the 12-pixel bar
    // (rows 1..10). HugeRange and WholeRange both put the 25-pixel slider at 87, (200 − 25) × one
    // half, their positions lying halfway or nearly so.
    auto bar = scrollBar(QRect(0, 0, 200, 12), c.minimum, c.maximum, c.page, c.position);
    if (!c.enabled)
        bar.state &= ~S::State_Enabled;
    const QRect slider = style->subControlRect(S::CC_ScrollBar, &bar, S::SC_ScrollBarSlider);
    EXPECT_EQ(slider, c.slider);
    // Neither line button has a rectangle in any case, which is why the groove below can be the
    // whole bar.
    EXPECT_EQ(style->subControlRect(S::CC_ScrollBar, &bar, S::SC_ScrollBarAddLine), QRect());
    EXPECT_EQ(style->subControlRect(S::CC_ScrollBar, &bar, S::SC_ScrollBarSubLine), QRect());
    EXPECT_EQ(style->subControlRect(S::CC_ScrollBar, &bar, S::SC_ScrollBarGroove), bar.rect);
    // A disabled bar has no slider to split the pages around, so the pixel walk runs only for
    // enabled ones.
    if (!c.enabled)
        return;
    // Every pixel along the bar is a page or the slider: the ends are not
    // dead.
    for (int x = 0; x < 200; ++x) {
        // y = 6 is mid-bar.
        const S::SubControl hit = style->hitTestComplexControl(S::CC_ScrollBar, &bar, QPoint(x, 6));
        // Pixels before the slider's first column page back, those after its last column page
        // forward, and the rest are the slider, so x = 0 and x = 199 must hit something too.
        const S::SubControl expected = x < slider.left()    ? S::SC_ScrollBarSubPage
                                       : x > slider.right() ? S::SC_ScrollBarAddPage
                                                            : S::SC_ScrollBarSlider;
        // ASSERT stops at the first wrong pixel instead of reporting up to 200 failures.
        ASSERT_EQ(hit, expected) << "x " << x;
    }
}

// Each instance is named after its case, so a failure reads as
// Ranges/ModernScrollBarParts.SliderAndPages/Halfway.
INSTANTIATE_TEST_SUITE_P(Ranges, ModernScrollBarParts, ::testing::ValuesIn(scrollCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModernTest, VerticalAndMirroredScrollBars)
{
    auto* style = installModern();
    // Same numbers as the Halfway case, with the 200 pixels running downwards.
    auto bar = scrollBar(QRect(0, 0, 12, 200), 0, 100, 50, 50);
    bar.orientation = Qt::Vertical;
    // The slider is 66 long at 67..132 and one pixel in from each side of the 12-wide bar.
    EXPECT_EQ(style->subControlRect(S::CC_ScrollBar, &bar, S::SC_ScrollBarSlider), edges(1, 67, 10, 132));
    // The pages take the full thickness and meet the slider without overlap: sub page 0..66, add
    // page 133..199.
    EXPECT_EQ(style->subControlRect(S::CC_ScrollBar, &bar, S::SC_ScrollBarSubPage), edges(0, 0, 11, 66));
    EXPECT_EQ(style->subControlRect(S::CC_ScrollBar, &bar, S::SC_ScrollBarAddPage), edges(0, 133, 11, 199));

    auto mirrored = scrollBar(QRect(0, 0, 200, 12), 0, 100, 50, 0);
    // Position 0 in a mirrored bar puts the slider at the right end, 134..199 as in AtTheEnd, so
    // the add page lies to its left.
    mirrored.direction = Qt::RightToLeft;
    EXPECT_EQ(style->subControlRect(S::CC_ScrollBar, &mirrored, S::SC_ScrollBarSlider), edges(134, 1, 199, 10));
    EXPECT_EQ(style->subControlRect(S::CC_ScrollBar, &mirrored, S::SC_ScrollBarAddPage), edges(0, 0, 133, 11));
}

TEST_F(ModernTest, ScrollBarWidgetPagesFromItsEnds)
{
    installModern();
    QScrollBar bar(Qt::Horizontal);
    bar.setRange(0, 100);
    bar.setPageStep(50);
    // At value 50 the slider covers 67..132, so x = 2 and x = 197 both land in pages.
    bar.setValue(50);
    bar.resize(200, 12);
    bar.show();
    // A click near either end pages towards it.
    for (const auto& [x, value] : {std::pair{2, 0}, std::pair{197, 100}}) {
        // Resetting before each click makes each one page once from 50: down by the page step to
        // 0, or up to 100.
        bar.setValue(50);
        QMouseEvent press(QEvent::MouseButtonPress, QPoint(x, 6), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, QPoint(x, 6), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&bar, &press);
        QCoreApplication::sendEvent(&bar, &release);
        EXPECT_EQ(bar.value(), value) << "x " << x;
    }
}

// ---------------------------------------------------------------------------
// Sliders.

TEST_F(ModernTest, SliderParts)
{
    auto* style = installModern();
    // The slider spans x 10..109 and y 20..49.
    auto slider = optionOn<QStyleOptionSlider>(QRect(10, 20, 100, 30));
    slider.orientation = Qt::Horizontal;
    slider.minimum = 0;
    slider.maximum = 88;
    slider.sliderPosition = 44;
    // Groove T(15) thick; handle T(13) square, (15 − 13) / 2 = 1 in; its
    // left edge runs over the 100 − 13 = 87 pixels available.
    EXPECT_EQ(style->pixelMetric(S::PM_SliderSpaceAvailable, &slider), 87);
    // The groove takes the full width and the top 15 rows, 20..34.
    EXPECT_EQ(style->subControlRect(S::CC_Slider, &slider, S::SC_SliderGroove), edges(10, 20, 109, 34));
    // The handle's left edge is 10 plus 44 of 88 over 87 pixels: 43.5, taken as 44, giving 54; it
    // sits one row in, at 21.
    EXPECT_EQ(style->subControlRect(S::CC_Slider, &slider, S::SC_SliderHandle), QRect(54, 21, 13, 13));
    // At both ends the handle stays inside the groove.
    slider.sliderPosition = 88;
    // At the maximum the left edge is 10 + 87 = 97 and the right edge 109, the groove's last
    // column.
    EXPECT_EQ(style->subControlRect(S::CC_Slider, &slider, S::SC_SliderHandle), edges(97, 21, 109, 33));
    slider.sliderPosition = 0;
    EXPECT_EQ(style->subControlRect(S::CC_Slider, &slider, S::SC_SliderHandle), edges(10, 21, 22, 33));
    slider.orientation = Qt::Vertical;
    slider.rect = QRect(10, 20, 30, 100);
    EXPECT_EQ(style->subControlRect(S::CC_Slider, &slider, S::SC_SliderGroove), edges(10, 20, 24, 119));
    // Position 0 is at the top when vertical, so the handle starts at y 20, one column in at x 11.
    EXPECT_EQ(style->subControlRect(S::CC_Slider, &slider, S::SC_SliderHandle), QRect(11, 20, 13, 13));
    slider.upsideDown = true;
    // Upside down, position 0 goes to the bottom: the handle ends on the groove's last row, 119,
    // and starts at 107.
    EXPECT_EQ(style->subControlRect(S::CC_Slider, &slider, S::SC_SliderHandle), edges(11, 107, 23, 119));
}

} // namespace
} // namespace Norvo::GuiTest
