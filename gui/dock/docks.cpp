/*
 * Gives the dock base classes their default behaviour and fits the floating dock to its contents.
 * Each BaseDock owns a hidden zone indicator and leaves DockList when destroyed, and by default
 * accepts nothing. A LineDock gets its LineDockLayout in its constructor, and FloatingDock sizes
 * itself from that layout.
 */
#include "docks.h"

#include "gui/dock/dock_list.h"
#include "gui/dock/line_dock_layout.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace Norvo::GUI {
namespace {

constexpr int maxWidgetSize = QWIDGETSIZE_MAX;

// Adds in 64 bits and caps at QWIDGETSIZE_MAX, so margins added to an unbounded maximum stay
// unbounded instead of overflowing: 4 + QWIDGETSIZE_MAX gives QWIDGETSIZE_MAX.
int cappedSum(int a, int b) { return static_cast<int>(std::min<long long>(static_cast<long long>(a) + b, maxWidgetSize)); }

// The screen under the widget's top-left corner; for a widget off every
// screen, its window's screen, else the primary one.
QScreen* screenOf(const QWidget* widget)
{
    if (QScreen* screen = QGuiApplication::screenAt(widget->mapToGlobal(QPoint(0, 0))))
        return screen;
    if (const QWindow* window = widget->window()->windowHandle(); window && window->screen())
        return window->screen();
    return QGuiApplication::primaryScreen();
}

} // namespace

DockZoneIndicator::DockZoneIndicator(QWidget* parent) : QWidget(parent) {}

BaseDock::BaseDock(QWidget* parent) : QWidget(parent), zoneIndicator_(new DockZoneIndicator(this))
{
    zoneIndicator_->hide();
}

BaseDock::~BaseDock() { DockList::instance().removeDock(this); }

bool BaseDock::acceptsAreas(fDockArea) const { return false; }

int BaseDock::dockTypes() const { return 0; }

PDockOptions BaseDock::dockOptionsAt(QPoint, fDockArea, FloatingDock*) { return nullptr; }

void BaseDock::takeDock(QObject*, PDockOptions) {}

LineDock::LineDock(QWidget* parent) : BaseDock(parent) { new LineDockLayout(this); }

LineDockLayout* LineDock::lineLayout() const { return qobject_cast<LineDockLayout*>(layout()); }

FloatingDock::FloatingDock(QWidget* parent) : LineDock(parent) {}

void FloatingDock::adjustSize()
{
    const QLayout* line = layout();
    if (!isVisible() || !line)
        return;
    const QMargins m = contentsMargins();
    const int horizontal = m.left() + m.right();
    const int vertical = m.top() + m.bottom();
    const QSize minimum(cappedSum(horizontal, line->minimumSize().width()),
                        cappedSum(vertical, line->minimumSize().height()));
    // Raised to the minimum where needed, so the maximum set next is never below the minimum.
    const QSize maximum(std::max(minimum.width(), cappedSum(horizontal, line->maximumSize().width())),
                        std::max(minimum.height(), cappedSum(vertical, line->maximumSize().height())));
    setMinimumSize(minimum);
    setMaximumSize(maximum);
    const int screenHeight = screenOf(this)->geometry().height();
    // Example: a 1000-pixel screen caps the hint at 900, and the clamp below then lets a 950-pixel
    // minimum win over that cap.
    int h = std::min(9 * screenHeight / 10, cappedSum(vertical, line->sizeHint().height()));
    h = std::min(std::max(h, minimum.height()), maximum.height());
    // The width stays as it is, only held within the minimum and maximum.
    const int w = std::min(std::max(width(), minimum.width()), maximum.width());
    if (w >= 0 && h >= 0)
        resize(w, h);
}

void FloatingDock::onParentStateChanged(Qt::WindowStates states)
{
    const LineDockLayout* line = lineLayout();
    setVisible(!(states & Qt::WindowMinimized) && line && line->hasNonEmptyItem());
}

} // namespace Norvo::GUI
