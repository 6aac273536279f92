// The layout of a panel group: the order of its panels, the tabs of the
// visible ones, the current panel's contents under the tab bar, and the
// group's buttons.

#include "gui/dock/line_dock_layout.h"
#include "gui/dock/panel_group.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>

namespace Norvo::GUI {
namespace {

// Each header button is an auto-raised tool button owned by the group; the object name tells the
// four apart.
QToolButton* headerButton(QWidget* group, const char* name, bool checkable)
{
    auto* button = new QToolButton(group);
    button->setObjectName(name);
    button->setCheckable(checkable);
    button->setAutoRaise(true);
    return button;
}

} // namespace

DockPanelGroupLayout::DockPanelGroupLayout(DockPanelGroup* group)
    : QLayout(group),
      tabBar_(new QTabBar(group)),
      openButton_(headerButton(group, "open", true)),
      pinButton_(headerButton(group, "pin", true)),
      closeButton_(headerButton(group, "close", false)),
      menuButton_(headerButton(group, "menu", false))
{
    setContentsMargins(0, 0, 0, 0);
    // Tabs can be dragged; tabMoved keeps the panel order in step with the tab order.
    tabBar_->setMovable(true);
    tabBar_->setExpanding(false);
    tabBar_->hide();
    connect(tabBar_, &QTabBar::currentChanged, this, &DockPanelGroupLayout::currentTabChanged);
    connect(tabBar_, &QTabBar::tabMoved, this, &DockPanelGroupLayout::tabMoved);
    connect(tabBar_, &QTabBar::tabCloseRequested, this, &DockPanelGroupLayout::onCloseTab);
    connect(openButton_, &QAbstractButton::clicked, this, &DockPanelGroupLayout::buttonMinimizeClick);
    connect(pinButton_, &QAbstractButton::clicked, this, &DockPanelGroupLayout::buttonPinnedClick);
    connect(closeButton_, &QAbstractButton::clicked, this, &DockPanelGroupLayout::buttonCloseClick);
    connect(menuButton_, &QAbstractButton::clicked, this, &DockPanelGroupLayout::buttonMenuClick);
    // Forwarded to the group, whose currentChanged the line layout uses to scroll the group into
    // view.
    connect(this, &DockPanelGroupLayout::currentChanged, group, &DockPanelGroup::currentChanged);
}

// The layout owns every item; visible_ holds only some of the same pointers, so each item is
// deleted once.
DockPanelGroupLayout::~DockPanelGroupLayout() { qDeleteAll(panels_); }

DockPanelGroup* DockPanelGroupLayout::group() const { return static_cast<DockPanelGroup*>(parentWidget()); }

void DockPanelGroupLayout::addItem(QLayoutItem* item)
{
    // Only panel items with contents are kept; anything else is deleted, so the caller gives up
    // the item either way.
    if (auto* panelItem = dynamic_cast<DockPanelItem*>(item); panelItem && panelItem->widget()) {
        panels_.append(panelItem);
        return;
    }
    qWarning("DockPanelGroupLayout takes panel items only");
    delete item;
}

int DockPanelGroupLayout::count() const { return panels_.size(); }

QLayoutItem* DockPanelGroupLayout::itemAt(int index) const
{
    return index >= 0 && index < panels_.size() ? panels_[index] : nullptr;
}

QLayoutItem* DockPanelGroupLayout::takeAt(int index)
{
    if (index < 0 || index >= panels_.size())
        return nullptr;
    DockPanelItem* item = panels_.takeAt(index);
    if (const int p = visible_.indexOf(item); p >= 0)
        dropVisible(p);
    return item;
}

int DockPanelGroupLayout::indexOfPanel(const QList<DockPanelItem*>& list, const DockPanel* panel)
{
    for (int i = 0; i < list.size(); ++i)
        if (list[i]->panel() == panel)
            return i;
    return -1;
}

QList<DockPanel*> DockPanelGroupLayout::panels() const
{
    QList<DockPanel*> list;
    for (const DockPanelItem* item : panels_)
        list.append(item->panel());
    return list;
}

QList<DockPanel*> DockPanelGroupLayout::visiblePanels() const
{
    QList<DockPanel*> list;
    for (const DockPanelItem* item : visible_)
        list.append(item->panel());
    return list;
}

DockPanel* DockPanelGroupLayout::currentPanel() const
{
    return current_ >= 0 && current_ < visible_.size() ? visible_[current_]->panel() : nullptr;
}

void DockPanelGroupLayout::addPanel(DockPanel* panel)
{
    // A panel without contents, or one already listed, is ignored.
    if (panel->widget() && indexOfPanel(panels_, panel) < 0)
        addItem(new DockPanelItem(panel));
}

void DockPanelGroupLayout::forgetPanel(DockPanel* panel)
{
    // A shown panel first leaves as a hidden one does: its contents go out
    // of sight and a neighbour becomes current.
    if (indexOfPanel(visible_, panel) >= 0)
        removeVisiblePanel(panel);
    // Only the item is deleted; the panel is not owned here.
    if (const int i = indexOfPanel(panels_, panel); i >= 0)
        delete takeAt(i);
}

void DockPanelGroupLayout::applyTabBarRules()
{
    // With 0 or 1 tab the bar is hidden and lets clicks through; it shows from two tabs on.
    tabBar_->setAttribute(Qt::WA_TransparentForMouseEvents, visible_.size() == 1);
    tabBar_->setVisible(visible_.size() > 1);
}

// A group whose own shown panel has either flag is never held. Otherwise, a shown panel with the
// second flag in any group of the same line holds it; the group's own panels were just checked and
// cannot. A group outside a LineDock is never held.
bool DockPanelGroupLayout::isHeld() const
{
    for (const DockPanelItem* item : visible_)
        if (item->panel()->secondHold() || item->panel()->firstHold())
            return false;
    const auto* line = qobject_cast<const LineDock*>(group()->parentWidget());
    const LineDockLayout* lineLayout = line ? line->lineLayout() : nullptr;
    if (!lineLayout)
        return false;
    for (int i = 0; i < lineLayout->count(); ++i) {
        const auto* other = qobject_cast<const DockPanelGroup*>(lineLayout->itemAt(i)->widget());
        const DockPanelGroupLayout* otherLayout = other ? other->panelLayout() : nullptr;
        if (!otherLayout)
            continue;
        for (const DockPanel* panel : otherLayout->visiblePanels())
            if (panel->secondHold())
                return true;
    }
    return false;
}

void DockPanelGroupLayout::insertVisiblePanel(DockPanel* panel)
{
    const int at = indexOfPanel(panels_, panel);
    if (at >= 0 && indexOfPanel(visible_, panel) < 0) {
        // visible_ is rebuilt in panel order with the new panel added: with panels A, B, C and A
        // and C shown, showing B gives A, B, C and p = 1.
        QList<DockPanelItem*> rebuilt;
        for (DockPanelItem* item : panels_)
            if (item == panels_[at] || visible_.contains(item))
                rebuilt.append(item);
        visible_ = rebuilt;
        const int p = visible_.indexOf(panels_[at]);
        // The current index moves first: a first tab makes the tab bar
        // report it as current at once.
        if (current_ >= p)
            ++current_;
        // If C was current at 1, inserting B at 1 has already moved the current index to 2, so it
        // still names C.
        tabBar_->insertTab(p, panel->icon(), panel->action()->text());
    }
    applyTabBarRules();
    // The group shows only with tabs and when not held, but its line is shown either way.
    group()->setVisible(!visible_.isEmpty() && !isHeld());
    invalidate();
    if (auto* line = qobject_cast<LineDock*>(group()->parentWidget()))
        line->show();
}

void DockPanelGroupLayout::dropVisible(int p)
{
    // The index is adjusted before removeTab. When the current tab goes, the bar picks another,
    // and currentTabChanged, seeing -1, makes it current. Example: with current 2, removing 0
    // gives 1.
    if (p == current_)
        current_ = -1;
    else if (p < current_)
        --current_;
    visible_.removeAt(p);
    tabBar_->removeTab(p);
    applyTabBarRules();
}

void DockPanelGroupLayout::removeVisiblePanel(DockPanel* panel)
{
    const int p = indexOfPanel(visible_, panel);
    if (p >= 0) {
        // Contents are hidden here because setGeometry only ever shows the current panel's
        // contents.
        if (p == current_ && panel->widget())
            panel->widget()->hide();
        dropVisible(p);
    } else {
        applyTabBarRules();
    }
    if (visible_.isEmpty())
        group()->hide();
    invalidate();
}

void DockPanelGroupLayout::currentTabChanged(int visibleIndex)
{
    // The index already current is ignored, which is why insertVisiblePanel and dropVisible adjust
    // current_ before the tab bar reports a change.
    if (visible_.isEmpty() || visibleIndex < 0 || visibleIndex >= visible_.size()
        || !visible_[visibleIndex]->widget() || visibleIndex == current_)
        return;
    if (DockPanel* previous = currentPanel(); previous && previous->widget()) {
        // The previous contents give up focus before they hide; setGeometry shows the new ones.
        previous->widget()->clearFocus();
        previous->widget()->hide();
    }
    current_ = visibleIndex;
    {
        // Blocked so that syncing the bar does not signal this slot again.
        const QSignalBlocker blocker(tabBar_);
        tabBar_->setCurrentIndex(visibleIndex);
    }
    openButton_->setChecked(true);
    invalidate();
    emit currentChanged(visibleIndex);
}

void DockPanelGroupLayout::tabMoved(int from, int to)
{
    if (from < 0 || to < 0 || from >= visible_.size() || to >= visible_.size())
        return;
    // The current panel is kept by pointer because the indexes shift.
    DockPanelItem* const current = current_ >= 0 ? visible_[current_] : nullptr;
    // Example: panels A, X, B, C with X hidden and tabs A, B, C. Moving tab 0 to 2 puts A at C's
    // place, giving X, B, C, A and tabs B, C, A, as the bar shows.
    panels_.move(panels_.indexOf(visible_[from]), panels_.indexOf(visible_[to]));
    QList<DockPanelItem*> rebuilt;
    for (DockPanelItem* item : panels_)
        if (visible_.contains(item))
            rebuilt.append(item);
    visible_ = rebuilt;
    current_ = current ? visible_.indexOf(current) : -1;
}

void DockPanelGroupLayout::onCloseTab(int visibleIndex)
{
    if (visibleIndex >= 0 && visibleIndex < visible_.size())
        visible_[visibleIndex]->panel()->hide_by_close();
}

void DockPanelGroupLayout::buttonCloseClick()
{
    // hide_by_close goes through setVisible(false), which removes the tab.
    if (DockPanel* panel = currentPanel())
        panel->hide_by_close();
}

void DockPanelGroupLayout::buttonMinimizeClick(bool)
{
    // Bounds the group by the layout's maximum: the current contents' maximum plus the header, or
    // only the header height without a current panel.
    if (!visible_.isEmpty())
        group()->setMaximumSize(maximumSize());
}

void DockPanelGroupLayout::buttonMenuClick()
{
    DockPanel* panel = currentPanel();
    QMenu* menu = panel ? panel->menu() : nullptr;
    if (!menu)
        return;
    // Opens below the button's bottom-left corner, moved left or up to stay within the primary
    // screen's available area. A 200-pixel menu at x 1850 on a screen ending at 1919 moves to
    // start at 1720.
    const QPoint corner = menuButton_->pos() + QPoint(0, menuButton_->height());
    QRect geometry(menuButton_->parentWidget()->mapToGlobal(corner), menu->sizeHint());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    if (geometry.right() > screen.right())
        geometry.moveRight(screen.right());
    if (geometry.bottom() > screen.bottom())
        geometry.moveBottom(screen.bottom());
    menu->setGeometry(geometry);
    menu->popup(geometry.topLeft());
}

void DockPanelGroupLayout::buttonPinnedClick(bool checked)
{
    if (DockPanel* panel = currentPanel()) {
        panel->setPinned(checked);
        invalidate();
    }
}

// The header is as tall as the tab bar's hint, even while the bar is hidden; the buttons are
// squares of that size.
int DockPanelGroupLayout::headerHeight() const { return tabBar_->sizeHint().height(); }

QSize DockPanelGroupLayout::sizeHint() const
{
    const int header = headerHeight();
    QSize contents(0, 0);
    if (currentPanel())
        contents = visible_[current_]->sizeHint();
    // At least four header heights wide, room for the four buttons: a 24-pixel header and 50-pixel
    // contents give 96.
    return QSize(std::max(contents.width(), 4 * header), header + contents.height()).grownBy(contentsMargins());
}

QSize DockPanelGroupLayout::minimumSize() const
{
    const int header = headerHeight();
    QSize contents(0, 0);
    if (currentPanel())
        contents = visible_[current_]->minimumSize();
    return QSize(std::max(contents.width(), 4 * header), header + contents.height()).grownBy(contentsMargins());
}

QSize DockPanelGroupLayout::maximumSize() const
{
    // Sums in 64 bits capped at QWIDGETSIZE_MAX; with no current panel the width is unbounded and
    // the height is the header.
    const auto capped = [](long long n) { return static_cast<int>(std::min<long long>(n, QWIDGETSIZE_MAX)); };
    const QMargins m = contentsMargins();
    const QSize contents = currentPanel() ? visible_[current_]->maximumSize() : QSize(QWIDGETSIZE_MAX, 0);
    return QSize(capped(static_cast<long long>(contents.width()) + m.left() + m.right()),
                 capped(static_cast<long long>(contents.height()) + headerHeight() + m.top() + m.bottom()));
}

void DockPanelGroupLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QRect r = contentsRect();
    const int header = headerHeight();
    // Laid out right to left: with contents from 0 to 199 and a header of 24, close goes at 176,
    // pin at 152, menu at 128 and open at 104. That leaves the tab bar 104 pixels.
    QAbstractButton* const buttons[] = {closeButton_, pinButton_, menuButton_, openButton_};
    int right = r.right() + 1;
    for (QAbstractButton* button : buttons) {
        right -= header;
        button->setGeometry(right, r.top(), header, header);
    }
    tabBar_->setGeometry(r.left(), r.top(), std::max(0, right - r.left()), header);
    if (currentPanel()) {
        // The current contents fill the space below the header and are shown here, since panels
        // join hidden.
        visible_[current_]->setGeometry(QRect(r.left(), r.top() + header, r.width(), std::max(0, r.height() - header)));
        visible_[current_]->widget()->show();
    }
}

} // namespace Norvo::GUI
