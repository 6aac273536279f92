// The fake-disabled walk up the widget tree, the drawn option of a
// fake-disabled widget, and option copies of the right class.

#include "gui/fake_disabled.h"
#include "gui/style_options.h"
#include "gui/widget_properties.h"

#include <QStyleOptionTitleBar>
#include <QWidget>

#include <gtest/gtest.h>

namespace Norvo::GuiTest {
namespace {

using namespace Norvo::Style;

void markFakeDisabled(QWidget& widget) { widget.setProperty(Property::FakeDisabled, 1); }

TEST(FakeDisabled, FoundOnTheWayUpToTheWindow)
{
    EXPECT_FALSE(isFakeDisabled(nullptr));
    QWidget window;
    QWidget panel(&window);
    QWidget child(&panel);
    EXPECT_FALSE(isFakeDisabled(&child));

    markFakeDisabled(window);
    EXPECT_TRUE(isFakeDisabled(&window));
    EXPECT_TRUE(isFakeDisabled(&child));
    // An explicitly disabled widget without the mark is truly disabled, and
    // so is everything under it.
    panel.setEnabled(false);
    EXPECT_FALSE(isFakeDisabled(&panel));
    EXPECT_FALSE(isFakeDisabled(&child));
    markFakeDisabled(panel);
    EXPECT_TRUE(isFakeDisabled(&child));
}

TEST(FakeDisabled, TheWalkStopsAtTheFirstWindow)
{
    QWidget outer;
    markFakeDisabled(outer);
    QWidget dialog(&outer, Qt::Dialog);
    QWidget child(&dialog);
    EXPECT_FALSE(isFakeDisabled(&child));
    EXPECT_FALSE(isFakeDisabled(&dialog));
}

TEST(DrawnOption, AFakeDisabledWidgetIsDrawnEnabledFromACopy)
{
    QWidget window;
    markFakeDisabled(window);
    window.setEnabled(false);
    QWidget child(&window);

    QStyleOptionButton option;
    option.initFrom(&child);
    option.text = QStringLiteral("go");
    option.palette.setCurrentColorGroup(QPalette::Disabled);
    ASSERT_FALSE(option.state & QStyle::State_Enabled);
    {
        const DrawnOption drawn(&option, &child);
        ASSERT_TRUE(drawn.fakeEnabled());
        ASSERT_NE(drawn.get(), &option);
        EXPECT_TRUE(drawn.get()->state & QStyle::State_Enabled);
        EXPECT_EQ(drawn.get()->palette.currentColorGroup(), QPalette::Active);
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(drawn.get());
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text, QStringLiteral("go"));
    }
    // The caller's option is never touched.
    EXPECT_FALSE(option.state & QStyle::State_Enabled);
    EXPECT_EQ(option.palette.currentColorGroup(), QPalette::Disabled);

    // An Inactive group stays.
    option.palette.setCurrentColorGroup(QPalette::Inactive);
    EXPECT_EQ(DrawnOption(&option, &child).get()->palette.currentColorGroup(), QPalette::Inactive);
}

TEST(DrawnOption, EverythingElseDrawsTheCallersOption)
{
    QWidget plain;
    QWidget marked;
    markFakeDisabled(marked);
    QStyleOption disabled;
    disabled.state = QStyle::State_None;
    QStyleOption enabled;
    enabled.state = QStyle::State_Enabled;
    struct Case {
        const char* name;
        const QStyleOption* option;
        const QWidget* widget;
    } cases[] = {
        {"no option", nullptr, &marked},
        {"no widget", &disabled, nullptr},
        {"not fake-disabled", &disabled, &plain},
        {"already enabled", &enabled, &marked},
    };
    for (const Case& c : cases) {
        const DrawnOption drawn(c.option, c.widget);
        EXPECT_EQ(drawn.get(), c.option) << c.name;
        EXPECT_FALSE(drawn.fakeEnabled()) << c.name;
    }
    // An option of a class nobody here knows is drawn as it is.
    const QStyleOption unknown(1, QStyleOption::SO_CustomBase + 77);
    EXPECT_EQ(DrawnOption(&unknown, &marked).get(), &unknown);
}

// Copies are of the option's own class: every member survives, and the type
// checks of the looks find the copy as they found the original.
TEST(CopyStyleOption, KeepsClassMembersAndVersion)
{
    QStyleOptionTitleBar title;
    title.text = QStringLiteral("t");
    title.titleBarState = Qt::WindowMinimized;
    title.rect = QRect(1, 2, 3, 4);
    auto copy = copyStyleOption(title);
    ASSERT_NE(copy, nullptr);
    const auto* titleCopy = qstyleoption_cast<const QStyleOptionTitleBar*>(copy.get());
    ASSERT_NE(titleCopy, nullptr);
    EXPECT_EQ(titleCopy->text, QStringLiteral("t"));
    EXPECT_EQ(titleCopy->titleBarState, int(Qt::WindowMinimized));
    EXPECT_EQ(titleCopy->rect, QRect(1, 2, 3, 4));

    // An older version stays older, so it still fails the same checks.
    QStyleOptionFrame frame;
    frame.version = 1;
    copy = copyStyleOption(frame);
    EXPECT_EQ(copy->version, 1);
    EXPECT_EQ(qstyleoption_cast<const QStyleOptionFrame*>(copy.get()), nullptr);

    DockAreaFrameOption dock;
    dock.lineFlag = 1;
    copy = copyStyleOption(dock);
    const auto* dockCopy = qstyleoption_cast<const DockAreaFrameOption*>(copy.get());
    ASSERT_NE(dockCopy, nullptr);
    EXPECT_EQ(dockCopy->lineFlag, 1);

    GradientSliderOption gradient;
    gradient.groove = QBrush(Qt::red);
    copy = copyStyleOption(gradient);
    const auto* gradientCopy = qstyleoption_cast<const GradientSliderOption*>(copy.get());
    ASSERT_NE(gradientCopy, nullptr);
    EXPECT_EQ(gradientCopy->groove.color(), QColor(Qt::red));
    EXPECT_EQ(qstyleoption_cast<const GradientSliderOption*>(copyStyleOption(QStyleOptionSlider()).get()), nullptr);

    QStyleOptionTabV4 tab;
    tab.tabIndex = 3;
    copy = copyStyleOption(tab);
    const auto* tabCopy = qstyleoption_cast<const QStyleOptionTabV4*>(copy.get());
    ASSERT_NE(tabCopy, nullptr);
    EXPECT_EQ(tabCopy->tabIndex, 3);
}

} // namespace
} // namespace Norvo::GuiTest
