// The shadowed look's control elements: no scroll-bar arrows, the slider
// pill's place, the tab shapes' colours, corners and opening into the pane,
// the tool-bar panel's handle and the card.

#include "gui/dock/docks.h"
#include "gui/style_options.h"
#include "gui/widget_properties.h"
#include "tests/gui/shadow/shadow_fixture.h"

#include <QTabBar>

namespace Norvo::GuiTest {
namespace {

using namespace Norvo::Style;
using R = ExtendedRole;
using St = QStyle::StateFlag;

// Each arrow element gets a fresh 20×20 canvas, so paint left by one cannot count against the
// other. The element is streamed into the message, so a failure names which of the two drew.
TEST_F(ShadowTest, ScrollBarsHaveNoArrowButtons)
{
    auto* style = look();
    const auto bar = optionOn<QStyleOptionSlider>(QRect(0, 0, 20, 20));
    for (QStyle::ControlElement element : {QStyle::CE_ScrollBarAddLine, QStyle::CE_ScrollBarSubLine}) {
        Canvas canvas(20, 20);
        style->drawControl(element, &bar, canvas.painter());
        EXPECT_EQ(canvas.painted(), 0) << element;
    }
}

// One row of the pill-placement table: the orientation, an optional boolean property for the bar,
// the parent's object name, the slider rect, a pixel that must carry the frame colour and a strip
// the pill must leave alone.
struct PillCase {
    const char* name;
    Qt::Orientation orientation;
    const char* property;  // set true on the bar, or null
    const char* parentName;
    QRect rect;
    QPoint frameAt;        // a pixel of the pill's outline
    QRect outside;         // untouched
};

// Lets gtest name a failing case by its name instead of printing the struct's raw bytes.
void PrintTo(const PillCase& c, std::ostream* os) { *os << c.name; }

// Horizontal: from 1.5 inside at the left and top (y1 + 2 - 0.5), its
// bottom edge half a pixel lower when the bar has no bottom border.
// Vertical: from half a pixel above the top, 2 pixels short at the right.
const PillCase pillCases[] = {
    {"horizontal", Qt::Horizontal, nullptr, "", QRect(0, 0, 60, 12), QPoint(30, 1), QRect(0, 0, 60, 1)},
    {"horizontal_bottom", Qt::Horizontal, nullptr, "", QRect(0, 0, 60, 12), QPoint(30, 10), QRect(0, 11, 60, 1)},
    {"no_down_border", Qt::Horizontal, "noDownBorder", "", QRect(0, 0, 60, 12), QPoint(30, 11), QRect(0, 0, 60, 1)},
    {"view_sample", Qt::Horizontal, nullptr, "viewSample", QRect(0, 0, 60, 12), QPoint(30, 11), QRect(0, 0, 60, 1)},
    {"vertical", Qt::Vertical, nullptr, "", QRect(0, 0, 12, 60), QPoint(1, 30), QRect(11, 0, 1, 60)},
    {"vertical_right", Qt::Vertical, nullptr, "", QRect(0, 0, 12, 60), QPoint(10, 30), QRect(0, 0, 1, 60)},
    {"vertical_no_right", Qt::Vertical, "noScrollRightBorder", "", QRect(0, 0, 12, 60), QPoint(11, 30),
     QRect(0, 0, 1, 60)},
};

// Joins the shadow fixture's style and canvas helpers with one row of pillCases per instance.
class SliderPill : public ShadowTest, public ::testing::WithParamInterface<PillCase> {};

TEST_P(SliderPill, Place)
{
    const PillCase& c = GetParam();
    auto* style = look();
    // The parent exists only to carry the object name. "viewSample" on the parent moves the bottom
    // edge down just as noDownBorder on the bar does, so the bar must be a real child of this
    // widget.
    QWidget parent;
    parent.setObjectName(c.parentName);
    QWidget bar(&parent);
    // A null property leaves the bar with its default borders.
    if (c.property)
        bar.setProperty(c.property, true);
    auto slider = optionOn<QStyleOptionSlider>(c.rect);
    slider.orientation = c.orientation;
    Canvas canvas(c.rect.width(), c.rect.height());
    style->drawControl(QStyle::CE_ScrollBarSlider, &slider, canvas.painter(), &bar);
    // Colours are compared as hex() strings, so a mismatch prints readable values.
    EXPECT_EQ(hex(canvas.at(c.frameAt.x(), c.frameAt.y())), hex(code(R::SliderFrame)));
    EXPECT_TRUE(canvas.untouched(c.outside));
}

// The case names become the test names, so each must be unique and a valid identifier; the
// underscore names meet both rules.
INSTANTIATE_TEST_SUITE_P(Table, SliderPill, ::testing::ValuesIn(pillCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The factor is the percentage handed to lighter(): 100 leaves the colour as it is, hovering gives
// 110, and hovering while pressed (State_Sunken) gives 120. (30, 7) is the centre of the 60×14
// rect, away from the frame.
TEST_F(ShadowTest, AHoveredSliderPillIsLighter)
{
    auto* style = look();
    auto slider = optionOn<QStyleOptionSlider>(QRect(0, 0, 60, 14));
    slider.orientation = Qt::Horizontal;
    const struct {
        QStyle::State state;
        int factor;
    } cases[] = {{St::State_Enabled, 100},
                 {St::State_Enabled | St::State_MouseOver, 110},
                 {St::State_Enabled | St::State_MouseOver | St::State_Sunken, 120}};
    // The same slider option is reused with only its state changed, and each state gets a fresh
    // canvas.
    for (const auto& c : cases) {
        slider.state = c.state;
        Canvas canvas(60, 14);
        style->drawControl(QStyle::CE_ScrollBarSlider, &slider, canvas.painter());
        EXPECT_EQ(hex(canvas.at(30, 7)), hex(lighter(code(R::ScrollSliderColor), c.factor))) << c.factor;
    }
}

// A tab bar in a window, its parent carrying the tab properties.
struct Tabs {
    // The holder can be parented so that a test can put the bar under a FloatingDock, or set
    // properties on the holder, which is the bar's parent.
    explicit Tabs(QWidget* parent = nullptr) : holder(parent)
    {
        // Three tabs, so that indexes 0, 1 and 2 match Beginning, Middle and End in option().
        for (const char* name : {"One", "Two", "Three"})
            bar->addTab(QString::fromLatin1(name));
        bar->resize(300, 24);
    }
    // Builds an enabled 80×24 north tab. Index 0 maps to Beginning, 2 to End and any other index
    // to Middle. For example, option(1, true) is a selected Middle tab.
    QStyleOptionTab option(int index, bool selected) const
    {
        auto tab = optionOn<QStyleOptionTab>(QRect(0, 0, 80, 24), St::State_Enabled);
        tab.shape = QTabBar::RoundedNorth;
        tab.position = index == 0 ? QStyleOptionTab::Beginning
                       : index == 2 ? QStyleOptionTab::End
                                    : QStyleOptionTab::Middle;
        if (selected)
            tab.state |= St::State_Selected;
        return tab;
    }
    // The holder is declared before the bar, so it exists when the bar is created with it as
    // parent, and it deletes the bar when it goes.
    QWidget holder;
    QTabBar* bar = new QTabBar(&holder);
};

// The samples are the tab's centre (40, 12), its right edge (79, 12), which takes the Midlight
// outline, and the bottom row (40, 23), which faces the pane.
TEST_F(ShadowTest, ASelectedTabIsRaisedInItsColourAndOpensIntoThePane)
{
    auto* style = look();
    Tabs tabs;
    const QStyleOptionTab tab = tabs.option(1, true);
    Canvas canvas(80, 24);
    style->drawControl(QStyle::CE_TabBarTabShape, &tab, canvas.painter(), tabs.bar);
    EXPECT_EQ(hex(canvas.at(40, 12)), hex(code(R::TabRealBackgroundColor)));
    EXPECT_EQ(hex(canvas.at(79, 12)), hex(code(QPalette::Midlight)));
    // The pane side: the tab's colour, no line.
    EXPECT_EQ(hex(canvas.at(40, 23)), hex(code(R::TabRealBackgroundColor)));

    // Unselected tabs are in the header colour.
    const QStyleOptionTab other = tabs.option(2, false);
    Canvas header(80, 24);
    style->drawControl(QStyle::CE_TabBarTabShape, &other, header.painter(), tabs.bar);
    EXPECT_EQ(hex(header.at(40, 12)), hex(code(R::ActiveTabHeaderColor)));
}

// The same selected-tab option is drawn twice, and only the bar's ActiveTabColor property changes
// between the draws: first a valid QColor, then a string that is not a colour.
TEST_F(ShadowTest, TheTabsOwnColourWinsAndTextThatIsNoColourGivesNone)
{
    auto* style = look();
    Tabs tabs;
    const QStyleOptionTab tab = tabs.option(1, true);
    tabs.bar->setProperty(Property::ActiveTabColor, QColor(10, 200, 30));
    Canvas own(80, 24);
    style->drawControl(QStyle::CE_TabBarTabShape, &tab, own.painter(), tabs.bar);
    EXPECT_EQ(hex(own.at(40, 12)), hex(qRgb(10, 200, 30)));

    tabs.bar->setProperty(Property::ActiveTabColor, QStringLiteral("not a colour"));
    Canvas invalid(80, 24);
    style->drawControl(QStyle::CE_TabBarTabShape, &tab, invalid.painter(), tabs.bar);
    // With the unusable property, the centre must be neither the default selected colour nor the
    // sentinel value.
    EXPECT_NE(hex(invalid.at(40, 12)), hex(code(R::TabRealBackgroundColor)));
    EXPECT_NE(hex(invalid.at(40, 12)), hex(sentinel));
}

// The first tab's outer corner: round (radius 8 s) inside a floating dock,
// square elsewhere.
TEST_F(ShadowTest, TheFirstTabIsRoundOnlyInAFloatingDock)
{
    auto* style = look();
    // The dock is declared before floating, so it is destroyed after it. Destroyed first, it would
    // delete the holder, which is a member of floating.
    GUI::FloatingDock dock;
    Tabs floating(&dock);
    Tabs plain;
    // One selected first-tab option is drawn twice, once for a bar with no dock above it and once
    // for a bar whose holder sits in the dock; only the widget argument differs.
    const QStyleOptionTab tab = plain.option(0, true);
    Canvas square(80, 24);
    style->drawControl(QStyle::CE_TabBarTabShape, &tab, square.painter(), plain.bar);
    Canvas round(80, 24);
    style->drawControl(QStyle::CE_TabBarTabShape, &tab, round.painter(), floating.bar);
    EXPECT_FALSE(square.untouched(QRect(1, 0, 2, 2)));
    EXPECT_TRUE(round.untouched(QRect(0, 0, 2, 2)));
    EXPECT_FALSE(round.untouched(QRect(3, 6, 2, 2)));  // on the arc of radius 8
    // Below the corner both leave the 4 s inset at the start free (the last
    // row opens into the pane).
    EXPECT_TRUE(square.untouched(QRect(0, 17, 4, 6)));
    EXPECT_TRUE(round.untouched(QRect(0, 17, 4, 6)));
}

TEST_F(ShadowTest, HeaderTabsFillTheHeaderBehindTheSelectedTabsCorners)
{
    auto* style = look();
    Tabs tabs;
    // AllTabs goes on the holder, the bar's parent, not on the bar itself.
    tabs.holder.setProperty(Property::AllTabs, true);
    const QStyleOptionTab first = tabs.option(0, true);
    Canvas canvas(80, 24);
    // The selected first tab has a neighbour only on its right, which is why the two top corners
    // differ.
    style->drawControl(QStyle::CE_TabBarTabShape, &first, canvas.painter(), tabs.bar);
    // Towards the neighbour on the right the header shows behind the corner;
    // on the left, nothing.
    EXPECT_EQ(hex(canvas.at(79, 2)), hex(code(R::ActiveTabHeaderColor)));
    EXPECT_TRUE(canvas.untouched(QRect(0, 0, 1, 1)));
    EXPECT_EQ(hex(canvas.at(40, 12)), hex(code(R::TabRealBackgroundColor)));
}

TEST_F(ShadowTest, TabsOfEveryShapeOpenTowardsThePane)
{
    // A selected middle tab is drawn for each of the four shapes. West and East swap the rect to
    // 24×80, and each case has an edge pixel facing the pane and one on the opposite side.
    auto* style = look();
    Tabs tabs;
    const struct {
        QTabBar::Shape shape;
        QRect rect;
        QPoint paneSide;
        QPoint farSide;
    } cases[] = {
        {QTabBar::RoundedNorth, QRect(0, 0, 80, 24), QPoint(40, 23), QPoint(40, 0)},
        {QTabBar::RoundedSouth, QRect(0, 0, 80, 24), QPoint(40, 0), QPoint(40, 23)},
        {QTabBar::RoundedWest, QRect(0, 0, 24, 80), QPoint(23, 40), QPoint(0, 40)},
        {QTabBar::RoundedEast, QRect(0, 0, 24, 80), QPoint(0, 40), QPoint(23, 40)},
    };
    for (const auto& c : cases) {
        QStyleOptionTab tab = tabs.option(1, true);
        tab.shape = c.shape;
        tab.rect = c.rect;
        Canvas canvas(c.rect.width(), c.rect.height());
        style->drawControl(QStyle::CE_TabBarTabShape, &tab, canvas.painter(), tabs.bar);
        EXPECT_EQ(hex(canvas.at(c.paneSide.x(), c.paneSide.y())), hex(code(R::TabRealBackgroundColor))) << c.shape;
        // The far side's edge lies a fifth of a pixel outside: only partly on
        // the outer row.
        const QRgb far = canvas.at(c.farSide.x(), c.farSide.y());
        // The far pixel must be painted, but it must differ from the fill, because the edge is
        // blended in there.
        EXPECT_NE(hex(far), hex(sentinel)) << c.shape;
        EXPECT_NE(hex(far), hex(code(R::TabRealBackgroundColor))) << c.shape;
    }
}

TEST_F(ShadowTest, TheToolBarPanelDrawsAHandleOnlyForAMovableBar)
{
    auto* style = look();
    // The first draw depends on movable starting out false in a fresh HandlePanelOption.
    HandlePanelOption panel;
    panel.rect = QRect(0, 0, 60, 30);
    panel.palette = fixturePalette();
    panel.state = St::State_Enabled | St::State_Horizontal;
    // clear() resets the recorded style calls, so called() sees only the draw that follows.
    style->clear();
    Canvas still(60, 30);
    style->drawControl(QStyle::ControlElement(QStyle::CE_CustomBase + 1), &panel, still.painter());
    EXPECT_FALSE(style->called(StyleCall::Primitive, QStyle::PE_IndicatorToolBarHandle));
    // Without a handle, the centre of the panel shows the plain tool-bar background.
    EXPECT_EQ(hex(still.at(30, 15)), hex(code(R::ToolBarBackground)));

    panel.movable = true;
    style->clear();
    Canvas movable(60, 30);
    style->drawControl(QStyle::ControlElement(QStyle::CE_CustomBase + 1), &panel, movable.painter());
    EXPECT_TRUE(style->called(StyleCall::Primitive, QStyle::PE_IndicatorToolBarHandle));
}

// The card widget is sized to match the option rect. The samples are the interior (20, 20) in
// Base, the top edge (20, 0) in Midlight, and the strip at x 46–48, which must be painted by the
// shadow.
TEST_F(ShadowTest, TheCardFillsItsWidgetWithAShadow)
{
    auto* style = look();
    QWidget card;
    card.resize(50, 40);
    Canvas canvas(50, 40);
    const auto option = optionOn<QStyleOption>(QRect(0, 0, 50, 40));
    style->drawControl(QStyle::ControlElement(QStyle::CE_CustomBase + 2), &option, canvas.painter(), &card);
    EXPECT_EQ(hex(canvas.at(20, 20)), hex(code(QPalette::Base)));
    EXPECT_EQ(hex(canvas.at(20, 0)), hex(code(QPalette::Midlight)));
    EXPECT_FALSE(canvas.untouched(QRect(46, 20, 3, 1)));  // the shadow
    // The same widget and option are drawn again with NewsWidgetsContainer set, which switches the
    // interior from Base to Window.
    card.setProperty(Property::NewsWidgetsContainer, true);
    Canvas news(50, 40);
    style->drawControl(QStyle::ControlElement(QStyle::CE_CustomBase + 2), &option, news.painter(), &card);
    EXPECT_EQ(hex(news.at(20, 20)), hex(code(QPalette::Window)));
}

} // namespace
} // namespace Norvo::GuiTest
