// The classic family's complex controls: where their parts lie at scales
// 1 and 1.5, which part a point hits, and how spin boxes, sliders and the
// glow are drawn.

#include "gui/norvo/complex_parts.h"
#include "gui/dock/main_window_item.h"
#include "gui/style_options.h"
#include "gui/widget_properties.h"
#include "tests/gui/norvo/norvo_fixture.h"

#include <QGroupBox>
#include <QLayoutItem>

namespace Norvo::GuiTest {
namespace {

using namespace Norvo::Style;
using Role = QPalette::ColorRole;
using S = QStyle;

// Names the classic-family fixture for the complex-control tests.
class ComplexControls : public NorvoTest {};

// As in the Modern tests, a rectangle from inclusive corners.
QRect edges(int left, int top, int right, int bottom) { return QRect(QPoint(left, top), QPoint(right, bottom)); }

TEST_F(ComplexControls, SpinBoxParts)
{
    // One layout per case: scale, direction, whether buttons are shown, and the expected edit
    // field and buttons.
    struct Case {
        double scale;
        Qt::LayoutDirection direction;
        bool buttons;
        QRect edit, up, down;
    } cases[] = {
        // b = T(18) made odd: 19 at 1, 27 at 1.5; f = T(1) = 1.
        {1.0, Qt::LeftToRight, true, edges(1, 1, 80, 23), edges(81, 0, 99, 11), edges(81, 12, 99, 24)},
        {1.0, Qt::RightToLeft, true, edges(19, 1, 98, 23), edges(0, 0, 18, 11), edges(0, 12, 18, 24)},
        {1.0, Qt::LeftToRight, false, edges(1, 1, 98, 23), QRect(), QRect()},
        {1.5, Qt::LeftToRight, true, edges(1, 1, 72, 23), edges(73, 0, 99, 11), edges(73, 12, 99, 24)},
        {1.5, Qt::RightToLeft, true, edges(27, 1, 98, 23), edges(0, 0, 26, 11), edges(0, 12, 26, 24)},
        {1.5, Qt::RightToLeft, false, edges(1, 1, 98, 23), QRect(), QRect()},
    };
    // For the 100 x 25 box at scale 1 the buttons take the last 19 columns, 81..99, up on rows
    // 0..11 and down on rows 12..24, so the odd row goes to the lower button; the field is inset f
    // = 1 on its left, top and bottom and ends at 80, right before the buttons.
    for (const Case& c : cases) {
        // Switches the look to the case's scale before the option is built.
        look(c.scale);
        QStyleOptionSpinBox spin;
        spin.rect = QRect(0, 0, 100, 25);
        spin.frame = true;
        spin.direction = c.direction;
        // NoButtons widens the field to the whole inside of the frame, 1..98, and empties both
        // buttons.
        spin.buttonSymbols = c.buttons ? QAbstractSpinBox::UpDownArrows : QAbstractSpinBox::NoButtons;
        EXPECT_EQ(spy->subControlRect(S::CC_SpinBox, &spin, S::SC_SpinBoxEditField), c.edit) << c.scale;
        EXPECT_EQ(spy->subControlRect(S::CC_SpinBox, &spin, S::SC_SpinBoxUp), c.up) << c.scale;
        EXPECT_EQ(spy->subControlRect(S::CC_SpinBox, &spin, S::SC_SpinBoxDown), c.down) << c.scale;
        EXPECT_EQ(spy->subControlRect(S::CC_SpinBox, &spin, S::SC_SpinBoxFrame), spin.rect) << c.scale;
        // The up button never overlaps the field; an empty button rectangle intersects nothing.
        EXPECT_FALSE(c.up.intersects(c.edit));
    }
}

TEST_F(ComplexControls, SpinBoxIsAsHighAsAButtonAndFitsFourDigits)
{
    for (double scale : {1.0, 1.5}) {
        look(scale);
        QStyleOptionSpinBox spin;
        spin.rect = QRect(0, 0, 100, 25);
        spin.frame = true;
        // The same made-odd width as above: 18 | 1 = 19 at scale 1, 27 | 1 = 27 at scale 1.5.
        const int b = int(18 * scale) | 1;
        // Insets of the edit field: f on the left, b on the right.
        const int digits = spin.fontMetrics.horizontalAdvance(QStringLiteral("1000")) + 1 + b + 2;
        // Small contents are widened to fit "1000", and the height is b whatever the contents'
        // height.
        EXPECT_EQ(spy->sizeFromContents(S::CT_SpinBox, &spin, QSize(5, 5)), QSize(std::max(digits, 5 + b + 2), b));
        // Wide contents need no widening: only the insets are added, 300 + 19 + 2 = 321 at scale
        // 1.
        EXPECT_EQ(spy->sizeFromContents(S::CT_SpinBox, &spin, QSize(300, 5)), QSize(300 + b + 2, b));
        QStyleOptionButton button;
        // Ties the spin box's height to a push button's for the same contents.
        EXPECT_EQ(spy->sizeFromContents(S::CT_SpinBox, &spin, QSize(5, 5)).height(),
                  spy->sizeFromContents(S::CT_PushButton, &button, QSize(5, 5)).height());
    }
}

TEST_F(ComplexControls, ComboBoxParts)
{
    struct Case {
        double scale;
        Qt::LayoutDirection direction;
        QRect edit, arrow;
    } cases[] = {
        // a = T(19) made odd: 19, 29; f = T(2): 2, 3.
        {1.0, Qt::LeftToRight, edges(2, 2, 98, 22), edges(101, 0, 119, 24)},
        {1.0, Qt::RightToLeft, edges(21, 2, 117, 22), edges(0, 0, 18, 24)},
        {1.5, Qt::LeftToRight, edges(3, 3, 87, 21), edges(91, 0, 119, 24)},
    };
    // For the 120 x 25 box at scale 1 the arrow takes 101..119 and the field runs from f = 2 to
    // 98, one pixel plus f before the arrow; at 1.5 the 29-wide arrow starts at 91 and the field
    // ends at 91 − 1 − 3 = 87. Right to left, the arrow moves to 0..18 and the field starts f past
    // it, at 21.
    for (const Case& c : cases) {
        look(c.scale);
        QStyleOptionComboBox combo;
        combo.rect = QRect(0, 0, 120, 25);
        combo.direction = c.direction;
        EXPECT_EQ(spy->subControlRect(S::CC_ComboBox, &combo, S::SC_ComboBoxEditField), c.edit) << c.scale;
        EXPECT_EQ(spy->subControlRect(S::CC_ComboBox, &combo, S::SC_ComboBoxArrow), c.arrow) << c.scale;
    }
}

// An enabled bar over 0..100 with a page of 20 and the slider at 30, its value equal to its
// position.
QStyleOptionSlider scrollBar(QRect rect, Qt::Orientation orientation)
{
    QStyleOptionSlider bar;
    bar.rect = rect;
    bar.orientation = orientation;
    bar.minimum = 0;
    bar.maximum = 100;
    bar.pageStep = 20;
    bar.sliderPosition = bar.sliderValue = 30;
    bar.state = S::State_Enabled;
    return bar;
}

// Along the axis: from, to of each part.
struct Span {
    // Both ends are inclusive, as edges takes them.
    int from, to;
};

TEST_F(ComplexControls, ScrollBarParts)
{
    // The order that the spans of each case follow.
    const S::SubControl parts[] = {S::SC_ScrollBarSubLine, S::SC_ScrollBarAddLine, S::SC_ScrollBarSubPage,
                                   S::SC_ScrollBarAddPage, S::SC_ScrollBarSlider,  S::SC_ScrollBarGroove};
    struct Case {
        const char* name;
        double scale;
        const char* shape;
        bool enabled;
        Span spans[6];  // in the order of parts; from > to for an empty rect
    } cases[] = {
        // Scale 1: e = 15, L = 170, s = 20 * 170 / 120 = 28, the slider at
        // 15 + 43 (30 of 100 over 142 pixels), pages split at 58 + 14.
        {"plain", 1.0, "", true, {{0, 14}, {185, 199}, {15, 71}, {72, 184}, {58, 85}, {15, 184}}},
        {"over", 1.0, "ScrollOver", true, {{0, 14}, {184, 199}, {15, 71}, {72, 183}, {58, 85}, {15, 184}}},
        {"disabled", 1.0, "", false, {{0, 14}, {185, 199}, {15, 99}, {100, 184}, {1, 0}, {15, 184}}},
        // Scale 1.5: e = 21, L = 158, s = 26 raised to 27, at 21 + 39.
        {"scaled", 1.5, "", true, {{0, 20}, {179, 199}, {21, 72}, {73, 178}, {60, 86}, {21, 178}}},
    };
    // In the plain case the line buttons take 0..14 and 185..199 and the groove 15..184; the pages
    // split at the slider's centre, 58 + 14 = 72, so each covers half the slider. ScrollOver moves
    // the add line one pixel in to 184 and ends the add page at 183, while the groove still ends
    // at 184. Disabled, there is no slider and the pages split at 15 + 170 / 2 = 100.
    for (const Case& c : cases) {
        look(c.scale);
        QWidget shaped;
        shaped.setProperty(Property::Shape, QString::fromLatin1(c.shape));
        for (Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
            const bool horizontal = orientation == Qt::Horizontal;
            // The thickness is asked for the shaped widget, so each case is checked at the extent
            // that shape gets.
            const int extent = spy->pixelMetric(S::PM_ScrollBarExtent, nullptr, &shaped);
            const QRect rect = horizontal ? QRect(0, 0, 200, extent) : QRect(0, 0, extent, 200);
            QStyleOptionSlider bar = scrollBar(rect, orientation);
            if (!c.enabled)
                bar.state = S::State_None;
            for (int i = 0; i < 6; ++i) {
                const Span& s = c.spans[i];
                // A span with from > to stands for an empty rectangle; any other span runs along
                // the bar across its whole thickness.
                const QRect expected = s.from > s.to ? QRect()
                                       : horizontal  ? edges(s.from, 0, s.to, extent - 1)
                                                     : edges(0, s.from, extent - 1, s.to);
                // The shaped widget is passed here too, so its Shape property applies to the parts
                // as well as to the extent.
                EXPECT_EQ(spy->subControlRect(S::CC_ScrollBar, &bar, parts[i], &shaped), expected)
                    << c.name << (horizontal ? " horizontal " : " vertical ") << "part " << i;
            }
        }
    }
    // Right to left, a horizontal bar is mirrored.
    look(1.0);
    QStyleOptionSlider bar = scrollBar(QRect(0, 0, 200, 15), Qt::Horizontal);
    bar.direction = Qt::RightToLeft;
    // Mirrored, the sub line moves to the right end, 185..199.
    EXPECT_EQ(spy->subControlRect(S::CC_ScrollBar, &bar, S::SC_ScrollBarSubLine), edges(185, 0, 199, 14));
    // The slider's 58..85 becomes 114..141.
    EXPECT_EQ(spy->subControlRect(S::CC_ScrollBar, &bar, S::SC_ScrollBarSlider), edges(199 - 85, 0, 199 - 58, 14));
}

TEST_F(ComplexControls, ScrollBarSliderSizeLimits)
{
    look(1.0);
    QStyleOptionSlider bar = scrollBar(QRect(0, 0, 200, 15), Qt::Horizontal);
    const auto slider = [&] { return spy->subControlRect(S::CC_ScrollBar, &bar, S::SC_ScrollBarSlider); };
    bar.maximum = bar.minimum = 0;  // the whole groove
    // An empty range gives the slider the whole 170-pixel groove.
    EXPECT_EQ(slider().width(), 170);
    bar.maximum = 100000;  // at least the minimum length
    // A page of 20 in 100020 would be well under a pixel, so the slider is held at 19.
    EXPECT_EQ(slider().width(), 19);
    bar.maximum = 0x7FFFFFFF;
    bar.pageStep = 0x7FFFFFFF;  // 64-bit products; a huge range takes the minimum
    EXPECT_EQ(slider().width(), 19);
    bar.minimum = 50;  // a range below nothing: the whole groove
    bar.maximum = 10;
    bar.pageStep = 0;
    // A minimum above the maximum counts as nothing to scroll, so the slider fills the groove
    // again.
    EXPECT_EQ(slider().width(), 170);
}

TEST_F(ComplexControls, SliderParts)
{
    struct Case {
        double scale;
        QSlider::TickPosition ticks;
        Qt::Orientation orientation;
        QRect groove, handle;
    } cases[] = {
        // Scale 1: t = 12, c = 6, k = 8, e = 1; the hint is 20 high, so the
        // slider is centred from top 10; the handle at 87 of 174.
        {1.0, QSlider::TicksAbove, Qt::Horizontal, edges(0, 22, 199, 27), edges(87, 21, 112, 28)},
        {1.0, QSlider::NoTicks, Qt::Horizontal, edges(0, 17, 199, 22), edges(87, 16, 112, 23)},
        {1.0, QSlider::TicksAbove, Qt::Vertical, edges(22, 0, 27, 199), edges(21, 87, 28, 112)},
        // Scale 1.5: t = 18, c = 9, k = 11, e = 1; hint 29, top 5; 81 of 161.
        {1.5, QSlider::TicksAbove, Qt::Horizontal, edges(0, 23, 199, 31), edges(81, 22, 119, 32)},
    };
    for (const Case& c : cases) {
        look(c.scale);
        QStyleOptionSlider slider;
        const bool horizontal = c.orientation == Qt::Horizontal;
        slider.rect = horizontal ? QRect(0, 0, 200, 40) : QRect(0, 0, 40, 200);
        slider.orientation = c.orientation;
        slider.tickPosition = c.ticks;
        slider.minimum = 0;
        slider.maximum = 10;
        slider.sliderPosition = 5;
        slider.direction = Qt::RightToLeft;  // never mirrored
        EXPECT_EQ(spy->subControlRect(S::CC_Slider, &slider, S::SC_SliderGroove), c.groove) << c.scale;
        // The handle reaches one pixel past the groove on each side: 87..112 by 21..28 at scale 1,
        // 81..119 by 22..32 at 1.5.
        EXPECT_EQ(spy->subControlRect(S::CC_Slider, &slider, S::SC_SliderHandle), c.handle) << c.scale;
    }
}

TEST_F(ComplexControls, CheckableGroupBoxParts)
{
    for (double scale : {1.0, 1.5}) {
        look(scale);
        // A real group box, whose font the bold title metrics below start from.
        QGroupBox widget;
        QStyleOptionGroupBox box;
        box.rect = QRect(0, 0, 200, 100);
        box.text = QStringLiteral("Options");
        box.textAlignment = Qt::AlignLeft;
        box.subControls = S::SC_GroupBoxCheckBox | S::SC_GroupBoxLabel | S::SC_GroupBoxFrame;
        // The title is measured in a bold copy of the widget's font, so the expectations follow
        // whatever font the platform gives.
        QFont bold = widget.font();
        bold.setWeight(QFont::Bold);
        const QFontMetrics metrics(bold);
        const int h = metrics.height();
        // Width of the text plus a trailing space, measured with mnemonics shown.
        const int w = metrics.size(Qt::TextShowMnemonic, box.text + QLatin1Char(' ')).width();
        QPixmap indicator;
        // The indicator's size comes from the skin pixmap; ASSERT stops the test if it cannot be
        // loaded.
        ASSERT_TRUE(spy->loadPixmap("skin/checkbox-normal.svg", indicator));
        const int i = indicator.width(), ih = indicator.height();
        // Qualifying the call with QCommonStyle:: skips virtual dispatch and takes the common
        // style's spacing rather than any override.
        const int c = spy->QCommonStyle::pixelMetric(S::PM_CheckBoxLabelSpacing) + i - 1;
        // The title starts 8 pixels in at scale 1 and 12 at 1.5.
        const int left = int(8 * scale);
        // The title row holds the indicator, the spacing and the text, and is one line of the bold
        // font high.
        const QRect title(left, 0, c + w, h);
        // The indicator sits at the title's left, centred on the line: (h − ih) / 2 from the top.
        EXPECT_EQ(spy->subControlRect(S::CC_GroupBox, &box, S::SC_GroupBoxCheckBox, &widget),
                  QRect(left, (h - ih) / 2, i, ih)) << scale;
        // The label starts c − 2 past the title's left edge and keeps its right edge.
        EXPECT_EQ(spy->subControlRect(S::CC_GroupBox, &box, S::SC_GroupBoxLabel, &widget),
                  title.adjusted(c - 2, 0, 0, 0)) << scale;
        // The frame starts halfway down the first text line; the contents sit f inside it, 2 at
        // scale 1 and 3 at 1.5.
        const int m = box.fontMetrics.height() / 2, f = int(2 * scale);
        EXPECT_EQ(spy->subControlRect(S::CC_GroupBox, &box, S::SC_GroupBoxFrame, &widget), edges(0, m, 199, 99));
        EXPECT_EQ(spy->subControlRect(S::CC_GroupBox, &box, S::SC_GroupBoxContents, &widget),
                  edges(f, m + f, 199 - f, 99 - f));

        box.direction = Qt::RightToLeft;
        // alignedRect with RightToLeft turns AlignLeft into right alignment, so the title's size
        // is placed against 199 − left.
        const QRect mirroredTitle = QStyle::alignedRect(Qt::RightToLeft, Qt::AlignLeft, title.size(),
                                                         edges(left, 0, 199 - left, h - 1));
        // Right to left, the indicator moves to the title's right end, starting i pixels before
        // its last column.
        EXPECT_EQ(spy->subControlRect(S::CC_GroupBox, &box, S::SC_GroupBoxCheckBox, &widget).left(),
                  mirroredTitle.right() - i);
        // The label then gives up c from its right instead of its left.
        EXPECT_EQ(spy->subControlRect(S::CC_GroupBox, &box, S::SC_GroupBoxLabel, &widget),
                  mirroredTitle.adjusted(0, 0, -c, 0));
    }
}

TEST_F(ComplexControls, HitTestsFindTheSliderFirst)
{
    look(1.0);
    QStyleOptionSlider bar = scrollBar(QRect(0, 0, 200, 15), Qt::Horizontal);
    // (70, 7) lies in the sub page (15..71) and in the slider (58..85).
    EXPECT_EQ(spy->hitTestComplexControl(S::CC_ScrollBar, &bar, QPoint(70, 7)), S::SC_ScrollBarSlider);
    // x = 20 lies only in the sub page, which starts at 15.
    EXPECT_EQ(spy->hitTestComplexControl(S::CC_ScrollBar, &bar, QPoint(20, 7)), S::SC_ScrollBarSubPage);
    EXPECT_EQ(spy->hitTestComplexControl(S::CC_ScrollBar, &bar, QPoint(100, 7)), S::SC_ScrollBarAddPage);
    // x = 3 is inside the sub line, 0..14.
    EXPECT_EQ(spy->hitTestComplexControl(S::CC_ScrollBar, &bar, QPoint(3, 7)), S::SC_ScrollBarSubLine);
    // x = 190 is inside the add line, 185..199.
    EXPECT_EQ(spy->hitTestComplexControl(S::CC_ScrollBar, &bar, QPoint(190, 7)), S::SC_ScrollBarAddLine);

    // Same geometry as SliderParts at scale 1 with ticks above: groove rows 22..27, handle 87..112
    // by 21..28.
    QStyleOptionSlider slider;
    slider.rect = QRect(0, 0, 200, 40);
    slider.orientation = Qt::Horizontal;
    slider.tickPosition = QSlider::TicksAbove;
    slider.maximum = 10;
    slider.sliderPosition = 5;
    // (90, 24) is inside the handle.
    EXPECT_EQ(spy->hitTestComplexControl(S::CC_Slider, &slider, QPoint(90, 24)), S::SC_SliderHandle);
    // (10, 24) is on the groove's rows but far from the handle.
    EXPECT_EQ(spy->hitTestComplexControl(S::CC_Slider, &slider, QPoint(10, 24)), S::SC_SliderGroove);
    // Row 2 is above the groove, in the tick area, and hits nothing.
    EXPECT_EQ(spy->hitTestComplexControl(S::CC_Slider, &slider, QPoint(10, 2)), S::SC_None);
}

// --- Drawing ---------------------------------------------------------------------

TEST_F(ComplexControls, SpinBoxButtonsAndArrows)
{
    look(1.0);
    auto spin = optionOn<QStyleOptionSpinBox>(QRect(0, 0, 100, 25));
    spin.frame = true;
    spin.subControls = S::SC_SpinBoxUp | S::SC_SpinBoxDown | S::SC_SpinBoxFrame;
    // Only the up button can step, so the down button is drawn in its disabled state.
    spin.stepEnabled = QAbstractSpinBox::StepUpEnabled;
    Canvas canvas(100, 25);
    spy->drawComplexControl(S::CC_SpinBox, &spin, canvas.painter());
    const QRgb back = code(Role::Shadow);
    // Up (81, 0)-(99, 11): centre (90, 5); tip at (90, 6), three lines down.
    const QRgb up = code(Role::BrightText);
    EXPECT_EQ(hex(canvas.at(90, 6)), hex(up));
    // The arrow widens by two pixels a row: one at the tip on row 6, three on row 7, five on row
    // 8.
    EXPECT_TRUE(canvas.all(QRect(89, 7, 3, 1), up));
    EXPECT_TRUE(canvas.all(QRect(88, 8, 5, 1), up));
    // The pixel left of the tip keeps the button face colour.
    EXPECT_EQ(hex(canvas.at(89, 6)), hex(back));
    EXPECT_EQ(hex(canvas.at(83, 3)), hex(back));
    // Down (81, 12)-(99, 24) cannot step: darker, with the disabled arrow
    // pointing down from (90, 18).
    const QRgb down = code(Role::BrightText, QPalette::Disabled);
    EXPECT_EQ(hex(canvas.at(90, 18)), hex(down));
    EXPECT_TRUE(canvas.all(QRect(88, 16, 5, 1), down));
    // The button that cannot step has its face darkened by 120.
    EXPECT_EQ(hex(canvas.at(83, 21)), hex(darker(back, 120)));
    // The edit field stays Base inside the outline.
    EXPECT_EQ(hex(canvas.at(40, 12)), hex(code(Role::Base)));
    // Column 0 is the outline.
    EXPECT_EQ(hex(canvas.at(0, 12)), hex(code(Role::Midlight)));
}

TEST_F(ComplexControls, ComboBoxArrowBox)
{
    look(1.0);
    // Hover is on, so the arrow and its box are drawn lightened by 110.
    auto combo = optionOn<QStyleOptionComboBox>(QRect(0, 0, 120, 25), S::State_Enabled | S::State_MouseOver);
    combo.subControls = S::SC_All;
    Canvas canvas(120, 25);
    spy->drawComplexControl(S::CC_ComboBox, &combo, canvas.painter());
    // Arrow box (101, 0)-(119, 24): centre (110, 12), tip (110, 14), four
    // lines up.
    const QRgb arrow = lighter(code(Role::BrightText), 110);
    EXPECT_EQ(hex(canvas.at(110, 14)), hex(arrow));
    // Widening by two a row from the tip on row 14: one pixel, then 3, 5, and 7 on row 11.
    EXPECT_TRUE(canvas.all(QRect(107, 11, 7, 1), arrow));
    EXPECT_EQ(hex(canvas.at(104, 4)), hex(lighter(code(Role::Shadow), 110)));
    EXPECT_EQ(hex(canvas.at(50, 12)), hex(code(Role::Base)));
}

TEST_F(ComplexControls, SliderTicksGrowFromNothing)
{
    look(1.0);
    auto slider = optionOn<QStyleOptionSlider>(QRect(0, 0, 200, 40));
    slider.orientation = Qt::Horizontal;
    slider.tickPosition = QSlider::TicksAbove;
    slider.tickInterval = 1;
    slider.minimum = 0;
    slider.maximum = 10;
    slider.subControls = S::SC_SliderTickmarks;
    Canvas canvas(200, 40);
    spy->drawComplexControl(S::CC_Slider, &slider, canvas.painter());
    // Groove top 22; ticks from row 19 up to 22 - 12 + k, k = (10 - v) * 9 / 10
    // cut, at x = 13 + position of v over 174.
    const QRgb tick = code(ExtendedRole::NavigatorTicks);
    const QRgb window = code(Role::Window);
    int columns = 0;
    for (int v = 0; v <= 10; ++v) {
        // Adding 5 before dividing by 10 rounds to nearest: v = 5 gives (870 + 5) / 10 = 87, so x
        // = 100.
        const int x = 13 + (v * 174 + 5) / 10;  // 174 / 10: 17 each, the rest shared out by rounding
        const double q = (10 - v) * 9 / 10.0;
        // For v = 5, q = 4.5, k = 4 and top = 14: rows 15..19 are full tick colour and row 14 is a
        // half mix.
        const int k = int(q), top = 10 + k;
        EXPECT_TRUE(canvas.all(QRect(x, top + 1, 1, 19 - top), tick)) << v;
        // The fraction of q sets how far the top pixel is mixed from Window towards the tick
        // colour.
        EXPECT_EQ(hex(canvas.at(x, top)), hex(mix(window, tick, int((q - k) * 100)))) << v;
        // Nothing is painted above a tick; that pixel keeps the canvas's sentinel.
        EXPECT_EQ(canvas.at(x, top - 1), sentinel) << v;
        ++columns;
    }
    EXPECT_EQ(columns, 11);
    // The tick at the minimum is a single point.
    EXPECT_EQ(canvas.at(13, 18), sentinel);
    // Row 19 is the only tick pixel at x = 13.
    EXPECT_EQ(hex(canvas.at(13, 19)), hex(tick));
}

TEST_F(ComplexControls, SliderWithAnEmptyRange)
{
    look(1.0);
    auto slider = optionOn<QStyleOptionSlider>(QRect(0, 0, 200, 40));
    slider.orientation = Qt::Horizontal;
    slider.tickPosition = QSlider::TicksBelow;
    // With the minimum equal to the maximum there is no range to spread ticks over.
    slider.minimum = slider.maximum = 4;
    slider.subControls = S::SC_All;
    Canvas canvas(200, 40);
    spy->drawComplexControl(S::CC_Slider, &slider, canvas.painter());
    // One tick of full length at the start, below the groove (22 + 5 = 27):
    // 30 .. 27 + 12.
    EXPECT_TRUE(canvas.all(QRect(13, 30, 1, 10), code(ExtendedRole::NavigatorTicks)));
    // The row just above the tick is left untouched.
    EXPECT_EQ(canvas.at(13, 29), sentinel);
}

TEST_F(ComplexControls, GradientSliderGroove)
{
    look(1.0);
    GradientSliderOption slider;
    slider.rect = QRect(0, 0, 200, 40);
    slider.palette = fixturePalette();
    slider.state = S::State_Enabled;
    slider.orientation = Qt::Horizontal;
    slider.subControls = S::SC_SliderGroove;
    // The groove is filled with the brush set on this option.
    slider.groove = QBrush(QColor(9, 8, 7));
    Canvas canvas(200, 40);
    spy->drawComplexControl(S::CC_Slider, &slider, canvas.painter());
    // No ticks: groove (0, 17)-(199, 22).
    EXPECT_EQ(canvas.at(100, 19), qRgb(9, 8, 7));
    // A fully transparent groove brush falls back to the Button colour.
    slider.groove = QBrush(Qt::transparent);
    Canvas plain(200, 40);
    spy->drawComplexControl(S::CC_Slider, &slider, plain.painter());
    EXPECT_EQ(hex(plain.at(100, 19)), hex(code(Role::Button)));
}

// --- The glow ---------------------------------------------------------------------

TEST(Glow, AlphaFromTheDistanceToTheText)
{
    // The solid dot goes at (7, 7), the centre, so every probe up to 7 pixels off stays inside the
    // image.
    QImage text(15, 15, QImage::Format_ARGB32);
    text.fill(Qt::transparent);
    text.setPixel(7, 7, qRgba(0, 0, 0, 255));
    text.setPixel(0, 0, qRgba(0, 0, 0, 20));  // not solid enough to glow
    const QImage glow = glowImage(text, 5, QColor(10, 20, 30));
    // alpha = round((1 - |0.5 - d / 6| * 2)^2 * 128) for d^2 < 36.
    struct Probe {
        int dx, dy, alpha;
    } probes[] = {
        {0, 0, 0},    // the text itself
        {1, 0, 14},   // d = 1/6: s = 2/3
        {2, 0, 57},   // s = 1/3: 56.9
        {3, 0, 128},  // halfway: s = 0
        {0, -3, 128}, {4, 0, 57}, {5, 0, 14},
        {5, 1, 12},   // d^2 = 26: 11.5
        {4, 4, 2},    // d^2 = 32: 1.7
        {5, 4, 0},    // d^2 = 41: beyond
        {6, 0, 0},    // beyond the radius
    };
    // Each probe is an offset from the solid dot.
    for (const Probe& p : probes) {
        const QRgb pixel = glow.pixel(7 + p.dx, 7 + p.dy);
        EXPECT_EQ(qAlpha(pixel), p.alpha) << p.dx << "," << p.dy;
        // Colour is checked only where the glow is visible, since a fully transparent pixel may
        // carry any colour.
        if (p.alpha > 0) {
            EXPECT_EQ(qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel)), qRgb(10, 20, 30));
        }
    }
    // (0, 1) is next to the faint dot and far beyond the solid one (d^2 = 49 + 36 = 85), so zero
    // alpha there shows the faint dot casts no glow.
    EXPECT_EQ(qAlpha(glow.pixel(0, 1)), 0);
}

TEST_F(ComplexControls, GlowOnlyBehindAHoveredTextButton)
{
    look(1.0);
    QWidget button;
    button.setProperty(Property::Shape, QStringLiteral("None"));
    auto option = optionOn<QStyleOptionToolButton>(QRect(10, 10, 80, 30), S::State_Enabled | S::State_MouseOver);
    option.toolButtonStyle = Qt::ToolButtonTextOnly;
    option.text = QStringLiteral("Go");
    spy->drawText = true;
    Canvas hovered(100, 50);
    spy->drawComplexControl(S::CC_ToolButton, &option, hovered.painter(), &button);
    // The same option without State_MouseOver, drawn on a fresh canvas as the baseline.
    option.state = S::State_Enabled;
    Canvas plain(100, 50);
    spy->drawComplexControl(S::CC_ToolButton, &option, plain.painter(), &button);
    // Hovered, BrightText (green 32) at most half opaque over the sentinel
    // (green 0) surrounds the text.
    int halo = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) {
            const QRgb p = hovered.at(x, y);
            // Only pixels the plain draw left untouched but the hovered draw changed count as
            // halo.
            if (plain.at(x, y) != sentinel || p == sentinel)
                continue;
            ++halo;
            EXPECT_LE(qGreen(p), 17) << x << "," << y;
            EXPECT_GE(qBlue(p), 200) << x << "," << y;
        }
    EXPECT_GT(halo, 20);
}

// --- Dock separators ----------------------------------------------------------------

TEST_F(ComplexControls, DockSeparatorsAlongTheStoredRectangles)
{
    look(1.0);
    QWidget window;
    QWidget* margined = new QWidget(&window);
    // A left and a bottom margin on the widget in the left-right list; the widget in the
    // top-bottom list has none.
    margined->setContentsMargins(1, 0, 0, 1);
    QWidget* plain = new QWidget(&window);
    window.show();
    // Each item's stored rectangle is what its separator lines are drawn along.
    GUI::MainWindowItem leftItem(margined);
    leftItem.setStoredRect(edges(2, 2, 20, 30));
    GUI::MainWindowItem topItem(plain);
    topItem.setStoredRect(edges(30, 2, 60, 10));
    DockSeparatorOption docks;
    docks.rect = QRect(0, 0, 70, 40);
    docks.palette = fixturePalette();
    docks.leftRightItems = {&leftItem};
    docks.topBottomItems = {&topItem};
    Canvas canvas(70, 40);
    // The dock-separator option is drawn as custom complex control 3.
    spy->drawComplexControl(S::ComplexControl(S::CC_CustomBase + 3), &docks, canvas.painter());
    const QRgb line = code(Role::Midlight);
    // For the left-right item the top and bottom lines are drawn, and of its sides only the left,
    // where its widget has a margin.
    EXPECT_TRUE(canvas.all(edges(2, 2, 20, 2), line));    // top
    EXPECT_TRUE(canvas.all(edges(2, 30, 20, 30), line));  // bottom
    EXPECT_TRUE(canvas.all(edges(2, 2, 2, 30), line));    // left: a left margin
    EXPECT_EQ(canvas.at(20, 15), sentinel);               // no right margin
    // For the top-bottom item both sides are drawn, while the top, where its widget has no margin,
    // is not.
    EXPECT_TRUE(canvas.all(edges(30, 2, 30, 10), line));  // left and right
    EXPECT_TRUE(canvas.all(edges(60, 2, 60, 10), line));
    EXPECT_EQ(canvas.at(45, 2), sentinel);  // no top margin
}

} // namespace
} // namespace Norvo::GuiTest
