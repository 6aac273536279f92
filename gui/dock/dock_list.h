#pragma once
// The registry of the docks of the process: it finds the dock zone under the
// cursor while a floating dock is dragged, shows that dock's zone indicator,
// and hands the dock over to it when it is dropped.

#include "gui/dock/docks.h"

#include <QObject>

#include <list>

namespace Norvo::GUI {

class DockList : public QObject {
    Q_OBJECT
public:
    // The one registry of the process.
    static DockList& instance();

    // Registers a dock (once); the concrete docks register themselves.
    void addDock(BaseDock* dock);
    // Forgets a dock, and the current target when it is that dock's.
    void removeDock(BaseDock* dock);
    const std::list<BaseDock*>& docks() const { return docks_; }

    // The dock and zone where the dragged dock would land now; null when
    // none.
    DockTarget target() const { return target_; }

    // The first registered dock, in rank order (lines and floating docks,
    // then panel groups, then the others), that takes this type in these
    // areas, is not minimised, is not the dragged dock nor lies inside it,
    // and has a drop zone under the cursor. Null when none has.
    DockTarget findTarget(QPoint cursorPos, FloatingDock* dragged, fDockType dockType, fDockArea areas) const;

public slots:
    // The dragged floating dock (the sender) was dropped: the target dock
    // takes it.
    void comeToMe();
    // The dragged floating dock (the sender) moved: the zone under the cursor
    // becomes the target and its indicator is shown.
    void updateDockZone(QPoint cusorPos, fDockType dockType, fDockArea areas);

private:
    DockList() = default;
    void hideTargetIndicator();

    std::list<BaseDock*> docks_;
    DockTarget target_;
};

} // namespace Norvo::GUI
