// The classic family's primitive elements, probed pixel for pixel on the
// colour-coded fixture palettes.

#include "gui/norvo/primitive_parts.h"
#include "gui/style_options.h"
#include "gui/widget_properties.h"
#include "tests/gui/norvo/norvo_fixture.h"

#include <QComboBox>
#include <QCommonStyle>
#include <QPixmapCache>
#include <QSpinBox>

#include <functional>
#include <memory>

namespace Norvo::GuiTest {
namespace {

using namespace Norvo::Style;
using Role = QPalette::ColorRole;
using S = QStyle;

// Turns a small index into a custom primitive element, PE_CustomBase + n, so cases can name
// custom(1) to custom(6).
constexpr S::PrimitiveElement custom(int n) { return S::PrimitiveElement(S::PE_CustomBase + n); }

// The 40 x 30 rectangle most options are built on; with canvases of the same size, x = 39 and y =
// 29 are the last column and row.
const QRect area(0, 0, 40, 30);

// Each test starts with the look installed at scale 1 and reachable through spy; a test that needs
// another scale calls look again, which replaces spy.
class Primitives : public NorvoTest {
protected:
    void SetUp() override
    {
        NorvoTest::SetUp();
        look();
    }
    // The widget defaults to null, so the style sees only the option unless a case supplies a
    // widget.
    void draw(S::PrimitiveElement element, const QStyleOption& option, Canvas& canvas, const QWidget* widget = nullptr)
    {
        spy->drawPrimitive(element, &option, canvas.painter(), widget);
    }
};

// --- Elements that draw nothing --------------------------------------------

TEST_F(Primitives, LeaveTheSentinelUntouched)
{
    QComboBox combo;
    // The editors are children of a combo box and a spin box, so the line edit panels drawn for
    // them have a parent of that kind; Qt deletes each editor with its parent.
    QWidget* comboEditor = new QWidget(&combo);
    QSpinBox spin;
    QWidget* spinEditor = new QWidget(&spin);

    // shared_ptr lets one option serve several cases and lets each case hold its derived option as
    // a QStyleOption.
    auto plain = std::make_shared<QStyleOption>(optionOn<QStyleOption>(area));
    // Frame options with a chosen line width; width 0 is one of the cases expected to draw
    // nothing.
    auto frame = [](int lineWidth) {
        auto f = std::make_shared<QStyleOptionFrame>(optionOn<QStyleOptionFrame>(area));
        f->lineWidth = lineWidth;
        return f;
    };
    // Plain options on degenerate rectangles: one-pixel-wide or one-pixel-high arrows, an empty
    // drop rectangle, and one whose corners are reversed, which gives a width of 5 - 20 + 1 = -14.
    auto dropRect = [](QRect r) { return std::make_shared<QStyleOption>(optionOn<QStyleOption>(r)); };
    // An unchecked menu item, for which the check mark is expected to draw nothing.
    auto unchecked = std::make_shared<QStyleOptionMenuItem>(optionOn<QStyleOptionMenuItem>(area));
    unchecked->checked = false;
    auto item = std::make_shared<QStyleOptionViewItem>(optionOn<QStyleOptionViewItem>(area));
    auto toolButton = std::make_shared<QStyleOptionToolButton>(optionOn<QStyleOptionToolButton>(area));

    // A case names the element, the option it gets and an optional widget; widget defaults to
    // null, so most rows list three fields.
    struct Case {
        const char* name;
        S::PrimitiveElement element;
        std::shared_ptr<QStyleOption> option;
        const QWidget* widget = nullptr;
    } cases[] = {
        {"default button frame", S::PE_FrameDefaultButton, plain},
        {"focus rect", S::PE_FrameFocusRect, plain},
        {"tab bar base", S::PE_FrameTabBarBase, plain},
        {"menu bar panel", S::PE_PanelMenuBar, plain},
        {"custom 6", custom(6), plain},
        {"frame of width 0", S::PE_Frame, frame(0)},
        {"frame, plain option", S::PE_Frame, plain},
        {"group box, plain option", S::PE_FrameGroupBox, plain},
        {"line edit frame, plain option", S::PE_FrameLineEdit, plain},
        {"tab widget frame, plain option", S::PE_FrameTabWidget, plain},
        {"command panel, plain option", S::PE_PanelButtonCommand, plain},
        {"line edit panel, plain option", S::PE_PanelLineEdit, plain},
        {"line edit panel in a combo box", S::PE_PanelLineEdit, frame(1), comboEditor},
        {"line edit panel in a spin box", S::PE_PanelLineEdit, frame(1), spinEditor},
        {"arrow one pixel wide", S::PE_IndicatorArrowDown, dropRect(QRect(5, 5, 1, 20))},
        {"arrow one pixel high", S::PE_IndicatorArrowUp, dropRect(QRect(5, 5, 20, 1))},
        {"unchecked menu check mark", S::PE_IndicatorMenuCheckMark, unchecked},
        {"drop indicator without size", S::PE_IndicatorItemViewItemDrop, dropRect(QRect(5, 5, 0, 0))},
        {"inverted drop indicator", S::PE_IndicatorItemViewItemDrop, dropRect(QRect(QPoint(20, 20), QPoint(5, 5)))},
        {"item row, not selected", S::PE_PanelItemViewRow, item},
        {"item row, plain option", S::PE_PanelItemViewRow, plain},
        {"custom 1, plain option", custom(1), plain},
        {"custom 2, plain option", custom(2), plain},
        {"custom 3, plain option", custom(3), plain},
        {"custom 4, plain option", custom(4), plain},
        {"custom 5, a tool button option", custom(5), toolButton},
    };
    // Each case gets a fresh canvas, and painted() must stay 0; the case name in the message
    // identifies the element that drew.
    for (const Case& c : cases) {
        Canvas canvas(60, 40);
        // A black pen is set so that an element stroking with the painter's current pen would
        // still leave visible marks.
        canvas.painter()->setPen(Qt::black);
        draw(c.element, *c.option, canvas, c.widget);
        EXPECT_EQ(canvas.painted(), 0) << c.name;
    }
    // Without an option nothing is drawn at all.
    Canvas canvas(60, 40);
    // Every standard primitive from PE_Frame through PE_PanelMenu is called with a null option on
    // one shared canvas; each call must return without drawing anything.
    for (int element = S::PE_Frame; element <= S::PE_PanelMenu; ++element)
        spy->drawPrimitive(S::PrimitiveElement(element), nullptr, canvas.painter(), nullptr);
    EXPECT_EQ(canvas.painted(), 0);
}

// --- Command button panel ---------------------------------------------------

TEST_F(Primitives, CommandPanelLightensWhenHoveredAndMoreWhenAlsoPressed)
{
    // Hover alone is expected to lighten Button by 110, hover with Sunken or On by 120, and Sunken
    // alone to keep Button; without State_Enabled the Active Button colour is expected even when
    // the button is hovered and pressed.
    const QRgb button = code(Role::Button);
    struct Case {
        S::State state;
        QRgb fill;
    } cases[] = {
        {S::State_Enabled, button},
        {S::State_Enabled | S::State_Sunken, button},
        {S::State_Enabled | S::State_MouseOver, lighter(button, 110)},
        {S::State_Enabled | S::State_MouseOver | S::State_Sunken, lighter(button, 120)},
        {S::State_Enabled | S::State_MouseOver | S::State_On, lighter(button, 120)},
        {S::State_MouseOver | S::State_Sunken, code(Role::Button, QPalette::Active)},
    };
    for (const Case& c : cases) {
        Canvas canvas(40, 30);
        auto option = optionOn<QStyleOptionButton>(area, c.state);
        draw(S::PE_PanelButtonCommand, option, canvas);
        // The inside, one pixel in from every edge, must be a single flat fill; the message adds a
        // description of the pixels that differ.
        EXPECT_TRUE(canvas.all(QRect(1, 1, 38, 28), c.fill)) << int(c.state) << canvas.describeOthers(QRect(1, 1, 38, 28), c.fill).toStdString();
        // Whatever the state, all four one-pixel edges of the 40 x 30 panel must be Midlight.
        const QRgb border = code(Role::Midlight);
        for (QRect edge : {QRect(0, 0, 40, 1), QRect(0, 29, 40, 1), QRect(0, 0, 1, 30), QRect(39, 0, 1, 30)})
            EXPECT_TRUE(canvas.all(edge, border)) << int(c.state);
    }
}

// --- Frames, probed in the middle of each edge and inside -------------------

struct EdgeProbe {
    // A named drawing call, with the colour expected at the middle of each edge and at the centre.
    const char* name;
    std::function<void(Spy*, QPainter*)> draw;
    QRgb left, top, right, bottom, inside;
};

// Draws the probe on a 40 x 30 canvas and reads the middle of each edge, moved inset pixels
// inwards, plus the centre (20, 15). With inset 1 the left probe is (1, 15) and the bottom one
// (20, 28). Colours are compared through hex so that failures print readably.
void expectEdges(const EdgeProbe& e, int inset = 0)
{
    Canvas canvas(40, 30);
    // The probes capture their style themselves, so null is passed for the spy argument.
    e.draw(nullptr, canvas.painter());
    EXPECT_EQ(hex(canvas.at(inset, 15)), hex(e.left)) << e.name << " left";
    EXPECT_EQ(hex(canvas.at(20, inset)), hex(e.top)) << e.name << " top";
    EXPECT_EQ(hex(canvas.at(39 - inset, 15)), hex(e.right)) << e.name << " right";
    EXPECT_EQ(hex(canvas.at(20, 29 - inset)), hex(e.bottom)) << e.name << " bottom";
    EXPECT_EQ(hex(canvas.at(20, 15)), hex(e.inside)) << e.name << " inside";
}

TEST_F(Primitives, FramesAtMidEdge)
{
    // Copied to a local so that the lambdas below can capture the style pointer by value.
    Spy* style = spy;
    // Binds an element, an option and an optional widget into a drawing call; taking the option as
    // auto by value lets each probe keep its own copy of its concrete option type.
    const auto with = [style](S::PrimitiveElement element, auto option, const QWidget* widget = nullptr) {
        return [=](Spy*, QPainter* painter) { style->drawPrimitive(element, &option, painter, widget); };
    };
    auto frame = optionOn<QStyleOptionFrame>(area);
    frame.lineWidth = 1;
    // A copy of the frame with Flat set; for a group box only its top edge is expected to be
    // drawn.
    auto flat = frame;
    flat.features = QStyleOptionFrame::Flat;
    const QRgb midlight = code(Role::Midlight);
    // The expected colour for pixels the element leaves unpainted.
    const QRgb none = sentinel;
    QWidget borderNone;
    // For a widget with shape BorderNone, the north tab widget frame is expected to keep only its
    // top tab line, with Window on the other edges.
    borderNone.setProperty(Property::Shape, QStringLiteral("BorderNone"));
    auto north = optionOn<QStyleOptionTabWidgetFrame>(area);
    north.shape = QTabBar::TriangularNorth;
    // South copies north, so only the shape differs; its outermost bottom row is expected to be
    // Window, with the tab line one row above.
    auto south = north;
    south.shape = QTabBar::TriangularSouth;
    const QRgb tabLine = code(ExtendedRole::TabLineHighlight);
    const QRgb window = code(Role::Window);

    const EdgeProbe probes[] = {
        {"frame", with(S::PE_Frame, frame), midlight, midlight, midlight, midlight, none},
        {"line edit frame", with(S::PE_FrameLineEdit, frame), midlight, midlight, midlight, midlight, code(Role::Base)},
        {"menu frame", with(S::PE_FrameMenu, frame), code(Role::Dark), code(Role::Dark), code(Role::Dark),
         code(Role::Dark), none},
        {"status bar item", with(S::PE_FrameStatusBarItem, frame), darker(window, 178), darker(window, 178),
         darker(window, 178), darker(window, 178), none},
        {"dock widget frame", with(S::PE_FrameDockWidget, frame), none, none, none, none, none},
        {"group box", with(S::PE_FrameGroupBox, frame), midlight, midlight, midlight, midlight, none},
        {"flat group box", with(S::PE_FrameGroupBox, flat), none, midlight, none, none, none},
        {"tab widget, north", with(S::PE_FrameTabWidget, north), tabLine, tabLine, tabLine, tabLine, window},
        {"tab widget, south", with(S::PE_FrameTabWidget, south), tabLine, tabLine, tabLine, window, window},
        {"tab widget, no border", with(S::PE_FrameTabWidget, north, &borderNone), window, tabLine, window, window,
         window},
    };
    // Inset 0 probes the outermost pixel rows and columns.
    for (const EdgeProbe& probe : probes)
        expectEdges(probe);
    // One pixel in: the menu's light inner outline, the dock frame's line.
    const EdgeProbe inner[] = {
        {"menu frame inside", with(S::PE_FrameMenu, frame), code(Role::Light), code(Role::Light), code(Role::Light),
         code(Role::Light), none},
        {"dock widget frame inside", with(S::PE_FrameDockWidget, frame), midlight, midlight, midlight, midlight, none},
        {"tab widget, south, above the bottom", with(S::PE_FrameTabWidget, south), window, window, window, tabLine,
         window},
    };
    // Inset 1 probes the second ring: the menu frame's Light outline inside its Dark one, the dock
    // frame's Midlight line inside an unpainted outer ring, and the south tab line one row above
    // the bottom.
    for (const EdgeProbe& probe : inner)
        expectEdges(probe, 1);
}

TEST_F(Primitives, FrameLinesScaleRounded)
{
    // Reinstalls the look at scale 1.5, replacing the spy that draw uses.
    look(1.5);
    auto frame = optionOn<QStyleOptionFrame>(area);
    frame.lineWidth = 2;  // S(2) = 3 at 1.5
    Canvas canvas(40, 30);
    draw(S::PE_Frame, frame, canvas);
    // The left and right bands (x 0 to 2 and 37 to 39) must be Midlight, and from three pixels in,
    // the inside must stay untouched.
    EXPECT_TRUE(canvas.all(QRect(0, 10, 3, 10), code(Role::Midlight)));
    EXPECT_TRUE(canvas.untouched(QRect(3, 3, 34, 24)));
    EXPECT_TRUE(canvas.all(QRect(37, 10, 3, 10), code(Role::Midlight)));
}

// On a rounded tab shape the frame must match QCommonStyle pixel for pixel.
TEST_F(Primitives, RoundedTabWidgetFrameIsTheCommonStyles)
{
    auto frame = optionOn<QStyleOptionTabWidgetFrame>(area);
    frame.shape = QTabBar::RoundedNorth;
    frame.lineWidth = 1;
    Canvas ours(40, 30), common(40, 30);
    draw(S::PE_FrameTabWidget, frame, ours);
    QCommonStyle reference;
    reference.drawPrimitive(S::PE_FrameTabWidget, &frame, common.painter(), nullptr);
    // The reference must paint something, so that the comparison is not between two empty images.
    EXPECT_GT(common.painted(), 0);
    EXPECT_EQ(ours.image(), common.image());
}

TEST_F(Primitives, WindowFrameBelowTheTitleBar)
{
    // A tall rectangle puts the probes at y 80, 98 and 99 below the title bar; the assertion stops
    // the test if the title bar reaches row 80.
    const QRect rect(0, 0, 40, 100);
    for (bool active : {true, false}) {
        auto option = optionOn<QStyleOptionFrame>(rect, S::State_Enabled | (active ? S::State_Active : S::State_None));
        Canvas canvas(40, 100);
        draw(S::PE_FrameWindow, option, canvas);
        // An inactive window is expected in the Disabled group's colours.
        const QPalette::ColorGroup group = active ? QPalette::Active : QPalette::Disabled;
        const QRgb highlight = code(Role::Highlight, group), window = code(Role::Window, group);
        // The outermost line is the highlight halved towards black.
        const QRgb outer = mix(highlight, qRgb(0, 0, 0), 50);
        const int t = spy->pixelMetric(S::PM_TitleBarHeight, &option);
        ASSERT_LT(t, 80);
        EXPECT_EQ(hex(canvas.at(0, 80)), hex(outer)) << active;
        EXPECT_EQ(hex(canvas.at(39, 80)), hex(outer)) << active;
        EXPECT_EQ(hex(canvas.at(20, 99)), hex(outer)) << active;
        // The second ring is highlight mixed with window at 50 on the left and 57 on the right and
        // bottom when active; when inactive it is window darkened by 120 on the left and by 130 on
        // the right and bottom.
        EXPECT_EQ(hex(canvas.at(1, 80)), hex(active ? mix(highlight, window, 50) : darker(window, 120))) << active;
        EXPECT_EQ(hex(canvas.at(38, 80)), hex(active ? mix(highlight, window, 57) : darker(window, 130))) << active;
        EXPECT_EQ(hex(canvas.at(20, 98)), hex(active ? mix(highlight, window, 57) : darker(window, 130))) << active;
        EXPECT_EQ(hex(canvas.at(2, 98)), hex(active ? mix(highlight, window, 57) : darker(window, 130))) << active;
        // The inner bottom line is drawn last, over the corner points.
        EXPECT_EQ(hex(canvas.at(1, 98)), hex(active ? mix(highlight, window, 57) : darker(window, 130))) << active;
        // The title bar strip must stay untouched, and so must everything inside the two-pixel
        // borders below it (x 2 to 37, rows t to 97).
        EXPECT_TRUE(canvas.untouched(QRect(0, 0, 40, t))) << active;
        EXPECT_TRUE(canvas.untouched(QRect(2, t, 36, 98 - t))) << active;
    }
}

// --- Tool-button panels ------------------------------------------------------

TEST_F(Primitives, ToolButtonShapeBlendsWindowWithTheHighlight)
{
    // Two widgets are expected to give the same tool-button panel: one with shape ToolButton, and
    // a child of a widget whose shape is None.
    QWidget toolButton;
    toolButton.setProperty(Property::Shape, QStringLiteral("ToolButton"));
    QWidget parentShaped;
    parentShaped.setProperty(Property::Shape, QStringLiteral("None"));
    // The child is owned by parentShaped and deleted with it.
    QWidget* child = new QWidget(&parentShaped);
    const QRgb window = code(Role::Window), highlight = code(ExtendedRole::ToolButtonHighlight);
    // percent is Window's share in mix(window, highlight, percent): 100 leaves plain Window, and
    // hover, On and pressed each move further towards the highlight, down to 55 when all three are
    // set.
    struct Case {
        S::State state;
        int percent;
    } cases[] = {
        {S::State_Enabled, 100},
        {S::State_Enabled | S::State_MouseOver, 90},
        {S::State_Enabled | S::State_On, 80},
        {S::State_Enabled | S::State_On | S::State_MouseOver, 70},
        {S::State_Enabled | S::State_On | S::State_MouseOver | S::State_Sunken, 55},
        {S::State_Enabled | S::State_Sunken, 85},
    };
    for (const QWidget* widget : {static_cast<const QWidget*>(&toolButton), static_cast<const QWidget*>(child)})
        for (const Case& c : cases) {
            auto option = optionOn<QStyleOptionToolButton>(area, c.state);
            Canvas canvas(40, 30);
            draw(S::PE_PanelButtonTool, option, canvas, widget);
            // drawRect of (1, 1)-(38, 28): the pen on its border, the fill inside.
            EXPECT_TRUE(canvas.all(QRect(2, 2, 36, 26), mix(window, highlight, c.percent))) << c.percent;
            EXPECT_TRUE(canvas.all(QRect(1, 1, 38, 1), code(Role::Midlight))) << c.percent;
            // The outermost row stays untouched, since the drawn rectangle starts one pixel in.
            EXPECT_TRUE(canvas.untouched(QRect(0, 0, 40, 1))) << c.percent;
        }
}

TEST_F(Primitives, ToolButtonPanelOfOtherShapes)
{
    const QRgb window = code(Role::Window), highlight = code(ExtendedRole::ToolButtonHighlight);
    const QRgb frame = code(Role::Midlight);
    QWidget toolBar;
    toolBar.setProperty(Property::Shape, QStringLiteral("ToolBar"));
    // A case gives the expected centre colour and border colour. Auto-raise and the ToolBar shape
    // drop the frame to Window. Hover without State_Enabled falls back to Window inside with the
    // Disabled Midlight border.
    struct Case {
        const char* name;
        S::State state;
        const QWidget* widget;
        QRgb inside, border;
    } cases[] = {
        {"plain", S::State_Enabled, nullptr, window, frame},
        {"hovered", S::State_Enabled | S::State_MouseOver, nullptr, highlight, frame},
        {"hovered, disabled", S::State_MouseOver, nullptr, window, code(Role::Midlight, QPalette::Disabled)},
        {"auto-raised", S::State_Enabled | S::State_AutoRaise, nullptr, window, window},
        {"tool bar", S::State_Enabled, &toolBar, window, window},
        // On: a half-transparent box over the highlight, no frame.
        {"on", S::State_Enabled | S::State_On, nullptr, mix(mix(window, highlight, 85), highlight, 50), highlight},
    };
    for (const Case& c : cases) {
        auto option = optionOn<QStyleOptionToolButton>(area, c.state);
        Canvas canvas(40, 30);
        draw(S::PE_PanelButtonTool, option, canvas, c.widget);
        // The centre pixel is compared as a sum of per-channel differences rather than exactly.
        const QRgb inside = canvas.at(20, 15);
        // The half-transparent fill is blended by the painter: allow one step.
        EXPECT_LE(std::abs(qRed(inside) - qRed(c.inside)) + std::abs(qGreen(inside) - qGreen(c.inside))
                      + std::abs(qBlue(inside) - qBlue(c.inside)),
                  3)
            << c.name << " " << hex(inside).toStdString();
        // The border is probed at the middle of the left edge and at the middle of the bottom
        // edge.
        EXPECT_EQ(hex(canvas.at(0, 15)), hex(c.border)) << c.name;
        EXPECT_EQ(hex(canvas.at(20, 29)), hex(c.border)) << c.name;
    }
}

// --- Arrows -----------------------------------------------------------------

TEST_F(Primitives, ArrowPictureIsCentredInItsSquare)
{
    // The square is 7 wide, so it is centred in the 20-pixel height at 2 + (20 - 7) / 2 = 8.
    auto option = optionOn<QStyleOption>(QRect(3, 2, 7, 20));
    Canvas canvas(20, 30);
    draw(S::PE_IndicatorArrowDown, option, canvas);
    // n = 7: a 6 x 6 picture at (3, 2 + 6); its triangle (0, 1), (2, 3),
    // (4, 1) after centring.
    EXPECT_TRUE(QRect(3, 8, 6, 6).contains(canvas.paintedBounds())) << canvas.paintedBounds().x();
    EXPECT_EQ(hex(canvas.at(3 + 2, 8 + 2)), hex(code(ExtendedRole::IndicatorArrowBase)));
    EXPECT_EQ(hex(canvas.at(3 + 2, 8 + 1)), hex(code(ExtendedRole::IndicatorArrowBase)));
    // The bottom two rows of the 6 x 6 picture stay empty, because the triangle ends at its row 3.
    EXPECT_TRUE(canvas.untouched(QRect(3, 8 + 4, 6, 2)));
}

TEST_F(Primitives, ArrowColoursFollowTheState)
{
    // Hover or selection switches to the highlight arrow colour; without State_Enabled the
    // disabled colour is used even when hovered.
    struct Case {
        S::State state;
        QRgb colour;
    } cases[] = {
        {S::State_Enabled, code(ExtendedRole::IndicatorArrowBase)},
        {S::State_Enabled | S::State_MouseOver, code(ExtendedRole::IndicatorArrowHidhlight)},
        {S::State_Enabled | S::State_Selected, code(ExtendedRole::IndicatorArrowHidhlight)},
        {S::State_MouseOver, code(ExtendedRole::IndicatorArrowDisabled)},
    };
    // (9, 9) lies inside the triangle for all four directions.
    for (S::PrimitiveElement element :
         {S::PE_IndicatorArrowDown, S::PE_IndicatorArrowUp, S::PE_IndicatorArrowLeft, S::PE_IndicatorArrowRight})
        for (const Case& c : cases) {
            auto option = optionOn<QStyleOption>(QRect(0, 0, 20, 20), c.state);
            Canvas canvas(20, 20);
            draw(element, option, canvas);
            // The middle of the triangle, whatever its direction.
            EXPECT_EQ(hex(canvas.at(9, 9)), hex(c.colour)) << element << " " << int(c.state);
        }
}

TEST_F(Primitives, ArrowPicturesAreCachedPerStateAndPalette)
{
    // Rebuilds the cache key the style is expected to store arrow pictures under: a prefix, the
    // class name, state, element, picture size, the palette's cache key and a 0 or 1 tool flag.
    // The palette key and the flag are run together by %lld%d, so any field built differently
    // makes find fail.
    const auto key = [this](const QStyleOption& o, S::PrimitiveElement e, int n, int tool) {
        return QString::asprintf("%s-%s-%d-%d-%d-%lld%d", "$norvo_ia", "Norvo::Style::NorvoStyle", int(o.state), int(e),
                                 n, o.palette.cacheKey(), tool);
    };
    auto normal = optionOn<QStyleOption>(QRect(0, 0, 12, 12));
    auto hovered = normal;
    hovered.state |= S::State_MouseOver;
    // Both states are drawn on one canvas, because only the cache entries they leave behind are
    // checked.
    Canvas canvas(12, 12);
    draw(S::PE_IndicatorArrowRight, normal, canvas);
    draw(S::PE_IndicatorArrowRight, hovered, canvas);
    QPixmap found;
    EXPECT_TRUE(QPixmapCache::find(key(normal, S::PE_IndicatorArrowRight, 12, 0), &found));
    EXPECT_TRUE(QPixmapCache::find(key(hovered, S::PE_IndicatorArrowRight, 12, 0), &found));
    // found now holds the hovered picture, which has the option's 12 x 12 size.
    EXPECT_EQ(found.size(), QSize(12, 12));

    auto repainted = normal;
    // Changing a palette colour gives the palette a new cache key, so no entry exists for it until
    // it is drawn.
    repainted.palette.setColor(Role::Dark, Qt::red);
    ASSERT_NE(repainted.palette.cacheKey(), normal.palette.cacheKey());
    EXPECT_FALSE(QPixmapCache::find(key(repainted, S::PE_IndicatorArrowRight, 12, 0), &found));
    draw(S::PE_IndicatorArrowRight, repainted, canvas);
    EXPECT_TRUE(QPixmapCache::find(key(repainted, S::PE_IndicatorArrowRight, 12, 0), &found));

    QWidget tool;
    // The ToolType shape is expected to set the key's tool flag to 1.
    tool.setProperty(Property::Shape, QStringLiteral("ToolType"));
    draw(S::PE_IndicatorArrowDown, normal, canvas, &tool);
    EXPECT_TRUE(QPixmapCache::find(key(normal, S::PE_IndicatorArrowDown, 12, 1), &found));
}

TEST_F(Primitives, ToolShapedDownArrowFillsTheCornerWithAShadowEdge)
{
    QWidget tool;
    tool.setProperty(Property::Shape, QStringLiteral("ToolButton"));
    auto option = optionOn<QStyleOption>(QRect(0, 0, 20, 20));
    Canvas canvas(20, 20);
    draw(S::PE_IndicatorArrowDown, option, canvas, &tool);
    // n = 20: a = 10, f = 4, g = 16; (4, 16), (16, 4), (16, 16) spans
    // 4..16 with centre 10, so it stays where it is, less one pixel.
    EXPECT_EQ(hex(canvas.at(13, 13)), hex(code(ExtendedRole::IndicatorArrowBase)));
    // The diagonal edge takes the shadow colour, and the 6 x 6 corner at the top left stays
    // unpainted.
    EXPECT_EQ(hex(canvas.at(9, 9)), hex(code(ExtendedRole::IndicatorArrowShadow)));
    EXPECT_TRUE(canvas.untouched(QRect(0, 0, 6, 6)));
}

// --- Check boxes and radio buttons -------------------------------------------

TEST_F(Primitives, CheckIndicatorPicturesByState)
{
    using St = S::State;
    // Short names for the state flags, so the table rows fit on one line.
    const St on = S::State_On, en = S::State_Enabled, hover = S::State_MouseOver, sunken = S::State_Sunken,
             partial = S::State_NoChange;
    // Rows run from the most specific state to the least specific. NoChange picks the partial
    // checkbox picture, but the checked radio picture. Without State_Enabled a disabled picture is
    // chosen whether or not the state is sunken.
    struct Case {
        St state;
        const char* box;
        const char* radio;
    } cases[] = {
        {partial | on | en | sunken, "skin/checkbox-partial-clicked.svg", "skin/radiobutton-checked-clicked.svg"},
        {partial | on | en | hover, "skin/checkbox-partial-hovered.svg", "skin/radiobutton-checked-hovered.svg"},
        {partial | on | en, "skin/checkbox-partial.svg", "skin/radiobutton-checked.svg"},
        {partial | on, "skin/checkbox-partial-disabled.svg", "skin/radiobutton-checked-disabled.svg"},
        {en | sunken | on | hover, "skin/checkbox-checked-clicked.svg", "skin/radiobutton-checked-clicked.svg"},
        {en | sunken | hover, "skin/checkbox-normal-clicked.svg", "skin/radiobutton-normal-clicked.svg"},
        {en | on | hover, "skin/checkbox-checked-hovered.svg", "skin/radiobutton-checked-hovered.svg"},
        {en | on, "skin/checkbox-checked.svg", "skin/radiobutton-checked.svg"},
        {en | hover, "skin/checkbox-normal-hovered.svg", "skin/radiobutton-normal-hovered.svg"},
        {en, "skin/checkbox-normal.svg", "skin/radiobutton-normal.svg"},
        {on | sunken, "skin/checkbox-checked-disabled.svg", "skin/radiobutton-checked-disabled.svg"},
        {sunken, "skin/checkbox-normal-disabled.svg", "skin/radiobutton-normal-disabled.svg"},
    };
    for (const Case& c : cases) {
        // The second argument selects the radio-button picture set.
        EXPECT_STREQ(checkIndicatorName(c.state, false), c.box) << int(c.state);
        EXPECT_STREQ(checkIndicatorName(c.state, true), c.radio) << int(c.state);
        for (bool radio : {false, true}) {
            QPixmap picture;
            // The picture the spy loads for that name must appear with its top left at the option
            // rectangle's corner (4, 3).
            ASSERT_TRUE(spy->loadPixmap(radio ? c.radio : c.box, picture));
            auto option = optionOn<QStyleOption>(QRect(4, 3, 30, 30), c.state);
            Canvas canvas(40, 40);
            draw(radio ? S::PE_IndicatorRadioButton : S::PE_IndicatorCheckBox, option, canvas);
            EXPECT_TRUE(canvas.shows(picture, QPoint(4, 3))) << (radio ? c.radio : c.box);
        }
    }
}

// --- Fake-disabled look -------------------------------------------------------

TEST_F(Primitives, FakeDisabledWidgetsAreDrawnEnabledInTheActiveColours)
{
    // The window is disabled but carries FakeDisabled, and its child is disabled through it. The
    // panel drawn for the child must look enabled in Active colours: Button lightened by 110 for
    // hover, and an Active Midlight border.
    QWidget window;
    window.setProperty(Property::FakeDisabled, 1);
    window.setEnabled(false);
    QWidget* child = new QWidget(&window);
    auto option = optionOn<QStyleOptionButton>(area, S::State_MouseOver);
    option.palette.setCurrentColorGroup(QPalette::Disabled);

    Canvas fake(40, 30);
    draw(S::PE_PanelButtonCommand, option, fake, child);
    EXPECT_EQ(hex(fake.at(20, 15)), hex(lighter(code(Role::Button, QPalette::Active), 110)));
    EXPECT_EQ(hex(fake.at(0, 15)), hex(code(Role::Midlight, QPalette::Active)));
    // The caller's option must come back unchanged, with the same state and the same current
    // colour group.
    EXPECT_EQ(option.state, S::State_MouseOver);
    EXPECT_EQ(option.palette.currentColorGroup(), QPalette::Disabled);

    // A widget without the property, given the same option, gets the Disabled Button colour with
    // no hover lightening.
    QWidget plain;
    Canvas truly(40, 30);
    draw(S::PE_PanelButtonCommand, option, truly, &plain);
    EXPECT_EQ(hex(truly.at(20, 15)), hex(code(Role::Button, QPalette::Disabled)));
}

// --- Other indicators and panels ---------------------------------------------

TEST_F(Primitives, MenuTickIsShortStrokesDownThenUp)
{
    auto item = optionOn<QStyleOptionMenuItem>(QRect(0, 0, 13, 13));
    item.checked = true;
    item.checkType = QStyleOptionMenuItem::NonExclusive;
    Canvas canvas(20, 20);
    draw(S::PE_IndicatorMenuCheckMark, item, canvas);
    // m = 7, strokes from x = 4, y = 3 + 3: three down, then four up from
    // y + 3 - 2.
    const QRgb ink = code(Role::Text);
    // Seven three-pixel strokes: x 4 to 6 step down one row each, then x 7 to 10 step back up, so
    // exactly 21 pixels are painted.
    const QPoint starts[] = {{4, 6}, {5, 7}, {6, 8}, {7, 7}, {8, 6}, {9, 5}, {10, 4}};
    for (QPoint s : starts)
        EXPECT_TRUE(canvas.all(QRect(s.x(), s.y(), 1, 3), ink)) << s.x();
    EXPECT_EQ(canvas.painted(), 7 * 3);

    // With State_On the tick switches to HighlightedText.
    item.state |= S::State_On;
    Canvas on(20, 20);
    draw(S::PE_IndicatorMenuCheckMark, item, on);
    EXPECT_EQ(hex(on.at(4, 6)), hex(code(Role::HighlightedText)));
}

TEST_F(Primitives, ExclusiveMenuCheckIsADot)
{
    auto item = optionOn<QStyleOptionMenuItem>(QRect(0, 0, 13, 13));
    item.checked = true;
    item.checkType = QStyleOptionMenuItem::Exclusive;
    Canvas canvas(20, 20);
    draw(S::PE_IndicatorMenuCheckMark, item, canvas);
    EXPECT_EQ(hex(canvas.at(7, 7)), hex(code(Role::ButtonText)));
    // The dot around (7, 7) stays within x and y 4 to 10.
    EXPECT_TRUE(QRect(4, 4, 7, 7).contains(canvas.paintedBounds()));
    // Hover switches the dot to HighlightedText.
    item.state |= S::State_MouseOver;
    Canvas hovered(20, 20);
    draw(S::PE_IndicatorMenuCheckMark, item, hovered);
    EXPECT_EQ(hex(hovered.at(7, 7)), hex(code(Role::HighlightedText)));
}

TEST_F(Primitives, SmallPanelsAndLines)
{
    Spy* style = spy;
    // Draws on a fresh 40 x 30 canvas with a pen of (1, 2, 3), so an element that draws with the
    // painter's own pen shows that exact colour, and returns one pixel.
    const auto probe = [style](S::PrimitiveElement element, const QStyleOption& option, QPoint at) {
        Canvas canvas(40, 30);
        canvas.painter()->setPen(QColor(1, 2, 3));
        style->drawPrimitive(element, &option, canvas.painter(), nullptr);
        return canvas.at(at.x(), at.y());
    };
    // An option without State_Horizontal counts as vertical.
    auto horizontal = optionOn<QStyleOption>(area, S::State_Enabled | S::State_Horizontal);
    auto vertical = optionOn<QStyleOption>(area);
    // The separator's dark line is Window taken halfway towards Window darkened by 178.
    const QRgb shadow = mix(code(Role::Window), darker(code(Role::Window), 178), 50);
    // Horizontal separators are expected to be shadow at the left and Base at the right, and to
    // leave (0, 28) unpainted; vertical separators put shadow at the top and Base at the bottom.
    EXPECT_EQ(hex(probe(S::PE_IndicatorToolBarSeparator, horizontal, {0, 15})), hex(shadow));
    EXPECT_EQ(hex(probe(S::PE_IndicatorToolBarSeparator, horizontal, {39, 15})), hex(code(Role::Base)));
    EXPECT_EQ(probe(S::PE_IndicatorToolBarSeparator, horizontal, {0, 28}), sentinel);
    EXPECT_EQ(hex(probe(S::PE_IndicatorToolBarSeparator, vertical, {20, 0})), hex(shadow));
    EXPECT_EQ(hex(probe(S::PE_IndicatorToolBarSeparator, vertical, {20, 29})), hex(code(Role::Base)));

    // The drop indicator in the painter's pen.
    auto line = optionOn<QStyleOption>(QRect(2, 5, 30, 0));
    // A zero-height rectangle gives a horizontal line and a zero-width one a vertical line, both
    // in the painter's pen.
    EXPECT_EQ(probe(S::PE_IndicatorItemViewItemDrop, line, {20, 5}), qRgb(1, 2, 3));
    auto column = optionOn<QStyleOption>(QRect(2, 5, 0, 20));
    EXPECT_EQ(probe(S::PE_IndicatorItemViewItemDrop, column, {2, 15}), qRgb(1, 2, 3));
    // A full rectangle gets only its outline, so its centre stays unpainted.
    EXPECT_EQ(probe(S::PE_IndicatorItemViewItemDrop, vertical, {39, 15}), qRgb(1, 2, 3));
    EXPECT_EQ(probe(S::PE_IndicatorItemViewItemDrop, vertical, {20, 15}), sentinel);

    // A selected row uses Inactive Highlight unless State_Active is set as well.
    auto row = optionOn<QStyleOptionViewItem>(area, S::State_Enabled | S::State_Selected);
    EXPECT_EQ(hex(probe(S::PE_PanelItemViewRow, row, {20, 15})), hex(code(Role::Highlight, QPalette::Inactive)));
    row.state |= S::State_Active;
    EXPECT_EQ(hex(probe(S::PE_PanelItemViewRow, row, {20, 15})), hex(code(Role::Highlight, QPalette::Active)));
    // Without State_Enabled the selected row uses the Disabled group.
    row.state = S::State_Selected;
    EXPECT_EQ(hex(probe(S::PE_PanelItemViewRow, row, {20, 15})), hex(code(Role::Highlight, QPalette::Disabled)));
    // An unselected alternate row uses AlternateBase.
    row.state = S::State_Enabled | S::State_Active;
    row.features = QStyleOptionViewItem::Alternate;
    EXPECT_EQ(hex(probe(S::PE_PanelItemViewRow, row, {20, 15})), hex(code(Role::AlternateBase, QPalette::Active)));

    // custom(1) fills with Base, from the Active group for the default state and from Disabled
    // when the state is None.
    auto base = optionOn<QStyleOptionViewItem>(area);
    EXPECT_EQ(hex(probe(custom(1), base, {20, 15})), hex(code(Role::Base, QPalette::Active)));
    base.state = S::State_None;
    EXPECT_EQ(hex(probe(custom(1), base, {20, 15})), hex(code(Role::Base, QPalette::Disabled)));

    // custom(2) fills the whole rectangle, corner pixel (39, 29) included.
    auto notification = optionOn<QStyleOptionFrame>(area);
    EXPECT_EQ(hex(probe(custom(2), notification, {20, 15})), hex(code(ExtendedRole::NotificationsNewsItemBackgroundColor)));
    EXPECT_EQ(hex(probe(custom(2), notification, {39, 29})), hex(code(ExtendedRole::NotificationsNewsItemBackgroundColor)));

    // custom(3) draws only a Midlight outline, leaving the centre unpainted.
    auto tool = optionOn<QStyleOptionToolButton>(area);
    EXPECT_EQ(hex(probe(custom(3), tool, {0, 15})), hex(code(Role::Midlight)));
    EXPECT_EQ(probe(custom(3), tool, {20, 15}), sentinel);
    const QRgb highlight = code(ExtendedRole::MenuItemHighlight);
    // custom(4) lays a half-transparent MenuItemHighlight over the canvas, so each channel at the
    // centre is within 2 of the average of the highlight and sentinel.
    const QRgb halfway = probe(custom(4), tool, {20, 15});
    EXPECT_NEAR(qRed(halfway), (qRed(highlight) + qRed(sentinel)) / 2, 2);
    EXPECT_NEAR(qBlue(halfway), (qBlue(highlight) + qBlue(sentinel)) / 2, 2);
}

TEST_F(Primitives, PolygonArrowInTheApplicationStylesColours)
{
    // Built by hand because custom(5) draws the option's own arrow polygon rather than its
    // rectangle.
    ArrowButtonOption arrow;
    arrow.rect = area;
    arrow.state = S::State_Enabled;
    arrow.palette = fixturePalette();
    arrow.arrow = QPolygon({QPoint(5, 5), QPoint(25, 5), QPoint(15, 20)});
    Canvas canvas(40, 30);
    draw(custom(5), arrow, canvas);
    // Inside the triangle the base colour is expected, and along its top edge at y = 5 the shadow
    // colour.
    EXPECT_EQ(hex(canvas.at(15, 10)), hex(code(ExtendedRole::IndicatorArrowBase)));
    EXPECT_EQ(hex(canvas.at(15, 5)), hex(code(ExtendedRole::IndicatorArrowShadow)));
    // Disabled, both the fill and the edge use the disabled colour.
    arrow.state = S::State_None;
    Canvas disabled(40, 30);
    draw(custom(5), arrow, disabled);
    EXPECT_EQ(hex(disabled.at(15, 10)), hex(code(ExtendedRole::IndicatorArrowDisabled)));
    EXPECT_EQ(hex(disabled.at(15, 5)), hex(code(ExtendedRole::IndicatorArrowDisabled)));
}

TEST_F(Primitives, TreeBranchBoxWithPlusWhileClosed)
{
    // A 21 x 21 rectangle puts the centre at (10, 10).
    auto option = optionOn<QStyleOption>(QRect(0, 0, 21, 21), S::State_Enabled | S::State_Children);
    Canvas closed(21, 21);
    draw(S::PE_IndicatorBranch, option, closed);
    // The box and sign colour is Window mixed halfway with Text.
    const QRgb textMid = mix(code(Role::Window), code(Role::Text), 50);
    // k = 3 around (10, 10): drawRect (7, 7)-(14, 14), Base inside.
    EXPECT_EQ(hex(closed.at(7, 10)), hex(textMid));
    EXPECT_EQ(hex(closed.at(15, 10)), hex(textMid));
    EXPECT_EQ(hex(closed.at(9, 9)), hex(code(Role::Base)));
    // d = 2: minus (9, 11)-(13, 11), plus (11, 9)-(11, 13).
    EXPECT_TRUE(closed.all(QRect(9, 11, 5, 1), textMid));
    EXPECT_TRUE(closed.all(QRect(11, 9, 1, 5), textMid));
    // State_Open drops the plus's vertical stroke, leaving Base at (11, 9), while the minus stays.
    option.state |= S::State_Open;
    Canvas open(21, 21);
    draw(S::PE_IndicatorBranch, option, open);
    EXPECT_TRUE(open.all(QRect(9, 11, 5, 1), textMid));
    EXPECT_EQ(hex(open.at(11, 9)), hex(code(Role::Base)));
}

} // namespace
} // namespace Norvo::GuiTest
