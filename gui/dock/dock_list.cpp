#include "dock_list.h"

#include "gui/dock/panel_group.h"

#include <algorithm>
#include <vector>

namespace Norvo::GUI {
namespace {

// Search order: lines and floating docks first, then panel groups, then
// the other docks.
int rankOf(const BaseDock* dock)
{
    if (qobject_cast<const LineDock*>(dock))
        return 1;
    if (qobject_cast<const DockPanelGroup*>(dock))
        return 10;
    return 100;
}

// The dragged dock is the dock itself or one of its parents up to its
// window: a dock cannot receive itself.
bool liesInside(const QWidget* dock, const QWidget* dragged)
{
    for (const QWidget* w = dock; w; w = w->parentWidget()) {
        if (w == dragged)
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}

void hideIndicator(DockZoneIndicator* indicator)
{
    indicator->setVisible(false);
    indicator->setGeometry(QRect());
    indicator->update();
}

} // namespace

DockList& DockList::instance()
{
    static DockList list;
    return list;
}

void DockList::addDock(BaseDock* dock)
{
    if (dock && std::find(docks_.begin(), docks_.end(), dock) == docks_.end())
        docks_.push_back(dock);
}

void DockList::removeDock(BaseDock* dock)
{
    docks_.remove(dock);
    if (target_ && target_->first == dock)
        target_.reset();
}

DockTarget DockList::findTarget(QPoint cursorPos, FloatingDock* dragged, fDockType dockType, fDockArea areas) const
{
    std::vector<BaseDock*> ranked(docks_.begin(), docks_.end());
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const BaseDock* a, const BaseDock* b) { return rankOf(a) < rankOf(b); });
    for (BaseDock* dock : ranked) {
        if (!dock->acceptsAreas(areas) || !(dock->dockTypes() & dockType)
            || (dock->window()->windowState() & Qt::WindowMinimized))
            continue;
        if (dragged && liesInside(dock, dragged))
            continue;
        if (PDockOptions options = dock->dockOptionsAt(cursorPos, areas, dragged))
            return std::make_shared<std::pair<BaseDock*, PDockOptions>>(dock, std::move(options));
    }
    return nullptr;
}

void DockList::hideTargetIndicator()
{
    if (target_)
        hideIndicator(target_->first->zoneIndicator());
}

void DockList::updateDockZone(QPoint cusorPos, fDockType dockType, fDockArea areas)
{
    auto* dragged = qobject_cast<FloatingDock*>(sender());
    hideTargetIndicator();
    target_ = findTarget(cusorPos, dragged, dockType, areas);
    if (!target_)
        return;
    DockZoneIndicator* indicator = target_->first->zoneIndicator();
    const QRect zone = target_->second->zoneRect;
    indicator->setGeometry(zone);
    indicator->setPaintRect(QRect(0, 0, zone.width(), zone.height()));
    if (zone.isValid()) {
        indicator->show();
        indicator->raise();
        indicator->update();
    }
}

void DockList::comeToMe()
{
    if (target_) {
        // The dock may take the dragged one out of the registry or end the
        // target; keep the pair alive for the call.
        const DockTarget target = target_;
        target->first->takeDock(sender(), PDockOptions(target->second));
        if (target_)
            hideTargetIndicator();
    }
    target_.reset();
}

} // namespace Norvo::GUI
