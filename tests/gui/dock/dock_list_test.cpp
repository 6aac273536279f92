// The registry's search for the dock zone under the cursor while a floating
// dock is dragged, its zone indicator, and the drop.

#include "gui/dock/dock_list.h"
#include "gui/dock/panel_group.h"
#include "tests/gui/dock/test_docks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Norvo::GuiTest {
namespace {

using GUI::DockList;

// Four registered docks, one of each rank, registered against the rank
// order, and a dragged floating dock that is not registered.
struct Registry {
    // Parent of the three heap docks below, which it deletes when the registry goes; the two
    // floating docks are members with no parent.
    QWidget window;
    TestDock<GUI::BaseDock>* plain = new TestDock<GUI::BaseDock>(&window);
    TestDock<GUI::DockPanelGroup>* group = new TestDock<GUI::DockPanelGroup>(&window);
    TestDock<GUI::LineDock>* line = new TestDock<GUI::LineDock>(&window);
    TestDock<GUI::FloatingDock> floating;
    TestDock<GUI::FloatingDock> dragged;

    Registry()
    {
        // Registered plain, group, line, floating, the reverse of the search's rank (line docks,
        // the floating one among them, then panel groups, then the rest), so the expected results
        // show the rank and not the list order.
        for (GUI::BaseDock* dock : std::initializer_list<GUI::BaseDock*>{plain, group, line, &floating})
            DockList::instance().addDock(dock);
        // These names are what targetName reports, so each expectation is a name.
        plain->setObjectName("plain");
        group->setObjectName("group");
        line->setObjectName("line");
        floating.setObjectName("floating");
        // Emitting the dragged dock's signals drives the registry singleton: showDockZone runs the
        // search and takeMe the drop.
        QObject::connect(&dragged, &GUI::FloatingDock::showDockZone, &DockList::instance(), &DockList::updateDockZone);
        QObject::connect(&dragged, &GUI::FloatingDock::takeMe, &DockList::instance(), &DockList::comeToMe);
    }
    // The singleton outlives each Registry, so the connections made in the constructor are removed
    // here.
    ~Registry() { QObject::disconnect(&dragged, nullptr, &DockList::instance(), nullptr); }

    std::string targetName() const
    {
        // The target pairs the chosen dock (first) with its drop options (second) and is empty
        // when nothing was found, which gives "none".
        const GUI::DockTarget target = DockList::instance().target();
        return target ? target->first->objectName().toStdString() : "none";
    }
};

// One row of the search table: setup changes the registry before the drag, and expected is the
// name of the dock the search should find.
struct SearchCase {
    const char* name;
    std::function<void(Registry&)> setup;
    // Type bits of the dragged dock; a dock is a candidate when its own types share at least one
    // bit, e.g. 2|4 against 4|8 share 4, while 2 or 4|8 against 1|16 share none.
    GUI::fDockType type;
    const char* expected;
};

const SearchCase searchCases[] = {
    {"lines first, then in registration order", [](Registry&) {}, 1, "line"},
    {"areas refused", [](Registry& r) { r.line->accepts = false; }, 1, "floating"},
    {"no shared type bit", [](Registry& r) { r.line->types = 2; r.floating.types = 4 | 8; }, 1 | 16, "group"},
    {"a shared type bit is enough", [](Registry& r) { r.line->types = 2 | 4; }, 4 | 8, "line"},
    {"no zone under the cursor",
     [](Registry& r) {
         // Empty active rects contain no point, so (10, 10) is outside both line docks and the
         // search passes on to the group.
         r.line->active = QRect();
         r.floating.active = QRect();
     },
     1, "group"},
    {"minimised window skipped",
     [](Registry& r) {
         // With the line dock refusing, the floating dock would be next, but as a minimised window
         // it is passed over.
         r.line->accepts = false;
         r.floating.setWindowState(Qt::WindowMinimized);
     },
     1, "group"},
    {"panel groups before the others",
     [](Registry& r) {
         // Both line-ranked docks refuse, so the panel group, ranked before the plain dock, is
         // found.
         r.line->accepts = false;
         r.floating.accepts = false;
     },
     1, "group"},
    {"the others last",
     [](Registry& r) {
         r.line->accepts = false;
         r.floating.accepts = false;
         // Types 0 share no bit with the dragged type 1, so the group is passed over too and the
         // plain dock comes last.
         r.group->types = 0;
     },
     1, "plain"},
    {"nothing matches",
     [](Registry& r) {
         // Every registered dock refuses, so the target stays empty.
         r.plain->accepts = r.group->accepts = r.line->accepts = r.floating.accepts = false;
     },
     1, "none"},
};

class DockSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(DockSearch, FindsTheFirstDockByRankThatTakesTheDrag)
{
    // The cursor is at (10, 10) with area 1 in every case; only the setup and the type bits vary.
    Registry registry;
    GetParam().setup(registry);
    emit registry.dragged.showDockZone(QPoint(10, 10), GetParam().type, 1);
    EXPECT_EQ(registry.targetName(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, DockSearch, ::testing::ValuesIn(searchCases),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so every
                             // other character becomes '_'; the cast keeps isalnum from getting a
                             // negative char.
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST(DockSearchTest, ADockIsNeverOfferedItselfOrADockInsideIt)
{
    Registry registry;
    // A panel group inside the dragged dock, registered like the dragged dock itself, so both are
    // in the list during its own drag.
    auto* inner = new TestDock<GUI::DockPanelGroup>(&registry.dragged);
    inner->setObjectName("inner");
    DockList::instance().addDock(inner);
    DockList::instance().addDock(&registry.dragged);
    // Refusing the line, floating and outer group docks leaves only the plain dock and the two
    // docks of the drag.
    registry.line->accepts = false;
    registry.floating.accepts = false;
    registry.group->accepts = false;
    // Only the plain dock remains, after the dragged dock and the group
    // inside it were passed over without being asked.
    emit registry.dragged.showDockZone(QPoint(10, 10), 1, 1);
    EXPECT_EQ(registry.targetName(), "plain");
    // asked counts the queries a dock received; zero shows both were skipped before any question.
    EXPECT_EQ(registry.dragged.asked, 0);
    EXPECT_EQ(inner->asked, 0);

    // Dragged by another dock, both are candidates again.
    TestDock<GUI::FloatingDock> other;
    // For another dragged dock, the first dragged dock ranks as a line dock and, with the other
    // line docks refusing, comes first.
    EXPECT_EQ(DockList::instance().findTarget(QPoint(10, 10), &other, 1, 1)->first, &registry.dragged);
}

TEST(DockSearchTest, TheTargetShowsItsZoneIndicatorAndTheNextMoveHidesIt)
{
    Registry registry;
    registry.window.show();
    // The zone the line dock reports; the indicator is expected to take it as its geometry.
    registry.line->zone = QRect(5, 6, 40, 30);
    emit registry.dragged.showDockZone(QPoint(10, 10), 1, 1);
    const GUI::DockZoneIndicator* indicator = registry.line->zoneIndicator();
    EXPECT_FALSE(indicator->isHidden());
    EXPECT_EQ(indicator->geometry(), QRect(5, 6, 40, 30));
    // The indicator paints in its own coordinates: the same 40 by 30 size at the origin.
    EXPECT_EQ(indicator->paintRect(), QRect(0, 0, 40, 30));

    // The cursor leaves every zone: the indicator goes, the target is
    // cleared.
    emit registry.dragged.showDockZone(QPoint(500, 500), 1, 1);
    EXPECT_TRUE(indicator->isHidden());
    // Hiding also resets the indicator's geometry to an empty rect.
    EXPECT_EQ(indicator->geometry(), QRect());
    EXPECT_EQ(registry.targetName(), "none");
}

TEST(DockSearchTest, AnInvalidZoneIsTargetedButNotShown)
{
    Registry registry;
    registry.window.show();
    // An empty zone: the dock still becomes the target, but its indicator stays hidden.
    registry.line->zone = QRect();
    emit registry.dragged.showDockZone(QPoint(10, 10), 1, 1);
    EXPECT_EQ(registry.targetName(), "line");
    EXPECT_TRUE(registry.line->zoneIndicator()->isHidden());
}

TEST(DockSearchTest, WithNoDockRegisteredThePreviousTargetIsCleared)
{
    TestDock<GUI::FloatingDock> dragged;
    QObject::connect(&dragged, &GUI::FloatingDock::showDockZone, &DockList::instance(), &DockList::updateDockZone);
    {
        // Owned only by the unique_ptr, so it is destroyed at the end of this block while still
        // registered.
        auto dock = std::make_unique<TestDock<GUI::LineDock>>();
        DockList::instance().addDock(dock.get());
        emit dragged.showDockZone(QPoint(10, 10), 1, 1);
        ASSERT_TRUE(DockList::instance().target());
        // Removing and adding again shows the dock can be registered anew and found by the next
        // search.
        DockList::instance().removeDock(dock.get());
        DockList::instance().addDock(dock.get());
        emit dragged.showDockZone(QPoint(10, 10), 1, 1);
        ASSERT_TRUE(DockList::instance().target());
    }
    // The dock's death took it out of the registry and ended the target.
    EXPECT_TRUE(DockList::instance().docks().empty());
    EXPECT_FALSE(DockList::instance().target());
    // A search over an empty list leaves the target empty.
    emit dragged.showDockZone(QPoint(10, 10), 1, 1);
    EXPECT_FALSE(DockList::instance().target());
}

TEST(DockDropTest, TheTargetTakesTheDroppedDockWithItsOptions)
{
    Registry registry;
    registry.window.show();
    emit registry.dragged.showDockZone(QPoint(10, 10), 1, 1);
    // Copied before the drop, since the drop clears the target.
    const GUI::PDockOptions options = DockList::instance().target()->second;
    // comeToMe hands the dragged dock and the target's options to the target's takeDock, which
    // this test dock records in taken.
    emit registry.dragged.takeMe();
    ASSERT_EQ(registry.line->taken.size(), 1u);
    EXPECT_EQ(registry.line->taken[0].first, &registry.dragged);
    EXPECT_EQ(registry.line->taken[0].second, options);
    EXPECT_TRUE(registry.line->zoneIndicator()->isHidden());
    EXPECT_FALSE(DockList::instance().target());

    // A second drop without a move finds no target and gives nothing.
    emit registry.dragged.takeMe();
    // The second takeMe found no target, so nothing was added.
    EXPECT_EQ(registry.line->taken.size(), 1u);
}

// A dock that destroys itself when it takes a dock (it merges into another).
class VanishingDock : public TestDock<GUI::LineDock> {
public:
    // Deletes itself inside the call, while the registry's drop is still running.
    void takeDock(QObject*, GUI::PDockOptions) override { delete this; }
};

TEST(DockDropTest, ATargetThatDiesWhileTakingIsNotTouchedAgain)
{
    TestDock<GUI::FloatingDock> dragged;
    QObject::connect(&dragged, &GUI::FloatingDock::showDockZone, &DockList::instance(), &DockList::updateDockZone);
    QObject::connect(&dragged, &GUI::FloatingDock::takeMe, &DockList::instance(), &DockList::comeToMe);
    // Registered with no owner; its own takeDock frees it.
    DockList::instance().addDock(new VanishingDock);
    emit dragged.showDockZone(QPoint(10, 10), 1, 1);
    ASSERT_TRUE(DockList::instance().target());
    emit dragged.takeMe();
    // After the dock deleted itself, the registry has no target and an empty list, so it kept no
    // hold on the dead dock.
    EXPECT_FALSE(DockList::instance().target());
    EXPECT_TRUE(DockList::instance().docks().empty());
}

} // namespace
} // namespace Norvo::GuiTest
