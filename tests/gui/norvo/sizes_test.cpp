// Sizes from fixed contents, sub-element rectangles and tab layouts of the
// classic family, worked out by hand (no size here depends on the fonts).
// The common style's answers that these build on are taken from the look
// itself (spy->QCommonStyle::...), since they measure through its metrics.

#include "gui/norvo/tab_layout.h"
#include "gui/widget_properties.h"
#include "tests/gui/norvo/norvo_fixture.h"

#include <QCommonStyle>
#include <QPushButton>
#include <QToolButton>

namespace Norvo::GuiTest {
namespace {

using namespace Norvo::Style;
using S = QStyle;

// Checks the classic look's sizeFromContents, subElementRect and tabLayout answers against sizes
// worked out by hand, at scale 1.0 or 1.5 as chosen by look(). Where the look builds on the common
// style, the expected value is taken from a spy->QCommonStyle:: call on the same option and then
// adjusted, so only the look's own change is pinned down. Widgets carrying a Property::Shape
// string select shaped variants of buttons, menus and tab panes. The tab tests share options built
// by tabOn, pass them to tabLayout through out-rectangles, and check that subElementRect's tab
// text and buttons agree with those layouts.
class Sizes : public NorvoTest {};

TEST_F(Sizes, PushButtonsAreOddHighWhateverTheirText)
{
    QWidget owner;
    QPushButton* withText = new QPushButton(QStringLiteral("OK"), &owner);
    QPushButton* left = new QPushButton(&owner);
    left->setProperty(Property::Shape, QStringLiteral("PushLeft"));
    QPushButton* right = new QPushButton(&owner);
    right->setProperty(Property::Shape, QStringLiteral("PushRight"));
    // Each row gives the contents, the widget passed (none, one with text, or one shaped PushLeft
    // or PushRight) and the size expected at 1.0 and at 1.5; the heights are 19 and 27 in every
    // row, whatever the text or contents.
    struct Case {
        QSize contents;
        const QWidget* widget;
        QSize at1, at15;
    } cases[] = {
        // At 1.5 the width is at least T(50) = 75.
        {QSize(40, 10), nullptr, QSize(60, 19), QSize(75, 27)},
        {QSize(60, 40), nullptr, QSize(80, 19), QSize(90, 27)},
        {QSize(40, 10), withText, QSize(70, 19), QSize(85, 27)},
        {QSize(40, 10), left, QSize(51, 19), QSize(75, 27)},
        {QSize(60, 10), right, QSize(71, 19), QSize(76, 27)},
        {QSize(10, 10), nullptr, QSize(50, 19), QSize(75, 27)},
    };
    // look() must run before each pass so the spy measures at that scale; the streamed width and
    // scale name the failing row.
    for (double scale : {1.0, 1.5}) {
        look(scale);
        // The option stays default-built, so only the contents and the widget differ between rows.
        QStyleOptionButton option;
        for (const Case& c : cases)
            EXPECT_EQ(spy->sizeFromContents(S::CT_PushButton, &option, c.contents, c.widget),
                      scale == 1.0 ? c.at1 : c.at15)
                << c.contents.width() << " at " << scale;
    }
}

TEST_F(Sizes, FixedSizesFromContents)
{
    for (double scale : {1.0, 1.5}) {
        look(scale);
        // T truncates like the look's scaling: at 1.5, T(19) = 28, T(12) = 18 and T(6) = 9.
        const auto T = [scale](double n) { return int(n * scale); };
        const QSize contents(40, 10);

        QStyleOptionComboBox combo;
        const QSize comboCommon = spy->QCommonStyle::sizeFromContents(S::CT_ComboBox, &combo, contents);
        // The width comes from the common style; the height is T(19) forced odd: 19 at 1.0, and 28
        // | 1 = 29 at 1.5.
        EXPECT_EQ(spy->sizeFromContents(S::CT_ComboBox, &combo, contents), QSize(comboCommon.width(), T(19) | 1));

        QStyleOption plain;
        // The splitter handle is 3 by 3 whatever the contents or the scale.
        EXPECT_EQ(spy->sizeFromContents(S::CT_Splitter, &plain, contents), QSize(3, 3));

        QStyleOptionProgressBar bar;
        bar.orientation = Qt::Horizontal;
        const QSize barCommon = spy->QCommonStyle::sizeFromContents(S::CT_ProgressBar, &bar, contents);
        // The thickness across the bar is T(19) in both orientations, while the length along it is
        // the common style's.
        EXPECT_EQ(spy->sizeFromContents(S::CT_ProgressBar, &bar, contents), QSize(barCommon.width(), T(19)));
        bar.orientation = Qt::Vertical;
        EXPECT_EQ(spy->sizeFromContents(S::CT_ProgressBar, &bar, contents), QSize(T(19), barCommon.height()));

        QStyleOptionMenuItem barItem;
        const QSize itemCommon = spy->QCommonStyle::sizeFromContents(S::CT_MenuBarItem, &barItem, contents);
        // The item grows by T(12) in width and T(6) in height: 12 and 6 at 1.0, 18 and 9 at 1.5.
        EXPECT_EQ(spy->sizeFromContents(S::CT_MenuBarItem, &barItem, contents),
                  itemCommon + QSize(T(12), T(6)));

        QStyleOptionSlider slider;
        slider.orientation = Qt::Horizontal;
        slider.tickPosition = QSlider::TicksBothSides;
        const QSize sliderCommon = spy->QCommonStyle::sizeFromContents(S::CT_Slider, &slider, contents);
        // A T(6) groove plus one T(1) border on each side: 8 at 1.0, 9 + 2 = 11 at 1.5; ticks on
        // both sides add T(12) each, giving 32 and 47.
        const int thickness = T(6) + 2 * T(1);
        EXPECT_EQ(spy->sizeFromContents(S::CT_Slider, &slider, contents),
                  QSize(sliderCommon.width(), thickness + 2 * T(12)));
        slider.orientation = Qt::Vertical;
        // Ticks on one side add a single T(12) to the thickness.
        slider.tickPosition = QSlider::TicksAbove;
        EXPECT_EQ(spy->sizeFromContents(S::CT_Slider, &slider, contents),
                  QSize(thickness + T(12), sliderCommon.height()));

        QStyleOptionSlider scroll;
        scroll.orientation = Qt::Horizontal;
        // The extent is forced odd (15 at 1.0, 21 at 1.5), and the length is an odd T(18) plus two
        // extents: 19 + 30 = 49 at 1.0, 27 + 42 = 69 at 1.5.
        const int extent = T(14) | 1, length = (T(18) | 1) + 2 * extent;
        EXPECT_EQ(spy->sizeFromContents(S::CT_ScrollBar, &scroll, contents), QSize(length, extent));
        scroll.orientation = Qt::Vertical;
        EXPECT_EQ(spy->sizeFromContents(S::CT_ScrollBar, &scroll, contents), QSize(extent, length));
    }
    // The size grip is checked only at 1.0, where even 1 by 1 contents give 13 by 13.
    look(1.0);
    QStyleOption plain;
    EXPECT_EQ(spy->sizeFromContents(S::CT_SizeGrip, &plain, QSize(1, 1)), QSize(13, 13));
}

TEST_F(Sizes, HeaderIconNeverWidensASection)
{
    look();
    QStyleOptionHeader header;
    header.text = QStringLiteral("Name");
    // The size without an icon is the baseline that the iconed header must match.
    const QSize without = spy->sizeFromContents(S::CT_HeaderSection, &header, QSize(40, 12));
    QPixmap picture(32, 32);
    picture.fill(Qt::red);
    header.icon = QIcon(picture);
    EXPECT_EQ(spy->sizeFromContents(S::CT_HeaderSection, &header, QSize(40, 12)), without);
    // Proves the icon was really set, so the equality above is not met by an empty icon.
    EXPECT_FALSE(header.icon.isNull());
}

TEST_F(Sizes, ShapedToolButtonsAreAsLargeAsTheirIcon)
{
    look(1.5);
    QPixmap picture(24, 20);
    picture.fill(Qt::blue);
    QToolButton button;
    button.setProperty(Property::Shape, QStringLiteral("ToolButton"));
    button.setIcon(QIcon(picture));
    QStyleOptionToolButton option;
    // The 5 by 5 contents and the 1.5 scale are both ignored: the shaped button answers the
    // pixmap's own 24 by 20.
    EXPECT_EQ(spy->sizeFromContents(S::CT_ToolButton, &option, QSize(5, 5), &button), QSize(24, 20));
    button.setPopupMode(QToolButton::MenuButtonPopup);
    // A menu-button popup adds 18 to the width only.
    EXPECT_EQ(spy->sizeFromContents(S::CT_ToolButton, &option, QSize(5, 5), &button), QSize(24 + 18, 20));
    // Without an icon and text: the icon size.
    QToolButton empty;
    empty.setProperty(Property::Shape, QStringLiteral("AboutButton"));
    empty.setIconSize(QSize(7, 9));
    EXPECT_EQ(spy->sizeFromContents(S::CT_ToolButton, &option, QSize(5, 5), &empty), QSize(7, 9));
    // Unshaped buttons keep the common size.
    QToolButton plain;
    plain.setIcon(QIcon(picture));
    EXPECT_EQ(spy->sizeFromContents(S::CT_ToolButton, &option, QSize(5, 5), &plain),
              spy->QCommonStyle::sizeFromContents(S::CT_ToolButton, &option, QSize(5, 5), &plain));
}

TEST_F(Sizes, MenuItems)
{
    look(1.0);
    QWidget menu;
    QStyleOptionMenuItem separator;
    separator.menuItemType = QStyleOptionMenuItem::Separator;
    separator.maxIconWidth = 0;
    // Without text and with maxIconWidth 0, a separator is 2 high and 14 wider than its contents.
    EXPECT_EQ(spy->sizeFromContents(S::CT_MenuItem, &separator, QSize(30, 5), &menu), QSize(30 + 14, 2));
    separator.text = QStringLiteral("Group");
    // Once it has text, the separator is one line spacing high instead of 2.
    EXPECT_EQ(spy->sizeFromContents(S::CT_MenuItem, &separator, QSize(30, 5), &menu).height(),
              separator.fontMetrics.lineSpacing());

    QStyleOptionMenuItem item;
    item.menuItemType = QStyleOptionMenuItem::Normal;
    item.text = QStringLiteral("Open\tCtrl+O");
    item.maxIconWidth = 20;
    // A normal row is the font height plus 6 high; its width adds 12, the 20-wide icon column and
    // 6.
    const int height = item.fontMetrics.height() + 6;
    EXPECT_EQ(spy->sizeFromContents(S::CT_MenuItem, &item, QSize(30, 5), &menu), QSize(30 + 12 + 20 + 6, height));
    item.menuItemType = QStyleOptionMenuItem::SubMenu;
    // A submenu adds an arrow (height - 4) / 2 wide plus 8.
    EXPECT_EQ(spy->sizeFromContents(S::CT_MenuItem, &item, QSize(30, 5), &menu).width(),
              30 + 12 + (height - 4) / 2 + 8 + 20 + 6);
    // Icon menus: the icon column is at least the small icon size.
    QWidget iconMenu;
    iconMenu.setProperty(Property::Shape, QStringLiteral("IconMenu"));
    item.menuItemType = QStyleOptionMenuItem::Normal;
    item.text = QStringLiteral("A");
    // In an IconMenu the expected width is contents plus 21 and 6, with no separate 12 as in the
    // plain menu above.
    EXPECT_EQ(spy->sizeFromContents(S::CT_MenuItem, &item, QSize(30, 5), &iconMenu).width(), 30 + 21 + 6);
    // An icon raises the height to its size and two gaps.
    QPixmap picture(40, 40);
    picture.fill(Qt::green);
    item.icon = QIcon(picture);
    // The 40 by 40 pixmap counts only as 16 here, so the height is the larger of the text row and
    // 16 + 4.
    EXPECT_EQ(spy->sizeFromContents(S::CT_MenuItem, &item, QSize(30, 5), &menu).height(),
              std::max(height, 16 + 4));
}

TEST_F(Sizes, SubElementRectangles)
{
    look(1.5);
    QStyleOptionButton radio;
    radio.rect = QRect(0, 0, 100, 20);
    const QRect commonIndicator = spy->QCommonStyle::subElementRect(S::SE_RadioButtonIndicator, &radio);
    // The look widens the common indicator by one pixel on the right and one at the bottom.
    EXPECT_EQ(spy->subElementRect(S::SE_RadioButtonIndicator, &radio), commonIndicator.adjusted(0, 0, 1, 1));
    // Right to left, the extra pixel goes on the left instead.
    radio.direction = Qt::RightToLeft;
    EXPECT_EQ(spy->subElementRect(S::SE_RadioButtonIndicator, &radio),
              spy->QCommonStyle::subElementRect(S::SE_RadioButtonIndicator, &radio).adjusted(-1, 0, 0, 1));

    QStyleOptionProgressBar bar;
    bar.rect = QRect(3, 4, 50, 20);
    // All three parts fill the whole option rect, its (3, 4) origin included.
    for (S::SubElement e : {S::SE_ProgressBarGroove, S::SE_ProgressBarContents, S::SE_ProgressBarLabel})
        EXPECT_EQ(spy->subElementRect(e, &bar), bar.rect);

    QStyleOptionHeader header;
    header.rect = QRect(0, 0, 80, 20);
    // The header label loses one pixel on each side compared with the common label.
    EXPECT_EQ(spy->subElementRect(S::SE_HeaderLabel, &header),
              spy->QCommonStyle::subElementRect(S::SE_HeaderLabel, &header).adjusted(1, 0, -1, 0));

    QStyleOptionGroupBox box;
    box.rect = QRect(0, 0, 80, 60);
    // With only the frame shown the layout item is the whole rect; adding the label moves its top
    // down by 2.
    box.subControls = S::SC_GroupBoxFrame;
    EXPECT_EQ(spy->subElementRect(S::SE_GroupBoxLayoutItem, &box), box.rect);
    box.subControls |= S::SC_GroupBoxLabel;
    EXPECT_EQ(spy->subElementRect(S::SE_GroupBoxLayoutItem, &box), QRect(0, 2, 80, 58));

    QStyleOptionTabWidgetFrame pane;
    pane.rect = QRect(0, 0, 200, 100);
    pane.tabBarSize = QSize(60, 20);
    pane.lineWidth = 1;
    const QRect commonPane = spy->QCommonStyle::subElementRect(S::SE_TabWidgetTabPane, &pane);
    // A line width of 1 insets the contents by 2 on every side of the common pane.
    EXPECT_EQ(spy->subElementRect(S::SE_TabWidgetTabContents, &pane), commonPane.adjusted(2, 2, -2, -2));
    QWidget over;
    over.setProperty(Property::Shape, QStringLiteral("ScrollOver"));
    // A ScrollOver widget replaces that inset: only the top moves down, by 1.
    EXPECT_EQ(spy->subElementRect(S::SE_TabWidgetTabContents, &pane, &over), commonPane.adjusted(0, 1, 0, 0));
    // With a line width of 0 the contents are the common pane unchanged.
    pane.lineWidth = 0;
    EXPECT_EQ(spy->subElementRect(S::SE_TabWidgetTabContents, &pane),
              spy->QCommonStyle::subElementRect(S::SE_TabWidgetTabPane, &pane));

    // The handle of a tool bar drawn from a plain option.
    QStyleOption handle;
    handle.rect = QRect(0, 0, 200, 30);
    handle.state = S::State_Horizontal;
    QWidget margins;
    margins.setContentsMargins(2, 3, 4, 5);
    // e = T(9) = 13 at 1.5.
    EXPECT_EQ(spy->subElementRect(S::SE_ToolBarHandle, &handle, &margins), QRect(QPoint(2, 3), QPoint(14, 3 + 29 - 5)));
    // Without State_Horizontal the handle lies the other way: e high, y 3 to 15, and x 2 to 197.
    handle.state = S::State_None;
    EXPECT_EQ(spy->subElementRect(S::SE_ToolBarHandle, &handle, &margins), QRect(QPoint(2, 3), QPoint(2 + 199 - 4, 15)));
}

// Maps n to the n-th custom sub-element after SE_CustomBase, so n = 1 is the first one tested.
constexpr S::SubElement customElement(int n) { return S::SubElement(S::SE_CustomBase + n); }

TEST_F(Sizes, CustomSubElementsForComplexOptionsOnly)
{
    look(1.5);
    // The option's rect stays empty, so the ten rectangles below are the look's fixed places at
    // 1.5, not derived from any rect.
    const QStyleOptionComplex complex;
    const QRect at15[] = {QRect(3, 4, 58, 58),  QRect(31, 34, 57, 57), QRect(1, 72, 13, 13), QRect(10, 79, 12, 12),
                          QRect(63, 1, 25, 22), QRect(3, 3, 28, 28),   QRect(24, 24, 27, 27), QRect(1, 36, 10, 10),
                          QRect(7, 42, 9, 9),   QRect(36, 0, 14, 14)};
    for (int n = 1; n <= 10; ++n) {
        EXPECT_EQ(spy->subElementRect(customElement(n), &complex), at15[n - 1]) << n;
        const QStyleOption plain;
        // A plain option gets a null rect for the same elements.
        EXPECT_EQ(spy->subElementRect(customElement(n), &plain), QRect()) << n;
    }
}

// --- Tabs ---------------------------------------------------------------------

QStyleOptionTab tabOn(QRect rect, QTabBar::Shape shape, const char* text = "Tab")
{
    // The text is read as Latin-1 and the state is Enabled only; the default "Tab" text puts
    // rounded tabs on their pad rather than their gap.
    QStyleOptionTab tab;
    tab.rect = rect;
    tab.shape = shape;
    tab.text = QString::fromLatin1(text);
    tab.state = S::State_Enabled;
    return tab;
}

TEST_F(Sizes, TabTextStartsAfterThePadOrTheGap)
{
    look(1.0);
    const QRect rect(0, 0, 100, 30);
    // left and right are the expected text edges inside the 0..99 rect: a rounded tab with text
    // keeps a pad of T(24) / 2 = 12 on each side, while a triangular or textless one keeps the gap
    // of 4.
    struct Case {
        const char* name;
        QStyleOptionTab tab;
        int left, right;
    } cases[] = {
        {"rounded with text", tabOn(rect, QTabBar::RoundedNorth), 12, 99 - 12},
        {"triangular", tabOn(rect, QTabBar::TriangularNorth), 4, 99 - 4},
        {"rounded without text", tabOn(rect, QTabBar::RoundedNorth, ""), 4, 99 - 4},
    };
    for (const Case& c : cases) {
        QRect text, icon;
        // No icon is set, so tabLayout must leave the icon rect null.
        tabLayout(*spy, &c.tab, nullptr, &text, &icon);
        EXPECT_EQ(text.left(), c.left) << c.name;
        EXPECT_EQ(text.right(), c.right) << c.name;
        EXPECT_TRUE(icon.isNull()) << c.name;
        // subElementRect's tab text must be exactly tabLayout's text rect.
        EXPECT_EQ(spy->subElementRect(S::SE_TabBarTabText, &c.tab), text) << c.name;
    }
    // Vertical padding: the rounded tab reaches T(6) / 2 = 3 beyond its
    // rect, the triangular one T(7) / 2 = 3 as well.
    QRect text;
    // tabLayout accepts a null icon pointer when only the text is wanted.
    tabLayout(*spy, &cases[0].tab, nullptr, &text, nullptr);
    EXPECT_EQ(text.top(), -3);
    EXPECT_EQ(text.bottom(), 32);
}

TEST_F(Sizes, TabLayoutWithButtonsAndIcon)
{
    look(1.5);  // g = 6, pad = T(24) / 2 = 18
    QStyleOptionTab tab = tabOn(QRect(10, 0, 200, 30), QTabBar::RoundedNorth);
    tab.leftButtonSize = QSize(16, 14);
    tab.rightButtonSize = QSize(20, 14);
    QRect text, icon;
    // Each button takes its width plus 2 * g = 12: the text runs from 10 + 28 = 38 to 209 - 32 =
    // 177.
    tabLayout(*spy, &tab, nullptr, &text, &icon);
    EXPECT_EQ(text.left(), 10 + 16 + 12);
    EXPECT_EQ(text.right(), 209 - (20 + 12));

    QPixmap picture(24, 24);
    picture.fill(Qt::red);
    // With the left button removed, the icon sits g from the left edge, and the text starts after
    // g + g + 24 or after the pad, whichever is larger: 10 + 36 = 46.
    tab.icon = QIcon(picture);
    tab.iconSize = QSize(24, 24);
    tab.leftButtonSize = QSize();
    tabLayout(*spy, &tab, nullptr, &text, &icon);
    // top = -4 (T(6) = 9, 9 / 2 = 4), bottom = 33: the icon at y 14 - 12 + 1.
    EXPECT_EQ(icon, QRect(10 + 6, 3, 24, 24));
    EXPECT_EQ(text.left(), 10 + std::max(6 + 6 + 24, 18));

    // Right to left: both mirrored in the tab.
    tab.direction = Qt::RightToLeft;
    QRect mirroredText, mirroredIcon;
    tabLayout(*spy, &tab, nullptr, &mirroredText, &mirroredIcon);
    // The expectations are the left-to-right rects mirrored within tab.rect.
    EXPECT_EQ(mirroredIcon, QStyle::visualRect(Qt::RightToLeft, tab.rect, icon));
    EXPECT_EQ(mirroredText, QStyle::visualRect(Qt::RightToLeft, tab.rect, text));
}

TEST_F(Sizes, VerticalTabsAreLaidOutLying)
{
    look(1.0);
    QStyleOptionTab west = tabOn(QRect(0, 40, 30, 100), QTabBar::TriangularWest);
    west.direction = Qt::RightToLeft;  // never mirrored
    QRect text;
    tabLayout(*spy, &west, nullptr, &text, nullptr);
    // tr = (0, 0, 100, 30); pad 2, gap 4; T(7) / 2 = 3.
    EXPECT_EQ(text, QRect(QPoint(4, -3), QPoint(95, 32)));
}

TEST_F(Sizes, TabButtons)
{
    look(1.0);
    QStyleOptionTab north = tabOn(QRect(10, 0, 100, 30), QTabBar::RoundedNorth);
    north.leftButtonSize = QSize(16, 16);
    north.rightButtonSize = QSize(12, 15);
    // The left button starts 4 inside the tab (x 14) and is centred vertically: (30 - 16) / 2 = 7.
    EXPECT_EQ(spy->subElementRect(S::SE_TabBarTabLeftButton, &north), QRect(14, 7, 16, 16));
    // ceil((30 - 15) / 2) = 8.
    EXPECT_EQ(spy->subElementRect(S::SE_TabBarTabRightButton, &north), QRect(109 - 4 - 12, 8, 12, 15));
    north.direction = Qt::RightToLeft;
    // Right to left, the left button is the left-to-right rect mirrored within the tab.
    EXPECT_EQ(spy->subElementRect(S::SE_TabBarTabLeftButton, &north),
              QStyle::visualRect(Qt::RightToLeft, north.rect, QRect(14, 7, 16, 16)));

    QStyleOptionTab west = tabOn(QRect(0, 10, 30, 100), QTabBar::RoundedWest);
    west.leftButtonSize = QSize(16, 16);
    west.rightButtonSize = QSize(16, 16);
    // West tabs run bottom to top: the left button sits 4 above the bottom (y 90), the right one 4
    // below the top (y 14), both at x (30 - 16) / 2 = 7.
    EXPECT_EQ(spy->subElementRect(S::SE_TabBarTabLeftButton, &west), QRect(7, 10 + 100 - 4 - 16, 16, 16));
    EXPECT_EQ(spy->subElementRect(S::SE_TabBarTabRightButton, &west), QRect(7, 14, 16, 16));
    QStyleOptionTab east = west;
    east.shape = QTabBar::RoundedEast;
    // East tabs run top to bottom, so the two buttons swap ends.
    EXPECT_EQ(spy->subElementRect(S::SE_TabBarTabRightButton, &east), QRect(7, 10 + 100 - 4 - 16, 16, 16));
    EXPECT_EQ(spy->subElementRect(S::SE_TabBarTabLeftButton, &east), QRect(7, 14, 16, 16));
}

} // namespace
} // namespace Norvo::GuiTest
