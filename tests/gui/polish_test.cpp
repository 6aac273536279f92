// Polish and unpolish of widgets by the NorvoStyle family, across a style
// switch and back; top bars and icon buttons; the animation of busy progress
// bars; disabled icons of fake-disabled widgets.

#include "gui/modern/modern_style.h"
#include "gui/norvo_style.h"
#include "gui/scale.h"
#include "gui/widget_properties.h"
#include "tests/gui/harness/events.h"
#include "tests/gui/harness/style_fixture.h"
#include "tests/gui/harness/table_style.h"
#include "tests/gui/harness/watchdog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCommonStyle>
#include <QElapsedTimer>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSizeGrip>
#include <QSlider>
#include <QSpinBox>
#include <QStyleOption>
#include <QSvgRenderer>
#include <QTabBar>
#include <QTimerEvent>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>

#include <functional>
#include <memory>

namespace Norvo::GuiTest {
namespace {

using namespace Norvo::Style;
using namespace std::chrono_literals;

// ---- widget classes ----------------------------------------------------------------------

struct WidgetCase {
    // Each row pairs a widget factory with the WA_Hover state and background role the test expects
    // after polish and after unpolish; name only labels the SCOPED_TRACE output.
    const char* name;
    // The factory creates the widget as a child of the given parent, so it is deleted together
    // with the stack parent at the end of each loop pass.
    std::function<QWidget*(QWidget* parent)> make;
    bool hoverPolished;    // WA_Hover after polish
    bool hoverUnpolished;  // ... and after unpolish
    int rolePolished;      // background role after polish (-1: not changed)
    int roleUnpolished;    // after unpolish (-1: not changed)
};

// Builds a capture-free factory for any widget type whose constructor takes a parent pointer,
// which keeps the table rows to one line each.
template <typename W>
std::function<QWidget*(QWidget*)> make()
{
    return [](QWidget* parent) { return new W(parent); };
}

// Only QToolButton keeps hover after unpolish. The bar classes set a Window role on polish and a
// Button role on unpolish. QToolBox changes its role only on unpolish. A label whose parent is a
// tool bar is expected to be treated like the bar itself.
const WidgetCase widgetCases[] = {
    {"QPushButton", make<QPushButton>(), true, false, -1, -1},
    {"QComboBox", make<QComboBox>(), true, false, -1, -1},
    {"QSpinBox", make<QSpinBox>(), true, false, -1, -1},
    {"QGroupBox", make<QGroupBox>(), true, false, -1, -1},
    {"QTabBar", make<QTabBar>(), true, false, -1, -1},
    {"QScrollBar", make<QScrollBar>(), true, false, -1, -1},
    {"QSlider", make<QSlider>(), true, false, -1, -1},
    {"QSizeGrip", make<QSizeGrip>(), true, false, -1, -1},
    {"QCheckBox", make<QCheckBox>(), true, false, -1, -1},
    {"QRadioButton", make<QRadioButton>(), true, false, -1, -1},
    {"QToolButton", make<QToolButton>(), true, true, -1, -1},
    {"QLabel", make<QLabel>(), false, false, -1, -1},
    {"QLineEdit", make<QLineEdit>(), false, false, -1, -1},
    {"QMenuBar", make<QMenuBar>(), false, false, QPalette::Window, QPalette::Button},
    {"QToolBar", make<QToolBar>(), false, false, QPalette::Window, QPalette::Button},
    {"QToolBox", make<QToolBox>(), false, false, -1, QPalette::Button},
    {"QLabel in a tool bar",
     [](QWidget* parent) { return new QLabel(new QToolBar(parent)); }, false, false, QPalette::Window,
     QPalette::Button},
};

class PolishTest : public StyleTest {};

TEST_F(PolishTest, PolishAndUnpolishOverWidgetClasses)
{
    // polish and unpolish are called directly on the style, so none of these widgets ever needs to
    // be shown.
    auto* style = installNew<NorvoStyle>();
    for (const WidgetCase& c : widgetCases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        QWidget* w = c.make(&parent);
        // The start values are the opposite of what polish may set: hover off, and a Dark role
        // that no row expects. Any change made by polish is then visible.
        w->setAttribute(Qt::WA_Hover, false);
        w->setBackgroundRole(QPalette::Dark);
        style->polish(w);
        EXPECT_EQ(w->testAttribute(Qt::WA_Hover), c.hoverPolished);
        // For example, QMenuBar must end with Window. QPushButton has -1, so it must still have
        // the Dark role set just above.
        EXPECT_EQ(w->backgroundRole(), c.rolePolished < 0 ? QPalette::Dark : c.rolePolished);
        // Hover is turned back on and the role reset before unpolish, so that clearing the
        // attribute or setting a role can be told apart from leaving it alone.
        w->setAttribute(Qt::WA_Hover, true);
        w->setBackgroundRole(QPalette::Dark);
        style->unpolish(w);
        // A class keeps hover if it is a tool button or if polish never set hover at all.
        // QPushButton gives false || !true, which is false. QLabel gives false || !false, which is
        // true.
        EXPECT_EQ(w->testAttribute(Qt::WA_Hover), c.hoverUnpolished || !c.hoverPolished);
        EXPECT_EQ(w->backgroundRole(), c.roleUnpolished < 0 ? QPalette::Dark : c.roleUnpolished);
    }
}

TEST_F(PolishTest, StyleSwitchAndBack)
{
    installNew<NorvoStyle>();
    QWidget window;
    auto* push = new QPushButton(&window);
    auto* tool = new QToolButton(&window);
    auto* menu = new QMenuBar(&window);
    // Showing the window makes the application style polish the child widgets, so these
    // expectations hold without calling polish directly.
    window.show();
    EXPECT_TRUE(push->testAttribute(Qt::WA_Hover));
    EXPECT_EQ(menu->backgroundRole(), QPalette::Window);

    QApplication::setStyle(new QCommonStyle); // the NorvoStyle unpolishes everything
    EXPECT_FALSE(push->testAttribute(Qt::WA_Hover));
    EXPECT_TRUE(tool->testAttribute(Qt::WA_Hover)) << "a tool button keeps hover";
    EXPECT_EQ(menu->backgroundRole(), QPalette::Button);

    // A second member of the family must polish the same widgets back to the same hover and role
    // values.
    installNew<DarkStyle>();
    EXPECT_TRUE(push->testAttribute(Qt::WA_Hover));
    EXPECT_EQ(menu->backgroundRole(), QPalette::Window);
}

TEST_F(PolishTest, TopBarFrameLosesFrameAndMarginsAndTakesTheBarColours)
{
    auto* style = installNew<TableStyle>();
    for (bool withColour : {false, true}) {
        SCOPED_TRACE(withColour);
        // The table is cleared at the start of each pass, so the first pass has no
        // TopBarBackground entry and must fall back to the frame's own Window colour.
        style->table.clear();
        if (withColour)
            style->table[static_cast<int>(ExtendedRole::TopBarBackground)] = qRgb(10, 20, 30);
        QFrame frame;
        frame.setFrameStyle(QFrame::Box | QFrame::Sunken);
        // A box frame, non-zero margins and an own Window colour are all set first, so each thing
        // polish removes or replaces shows up in the checks.
        frame.setContentsMargins(5, 5, 5, 5);
        QPalette own = frame.palette();
        own.setColor(QPalette::Window, QColor(200, 100, 50));
        frame.setPalette(own);
        frame.setProperty(Property::Shape, QStringLiteral("TopBar"));
        style->polish(&frame);

        EXPECT_EQ(frame.contentsMargins(), QMargins(0, 0, 0, 0));
        EXPECT_EQ(frame.frameShape(), QFrame::NoFrame);
        EXPECT_EQ(frame.frameShadow(), QFrame::Plain);
        EXPECT_TRUE(frame.autoFillBackground());
        // Without a table entry, the expected colour is the frame's own (200, 100, 50). With one,
        // it is (10, 20, 30). Window text must be white in every colour group either way.
        const QColor window = withColour ? QColor(10, 20, 30) : QColor(200, 100, 50);
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            EXPECT_EQ(frame.palette().color(group, QPalette::Window), window) << group;
            EXPECT_EQ(frame.palette().color(group, QPalette::WindowText), QColor(Qt::white)) << group;
        }
    }
    // Another shape, or the name in other letters, is left alone.
    QFrame other;
    other.setFrameStyle(QFrame::Box);
    other.setProperty(Property::Shape, QStringLiteral("topbar"));
    style->polish(&other);
    EXPECT_EQ(other.frameShape(), QFrame::Box);
}

TEST_F(PolishTest, IconButtonsTakeTheirIconAndItsSize)
{
    auto* style = installNew<NorvoStyle>();
    // The style is expected to resolve the name "std/new_folder" to this normal-state SVG. The
    // assertion keeps the later size check from comparing against an invalid size.
    const QSize natural = QSvgRenderer(QStringLiteral(":/Styles/NorvoStyle/std/new_folder-normal.svg")).defaultSize();
    ASSERT_TRUE(natural.isValid());

    QPushButton plain;
    // The preset 5 by 5 size shows that, without a Shape property, polish sets the icon but leaves
    // the size alone.
    plain.setIconSize(QSize(5, 5));
    plain.setProperty(Property::Icon, QStringLiteral("std/new_folder"));
    style->polish(&plain);
    EXPECT_FALSE(plain.icon().isNull());
    EXPECT_EQ(plain.iconSize(), QSize(5, 5)) << "no shape: the size is left alone";

    QToolButton shaped;
    shaped.setProperty(Property::Icon, QStringLiteral("std/new_folder"));
    shaped.setProperty(Property::Shape, QStringLiteral("ToolButton"));
    style->polish(&shaped);
    // With the ToolButton shape and no IconSize property, the icon size must become the SVG's
    // default size.
    EXPECT_EQ(shaped.iconSize(), natural);

    QToolButton sized;
    sized.setProperty(Property::Icon, QStringLiteral("std/new_folder"));
    sized.setProperty(Property::Shape, QStringLiteral("ToolButton"));
    // An explicit IconSize property takes the place of the natural SVG size.
    sized.setProperty(Property::IconSize, QSize(20, 22));
    style->polish(&sized);
    EXPECT_EQ(sized.iconSize(), QSize(20, 22));

    QToolButton ownIcon;
    QPixmap red(4, 4);
    red.fill(Qt::red);
    // The button already has a 4 by 4 icon, so the named icon is not applied, and the expected
    // size follows the icon the button kept.
    ownIcon.setIcon(QIcon(red));
    ownIcon.setProperty(Property::Icon, QStringLiteral("std/new_folder"));
    ownIcon.setProperty(Property::Shape, QStringLiteral("ToolButton"));
    style->polish(&ownIcon);
    EXPECT_EQ(ownIcon.iconSize(), QSize(4, 4)) << "a button keeps its own icon";

    QToolButton missing;
    missing.setIconSize(QSize(7, 7));
    // An unknown icon name must leave the icon null and keep the preset 7 by 7 size.
    missing.setProperty(Property::Icon, QStringLiteral("std/no_such_icon"));
    missing.setProperty(Property::Shape, QStringLiteral("ToolButton"));
    style->polish(&missing);
    EXPECT_TRUE(missing.icon().isNull());
    EXPECT_EQ(missing.iconSize(), QSize(7, 7));
}

// ---- busy progress bars ---------------------------------------------------------------------

class TickingStyle : public NorvoStyle {
public:
    // Counts every timer event that reaches the style, which lets the tests tell whether the
    // style's animation timer is running.
    int ticks = 0;

protected:
    // Counts the event first and then forwards it, so the base style still advances its animation.
    void timerEvent(QTimerEvent* event) override
    {
        ++ticks;
        NorvoStyle::timerEvent(event);
    }
};

// A range of 0 to 0 puts a QProgressBar into its busy, indeterminate mode. The default geometry is
// 100 by 20.
QProgressBar* busyBar(QWidget* parent, QRect geometry = QRect(0, 0, 100, 20))
{
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 0);
    bar->setGeometry(geometry);
    return bar;
}

class BusyBarTest : public StyleTest {
protected:
    // The window is shown here, so bars created later become visible as soon as they are shown
    // themselves.
    void SetUp() override
    {
        StyleTest::SetUp();
        style_ = installNew<TickingStyle>();
        window_.resize(200, 200);
        window_.show();
    }
    // The timer runs: a tick arrives.
    bool ticking()
    {
        const int before = style_->ticks;
        // True only if a new tick arrives before processUntil gives up waiting.
        return processUntil([&] { return style_->ticks > before; });
    }
    // The timer is stopped: no tick for several of its intervals.
    bool stopped()
    {
        const int before = style_->ticks;
        // 200 ms covers five intervals of the 40 ms timer that the step test below measures.
        processFor(200);
        return style_->ticks == before;
    }

    TickingStyle* style_ = nullptr;
    QWidget window_;
};

TEST_F(BusyBarTest, OneTimerWhileAnyBarIsShown)
{
    // Before any busy bar is shown, the style must not be running a timer.
    EXPECT_TRUE(stopped());
    QProgressBar* first = busyBar(&window_);
    QProgressBar* second = busyBar(&window_);
    first->show();
    second->show();
    // A single timer serves both bars. Hiding one bar keeps it running. Hiding both stops it, and
    // showing a bar again restarts it.
    EXPECT_TRUE(ticking());
    first->hide();
    EXPECT_TRUE(ticking());
    second->hide();
    EXPECT_TRUE(stopped());
    second->show();
    EXPECT_TRUE(ticking());
}

TEST_F(BusyBarTest, TheStepCountsFortyMillisecondUnits)
{
    QProgressBar* bar = busyBar(&window_);
    bar->show();
    QElapsedTimer clock;
    clock.start();
    // Three steps of 40 ms take at least 120 ms. The 5 ms margin allows for timer slack, so the
    // threshold is 115 ms.
    ASSERT_TRUE(processUntil([&] { return style_->animationStep() >= 3; }));
    EXPECT_GE(clock.elapsed(), 3 * 40 - 5) << "the step grows by one per 40 ms";
}

TEST_F(BusyBarTest, OnlyBusyBarsAreRepaintedByTheTimer)
{
    QProgressBar* busy = busyBar(&window_);
    auto* ranged = new QProgressBar(&window_);
    ranged->setRange(0, 100);
    ranged->setValue(30);
    ranged->setGeometry(0, 40, 100, 20);
    busy->show();
    ranged->show();
    // Waiting for two ticks first lets the paints caused by showing the bars pass before counting
    // starts.
    ASSERT_TRUE(processUntil([&] { return style_->ticks >= 2; }));
    EventCounter busyPaints(busy, QEvent::Paint), rangedPaints(ranged, QEvent::Paint);
    const int ticks = style_->ticks;
    // Three further ticks must bring at least two paints of the busy bar and none of the ranged
    // bar.
    ASSERT_TRUE(processUntil([&] { return style_->ticks >= ticks + 3 && busyPaints.count >= 2; }));
    EXPECT_EQ(rangedPaints.count, 0);
}

TEST_F(BusyBarTest, DeletedOrUnpolishedBarsLeaveTheList)
{
    QProgressBar* bar = busyBar(&window_);
    bar->show();
    ASSERT_TRUE(ticking());
    // The bar is deleted while still shown. The style is expected to drop it, so the timer stops
    // instead of touching a dead widget.
    delete bar;
    EXPECT_TRUE(stopped()) << "the deleted bar is no longer animated";

    QProgressBar* other = busyBar(&window_);
    other->show();
    ASSERT_TRUE(ticking());
    // Unpolishing a shown busy bar must also remove it from the animation and stop the timer.
    style_->unpolish(other);
    EXPECT_TRUE(stopped());
    delete other; // no filter, no list entry: nothing to forget
    // Runs pending events after the deletion, so a late timer event would still reach the style
    // within this test.
    processFor(50);
}

// The bar keeps being repainted by the timer: after the repaints that the
// change itself asks for, several more arrive.
bool animated(QProgressBar* bar)
{
    processFor(100);
    EventCounter paints(bar, QEvent::Paint);
    // Three paints within 2000 ms count as still animated.
    return processUntil([&] { return paints.count >= 3; }, 2000);
}

TEST_F(BusyBarTest, AShownBarKeepsAnimatingAcrossRescalesAndStyleChanges)
{
    QProgressBar* bar = busyBar(&window_);
    bar->show();
    ASSERT_TRUE(animated(bar));
    // This rescales the same style instance. The call at 336 rescales whatever style is installed
    // at that point, which is the ModernStyle set just before.
    setStyleScaled(style_, 1.5);
    EXPECT_TRUE(animated(bar)) << "rescaled";
    setStyleScaled(new ModernStyle, 1.0);
    EXPECT_TRUE(animated(bar)) << "switched to the Modern look";
    setStyleScaled(QApplication::style(), 1.25);
    EXPECT_TRUE(animated(bar)) << "the Modern look rescaled";
    setStyleScaled(new DarkStyle, 1.0);
    EXPECT_TRUE(animated(bar)) << "switched back to the classic family";
}

TEST_F(BusyBarTest, TinyBusyBarsAnimateWithoutHanging)
{
    // The watchdog ends a hang inside the painting of tiny bars after 60 s, and the step text
    // names the phase it was in.
    Watchdog watchdog(60s);
    watchdog.step("animating busy bars of 1 to 3 pixels");
    QList<EventCounter*> painted;
    for (int w = 1; w <= 3; ++w)
        for (int h = 1; h <= 3; ++h) {
            // Nine bars from 1 by 1 to 3 by 3 pixels, spaced 10 pixels apart. Only the bars 3
            // pixels wide draw their text.
            QProgressBar* bar = busyBar(&window_, QRect(10 * w, 10 * h, w, h));
            bar->setTextVisible(w == 3);
            bar->show();
            painted << new EventCounter(bar, QEvent::Paint);
        }
    const int start = style_->animationStep();
    // Five more steps must pass within 20 s, which shows the tiny bars do not stall the animation.
    EXPECT_TRUE(processUntil([&] { return style_->animationStep() >= start + 5; }, 20000));
    for (EventCounter* p : painted) {
        // Every tiny bar must have been painted at least once. The counters were allocated with
        // new, so they are deleted here.
        EXPECT_GT(p->count, 0);
        delete p;
    }
}

// ---- disabled icons ----------------------------------------------------------------------

TEST_F(PolishTest, DisabledIconsOfFakeDisabledPalettesAreNotGreyed)
{
    auto* style = installNew<NorvoStyle>();
    QPixmap red(8, 8);
    red.fill(QColor(220, 0, 0));

    // The Disabled text colour (grey) differs from the Active one (black), so the disabled icon
    // must be greyed away from its red.
    QStyleOption ordinary;
    ordinary.palette = style->standardPalette();
    ordinary.palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
    ordinary.palette.setColor(QPalette::Active, QPalette::WindowText, QColor(0, 0, 0));
    const QImage greyed = style->generatedIconPixmap(QIcon::Disabled, red, &ordinary).toImage();
    EXPECT_NE(greyed.pixelColor(4, 4), QColor(220, 0, 0));

    QStyleOption fake = ordinary;
    // Making the Disabled text colour equal the Active one turns the palette fake-disabled, and
    // then the icon's pixels must stay as they were.
    fake.palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0, 0, 0));
    const QImage kept = style->generatedIconPixmap(QIcon::Disabled, red, &fake).toImage();
    EXPECT_EQ(kept.pixelColor(4, 4), QColor(220, 0, 0));

    // Without an option the application palette decides; nothing is read
    // through a null option.
    const QPixmap none = style->generatedIconPixmap(QIcon::Disabled, red, nullptr);
    // Even with a null option, the result keeps the input's 8 by 8 size.
    EXPECT_EQ(none.size(), red.size());
}

} // namespace
} // namespace Norvo::GuiTest
