// Panel groups: panels shown and hidden as tabs in the order of the group,
// the current panel through tab changes, moves and closes, the group's
// buttons, and the blink.

#include "gui/dock/line_dock_layout.h"
#include "gui/dock/panel_group.h"

#include <QAbstractButton>
#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTabBar>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Norvo::GuiTest {
namespace {

using GUI::DockPanel;
using GUI::DockPanelGroup;
using GUI::DockPanelGroupLayout;

// A window with a line holding one group of four panels A, B, C and D, all
// hidden at the start.
struct Group {
    // Owns the line, which owns the group; all are deleted with the window.
    QWidget window;
    GUI::LineDock* line = new GUI::LineDock(&window);
    DockPanelGroup* group = new DockPanelGroup(line);
    std::vector<DockPanel*> panels;

    Group()
    {
        // A fixed place and size so layouts and geometry checks do not depend on the window.
        line->setGeometry(0, 0, 300, 400);
        line->lineLayout()->addWidget(group);
        // Creation order A, B, C, D is the group's own order, the order visible panels are listed
        // in.
        for (const char* name : {"A", "B", "C", "D"}) {
            auto* contents = new QWidget;
            contents->setObjectName(name);
            // The action text is the name, which visibleNames and tabNames read.
            panels.push_back(new DockPanel(group, contents, name));
        }
        window.resize(300, 400);
        // Shown so isVisible can be true for panel contents, since it needs every ancestor shown.
        window.show();
    }

    DockPanelGroupLayout* layout() const { return group->panelLayout(); }
    // 'A' maps to index 0; entries set to nullptr after a delete must not be used.
    DockPanel* panel(char name) const { return panels[name - 'A']; }

    // Letters of the visible panels in the layout's order, e.g. "AC".
    std::string visibleNames() const
    {
        std::string names;
        for (const DockPanel* p : layout()->visiblePanels())
            names += p->action()->text().toStdString();
        return names;
    }
    // Letters of the tab bar's tabs; the scenarios expect the same string as visibleNames.
    std::string tabNames() const
    {
        std::string names;
        for (int i = 0; i < layout()->tabBar()->count(); ++i)
            names += layout()->tabBar()->tabText(i).toStdString();
        return names;
    }
};

enum class Act { Show, Hide, Click, Close, Move };

struct Step {
    Act act;
    int a;  // panel letter for Show and Hide, else a visible index
    int b;  // the target index of a move
    // Expected visible letters after the step, also the tab bar's text.
    const char* visible;
    // Expected current index, -1 when no panel is visible.
    int current;
    // Whether the tab bar is shown; with a single panel it is hidden.
    bool tabBarShown;
};

// Helpers that build a step with its expected state, so each scenario reads as one entry per
// action.
Step show(char panel, const char* visible, int current, bool bar) { return {Act::Show, panel, 0, visible, current, bar}; }
Step hide(char panel, const char* visible, int current, bool bar) { return {Act::Hide, panel, 0, visible, current, bar}; }
Step click(int index, const char* visible, int current, bool bar) { return {Act::Click, index, 0, visible, current, bar}; }
Step closeTab(int index, const char* visible, int current, bool bar) { return {Act::Close, index, 0, visible, current, bar}; }
Step move(int from, int to, const char* visible, int current, bool bar) { return {Act::Move, from, to, visible, current, bar}; }

struct Scenario {
    const char* name;
    std::vector<Step> steps;
};

// After a step the tab bar shows the visible panels in order; the shown
// panel is the tab bar's current one.
const Scenario scenarios[] = {
    {"show_in_the_order_of_the_group",
     {show('A', "A", 0, false), show('C', "AC", 0, true), show('B', "ABC", 0, true), show('D', "ABCD", 0, true)}},
    {"show_before_the_current", {show('C', "C", 0, false), show('A', "AC", 1, true), show('B', "ABC", 2, true)}},
    {"show_a_visible_panel_again", {show('A', "A", 0, false), show('B', "AB", 0, true), show('A', "AB", 0, true)}},
    {"click_a_tab", {show('A', "A", 0, false), show('B', "AB", 0, true), click(1, "AB", 1, true)}},
    {"hide_before_the_current",
     {show('A', "A", 0, false), show('B', "AB", 0, true), show('C', "ABC", 0, true), click(2, "ABC", 2, true),
      hide('A', "BC", 1, true)}},
    // The tab bar makes the tab right of the hidden one current.
    {"hide_the_current",
     {show('A', "A", 0, false), show('B', "AB", 0, true), show('C', "ABC", 0, true), click(1, "ABC", 1, true),
      hide('B', "AC", 1, true), hide('C', "A", 0, false), hide('A', "", -1, false)}},
    {"hide_after_the_current",
     {show('A', "A", 0, false), show('B', "AB", 0, true), hide('B', "A", 0, false), hide('B', "A", 0, false)}},
    {"close_the_last_index",
     {show('A', "A", 0, false), show('B', "AB", 0, true), closeTab(2, "AB", 0, true), closeTab(-1, "AB", 0, true),
      closeTab(1, "A", 0, false)}},
    {"move_tabs",
     {show('A', "A", 0, false), show('B', "AB", 0, true), show('C', "ABC", 0, true), show('D', "ABCD", 0, true),
      move(1, 3, "ACDB", 0, true), move(3, 0, "BACD", 1, true), move(2, 3, "BADC", 1, true)}},
    {"move_the_current_tab",
     {show('A', "A", 0, false), show('B', "AB", 0, true), show('C', "ABC", 0, true), show('D', "ABCD", 0, true),
      click(1, "ABCD", 1, true), move(1, 3, "ACDB", 3, true), move(3, 0, "BACD", 0, true)}},
    // A moved tab keeps its new place among the hidden panels too.
    {"move_among_hidden_panels",
     {show('A', "A", 0, false), show('C', "AC", 0, true), show('D', "ACD", 0, true), move(0, 2, "CDA", 2, true),
      show('B', "BCDA", 3, true)}},
};

class PanelGroupScenario : public ::testing::TestWithParam<Scenario> {};

// Worked example from "show_before_the_current": C is current at 0; showing A puts it first by
// group order, so C moves to index 1 and stays current.
TEST_P(PanelGroupScenario, VisibleListCurrentIndexAndTabBar)
{
    Group g;
    // Counts closes of B; only "close_the_last_index" closes it, through its tab at index 1.
    int closed = 0;
    QObject::connect(g.panel('B'), &DockPanel::hidden_by_close, [&] { ++closed; });
    int step = 0;
    for (const Step& s : GetParam().steps) {
        // Failures name the step they come from.
        SCOPED_TRACE("step " + std::to_string(++step));
        switch (s.act) {
        case Act::Show: g.panel(static_cast<char>(s.a))->show(); break;
        case Act::Hide: g.panel(static_cast<char>(s.a))->hide(); break;
        // A click is the tab bar's current index set directly.
        case Act::Click: g.layout()->tabBar()->setCurrentIndex(s.a); break;
        // onCloseTab is a private slot, so it is called by name through the meta-object; indexes 2
        // and -1 lie outside two tabs and change nothing.
        case Act::Close: QMetaObject::invokeMethod(g.layout(), "onCloseTab", Q_ARG(int, s.a)); break;
        // Example from "move_tabs": ABCD with A current, moving index 1 to 3 gives ACDB with A
        // still current at 0.
        case Act::Move: g.layout()->tabBar()->moveTab(s.a, s.b); break;
        }
        EXPECT_EQ(g.visibleNames(), s.visible);
        EXPECT_EQ(g.tabNames(), s.visible);
        EXPECT_EQ(g.layout()->currentIndex(), s.current);
        EXPECT_EQ(!g.layout()->tabBar()->isHidden(), s.tabBarShown);
        // The tab bar ignores the mouse when exactly one panel is visible.
        EXPECT_EQ(g.layout()->tabBar()->testAttribute(Qt::WA_TransparentForMouseEvents),
                  std::string(s.visible).size() == 1);
        // The group hides when no panel is visible.
        EXPECT_EQ(g.group->isHidden(), std::string(s.visible).empty());
        if (s.current >= 0) {
            EXPECT_EQ(g.layout()->tabBar()->currentIndex(), s.current);
            const DockPanel* current = g.layout()->currentPanel();
            // The current panel is the letter at the current index, e.g. index 1 of "AC" is C.
            EXPECT_EQ(current->action()->text().toStdString(), std::string(1, s.visible[s.current]));
        }
        // A panel's action is checked exactly when the panel is visible.
        for (const DockPanel* p : g.panels)
            EXPECT_EQ(p->action()->isChecked(), std::string(s.visible).find(p->action()->text().toStdString())
                                                    != std::string::npos);
    }
    EXPECT_EQ(closed, std::string(GetParam().name) == "close_the_last_index" ? 1 : 0);
}

// Scenario names already hold only letters and underscores, so they name the cases as they are.
INSTANTIATE_TEST_SUITE_P(Table, PanelGroupScenario, ::testing::ValuesIn(scenarios),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PanelGroupTest, OnlyTheCurrentPanelsContentsAreShownBelowTheTabBar)
{
    Group g;
    g.panel('A')->show();
    g.panel('B')->show();
    g.layout()->activate();
    QWidget* a = g.panel('A')->widget();
    QWidget* b = g.panel('B')->widget();
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(b->isVisible());
    // A's contents sit below the tab bar.
    EXPECT_GE(a->geometry().top(), g.layout()->tabBar()->sizeHint().height());

    std::vector<int> changed;
    QObject::connect(g.group, &DockPanelGroup::currentChanged, [&](int index) { changed.push_back(index); });
    g.layout()->tabBar()->setCurrentIndex(1);
    g.layout()->activate();
    EXPECT_FALSE(a->isVisible());
    EXPECT_TRUE(b->isVisible());
    // The group passes on one currentChanged, with the new index 1.
    EXPECT_EQ(changed, std::vector<int>{1});
    EXPECT_TRUE(g.layout()->openButton()->isChecked());
}

TEST(PanelGroupTest, TheCloseAndPinButtonsActOnTheCurrentPanel)
{
    Group g;
    for (char name : {'A', 'B', 'C'})
        g.panel(name)->show();
    g.layout()->tabBar()->setCurrentIndex(1);
    // The current panel follows its tab: after the move B is at index 0 and still current.
    g.layout()->tabBar()->moveTab(1, 0);  // B, the current one, goes first
    g.layout()->pinButton()->click();
    EXPECT_TRUE(g.panel('B')->isPinned());
    // The pin acted on B, the current panel, not on A.
    EXPECT_FALSE(g.panel('A')->isPinned());

    int closed = 0;
    QObject::connect(g.panel('B'), &DockPanel::hidden_by_close, [&] { ++closed; });
    g.layout()->closeButton()->click();
    EXPECT_EQ(closed, 1);
    // Closing B leaves A and C.
    EXPECT_EQ(g.visibleNames(), "AC");
}

TEST(PanelGroupTest, TheMenuButtonOpensTheCurrentPanelsMenuBelowIt)
{
    Group g;
    QMenu menu;
    menu.addAction("one");
    menu.addAction("two");
    g.panel('A')->setMenu(&menu);
    g.panel('A')->show();
    g.layout()->activate();
    QWidget* button = g.layout()->menuButton();
    static_cast<QAbstractButton*>(button)->click();
    EXPECT_TRUE(menu.isVisible());
    const QPoint below = button->mapToGlobal(QPoint(0, button->height()));
    // The menu's top left is the button's bottom left, in global coordinates.
    EXPECT_EQ(menu.geometry().topLeft(), below);
    menu.close();

    // Near the screen's bottom-right corner it moves back inside.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Placed near the bottom-right of the available screen area, where the menu cannot open below
    // the button and still fit.
    g.window.move(screen.right() - 100, screen.bottom() - 50);
    g.layout()->activate();
    static_cast<QAbstractButton*>(button)->click();
    EXPECT_LE(menu.geometry().right(), screen.right());
    EXPECT_LE(menu.geometry().bottom(), screen.bottom());
    menu.close();
}

TEST(PanelGroupTest, TheMinimiseButtonBoundsTheGroupByItsContents)
{
    Group g;
    g.panel('A')->widget()->setMaximumHeight(120);
    g.layout()->openButton()->click();  // no panel shown: nothing happens
    EXPECT_EQ(g.group->maximumHeight(), QWIDGETSIZE_MAX);
    g.panel('A')->show();
    g.layout()->openButton()->click();
    // After the click the group's maximum height is its contents' 120 plus the tab bar's preferred
    // height.
    EXPECT_EQ(g.group->maximumHeight(), 120 + g.layout()->tabBar()->sizeHint().height());
}

TEST(PanelGroupTest, APanelWithoutGroupOrContentsShowsAndHides)
{
    // No group and no contents: only visibility, the action's check and the close signal are left
    // to test.
    DockPanel loose(nullptr, nullptr, "loose");
    int closed = 0;
    QObject::connect(&loose, &DockPanel::hidden_by_close, [&] { ++closed; });
    loose.show();
    EXPECT_TRUE(loose.isVisible());
    EXPECT_TRUE(loose.action()->isChecked());
    loose.hide_by_close();
    EXPECT_FALSE(loose.isVisible());
    EXPECT_EQ(closed, 1);
    loose.setVisible(true);
    EXPECT_TRUE(loose.isVisible());

    Group g;
    // A panel with no contents in a group counts as visible but is not listed, so the group stays
    // hidden.
    DockPanel empty(g.group, nullptr, "E");
    empty.show();
    EXPECT_TRUE(empty.isVisible());
    EXPECT_EQ(g.visibleNames(), "");
    EXPECT_TRUE(g.group->isHidden());
}

TEST(PanelGroupTest, DestroyedContentsAndPanelsLeaveTheGroup)
{
    Group g;
    for (char name : {'A', 'B', 'C'})
        g.panel(name)->show();
    g.layout()->tabBar()->setCurrentIndex(2);
    // Deleting A's contents takes A out of the group; C, current at 2, moves to index 1.
    delete g.panel('A')->widget();
    EXPECT_EQ(g.visibleNames(), "BC");
    EXPECT_EQ(g.tabNames(), "BC");
    EXPECT_EQ(g.layout()->currentIndex(), 1);
    delete g.panel('C');
    // Cleared so panel('C') no longer returns the deleted panel.
    g.panels[2] = nullptr;
    EXPECT_EQ(g.visibleNames(), "B");
    // panels() holds hidden panels too: B visible, D hidden, while A and C are gone.
    EXPECT_EQ(g.layout()->panels().size(), 2);  // B and D
}

TEST(PanelGroupTest, DestroyingTheCurrentPanelShowsItsNeighbourInItsPlace)
{
    Group g;
    for (char name : {'A', 'B', 'C'})
        g.panel(name)->show();
    g.layout()->tabBar()->setCurrentIndex(1);
    // Lets pending events run before the visibility checks.
    QCoreApplication::processEvents();
    QWidget* const a = g.panel('A')->widget();
    QWidget* const b = g.panel('B')->widget();
    QWidget* const c = g.panel('C')->widget();
    ASSERT_TRUE(b->isVisible());

    // Deleting B, the current panel, makes C, the tab to its right, current.
    delete g.panel('B');
    g.panels[1] = nullptr;
    QCoreApplication::processEvents();
    EXPECT_EQ(g.visibleNames(), "AC");
    EXPECT_FALSE(b->isVisible()) << "the destroyed panel's contents are out of sight";
    EXPECT_TRUE(c->isVisible()) << "the tab right of it is current";
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(g.layout()->currentPanel(), g.panel('C'));

    delete g.panel('A');
    g.panels[0] = nullptr;
    delete g.panel('C');
    g.panels[2] = nullptr;
    QCoreApplication::processEvents();
    EXPECT_EQ(g.visibleNames(), "");
    EXPECT_FALSE(c->isVisible());
    EXPECT_TRUE(g.group->isHidden()) << "an empty group is hidden as when its last panel is";
}

TEST(PanelGroupTest, APanelThatHoldsTheLineKeepsOtherGroupsHidden)
{
    Group g;
    auto* other = new DockPanelGroup(g.line);
    g.line->lineLayout()->addWidget(other);
    auto* holding = new DockPanel(other, new QWidget, "H");
    // Second hold on a panel of the other group.
    holding->setSecondHold(true);
    holding->show();
    EXPECT_FALSE(other->isHidden());  // its own hold does not hide it

    g.panel('A')->show();
    EXPECT_EQ(g.visibleNames(), "A");
    // A is listed as visible, yet its group stays hidden while the other group's panel holds the
    // line.
    EXPECT_TRUE(g.group->isHidden());

    g.panel('B')->setFirstHold(true);
    // With the first hold, B's group is shown despite the other hold.
    g.panel('B')->show();
    EXPECT_FALSE(g.group->isHidden());
}

TEST(PanelGroupTest, ShowingAPanelShowsItsLine)
{
    Group g;
    g.line->hide();
    g.panel('A')->show();
    // The hidden line is shown again along with the panel.
    EXPECT_FALSE(g.line->isHidden());
}

// A blink from red to blue in 100 ms, followed by the group.
QVariantAnimation* blink(DockPanelGroup* group)
{
    // No parent: setBlinkAnimation hands it to the group.
    auto* animation = new QVariantAnimation;
    animation->setStartValue(QColor(Qt::red));
    animation->setEndValue(QColor(Qt::blue));
    animation->setDuration(100);
    group->setBlinkAnimation(animation);
    return animation;
}

TEST(PanelGroupBlinkTest, TheGroupTakesTheColoursAndLetsTheAnimationGo)
{
    Group g;
    g.panel('A')->show();
    auto* animation = blink(g.group);
    // Becomes null once the animation is deleted.
    QPointer<QVariantAnimation> watch(animation);
    animation->start();
    animation->setCurrentTime(50);
    // Halfway from red (255, 0, 0) to blue (0, 0, 255): red and blue at 127 each.
    EXPECT_EQ(g.group->blinkColor(), QColor(127, 0, 127));
    animation->setCurrentTime(100);  // the end: finished
    // At the end the group lets the animation go.
    EXPECT_EQ(g.group->blinkAnimation(), nullptr);
    // Deletion is deferred, so the animation is gone only after posted DeferredDelete events are
    // sent.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
}

TEST(PanelGroupBlinkTest, HidingAPanelEndsTheBlink)
{
    Group g;
    g.panel('A')->show();
    auto* animation = blink(g.group);
    QPointer<QVariantAnimation> watch(animation);
    // Hiding the only visible panel ends the blink at once.
    g.panel('A')->hide();
    EXPECT_EQ(g.group->blinkAnimation(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
    // Colours of a hidden group are not taken.
    g.group->hide();
    // On_BlickColorChanged is private, so it is called by name.
    QMetaObject::invokeMethod(g.group, "On_BlickColorChanged", Q_ARG(QColor, QColor(Qt::green)));
    EXPECT_NE(g.group->blinkColor(), QColor(Qt::green));
}

} // namespace
} // namespace Norvo::GuiTest
