// The Modern complex controls as drawn: the slider's two-coloured band,
// the combo box's and spin box's arrow pictures, the scroll bar's edges and
// pill, the tool buttons' variants and the glow behind hovered text.

#include "gui/modern/modern_style.h"
#include "gui/modern/paint.h"
#include "gui/norvo/complex_parts.h"
#include "gui/resources.h"
#include "gui/style_options.h"
#include "gui/widget_properties.h"
#include "tests/gui/modern/modern_fixture.h"

#include <QTabBar>
#include <QToolButton>

#include <cmath>

namespace Norvo::GuiTest {
namespace {

using namespace Norvo::Style;
using R = ExtendedRole;
using S = QStyle;

// ---------------------------------------------------------------------------
// Sliders. The handle is moved off the band so that the band shows whole.

class HandleAside : public StyleSpy<ModernStyle> {
public:
    // Replaces only the slider handle's rectangle with the handle field; every other part comes
    // from the spied ModernStyle.
    QRect subControlRect(S::ComplexControl c, const QStyleOptionComplex* o, S::SubControl sc,
                         const QWidget* w = nullptr) const override
    {
        if (c == S::CC_Slider && sc == S::SC_SliderHandle)
            return handle;
        return StyleSpy<ModernStyle>::subControlRect(c, o, sc, w);
    }
    // Set by each test before drawing, so the band can be checked away from the handle.
    QRect handle;
};

class ModernSlider : public ModernTest {
protected:
    // Installs the handle-moving style with fixturePalettes on, as the colour checks below expect.
    HandleAside* install()
    {
        auto* style = installNew<HandleAside>();
        style->fixturePalettes = true;
        return style;
    }
    // A 100 by 40 horizontal or 40 by 100 vertical slider with a range of 0 to 100.
    QStyleOptionSlider slider(Qt::Orientation orientation) const
    {
        auto o = optionOn<QStyleOptionSlider>(orientation == Qt::Horizontal ? QRect(0, 0, 100, 40)
                                                                             : QRect(0, 0, 40, 100));
        o.orientation = orientation;
        o.maximum = 100;
        return o;
    }
};

// The band is SliderLeftColor up to the handle's centre and WindowBase darkened by 120 after it.
// The handle at x 48, 5 wide, has its centre at 50, so columns 0 to 49 take the left colour and 50
// to 99 the right one, while rows 0 to 4 and 10 to 24 stay untouched. The vertical case does the
// same downwards, with its centre at y 70.
TEST_F(ModernSlider, BandColoursMeetAtTheHandleCentre)
{
    auto* style = install();
    const QRgb left = ext(R::SliderLeftColor);
    const QRgb right = QColor::fromRgba(ext(R::WindowBase)).darker(120).rgba();

    // The groove is T(15) thick; the band T(5) in its middle: 5 to 9.
    style->handle = QRect(48, 25, 5, 5);  // centre x 50
    auto horizontal = slider(Qt::Horizontal);
    Canvas across(100, 40);
    style->drawComplexControl(S::CC_Slider, &horizontal, across.painter());
    // describeOthers lists the pixels that differ, for the failure message.
    EXPECT_TRUE(across.all(QRect(0, 5, 50, 5), left)) << qPrintable(across.describeOthers(QRect(0, 5, 50, 5), left));
    EXPECT_TRUE(across.all(QRect(50, 5, 50, 5), right));
    EXPECT_TRUE(across.untouched(QRect(0, 0, 100, 5)));
    EXPECT_TRUE(across.untouched(QRect(0, 10, 100, 15)));

    style->handle = QRect(25, 68, 5, 5);  // centre y 70
    auto vertical = slider(Qt::Vertical);
    Canvas down(40, 100);
    style->drawComplexControl(S::CC_Slider, &vertical, down.painter());
    EXPECT_TRUE(down.all(QRect(5, 0, 5, 70), left));
    EXPECT_TRUE(down.all(QRect(5, 70, 5, 30), right));
}

// A GradientSliderOption of version 2 with a solid brush fills the whole band with that brush. A
// transparent brush, or a plain slider option of version 1, keeps the two colours, and both draw
// the very same image.
TEST_F(ModernSlider, GrooveBrushOfAGradientSlider)
{
    auto* style = install();
    style->handle = QRect(48, 25, 5, 5);
    GradientSliderOption gradient;
    // Copies the plain slider fields into the derived option before its own fields are set.
    static_cast<QStyleOptionSlider&>(gradient) = slider(Qt::Horizontal);
    gradient.version = 2;
    gradient.groove = QBrush(QColor(1, 2, 3));
    Canvas own(100, 40);
    style->drawComplexControl(S::CC_Slider, &gradient, own.painter());
    EXPECT_TRUE(own.all(QRect(0, 5, 100, 5), qRgb(1, 2, 3)));

    // A transparent solid brush keeps the two colours.
    gradient.groove = QBrush(Qt::transparent);
    Canvas plain(100, 40);
    style->drawComplexControl(S::CC_Slider, &gradient, plain.painter());
    EXPECT_EQ(hex(plain.at(10, 7)), hex(ext(R::SliderLeftColor)));
    // An ordinary slider option of version 1 has no groove brush to read.
    auto ordinary = slider(Qt::Horizontal);
    Canvas qt(100, 40);
    style->drawComplexControl(S::CC_Slider, &ordinary, qt.painter());
    EXPECT_EQ(plain.image(), qt.image());
}

// The 13-wide handle at (40, 20) has its middle near (46, 26). When enabled it takes
// SliderHandleColor, and without State_Enabled SliderDisableHandleColor; its top row at y 20 is
// painted and differs between the two.
TEST_F(ModernSlider, HandleColoursByState)
{
    auto* style = install();
    style->handle = QRect(40, 20, 13, 13);
    auto enabled = slider(Qt::Horizontal);
    Canvas on(100, 40);
    style->drawComplexControl(S::CC_Slider, &enabled, on.painter());
    EXPECT_EQ(hex(on.at(46, 26)), hex(ext(R::SliderHandleColor)));
    auto disabled = enabled;
    // State_None drops State_Enabled, and that alone makes this the disabled case.
    disabled.state = S::State_None;
    Canvas off(100, 40);
    style->drawComplexControl(S::CC_Slider, &disabled, off.painter());
    EXPECT_EQ(hex(off.at(46, 26)), hex(ext(R::SliderDisableHandleColor)));
    // The frames differ too, at the top of the disc.
    EXPECT_NE(on.at(46, 20), off.at(46, 20));
    EXPECT_NE(on.at(46, 20), sentinel);
}

// ---------------------------------------------------------------------------
// Arrow pictures: the folder's down arrow by state, told apart by their
// inks, lightened under ModernGray.

// The ink at (4, 1) of the application style's arrow picture in a state.
QRgb arrowInk(const char* state)
{
    // Reads the very picture file the style draws from, with the same scaling, so the expected ink
    // follows the file instead of a fixed colour.
    QPixmap picture;
    EXPECT_TRUE(loadScaledPixmap(picture, arrowPicturePath(state)));
    return QColor::fromRgba(picture.toImage().pixel(4, 1)).lighter(arrowLightening()).rgba();
}

// One combo box state: its option state, whether it is editable, the state name of the arrow
// picture, and the extended role of the background.
struct ComboCase {
    const char* name;
    QStyle::State state;
    bool editable;
    const char* arrow;
    R brush;  // None: Window
};

// A plain combo box that is hovered or open (State_On) shows the checked arrow on
// ActiveTabHeaderColor. Editable ones keep the normal arrow on SpinBoxBackgroundColor even when
// hovered. Without State_Enabled, the disabled arrow and the Window colour show.
const ComboCase comboCases[] = {
    {"Plain", S::State_Enabled, false, "normal", R::None},
    {"Hovered", S::State_Enabled | S::State_MouseOver, false, "checked", R::ActiveTabHeaderColor},
    {"Open", S::State_Enabled | S::State_On, false, "checked", R::ActiveTabHeaderColor},
    {"HoveredEditable", S::State_Enabled | S::State_MouseOver, true, "normal", R::SpinBoxBackgroundColor},
    {"Editable", S::State_Enabled, true, "normal", R::SpinBoxBackgroundColor},
    {"Disabled", S::State_MouseOver, true, "disabled", R::None},
};

// Runs the same combo box cases under ModernStyle and under ModernGray.
template <typename Style>
class ModernComboArrows : public ModernTest {};

using ComboStyles = ::testing::Types<ModernStyle, ModernGray>;
TYPED_TEST_SUITE(ModernComboArrows, ComboStyles);

TYPED_TEST(ModernComboArrows, ArrowAndBrushByState)
{
    // this->template is needed because installNew is a member template of a base that depends on
    // the type parameter.
    auto* style = this->template installNew<StyleSpy<TypeParam>>();
    style->fixturePalettes = true;
    for (const ComboCase& c : comboCases) {
        auto combo = optionOn<QStyleOptionComboBox>(QRect(0, 0, 100, 24), c.state);
        combo.editable = c.editable;
        Canvas canvas(100, 24);
        style->drawComplexControl(S::CC_ComboBox, &combo, canvas.painter());
        // Arrow rectangle (83, 1)-(98, 22): centred on (91 − 3, 12 + 1), the
        // 9 x 5 picture's corner is at (84, 11).
        EXPECT_EQ(hex(canvas.at(84 + 4, 11 + 1)), hex(arrowInk(c.arrow))) << c.name;
        // R::None stands for the palette's Window colour, sampled in the middle of the box; the
        // frame colour is checked on its top row.
        const QRgb brush = c.brush == R::None ? ModernTest::active(QPalette::Window) : ModernTest::ext(c.brush);
        EXPECT_EQ(hex(canvas.at(40, 12)), hex(brush)) << c.name;
        EXPECT_EQ(hex(canvas.at(40, 0)), hex(ModernTest::ext(R::ComboBoxFrameColor))) << c.name;
    }
}

// With focus, rows 0 and 1 take OnKeyBoardFocusColor and row 2 already shows the Window colour: a
// focus frame two pixels wide.
TEST_F(ModernTest, ComboBoxFocusFrame)
{
    auto* style = installModern();
    auto combo = optionOn<QStyleOptionComboBox>(QRect(0, 0, 100, 24), S::State_Enabled | S::State_HasFocus);
    Canvas canvas(100, 24);
    style->drawComplexControl(S::CC_ComboBox, &combo, canvas.painter());
    EXPECT_EQ(hex(canvas.at(40, 0)), hex(ext(R::OnKeyBoardFocusColor)));
    EXPECT_EQ(hex(canvas.at(40, 1)), hex(ext(R::OnKeyBoardFocusColor)));
    EXPECT_EQ(hex(canvas.at(40, 2)), hex(active(QPalette::Window)));
}

// A plain widget gets a rounded frame, so the corner (0, 0) stays untouched. With BoxBorder the
// pixels next to that corner, (1, 0) and (0, 1), are framed. SpinBoxDownArrow draws the normal
// down arrow, and the disabled picture once State_Enabled is gone.
TEST_F(ModernTest, SpinBoxFrameAndArrow)
{
    auto* style = installModern();
    auto spin = optionOn<QStyleOptionSpinBox>(QRect(0, 0, 80, 24));
    QWidget plain;
    Canvas rounded(80, 24);
    style->drawComplexControl(S::CC_SpinBox, &spin, rounded.painter(), &plain);
    EXPECT_EQ(hex(rounded.at(40, 12)), hex(ext(R::SpinBoxBackgroundColor)));
    EXPECT_EQ(hex(rounded.at(40, 0)), hex(ext(R::SpinBoxFrameColor)));
    // sentinel is the value of a canvas pixel that nothing was painted on.
    EXPECT_EQ(rounded.at(0, 0), sentinel);

    QWidget box;
    box.setProperty(Property::BoxBorder, true);
    box.setProperty(Property::SpinBoxDownArrow, true);
    Canvas square(80, 24);
    style->drawComplexControl(S::CC_SpinBox, &spin, square.painter(), &box);
    EXPECT_EQ(hex(square.at(1, 0)), hex(ext(R::SpinBoxFrameColor)));
    EXPECT_EQ(hex(square.at(0, 1)), hex(ext(R::SpinBoxFrameColor)));
    // Down square (62 − 0 + 2, −1) 24 x 24 around (75.5, 10.5): the arrow's
    // centre (72.5, 11.5), its corner at (68, 9).
    EXPECT_EQ(hex(square.at(68 + 4, 9 + 1)), hex(arrowInk("normal")));
    spin.state = S::State_None;
    Canvas disabled(80, 24);
    style->drawComplexControl(S::CC_SpinBox, &spin, disabled.painter(), &box);
    EXPECT_EQ(hex(disabled.at(68 + 4, 9 + 1)), hex(arrowInk("disabled")));
}

// ---------------------------------------------------------------------------
// Scroll bars: the groove's edges by property, the pill through
// CE_ScrollBarSlider.

class SliderRecorder : public StyleSpy<ModernStyle> {
public:
    // Keeps the state and rectangle of the last CE_ScrollBarSlider drawn, then draws it as usual;
    // the fields are mutable because drawing is const.
    void drawControl(S::ControlElement e, const QStyleOption* o, QPainter* p, const QWidget* w = nullptr) const override
    {
        if (e == S::CE_ScrollBarSlider && o) {
            state = o->state;
            rect = o->rect;
        }
        StyleSpy<ModernStyle>::drawControl(e, o, p, w);
    }
    mutable QStyle::State state;
    mutable QRect rect;
};

// A 200-wide bar with a page of 50 over a range of 100 records a slider from 0 to 65, which is 66
// pixels, or 200 × 50 / (100 + 50) rounded down, inside the edge rows 1 to 10. With a plain
// widget, the groove from x 100 on has Midlight lines on rows 0 and 11 and none at the end.
// NoDownBorder removes the bottom line, and DrawScrollEndLines draws one at x 199.
TEST_F(ModernTest, ScrollBarEdgesAndSlider)
{
    auto* style = installNew<SliderRecorder>();
    style->fixturePalettes = true;
    auto bar = optionOn<QStyleOptionSlider>(QRect(0, 0, 200, 12), S::State_Enabled | S::State_MouseOver);
    bar.orientation = Qt::Horizontal;
    bar.maximum = 100;
    bar.pageStep = 50;
    bar.subControls = S::SC_All;
    const QRgb line = active(QPalette::Midlight), window = active(QPalette::Window);

    QWidget plain;
    Canvas canvas(200, 12);
    style->drawComplexControl(S::CC_ScrollBar, &bar, canvas.painter(), &plain);
    EXPECT_TRUE(canvas.all(QRect(100, 0, 100, 1), line));
    EXPECT_TRUE(canvas.all(QRect(100, 11, 100, 1), line));
    EXPECT_EQ(hex(canvas.at(199, 5)), hex(window));
    EXPECT_EQ(style->rect, QRect(QPoint(0, 1), QPoint(65, 10)));
    // Not the active part: drawn without hover.
    EXPECT_FALSE(style->state & S::State_MouseOver);
    EXPECT_TRUE(style->state & S::State_Enabled);

    QWidget ends;
    ends.setProperty(Property::NoDownBorder, true);
    ends.setProperty(Property::DrawScrollEndLines, true);
    // Making the slider the active part is what lets it be drawn hovered.
    bar.activeSubControls = S::SC_ScrollBarSlider;
    Canvas other(200, 12);
    style->drawComplexControl(S::CC_ScrollBar, &bar, other.painter(), &ends);
    EXPECT_EQ(hex(other.at(150, 11)), hex(window));
    EXPECT_EQ(hex(other.at(199, 5)), hex(line));
    EXPECT_TRUE(style->state & S::State_MouseOver);

    // Nothing to scroll: the slider fills the bar, drawn disabled.
    bar.maximum = 0;
    Canvas still(200, 12);
    style->drawComplexControl(S::CC_ScrollBar, &bar, still.painter(), &plain);
    EXPECT_FALSE(style->state & S::State_Enabled);
    EXPECT_EQ(style->rect, bar.rect);
}

// In a 60 by 12 option the pill spans (2, 1) to (58, 10). Its corner (2, 1) is left out by the
// rounding, and rows 0 and 11 stay untouched.
TEST_F(ModernTest, ScrollBarPill)
{
    auto* style = installModern();
    auto slider = optionOn<QStyleOptionSlider>(QRect(0, 0, 60, 12));
    slider.orientation = Qt::Horizontal;
    Canvas plain(60, 12);
    style->drawControl(S::CE_ScrollBarSlider, &slider, plain.painter());
    // (2, 1)-(58, 10): the pill's middle in the slider colour, the frame
    // round it, its ends rounded.
    EXPECT_EQ(hex(plain.at(30, 6)), hex(ext(R::ScrollSliderColor)));
    EXPECT_EQ(hex(plain.at(30, 1)), hex(ext(R::SliderFrame)));
    EXPECT_EQ(plain.at(2, 1), sentinel);
    EXPECT_EQ(plain.at(30, 0), sentinel);
    EXPECT_EQ(plain.at(30, 11), sentinel);

    // Hover lightens the middle by 110, and pressing (Sunken, with hover still set) lightens it by
    // 120.
    slider.state |= S::State_MouseOver;
    Canvas hovered(60, 12);
    style->drawControl(S::CE_ScrollBarSlider, &slider, hovered.painter());
    EXPECT_EQ(hex(hovered.at(30, 6)), hex(QColor::fromRgba(ext(R::ScrollSliderColor)).lighter(110).rgba()));
    slider.state |= S::State_Sunken;
    Canvas pressed(60, 12);
    style->drawControl(S::CE_ScrollBarSlider, &slider, pressed.painter());
    EXPECT_EQ(hex(pressed.at(30, 6)), hex(QColor::fromRgba(ext(R::ScrollSliderColor)).lighter(120).rgba()));

    // NoDownBorder moves the frame down to row 11, which was left empty before.
    QWidget noDown;
    noDown.setProperty(Property::NoDownBorder, true);
    Canvas lower(60, 12);
    style->drawControl(S::CE_ScrollBarSlider, &slider, lower.painter(), &noDown);
    EXPECT_EQ(hex(lower.at(30, 11)), hex(ext(R::SliderFrame)));
}

// ---------------------------------------------------------------------------
// Tool buttons.

// Records the ButtonText colour every text is drawn with.
class TextColours : public StyleSpy<ModernStyle> {
public:
    // Records, in order, the ButtonText of the palette given for each text drawn, then draws the
    // text as usual.
    void drawItemText(QPainter* p, const QRect& r, int flags, const QPalette& pal, bool enabled, const QString& text,
                      QPalette::ColorRole role = QPalette::NoRole) const override
    {
        colours.push_back(pal.color(QPalette::ButtonText).rgba());
        StyleSpy<ModernStyle>::drawItemText(p, r, flags, pal, enabled, text, role);
    }
    mutable std::vector<QRgb> colours;
};

// Builds a plain tool button option with just SC_ToolButton as its part: text only when there is
// text, icon only otherwise.
QStyleOptionToolButton toolButton(const QRect& rect, QStyle::State state, const QString& text = QString())
{
    QStyleOptionToolButton tool;
    tool.rect = rect;
    tool.state = state;
    tool.palette = fixturePalette();
    tool.text = text;
    tool.subControls = S::SC_ToolButton;
    tool.toolButtonStyle = text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextOnly;
    return tool;
}

// When hovered, the single text of a plain tool button is drawn with HighlightedText as its
// ButtonText; otherwise it is drawn with ButtonText itself, both taken from standardCode for the
// Active group.
TEST_F(ModernTest, OrdinaryToolButtonsLightTheirTextWhenHovered)
{
    auto* style = installNew<TextColours>();
    style->fixturePalettes = true;
    QWidget plain;
    const QRgb highlighted = standardCode(QPalette::Active, QPalette::HighlightedText);
    const QRgb text = standardCode(QPalette::Active, QPalette::ButtonText);
    for (bool hovered : {false, true}) {
        style->colours.clear();
        const auto tool = toolButton(QRect(0, 0, 60, 24), S::State_Enabled | (hovered ? S::State_MouseOver : S::State_None),
                                     QStringLiteral("Go"));
        Canvas canvas(60, 24);
        style->drawComplexControl(S::CC_ToolButton, &tool, canvas.painter(), &plain);
        // Exactly one text is drawn per paint, so colours[0] is the button's label.
        ASSERT_EQ(style->colours.size(), 1u);
        EXPECT_EQ(hex(style->colours[0]), hex(hovered ? highlighted : text));
    }
    // Focus: a two-pixel frame one pixel in.
    const auto focused = toolButton(QRect(0, 0, 60, 24), S::State_Enabled | S::State_HasFocus);
    Canvas canvas(60, 24);
    style->drawComplexControl(S::CC_ToolButton, &focused, canvas.painter(), &plain);
    EXPECT_EQ(hex(canvas.at(30, 0)), hex(ext(R::OnKeyBoardFocusColor)));
    EXPECT_EQ(hex(canvas.at(30, 1)), hex(ext(R::OnKeyBoardFocusColor)));
    EXPECT_EQ(canvas.at(30, 2), sentinel);
}

// Property::Shape chooses the panel: None draws no panel with text but one without, AboutButton
// draws none, and ToolButton draws one. Any non-empty text is drawn once, and an empty one not at
// all.
TEST_F(ModernTest, ShapedToolButtons)
{
    auto* spy = installModern();
    QWidget none, tool, about;
    none.setProperty(Property::Shape, "None");
    tool.setProperty(Property::Shape, "ToolButton");
    about.setProperty(Property::Shape, "AboutButton");
    const struct {
        QWidget* widget;
        QString text;
        bool panel;
    } cases[] = {{&none, QStringLiteral("Go"), false},
                 {&none, QString(), true},
                 {&about, QStringLiteral("About"), false},
                 {&tool, QStringLiteral("Go"), true}};
    for (const auto& c : cases) {
        spy->clear();
        const auto option = toolButton(QRect(0, 0, 60, 24), S::State_Enabled, c.text);
        Canvas canvas(60, 24);
        spy->drawComplexControl(S::CC_ToolButton, &option, canvas.painter(), c.widget);
        EXPECT_EQ(spy->called(StyleCall::Primitive, S::PE_PanelButtonTool), c.panel)
            << qPrintable(shapeName(c.widget)) << " " << qPrintable(c.text);
        EXPECT_EQ(spy->texts(), c.text.isEmpty() ? QStringList() : QStringList{c.text});
    }
    // "AboutButton" text sits at the bottom, above a margin of T(10).
    const auto aboutOption = toolButton(QRect(0, 0, 60, 40), S::State_Enabled, QStringLiteral("About"));
    spy->clear();
    Canvas canvas(60, 40);
    spy->drawComplexControl(S::CC_ToolButton, &aboutOption, canvas.painter(), &about);
    const auto texts = spy->callsOf(StyleCall::ItemText);
    ASSERT_EQ(texts.size(), 1u);
    // The 40-high option minus the margin of 10 leaves rows 0 to 29 for the text, which is aligned
    // to their bottom and centred across.
    EXPECT_EQ(texts[0].rect, QRect(QPoint(0, 0), QPoint(59, 29)));
    EXPECT_EQ(texts[0].flags & (Qt::AlignHCenter | Qt::AlignBottom), Qt::AlignHCenter | Qt::AlignBottom);
}

// A None-shaped, text-only button draws nothing visible until it is hovered. When hovered, the
// text is drawn into the glow picture and again on the button, raised by 3 so the glow fits below
// it, and the canvas gets more painted pixels than without hover.
TEST_F(ModernTest, HoveredTextOnlyButtonGlows)
{
    auto* spy = installModern();
    QWidget none;
    none.setProperty(Property::Shape, "None");
    auto option = toolButton(QRect(0, 0, 80, 30), S::State_Enabled, QStringLiteral("Products"));
    Canvas quiet(80, 30);
    spy->drawComplexControl(S::CC_ToolButton, &option, quiet.painter(), &none);
    EXPECT_EQ(spy->texts().size(), 1);
    EXPECT_EQ(quiet.painted(), 0);  // no panel, no glow, the text not drawn

    spy->clear();
    option.state |= S::State_MouseOver;
    Canvas glowing(80, 30);
    spy->drawText = true;
    spy->drawComplexControl(S::CC_ToolButton, &option, glowing.painter(), &none);
    // Drawn twice: into the glow's picture, then on the button.
    EXPECT_EQ(spy->texts(), (QStringList{QStringLiteral("Products"), QStringLiteral("Products")}));
    // The text is raised by (S(5) + 1) / 2 = 3 to leave room for the glow.
    const auto texts = spy->callsOf(StyleCall::ItemText);
    EXPECT_EQ(texts[1].rect.bottom(), 29 - 3);
    // The same text without hover shows no glow around it.
    option.state &= ~S::State_MouseOver;
    Canvas plain(80, 30);
    spy->drawComplexControl(S::CC_ToolButton, &option, plain.painter(), &none);
    EXPECT_GT(glowing.painted(), plain.painted());
}

// With HasMenu but no menu part, the down arrow goes in a square of PM_MenuButtonIndicator − 6
// pixels at the bottom right of the 40 by 30 button. With MenuButtonPopup it sits in the menu
// part, shrunk by one pixel at top, left and bottom, and that part, being active, gets exactly one
// panel of its own.
TEST_F(ModernTest, ToolButtonMenuIndicators)
{
    auto* spy = installModern();
    QWidget tool;
    tool.setProperty(Property::Shape, "ToolButton");
    auto option = toolButton(QRect(0, 0, 40, 30), S::State_Enabled | S::State_AutoRaise);
    option.features = QStyleOptionToolButton::HasMenu;
    Canvas canvas(40, 30);
    spy->drawComplexControl(S::CC_ToolButton, &option, canvas.painter(), &tool);
    // Without a menu part: a square of PM_MenuButtonIndicator − T(6) at the
    // bottom right.
    const int side = spy->pixelMetric(S::PM_MenuButtonIndicator) - 6;
    bool found = false;
    for (const StyleCall& call : spy->callsOf(StyleCall::Primitive))
        if (call.element == S::PE_IndicatorArrowDown) {
            EXPECT_EQ(call.rect, QRect(40 - side, 30 - side, side, side));
            found = true;
        }
    EXPECT_TRUE(found);

    spy->clear();
    option.features |= QStyleOptionToolButton::MenuButtonPopup;
    option.subControls |= S::SC_ToolButtonMenu;
    option.activeSubControls = S::SC_ToolButtonMenu;
    Canvas menu(40, 30);
    spy->drawComplexControl(S::CC_ToolButton, &option, menu.painter(), &tool);
    const QRect part = spy->subControlRect(S::CC_ToolButton, &option, S::SC_ToolButtonMenu, &tool);
    int panels = 0;
    for (const StyleCall& call : spy->callsOf(StyleCall::Primitive)) {
        if (call.element == S::PE_IndicatorArrowDown) {
            EXPECT_EQ(call.rect, part.adjusted(1, 1, 0, -1));
        }
        if (call.element == S::PE_PanelButtonTool && call.rect == part)
            ++panels;
    }
    EXPECT_EQ(panels, 1);  // pressed menu part
}

TEST_F(ModernTest, TabBarScrollArrows)
{
    auto* style = installModern();
    QTabBar bar;
    // A QToolButton with a left arrow placed inside a QTabBar. The checks find a Midlight outline,
    // a ButtonNormalColor fill and a SliderArrow arrow; (8, 4) and (4, 8), just beyond the arrow,
    // are still fill, and row 19 below the box is untouched.
    auto* button = new QToolButton(&bar);
    button->setArrowType(Qt::LeftArrow);
    const auto option = toolButton(QRect(0, 0, 16, 20), S::State_Enabled);
    Canvas canvas(16, 20);
    style->drawComplexControl(S::CC_ToolButton, &option, canvas.painter(), button);
    // The box (0, 0)-(14, 17) outlined, filled; a left arrow of T(4) lines
    // with its tip T(2) left of the box's centre (7, 8).
    EXPECT_EQ(hex(canvas.at(0, 5)), hex(active(QPalette::Midlight)));
    EXPECT_EQ(hex(canvas.at(12, 5)), hex(ext(R::ButtonNormalColor)));
    EXPECT_EQ(hex(canvas.at(5, 8)), hex(ext(R::SliderArrow)));
    EXPECT_EQ(hex(canvas.at(8, 5)), hex(ext(R::SliderArrow)));
    EXPECT_EQ(hex(canvas.at(8, 4)), hex(ext(R::ButtonNormalColor)));
    EXPECT_EQ(hex(canvas.at(4, 8)), hex(ext(R::ButtonNormalColor)));
    EXPECT_EQ(canvas.at(5, 19), sentinel);
}

// ---------------------------------------------------------------------------
// The glow, exactly, around one text pixel.

TEST(Glow, AlphaByDistanceFromText)
{
    // One text pixel in the middle of a 21 by 21 image; the glow of reach 5 is checked at every
    // pixel against the formula below.
    QImage text(21, 21, QImage::Format_ARGB32);
    text.fill(Qt::transparent);
    text.setPixel(10, 10, qRgba(0, 0, 0, 0x15));  // above 0x14FFFFFF: text
    text.setPixel(0, 0, qRgba(255, 255, 255, 0x14));  // 0x14FFFFFF: not text
    const QColor colour(20, 40, 60);
    const int reach = 5;
    const QImage glow = glowImage(text, reach, colour);
    ASSERT_EQ(glow.size(), text.size());
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x) {
            const int dx = x - 10, dy = y - 10;
            // e is the squared distance to the text pixel. Glow lies only where 1 ≤ e < 36, 36
            // being (reach + 1) squared, and within reach on both axes.
            const int e = dx * dx + dy * dy;
            int alpha = 0;
            if (std::abs(dx) <= reach && std::abs(dy) <= reach && e >= 1 && e < 36) {
                // a is 0 at distance 3, the middle of the ramp, and rises towards 1 next to the
                // text and towards distance 6; alpha = round((1 − a)² × 128). Next to the text, e
                // = 1 gives a = |0.5 − 1/6| × 2 ≈ 0.667 and alpha round(0.111 × 128) = 14.
                const double a = std::abs(0.5 - std::sqrt(e / 36.0)) * 2;
                alpha = static_cast<int>(std::lround((1 - a) * (1 - a) * 128));
            }
            const QRgb p = glow.pixel(x, y);
            ASSERT_EQ(qAlpha(p), alpha) << x << "," << y;
            // Where alpha is 0 the colour is not compared.
            if (alpha > 0) {
                ASSERT_EQ(qRgb(qRed(p), qGreen(p), qBlue(p)), colour.rgb()) << x << "," << y;
            }
        }
    // Examples: next to the text 14, three away 128 (the middle of the
    // ramp), six away nothing.
    EXPECT_EQ(qAlpha(glow.pixel(11, 10)), 14);
    EXPECT_EQ(qAlpha(glow.pixel(13, 10)), 128);
    EXPECT_EQ(qAlpha(glow.pixel(16, 10)), 0);
    // The text pixel itself, where e = 0, gets no glow.
    EXPECT_EQ(qAlpha(glow.pixel(10, 10)), 0);
}

TEST(Glow, NearestTextCountsAndEdgesClamp)
{
    // Two text pixels at both ends of row 1 of an 8 by 3 image with reach 3, so the ramp's divisor
    // is (3 + 1)² = 16 and each distance is taken to the nearer text pixel.
    QImage text(8, 3, QImage::Format_ARGB32);
    text.fill(Qt::transparent);
    text.setPixel(0, 1, qRgba(0, 0, 0, 255));
    text.setPixel(7, 1, qRgba(0, 0, 0, 255));
    const QImage glow = glowImage(text, 3, Qt::red);
    // (3, 1) is 3 from the left pixel and 4 from the right one: 3 counts,
    // a = |0.5 − 3 / 4| × 2 = 0.5, alpha round(0.25 × 128) = 32.
    EXPECT_EQ(qAlpha(glow.pixel(3, 1)), 32);
    // (4, 1) is the mirror case, 4 from the left pixel and 3 from the right one, so it also gets
    // 32.
    EXPECT_EQ(qAlpha(glow.pixel(4, 1)), 32);
    // (0, 1) is itself a text pixel and gets no glow.
    EXPECT_EQ(qAlpha(glow.pixel(0, 1)), 0);
    // (1, 0): e = 2, a = |0.5 − √2 / 4| × 2 = 0.2929; alpha 64.
    EXPECT_EQ(qAlpha(glow.pixel(1, 0)), 64);
}

} // namespace
} // namespace Norvo::GuiTest
