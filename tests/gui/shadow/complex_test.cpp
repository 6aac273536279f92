// The shadowed look's complex controls: the spin box's inner shadow by the
// application style and its frames, combo-box colours, scroll-bar edges,
// slider grooves, tool buttons and the library's own complex controls.

#include "gui/dock/main_window_item.h"
#include "gui/style_options.h"
#include "gui/widget_properties.h"
#include "tests/gui/harness/message_log.h"
#include "tests/gui/shadow/shadow_fixture.h"

#include <QToolButton>

namespace Norvo::GuiTest {
namespace {

using namespace Norvo::Style;
using R = ExtendedRole;
using St = QStyle::StateFlag;

// A pixel of the 2-pixel band above the inner field, near the top right,
// where the shadow is at its darkest: the box colour under black of the
// shadow's opacity.
QRgb shadowProbe(QStyle* style, QStyle::State state, const QWidget* widget = nullptr)
{
    Canvas canvas(60, 24);
    const auto spin = optionOn<QStyleOptionSpinBox>(QRect(0, 0, 60, 24), state);
    style->drawComplexControl(QStyle::CC_SpinBox, &spin, canvas.painter(), widget);
    return canvas.at(50, 2);
}

TEST_F(ShadowTest, TheSpinBoxShadowFollowsTheApplicationStyle)
{
    // At the darkest shadow pixel the dark, mid and light looks darken the box colour by 0.2, 0.1
    // and 0.05 black.
    const QRgb box = code(R::ComboboxNormalColor);
    EXPECT_TRUE(near(shadowProbe(look<ModernDarkShadow>(), St::State_Enabled), underBlack(box, 0.2)));
    EXPECT_TRUE(near(shadowProbe(look<ModernMidShadow>(), St::State_Enabled), underBlack(box, 0.1)));
    EXPECT_TRUE(near(shadowProbe(look<ModernLightShadow>(), St::State_Enabled), underBlack(box, 0.05)));

    // A style that is not the application's uses the application's opacity.
    look<ModernLightShadow>();
    // The light look is now the application's, so this separate mid style darkens its own box
    // colour by the light look's 0.05, not its own 0.1.
    ModernMidShadow mid;
    Canvas canvas(60, 24);
    auto spin = optionOn<QStyleOptionSpinBox>(QRect(0, 0, 60, 24));
    mid.drawComplexControl(QStyle::CC_SpinBox, &spin, canvas.painter());
    const QColor own = lookupExtendedColor(*mid.extendedPalette(), R::ComboboxNormalColor, QColor());
    EXPECT_TRUE(near(canvas.at(50, 2), underBlack(own.rgb(), 0.05))) << hex(canvas.at(50, 2)).toStdString();
}

// Hovering removes the shadow: the probe pixel is the plain hovered colour and the top edge takes
// the keyboard-focus colour. Without State_Enabled, hovering is ignored and the resting shadow of
// 0.2 returns.
TEST_F(ShadowTest, AHoveredSpinBoxHasNoShadowAndAFocusColouredFrame)
{
    auto* style = look();
    Canvas canvas(60, 24);
    const auto spin = optionOn<QStyleOptionSpinBox>(QRect(0, 0, 60, 24), St::State_Enabled | St::State_MouseOver);
    style->drawComplexControl(QStyle::CC_SpinBox, &spin, canvas.painter());
    EXPECT_EQ(hex(canvas.at(50, 2)), hex(code(R::ComboboxHoveredColor)));
    EXPECT_EQ(hex(canvas.at(30, 0)), hex(code(R::OnKeyBoardFocusColor)));
    // A disabled hovered one is not hot: the resting frame and shadow.
    EXPECT_TRUE(near(shadowProbe(style, St::State_MouseOver), underBlack(code(R::ComboboxNormalColor), 0.2)));
}

// The spin box frame turns to the combo-box frame colour when an ancestor is named "shortUI" (here
// the grandparent) or carries TopShortParams (here the parent). Without either, or with no widget,
// it keeps the spin box frame colour.
TEST_F(ShadowTest, SpinBoxFramesOfShortRowsAreComboBoxFrames)
{
    auto* style = look();
    QWidget row;
    QWidget inner(&row);
    QWidget spin(&inner);
    const auto option = optionOn<QStyleOptionSpinBox>(QRect(0, 0, 60, 24));
    const auto frameAt = [&](const QWidget* widget) {
        Canvas canvas(60, 24);
        style->drawComplexControl(QStyle::CC_SpinBox, &option, canvas.painter(), widget);
        // The left edge's middle, far from the shadow's top-right corner.
        return hex(canvas.at(0, 12));
    };
    EXPECT_EQ(frameAt(&spin), hex(code(R::SpinBoxFrameColor)));
    EXPECT_EQ(frameAt(nullptr), hex(code(R::SpinBoxFrameColor)));
    row.setObjectName("shortUI");
    EXPECT_EQ(frameAt(&spin), hex(code(R::ComboBoxFrameColor)));
    // The name is cleared so that only the property can cause the second change.
    row.setObjectName("");
    inner.setProperty(Property::TopShortParams, true);
    EXPECT_EQ(frameAt(&spin), hex(code(R::ComboBoxFrameColor)));
}

// A spin box too small for its frame casts no shadow: no gradient stop is
// computed from a zero width.
TEST_F(ShadowTest, TinySpinBoxesDrawWithoutComplaint)
{
    // Sizes of 1 and 2 pixels are drawn while the message log collects any warnings. No message at
    // all may appear.
    auto* style = look();
    MessageLog log;
    for (const QRect& rect : {QRect(0, 0, 1, 1), QRect(0, 0, 1, 24), QRect(0, 0, 24, 1), QRect(0, 0, 2, 2)}) {
        Canvas canvas(30, 30);
        const auto spin = optionOn<QStyleOptionSpinBox>(rect);
        style->drawComplexControl(QStyle::CC_SpinBox, &spin, canvas.painter());
    }
    EXPECT_TRUE(log.empty()) << log.text().toStdString();
}

// One combo-box drawing case: the state to draw, the fill and frame colour roles, and how many top
// rows form the frame.
struct ComboCase {
    const char* name;
    QStyle::State state;
    R fill;
    R frame;
    int frameWidth;
};

// Tests are named and printed by the case name alone.
void PrintTo(const ComboCase& c, std::ostream* os) { *os << c.name; }

// Focus without hover widens the resting frame to 2 rows. An enabled box that is hovered or
// pressed uses the hovered fill and the focus-coloured frame. A disabled pressed one uses the
// clicked fill but the resting frame.
const ComboCase comboCases[] = {
    {"normal", St::State_Enabled, R::ComboboxNormalColor, R::ComboBoxFrameColor, 1},
    {"focus_not_hot", St::State_Enabled | St::State_HasFocus, R::ComboboxNormalColor, R::ComboBoxFrameColor, 2},
    {"hot_without_focus", St::State_Enabled | St::State_MouseOver, R::ComboboxHoveredColor, R::OnKeyBoardFocusColor,
     1},
    {"pressed_is_hot", St::State_Enabled | St::State_Sunken, R::ComboboxHoveredColor, R::OnKeyBoardFocusColor, 1},
    {"disabled_sunken", St::State_Sunken, R::ComboboxClickedColor, R::ComboBoxFrameColor, 1},
};

class ComboBox : public ShadowTest, public ::testing::WithParamInterface<ComboCase> {};

// The fill is sampled mid-box, the frame across x 10 to 49 for frameWidth rows, and the row just
// below the frame must already be fill.
TEST_P(ComboBox, FillAndFrame)
{
    const ComboCase& c = GetParam();
    auto* style = look();
    Canvas canvas(80, 24);
    const auto combo = optionOn<QStyleOptionComboBox>(QRect(0, 0, 80, 24), c.state);
    style->drawComplexControl(QStyle::CC_ComboBox, &combo, canvas.painter());
    EXPECT_EQ(hex(canvas.at(20, 12)), hex(code(c.fill)));
    EXPECT_TRUE(canvas.all(QRect(10, 0, 40, c.frameWidth), code(c.frame)));
    EXPECT_EQ(hex(canvas.at(20, c.frameWidth)), hex(code(c.fill)));
}

// Case names become test names, so they use underscores instead of spaces.
INSTANTIATE_TEST_SUITE_P(Table, ComboBox, ::testing::ValuesIn(comboCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each case checks whether the given edge of a 60x14 groove is fully in Midlight. The top edge of
// a horizontal bar is drawn even with noDownBorder. Its bottom is dropped by noDownBorder unless
// the parent is named "viewSample". End columns appear only with drawScrollEndLines.
TEST_F(ShadowTest, ScrollBarEdges)
{
    auto* style = look();
    const struct {
        const char* name;
        Qt::Orientation orientation;
        const char* property;
        const char* parentName;
        QRect edge;
        bool drawn;
    } cases[] = {
        {"top always", Qt::Horizontal, "noDownBorder", "", QRect(0, 0, 60, 1), true},
        {"bottom", Qt::Horizontal, nullptr, "", QRect(0, 13, 60, 1), true},
        {"no bottom", Qt::Horizontal, "noDownBorder", "", QRect(0, 13, 60, 1), false},
        {"bottom of a view sample", Qt::Horizontal, "noDownBorder", "viewSample", QRect(0, 13, 60, 1), true},
        {"no horizontal ends", Qt::Horizontal, nullptr, "", QRect(0, 3, 1, 8), false},
        {"horizontal ends", Qt::Horizontal, "drawScrollEndLines", "", QRect(0, 3, 1, 8), true},
        {"left", Qt::Vertical, nullptr, "", QRect(0, 0, 1, 14), true},
        {"no left", Qt::Vertical, "noScrollLeftBorder", "", QRect(0, 0, 1, 14), false},
        {"no right", Qt::Vertical, "noScrollRightBorder", "", QRect(59, 0, 1, 14), false},
        {"only the end", Qt::Vertical, "OnlyEndBorder", "", QRect(10, 13, 40, 1), true},
        {"line dock", Qt::Horizontal, "LineDockScrollBar", "", QRect(0, 12, 60, 1), true},
    };
    for (const auto& c : cases) {
        QWidget parent;
        parent.setObjectName(c.parentName);
        QWidget bar(&parent);
        // A case with no property leaves the bar unmarked, so the default edges are tested.
        if (c.property)
            bar.setProperty(c.property, true);
        auto slider = optionOn<QStyleOptionSlider>(QRect(0, 0, 60, 14));
        slider.orientation = c.orientation;
        // Only the groove is drawn, so a handle cannot cover the edges being sampled.
        slider.subControls = QStyle::SC_ScrollBarGroove;
        Canvas canvas(60, 14);
        style->drawComplexControl(QStyle::CC_ScrollBar, &slider, canvas.painter(), &bar);
        EXPECT_EQ(canvas.all(c.edge, code(QPalette::Midlight)), c.drawn) << c.name;
    }
}

// With the value at 50 of 100, the groove left of the handle is in one colour, the part right of
// it in another, and the handle's centre in the handle colour.
TEST_F(ShadowTest, SliderGrooveInTwoColoursAroundTheHandle)
{
    auto* style = look();
    auto slider = optionOn<QStyleOptionSlider>(QRect(0, 0, 100, 15));
    slider.orientation = Qt::Horizontal;
    slider.minimum = 0;
    slider.maximum = 100;
    slider.sliderPosition = slider.sliderValue = 50;
    slider.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    Canvas canvas(100, 15);
    style->drawComplexControl(QStyle::CC_Slider, &slider, canvas.painter());
    // The band is 5 pixels high from (15 - 5) / 2 = 5: its middle row 7.
    EXPECT_EQ(hex(canvas.at(10, 7)), hex(code(R::SliderLeftColor)));
    EXPECT_EQ(hex(canvas.at(90, 7)), hex(code(R::SliderRightColor)));
    const QRect handle = style->subControlRect(QStyle::CC_Slider, &slider, QStyle::SC_SliderHandle);
    EXPECT_EQ(hex(canvas.at(handle.center().x(), handle.center().y())), hex(code(R::SliderHandleColor)));

    // A gradient groove replaces both, unless it is solid and transparent.
    GradientSliderOption gradient;
    // The copy gives the gradient option the same geometry and value as the plain slider, so only
    // the groove brush differs.
    static_cast<QStyleOptionSlider&>(gradient) = slider;
    gradient.version = 2;
    gradient.groove = QBrush(QColor(7, 8, 9));
    Canvas painted(100, 15);
    style->drawComplexControl(QStyle::CC_Slider, &gradient, painted.painter());
    EXPECT_EQ(hex(painted.at(10, 7)), hex(qRgb(7, 8, 9)));
    EXPECT_EQ(hex(painted.at(90, 7)), hex(qRgb(7, 8, 9)));
    // A solid transparent brush counts as no gradient, and the two plain colours return.
    gradient.groove = QBrush(Qt::transparent);
    Canvas plain(100, 15);
    style->drawComplexControl(QStyle::CC_Slider, &gradient, plain.painter());
    EXPECT_EQ(hex(plain.at(10, 7)), hex(code(R::SliderLeftColor)));
}

// With the RoundedToolButton shape, the label is never drawn: the style's record of drawn texts
// stays empty. The red icon sits in the middle and the corner mark at the bottom right. Adding
// focus changes no pixel, so no focus frame is drawn.
TEST_F(ShadowTest, ARoundedToolButtonDrawsNeitherTextNorFocusFrame)
{
    auto* style = look();
    QToolButton button;
    button.setProperty(Property::Shape, "RoundedToolButton");
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    auto tool = optionOn<QStyleOptionToolButton>(QRect(0, 0, 40, 40));
    tool.icon = QIcon(picture);
    tool.iconSize = QSize(16, 16);
    tool.text = QStringLiteral("Label");
    tool.toolButtonStyle = Qt::ToolButtonTextUnderIcon;
    tool.subControls = QStyle::SC_ToolButton;
    Canvas resting(40, 40);
    // Clearing the record first means texts() holds only what this draw produced.
    style->clear();
    style->drawComplexControl(QStyle::CC_ToolButton, &tool, resting.painter(), &button);
    EXPECT_TRUE(style->texts().isEmpty());
    EXPECT_EQ(hex(resting.at(20, 20)), hex(qRgb(255, 0, 0)));
    // The corner mark at the bottom right.
    EXPECT_EQ(hex(resting.at(37, 37)), hex(code(R::SliderArrow)));

    tool.state |= St::State_HasFocus;
    Canvas focused(40, 40);
    style->drawComplexControl(QStyle::CC_ToolButton, &tool, focused.painter(), &button);
    EXPECT_EQ(focused.image(), resting.image());
}

// A layout-position button shows its icon in a window-coloured box outlined
// in the combo-box frame colour, over the panel of its shape; the Modern
// look has no such box.
TEST_F(ShadowTest, APositionLayoutButtonFramesItsIcon)
{
    // For each of the four shapes, the midpoints of all four edges are in the combo-box frame
    // colour and the left strip inside them is window-coloured. The red icon stays centred on top.
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    auto tool = optionOn<QStyleOptionToolButton>(QRect(0, 0, 40, 40));
    tool.icon = QIcon(picture);
    tool.iconSize = QSize(16, 16);
    tool.toolButtonStyle = Qt::ToolButtonIconOnly;
    tool.subControls = QStyle::SC_ToolButton;
    auto* style = look();
    for (const char* shape : {"ToolType", "ToolButton", "None", "AboutButton"}) {
        QToolButton button;
        button.setProperty(Property::Shape, shape);
        button.setProperty(Property::PositionLayoutIcon, true);
        Canvas canvas(40, 40);
        style->drawComplexControl(QStyle::CC_ToolButton, &tool, canvas.painter(), &button);
        for (const QPoint edge : {QPoint(0, 20), QPoint(39, 20), QPoint(20, 0), QPoint(20, 39)})
            EXPECT_EQ(hex(canvas.at(edge.x(), edge.y())), hex(code(R::ComboBoxFrameColor))) << shape;
        EXPECT_TRUE(canvas.all(QRect(1, 1, 10, 38), code(QPalette::Window))) << shape;
        EXPECT_EQ(hex(canvas.at(20, 20)), hex(qRgb(255, 0, 0))) << shape;
    }

    // In the Modern look the same button leaves its left ten columns unpainted.
    auto* modern = look<ModernStyle>();
    QToolButton button;
    button.setProperty(Property::Shape, "None");
    button.setProperty(Property::PositionLayoutIcon, true);
    Canvas canvas(40, 40);
    modern->drawComplexControl(QStyle::CC_ToolButton, &tool, canvas.painter(), &button);
    EXPECT_TRUE(canvas.untouched(QRect(0, 0, 10, 40)));
    EXPECT_EQ(hex(canvas.at(20, 20)), hex(qRgb(255, 0, 0)));
}

// ---------------------------------------------------------------------------
// The library's own complex controls.

TEST_F(ShadowTest, DockSeparatorsReadShorterListsAsNone)
{
    // The left widget has side margins and the top one only a top margin. The left-right list
    // repeats one item three times while the inner list has a single entry, and the first
    // top-bottom entry is null. The expected lines are the item's two sides, one inner line and
    // only the top line of the top item.
    auto* style = look();
    QWidget window;
    QWidget left(&window), top(&window);
    window.show();
    left.setContentsMargins(1, 0, 1, 0);
    top.setContentsMargins(0, 1, 0, 0);
    GUI::MainWindowItem leftItem(&left), innerItem(&left), topItem(&top);
    leftItem.setStoredRect(QRect(QPoint(10, 10), QPoint(20, 40)));
    innerItem.setStoredRect(QRect(QPoint(30, 10), QPoint(35, 40)));
    topItem.setStoredRect(QRect(QPoint(5, 50), QPoint(45, 55)));
    DockSeparatorOption docks;
    docks.rect = QRect(0, 0, 60, 60);
    docks.palette = fixturePalette();
    docks.leftRightItems = {&leftItem, &leftItem, &leftItem};
    docks.leftRightInnerItems = {&innerItem};  // shorter: none past its end
    docks.topBottomItems = {nullptr, &topItem};
    Canvas canvas(60, 60);
    style->drawComplexControl(QStyle::ComplexControl(QStyle::CC_CustomBase + 3), &docks, canvas.painter());
    const QRgb line = code(QPalette::Midlight);
    EXPECT_TRUE(canvas.all(QRect(QPoint(10, 9), QPoint(10, 40)), line));
    EXPECT_TRUE(canvas.all(QRect(QPoint(20, 9), QPoint(20, 40)), line));
    EXPECT_TRUE(canvas.all(QRect(QPoint(30, 9), QPoint(30, 41)), line));
    EXPECT_TRUE(canvas.all(QRect(QPoint(5, 50), QPoint(45, 50)), line));
    EXPECT_TRUE(canvas.untouched(QRect(QPoint(5, 55), QPoint(45, 55))));  // no bottom margin
}

// Only a widget with the LUT property gets a title band. Without it the sample at row 10 is the
// real tab background. With it, row 10 is the tab background, row 25 is the frame colour and row
// 40 is the real background again.
TEST_F(ShadowTest, AFloatingDockFrameWithoutLutHasNoTitleBand)
{
    auto* style = look();
    QWidget plain, lut;
    lut.setProperty("LUT", true);
    QStyleOptionComplex frame;
    frame.rect = QRect(0, 0, 80, 60);
    frame.palette = fixturePalette();
    // Each call draws on its own new canvas, so the two results cannot mix.
    const auto draw = [&](const QWidget* widget) {
        auto canvas = std::make_unique<Canvas>(80, 60);
        style->drawComplexControl(QStyle::ComplexControl(QStyle::CC_CustomBase + 5), &frame, canvas->painter(),
                                  widget);
        return canvas;
    };
    const auto withoutBand = draw(&plain);
    EXPECT_EQ(hex(withoutBand->at(40, 10)), hex(code(R::TabRealBackgroundColor)));
    const auto withBand = draw(&lut);
    EXPECT_EQ(hex(withBand->at(40, 10)), hex(code(R::TabBackgroundColor)));
    EXPECT_EQ(hex(withBand->at(40, 25)), hex(code(R::FloatingDockFrameColor)));  // its bottom edge: 27 - 2
    EXPECT_EQ(hex(withBand->at(40, 40)), hex(code(R::TabRealBackgroundColor)));
}

// The header's own colour (1,2,3) is ignored; the header is filled with the tab background. The
// Midlight line sits at row 22, two rows above the 24-pixel header height. The last row is drawn
// only when bottomLine is set.
TEST_F(ShadowTest, TheRollUpHeaderIsAlwaysInTheTabBackgroundColour)
{
    auto* style = look();
    RollupHeaderOption header;
    header.rect = QRect(0, 0, 80, 40);
    header.palette = fixturePalette();
    header.headerHeight = 24;
    header.hasColour = true;
    header.colour = QColor(1, 2, 3);
    Canvas canvas(80, 40);
    style->drawComplexControl(QStyle::ComplexControl(QStyle::CC_CustomBase + 6), &header, canvas.painter());
    EXPECT_EQ(hex(canvas.at(40, 10)), hex(code(R::TabBackgroundColor)));
    EXPECT_TRUE(canvas.all(QRect(0, 22, 80, 1), code(QPalette::Midlight)));
    EXPECT_TRUE(canvas.untouched(QRect(0, 39, 80, 1)));
    header.bottomLine = true;
    Canvas bottom(80, 40);
    style->drawComplexControl(QStyle::ComplexControl(QStyle::CC_CustomBase + 6), &header, bottom.painter());
    EXPECT_TRUE(bottom.all(QRect(0, 39, 80, 1), code(QPalette::Midlight)));
}

// With transparent track and range brushes, the style's colours are used: the right-side slider
// colour outside the range and the middle-area colour inside it. The handle colour is sampled at x
// 23 and x 68, one on each side.
TEST_F(ShadowTest, RangeSliderTrackRangeAndHandles)
{
    auto* style = look();
    RangeSliderOption range;
    range.rect = QRect(0, 0, 100, 15);
    range.palette = fixturePalette();
    range.track = QBrush(Qt::transparent);
    range.range = QBrush(Qt::transparent);
    range.rangeStart = 30;
    range.rangeEnd = 60;
    range.handleWidth = 10;
    range.leftHandleOffset = 10;
    range.rightHandleOffset = 0;
    Canvas canvas(100, 15);
    style->drawComplexControl(QStyle::ComplexControl(QStyle::CC_CustomBase + 10), &range, canvas.painter());
    EXPECT_EQ(hex(canvas.at(10, 7)), hex(code(R::SliderRightColor)));
    EXPECT_EQ(hex(canvas.at(45, 7)), hex(code(R::DualSliderMiddleArea)));
    // The left half-disc ends at its centre, the right one starts there.
    EXPECT_EQ(hex(canvas.at(23, 7)), hex(code(R::SliderHandleColor)));
    EXPECT_EQ(hex(canvas.at(68, 7)), hex(code(R::SliderHandleColor)));
}

} // namespace
} // namespace Norvo::GuiTest
