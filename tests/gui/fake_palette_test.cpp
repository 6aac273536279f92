// The fake-disabled look's palettes: marking a widget, the palettes it gives
// and takes back.

#include "gui/fake_disabled.h"
#include "gui/norvo_style.h"
#include "gui/widget_properties.h"
#include "tests/gui/harness/style_fixture.h"

#include <QLabel>

namespace Norvo::GuiTest {
namespace {

using namespace Norvo::Style;

// Each test runs with a NorvoStyle installed and keeps that style's standard palette, so expected
// colours are read from the style the widgets are drawn with.
class FakePaletteTest : public StyleTest {
protected:
    void SetUp() override
    {
        StyleTest::SetUp();
        // The standard palette is read after the style is installed; read before, it would come
        // from whatever style the fixture replaced.
        style_ = installNew<NorvoStyle>();
        // Tell the groups apart, so that a copied colour shows.
        standard_ = style_->standardPalette();
    }
    // The FakePalette mark tells a widget that was given a palette of its own by setFakeDisabled
    // apart from one that only inherits the colours.
    static bool hasFakePalette(const QWidget* w) { return hasProperty(w, Property::FakePalette); }

    NorvoStyle* style_ = nullptr;
    QPalette standard_;
};

TEST_F(FakePaletteTest, OnGivesTheActiveColoursToTheDisabledGroup)
{
    QWidget window;
    auto* child = new QLabel(&window);
    // The last argument asks for the whole subtree; only the window is expected to get the mark,
    // because the child picks the colours up through palette inheritance.
    setFakeDisabled(&window, FakeDisabledOn, true);
    EXPECT_TRUE(hasProperty(&window, Property::FakeDisabled));
    EXPECT_TRUE(hasFakePalette(&window));
    EXPECT_FALSE(hasFakePalette(child)) << "an enabled child inherits the palette";
    // The roles are walked as integers from WindowText to ToolTipText and cast back, since the
    // enum can't be incremented; each role's Disabled colour must equal its Active colour.
    for (int role = QPalette::WindowText; role <= QPalette::ToolTipText; ++role) {
        const auto r = static_cast<QPalette::ColorRole>(role);
        EXPECT_EQ(window.palette().color(QPalette::Disabled, r), standard_.color(QPalette::Active, r)) << role;
        EXPECT_EQ(child->palette().color(QPalette::Disabled, r), standard_.color(QPalette::Active, r)) << role;
    }

    setFakeDisabled(&window, FakeDisabledOff, true);
    EXPECT_FALSE(hasProperty(&window, Property::FakeDisabled));
    EXPECT_FALSE(hasFakePalette(&window));
    // WA_SetPalette being clear shows the palette was reset to the inherited one, not overwritten
    // with standard colours.
    EXPECT_FALSE(window.testAttribute(Qt::WA_SetPalette));
}

TEST_F(FakePaletteTest, OwnPalettesAndDisabledSubtrees)
{
    QWidget window;
    auto* own = new QWidget(&window);
    QPalette mine;
    mine.setColor(QPalette::Disabled, QPalette::WindowText, QColor(1, 2, 3));
    own->setPalette(mine);
    auto* underOwn = new QWidget(own);
    underOwn->setEnabled(false);
    auto* disabled = new QWidget(&window);
    disabled->setEnabled(false);
    auto* underDisabled = new QWidget(disabled);
    // This mark lies under a truly disabled widget, so the walk must skip it along with the rest
    // of that subtree.
    underDisabled->setProperty(Property::FakeDisabled, 1);

    setFakeDisabled(&window, FakeDisabledOn, true);
    EXPECT_EQ(own->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(1, 2, 3));
    EXPECT_FALSE(hasFakePalette(own));
    EXPECT_FALSE(hasFakePalette(underOwn)) << "a widget with its own palette is left with its subtree";
    EXPECT_TRUE(hasFakePalette(disabled));
    EXPECT_EQ(disabled->palette().color(QPalette::Disabled, QPalette::WindowText),
              standard_.color(QPalette::Disabled, QPalette::WindowText))
        << "an explicitly disabled widget keeps the disabled look";
    EXPECT_FALSE(hasFakePalette(underDisabled)) << "its subtree is skipped";

    // Turning the look off takes back only what was given: the disabled widget loses its fake
    // palette, and the widget with its own palette keeps its colour.
    setFakeDisabled(&window, FakeDisabledOff, true);
    EXPECT_FALSE(hasFakePalette(disabled));
    EXPECT_FALSE(disabled->testAttribute(Qt::WA_SetPalette));
    EXPECT_EQ(own->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(1, 2, 3));
}

TEST_F(FakePaletteTest, NotRecursiveTouchesOnlyTheWidget)
{
    QWidget window;
    auto* disabled = new QWidget(&window);
    disabled->setEnabled(false);
    // With false, only the window is touched; the explicitly disabled child below it gets no fake
    // palette.
    setFakeDisabled(&window, FakeDisabledOn, false);
    EXPECT_TRUE(hasFakePalette(&window));
    EXPECT_FALSE(hasFakePalette(disabled));
}

TEST_F(FakePaletteTest, OnlyChangesOfStateDoWork)
{
    QWidget w;
    setFakeDisabled(&w, FakeDisabledOn, true);
    QPalette later = w.palette();
    later.setColor(QPalette::Window, QColor(9, 9, 9));
    w.setPalette(later);
    // A second On must do nothing: the Window colour set by hand in between would otherwise be
    // lost.
    setFakeDisabled(&w, FakeDisabledOn, true);
    EXPECT_EQ(w.palette().color(QPalette::Window), QColor(9, 9, 9)) << "the second call does nothing";
    // State values other than the two named ones leave the mark set.
    for (int state : {0, 2, -2}) {
        setFakeDisabled(&w, state, true);
        EXPECT_TRUE(hasProperty(&w, Property::FakeDisabled)) << state;
    }
    QWidget never;
    // Off on a widget that was never marked must not set a palette, and the null call after it
    // must simply return.
    setFakeDisabled(&never, FakeDisabledOff, true);
    EXPECT_FALSE(never.testAttribute(Qt::WA_SetPalette));
    setFakeDisabled(nullptr, FakeDisabledOn, true);
}

} // namespace
} // namespace Norvo::GuiTest
