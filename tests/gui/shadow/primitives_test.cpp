// The shadowed look's primitives: command-button colours by state, the
// tool-button panels, the dark line edits, the status bar and the shadow
// frame. Pixels are probed in the fixture palettes' colour codes.

#include "gui/widget_properties.h"
#include "tests/gui/shadow/shadow_fixture.h"

#include <QToolButton>

namespace Norvo::GuiTest {
namespace {

using namespace Norvo::Style;
using R = ExtendedRole;
using St = QStyle::StateFlag;

// One row of the command-button table: the option state to draw with, the extended role whose
// colour code the outer frame pixels must show, and the role whose code must fill the inside.
struct CommandCase {
    const char* name;
    QStyle::State state;
    R frame;
    R fill;
};

// GoogleTest calls this to print a row, so a failure names the row instead of dumping the struct's
// bytes.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

// The first matching row wins: hovered before checked before pressed; a
// disabled button shows the normal colours whatever else it is.
const CommandCase commandCases[] = {
    {"normal", St::State_Enabled, R::ComboBoxFrameColor, R::ButtonNormalColor},
    {"hovered", St::State_Enabled | St::State_MouseOver, R::ButtonHoveredFrame, R::ButtonHoveredColor},
    {"hovered_pressed_checked", St::State_Enabled | St::State_MouseOver | St::State_Sunken | St::State_On,
     R::ButtonHoveredFrame, R::ButtonHoveredColor},
    {"checked_pressed", St::State_Enabled | St::State_On | St::State_Sunken, R::ButtonCheckedColor,
     R::ButtonCheckedColor},
    {"pressed", St::State_Enabled | St::State_Sunken, R::ButtonClickedFrame, R::ButtonClickedColor},
    {"disabled_pressed_checked", St::State_On | St::State_Sunken | St::State_MouseOver, R::ComboBoxFrameColor,
     R::ButtonNormalColor},
};

class CommandPanel : public ShadowTest, public ::testing::WithParamInterface<CommandCase> {};

// Each row installs a fresh spy through look(), so no row can inherit state from another. The
// top-middle pixel (20,0) and the left-middle pixel (0,10) must carry the frame colour. The 30×14
// rectangle inset 5 and 3 pixels must be all fill, which keeps the probe off the edges.
TEST_P(CommandPanel, FrameAndFillByState)
{
    auto* style = look();
    Canvas canvas(40, 20);
    const auto button = optionOn<QStyleOptionButton>(QRect(0, 0, 40, 20), GetParam().state);
    style->drawPrimitive(QStyle::PE_PanelButtonCommand, &button, canvas.painter());
    // Comparing hex() strings rather than raw QRgb values makes a failure print readable colour
    // codes.
    EXPECT_EQ(hex(canvas.at(20, 0)), hex(code(GetParam().frame)));
    EXPECT_EQ(hex(canvas.at(0, 10)), hex(code(GetParam().frame)));
    EXPECT_TRUE(canvas.all(QRect(5, 3, 30, 14), code(GetParam().fill)));
}

// Each row's name becomes the test suffix, e.g.
// Table/CommandPanel.FrameAndFillByState/checked_pressed. The names must therefore be unique and
// valid identifiers, which is why they use underscores.
INSTANTIATE_TEST_SUITE_P(Table, CommandPanel, ::testing::ValuesIn(commandCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShadowTest, AFocusedCommandButtonHasATwoPixelFocusFrame)
{
    // At scale 1.5 the focus colour must fill rows 0 and 1, and the normal fill must start by row
    // 4. Rows 2 and 3 are left unchecked.
    auto* style = look(1.5);
    Canvas canvas(40, 20);
    const auto button = optionOn<QStyleOptionButton>(QRect(0, 0, 40, 20), St::State_Enabled | St::State_HasFocus);
    style->drawPrimitive(QStyle::PE_PanelButtonCommand, &button, canvas.painter());
    EXPECT_TRUE(canvas.all(QRect(10, 0, 20, 2), code(R::OnKeyBoardFocusColor)));
    EXPECT_TRUE(canvas.all(QRect(10, 4, 20, 12), code(R::ButtonNormalColor)));
}

TEST_F(ShadowTest, ARectangularCommandButtonHasSquareCorners)
{
    auto* style = look();
    QWidget widget;
    widget.setProperty(Property::RectangularPushButton, true);
    Canvas canvas(40, 20);
    const auto button = optionOn<QStyleOptionButton>(QRect(0, 0, 40, 20));
    style->drawPrimitive(QStyle::PE_PanelButtonCommand, &button, canvas.painter(), &widget);
    EXPECT_EQ(hex(canvas.at(1, 0)), hex(code(R::ComboBoxFrameColor)));
    EXPECT_EQ(hex(canvas.at(0, 1)), hex(code(R::ComboBoxFrameColor)));
    Canvas rounded(40, 20);
    style->drawPrimitive(QStyle::PE_PanelButtonCommand, &button, rounded.painter());
    EXPECT_TRUE(rounded.untouched(QRect(0, 0, 1, 1)));
}

// A "ToolButton" panel ends one scaled pixel short at the right and the
// bottom, outlined in the application style's border colour.
TEST_F(ShadowTest, AToolButtonPanelIsOneScaledPixelShort)
{
    // The application style is installed at scale 2 because the outline colour comes from it. The
    // drawing itself is done by a separate ModernDarkShadow, also set to scale 2.
    look(2.0);
    ModernDarkShadow drawing;  // its own table is the real palette file's
    drawing.setScale(2.0);
    QToolButton button;
    button.setProperty(Property::Shape, "ToolButton");
    Canvas canvas(30, 30);
    const auto tool = optionOn<QStyleOptionToolButton>(QRect(0, 0, 30, 30));
    drawing.drawPrimitive(QStyle::PE_PanelButtonTool, &tool, canvas.painter(), &button);
    // At scale 2 one scaled pixel is two device pixels. The 30-pixel panel therefore reaches
    // column and row 27, and columns and rows 28–29 stay untouched.
    EXPECT_EQ(hex(canvas.at(0, 10)), hex(code(R::TooLButtonBorder)));
    EXPECT_EQ(hex(canvas.at(27, 10)), hex(code(R::TooLButtonBorder)));
    EXPECT_TRUE(canvas.untouched(QRect(28, 0, 2, 30)));
    EXPECT_TRUE(canvas.untouched(QRect(0, 28, 30, 2)));
}

TEST_F(ShadowTest, ToolPanelFillsBlendTheHighlightByState)
{
    auto* style = look();
    QToolButton button;
    button.setProperty(Property::Shape, "None");
    // Each percent goes to mix() with the normal colour first and the highlight second. It is 100
    // at rest and drops with each added state, down to 55 when on, hovered and sunken.
    const struct {
        QStyle::State state;
        int percent;
    } cases[] = {
        {St::State_Enabled, 100},
        {St::State_Enabled | St::State_MouseOver, 90},
        {St::State_Enabled | St::State_On, 80},
        {St::State_Enabled | St::State_On | St::State_MouseOver, 70},
        {St::State_Enabled | St::State_On | St::State_MouseOver | St::State_Sunken, 55},
    };
    for (const auto& c : cases) {
        // Each state gets a fresh canvas, so an earlier fill cannot satisfy the centre probe.
        Canvas canvas(30, 30);
        const auto tool = optionOn<QStyleOptionToolButton>(QRect(0, 0, 30, 30), c.state);
        style->drawPrimitive(QStyle::PE_PanelButtonTool, &tool, canvas.painter(), &button);
        EXPECT_EQ(hex(canvas.at(15, 15)), hex(mix(code(R::ButtonNormalColor), code(R::ToolButtonHighlight), c.percent)))
            << c.percent;
    }
}

TEST_F(ShadowTest, OtherToolPanelsAtRestShowTheirBackgroundAndThinFrame)
{
    auto* style = look();
    // Without a Shape property the panel takes the other branch: a ToolButtonBG fill with a
    // Midlight left edge.
    QToolButton button;  // no shape
    Canvas canvas(30, 30);
    const auto tool = optionOn<QStyleOptionToolButton>(QRect(0, 0, 30, 30));
    style->drawPrimitive(QStyle::PE_PanelButtonTool, &tool, canvas.painter(), &button);
    EXPECT_EQ(hex(canvas.at(15, 15)), hex(code(R::ToolButtonBG)));
    EXPECT_EQ(hex(canvas.at(0, 15)), hex(code(QPalette::Midlight)));

    // Auto-raised: no frame; on a tool bar: no frame either.
    Canvas raised(30, 30);
    // The option is copied and gains AutoRaise. The left-edge pixel must then show the fill colour
    // where the Midlight frame was.
    auto autoRaise = tool;
    autoRaise.state |= St::State_AutoRaise;
    style->drawPrimitive(QStyle::PE_PanelButtonTool, &autoRaise, raised.painter(), &button);
    EXPECT_EQ(hex(raised.at(0, 15)), hex(code(R::ToolButtonBG)));
}

TEST_F(ShadowTest, LineEditFrames)
{
    auto* style = look();
    // The same option is reused for all three draws. Only the widget argument changes, and then
    // the HasFocus state.
    auto frame = optionOn<QStyleOptionFrame>(QRect(0, 0, 40, 20));
    frame.lineWidth = 1;
    Canvas plain(40, 20);
    style->drawPrimitive(QStyle::PE_FrameLineEdit, &frame, plain.painter());
    EXPECT_TRUE(plain.all(QRect(2, 2, 36, 16), code(R::ButtonNormalColor)));
    const QRgb midlight = code(QPalette::Midlight);
    // Either row 0 or row 1 may carry the one-pixel Midlight line, depending on where the pen
    // lands, so both are accepted.
    EXPECT_TRUE(plain.at(20, 0) == midlight || plain.at(20, 1) == midlight);

    // The about box's line edit is dark grey whatever the palette.
    QWidget about;
    // The About property on the widget passed as the fourth argument selects a fixed qRgb(85, 85,
    // 85) fill, whatever the fixture palette holds.
    about.setProperty(Property::About, true);
    Canvas dark(40, 20);
    style->drawPrimitive(QStyle::PE_FrameLineEdit, &frame, dark.painter(), &about);
    EXPECT_TRUE(dark.all(QRect(2, 2, 36, 16), qRgb(85, 85, 85)));

    // With focus: a 2-pixel frame in the focus colour.
    frame.state |= St::State_HasFocus;
    Canvas focused(40, 20);
    style->drawPrimitive(QStyle::PE_FrameLineEdit, &frame, focused.painter());
    // Columns 5–34 of rows 0 and 1 stay clear of the corners.
    EXPECT_TRUE(focused.all(QRect(5, 0, 30, 2), code(R::OnKeyBoardFocusColor)));
}

TEST_F(ShadowTest, TheStatusBarLineLiesOnePixelBelowTheTop)
{
    auto* style = look();
    Canvas canvas(40, 10);
    const auto option = optionOn<QStyleOption>(QRect(0, 0, 40, 10));
    style->drawPrimitive(QStyle::PE_PanelStatusBar, &option, canvas.painter());
    EXPECT_TRUE(canvas.untouched(QRect(0, 0, 40, 1)));
    EXPECT_TRUE(canvas.all(QRect(0, 1, 40, 1), code(QPalette::Midlight)));
    // Rows 2–9 must show the Window colour of the palette that look() set from the spy's standard
    // palette.
    EXPECT_TRUE(canvas.all(QRect(0, 2, 40, 8), QApplication::palette().color(QPalette::Window).rgb()));
}

TEST_F(ShadowTest, TheShadowFrameOutlinesTheExposedArea)
{
    auto* style = look();
    // A black background lets a partly transparent line be read as a darkened colour.
    Canvas canvas(60, 50, qRgb(0, 0, 0));
    QStyleOptionGraphicsItem item;
    item.exposedRect = QRectF(0, 0, 40, 30);
    style->drawPrimitive(QStyle::PrimitiveElement(QStyle::PE_CustomBase + 6), &item, canvas.painter());
    // A quarter-opaque line along the top at y = 4.5 over black.
    const QRgb line = canvas.at(24, 4);
    const QRgb frame = code(R::FloatingDockFrameColor);
    // Quarter-opaque means alpha 64 of 255, so over black each channel scales by 64/255. A channel
    // of 200, for example, becomes 200 * 64 / 255 = 50 with integer division, and near() allows
    // one step for rounding.
    EXPECT_TRUE(near(line, qRgb(qRed(frame) * 64 / 255, qGreen(frame) * 64 / 255, qBlue(frame) * 64 / 255)))
        << hex(line).toStdString();
    // Everything painted must lie in the 40×30 exposed size, moved 4 pixels right and down.
    EXPECT_EQ(canvas.paintedBounds(), QRect(4, 4, 40, 30));
}

} // namespace
} // namespace Norvo::GuiTest
