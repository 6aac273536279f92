// The framework's meta-object interface: class names, the signals and
// slots each class adds (in order, with their access), the tab widget's
// property.

#include "gui/dock/dock_list.h"
#include "gui/dock/line_dock_layout.h"
#include "gui/dock/panel_group.h"
#include "gui/dock/tab_widget.h"

#include <QMetaMethod>
#include <QTabBar>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Norvo::GuiTest {
namespace {

// Expected meta-object data for one class: its name and the methods it adds, in declaration order.
struct Interface {
    const QMetaObject* meta;
    const char* className;
    std::vector<std::string> methods;  // "signal|public slot|private slot <signature>"
};

// Lists the methods a class declares itself: starting at methodOffset skips every inherited one.
std::vector<std::string> addedMethods(const QMetaObject* meta)
{
    std::vector<std::string> methods;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod m = meta->method(i);
        // Anything not a signal is taken as a slot, and any slot that is not public is reported as
        // a private slot.
        std::string kind = m.methodType() == QMetaMethod::Signal ? "signal"
                           : m.access() == QMetaMethod::Public   ? "public slot"
                                                                 : "private slot";
        // methodSignature is the normalised signature without parameter names, e.g.
        // updateDockZone(QPoint,fDockType,fDockArea).
        methods.push_back(kind + " " + m.methodSignature().toStdString());
    }
    return methods;
}

// Empty lists mean the class adds no signals or slots of its own; within each list moc puts
// signals before slots.
const Interface interfaces[] = {
    {&GUI::DockList::staticMetaObject,
     "Norvo::GUI::DockList",
     {"public slot comeToMe()", "public slot updateDockZone(QPoint,fDockType,fDockArea)"}},
    {&GUI::BaseDock::staticMetaObject, "Norvo::GUI::BaseDock", {}},
    {&GUI::LineDock::staticMetaObject, "Norvo::GUI::LineDock", {}},
    {&GUI::FloatingDock::staticMetaObject,
     "Norvo::GUI::FloatingDock",
     {"signal showDockZone(QPoint,fDockType,fDockArea)", "signal takeMe()", "public slot adjustSize()",
      "public slot onParentStateChanged(Qt::WindowStates)"}},
    {&GUI::LineDockLayout::staticMetaObject,
     "Norvo::GUI::LineDockLayout",
     {"signal FloatingDockAdjustSize()", "signal scrollToWidget(const QWidget*)", "private slot onValueChanged(int)",
      "private slot onChildGroupTabChanged(int)", "private slot onScrollToWidget(const QWidget*)",
      "private slot onShowScrollBar()", "private slot onScrollGroup()"}},
    {&GUI::DockPanelGroup::staticMetaObject,
     "Norvo::GUI::DockPanelGroup",
     {"signal currentChanged(int)", "signal scrollGroup()", "signal forcePushing()",
      "public slot On_BlickColorFinished()", "private slot On_BlickColorChanged(QColor)"}},
    {&GUI::DockPanelGroupLayout::staticMetaObject,
     "Norvo::GUI::DockPanelGroupLayout",
     {"signal currentChanged(int)", "private slot currentTabChanged(int)", "private slot tabMoved(int,int)",
      "private slot onCloseTab(int)", "private slot buttonCloseClick()", "private slot buttonMinimizeClick(bool)",
      "private slot buttonMenuClick()", "private slot buttonPinnedClick(bool)"}},
    {&GUI::DockPanel::staticMetaObject,
     "Norvo::GUI::DockPanel",
     {"signal hidden_by_close()", "public slot show()", "public slot hide()", "public slot hide_by_close()",
      "public slot setVisible(bool)", "public slot setPinned(bool)"}},
    {&GUI::TabWidget::staticMetaObject,
     "Norvo::GUI::TabWidget",
     {"signal contextMenuClicked(QPoint)", "signal tabCloseClicked(int)"}},
};

class DockInterface : public ::testing::TestWithParam<Interface> {};

TEST_P(DockInterface, SignalsThenSlotsInOrder)
{
    EXPECT_STREQ(GetParam().meta->className(), GetParam().className);
    // The whole list is compared, so any added, removed, renamed or reordered method fails the
    // case.
    EXPECT_EQ(addedMethods(GetParam().meta), GetParam().methods);
}

// Each case is named by the class name after its last ':', so "Norvo::GUI::DockList" gives
// "DockList".
INSTANTIATE_TEST_SUITE_P(Table, DockInterface, ::testing::ValuesIn(interfaces), [](const auto& info) {
    std::string name = info.param.className;
    return name.substr(name.rfind(':') + 1);
});

// Checks each class's direct base as the meta-object system sees it.
TEST(DockInterfaceTest, TheBasesOfTheClasses)
{
    EXPECT_EQ(GUI::DockList::staticMetaObject.superClass(), &QObject::staticMetaObject);
    EXPECT_EQ(GUI::BaseDock::staticMetaObject.superClass(), &QWidget::staticMetaObject);
    EXPECT_EQ(GUI::LineDock::staticMetaObject.superClass(), &GUI::BaseDock::staticMetaObject);
    EXPECT_EQ(GUI::FloatingDock::staticMetaObject.superClass(), &GUI::LineDock::staticMetaObject);
    EXPECT_EQ(GUI::LineDockLayout::staticMetaObject.superClass(), &QLayout::staticMetaObject);
    EXPECT_EQ(GUI::DockPanelGroup::staticMetaObject.superClass(), &GUI::BaseDock::staticMetaObject);
    EXPECT_EQ(GUI::DockPanelGroupLayout::staticMetaObject.superClass(), &QLayout::staticMetaObject);
    // DockPanel derives from QObject, not from a widget.
    EXPECT_EQ(GUI::DockPanel::staticMetaObject.superClass(), &QObject::staticMetaObject);
    EXPECT_EQ(GUI::TabWidget::staticMetaObject.superClass(), &QTabWidget::staticMetaObject);
}

TEST(DockInterfaceTest, TheRegistrysSlotNamesItsParameters)
{
    const QMetaObject& meta = GUI::DockList::staticMetaObject;
    // indexOfSlot takes the normalised signature, as listed in the table.
    const QMetaMethod update = meta.method(meta.indexOfSlot("updateDockZone(QPoint,fDockType,fDockArea)"));
    // The names are compared exactly as spelled in the declaration.
    const QList<QByteArray> names{"cusorPos", "dockType", "areas"};
    EXPECT_EQ(update.parameterNames(), names);
}

TEST(DockInterfaceTest, DragableTabsIsTheTabBarsMovableFlag)
{
    GUI::TabWidget tabs;
    const QMetaProperty property =
        GUI::TabWidget::staticMetaObject.property(GUI::TabWidget::staticMetaObject.indexOfProperty("dragableTabs"));
    ASSERT_TRUE(property.isValid());
    EXPECT_TRUE(property.isReadable());
    EXPECT_TRUE(property.isWritable());
    // The property is of type bool.
    EXPECT_EQ(property.type(), QVariant::Bool);
    // Setting the property makes the tab bar movable.
    tabs.setProperty("dragableTabs", true);
    EXPECT_TRUE(tabs.tabBar()->isMovable());
    // Changing the bar directly shows in the property, so it reads the bar's flag rather than a
    // stored copy.
    tabs.tabBar()->setMovable(false);
    EXPECT_FALSE(tabs.property("dragableTabs").toBool());
}

} // namespace
} // namespace Norvo::GuiTest
