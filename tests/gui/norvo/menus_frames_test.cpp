// The classic family's controls that every dialog of the applications shows:
// menu items and menu-bar items, shaped frames, splitter handles and
// tool-box tabs, by their values (rectangles, colours and the texts handed
// on), in both layout directions where they are mirrored.

#include "gui/widget_properties.h"
#include "tests/gui/norvo/norvo_fixture.h"

#include <QFrame>
#include <QTabBar>

#include <vector>

namespace Norvo::GuiTest {
namespace {

using namespace Norvo::Style;
using Role = QPalette::ColorRole;
using S = QStyle;

QRect edges(int left, int top, int right, int bottom) { return QRect(QPoint(left, top), QPoint(right, bottom)); }
QRect mirrored(Qt::LayoutDirection direction, const QRect& within, const QRect& rect)
{
    return QStyle::visualRect(direction, within, rect);
}

class MenusAndFrames : public NorvoTest {
protected:
    void SetUp() override
    {
        NorvoTest::SetUp();
        look();
    }
};

// --- Menu items ------------------------------------------------------------------

// A 150 x 22 checkable sub-menu item at scale 1: the icon column is
// max(20, 14) = 20 wide, the text runs from 20 + 3 to 149 − 30 − 15 + 1,
// the shortcut from there to the right edge.
TEST_F(MenusAndFrames, MenuItemPartsInBothDirections)
{
    const QRect r(0, 0, 150, 22);
    for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction);
        auto item = checkedSubMenuItem(r, S::State_Enabled | S::State_Selected);
        item.direction = direction;
        spy->clear();
        Canvas canvas(150, 22);
        spy->drawControl(S::CE_MenuItem, &item, canvas.painter());
        EXPECT_EQ(hex(canvas.at(60, 1)), hex(code(ExtendedRole::MenuItemHighlight)));

        const auto texts = spy->directCallsOf(StyleCall::ItemText);
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0].text, QStringLiteral("Ctrl+O"));
        EXPECT_EQ(texts[0].rect, mirrored(direction, r, edges(105, 2, 149, 19)));
        EXPECT_EQ(texts[1].text, QStringLiteral("Open"));
        EXPECT_EQ(texts[1].rect, mirrored(direction, r, edges(23, 2, 105, 19)));
        for (const StyleCall& text : texts)
            EXPECT_EQ(text.flags & (Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic);

        // The check mark 13 square at (2, 21 / 2 − 6), the arrow a 9 × 9
        // square 4 pixels in from the right edge.
        const auto primitives = spy->directCallsOf(StyleCall::Primitive);
        ASSERT_EQ(primitives.size(), 2u);
        EXPECT_EQ(primitives[0].element, S::PE_IndicatorMenuCheckMark);
        EXPECT_EQ(primitives[0].rect, mirrored(direction, r, QRect(2, 4, 13, 13)));
        EXPECT_EQ(primitives[1].element,
                  direction == Qt::LeftToRight ? S::PE_IndicatorArrowRight : S::PE_IndicatorArrowLeft);
        EXPECT_EQ(primitives[1].rect, mirrored(direction, r, edges(137, 7, 145, 15)));
    }
}

TEST_F(MenusAndFrames, MenuItemColoursFollowTheHighlight)
{
    auto item = optionOn<QStyleOptionMenuItem>(QRect(0, 0, 100, 20), S::State_Selected);
    item.text = QStringLiteral("Open");
    const struct {
        const char* name;
        QStyle::State state;
        QRgb fill;
    } cases[] = {
        {"plain", S::State_Enabled, lighter(code(Role::Window), 103)},
        {"highlighted", S::State_Enabled | S::State_Selected, code(ExtendedRole::MenuItemHighlight)},
        {"selected but disabled", S::State_Selected, lighter(code(Role::Window), 103)},
    };
    for (const auto& c : cases) {
        item.state = c.state;
        Canvas canvas(100, 20);
        spy->drawControl(S::CE_MenuItem, &item, canvas.painter());
        EXPECT_EQ(hex(canvas.at(50, 0)), hex(c.fill)) << c.name;
        EXPECT_EQ(hex(canvas.at(99, 19)), hex(c.fill)) << c.name;
    }
}

// --- Menu-bar items -----------------------------------------------------------------

TEST_F(MenusAndFrames, MenuBarItemIsARaisedBoxWhenSelected)
{
    const QRgb button = code(Role::Button);
    const struct {
        const char* name;
        QStyle::State state;
        QRgb topLeft, bottomRight;
    } cases[] = {
        // ButtonDark (Button darker by 105) darker by 102, at QColor's own
        // precision between the two steps.
        {"raised", S::State_Enabled | S::State_Selected, lighter(button, 104),
         QColor::fromRgba(button).darker(105).darker(102).rgba()},
        {"pressed", S::State_Enabled | S::State_Selected | S::State_Sunken, darker(button, 118), darker(button, 114)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = optionOn<QStyleOptionMenuItem>(QRect(0, 0, 60, 20), c.state);
        item.text = QStringLiteral("&File");
        spy->clear();
        Canvas canvas(60, 20);
        spy->drawControl(S::CE_MenuBarItem, &item, canvas.painter());
        // The outline, then light lines inside along the top and left, dark
        // ones along the bottom and right (drawn last, they take the corner).
        const QRgb shadow = darker(code(Role::Window), 178);
        for (const QRect& edge : {edges(0, 0, 59, 0), edges(0, 0, 0, 19), edges(0, 19, 59, 19), edges(59, 0, 59, 19)})
            EXPECT_TRUE(canvas.all(edge, shadow)) << canvas.describeOthers(edge, shadow).toStdString();
        EXPECT_TRUE(canvas.all(edges(1, 1, 57, 1), c.topLeft));
        EXPECT_TRUE(canvas.all(edges(1, 2, 1, 17), c.topLeft));
        EXPECT_TRUE(canvas.all(edges(1, 18, 58, 18), c.bottomRight));
        EXPECT_TRUE(canvas.all(edges(58, 1, 58, 17), c.bottomRight));
        EXPECT_EQ(hex(canvas.at(30, 10)), hex(code(Role::Window)));
        EXPECT_EQ(spy->texts(), QStringList{item.text}) << "the common label on top";
    }
    auto plain = optionOn<QStyleOptionMenuItem>(QRect(0, 0, 60, 20), S::State_Enabled);
    Canvas canvas(60, 20);
    spy->drawControl(S::CE_MenuBarItem, &plain, canvas.painter());
    EXPECT_TRUE(canvas.all(QRect(0, 0, 60, 20), code(Role::Window)));
}

// --- Shaped frames ------------------------------------------------------------------

TEST_F(MenusAndFrames, ShapedFramesByShapeShadowAndScale)
{
    look(2.0);
    const QRgb plain = code(Role::Midlight);
    const auto frame = [](QFrame::Shape shape, QStyle::State state, int lineWidth) {
        auto option = optionOn<QStyleOptionFrame>(QRect(0, 0, 40, 20), state);
        option.frameShape = shape;
        option.lineWidth = lineWidth;
        return option;
    };
    // Plain boxes and panels: S(1) = 2 pixels of Midlight all round.
    for (QFrame::Shape shape : {QFrame::Box, QFrame::Panel, QFrame::WinPanel}) {
        SCOPED_TRACE(shape);
        const auto option = frame(shape, S::State_Enabled, 1);
        Canvas canvas(40, 20);
        spy->drawControl(S::CE_ShapedFrame, &option, canvas.painter());
        EXPECT_TRUE(canvas.all(QRect(0, 0, 40, 2), plain));
        EXPECT_TRUE(canvas.all(QRect(38, 0, 2, 20), plain));
        EXPECT_EQ(canvas.at(2, 2), sentinel);
    }
    // "IgnoreScale" keeps the unscaled width.
    QWidget unscaled;
    unscaled.setProperty(Property::IgnoreScale, true);
    const auto box = frame(QFrame::Box, S::State_Enabled, 1);
    Canvas thin(40, 20);
    spy->drawControl(S::CE_ShapedFrame, &box, thin.painter(), &unscaled);
    EXPECT_TRUE(thin.all(QRect(0, 0, 40, 1), plain));
    EXPECT_EQ(thin.at(1, 1), sentinel);
    // A sunken panel: Dark above and left, Light below and right.
    const auto sunken = frame(QFrame::Panel, S::State_Enabled | S::State_Sunken, 1);
    Canvas shaded(40, 20);
    spy->drawControl(S::CE_ShapedFrame, &sunken, shaded.painter());
    EXPECT_EQ(hex(shaded.at(20, 0)), hex(code(Role::Dark)));
    EXPECT_EQ(hex(shaded.at(0, 10)), hex(code(Role::Dark)));
    EXPECT_EQ(hex(shaded.at(20, 19)), hex(code(Role::Light)));
    EXPECT_EQ(hex(shaded.at(39, 10)), hex(code(Role::Light)));
    // Plain lines through the middle, S(1) = 2 wide.
    const auto hline = frame(QFrame::HLine, S::State_Enabled, 1);
    Canvas across(40, 20);
    spy->drawControl(S::CE_ShapedFrame, &hline, across.painter());
    EXPECT_EQ(across.paintedBounds(), QRect(0, 9, 40, 2));
    EXPECT_TRUE(across.all(QRect(0, 9, 40, 2), plain));
    const auto vline = frame(QFrame::VLine, S::State_Enabled, 1);
    Canvas upright(40, 20);
    spy->drawControl(S::CE_ShapedFrame, &vline, upright.painter());
    EXPECT_EQ(upright.paintedBounds(), QRect(19, 0, 2, 20));
    // A styled panel is the frame primitive; no frame draws nothing.
    const auto styled = frame(QFrame::StyledPanel, S::State_Enabled, 1);
    spy->clear();
    Canvas panel(40, 20);
    spy->drawControl(S::CE_ShapedFrame, &styled, panel.painter());
    EXPECT_TRUE(spy->called(StyleCall::Primitive, S::PE_Frame));
    const auto none = frame(QFrame::NoFrame, S::State_Enabled | S::State_Sunken, 3);
    Canvas empty(40, 20);
    spy->drawControl(S::CE_ShapedFrame, &none, empty.painter());
    EXPECT_EQ(empty.painted(), 0);
}

// --- Splitter handles ---------------------------------------------------------------

TEST_F(MenusAndFrames, SplitterHandleStripAndHover)
{
    const struct {
        const char* name;
        QRect rect;
        QStyle::State orientation;
        QRect strip;
    } cases[] = {
        // 3 wide and 30 / 3 high, from ((6 − 2) / 2, 29 / 2 − 30 / 6).
        {"horizontal", QRect(0, 0, 6, 30), S::State_Horizontal, QRect(2, 9, 3, 10)},
        // 30 / 3 wide and 3 high, from (29 / 2 − 30 / 6, (6 − 2) / 2).
        {"vertical", QRect(0, 0, 30, 6), S::State_None, QRect(9, 2, 10, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto option = optionOn<QStyleOption>(c.rect, S::State_Enabled | c.orientation);
        Canvas still(c.rect.width(), c.rect.height());
        spy->drawControl(S::CE_Splitter, &option, still.painter());
        EXPECT_FALSE(still.paintedBounds().isEmpty());
        EXPECT_TRUE(c.strip.contains(still.paintedBounds())) << "only the strip is drawn";

        option.state |= S::State_MouseOver;
        Canvas hovered(c.rect.width(), c.rect.height());
        spy->drawControl(S::CE_Splitter, &option, hovered.painter());
        EXPECT_EQ(hex(hovered.at(0, 0)), hex(code(ExtendedRole::Splitter1)));
        EXPECT_EQ(hex(hovered.at(c.rect.right(), c.rect.bottom())), hex(code(ExtendedRole::Splitter1)));
    }
}

// --- Tool-box tabs ------------------------------------------------------------------

// A 100 x 20 tab: d = 10, g = 18; the bottom line on row 19 − 2, the
// slanted edge up to the top row, each line drawn in WindowShadow and one
// pixel lower in Base.
TEST_F(MenusAndFrames, ToolBoxTabEdgeInBothDirections)
{
    const QRgb shadow = darker(code(Role::Window), 178), base = code(Role::Base);
    for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction);
        auto tab = optionOn<QStyleOptionToolBox>(QRect(0, 0, 100, 20));
        tab.direction = direction;
        Canvas canvas(100, 21);
        spy->drawControl(S::CE_ToolBoxTabShape, &tab, canvas.painter());
        const QRect r(0, 0, 100, 20);
        // M–L along the top, R–E along the bottom, mirrored.
        const QRect top = mirrored(direction, r, edges(0, 0, 70, 0));
        const QRect bottom = mirrored(direction, r, edges(89, 17, 99, 17));
        EXPECT_TRUE(canvas.all(top, shadow)) << canvas.describeOthers(top, shadow).toStdString();
        EXPECT_TRUE(canvas.all(top.translated(0, 1), base));
        EXPECT_TRUE(canvas.all(bottom, shadow)) << canvas.describeOthers(bottom, shadow).toStdString();
        EXPECT_TRUE(canvas.all(bottom.translated(0, 1), base));
        // The slant from (E.x − 1, E.y) up to L.
        const QPoint lowEnd = mirrored(direction, r, QRect(88, 17, 1, 1)).topLeft();
        EXPECT_EQ(hex(canvas.at(lowEnd.x(), lowEnd.y())), hex(shadow));
        EXPECT_EQ(canvas.at(mirrored(direction, r, QRect(99, 0, 1, 1)).left(), 0), sentinel)
            << "the corner beyond the slant stays untouched";
    }
}

// --- Right to left -----------------------------------------------------------------

// An icon of one square picture in a single colour.
QIcon solidIcon(QRgb colour)
{
    QPixmap picture(16, 16);
    picture.fill(QColor::fromRgb(colour));
    return QIcon(picture);
}

// Icons of push buttons, combo boxes and tabs land at the mirror image of
// their left-to-right place (texts are not drawn by the spy).
TEST_F(MenusAndFrames, RightToLeftIconsAreMirrored)
{
    auto button = optionOn<QStyleOptionButton>(QRect(0, 0, 100, 24));
    button.icon = solidIcon(qRgb(1, 2, 3));
    button.iconSize = QSize(16, 16);
    button.text = QStringLiteral("Save");
    auto combo = optionOn<QStyleOptionComboBox>(QRect(0, 0, 120, 24));
    combo.currentIcon = solidIcon(qRgb(4, 5, 6));
    combo.iconSize = QSize(16, 16);
    combo.currentText = QStringLiteral("Choice");
    auto tab = optionOn<QStyleOptionTab>(QRect(0, 0, 100, 30));
    tab.shape = QTabBar::RoundedNorth;
    tab.icon = solidIcon(qRgb(7, 8, 9));
    tab.iconSize = QSize(16, 16);
    tab.text = QStringLiteral("Tab");
    const struct {
        const char* name;
        S::ControlElement element;
        QStyleOption* option;
    } cases[] = {{"push button", S::CE_PushButtonLabel, &button},
                 {"combo box", S::CE_ComboBoxLabel, &combo},
                 {"tab", S::CE_TabBarTabLabel, &tab}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage pictures[2];
        for (int rtl : {0, 1}) {
            c.option->direction = rtl ? Qt::RightToLeft : Qt::LeftToRight;
            Canvas canvas(c.option->rect.width(), c.option->rect.height());
            spy->drawControl(c.element, c.option, canvas.painter());
            pictures[rtl] = canvas.image();
        }
        ASSERT_NE(pictures[0], pictures[0].mirrored(true, false)) << "the icon sits off the centre";
        EXPECT_EQ(pictures[1], pictures[0].mirrored(true, false));
    }
}

} // namespace
} // namespace Norvo::GuiTest
