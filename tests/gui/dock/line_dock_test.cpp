// Dock lines: scrolling a widget into view, scrolling to a group that asks
// for it; floating docks: sizing on their screen and showing with their
// parent window.

#include "gui/dock/docks.h"
#include "gui/dock/line_dock_layout.h"
#include "gui/dock/panel_group.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <vector>

namespace Norvo::GuiTest {
namespace {

// A widget of a fixed preferred height that may be squeezed to `minimum`.
class Block : public QWidget {
public:
    // hint sets the preferred height; minimum, 0 by default, the least height the layout may give.
    Block(int hint, int minimum = 0) : hint_(hint) { setMinimumHeight(minimum); }
    // Width 50 is only preferred: the 120 wide line stretches each block to its own width.
    QSize sizeHint() const override { return QSize(50, hint_); }

private:
    int hint_;
};

// One scroll case, worked against blocks of 100 stacked from 0: in "partly below" block 2 spans
// 200 to 300 and the page 0 to 200, so the value becomes 300 - 200 = 100, bringing its bottom to
// the page's bottom.
struct ScrollCase {
    const char* name;
    std::vector<int> heights;  // of the blocks, top to bottom
    int start;                 // the scroll bar's value before
    // Index into heights of the block asked for.
    int target;                // the block to show
    // A block taller than the page is aligned by its top: block 1 of {100, 300, 100} spans 100 to
    // 400, so the value is 100 from every start.
    int expected;              // the value after
};

// The line is 200 pixels high: the page step is 200.
const ScrollCase scrollCases[] = {
    {"below the page", {100, 100, 100, 100}, 0, 3, 200},
    {"partly below", {100, 100, 100, 100}, 0, 2, 100},
    {"above the page", {100, 100, 100, 100}, 200, 0, 0},
    {"partly above", {100, 100, 100, 100}, 150, 1, 100},
    {"inside the page", {100, 100, 100, 100}, 100, 1, 100},
    {"taller than the page, below", {100, 300, 100}, 0, 1, 100},
    {"taller than the page, above", {100, 300, 100}, 300, 1, 100},
    {"taller than the page, at its top", {100, 300, 100}, 100, 1, 100},
};

class LineScroll : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(LineScroll, ScrollsTheWidgetIntoThePage)
{
    const ScrollCase& c = GetParam();
    GUI::LineDock line;
    // 200 high, so four blocks of 100 overflow and the scroll bar shows with a page step of 200.
    line.resize(120, 200);
    std::vector<QWidget*> blocks;
    for (int h : c.heights) {
        blocks.push_back(new Block(h));
        line.lineLayout()->addWidget(blocks.back());
    }
    line.show();
    GUI::LineDockLayout* layout = line.lineLayout();
    // activate lays the line out now, so the bar's visibility and page step are set before the
    // checks.
    layout->activate();
    QScrollBar* bar = layout->scrollBar();
    ASSERT_TRUE(bar->isVisible());
    ASSERT_EQ(bar->pageStep(), 200);
    bar->setValue(c.start);
    // Another pass after the value changes so the layout applies the new offset.
    layout->activate();
    // The offset is the negated value: the content moves up as the bar moves down.
    ASSERT_EQ(layout->scrollOffset(), -c.start);

    // The value must change at once, before the next layout.
    emit layout->scrollToWidget(blocks[c.target]);
    EXPECT_EQ(bar->value(), c.expected);
    layout->activate();
    const QRect g = blocks[c.target]->geometry();
    // Block top = heights of the blocks above it minus the value; in "partly below" that is 200 -
    // 100 = 100.
    EXPECT_EQ(g.top(), -c.expected + [&] {
        int top = 0;
        for (int i = 0; i < c.target; ++i)
            top += c.heights[i];
        return top;
    }());
    // Some part of the block lies within the page rows 0 to 199.
    EXPECT_LT(g.top(), 200);
    EXPECT_GE(g.bottom(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, LineScroll, ::testing::ValuesIn(scrollCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});

TEST(LineDockTest, ItemsFitWithoutAScrollBar)
{
    // 80 + 60 = 140 fits the 200 rows, so there is no scroll bar and each block spans the full 120
    // width.
    GUI::LineDock line;
    line.resize(120, 200);
    auto* a = new Block(80);
    auto* b = new Block(60);
    line.lineLayout()->addWidget(a);
    line.lineLayout()->addWidget(b);
    line.show();
    line.lineLayout()->activate();
    EXPECT_FALSE(line.lineLayout()->scrollBar()->isVisible());
    EXPECT_EQ(a->geometry(), QRect(0, 0, 120, 80));
    EXPECT_EQ(b->geometry(), QRect(0, 80, 120, 60));
}

TEST(LineDockTest, AGroupThatAsksIsScrolledIntoViewAtTheNextLayout)
{
    GUI::LineDock line;
    line.resize(120, 200);
    // Two blocks of 150, 300 rows in all, push the group below the 200 high page.
    line.lineLayout()->addWidget(new Block(150));
    line.lineLayout()->addWidget(new Block(150));
    auto* group = new GUI::DockPanelGroup(&line);
    line.lineLayout()->addWidget(group);
    auto* panel = new GUI::DockPanel(group, new Block(100), "P");
    line.show();
    panel->show();
    GUI::LineDockLayout* layout = line.lineLayout();
    layout->activate();
    ASSERT_TRUE(layout->scrollBar()->isVisible());
    layout->scrollBar()->setValue(0);
    layout->activate();

    // scrollGroup takes effect only in a following layout pass, hence the activations before the
    // check.
    emit group->scrollGroup();
    layout->activate();
    layout->activate();
    EXPECT_EQ(layout->scrollBar()->value(), layout->scrollBar()->maximum());
    // The group ends inside the page, at row 199 or above.
    EXPECT_LE(group->geometry().bottom(), 199);

    // A tab change of the group scrolls to it too.
    layout->scrollBar()->setValue(0);
    layout->activate();
    // No activate here: the tab change scrolls at once.
    emit group->currentChanged(0);
    EXPECT_EQ(layout->scrollBar()->value(), layout->scrollBar()->maximum());
}

TEST(FloatingDockTest, TheScreenIsSixHundredPixelsHigh)
{
    // The heights in the size table rest on this screen height.
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().height(), 600);
}

struct SizeCase {
    const char* name;
    int hint;     // the contents' preferred height
    int minimum;  // and their least height
    // Where the dock is placed; its screen gives the height cap.
    QPoint place;
    // Expected height: hint plus 10 of margins, capped at nine tenths of 600 = 540, yet never
    // below minimum plus 10; e.g. a hint of 1000 gives 540, but a minimum of 700 gives 710.
    int expected;
};

// Contents margins of 5 at the top and bottom add 10.
const SizeCase sizeCases[] = {
    {"fits", 300, 0, QPoint(10, 10), 310},
    {"nine tenths of the screen at most", 1000, 50, QPoint(10, 10), 540},
    {"never below the minimum", 1000, 700, QPoint(10, 10), 710},
    {"off every screen: the primary one", 1000, 50, QPoint(5000, 5000), 540},
};

class FloatingSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(FloatingSize, HeightFromContentsAndScreen)
{
    const SizeCase& c = GetParam();
    GUI::FloatingDock dock;
    dock.setContentsMargins(0, 5, 0, 5);
    dock.lineLayout()->addWidget(new Block(c.hint, c.minimum));
    // Hidden, so adjustSize leaves the 100 set here.
    dock.resize(150, 100);
    dock.adjustSize();  // hidden: nothing happens
    EXPECT_EQ(dock.height(), 100);
    // Placed off every screen, as in the last case, the primary screen's 600 rows still set the
    // cap.
    dock.move(c.place);
    dock.show();
    dock.adjustSize();
    EXPECT_EQ(dock.height(), c.expected);
    // The width stays 150 in every case.
    EXPECT_EQ(dock.width(), 150 + 0);
    // Minimum height is the contents' least height plus the 10 of margins.
    EXPECT_EQ(dock.minimumHeight(), 10 + c.minimum);
}

INSTANTIATE_TEST_SUITE_P(Table, FloatingSize, ::testing::ValuesIn(sizeCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});

TEST(FloatingDockTest, TheWidthStaysWithinTheLimits)
{
    GUI::FloatingDock dock;
    auto* block = new Block(100);
    // Wider than the 150 the dock is given.
    block->setMinimumWidth(200);
    dock.lineLayout()->addWidget(block);
    dock.resize(150, 100);
    dock.show();
    dock.adjustSize();
    // The width grows to the contents' least 200 plus the scroll bar's preferred width.
    EXPECT_EQ(dock.width(), 200 + dock.lineLayout()->scrollBar()->sizeHint().width());
}

TEST(FloatingDockTest, FollowsItsParentWindowsState)
{
    GUI::FloatingDock dock;
    dock.onParentStateChanged(Qt::WindowNoState);
    EXPECT_TRUE(dock.isHidden());  // nothing in the line

    auto* group = new GUI::DockPanelGroup(&dock);
    dock.lineLayout()->addWidget(group);
    auto* panel = new GUI::DockPanel(group, new Block(50), "P");
    panel->show();
    dock.onParentStateChanged(Qt::WindowNoState);
    EXPECT_FALSE(dock.isHidden());
    // A minimised bit hides the dock even with the maximised bit set.
    dock.onParentStateChanged(Qt::WindowMinimized | Qt::WindowMaximized);
    EXPECT_TRUE(dock.isHidden());
    dock.onParentStateChanged(Qt::WindowMaximized);
    EXPECT_FALSE(dock.isHidden());
    panel->hide();  // the group hides, the line is empty
    // The state alone is not enough: an empty line keeps the dock hidden.
    dock.onParentStateChanged(Qt::WindowMaximized);
    EXPECT_TRUE(dock.isHidden());
}

} // namespace
} // namespace Norvo::GuiTest
