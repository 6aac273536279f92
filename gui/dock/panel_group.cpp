/*
 * Implements the panel group widget, its blink, the layout item of a panel and the panel's shown
 * state. A DockPanel reports each change to its group's DockPanelGroupLayout: joining, dying,
 * showing and hiding. The layout then decides the tabs, the current panel and whether the group
 * shows. The group only installs that layout, starts hidden and repaints its header for a blink.
 */
#include "panel_group.h"

#include <QAction>
#include <QTabBar>
#include <QVariantAnimation>

namespace Norvo::GUI {

DockPanelGroup::DockPanelGroup(QWidget* parent) : BaseDock(parent)
{
    new DockPanelGroupLayout(this);
    // Shown by its first shown panel.
    hide();
}

DockPanelGroupLayout* DockPanelGroup::panelLayout() const { return qobject_cast<DockPanelGroupLayout*>(layout()); }

void DockPanelGroup::setBlinkAnimation(QVariantAnimation* animation)
{
    On_BlickColorFinished();
    blink_ = animation;
    if (!animation)
        return;
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { On_BlickColorChanged(value.value<QColor>()); });
    connect(animation, &QVariantAnimation::finished, this, &DockPanelGroup::On_BlickColorFinished);
}

void DockPanelGroup::On_BlickColorFinished()
{
    if (!blink_)
        return;
    QVariantAnimation* animation = blink_;
    // Every connection from the old animation is cut, so a late value cannot repaint. deleteLater
    // is used because this may run inside the animation's own finished signal.
    disconnect(animation, nullptr, this, nullptr);
    animation->deleteLater();
    blink_ = nullptr;
    // A blink ended from elsewhere, such as by a new blink or a hidden panel, repaints to clear
    // its colour.
    if (sender() != animation)
        update();
}

void DockPanelGroup::On_BlickColorChanged(QColor value)
{
    if (!isVisible())
        return;
    blinkColor_ = value;
    if (const DockPanelGroupLayout* panels = panelLayout())
        update(QRect(QPoint(1, 1), QPoint(width() - 2, panels->tabBar()->sizeHint().height() - 2)));
    else
        update(rect());
}

DockPanelItem::DockPanelItem(DockPanel* panel) : panel_(panel), widget_(panel->widget()) {}

QWidget* DockPanelItem::widget() { return widget_; }

QSize DockPanelItem::sizeHint() const
{
    const QWidget* w = widget_;
    // The maximum wins over the minimum: hint 300x50, minimum 100x80 and maximum 250x400 give
    // 250x80.
    return w ? w->sizeHint().expandedTo(w->minimumSize()).boundedTo(w->maximumSize()) : QSize(0, 0);
}

QSize DockPanelItem::minimumSize() const
{
    const QWidget* w = widget_;
    return w ? w->minimumSize() : QSize(0, 0);
}

QSize DockPanelItem::maximumSize() const
{
    const QWidget* w = widget_;
    return w ? w->maximumSize() : QSize(0, 0);
}

Qt::Orientations DockPanelItem::expandingDirections() const { return Qt::Horizontal | Qt::Vertical; }

void DockPanelItem::setGeometry(const QRect& rect)
{
    geometry_ = rect;
    if (widget_)
        widget_->setGeometry(rect);
}

QRect DockPanelItem::geometry() const { return geometry_; }

// Follows the panel's shown flag, not the widget's visibility, since the contents of a non-current
// panel stay hidden.
bool DockPanelItem::isEmpty() const { return !panel_->isVisible(); }

DockPanel::DockPanel(DockPanelGroup* group, QWidget* contents, const QString& title, const QIcon& icon)
    : QObject(group), contents_(contents), group_(group), action_(new QAction(title, this)), icon_(icon)
{
    action_->setCheckable(true);
    if (contents && group) {
        contents->setParent(group);
        contents->hide();
    }
    if (DockPanelGroupLayout* panels = groupLayout())
        panels->addPanel(this);
}

DockPanel::~DockPanel()
{
    if (DockPanelGroupLayout* panels = groupLayout())
        panels->forgetPanel(this);
}

DockPanelGroupLayout* DockPanel::groupLayout() const { return group_ ? group_->panelLayout() : nullptr; }

void DockPanel::setVisible(bool visible)
{
    // The group's visibility is compared too. Showing an already shown panel in a hidden group
    // therefore still runs insertVisiblePanel, which decides again whether the group shows.
    if (visible_ == visible && (!group_ || group_->isVisible() == visible))
        return;
    visible_ = visible;
    action_->setChecked(visible);
    DockPanelGroupLayout* panels = groupLayout();
    if (!visible) {
        if (group_)
            group_->On_BlickColorFinished();
        if (panels)
            panels->removeVisiblePanel(this);
    } else if (contents_ && panels) {
        panels->insertVisiblePanel(this);
    }
}

void DockPanel::show()
{
    if (visible_ && (!group_ || group_->isVisible()))
        return;
    visible_ = true;
    action_->setChecked(true);
    if (DockPanelGroupLayout* panels = groupLayout(); contents_ && panels)
        panels->insertVisiblePanel(this);
}

void DockPanel::hide() { setVisible(false); }

void DockPanel::hide_by_close()
{
    setVisible(false);
    emit hidden_by_close();
}

void DockPanel::setPinned(bool pinned) { pinned_ = pinned; }

} // namespace Norvo::GUI
