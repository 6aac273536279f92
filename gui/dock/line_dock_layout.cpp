/*
 * Stacks the line's non-empty items at their clamped heights and scrolls them with a vertical bar
 * when they overflow. Each entry pairs an owned item with a pending scroll flag. onScrollGroup
 * sets that flag and invalidates, and the next setGeometry places the widgets, then clears the
 * flag and emits scrollToWidget to reach onScrollToWidget. Moving the bar invalidates too, so
 * every scroll goes through setGeometry.
 */
#include "line_dock_layout.h"

#include "gui/dock/docks.h"
#include "gui/dock/panel_group.h"

#include <QScrollBar>

#include <algorithm>

namespace Norvo::GUI {
namespace {

int itemHeight(const QLayoutItem* item)
{
    // The hint is held within the item's minimum and maximum: hint 50, minimum 80 and maximum 200
    // give 80.
    return std::clamp(item->sizeHint().height(), item->minimumSize().height(), item->maximumSize().height());
}

} // namespace

LineDockLayout::LineDockLayout(LineDock* line) : QLayout(line), scrollBar_(new QScrollBar(Qt::Vertical, line))
{
    setContentsMargins(0, 0, 0, 0);
    // No margins or spacing, so the summed item heights are the whole stack.
    setSpacing(0);
    scrollBar_->hide();
    connect(scrollBar_, &QScrollBar::valueChanged, this, &LineDockLayout::onValueChanged);
    connect(this, &LineDockLayout::scrollToWidget, this, &LineDockLayout::onScrollToWidget);
}

LineDockLayout::~LineDockLayout()
{
    for (const Entry& entry : entries_)
        delete entry.item;
}

void LineDockLayout::addItem(QLayoutItem* item)
{
    entries_.append({item, false});
    if (auto* group = qobject_cast<DockPanelGroup*>(item->widget())) {
        connect(group, &DockPanelGroup::currentChanged, this, &LineDockLayout::onChildGroupTabChanged);
        connect(group, &DockPanelGroup::scrollGroup, this, &LineDockLayout::onScrollGroup);
    }
    // Emitted on every add and take, so listeners can refit a floating dock to the new contents.
    emit FloatingDockAdjustSize();
}

int LineDockLayout::count() const { return entries_.size(); }

QLayoutItem* LineDockLayout::itemAt(int index) const
{
    return index >= 0 && index < entries_.size() ? entries_[index].item : nullptr;
}

QLayoutItem* LineDockLayout::takeAt(int index)
{
    if (index < 0 || index >= entries_.size())
        return nullptr;
    QLayoutItem* item = entries_.takeAt(index).item;
    // Drops every connection from the widget to this layout, undoing those made in addItem.
    if (QWidget* widget = item->widget())
        widget->disconnect(this);
    emit FloatingDockAdjustSize();
    return item;
}

bool LineDockLayout::hasNonEmptyItem() const
{
    return std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.item->isEmpty(); });
}

QSize LineDockLayout::sizeHint() const
{
    QSize hint(0, 0);
    for (const Entry& entry : entries_)
        if (!entry.item->isEmpty()) {
            hint.setWidth(std::max(hint.width(), entry.item->sizeHint().width()));
            hint.rheight() += itemHeight(entry.item);
        }
    const QMargins m = contentsMargins();
    return hint.grownBy(m);
}

// Only the largest minimum counts, not the sum, because the rest can scroll; the bar's width is
// added so it fits beside the items.
QSize LineDockLayout::minimumSize() const
{
    QSize minimum(0, 0);
    for (const Entry& entry : entries_)
        if (!entry.item->isEmpty())
            minimum = minimum.expandedTo(entry.item->minimumSize());
    minimum.rwidth() += scrollBar_->sizeHint().width();
    return minimum.grownBy(contentsMargins());
}

void LineDockLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QRect r = contentsRect();
    int total = 0;
    for (const Entry& entry : entries_)
        if (!entry.item->isEmpty())
            total += itemHeight(entry.item);
    // Example: 700 pixels of items in a 500-pixel line give a range of 0 to 200 and a page of 500.
    const bool scrolled = total > r.height();
    const int barWidth = scrolled ? scrollBar_->sizeHint().width() : 0;
    {
        // Blocked so that setRange clamping the value does not call onValueChanged and invalidate
        // in the middle of the layout; the offset is read from the clamped value instead.
        const QSignalBlocker blocker(scrollBar_);
        scrollBar_->setRange(0, scrolled ? total - r.height() : 0);
        scrollBar_->setPageStep(r.height());
    }
    offset_ = -scrollBar_->value();
    if (scrolled) {
        // Placed at the right edge; right() is inclusive, hence the +1.
        scrollBar_->setGeometry(r.right() - barWidth + 1, r.top(), barWidth, r.height());
        scrollBar_->show();
        scrollBar_->raise();
    } else {
        scrollBar_->hide();
    }
    int y = r.top() + offset_;
    for (const Entry& entry : entries_) {
        if (entry.item->isEmpty())
            continue;
        const int h = itemHeight(entry.item);
        // Widgets go where the scrolling puts them, above the line's top
        // too (a widget item would keep them inside their parent).
        const QRect place(r.left(), y, r.width() - barWidth, h);
        if (QWidget* widget = entry.item->widget())
            widget->setGeometry(place);
        else
            entry.item->setGeometry(place);
        y += h;
    }
    for (Entry& entry : entries_)
        if (entry.scrollTo) {
            // Cleared before the emit: the scroll it starts lays out again, and that second layout
            // must not scroll a second time.
            entry.scrollTo = false;
            if (entry.item->widget())
                emit scrollToWidget(entry.item->widget());
        }
}

void LineDockLayout::onValueChanged(int value)
{
    offset_ = -value;
    invalidate();
}

void LineDockLayout::onShowScrollBar() { invalidate(); }

void LineDockLayout::onChildGroupTabChanged(int)
{
    if (const auto* widget = qobject_cast<const QWidget*>(sender()))
        onScrollToWidget(widget);
}

void LineDockLayout::onScrollToWidget(const QWidget* widget)
{
    const int value = scrollBar_->value();
    const int page = scrollBar_->pageStep();
    const int a = scrollBar_->geometry().top();
    const QRect g = widget->geometry();
    // Positions are taken relative to the bar's top, which is the line's content top. Example:
    // with a page of 500 and a widget at 600 to 699, the bottom of 700 exceeds the page, so the
    // value grows by 200. A widget taller than the page is aligned by its top.
    const int top = g.top() - a;
    const int bottom = g.bottom() - a + 1;
    if (top >= 0 && bottom <= page)
        return;
    if (page >= g.height()) {
        if (top < 0)
            scrollBar_->setValue(value + top);
        if (bottom > page)
            scrollBar_->setValue(value + bottom - page);
    } else {
        scrollBar_->setValue(value + top);
    }
}

void LineDockLayout::onScrollGroup()
{
    const auto* group = qobject_cast<const DockPanelGroup*>(sender());
    // Nothing is done unless the items overflow and the sender is a panel group.
    if (!scrollBar_->isVisible() || !group)
        return;
    for (Entry& entry : entries_)
        if (!entry.item->isEmpty() && entry.item->widget() == group) {
            entry.scrollTo = true;
            break;
        }
    invalidate();
}

} // namespace Norvo::GUI
