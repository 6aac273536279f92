// UI scaling: the scale a screen allows, the default scale, the bound of a
// stored scale, installing a style with the user's scale, and widget, layout,
// font and icon sizes that follow the scale without compounding.

#include "gui/fake_disabled.h"
#include "gui/icon_engine.h"
#include "gui/norvo_style.h"
#include "gui/old_style.h"
#include "gui/scale.h"
#include "gui/style_factory.h"
#include "gui/widget_properties.h"
#include "tests/gui/harness/events.h"
#include "tests/gui/harness/fake_application.h"
#include "tests/gui/harness/style_fixture.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <cmath>
#include <limits>

namespace Norvo::GuiTest {
namespace {

using namespace Norvo::Style;

// A screen on which every scale up to 3 can be shown; its default scale is 2.
constexpr QSize kLargeScreen(3840, 2160);
// 192 over the base resolution of 96 gives 2, the default scale that the fixtures below expect on
// this screen.
constexpr double kLargeDpi = 192;

// ---- the scale a screen allows ------------------------------------------------------

TEST(ScreenFactor, QuarterStepsUpToTwoHalfStepsAbove)
{
    // In each comment, f is the smaller of width/900 and height/500; for 1280x800 that is
    // min(1.42, 1.6) = 1.42. Below 2 it is rounded to the nearest quarter (1.42 becomes 1.5, 1.2
    // becomes 1.25) and above 2 to the nearest half (2.56 becomes 2.5), then held within 1 to 3.
    const struct {
        QSize size;
        double factor;
    } cases[] = {
        {{1920, 1080}, 2.0},  // f = 2.13 rounds to the half step 2
        {{3840, 2160}, 3.0},  // f = 4.27 is kept at 3
        {{800, 400}, 1.0},    // f = 0.8 is raised to 1
        {{1600, 900}, 1.75},  // f = 1.78
        {{1366, 768}, 1.5},   // f = 1.52
        {{1280, 800}, 1.5},   // f = min(1.42, 1.6) = 1.42
        {{2300, 1300}, 2.5},  // f = 2.56
        {{2560, 1440}, 3.0},  // f = 2.84 rounds up to 3
        {{1800, 600}, 1.25},  // the height limits: f = 1.2
        {{}, 1.0},            // no screen at all
    };
    // The screen size is streamed on failure, so a failing case names itself.
    for (const auto& c : cases)
        EXPECT_EQ(screenFactor(c.size), c.factor) << c.size.width() << "x" << c.size.height();
}

// The resolution over 96 is rounded in quarter steps up to 2 and half steps above, and the
// screen's factor caps it. A resolution below 96 gives 1, and an empty size gives 1 whatever its
// resolution.
TEST(DefaultScale, ResolutionOverTheBaseBoundedByTheScreen)
{
    const struct {
        QSize size;
        double dpi;
        double scale;
    } cases[] = {
        {{1920, 1080}, 96, 1.0},     // the common desktop: unscaled
        {{1920, 1080}, 120, 1.25},
        {{1920, 1080}, 128, 1.25},   // 1.333 rounds to the quarter 1.25
        {{3840, 2160}, 192, 2.0},
        {{800, 400}, 192, 1.0},      // a small screen allows no more than 1
        {{2300, 1300}, 240, 2.5},    // above 2 in half steps
        {{2880, 1800}, 320, 3.0},    // 3.33 is bounded by the screen's 3
        {{1920, 1080}, 72, 1.0},     // below the base counts as the base
        {{1920, 1080}, 159.9, 1.75}, // 159 / 96 = 1.66 rounds to the quarter 1.75
        {{}, 192, 1.0},
    };
    // Each case starts from a fresh cache of -1, so the value left by one case cannot bound the
    // next.
    for (const auto& c : cases) {
        double cache = -1;
        EXPECT_EQ(defaultScaleFor({c.size, c.dpi}, cache), c.scale) << c.size.width() << "@" << c.dpi;
    }
}

// 128/96 = 1.333 is kept unrounded in the cache and rounded to 1.25 only on return. A later 384 on
// the large screen still gives 1.25, because the cached value is used. The 800x400 screen's factor
// of 1 then lowers both the result and the cache to 1. After that even the large screen gives 1.
TEST(DefaultScale, TheCacheKeepsTheLastUnroundedValueAndOnlyShrinks)
{
    double cache = -1;
    EXPECT_EQ(defaultScaleFor({{1920, 1080}, 128}, cache), 1.25);
    EXPECT_DOUBLE_EQ(cache, 128.0 / 96.0);
    // The resolution is read once: a later screen's is not looked at.
    EXPECT_EQ(defaultScaleFor({kLargeScreen, 384}, cache), 1.25);
    EXPECT_EQ(defaultScaleFor({{800, 400}, 128}, cache), 1.0);
    EXPECT_EQ(cache, 1.0);
    EXPECT_EQ(defaultScaleFor({kLargeScreen, 384}, cache), 1.0);
}

// The fake screen supplies the size and resolution that defaultScale reads: 3840x2160 at 192 gives
// 2.
TEST(DefaultScale, ComesFromTheScreenSource)
{
    FakeScreen screen(kLargeScreen, kLargeDpi);
    EXPECT_EQ(defaultScale(), 2.0);
}

// Zero, negative, NaN and infinite requests give the fallback. Positive values below 0.5 are
// raised to 0.5, including 1e-300. Values above the screen factor are cut to it (5 and 1e300 both
// become 3). Only values from 0.5 up to the factor pass through unchanged.
TEST(StyleScaleBound, StoredValuesAreKeptWithinASaneRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double requested, factor, fallback, scale;
    } cases[] = {
        {1.5, 3.0, 2.0, 1.5},
        {0.75, 3.0, 2.0, 0.75},
        {0.5, 3.0, 2.0, 0.5},    // the smallest scale is still taken
        {5.0, 3.0, 2.0, 3.0},    // reduced to what the screen shows
        {1.5, 1.0, 1.0, 1.0},
        {0.0, 3.0, 2.0, 2.0},    // 0: the default scale
        {-1.0, 3.0, 2.0, 2.0},   // not a scale: the default
        {-0.25, 1.0, 1.0, 1.0},
        {nan, 3.0, 1.25, 1.25},
        {inf, 3.0, 1.25, 1.25},
        {0.2, 3.0, 2.0, 0.5},    // too small to draw anything
        {1e-300, 3.0, 2.0, 0.5},
        {1e300, 3.0, 2.0, 3.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(boundStyleScale(c.requested, c.factor, c.fallback), c.scale)
            << c.requested << " on a screen of " << c.factor;
}

// ---- installing a style ---------------------------------------------------------------

class ScaleTest : public StyleTest {
protected:
    // The recorded base font size is cleared so each test starts unscaled; the font test below
    // reads it back as 12.
    void SetUp() override
    {
        StyleTest::SetUp();
        qApp->setProperty(Property::FontSizeScaled, QVariant());
    }
    static int fontPixels() { return QApplication::font().pixelSize(); }

    // Every fixture test runs with the large screen at 192, so the default scale is 2 and the
    // factor is 3.
    FakeScreen screen_{kLargeScreen, kLargeDpi};
};

// Stored UIScale values are bounded as in boundStyleScale with factor 3 and fallback 2. The string
// "1.25" is read as a number, while "abc", NaN, 0 and -2 fall back to 2.
TEST_F(ScaleTest, SetupStyleAppliesTheStoredScale)
{
    FakeApplication app;
    const struct {
        QVariant stored;
        double scale;
    } cases[] = {
        {QVariant(), 2.0},             // absent: the default scale
        {0.0, 2.0},
        {1.5, 1.5},
        {0.5, 0.5},
        {5.0, 3.0},
        {-2.0, 2.0},
        {QStringLiteral("abc"), 2.0},
        {QStringLiteral("1.25"), 1.25},
        {0.01, 0.5},
        {std::numeric_limits<double>::quiet_NaN(), 2.0},
    };
    // Settings are cleared on each pass so an earlier case's UIScale cannot leak into a case with
    // nothing stored.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        app.settings.clear();
        if (c.stored.isValid())
            app.settings.insert(QStringLiteral("UIScale"), c.stored);
        // Each pass installs a new style through setupStyle, which is checked to become
        // QApplication::style().
        auto* style = new NorvoStyle;
        setupStyle(style);
        EXPECT_EQ(QApplication::style(), style);
        EXPECT_EQ(style->scale(), c.scale);
        EXPECT_EQ(currentStyleScale(), c.scale);
        // The application hook records every scale it is given, so the last entry is the one just
        // applied.
        ASSERT_FALSE(app.applied.isEmpty());
        EXPECT_EQ(app.applied.last(), c.scale);
        // The application font is 12 pixels times the scale, truncated: 1.25 gives 15 and 0.5
        // gives 6.
        EXPECT_EQ(fontPixels(), truncScaled(12, c.scale));
    }
}

// With no FakeApplication there is no stored setting, so the screen's default scale of 2 applies
// and the font is 12 x 2 = 24. The installed palette is the style's standard one.
TEST_F(ScaleTest, WithoutAnApplicationLinkTheDefaultScaleIsUsed)
{
    auto* style = new DarkStyle;
    setupStyle(style);
    EXPECT_EQ(QApplication::style(), style);
    EXPECT_EQ(style->scale(), 2.0);
    EXPECT_EQ(fontPixels(), 24);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), style->standardPalette().color(QPalette::Window));
}

// The window's designed 200x100 is shown at 1.5 as 300x150 with an 18-pixel font. Rescaling the
// same installed style to 1.0 restores 200x100 and 12 pixels from the stored designed values, and
// 1.25 then gives 250x125 and 15, with no compounding.
TEST_F(ScaleTest, RescalingTheInstalledStyleAppliesTheWholeChange)
{
    FakeApplication app;
    QWidget window;
    window.setMinimumSize(200, 100);
    QPushButton button(QStringLiteral("OK"), &window);
    auto* style = new NorvoStyle;
    setStyleScaled(style, 1.5);
    window.show();
    // The counter starts after the first install and show, so it counts only style changes from
    // the rescale.
    EventCounter changes(&button, QEvent::StyleChange);
    EXPECT_EQ(window.minimumSize(), QSize(300, 150));
    EXPECT_EQ(fontPixels(), 18);

    setStyleScaled(style, 1.0);
    EXPECT_EQ(QApplication::style(), style);
    EXPECT_EQ(style->scale(), 1.0);
    EXPECT_EQ(fontPixels(), 12) << "the application font follows the installed style's new scale";
    EXPECT_EQ(window.minimumSize(), QSize(200, 100));
    EXPECT_GE(changes.count, 1) << "the widgets are polished afresh";
    // The hover attribute still set after repolishing shows the buttons are polished again under
    // the new scale.
    EXPECT_TRUE(button.testAttribute(Qt::WA_Hover));
    EXPECT_EQ(app.applied, (QList<double>{1.5, 1.0}));

    setStyleScaled(style, 1.25);
    EXPECT_EQ(fontPixels(), 15);
    EXPECT_EQ(window.minimumSize(), QSize(250, 125));
}

// setFakeDisabled marks both the panel and its already disabled child with a fake palette. A style
// change must remove the FakeDisabled and FakePalette marks and the set-palette attribute from
// both, so the child's colours come from the new style's standard palette.
TEST_F(ScaleTest, FakePalettesNeverSurviveAStyleChange)
{
    setStyleScaled(new NorvoStyle, 1.0);
    QWidget window;
    auto* panel = new QWidget(&window);
    auto* disabledChild = new QLabel(QStringLiteral("x"), panel);
    disabledChild->setEnabled(false);
    setFakeDisabled(panel, FakeDisabledOn, true);
    ASSERT_TRUE(hasProperty(panel, Property::FakePalette));
    ASSERT_TRUE(hasProperty(disabledChild, Property::FakePalette));

    setStyleScaled(new DarkStyle, 1.0);
    for (QWidget* w : {panel, static_cast<QWidget*>(disabledChild)}) {
        EXPECT_FALSE(hasProperty(w, Property::FakeDisabled)) << w->metaObject()->className();
        EXPECT_FALSE(hasProperty(w, Property::FakePalette)) << w->metaObject()->className();
        EXPECT_FALSE(w->testAttribute(Qt::WA_SetPalette)) << w->metaObject()->className();
    }
    EXPECT_EQ(disabledChild->palette().color(QPalette::Active, QPalette::Window),
              QApplication::style()->standardPalette().color(QPalette::Active, QPalette::Window));
}

// The old style reports a scale of 1 even with 1.5 stored. The font stays 12, a widget scaled
// earlier to 1.5 returns to its designed 100x50, a fresh one is untouched, and the hook is given
// 1.
TEST_F(ScaleTest, TheOldStyleKeepsNoScaleOfItsOwn)
{
    FakeApplication app;
    setStyleScaled(new NorvoStyle, 1.0);
    ASSERT_EQ(fontPixels(), 12);
    app.settings.insert(QStringLiteral("UIScale"), 1.5);
    QWidget fresh;
    fresh.setMinimumSize(100, 50);
    QWidget scaledBefore;
    scaledBefore.setMinimumSize(100, 50);
    // This widget is scaled to 150x75 here, so the later 100x50 shows the old style undoing it.
    scaleWidget(&scaledBefore, true, 1.5);
    QStyle* old = createStyle(QStringLiteral("NorvoOldStyle"));
    setupStyle(old);
    EXPECT_EQ(QApplication::style(), old);
    EXPECT_EQ(currentStyleScale(), 1.0);
    EXPECT_EQ(fontPixels(), 12) << "the old style does not rescale the application font";
    // The widgets follow the style, not the stored scale.
    EXPECT_EQ(fresh.minimumSize(), QSize(100, 50));
    EXPECT_EQ(scaledBefore.minimumSize(), QSize(100, 50));
    EXPECT_EQ(app.applied.last(), 1.0);

    // Even an explicit 2.0 with the old style leaves widgets at their designed sizes and applies
    // 1.
    setStyleScaled(createStyle(QStringLiteral("NorvoOldStyle")), 2.0);
    EXPECT_EQ(fresh.minimumSize(), QSize(100, 50));
    EXPECT_EQ(app.applied.last(), 1.0);
}

// The base size is recorded once as 12, and each new scale starts from it: 1.5 after 1.25 gives
// 18, not 15 x 1.5 = 22.
TEST_F(ScaleTest, ApplicationFontStartsFromTwelvePixels)
{
    setStyleScaled(new NorvoStyle, 1.25);
    EXPECT_EQ(fontPixels(), 15);
    // Here the base size recorded on the application is 12, whatever scale was applied.
    EXPECT_EQ(qApp->property(Property::FontSizeScaled).toInt(), 12);
    setStyleScaled(new NorvoStyle, 1.5);
    EXPECT_EQ(fontPixels(), 18);
    setStyleScaled(new NorvoStyle, 1.0);
    EXPECT_EQ(fontPixels(), 12);
}

// The icon is made once at 1.5, yet its largest pixmap follows each later scale: 12 at 1.5, 8 at
// 1, and 12 again. Asking for 512 shows the icon's own scaled size is the limit.
TEST_F(ScaleTest, IconsFollowTheScaleBothWays)
{
    setStyleScaled(new NorvoStyle, 1.5);
    const QIcon icon = styleIcon(QStringLiteral("fixture/everywhere"), QSize(-1, -1));
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixmap(QSize(512, 512)).size(), QSize(12, 12));
    setStyleScaled(QApplication::style(), 1.0);
    EXPECT_EQ(icon.pixmap(QSize(512, 512)).size(), QSize(8, 8));
    setStyleScaled(QApplication::style(), 1.5);
    EXPECT_EQ(icon.pixmap(QSize(512, 512)).size(), QSize(12, 12));
}

// ---- widgets ----------------------------------------------------------------------------

TEST(ScaleWidget, RoundTripGivesBackTheDesignedSizes)
{
    // Scaled sides are truncated: 201 x 1.5 = 301.5 gives 301, and 81 x 1.5 = 121.5 gives 121. The
    // designed sizes are stored in MinSizeScaled and MaxSizeScaled. Every later call scales from
    // those, so 0.5 turns the maximum 201x81 into 100x40.
    QWidget w;
    w.setMinimumSize(100, 50);
    w.setMaximumSize(201, 81);
    scaleWidget(&w, false, 1.5);
    EXPECT_EQ(w.minimumSize(), QSize(150, 75));
    EXPECT_EQ(w.maximumSize(), QSize(301, 121));
    EXPECT_EQ(w.property(Property::MinSizeScaled).toSize(), QSize(100, 50));
    EXPECT_EQ(w.property(Property::MaxSizeScaled).toSize(), QSize(201, 81));
    scaleWidget(&w, false, 1.5);
    EXPECT_EQ(w.minimumSize(), QSize(150, 75)) << "scaling never compounds";
    scaleWidget(&w, false, 1.0);
    EXPECT_EQ(w.minimumSize(), QSize(100, 50));
    EXPECT_EQ(w.maximumSize(), QSize(201, 81));
    scaleWidget(&w, false, 0.5);
    EXPECT_EQ(w.minimumSize(), QSize(50, 25));
    EXPECT_EQ(w.maximumSize(), QSize(100, 40));
}

// At scale 1 an unscaled widget already has its designed sizes, so nothing is recorded.
TEST(ScaleWidget, AFreshWidgetAtOneKeepsItsSizesAndGetsNoRecord)
{
    QWidget w;
    w.setMinimumSize(10, 20);
    scaleWidget(&w, true, 1.0);
    EXPECT_EQ(w.minimumSize(), QSize(10, 20));
    EXPECT_FALSE(hasProperty(&w, Property::MinSizeScaled));
    EXPECT_FALSE(hasProperty(&w, Property::MaxSizeScaled));
}

// A minimum of 0x0 and a maximum of QWIDGETSIZE_MAX are not recorded. When only the maximum height
// is set, 100 becomes 200 while the unset width stays at the limit instead of being multiplied.
TEST(ScaleWidget, UnsetSizesAreNeverStoredOrChanged)
{
    QWidget plain;
    scaleWidget(&plain, false, 2.0);
    EXPECT_EQ(plain.minimumSize(), QSize(0, 0));
    EXPECT_EQ(plain.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    EXPECT_FALSE(hasProperty(&plain, Property::MinSizeScaled));
    EXPECT_FALSE(hasProperty(&plain, Property::MaxSizeScaled));

    QWidget wide;
    wide.setMaximumHeight(100);
    scaleWidget(&wide, false, 2.0);
    EXPECT_EQ(wide.maximumSize(), QSize(QWIDGETSIZE_MAX, 200)) << "a scaled side stays within the widget limit";
}

// The parent carries IgnoreScale, and its own 100x100 minimum stays unchanged. Its layout's
// margins still go from 10 to 15. The child's 20x20 becomes 30x30 only when the second argument
// asks for recursion.
TEST(ScaleWidget, IgnoreScaleKeepsOwnSizesOnlyAndRecursionIsAsked)
{
    QWidget parent;
    parent.setProperty(Property::IgnoreScale, false);
    parent.setMinimumSize(100, 100);
    auto* layout = new QVBoxLayout(&parent);
    layout->setContentsMargins(10, 10, 10, 10);
    auto* child = new QWidget(&parent);
    child->setMinimumSize(20, 20);
    layout->addWidget(child);

    scaleWidget(&parent, false, 1.5);
    EXPECT_EQ(parent.minimumSize(), QSize(100, 100));
    EXPECT_EQ(layout->contentsMargins(), QMargins(15, 15, 15, 15)) << "the widget's layout is always scaled";
    EXPECT_EQ(child->minimumSize(), QSize(20, 20)) << "children only when recursive";

    scaleWidget(&parent, true, 1.5);
    EXPECT_EQ(child->minimumSize(), QSize(30, 30));
}

// Where the layout's constraint sets a size itself, that size is not scaled. SetMinimumSize skips
// the minimum, SetMaximumSize the maximum, and SetMinAndMaxSize both. The remaining constraints
// scale both sides.
TEST(ScaleWidget, ALayoutThatSetsTheSizesKeepsThemFromScaling)
{
    const struct {
        QLayout::SizeConstraint constraint;
        bool minimumScaled, maximumScaled;
    } cases[] = {
        {QLayout::SetDefaultConstraint, true, true},
        {QLayout::SetFixedSize, true, true},
        {QLayout::SetNoConstraint, true, true},
        {QLayout::SetMinimumSize, false, true},
        {QLayout::SetMaximumSize, true, false},
        {QLayout::SetMinAndMaxSize, false, false},
    };
    for (const auto& c : cases) {
        QWidget w;
        w.setMinimumSize(10, 10);
        w.setMaximumSize(50, 50);
        (new QVBoxLayout(&w))->setSizeConstraint(c.constraint);
        scaleWidget(&w, false, 2.0);
        EXPECT_EQ(hasProperty(&w, Property::MinSizeScaled), c.minimumScaled) << c.constraint;
        EXPECT_EQ(hasProperty(&w, Property::MaxSizeScaled), c.maximumScaled) << c.constraint;
    }
}

// Without an explicit scale, the installed Norvo style's scale of 2 is used. With the old style
// installed, nothing is scaled or recorded.
TEST(ScaleWidget, SecondFormUsesTheStyleScaleAndOnlyOfTheFamily)
{
    auto* style = new NorvoStyle;
    style->setScale(2.0);
    // QApplication takes ownership of a style passed to setStyle, so the raw new is not leaked.
    QApplication::setStyle(style);
    QWidget w;
    w.setMinimumSize(10, 10);
    scaleWidget(&w, false);
    EXPECT_EQ(w.minimumSize(), QSize(20, 20));

    QApplication::setStyle(new NorvoOldStyle);
    QWidget other;
    other.setMinimumSize(10, 10);
    scaleWidget(&other, false);
    EXPECT_FALSE(hasProperty(&other, Property::MinSizeScaled));
}

// ---- layouts ------------------------------------------------------------------------------

TEST(ScaleLayout, BoxLayoutRoundTrip)
{
    // The margins 10,6,4,3 at 1.5 become 15,9,6,4, because 4.5 truncates to 4, and the spacing
    // goes from 6 to 9. The designed margins are packed into a QRect as left, top, right, bottom,
    // and scale 1 restores them exactly.
    QHBoxLayout box;
    box.setContentsMargins(10, 6, 4, 3);
    box.setSpacing(6);
    scaleLayout(&box, 1.5);
    EXPECT_EQ(box.contentsMargins(), QMargins(15, 9, 6, 4));
    EXPECT_EQ(box.spacing(), 9);
    EXPECT_EQ(box.property(Property::MarginsScaled).toRect(), QRect(10, 6, 4, 3));
    scaleLayout(&box, 1.0);
    EXPECT_EQ(box.contentsMargins(), QMargins(10, 6, 4, 3));
    EXPECT_EQ(box.spacing(), 6);
}

// Zero margins and spacing scale to zero, so nothing is recorded for them.
TEST(ScaleLayout, ZeroAndDefaultSpacingsStayAsTheyAre)
{
    QVBoxLayout zero;
    zero.setContentsMargins(0, 0, 0, 0);
    zero.setSpacing(0);
    scaleLayout(&zero, 2.0);
    EXPECT_EQ(zero.spacing(), 0);
    EXPECT_FALSE(hasProperty(&zero, Property::SpacingScaled));
    EXPECT_FALSE(hasProperty(&zero, Property::MarginsScaled));

    // -1 asks the style for its spacing; scaled it must stay -1.
    QVBoxLayout box;
    box.setSpacing(-1);
    QGridLayout grid;
    grid.setSpacing(-1);
    QFormLayout form;
    form.setSpacing(-1);
    // The loop ends at 1.0 so a return to the unscaled state is checked too.
    for (double scale : {1.5, 2.0, 3.0, 1.0}) {
        scaleLayout(&box, scale);
        scaleLayout(&grid, scale);
        scaleLayout(&form, scale);
        EXPECT_EQ(box.spacing(), -1) << scale;
        EXPECT_EQ(grid.horizontalSpacing(), -1) << scale;
        EXPECT_EQ(grid.verticalSpacing(), -1) << scale;
        EXPECT_EQ(form.horizontalSpacing(), -1) << scale;
        EXPECT_EQ(form.verticalSpacing(), -1) << scale;
    }
}

// At 1.5 the spacings 4 and 7 become 6 and 10, the rows 10,0,21 become 15,0,31 and the columns 7,5
// become 10,7, all truncated. Row and column minimums are stored as comma lists with one entry per
// row or column, including the empty row.
TEST(ScaleLayout, GridSpacingsRowsAndColumnsRoundTrip)
{
    QWidget host;
    auto* grid = new QGridLayout(&host);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 2; ++column)
            grid->addWidget(new QWidget(&host), row, column);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(7);
    grid->setRowMinimumHeight(0, 10);
    grid->setRowMinimumHeight(2, 21);
    grid->setColumnMinimumWidth(0, 7);
    grid->setColumnMinimumWidth(1, 5);

    scaleLayout(grid, 1.5);
    EXPECT_EQ(grid->horizontalSpacing(), 6);
    EXPECT_EQ(grid->verticalSpacing(), 10);
    EXPECT_EQ(grid->rowMinimumHeight(0), 15);
    EXPECT_EQ(grid->rowMinimumHeight(1), 0);
    EXPECT_EQ(grid->rowMinimumHeight(2), 31);
    EXPECT_EQ(grid->columnMinimumWidth(0), 10);
    EXPECT_EQ(grid->columnMinimumWidth(1), 7);
    EXPECT_EQ(grid->property(Property::MinRowScaled).toString(), QStringLiteral("10,0,21"));
    EXPECT_EQ(grid->property(Property::MinColumnScaled).toString(), QStringLiteral("7,5"));
    EXPECT_EQ(grid->property(Property::HSpacingScaled).toInt(), 4);
    EXPECT_EQ(grid->property(Property::VSpacingScaled).toInt(), 7);

    scaleLayout(grid, 1.0);
    EXPECT_EQ(grid->horizontalSpacing(), 4);
    EXPECT_EQ(grid->verticalSpacing(), 7);
    EXPECT_EQ(grid->rowMinimumHeight(2), 21);
    EXPECT_EQ(grid->columnMinimumWidth(0), 7);
}

TEST(ScaleLayout, GridWhoseRowCountChangedKeepsItsRows)
{
    QWidget host;
    auto* grid = new QGridLayout(&host);
    grid->addWidget(new QWidget(&host), 0, 0);
    grid->addWidget(new QWidget(&host), 1, 0);
    grid->setRowMinimumHeight(0, 10);
    grid->setRowMinimumHeight(1, 20);
    scaleLayout(grid, 2.0);
    grid->addWidget(new QWidget(&host), 2, 0);
    grid->setRowMinimumHeight(2, 5);
    scaleLayout(grid, 1.0);
    EXPECT_EQ(grid->rowMinimumHeight(0), 20);
    EXPECT_EQ(grid->rowMinimumHeight(1), 40);
    EXPECT_EQ(grid->rowMinimumHeight(2), 5);
}

// Scaling the host reaches the outer box, the form added to it, and the box placed in a form row.
// At 2 each spacing and margin doubles: 2 to 4, 5 and 7 to 10 and 14, 4 to 8, and 3 to 6.
TEST(ScaleLayout, FormSpacingsAndNestedLayouts)
{
    QWidget host;
    auto* outer = new QVBoxLayout(&host);
    outer->setContentsMargins(2, 2, 2, 2);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    form->setHorizontalSpacing(5);
    form->setVerticalSpacing(7);
    form->setContentsMargins(4, 0, 0, 0);
    auto* inner = new QHBoxLayout;
    inner->setSpacing(3);
    form->addRow(QStringLiteral("a"), inner);

    scaleWidget(&host, false, 2.0);
    EXPECT_EQ(outer->contentsMargins(), QMargins(4, 4, 4, 4));
    EXPECT_EQ(form->horizontalSpacing(), 10);
    EXPECT_EQ(form->verticalSpacing(), 14);
    EXPECT_EQ(form->contentsMargins(), QMargins(8, 0, 0, 0));
    EXPECT_EQ(inner->spacing(), 6);
}

// IgnoreScale on the outer layout keeps only its own margins at 10. Its nested layout is still
// scaled to 20, and a null layout is accepted with no effect.
TEST(ScaleLayout, IgnoreScaleKeepsTheLayoutButNotItsChildren)
{
    QVBoxLayout outer;
    outer.setProperty(Property::IgnoreScale, true);
    outer.setContentsMargins(10, 10, 10, 10);
    auto* inner = new QHBoxLayout;
    inner->setContentsMargins(10, 10, 10, 10);
    outer.addLayout(inner);
    scaleLayout(&outer, 2.0);
    EXPECT_EQ(outer.contentsMargins(), QMargins(10, 10, 10, 10));
    EXPECT_EQ(inner->contentsMargins(), QMargins(20, 20, 20, 20));
    scaleLayout(nullptr, 2.0); // ignored
}

} // namespace
} // namespace Norvo::GuiTest
