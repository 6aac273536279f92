// The shadowed look's drawing of the library's own complex controls: dock
// separators and dock-area frames, the floating-dock frame, the roll-up
// header and the range slider.

#include "gui/dock/main_window_item.h"
#include "gui/modern_dark_shadow/complex.h"
#include "gui/paint_helpers.h"
#include "gui/scale.h"
#include "gui/style_factory.h"
#include "gui/style_options.h"

#include <QPainterPath>

#include <cmath>

namespace Norvo::Style::Shadow {
namespace {

using Modern::Call;
using R = ExtendedRole;

// The laid-out main-window item at `index` of a list; null past the list's
// end, for another kind of item, or for an empty one.
const GUI::MainWindowItem* itemAt(const QList<QLayoutItem*>& items, int index)
{
    // A negative index is not checked; this bound lets drawDockSeparators ask shorter lists for
    // indices they lack.
    if (index >= items.size())
        return nullptr;
    const auto* item = dynamic_cast<const GUI::MainWindowItem*>(items[index]);
    return item && !item->isEmpty() ? item : nullptr;
}

// The contents margins of the item's widget, or zero margins without a widget; the separator code
// draws a line on each side whose margin is positive.
QMargins marginsOf(const GUI::MainWindowItem* item)
{
    const QWidget* widget = const_cast<GUI::MainWindowItem*>(item)->widget();
    return widget ? widget->contentsMargins() : QMargins();
}

void drawHorizontalSeparators(QPainter* painter, const GUI::MainWindowItem* item)
{
    if (!item)
        return;
    const QRect r = item->storedRect();
    const QMargins m = marginsOf(item);
    if (m.top() > 0)
        painter->drawLine(r.left(), r.top(), r.right(), r.top());
    if (m.bottom() > 0)
        painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
}

// Walks the four item lists by the indices of leftRightItems, so entries of the other lists past
// its length are never drawn. Left and right items get a vertical line on each side with a
// positive margin, inner left-right items one on their left edge, and top-bottom items horizontal
// lines.
void drawDockSeparators(const Call& c)
{
    const auto* docks = qstyleoption_cast<const DockSeparatorOption*>(c.option);
    if (!docks)
        return;
    c.painter->setPen(c.color(QPalette::Midlight));
    for (int i = 0; i < docks->leftRightItems.size(); ++i) {
        if (const GUI::MainWindowItem* item = itemAt(docks->leftRightItems, i)) {
            const QRect r = item->storedRect();
            const QMargins m = marginsOf(item);
            // Vertical lines start one row above the item's rectangle; the inner items' lines also
            // run one row below it.
            if (m.left() > 0)
                c.painter->drawLine(r.left(), r.top() - 1, r.left(), r.bottom());
            if (m.right() > 0)
                c.painter->drawLine(r.right(), r.top() - 1, r.right(), r.bottom());
        }
        if (const GUI::MainWindowItem* item = itemAt(docks->leftRightInnerItems, i)) {
            const QRect r = item->storedRect();
            c.painter->drawLine(r.left(), r.top() - 1, r.left(), r.bottom() + 1);
        }
        drawHorizontalSeparators(c.painter, itemAt(docks->topBottomItems, i));
        drawHorizontalSeparators(c.painter, itemAt(docks->topBottomInnerItems, i));
    }
}

// With a widget, fills all but its first and last columns in the tab background colour, then draws
// Midlight lines by dock area: left and right areas get a bottom line, sides where the edge values
// are positive and a line under a valid tab rectangle; top and bottom areas get both sides from
// four rows above the top plus top and bottom lines by their edges; any other area gets both sides
// only.
void drawDockAreaFrame(const Call& c)
{
    const auto* frame = qstyleoption_cast<const DockAreaFrameOption*>(c.option);
    if (!frame)
        return;
    if (c.widget) {
        c.painter->setPen(Qt::NoPen);
        c.painter->fillRect(QRect(QPoint(1, 0), QPoint(c.widget->width() - 2, c.widget->height() - 1)),
                            c.ext(R::TabRealBackgroundColor));
    }
    c.painter->setPen(c.color(QPalette::Midlight));
    const int w = c.rect().right();
    const int h = c.rect().bottom();
    const auto sides = [&](int top) {
        c.painter->drawLine(0, top, 0, h);
        c.painter->drawLine(w, top, w, h);
    };
    if (frame->area == Qt::LeftDockWidgetArea || frame->area == Qt::RightDockWidgetArea) {
        c.painter->drawLine(0, h, w, h);
        if (frame->leftEdge > 0)
            c.painter->drawLine(0, 0, 0, h);
        if (frame->rightEdge > 0)
            c.painter->drawLine(w, 0, w, h);
        if (frame->tabRect.isValid())
            c.painter->drawLine(frame->tabRect.bottomLeft(), frame->tabRect.bottomRight());
    } else if (frame->area == Qt::TopDockWidgetArea || frame->area == Qt::BottomDockWidgetArea) {
        sides(-4);
        if (frame->topEdge > 0)
            c.painter->drawLine(0, 0, w, 0);
        if (frame->bottomEdge > 0)
            c.painter->drawLine(0, h, w, h);
    } else {
        sides(0);
    }
}

// Needs a complex option of version 1 or later. The rounded path is drawn twice: first aliased
// with pen and fill, then antialiased as an outline only, which smooths the edge over the aliased
// fill. The radius is frameCornerRadius, 9 at scale 1.
void drawFloatingDockFrame(const Call& c)
{
    if (c.option->type < QStyleOption::SO_Complex || c.option->version < 1)
        return;
    const double k = currentStyleScale();
    const double radius = frameCornerRadius();
    const QRect& r = c.rect();
    QPainterPath path;
    path.addRoundedRect(QRectF(r.x() + 0.5, r.y() + 0.5, r.width() - 1, r.height() - 1), radius, radius);
    const QPen pen(c.ext(R::FloatingDockFrameColor));
    c.painter->setPen(pen);
    c.painter->setBrush(c.ext(R::TabRealBackgroundColor));
    c.painter->drawPath(path);
    c.painter->setRenderHint(QPainter::Antialiasing, true);
    c.painter->setBrush(Qt::NoBrush);
    c.painter->drawPath(path);
    // A widget whose LUT property is true gets a band in the tab background colour across the top,
    // inside the 1-pixel frame, ending at row truncScaled(27, k) - 2, with a line in the frame pen
    // along its last row.
    if (c.widget && c.widget->property("LUT") == QVariant(true)) {
        const QRect band(QPoint(1, 1), QPoint(r.right() - r.left() - 1, truncScaled(27, k) - 2));
        c.painter->fillRect(band, c.ext(R::TabBackgroundColor));
        // Through the middle of the band's last row: sharp although
        // antialiased.
        const double y = band.bottom() + 0.5;
        c.painter->drawLine(QPointF(band.left(), y), QPointF(band.right() + 1, y));
    }
    c.painter->setPen(pen);
}

// Fills the header strip of headerHeight rows, draws a Midlight separator at row height - 2 and,
// only when boldTitle is exactly 1, the title in bold from x = 11.
void drawRollupHeader(const Call& c)
{
    const auto* header = qstyleoption_cast<const RollupHeaderOption*>(c.option);
    if (!header)
        return;
    const QRect& r = c.rect();
    const int width = r.right() - r.left();
    const int height = header->headerHeight;
    const QColor strip = c.ext(R::TabBackgroundColor);
    // The rounded shape is clipped below row height - 3; unless wholeRect is set it is made radius
    // rows taller, so its lower corners fall under the clip and only the top corners show. Example
    // at scale 1 with height 30: the clip ends at row 27 and the shape is 37 tall with corner
    // radius 9, its lower corners starting at 27.5.
    if (header->rounded) {
        const double radius = std::lround(8 * currentStyleScale());
        c.painter->setRenderHint(QPainter::Antialiasing, true);
        c.painter->setClipRect(QRect(QPoint(-1, -1), QPoint(width + 1, height - 3)));
        c.painter->setPen(c.ext(R::FloatingDockFrameColor));
        c.painter->setBrush(strip);
        const double tall = header->wholeRect ? height - 1 : height - 1 + radius;
        c.painter->drawRoundedRect(QRectF(-0.5, -0.5, width + 2, tall), radius + 1, radius + 1);
        c.painter->setClipping(false);
        c.painter->setRenderHint(QPainter::Antialiasing, false);
    } else {
        c.painter->fillRect(QRect(QPoint(0, 0), QPoint(width, height - 3)), strip);
    }
    c.painter->setPen(c.color(QPalette::Active, QPalette::Midlight));
    c.painter->drawLine(0, height - 2, r.right(), height - 2);
    if (header->bottomLine && !header->wholeRect)
        c.painter->drawLine(0, r.bottom(), r.right(), r.bottom());
    if (header->boldTitle == 1) {
        QFont font = c.painter->font();
        font.setWeight(QFont::Bold);
        c.painter->setFont(font);
        c.painter->setPen(c.color(QPalette::WindowText));
        c.painter->drawText(QRect(QPoint(11, 0), QPoint(width - 10, height - 5)), Qt::AlignLeft | Qt::AlignVCenter,
                            header->title);
    }
}

// The left or right half of the disc inscribed in `rect`, in the
// application style's slider handle colours.
void drawHalfHandle(QPainter* painter, const QRect& rect, bool left)
{
    painter->setPen(Call::appExt(R::SliderHandleFrameColor));
    painter->setBrush(Call::appExt(R::SliderHandleColor));
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QRectF box(rect);
    // The path starts at the box centre and arcs from the top, 180 degrees anticlockwise for the
    // left half or clockwise for the right; closing it returns to the centre, so the flat side is
    // the vertical diameter.
    QPainterPath path(box.center());
    path.arcTo(box, 90, left ? 180 : -180);
    path.closeSubpath();
    painter->drawPath(path);
}

// Draws an outlined track, the selected range band over it and a half-disc handle at each end of
// the range. The track height t is custom metric 28 times the call's scale; a transparent brush in
// the option stands for the look's own colour, for track and range alike.
void drawRangeSlider(const Call& c)
{
    const auto* slider = qstyleoption_cast<const RangeSliderOption*>(c.option);
    if (!slider)
        return;
    const QRect& r = c.rect();
    const double k = currentStyleScale();
    const int t = static_cast<int>(c.style.pixelMetric(QStyle::PixelMetric(QStyle::PM_CustomBase + 28)) * c.scale());
    const int thickness = c.style.pixelMetric(QStyle::PM_SliderThickness);
    const QColor midlight = c.color(QPalette::Active, QPalette::Midlight);

    c.painter->setRenderHint(QPainter::Antialiasing, true);
    const double radius = std::lround(3 * k);
    QPainterPath track;
    // The track is t + 1 tall, centred on the slider thickness with integer division. Example with
    // thickness 15 and t = 4: it starts (15 - 4) / 2 - 1 = 4 rows below the top.
    track.addRoundedRect(QRectF(r.left(), r.top() + (thickness - t) / 2 - 1, r.width(), t + 1), radius, radius);
    c.painter->setPen(midlight);
    c.painter->setBrush(Qt::NoBrush);
    c.painter->drawPath(track);
    const bool clearTrack = slider->track.color() == QColor(Qt::transparent);
    c.painter->fillPath(track, clearTrack ? QBrush(c.ext(R::SliderRightColor)) : slider->track);
    c.painter->setRenderHint(QPainter::Antialiasing, false);

    QColor middle = Call::appExt(R::DualSliderMiddleArea);
    // Hovering lightens the middle area by 20 %, or by 30 % while pressed.
    if (slider->hovered)
        middle = middle.lighter(slider->pressed ? 130 : 120);
    const QBrush range = slider->range.color() == QColor(Qt::transparent) ? QBrush(middle) : slider->range;
    const QRect band(QPoint(r.left() + slider->rangeStart, r.top() + (r.height() - t) / 2),
                     QPoint(r.left() + slider->rangeEnd, r.top() + (r.height() - t) / 2 + t - 1));
    c.painter->setPen(midlight);
    c.painter->setBrush(Qt::NoBrush);
    c.painter->drawRect(band);
    c.painter->fillRect(band, range);

    // Each handle stands at its range end shifted back by its offset; the left one moves a further
    // pixel right under the Modern style, the right one always does.
    const int leftX = r.left() + slider->rangeStart - slider->leftHandleOffset + (isModernStyle() ? 1 : 0);
    const int rightX = r.left() + slider->rangeEnd - slider->rightHandleOffset + 1;
    drawHalfHandle(c.painter, QRect(leftX, r.top(), slider->handleWidth, r.height()), true);
    drawHalfHandle(c.painter, QRect(rightX, r.top(), slider->handleWidth, r.height()), false);
}

} // namespace

// Example: k = 1 gives round(9) = 9, k = 1.5 gives round(13) = 13, k = 2 gives 17.
int frameCornerRadius() { return static_cast<int>(std::lround(8 * currentStyleScale() + 1)); }

// A null result tells the caller this look has no painter for the control.
ComplexPainter customComplexPainter(QStyle::ComplexControl control)
{
    switch (static_cast<unsigned>(control)) {
    case DockSeparators: return drawDockSeparators;
    case DockAreaFrame: return drawDockAreaFrame;
    case FloatingDockFrame: return drawFloatingDockFrame;
    case RollupHeader: return drawRollupHeader;
    case RangeSlider: return drawRangeSlider;
    default: return nullptr;
    }
}

} // namespace Norvo::Style::Shadow
