// The Modern control elements: labels and their text roles, tabs opening
// into their pane, menu items, headers, combo-box labels, item views and
// shaped frames. Texts are seen through the spy, never drawn.

#include "gui/modern/modern_style.h"
#include "gui/widget_properties.h"
#include "tests/gui/modern/modern_fixture.h"

#include <QComboBox>
#include <QFrame>
#include <QTabBar>

#include <vector>

namespace Norvo::GuiTest {
namespace {

using namespace Norvo::Style;
using R = ExtendedRole;
using S = QStyle;

// Tests how the Modern style draws labels, tabs, menu items, header sections, combo-box labels,
// item-view items and shaped frames. Each test installs the style through the fixture, builds a
// style option with optionOn and draws one control element onto a Canvas. It then checks either
// the calls the spy recorded (the text, its rectangle, its palette role and its flags) or the
// canvas pixels against palette and extended-role colours. The sentinel colour marks pixels that
// were not painted. Properties set on a widget, or on that widget's parent, switch the style into
// other shapes. Rectangles built from inclusive corners, such as edges(0, -1, 79, 23), are 80 by
// 25, so expected rectangles can be written edge to edge.
QRect edges(int left, int top, int right, int bottom) { return QRect(QPoint(left, top), QPoint(right, bottom)); }

// The one text call of a drawing.
StyleCall onlyText(const ModernTest::Spy* spy)
{
    // Collects every recorded ItemText call; EXPECT rather than ASSERT lets the test go on, and an
    // empty list then yields a default StyleCall that fails the caller's own checks instead of
    // being read past its end.
    const auto texts = spy->callsOf(StyleCall::ItemText);
    EXPECT_EQ(texts.size(), 1u);
    return texts.empty() ? StyleCall{} : texts.front();
}

// ---------------------------------------------------------------------------
// Push-button labels.

TEST_F(ModernTest, PushButtonLabelRolesAndPlace)
{
    // The returned spy serves both as the style that draws and as the recorder that the checks
    // read.
    auto* spy = installModern();
    const auto flat = QStyleOptionButton::Flat;
    // Each case pairs a state and button features with the palette role its text must get;
    // features default to None, so only the flat rows set them.
    const struct {
        QStyle::State state;
        QPalette::ColorRole role;
        QStyleOptionButton::ButtonFeatures features = QStyleOptionButton::None;
    } cases[] = {{S::State_Enabled, QPalette::ButtonText},
                 {S::State_Enabled | S::State_MouseOver, QPalette::HighlightedText},
                 {S::State_Enabled | S::State_On, QPalette::HighlightedText},
                 {S::State_Enabled | S::State_Sunken, QPalette::HighlightedText},
                 {S::State_MouseOver, QPalette::ButtonText},
                 // A hovered flat button has no panel behind its text.
                 {S::State_Enabled | S::State_MouseOver, QPalette::ButtonText, flat},
                 {S::State_Enabled | S::State_MouseOver | S::State_Sunken, QPalette::HighlightedText, flat},
                 {S::State_Enabled | S::State_On, QPalette::HighlightedText, flat}};
    for (const auto& c : cases) {
        // Cleared for each case so that onlyText sees just this drawing's single text call.
        spy->clear();
        auto button = optionOn<QStyleOptionButton>(QRect(0, 0, 80, 24), c.state);
        button.features = c.features;
        button.text = QStringLiteral("OK");
        Canvas canvas(80, 24);
        spy->drawControl(S::CE_PushButtonLabel, &button, canvas.painter());
        const StyleCall text = onlyText(spy);
        // For a text call the element field carries the palette role the text was drawn with.
        EXPECT_EQ(text.element, c.role) << c.state << " features " << c.features;
        // One pixel higher than the button, centred.
        EXPECT_EQ(text.rect, edges(0, -1, 79, 23)) << c.state;
        // Masking in TextWordWrap as well checks that wrapping stays off when no widget asks for
        // it.
        EXPECT_EQ(text.flags & (Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap),
                  Qt::AlignHCenter | Qt::AlignVCenter);
    }
}

TEST_F(ModernTest, PushButtonLabelWrapsAndLeavesRoomForTheMenu)
{
    auto* spy = installModern();
    // A widget whose Shape property is "PushWrapText" is what turns word wrap on for the label.
    QWidget wrap;
    wrap.setProperty(Property::Shape, "PushWrapText");
    auto button = optionOn<QStyleOptionButton>(QRect(0, 0, 80, 24));
    button.text = QStringLiteral("A long label");
    button.features = QStyleOptionButton::HasMenu;
    Canvas canvas(80, 24);
    spy->drawControl(S::CE_PushButtonLabel, &button, canvas.painter(), &wrap);
    const StyleCall text = onlyText(spy);
    EXPECT_TRUE(text.flags & Qt::TextWordWrap);
    // The indicator width is taken from the style's own metric, so the expected right edge, 79
    // minus that width, follows any change to it.
    const int indicator = spy->pixelMetric(S::PM_MenuButtonIndicator, &button);
    EXPECT_EQ(text.rect, edges(0, -1, 79 - indicator, 23));
}

// A 100 x 24 button "Save" with a 16-pixel icon of colour (1, 2, 3).
QStyleOptionButton iconButton()
{
    auto button = optionOn<QStyleOptionButton>(QRect(0, 0, 100, 24));
    button.icon = ModernTest::solidIcon(QColor(1, 2, 3));
    button.iconSize = QSize(16, 16);
    button.text = QStringLiteral("Save");
    return button;
}

TEST_F(ModernTest, PushButtonLabelWithIcon)
{
    auto* spy = installModern();
    auto button = iconButton();
    Canvas canvas(100, 24);
    spy->drawControl(S::CE_PushButtonLabel, &button, canvas.painter());
    const StyleCall text = onlyText(spy);
    // Measured with the same flags as the label, so the expected block width matches what the
    // style lays out.
    const int textWidth = button.fontMetrics.boundingRect(button.rect, Qt::AlignVCenter | Qt::TextShowMnemonic,
                                                           button.text).width();
    // Icon and text centred as one block, 4 pixels between them.
    const int left = (100 - (16 + 4 + textWidth)) / 2;
    // The 16-pixel icon is centred in 25 rows and raised one pixel like the text: (25 − 16) / 2 −
    // 1 = 4 − 1 = 3.
    const int top = (25 - 16) / 2 - 1;
    // With a text 30 pixels wide, for example, the block would be 50 wide and start at (100 − 50)
    // / 2 = 25, so the icon would fill columns 25 to 40.
    EXPECT_TRUE(canvas.all(QRect(left, top, 16, 16), qRgb(1, 2, 3))) << left << "," << top;
    EXPECT_EQ(text.rect.left(), left + 16 + 4);
    // Left alignment, because the icon and text are already centred as one block and centring the
    // text again would move it away from the icon.
    EXPECT_TRUE(text.flags & Qt::AlignLeft);
}

// ---------------------------------------------------------------------------
// Tabs.

QStyleOptionTab tabOption(const QRect& rect, QTabBar::Shape shape, QStyleOptionTab::TabPosition position,
                          QStyle::State state)
{
    // Every tab built here carries the text "Tab"; tests that need another text overwrite it.
    auto tab = optionOn<QStyleOptionTab>(rect, state);
    tab.shape = shape;
    tab.position = position;
    tab.text = QStringLiteral("Tab");
    return tab;
}

TEST_F(ModernTest, SelectedTabOpensIntoThePane)
{
    auto* style = installModern();
    // ext reads the colour of an extended role, so the checks follow the palette instead of fixed
    // numbers.
    const QRgb line = ext(R::TabLineHighlight), active = ext(R::ActiveTabHeaderColor);
    // An end tab is not widened: (0, 0)-(59, 22), its pane edge on row 22.
    const auto tab = tabOption(QRect(0, 0, 60, 24), QTabBar::RoundedNorth, QStyleOptionTab::End,
                               S::State_Enabled | S::State_Selected);
    Canvas canvas(60, 24);
    style->drawControl(S::CE_TabBarTabShape, &tab, canvas.painter());
    EXPECT_EQ(hex(canvas.at(30, 12)), hex(active));
    EXPECT_EQ(hex(canvas.at(30, 0)), hex(line));
    // Row 22 is filled with the header colour from column 1 to 58, which leaves the two side
    // columns for the outline.
    EXPECT_TRUE(canvas.all(QRect(1, 22, 58, 1), active));
    // The sides reach down to the pane; only the middle of the edge opens.
    EXPECT_EQ(hex(canvas.at(0, 21)), hex(line));
    EXPECT_EQ(hex(canvas.at(59, 21)), hex(line));
    EXPECT_NE(canvas.at(0, 22), active);
    EXPECT_NE(canvas.at(59, 22), active);
    // Row 23 stays unpainted because the shape of an end tab stops at row 22.
    EXPECT_TRUE(canvas.untouched(QRect(0, 23, 60, 1)));
    EXPECT_EQ(canvas.at(0, 0), sentinel);  // the corner away from the pane is round

    // Not selected: shadow line and fill, the whole pane edge in the line
    // colour.
    const auto other = tabOption(QRect(0, 0, 60, 24), QTabBar::RoundedNorth, QStyleOptionTab::End, S::State_Enabled);
    Canvas plain(60, 24);
    style->drawControl(S::CE_TabBarTabShape, &other, plain.painter());
    // An unselected tab uses the shadow roles for both its fill and its top line.
    EXPECT_EQ(hex(plain.at(30, 12)), hex(ext(R::TabShadow)));
    EXPECT_EQ(hex(plain.at(30, 0)), hex(ext(R::TabLineShadow)));
    // Unlike the selected tab, the whole pane edge, corners included, is drawn in the line colour,
    // so the tab stays closed to the pane.
    EXPECT_TRUE(plain.all(QRect(0, 22, 60, 1), line));
}

TEST_F(ModernTest, TabShapesByPositionAndSide)
{
    auto* style = installModern();
    const QRgb active = ext(R::ActiveTabHeaderColor);
    // A middle tab is one pixel wider along the bar (clipped to its own
    // rectangle); a south tab opens upwards; a west one to the right.
    const auto south = tabOption(QRect(0, 0, 60, 24), QTabBar::TriangularSouth, QStyleOptionTab::Middle,
                                 S::State_Enabled | S::State_Selected);
    Canvas down(60, 24);
    style->drawControl(S::CE_TabBarTabShape, &south, down.painter());
    // A south tab faces the pane at the top, so row 0 stays empty and row 1 is its open edge.
    EXPECT_TRUE(down.untouched(QRect(0, 0, 60, 1)));
    // The fill runs from column 1 to column 59, the canvas edge, because a middle tab gains one
    // pixel along the bar and is clipped there.
    EXPECT_TRUE(down.all(QRect(1, 1, 59, 1), active));
    // The corner away from the pane, at the bottom here, is rounded and left unpainted.
    EXPECT_EQ(down.at(0, 23), sentinel);

    const auto west = tabOption(QRect(0, 0, 24, 60), QTabBar::RoundedWest, QStyleOptionTab::End,
                                S::State_Enabled | S::State_Selected);
    Canvas left(24, 60);
    style->drawControl(S::CE_TabBarTabShape, &west, left.painter());
    // A west tab opens to the right: its pane edge is column 22, with column 23 left empty.
    EXPECT_TRUE(left.all(QRect(22, 1, 1, 58), active));
    EXPECT_TRUE(left.untouched(QRect(23, 0, 1, 60)));
}

TEST_F(ModernTest, ActiveTabColourProperty)
{
    auto* style = installModern();
    const auto tab = tabOption(QRect(0, 0, 60, 24), QTabBar::RoundedNorth, QStyleOptionTab::End,
                               S::State_Enabled | S::State_Selected);
    // One bar holds a valid colour and the other a string, to show that a value that is not a
    // colour falls back to the role colour.
    QTabBar own, invalid;
    own.setProperty(Property::ActiveTabColor, QColor(9, 8, 7));
    invalid.setProperty(Property::ActiveTabColor, QStringLiteral("not a colour"));
    Canvas mine(60, 24), theirs(60, 24);
    style->drawControl(S::CE_TabBarTabShape, &tab, mine.painter(), &own);
    style->drawControl(S::CE_TabBarTabShape, &tab, theirs.painter(), &invalid);
    EXPECT_EQ(hex(mine.at(30, 12)), hex(qRgb(9, 8, 7)));
    EXPECT_EQ(hex(theirs.at(30, 12)), hex(ext(R::ActiveTabHeaderColor)));
}

TEST_F(ModernTest, TabLabelFromTheTabLayout)
{
    auto* spy = installModern();
    auto tab = tabOption(QRect(0, 0, 80, 30), QTabBar::RoundedNorth, QStyleOptionTab::Middle, S::State_Enabled);
    QRect textRect, iconRect;
    // Asks the style's own tab layout for the text rectangle, so the expected label place follows
    // it.
    spy->tabLayout(&tab, nullptr, &textRect, &iconRect);
    Canvas canvas(80, 30);
    spy->drawControl(S::CE_TabBarTabLabel, &tab, canvas.painter());
    StyleCall text = onlyText(spy);
    // The drawn text rectangle is that layout rectangle with only its top raised by 3 pixels.
    EXPECT_EQ(text.rect, textRect.adjusted(0, -3, 0, 0));
    EXPECT_EQ(text.element, QPalette::WindowText);
    EXPECT_EQ(text.flags & Qt::AlignCenter, Qt::AlignCenter);

    spy->clear();
    tab.state |= S::State_Selected;
    spy->drawControl(S::CE_TabBarTabLabel, &tab, canvas.painter());
    // Selecting the tab changes only the text role, to HighlightedText.
    EXPECT_EQ(onlyText(spy).element, QPalette::HighlightedText);
}

TEST_F(ModernTest, SelectedTabOfABarShowsItsCurrentTextInBold)
{
    auto* spy = installModern();
    QTabBar bar;
    bar.addTab(QStringLiteral("First"));
    bar.addTab(QStringLiteral("Second"));
    // The current index points at "Second", the text the drawing is expected to use when given
    // this bar.
    bar.setCurrentIndex(1);
    bar.setElideMode(Qt::ElideRight);
    auto tab = tabOption(QRect(0, 0, 200, 30), QTabBar::RoundedNorth, QStyleOptionTab::End,
                         S::State_Enabled | S::State_Selected);
    // This text differs from every tab text, so seeing "Second" shows that the bar's own tab text
    // replaced the option's text.
    tab.text = QStringLiteral("whatever");
    Canvas canvas(200, 30);
    spy->drawControl(S::CE_TabBarTab, &tab, canvas.painter(), &bar);
    EXPECT_EQ(spy->texts(), QStringList{QStringLiteral("Second")});
    // CE_TabBarTab is expected to draw through both the shape and the label elements.
    EXPECT_TRUE(spy->called(StyleCall::Control, S::CE_TabBarTabShape));
    EXPECT_TRUE(spy->called(StyleCall::Control, S::CE_TabBarTabLabel));
    // The painter's font is back to normal afterwards.
    EXPECT_NE(canvas.painter()->font().weight(), 75);

    // Too narrow: elided.
    spy->clear();
    // At 40 pixels the tab is too narrow for "Second", and the bar's ElideRight mode applies.
    tab.rect = QRect(0, 0, 40, 30);
    spy->drawControl(S::CE_TabBarTab, &tab, canvas.painter(), &bar);
    // ASSERT first, because front() on an empty list cannot be checked.
    ASSERT_EQ(spy->texts().size(), 1);
    EXPECT_NE(spy->texts().front(), QStringLiteral("Second"));
}

// ---------------------------------------------------------------------------
// Menus.

TEST_F(ModernTest, MenuSeparatorLeavesAGapForItsText)
{
    auto* spy = installModern();
    auto item = optionOn<QStyleOptionMenuItem>(QRect(0, 0, 120, 9));
    item.menuItemType = QStyleOptionMenuItem::Separator;
    const QRgb line = ext(R::MenuAndComboboxSplittersColor);
    // The menu background is the active Window colour lightened to 103 per cent.
    const QRgb back = QColor::fromRgba(active(QPalette::Window)).lighter(103).rgba();
    Canvas bare(120, 9);
    spy->drawControl(S::CE_MenuItem, &item, bare.painter());
    // From x1 + T(5) to x2 − T(5) + 2 at the middle row.
    EXPECT_TRUE(bare.all(QRect(5, 4, 112, 1), line));
    // Columns 4 and 117, one pixel beyond each end of the line, keep the background: x2 = 119, so
    // the line ends at 119 − 5 + 2 = 116, which gives 112 pixels from 5.
    EXPECT_EQ(hex(bare.at(4, 4)), hex(back));
    EXPECT_EQ(hex(bare.at(117, 4)), hex(back));

    item.text = QStringLiteral("Group");
    Canvas titled(120, 9);
    spy->drawControl(S::CE_MenuItem, &item, titled.painter());
    // A titled separator leaves a gap of 5 pixels plus the text advance before the line; the pixel
    // just before 5 + gap is still background.
    const int gap = 5 + QFontMetrics(item.font).horizontalAdvance(item.text);
    EXPECT_EQ(hex(titled.at(5 + gap - 1, 4)), hex(back));
    // The line shrinks by the gap from the left only, so it still ends at column 116.
    EXPECT_TRUE(titled.all(QRect(5 + gap, 4, 112 - gap, 1), line));
    EXPECT_EQ(spy->texts(), QStringList{QStringLiteral("Group")});
}

TEST_F(ModernTest, MenuItemColoursTextAndArrow)
{
    auto* spy = installModern();
    // A selected sub-menu item, so the row is highlighted and a right arrow is drawn.
    auto item = optionOn<QStyleOptionMenuItem>(QRect(0, 0, 150, 22), S::State_Enabled | S::State_Selected);
    item.menuItemType = QStyleOptionMenuItem::SubMenu;
    // The tab character splits the label from the shortcut, and each half is drawn as its own text
    // call.
    item.text = QStringLiteral("Open\tCtrl+O");
    item.maxIconWidth = 20;
    item.tabWidth = 30;
    Canvas canvas(150, 22);
    spy->drawControl(S::CE_MenuItem, &item, canvas.painter());
    EXPECT_EQ(hex(canvas.at(60, 1)), hex(ext(R::MenuItemHighlight)));
    // The shortcut after the text, the text itself from the column on.
    const auto texts = spy->callsOf(StyleCall::ItemText);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, QStringLiteral("Ctrl+O"));
    EXPECT_EQ(texts[1].text, QStringLiteral("Open"));
    // Left edge 3 + maxIconWidth 20 = 23; right edge 149 − tabWidth 30 − 15 + 1 = 105; rows 2 to
    // 19.
    EXPECT_EQ(texts[1].rect, edges(3 + 20, 2, 149 - 30 - 15 + 1, 19));
    // The shortcut starts 4 pixels past the label's right edge, at 105 + 4 = 109.
    EXPECT_EQ(texts[0].rect.left(), texts[1].rect.right() + 4);
    // The sub-menu arrow: a (22 − 4) / 2 = 9 square, 4 pixels in from the
    // right, centred.
    bool arrow = false;
    for (const StyleCall& call : spy->callsOf(StyleCall::Primitive))
        if (call.element == S::PE_IndicatorArrowRight) {
            // x = 150 − 1 − 9 − 3 = 137 and y = 11 − 4 = 7, so the square covers columns 137 to
            // 145, which leaves 4 pixels before column 149, and is centred on row 11.
            EXPECT_EQ(call.rect, QRect(150 - 1 - 9 - 3, 11 - 4, 9, 9));
            arrow = true;
        }
    EXPECT_TRUE(arrow);

    // Without State_Selected the row shows the lightened Window colour instead of the highlight.
    item.state = S::State_Enabled;
    Canvas plain(150, 22);
    spy->drawControl(S::CE_MenuItem, &item, plain.painter());
    EXPECT_EQ(hex(plain.at(60, 1)), hex(QColor::fromRgba(active(QPalette::Window)).lighter(103).rgba()));
}

TEST_F(ModernTest, MenuBarItem)
{
    auto* spy = installModern();
    auto item = optionOn<QStyleOptionMenuItem>(QRect(0, 0, 60, 20), S::State_Enabled);
    item.text = QStringLiteral("&File");
    Canvas plain(60, 20);
    spy->drawControl(S::CE_MenuBarItem, &item, plain.painter());
    // An unselected menu-bar item is filled entirely with the Window colour.
    EXPECT_TRUE(plain.all(QRect(0, 0, 60, 20), active(QPalette::Window)));
    const StyleCall text = onlyText(spy);
    // The text is inset 5 pixels on each side: columns 5 to 54 of the 60-pixel item.
    EXPECT_EQ(text.rect, edges(5, 0, 54, 19));
    // The mnemonic flag makes the "&" mark a shortcut letter instead of being shown.
    EXPECT_TRUE(text.flags & Qt::TextShowMnemonic);

    item.state |= S::State_Selected;
    Canvas selected(60, 20);
    spy->drawControl(S::CE_MenuBarItem, &item, selected.painter());
    EXPECT_EQ(hex(selected.at(30, 10)), hex(active(QPalette::Highlight)));
    // The selected highlight has rounded corners, so (0, 0) stays unpainted.
    EXPECT_EQ(selected.at(0, 0), sentinel);
}

// ---------------------------------------------------------------------------
// Headers.

TEST_F(ModernTest, HeaderSections)
{
    auto* style = installModern();
    const QRgb border = ext(R::WindowBorder), base = ext(R::WindowBase);
    // The section spans columns 10 to 59 on a 70-wide canvas, so the outline one pixel to its
    // left, at column 9, can be seen.
    auto header = optionOn<QStyleOptionHeader>(QRect(10, 0, 50, 20));
    header.orientation = Qt::Horizontal;
    header.position = QStyleOptionHeader::Middle;
    Canvas canvas(70, 20);
    style->drawControl(S::CE_HeaderSection, &header, canvas.painter());
    // Outline (9, 0)-(59, 19), a second one inside from (10, 1) to (58, 18).
    EXPECT_TRUE(canvas.all(QRect(9, 0, 51, 1), border));
    EXPECT_TRUE(canvas.all(QRect(59, 0, 1, 20), border));
    EXPECT_TRUE(canvas.all(QRect(10, 1, 1, 18), border));
    EXPECT_EQ(hex(canvas.at(30, 10)), hex(base));

    QWidget parent;
    // The property is set on the parent, and the view is its child, so the style is shown to read
    // NoDownBorder from the parent of the widget it draws for.
    parent.setProperty(Property::NoDownBorder, true);
    QWidget view(&parent);
    Canvas open(70, 20);
    style->drawControl(S::CE_HeaderSection, &header, open.painter(), &view);
    // With NoDownBorder the top row shows the base colour instead of the border, and the border
    // moves to the bottom row, from column 9 to 58.
    EXPECT_EQ(hex(open.at(30, 0)), hex(base));
    EXPECT_TRUE(open.all(QRect(9, 19, 50, 1), border));
    EXPECT_TRUE(open.all(QRect(59, 0, 1, 20), border));
}

// ---------------------------------------------------------------------------
// Combo-box labels.

TEST_F(ModernTest, ComboBoxLabelText)
{
    auto* spy = installModern();
    auto combo = optionOn<QStyleOptionComboBox>(QRect(0, 0, 120, 24));
    // The edit field comes from the style itself, so the expected text places are given relative
    // to it.
    const QRect edit = spy->subControlRect(S::CC_ComboBox, &combo, S::SC_ComboBoxEditField);
    QComboBox box;

    Canvas nothing(120, 24);
    spy->drawControl(S::CE_ComboBoxLabel, &combo, nothing.painter(), &box);
    // With an empty current text and no placeholder, no text call is made.
    EXPECT_TRUE(spy->texts().isEmpty());

    combo.currentText = QStringLiteral("Choice");
    spy->drawControl(S::CE_ComboBoxLabel, &combo, nothing.painter(), &box);
    StyleCall text = onlyText(spy);
    // Centred text sits in the edit field shifted one pixel right.
    EXPECT_EQ(text.rect, edit.translated(1, 0));
    EXPECT_EQ(text.flags & Qt::AlignCenter, Qt::AlignCenter);

    spy->clear();
    box.setProperty(Property::LeftTextAlign, true);
    spy->drawControl(S::CE_ComboBoxLabel, &combo, nothing.painter(), &box);
    text = onlyText(spy);
    // LeftTextAlign on the combo box moves the text 5 pixels right and aligns it left.
    EXPECT_EQ(text.rect, edit.translated(5, 0));
    EXPECT_EQ(text.flags & (Qt::AlignLeft | Qt::AlignVCenter), Qt::AlignLeft | Qt::AlignVCenter);

    // An editable box draws no text, a box without text its placeholder.
    spy->clear();
    combo.editable = true;
    spy->drawControl(S::CE_ComboBoxLabel, &combo, nothing.painter(), &box);
    // Editable boxes leave their text to the line edit, so nothing is drawn here.
    EXPECT_TRUE(spy->texts().isEmpty());
    combo.editable = false;
    combo.currentText.clear();
    // The placeholder property is drawn only when the current text is empty.
    box.setProperty(Property::PlaceholderText, QStringLiteral("Pick one"));
    spy->drawControl(S::CE_ComboBoxLabel, &combo, nothing.painter(), &box);
    EXPECT_EQ(spy->texts(), QStringList{QStringLiteral("Pick one")});
}

// A 120 x 24 combo box showing "Choice" with a 16-pixel icon of colour
// (1, 2, 3).
QStyleOptionComboBox iconCombo()
{
    auto combo = optionOn<QStyleOptionComboBox>(QRect(0, 0, 120, 24));
    combo.currentIcon = ModernTest::solidIcon(QColor(1, 2, 3));
    combo.iconSize = QSize(16, 16);
    combo.currentText = QStringLiteral("Choice");
    return combo;
}

TEST_F(ModernTest, ComboBoxLabelIcon)
{
    auto* spy = installModern();
    auto combo = iconCombo();
    combo.editable = true;
    const QRect edit = spy->subControlRect(S::CC_ComboBox, &combo, S::SC_ComboBoxEditField);
    Canvas canvas(120, 24);
    spy->drawControl(S::CE_ComboBoxLabel, &combo, canvas.painter());
    // The icon box (16 + 4 wide) filled with Window for an editable box,
    // the picture centred in it, no text.
    EXPECT_EQ(hex(canvas.at(edit.left(), edit.center().y())), hex(active(QPalette::Window)));
    // Column left + 10 lies within the picture's columns left + 2 to left + 17.
    EXPECT_EQ(hex(canvas.at(edit.left() + 10, edit.center().y())), hex(qRgb(1, 2, 3)));
    EXPECT_TRUE(spy->texts().isEmpty());
}

// ---------------------------------------------------------------------------
// Item views: selection does not tint icons.

TEST_F(ModernTest, SelectedItemIconIsNotTinted)
{
    auto* style = installModern();
    auto item = optionOn<QStyleOptionViewItem>(QRect(0, 0, 100, 24), S::State_Enabled | S::State_Selected);
    item.icon = solidIcon(QColor(200, 10, 10));
    item.decorationSize = QSize(16, 16);
    item.features = QStyleOptionViewItem::HasDecoration;
    Canvas canvas(100, 24);
    style->drawControl(S::CE_ItemViewItem, &item, canvas.painter());
    const QRect icon = style->subElementRect(S::SE_ItemViewItemDecoration, &item);
    // A selected item would often draw its icon in the selected mode; here the centre pixel keeps
    // the icon's own red.
    EXPECT_EQ(hex(canvas.at(icon.center().x(), icon.center().y())), hex(qRgb(200, 10, 10)));
}

// ---------------------------------------------------------------------------
// Shaped frames.

QStyleOptionFrame shapedFrame(QFrame::Shape shape, QStyle::State state, int lineWidth)
{
    // Every frame is 40 by 20; only the shape, the state and the line width vary.
    auto frame = optionOn<QStyleOptionFrame>(QRect(0, 0, 40, 20), state);
    frame.frameShape = shape;
    frame.lineWidth = lineWidth;
    return frame;
}

TEST_F(ModernTest, ShapedFrameLineWidths)
{
    // Installed at scale 2.0, so a line width of 1 is drawn 2 pixels thick.
    auto* style = installModern(2.0);
    const QRgb colour = active(QPalette::Midlight);
    const auto box = shapedFrame(QFrame::Box, S::State_Enabled, 1);
    Canvas scaled(40, 20);
    style->drawControl(S::CE_ShapedFrame, &box, scaled.painter());
    EXPECT_TRUE(scaled.all(QRect(0, 0, 40, 2), colour));
    EXPECT_TRUE(scaled.untouched(QRect(2, 2, 36, 16)));

    QWidget unscaled;
    // IgnoreScale on the widget keeps the line at its unscaled width of 1 pixel.
    unscaled.setProperty(Property::IgnoreScale, true);
    Canvas own(40, 20);
    style->drawControl(S::CE_ShapedFrame, &box, own.painter(), &unscaled);
    EXPECT_TRUE(own.all(QRect(0, 0, 40, 1), colour));
    EXPECT_TRUE(own.untouched(QRect(1, 1, 38, 18)));
}

TEST_F(ModernTest, ShapedFrameLines)
{
    auto* style = installModern();
    const QRgb colour = active(QPalette::Midlight);
    const auto hline = shapedFrame(QFrame::HLine, S::State_Enabled, 1);
    Canvas line(40, 20);
    style->drawControl(S::CE_ShapedFrame, &hline, line.painter());
    // The horizontal line sits on row 10, half of the 20-pixel height.
    EXPECT_TRUE(line.all(QRect(0, 10, 40, 1), colour));
    // Exactly 40 painted pixels: the line itself and nothing else.
    EXPECT_EQ(line.painted(), 40);

    QWidget hidden;
    // NeedToHide alone suppresses the line entirely.
    hidden.setProperty(Property::NeedToHide, true);
    Canvas none(40, 20);
    style->drawControl(S::CE_ShapedFrame, &hline, none.painter(), &hidden);
    EXPECT_EQ(none.painted(), 0);

    // Crutch together with NeedToHide draws the line again, moved to row 1.
    hidden.setProperty(Property::Crutch, true);
    Canvas crutch(40, 20);
    style->drawControl(S::CE_ShapedFrame, &hline, crutch.painter(), &hidden);
    EXPECT_TRUE(crutch.all(QRect(0, 1, 40, 1), colour));

    const auto vline = shapedFrame(QFrame::VLine, S::State_Enabled, 1);
    Canvas upright(40, 20);
    style->drawControl(S::CE_ShapedFrame, &vline, upright.painter());
    // The vertical line sits at column 20, half of the 40-pixel width.
    EXPECT_TRUE(upright.all(QRect(20, 0, 1, 20), colour));

    const auto nothing = shapedFrame(QFrame::NoFrame, S::State_Enabled, 3);
    Canvas empty(40, 20);
    style->drawControl(S::CE_ShapedFrame, &nothing, empty.painter());
    // NoFrame draws nothing even with a line width of 3.
    EXPECT_EQ(empty.painted(), 0);
}

TEST_F(ModernTest, ShapedFramePanelsAndStyledPanels)
{
    auto* spy = installModern();
    QWidget rounded;
    // The "RoundedFill" shape fills the panel with Midlight and rounds its corners, so (0, 0)
    // stays unpainted.
    rounded.setProperty(Property::Shape, "RoundedFill");
    const auto panel = shapedFrame(QFrame::Panel, S::State_Enabled | S::State_Sunken, 1);
    Canvas canvas(40, 20);
    spy->drawControl(S::CE_ShapedFrame, &panel, canvas.painter(), &rounded);
    EXPECT_EQ(hex(canvas.at(20, 10)), hex(active(QPalette::Midlight)));
    EXPECT_EQ(canvas.at(0, 0), sentinel);

    const auto styled = shapedFrame(QFrame::StyledPanel, S::State_Enabled, 1);
    spy->clear();
    // A styled panel is drawn by handing over to the PE_Frame primitive, which the spy records.
    spy->drawControl(S::CE_ShapedFrame, &styled, canvas.painter());
    EXPECT_TRUE(spy->called(StyleCall::Primitive, S::PE_Frame));
}

// ---------------------------------------------------------------------------
// Right to left: every part lands at its mirror image.

QRect mirrored(const QRect& rect, const QRect& within) { return QStyle::visualRect(Qt::RightToLeft, within, rect); }

TEST_F(ModernTest, RightToLeftMenuItemIsTheMirrorImage)
{
    auto* spy = installModern();
    // A selected, checked sub-menu item from the fixture: two texts and two primitives.
    auto item = checkedSubMenuItem(QRect(0, 0, 150, 22), S::State_Enabled | S::State_Selected);
    // Index 0 holds the left-to-right drawing and index 1 the right-to-left one.
    std::vector<StyleCall> texts[2], primitives[2];
    for (int rtl : {0, 1}) {
        spy->clear();
        item.direction = rtl ? Qt::RightToLeft : Qt::LeftToRight;
        Canvas canvas(150, 22);
        spy->drawControl(S::CE_MenuItem, &item, canvas.painter());
        texts[rtl] = spy->directCallsOf(StyleCall::ItemText);
        primitives[rtl] = spy->directCallsOf(StyleCall::Primitive);
    }
    ASSERT_EQ(texts[1].size(), 2u);
    ASSERT_EQ(texts[0].size(), 2u);
    // Each text rectangle must be the mirror of its left-to-right counterpart within the item
    // rectangle.
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(texts[1][i].rect, mirrored(texts[0][i].rect, item.rect)) << texts[1][i].text.toStdString();
    // The check mark, then the sub-menu arrow (pointing left).
    ASSERT_EQ(primitives[1].size(), 2u);
    ASSERT_EQ(primitives[0].size(), 2u);
    // The same order in both directions, but the arrow turns to point left.
    EXPECT_EQ(primitives[1][0].element, S::PE_IndicatorMenuCheckMark);
    EXPECT_EQ(primitives[1][1].element, S::PE_IndicatorArrowLeft);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(primitives[1][i].rect, mirrored(primitives[0][i].rect, item.rect)) << primitives[1][i].element;
    // texts[1][0] is the shortcut; mirrored to the left side, it must not overlap the check mark.
    EXPECT_FALSE(texts[1][0].rect.intersects(primitives[1][0].rect)) << "the shortcut clears the check mark";
}

TEST_F(ModernTest, RightToLeftPushButtonIconAndTabIconAreMirrored)
{
    auto* spy = installModern();
    auto button = iconButton();
    QWidget tabParent;
    // LeftTabHeaderIcon is set on the bar's parent, which places the tab icon at the start of the
    // label, off the centre.
    tabParent.setProperty(Property::LeftTabHeaderIcon, true);
    QWidget bar(&tabParent);
    auto tab = tabOption(QRect(0, 0, 100, 30), QTabBar::RoundedNorth, QStyleOptionTab::Middle, S::State_Enabled);
    tab.icon = solidIcon(QColor(4, 5, 6));
    tab.iconSize = QSize(16, 16);
    // Holding option pointers lets one loop change the direction of, and draw, both the push
    // button and the tab.
    const struct {
        const char* name;
        S::ControlElement element;
        QStyleOption* option;
        const QWidget* widget;
    } cases[] = {{"push button", S::CE_PushButtonLabel, &button, nullptr},
                 {"tab label", S::CE_TabBarTabLabel, &tab, &bar}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage pictures[2];
        StyleCall text[2];
        for (int rtl : {0, 1}) {
            spy->clear();
            c.option->direction = rtl ? Qt::RightToLeft : Qt::LeftToRight;
            // The canvas matches the option rectangle, so mirroring the whole image is the
            // expected result.
            Canvas canvas(c.option->rect.width(), c.option->rect.height());
            spy->drawControl(c.element, c.option, canvas.painter(), c.widget);
            pictures[rtl] = canvas.image();
            text[rtl] = onlyText(spy);
        }
        // If the picture were symmetric, the mirror check below could pass without the layout
        // being mirrored.
        ASSERT_NE(pictures[0], pictures[0].mirrored(true, false)) << "the icon sits off the centre";
        EXPECT_EQ(pictures[1], pictures[0].mirrored(true, false));
        // Tab text rectangles are mirrored outright; the push-button text instead switches to
        // right alignment, since it ends before the icon.
        if (c.element == S::CE_TabBarTabLabel)
            EXPECT_EQ(text[1].rect, mirrored(text[0].rect, c.option->rect));
        else
            EXPECT_TRUE(text[1].flags & Qt::AlignRight) << "the text ends before the icon";
    }
}

TEST_F(ModernTest, RightToLeftComboBoxIconSitsAtTheRightOfTheField)
{
    auto* spy = installModern();
    auto combo = iconCombo();
    // Both directions go through the same checks; only the expected side of the icon changes.
    for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction);
        spy->clear();
        combo.direction = direction;
        const QRect edit = spy->subControlRect(S::CC_ComboBox, &combo, S::SC_ComboBoxEditField);
        Canvas canvas(120, 24);
        spy->drawControl(S::CE_ComboBoxLabel, &combo, canvas.painter());
        const auto pictures = spy->callsOf(StyleCall::ItemPixmap);
        ASSERT_EQ(pictures.size(), 1u);
        // The icon box is 20 pixels wide at the start of the edit field, and visualRect moves it
        // to the right end for right-to-left.
        const QRect box(edit.left(), edit.top(), 16 + 4, edit.height());
        EXPECT_EQ(pictures[0].rect, QStyle::visualRect(direction, edit, box));
        const StyleCall text = onlyText(spy);
        // The text must lie entirely on the far side of the icon, whichever side that is.
        if (direction == Qt::RightToLeft)
            EXPECT_LE(text.rect.right(), pictures[0].rect.left());
        else
            EXPECT_GE(text.rect.left(), pictures[0].rect.right());
    }
}

} // namespace
} // namespace Norvo::GuiTest
