#pragma once
// The docks of the docking-panel framework: the base every dock zone derives
// from (with the four operations the registry asks it), a line of panel
// groups, and a floating dock window that can be dragged onto dock zones.
//
// The framework defines the signals, slots and the registry's search; the
// concrete docks (what they accept, where their zones lie, how they take a
// dock) derive from these classes.

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <memory>
#include <utility>

namespace Norvo::GUI {

// Bit masks of dock types and dock areas, passed by value.
using fDockType = int;
using fDockArea = int;

// Where a dragged dock would land; the registry reads the rectangle of the
// zone indicator, the concrete docks keep what else they need.
struct DockOptions {
    virtual ~DockOptions() = default;
    QRect zoneRect;
};
using PDockOptions = std::shared_ptr<DockOptions>;

class BaseDock;
class FloatingDock;
class LineDockLayout;

// A dock and the zone under the cursor where it would take the dragged dock.
using DockTarget = std::shared_ptr<std::pair<BaseDock*, PDockOptions>>;

// The marker a dock shows over the zone where a dragged dock would land.
class DockZoneIndicator : public QWidget {
    Q_OBJECT
public:
    explicit DockZoneIndicator(QWidget* parent = nullptr);

    QRect paintRect() const { return paintRect_; }
    void setPaintRect(const QRect& rect) { paintRect_ = rect; }

private:
    QRect paintRect_;
};

class BaseDock : public QWidget {
    Q_OBJECT
public:
    explicit BaseDock(QWidget* parent = nullptr);
    // Leaves the registry, so that no search or drop reaches a dead dock.
    ~BaseDock() override;

    // The dock can take a dock in these areas. None by default.
    virtual bool acceptsAreas(fDockArea areas) const;
    // The dock types it accepts (a bit mask). None by default.
    virtual int dockTypes() const;
    // The drop zone under the cursor (global position) for the dragged
    // dock, or null.
    virtual PDockOptions dockOptionsAt(QPoint cursorPos, fDockArea areas, FloatingDock* dragged);
    // Docks the dragged dock with these options.
    virtual void takeDock(QObject* dragged, PDockOptions options);

    DockZoneIndicator* zoneIndicator() const { return zoneIndicator_; }

private:
    DockZoneIndicator* zoneIndicator_;
};

// A line of panel groups stacked one under the other, scrolled when they do
// not fit; its layout is a LineDockLayout.
class LineDock : public BaseDock {
    Q_OBJECT
public:
    explicit LineDock(QWidget* parent = nullptr);

    LineDockLayout* lineLayout() const;
};

class FloatingDock : public LineDock {
    Q_OBJECT
public:
    explicit FloatingDock(QWidget* parent = nullptr);

signals:
    // While dragged: the cursor's global position and what the dock is.
    void showDockZone(QPoint cursorPos, fDockType dockType, fDockArea areas);
    // Dropped.
    void takeMe();

public slots:
    // Fits the height to the contents, at most nine tenths of the screen,
    // within the minimum and maximum sizes of the layout. Only while shown.
    void adjustSize();
    // Shown unless the parent window is minimised or the line is empty.
    void onParentStateChanged(Qt::WindowStates states);
};

} // namespace Norvo::GUI
