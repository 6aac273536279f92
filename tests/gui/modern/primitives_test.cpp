// The Modern look's primitive elements: what it leaves alone, the colours it
// chooses by state and shape, the pictures of its indicators, and what it
// hands to NorvoStyle.

#include "gui/modern/modern_style.h"
#include "gui/paint_helpers.h"
#include "gui/resources.h"
#include "gui/style_options.h"
#include "gui/widget_properties.h"
#include "tests/gui/modern/modern_fixture.h"

#include <QPixmapCache>
#include <QWidget>

#include <functional>
#include <memory>

namespace Norvo::GuiTest {
namespace {

using namespace Norvo::Style;
using R = ExtendedRole;
using PE = QStyle::PrimitiveElement;

// Turns an index into a primitive element past PE_CustomBase.
PE custom(int n) { return PE(QStyle::PE_CustomBase + n); }

// ---------------------------------------------------------------------------
// Elements that draw nothing for the option they are given.

struct Untouched {
    const char* name;
    PE element;
    // Each call builds a fresh option, so the two draws in a test never share one; the factory may
    // return null.
    std::function<std::unique_ptr<QStyleOption>()> makeOption;
};

void PrintTo(const Untouched& c, std::ostream* os) { *os << c.name; }

// Builds an option factory for type O with a 40 x 20 rect, enabled and focused state and the
// fixture palette; the optional setUp runs last, so it can override any of these defaults.
template <typename O>
std::function<std::unique_ptr<QStyleOption>()> make(std::function<void(O&)> setUp = {})
{
    return [setUp] {
        auto o = std::make_unique<O>();
        o->rect = QRect(0, 0, 40, 20);
        o->state = QStyle::State_Enabled | QStyle::State_HasFocus;
        o->palette = fixturePalette();
        if (setUp)
            setUp(*o);
        // Only the pointer's type is widened; the option's type and version fields stay those of
        // O, which is what qstyleoption_cast checks.
        return std::unique_ptr<QStyleOption>(std::move(o));
    };
}

// Gives drawPrimitive a null option.
const std::function<std::unique_ptr<QStyleOption>()> noOption = [] { return std::unique_ptr<QStyleOption>(); };

// Each case pairs an element with an option of the wrong type, one set to be ignored (zero line
// width, version 0), or no option at all; the Modern look must draw nothing for any of them.
const Untouched untouchedCases[] = {
    {"FrameOfLineWidthZero", QStyle::PE_Frame, make<QStyleOptionFrame>([](auto& o) { o.lineWidth = 0; })},
    {"FrameWithoutFrameOption", QStyle::PE_Frame, make<QStyleOption>()},
    {"LineEditWithoutFrameOption", QStyle::PE_FrameLineEdit, make<QStyleOption>()},
    {"TabWidgetFrameWithoutItsOption", QStyle::PE_FrameTabWidget, make<QStyleOptionFrame>()},
    {"CommandPanelWithoutButtonOption", QStyle::PE_PanelButtonCommand, make<QStyleOption>()},
    {"ToolBarHandleOfVersionZero", QStyle::PE_IndicatorToolBarHandle,
     make<QStyleOption>([](auto& o) { o.version = 0; })},
    {"PresetBackgroundWithoutViewItem", custom(1), make<QStyleOption>()},
    {"NewsBackgroundWithoutFrame", custom(2), make<QStyleOption>()},
    {"RoundedToolFrameWithoutToolButton", custom(3), make<QStyleOption>()},
    {"RoundedToolHighlightWithoutToolButton", custom(4), make<QStyleOptionButton>()},
    {"ArrowOfAnOrdinaryToolButton", custom(5), make<QStyleOptionToolButton>()},
    {"CustomSixWithAnyOption", custom(6), make<QStyleOptionFrame>([](auto& o) { o.lineWidth = 2; })},
    {"FrameWithoutOption", QStyle::PE_Frame, noOption},
    {"DockFrameWithoutOption", QStyle::PE_FrameDockWidget, noOption},
    {"MenuFrameWithoutOption", QStyle::PE_FrameMenu, noOption},
    {"ToolPanelWithoutOption", QStyle::PE_PanelButtonTool, noOption},
    {"CheckBoxWithoutOption", QStyle::PE_IndicatorCheckBox, noOption},
    {"SeparatorWithoutOption", QStyle::PE_IndicatorToolBarSeparator, noOption},
    {"StatusBarWithoutOption", QStyle::PE_PanelStatusBar, noOption},
};

class ModernUntouched : public ModernTest, public ::testing::WithParamInterface<Untouched> {};

TEST_P(ModernUntouched, LeavesTheSentinel)
{
    auto* style = installModern();
    Canvas canvas(40, 20);
    const auto option = GetParam().makeOption();
    QWidget widget;
    // Drawn once with a widget and once without, onto the same canvas; neither draw may touch a
    // pixel.
    style->drawPrimitive(GetParam().element, option.get(), canvas.painter(), &widget);
    style->drawPrimitive(GetParam().element, option.get(), canvas.painter(), nullptr);
    // On failure the message lists the pixels that no longer hold the sentinel.
    EXPECT_EQ(canvas.painted(), 0) << qPrintable(canvas.describeOthers(QRect(0, 0, 40, 20), sentinel));
}

// The case names become test names, so they must stay plain alphanumeric identifiers.
INSTANTIATE_TEST_SUITE_P(Elements, ModernUntouched, ::testing::ValuesIn(untouchedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Elements the Modern look does not list are NorvoStyle's, pixel for pixel.

TEST_F(ModernTest, UnlistedPrimitivesAreNorvoStyles)
{
    installModern();
    StyleSpy<NorvoStyle> norvo;
    // Both styles draw with the fixture palettes, so any difference comes from the drawing and not
    // from the colours.
    norvo.fixturePalettes = true;
    // The static_cast relies on installModern having installed a Spy.
    auto* modern = static_cast<Spy*>(QApplication::style());
    // (Elements that NorvoStyle draws through other elements would reach
    // the Modern ones under the Modern style, so they are not compared.)
    for (PE element : {QStyle::PE_IndicatorArrowDown, QStyle::PE_IndicatorArrowUp, QStyle::PE_IndicatorArrowLeft,
                       QStyle::PE_FrameFocusRect, QStyle::PE_IndicatorBranch, QStyle::PE_FrameDefaultButton}) {
        // One frame option serves every element, and both styles draw it onto canvases of the same
        // size.
        auto option = optionOn<QStyleOptionFrame>(QRect(2, 2, 30, 16));
        option.lineWidth = 1;
        Canvas mine(40, 20), theirs(40, 20);
        modern->drawPrimitive(element, &option, mine.painter());
        norvo.drawPrimitive(element, &option, theirs.painter());
        // Whole images are compared, so even a single stray pixel fails.
        EXPECT_EQ(mine.image(), theirs.image()) << "element " << element;
    }
}

// ---------------------------------------------------------------------------
// Command panels: hover wins over checked, checked over pressed; a disabled
// button keeps the normal colours; focus is a two-pixel frame.

struct PanelColours {
    const char* name;
    QStyle::State state;
    R frame;
    R fill;
};

void PrintTo(const PanelColours& c, std::ostream* os) { *os << c.name; }

constexpr auto Enabled = QStyle::State_Enabled;
constexpr auto Hover = QStyle::State_MouseOver;
constexpr auto On = QStyle::State_On;
constexpr auto Sunken = QStyle::State_Sunken;
constexpr auto Focus = QStyle::State_HasFocus;

// The disabled case has no State_Enabled, so hover, checked and pressed are all ignored; focus
// changes only the frame colour.
const PanelColours panelCases[] = {
    {"HoverWinsOverCheckedAndPressed", Enabled | Hover | On | Sunken, R::ButtonHoveredColor, R::ButtonHoveredColor},
    {"CheckedWinsOverPressed", Enabled | On | Sunken, R::ButtonCheckedColor, R::ButtonCheckedColor},
    {"Pressed", Enabled | Sunken, R::ButtonClickedColor, R::ButtonClickedColor},
    {"Normal", Enabled, R::ComboBoxFrameColor, R::ButtonNormalColor},
    {"DisabledKeepsTheNormalColours", Hover | On | Sunken, R::ComboBoxFrameColor, R::ButtonNormalColor},
    {"FocusFrame", Enabled | Focus, R::OnKeyBoardFocusColor, R::ButtonNormalColor},
};

class ModernCommandPanel : public ModernTest, public ::testing::WithParamInterface<PanelColours> {};

TEST_P(ModernCommandPanel, Colours)
{
    auto* style = installModern();
    Canvas canvas(40, 20);
    const auto button = optionOn<QStyleOptionButton>(QRect(0, 0, 40, 20), GetParam().state);
    style->drawPrimitive(QStyle::PE_PanelButtonCommand, &button, canvas.painter());
    // The centre pixel shows the fill, and the left and top edges show the frame.
    EXPECT_EQ(hex(canvas.at(20, 10)), hex(ext(GetParam().fill)));
    EXPECT_EQ(hex(canvas.at(0, 10)), hex(ext(GetParam().frame)));
    EXPECT_EQ(hex(canvas.at(20, 0)), hex(ext(GetParam().frame)));
    // One scaled pixel of frame, two with focus.
    const bool focus = GetParam().state & Focus;
    // At (1, 10) the fill shows without focus and the frame colour with it, because focus makes
    // the frame two pixels wide.
    EXPECT_EQ(hex(canvas.at(1, 10)), hex(ext(focus ? GetParam().frame : GetParam().fill)));
    // Rounded corners.
    EXPECT_EQ(canvas.at(0, 0), sentinel);
}

INSTANTIATE_TEST_SUITE_P(States, ModernCommandPanel, ::testing::ValuesIn(panelCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModernTest, CommandPanelFrameFollowsTheScaleAndTheRectangularProperty)
{
    // At scale 2 the frame is two pixels wide, so (1, 10) is still frame and (2, 10) is already
    // fill.
    auto* style = installModern(2.0);
    const auto button = optionOn<QStyleOptionButton>(QRect(0, 0, 40, 20));
    Canvas rounded(40, 20);
    style->drawPrimitive(QStyle::PE_PanelButtonCommand, &button, rounded.painter());
    EXPECT_EQ(hex(rounded.at(1, 10)), hex(ext(R::ComboBoxFrameColor)));
    EXPECT_EQ(hex(rounded.at(2, 10)), hex(ext(R::ButtonNormalColor)));
    // Rounded corners at scale 2 leave (1, 1) and (3, 0) untouched.
    EXPECT_EQ(rounded.at(1, 1), sentinel);

    EXPECT_EQ(rounded.at(3, 0), sentinel);

    QWidget widget;
    widget.setProperty(Property::RectangularPushButton, true);
    Canvas square(40, 20);
    // With RectangularPushButton the corners are square, so the frame reaches (3, 0), (0, 3) and
    // the bottom edge at (36, 19).
    style->drawPrimitive(QStyle::PE_PanelButtonCommand, &button, square.painter(), &widget);
    EXPECT_EQ(hex(square.at(3, 0)), hex(ext(R::ComboBoxFrameColor)));
    EXPECT_EQ(hex(square.at(0, 3)), hex(ext(R::ComboBoxFrameColor)));
    EXPECT_EQ(hex(square.at(36, 19)), hex(ext(R::ComboBoxFrameColor)));
}

// ---------------------------------------------------------------------------
// Tool panels of the "ToolButton" shape: the normal colour blended with the
// highlight by state, inside a Midlight outline one scaled pixel in, and the
// thin outer frame unless checked or raised automatically.

struct ToolBlend {
    const char* name;
    QStyle::State state;
    // The share of the normal colour in the blend; the rest is the highlight.
    int percent;
    // Whether the thin Midlight frame is drawn at x = 0.
    bool outerFrame;
};

void PrintTo(const ToolBlend& c, std::ostream* os) { *os << c.name; }

// Hover, checked and pressed each lower the share of the normal colour (for example 100, 90, 80,
// 70); checked and auto-raised buttons lose the outer frame.
const ToolBlend toolCases[] = {
    {"Plain", Enabled, 100, true},
    {"Hovered", Enabled | Hover, 90, true},
    {"Checked", Enabled | On, 80, false},
    {"CheckedAndHovered", Enabled | On | Hover, 70, false},
    {"Pressed", Enabled | Sunken, 85, true},
    {"CheckedAndPressed", Enabled | On | Sunken, 65, false},
    {"AutoRaise", Enabled | QStyle::State_AutoRaise, 100, false},
};

class ModernToolPanel : public ModernTest, public ::testing::WithParamInterface<ToolBlend> {};

TEST_P(ModernToolPanel, BlendsByState)
{
    auto* style = installModern();
    QWidget parent;
    parent.setProperty(Property::Shape, "ToolButton");
    QWidget button(&parent);  // no shape of its own: the parent's counts
    Canvas canvas(30, 20);
    const auto tool = optionOn<QStyleOptionToolButton>(QRect(0, 0, 30, 20), GetParam().state);
    style->drawPrimitive(QStyle::PE_PanelButtonTool, &tool, canvas.painter(), &button);
    // blendColors of the two fixture codes: (n, 240, 17) each.
    const int p = GetParam().percent;
    const int normal = static_cast<int>(R::ButtonNormalColor), highlight = static_cast<int>(R::ToolButtonHighlight);
    // For example, at p = 90 the red channel is (normal * 90 + highlight * 10) / 100 with integer
    // division, while green and blue stay at 240 and 17.
    const QRgb fill = qRgb((normal * p + highlight * (100 - p)) / 100, 240, 17);
    EXPECT_EQ(hex(canvas.at(15, 10)), hex(fill));
    // The Midlight outline sits one pixel in, whatever the state.
    EXPECT_EQ(hex(canvas.at(1, 10)), hex(active(QPalette::Midlight)));
    EXPECT_EQ(hex(canvas.at(0, 10)), hex(GetParam().outerFrame ? active(QPalette::Midlight) : sentinel));
}

INSTANTIATE_TEST_SUITE_P(States, ModernToolPanel, ::testing::ValuesIn(toolCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModernTest, ToolPanelOfOtherShapes)
{
    auto* style = installModern();
    QWidget toolType;
    toolType.setProperty(Property::Shape, "ToolType");
    QWidget plain;

    Canvas idle(30, 20);
    auto tool = optionOn<QStyleOptionToolButton>(QRect(0, 0, 30, 20));
    style->drawPrimitive(QStyle::PE_PanelButtonTool, &tool, idle.painter(), &toolType);
    // A "ToolType" shape gets a flat normal fill over the whole rect, with no outline.
    EXPECT_TRUE(idle.all(QRect(0, 0, 30, 20), ext(R::ButtonNormalColor)));  // and no frame for "ToolType"

    Canvas hovered(30, 20);
    tool.state |= Hover;
    // Hovered with no shape, the fill is the plain highlight.
    style->drawPrimitive(QStyle::PE_PanelButtonTool, &tool, hovered.painter(), &plain);
    EXPECT_EQ(hex(hovered.at(15, 10)), hex(ext(R::ToolButtonHighlight)));
    // The outer frame of a shape other than "ToolType" and "ToolBar".
    EXPECT_EQ(hex(hovered.at(0, 10)), hex(active(QPalette::Midlight)));

    Canvas checked(30, 20);
    tool.state = Enabled | On;
    style->drawPrimitive(QStyle::PE_PanelButtonTool, &tool, checked.painter(), &plain);
    // The border shows at the edge, blended into the highlight.
    const QRgb edge = checked.at(15, 0);
    // The red channel must lie above the highlight's and at most at the border's; green stays at
    // 240, because the fixture colours share it.
    EXPECT_GT(qRed(edge), qRed(ext(R::ToolButtonHighlight))) << qPrintable(hex(edge));
    EXPECT_LE(qRed(edge), qRed(ext(R::TooLButtonBorder))) << qPrintable(hex(edge));
    EXPECT_EQ(qGreen(edge), 240) << qPrintable(hex(edge));
    EXPECT_EQ(hex(checked.at(15, 10)), hex(ext(R::ToolButtonHighlight)));
}

// ---------------------------------------------------------------------------
// Check box and radio pictures by state; the focus rings.

class PictureRecorder : public StyleSpy<ModernStyle> {
public:
    // Records each requested name and always succeeds with a solid 13 x 13 picture of (10, 20,
    // 30), so tests can check both which picture is asked for and where it lands.
    bool loadPixmap(const char* name, QPixmap& pixmap) const override
    {
        names.push_back(QString::fromLatin1(name));
        pixmap = QPixmap(13, 13);
        pixmap.fill(QColor(10, 20, 30));
        return true;
    }
    // Mutable, because loadPixmap is const yet must record.
    mutable QStringList names;
};

struct IndicatorCase {
    const char* name;
    QStyle::State state;
    const char* checkBox;
    const char* radio;
};

void PrintTo(const IndicatorCase& c, std::ostream* os) { *os << c.name; }

constexpr auto NoChange = QStyle::State_NoChange;

// Partially checked states use the partial check-box pictures, while the radio falls back on
// normal or checked; pressed wins over hovered, and a state without Enabled picks the disabled
// picture.
const IndicatorCase indicatorCases[] = {
    {"PartialPressed", NoChange | Enabled | Sunken | Hover, "checkbox-partial-clicked", "radiobutton-normal-clicked"},
    {"PartialHovered", NoChange | Enabled | Hover, "checkbox-partial-hovered", "radiobutton-normal-hovered"},
    {"Partial", NoChange | Enabled, "checkbox-partial", "radiobutton-normal"},
    {"PartialDisabled", NoChange | On, "checkbox-partial-disabled", "radiobutton-checked-disabled"},
    {"CheckedPressed", Enabled | Sunken | On | Hover, "checkbox-checked-clicked", "radiobutton-checked-clicked"},
    {"Pressed", Enabled | Sunken, "checkbox-normal-clicked", "radiobutton-normal-clicked"},
    {"CheckedHovered", Enabled | On | Hover, "checkbox-checked-hovered", "radiobutton-checked-hovered"},
    {"Checked", Enabled | On, "checkbox-checked", "radiobutton-checked"},
    {"Hovered", Enabled | Hover, "checkbox-normal-hovered", "radiobutton-normal-hovered"},
    {"Normal", Enabled, "checkbox-normal", "radiobutton-normal"},
    {"CheckedDisabled", On | Sunken | Hover, "checkbox-checked-disabled", "radiobutton-checked-disabled"},
    {"Disabled", Sunken | Hover, "checkbox-normal-disabled", "radiobutton-normal-disabled"},
};

class ModernIndicators : public ModernTest, public ::testing::WithParamInterface<IndicatorCase> {};

TEST_P(ModernIndicators, PictureByState)
{
    auto* style = installNew<PictureRecorder>();
    Canvas canvas(13, 13);
    const QStyleOption box = optionOn<QStyleOption>(QRect(0, 0, 13, 13), GetParam().state);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, canvas.painter());
    // Both indicators are drawn with the same option, check box first, matching the order of the
    // expected names.
    style->drawPrimitive(QStyle::PE_IndicatorRadioButton, &box, canvas.painter());
    // Each name is the case's picture name under "skin/" with ".svg" added.
    const QStringList expected{QStringLiteral("skin/%1.svg").arg(QLatin1String(GetParam().checkBox)),
                               QStringLiteral("skin/%1.svg").arg(QLatin1String(GetParam().radio))};
    EXPECT_EQ(style->names, expected);
}

INSTANTIATE_TEST_SUITE_P(States, ModernIndicators, ::testing::ValuesIn(indicatorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModernTest, IndicatorFocusRings)
{
    auto* style = installNew<PictureRecorder>();
    style->fixturePalettes = true;
    const QRgb picture = qRgb(10, 20, 30);
    const QRgb focus = ext(R::OnKeyBoardFocusColor);
    auto box = optionOn<QStyleOption>(QRect(0, 0, 13, 13));

    Canvas plain(13, 13);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, plain.painter());
    // Without focus the picture covers all 13 x 13 pixels.
    EXPECT_TRUE(plain.all(QRect(0, 0, 13, 13), picture));

    box.state |= Focus;
    Canvas check(13, 13);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, check.painter());
    // With focus, (1, 6) shows the focus ring while the centre still shows the picture.
    EXPECT_EQ(hex(check.at(1, 6)), hex(focus));
    EXPECT_EQ(hex(check.at(6, 6)), hex(picture));

    // The radio picture moves one pixel right with focus, under a ring.
    Canvas radio(14, 13);
    // The rect stays 13 wide while the canvas is 14 wide, so column 13 can show the picture
    // shifted right.
    box.rect = QRect(0, 0, 13, 13);
    style->drawPrimitive(QStyle::PE_IndicatorRadioButton, &box, radio.painter());
    EXPECT_EQ(radio.at(0, 0), sentinel);
    EXPECT_EQ(hex(radio.at(13, 0)), hex(picture));
    EXPECT_EQ(hex(radio.at(6, 6)), hex(picture));
}

// ---------------------------------------------------------------------------
// Frames.

TEST_F(ModernTest, FrameByShape)
{
    auto* style = installModern(1.5);
    auto frame = optionOn<QStyleOptionFrame>(QRect(0, 0, 40, 20));
    frame.lineWidth = 2;  // three pixels at scale 1.5

    Canvas plain(40, 20);
    style->drawPrimitive(QStyle::PE_Frame, &frame, plain.painter());
    // The plain frame is a three-pixel Midlight band along the top and left, with the inside left
    // untouched.
    EXPECT_TRUE(plain.all(QRect(0, 0, 40, 3), active(QPalette::Midlight)));
    EXPECT_TRUE(plain.all(QRect(0, 0, 3, 20), active(QPalette::Midlight)));
    EXPECT_TRUE(plain.untouched(QRect(3, 3, 34, 14)));

    // Each rounded shape gives a different centre: an outline only, a Midlight fill, or a Window
    // fill.
    const struct {
        const char* shape;
        QRgb centre;
    } rounded[] = {{"RoundedBox", sentinel},
                   {"RoundedFill", active(QPalette::Midlight)},
                   {"RoundedFillBack", active(QPalette::Window)}};
    for (const auto& c : rounded) {
        QWidget widget;
        widget.setProperty(Property::Shape, c.shape);
        Canvas canvas(40, 20);
        style->drawPrimitive(QStyle::PE_Frame, &frame, canvas.painter(), &widget);
        EXPECT_EQ(hex(canvas.at(20, 10)), hex(c.centre)) << c.shape;
        EXPECT_EQ(canvas.at(0, 0), sentinel) << c.shape;  // rounded corner
        // (20, 1) must be painted while the corner (0, 0) is not, which shows the corner is
        // rounded rather than cut away.
        EXPECT_NE(canvas.at(20, 1), sentinel) << c.shape;
    }
}

struct TabFrameCase {
    const char* name;
    const char* shape;
    const char* property;
    // Stored as int, so the list can hold a value past the last QTabBar::Shape.
    int tabShape;
    bool top, bottom, left, right;
};

void PrintTo(const TabFrameCase& c, std::ostream* os) { *os << c.name; }

// The value 8 lies past the eight QTabBar shapes, so no edge is drawn for it; the three raw and
// offset cases use an empty shape with one extra bool property.
const TabFrameCase tabFrameCases[] = {
    {"BorderNoneNorth", "BorderNone", nullptr, QTabBar::RoundedNorth, true, false, false, false},
    {"BorderOverNorth", "BorderOver", nullptr, QTabBar::TriangularNorth, true, true, false, false},
    {"BorderOverWest", "BorderOver", nullptr, QTabBar::RoundedWest, false, false, true, true},
    {"ScrollOverEast", "ScrollOver", nullptr, QTabBar::TriangularEast, false, false, false, true},
    {"ScrollOverSouth", "ScrollOver", nullptr, QTabBar::RoundedSouth, false, true, false, false},
    {"UnknownTabShapeDrawsNoEdge", "BorderOver", nullptr, 8, false, false, false, false},
    {"RawDialogTabs", "", "rawDialogTabs", QTabBar::RoundedNorth, true, true, false, false},
    {"RawDialogTabsInside", "", "rawDialogTabsIns", QTabBar::RoundedNorth, true, false, false, false},
    {"OffsetLeftBorder", "", "offsetLeftTabBorder", QTabBar::RoundedNorth, true, true, false, true},
    {"Outline", "RoundedBox", nullptr, QTabBar::RoundedNorth, true, true, true, true},
};

class ModernTabWidgetFrame : public ModernTest, public ::testing::WithParamInterface<TabFrameCase> {};

TEST_P(ModernTabWidgetFrame, Edges)
{
    const TabFrameCase& c = GetParam();
    auto* style = installModern();
    QWidget widget;
    widget.setProperty(Property::Shape, c.shape);
    if (c.property)
        widget.setProperty(c.property, true);
    widget.setContentsMargins(2, 3, 4, 5);
    auto frame = optionOn<QStyleOptionTabWidgetFrame>(QRect(0, 0, 46, 38));
    frame.shape = QTabBar::Shape(c.tabShape);
    Canvas canvas(46, 38);
    // With margins 2, 3, 4, 5 on a 46 x 38 rect, the frame runs from (2, 3) to 46 - 4 - 1 = 41 and
    // 38 - 5 - 1 = 32.
    style->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, canvas.painter(), &widget);
    // The frame is the rectangle inside the contents margins: (2, 3)-(41, 32).
    const QRgb line = active(QPalette::Midlight), window = active(QPalette::Window);
    // Edges that are not drawn show the Window fill, so the frame's whole area is filled.
    EXPECT_EQ(hex(canvas.at(20, 3)), hex(c.top ? line : window));
    EXPECT_EQ(hex(canvas.at(20, 32)), hex(c.bottom ? line : window));
    EXPECT_EQ(hex(canvas.at(2, 17)), hex(c.left ? line : window));
    EXPECT_EQ(hex(canvas.at(41, 17)), hex(c.right ? line : window));
    // The margin rows and columns outside the frame are never painted.
    EXPECT_TRUE(canvas.untouched(QRect(0, 0, 46, 3)));
    EXPECT_TRUE(canvas.untouched(QRect(0, 0, 1, 38)));
    // The offset outline starts one pixel left of the frame.
    const bool offset = c.property && QByteArray(c.property) == "offsetLeftTabBorder";
    EXPECT_EQ(hex(canvas.at(1, 17)), hex(offset ? line : sentinel));
}

INSTANTIATE_TEST_SUITE_P(Shapes, ModernTabWidgetFrame, ::testing::ValuesIn(tabFrameCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModernTest, LineEditFrames)
{
    auto* style = installModern();
    auto frame = optionOn<QStyleOptionFrame>(QRect(0, 0, 40, 20));
    Canvas plain(40, 20);
    style->drawPrimitive(QStyle::PE_FrameLineEdit, &frame, plain.painter());
    // A plain line edit has a Midlight corner at (0, 0) and Base one pixel in.
    EXPECT_EQ(hex(plain.at(0, 0)), hex(active(QPalette::Midlight)));
    EXPECT_EQ(hex(plain.at(1, 1)), hex(active(QPalette::Base)));

    frame.state |= Focus;
    Canvas focused(40, 20);
    style->drawPrimitive(QStyle::PE_FrameLineEdit, &frame, focused.painter());
    // Focus adds a second pixel of focus colour at x = 1, with Base starting at x = 2.
    EXPECT_EQ(hex(focused.at(1, 10)), hex(ext(R::OnKeyBoardFocusColor)));
    EXPECT_EQ(hex(focused.at(2, 10)), hex(active(QPalette::Base)));

    QWidget modern;
    modern.setProperty(Property::LineEditModernStyle, true);
    frame.state = Enabled;
    Canvas rounded(40, 20);
    // With LineEditModernStyle on the widget, the frame takes the combo-box frame colour and its
    // corners are rounded.
    style->drawPrimitive(QStyle::PE_FrameLineEdit, &frame, rounded.painter(), &modern);
    EXPECT_EQ(hex(rounded.at(0, 10)), hex(ext(R::ComboBoxFrameColor)));
    EXPECT_EQ(rounded.at(0, 0), sentinel);
}

TEST_F(ModernTest, StatusBarTakesTheApplicationWindowColour)
{
    auto* style = installModern();
    Canvas canvas(40, 20);
    const auto bar = optionOn<QStyleOption>(QRect(0, 0, 40, 20));
    style->drawPrimitive(QStyle::PE_PanelStatusBar, &bar, canvas.painter());
    EXPECT_TRUE(canvas.all(QRect(0, 0, 40, 1), active(QPalette::Midlight)));
    // Below the Midlight top line the fill comes from the application palette, not from the
    // option's palette.
    EXPECT_TRUE(canvas.all(QRect(0, 1, 40, 19), QGuiApplication::palette().color(QPalette::Window).rgba()));
}

TEST_F(ModernTest, ToolBarHandleAndSeparator)
{
    auto* style = installModern();
    auto handle = optionOn<QStyleOption>(QRect(0, 0, 6, 20), Enabled | QStyle::State_Horizontal);
    Canvas horizontal(6, 20);
    style->drawPrimitive(QStyle::PE_IndicatorToolBarHandle, &handle, horizontal.painter());
    // A horizontal handle paints only its rightmost column: 20 pixels in all.
    EXPECT_TRUE(horizontal.all(QRect(5, 0, 1, 20), ext(R::ActiveTabHeaderColor)));
    EXPECT_EQ(horizontal.painted(), 20);

    // Without State_Horizontal the separator is drawn as two horizontal lines.
    auto separator = optionOn<QStyleOption>(QRect(0, 0, 20, 6));
    Canvas vertical(20, 6);
    style->drawPrimitive(QStyle::PE_IndicatorToolBarSeparator, &separator, vertical.painter());
    // From one pixel in to two pixels before the right edge.
    EXPECT_TRUE(vertical.all(QRect(1, 0, 17, 1), ext(R::MenuAndComboboxSplittersColor)));
    EXPECT_TRUE(vertical.all(QRect(1, 5, 17, 1), active(QPalette::Base)));
    // Two lines of 17 pixels each (x = 1 to 17) make 34 painted pixels.
    EXPECT_EQ(vertical.painted(), 34);
}

// ---------------------------------------------------------------------------
// The arrow indicator: the folder's down-arrow picture, lightened by half
// under ModernGray only.

template <typename S>
class ModernArrow : public StyleTest {};

using ArrowStyles = ::testing::Types<ModernStyle, ModernGray>;
TYPED_TEST_SUITE(ModernArrow, ArrowStyles);

TYPED_TEST(ModernArrow, PictureLightenedUnderModernGrayOnly)
{
    auto* style = this->template installNew<TypeParam>();
    // ModernGray is told apart from ModernStyle by its object name, which also selects the picture
    // folder.
    const bool gray = style->objectName() == QLatin1String("ModernGray");
    for (bool enabled : {true, false}) {
        ArrowButtonOption arrow;
        arrow.rect = QRect(0, 0, 20, 20);
        arrow.state = enabled ? QStyle::State_Enabled : QStyle::State_None;
        arrow.arrow = QPolygon(QVector<QPoint>{QPoint(0, 0), QPoint(19, 19)});  // bounds (0, 0, 20, 20)
        // A transparent canvas, so paintedBounds covers only what the arrow drew.
        Canvas canvas(20, 20, qRgba(0, 0, 0, 0));
        // The arrow element draws the folder's down-arrow picture, enabled or disabled.
        style->drawPrimitive(custom(5), &arrow, canvas.painter());
        QPixmap picture;
        const QString path = QStringLiteral(":/Styles/%1/components/arrow_down-%2.svg")
                                 .arg(style->objectName(), enabled ? "normal" : "disabled");
        ASSERT_TRUE(loadScaledPixmap(picture, path));
        // Centred on (10 - 5, 10 - 3): the 9 x 5 picture's corner at (1, 5).
        EXPECT_EQ(canvas.paintedBounds(), QRect(1, 5, 9, 5).intersected(canvas.paintedBounds()));
        // Pixel (4, 1) of the picture maps to (5, 6) on the canvas; under ModernGray it is
        // expected lightened by QColor::lighter(150).
        const QRgb ink = picture.toImage().pixel(4, 1);
        const QRgb expected = gray ? QColor::fromRgba(ink).lighter(150).rgba() : ink;
        EXPECT_EQ(hex(canvas.at(1 + 4, 5 + 1)), hex(expected)) << (enabled ? "enabled" : "disabled");
    }
}

} // namespace
} // namespace Norvo::GuiTest
