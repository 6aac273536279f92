// The Modern look's drawing of the library's own complex controls: dock
// separators, dock-area and floating-dock frames, roll-up headers, colour
// pairs, a colour-component slider and a range slider.

#include "gui/dock/main_window_item.h"
#include "gui/modern/controls.h"
#include "gui/modern/paint.h"
#include "gui/scale.h"
#include "gui/style_factory.h"
#include "gui/style_options.h"

#include <QPainterPath>

namespace Norvo::Style::Modern {
namespace {

using R = ExtendedRole;
using S = QStyle;

// K(n): n at the application style's scale, rounded half away from zero.
int K(double n) { return roundScaled(n, currentStyleScale()); }

// The dock item at `index` of a list, when there is one and it shows.
GUI::MainWindowItem* dockItem(const QList<QLayoutItem*>& items, int index)
{
    // An index past the end yields null, so one loop index can walk lists of different lengths.
    if (index >= items.size())
        return nullptr;
    // Layout items that are not MainWindowItems, and empty ones, are skipped.
    auto* item = dynamic_cast<GUI::MainWindowItem*>(items.at(index));
    return item && !item->isEmpty() ? item : nullptr;
}

// Walks index i across all four separator lists at once. For each shown dock item it draws a
// Midlight line on every side whose contents margin is positive, along the item's stored
// rectangle.
void drawDockSeparators(const Call& c)
{
    const auto* option = qstyleoption_cast<const DockSeparatorOption*>(c.option);
    if (!option)
        return;
    c.painter->setPen(c.color(QPalette::Active, QPalette::Midlight));
    const auto margins = [](GUI::MainWindowItem* item) { return item->widget()->contentsMargins(); };
    // The loop runs only as far as the leftRightItems count; entries of the other lists beyond
    // that index are not visited.
    for (int i = 0; i < option->leftRightItems.size(); ++i) {
        if (auto* item = dockItem(option->leftRightItems, i)) {
            const QRect s = item->storedRect();
            // Outer vertical lines start one pixel above the item and end at its bottom.
            if (margins(item).left() > 0)
                c.painter->drawLine(s.left(), s.top() - 1, s.left(), s.bottom());
            if (margins(item).right() > 0)
                c.painter->drawLine(s.right(), s.top() - 1, s.right(), s.bottom());
        }
        if (auto* item = dockItem(option->leftRightInnerItems, i)) {
            const QRect s = item->storedRect();
            // Inner left lines stop one pixel above the bottom, and inner right lines run one
            // pixel below it.
            if (margins(item).left() > 0)
                c.painter->drawLine(s.left(), s.top() - 1, s.left(), s.bottom() - 1);
            if (margins(item).right() > 0)
                c.painter->drawLine(s.right(), s.top() - 1, s.right(), s.bottom() + 1);
        }
        // Outer and inner top/bottom items are drawn alike: full-width lines on their top and
        // bottom edges.
        for (const auto* list : {&option->topBottomItems, &option->topBottomInnerItems})
            if (auto* item = dockItem(*list, i)) {
                const QRect s = item->storedRect();
                if (margins(item).top() > 0)
                    c.painter->drawLine(s.left(), s.top(), s.right(), s.top());
                if (margins(item).bottom() > 0)
                    c.painter->drawLine(s.left(), s.bottom(), s.right(), s.bottom());
            }
    }
}

// Draws in painter coordinates from 0, with w and h as the rect's right and bottom. Side docks get
// a bottom line, optional side edges, and a line under the tab rect when it is valid. Top and
// bottom docks get both sides plus optional top and bottom lines.
void drawDockAreaFrame(const Call& c)
{
    const auto* option = qstyleoption_cast<const DockAreaFrameOption*>(c.option);
    if (!option)
        return;
    c.painter->setPen(c.color(QPalette::Active, QPalette::Midlight));
    const int w = c.rect().right(), h = c.rect().bottom();
    switch (option->area) {
    case Qt::LeftDockWidgetArea:
    case Qt::RightDockWidgetArea:
        c.painter->drawLine(0, h, w, h);
        if (option->leftEdge > 0)
            c.painter->drawLine(0, 0, 0, h);
        if (option->rightEdge > 0)
            c.painter->drawLine(w, 0, w, h);
        if (option->tabRect.isValid())
            c.painter->drawLine(option->tabRect.bottomLeft(), option->tabRect.bottomRight());
        break;
    case Qt::TopDockWidgetArea:
    case Qt::BottomDockWidgetArea:
        // Side lines of top and bottom docks start at y -4, above the painter origin.
        c.painter->drawLine(0, -4, 0, h);
        c.painter->drawLine(w, -4, w, h);
        if (option->topEdge > 0)
            c.painter->drawLine(0, 0, w, 0);
        if (option->bottomEdge > 0)
            c.painter->drawLine(0, h, w, h);
        break;
    // Any other area gets only its two side lines.
    default:
        c.painter->drawLine(0, 0, 0, h);
        c.painter->drawLine(w, 0, w, h);
        break;
    }
}

// Fills the four corner squares with the frame colour first, then draws a Window-filled rounded
// rectangle outlined in that colour over them. The rounded-off corners thus show the frame colour
// and not what lies behind. The corner size k is K(8), 12 pixels at scale 1.5.
void drawFloatingDockFrame(const Call& c)
{
    // Any complex option of version 1 or later is accepted; no concrete option type is checked.
    if (c.option->type < QStyleOption::SO_Complex || c.option->version < 1)
        return;
    const QRect& r = c.rect();
    const QColor frame = Call::appExt(R::FloatingDockFrameColor);
    const int k = K(8);
    for (const QRect& corner : {QRect(QPoint(r.left(), r.top()), QPoint(r.left() + k, r.top() + k)),
                                QRect(QPoint(r.right() - k, r.top()), QPoint(r.right(), r.top() + k)),
                                QRect(QPoint(r.left(), r.bottom() - k), QPoint(r.left() + k, r.bottom())),
                                QRect(QPoint(r.right() - k, r.bottom() - k), QPoint(r.right(), r.bottom()))})
        c.painter->fillRect(corner, frame);
    c.painter->setPen(frame);
    c.painter->setBrush(c.color(QPalette::Window));
    c.painter->setRenderHint(QPainter::Antialiasing, true);
    // The half-pixel offset and one-pixel-smaller size keep the antialiased outline inside the
    // rect.
    c.painter->drawRoundedRect(QRectF(r.x() + 0.5, r.y() + 0.5, r.width() - 1, r.height() - 1), k, k);
}

void drawRollupHeader(const Call& c)
{
    const auto* header = qstyleoption_cast<const RollupHeaderOption*>(c.option);
    if (!header)
        return;
    // Drawn from the option's corner.
    c.painter->translate(c.rect().topLeft());
    // After the translation, w and h describe the header in local coordinates starting at 0,0.
    const int w = c.rect().width(), h = c.rect().height();
    const QRect strip(QPoint(0, 0), QPoint(w - 1, header->headerHeight - 1));
    const QColor colour = header->hasColour ? header->colour : c.color(QPalette::Active, QPalette::Window);
    // The clip is the strip widened by one pixel left, right and up. The body is either the whole
    // rect grown half a pixel or the strip extended down by k, so within the clip only the top
    // corners show as round.
    if (header->rounded) {
        const int k = K(8);
        c.painter->save();
        c.painter->setRenderHint(QPainter::Antialiasing, true);
        c.painter->setClipRect(strip.adjusted(-1, -1, 1, 0));
        c.painter->setPen(c.ext(R::FloatingDockFrameColor));
        c.painter->setBrush(colour);
        const QRectF body = header->wholeRect ? QRectF(-0.5, -0.5, w + 1, h + 1)
                                              : QRectF(strip).adjusted(0, 0, 0, k);
        c.painter->drawRoundedRect(body, k, k);
        c.painter->restore();
    } else {
        c.painter->fillRect(strip, colour);
    }
    c.painter->setPen(Call::appExt(R::TabLineHighlight, c.color(QPalette::Dark)));
    // The dividing line sits two pixels above the bottom of the header strip.
    c.painter->drawLine(0, header->headerHeight - 2, w - 1, header->headerHeight - 2);
    // The bottom line closes the body and is left out when the rounded body covers the whole rect.
    if (header->bottomLine && !header->wholeRect) {
        c.painter->setPen(c.color(QPalette::Active, QPalette::Midlight));
        c.painter->drawLine(0, h - 1, w - 1, h - 1);
    }
    // Only the value 1 draws the title, in bold WindowText, inset 11 pixels from both sides and
    // ending 3 pixels above the strip's bottom.
    if (header->boldTitle == 1) {
        QFont bold = c.painter->font();
        bold.setWeight(75);
        c.painter->setFont(bold);
        c.painter->setPen(c.color(QPalette::WindowText));
        c.painter->drawText(QRect(QPoint(11, 0), QPoint(w - 11, header->headerHeight - 3)),
                            Qt::AlignLeft | Qt::AlignVCenter, header->title);
    }
}

// A rounded swatch with a two-pixel focus frame around it.
void drawFocusAround(const Call& c, const QRect& swatch, double radius)
{
    // The 2-pixel pen on a rect grown by 1, with radius plus 1, draws a ring just outside the
    // swatch's edge.
    c.painter->setBrush(Qt::NoBrush);
    c.painter->setPen(QPen(c.ext(R::OnKeyBoardFocusColor), 2));
    c.painter->drawRoundedRect(QRectF(swatch).adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
}

// Takes its rectangles from custom sub-elements: 1 to 4 for the large pair, 6 to 9 for the small.
// It draws the back swatch, then the front swatch over it, then the white and black squares. With
// focus, each part gets a focus frame.
void drawColourPair(const Call& c, int large)
{
    const auto* pair = qstyleoption_cast<const ColourPairOption*>(c.option);
    if (!pair)
        return;
    const auto element = [&](int n) {
        return c.style.subElementRect(S::SubElement(S::SE_CustomBase + n), pair, c.widget);
    };
    const QRect back = element(large ? 2 : 7), front = element(large ? 1 : 6);
    const QRect white = element(large ? 4 : 9), black = element(large ? 3 : 8);
    const bool focus = c.has(S::State_HasFocus);
    const double radius = c.S(2);
    c.painter->setRenderHint(QPainter::Antialiasing, true);

    QPainterPath backPath;
    backPath.addRoundedRect(QRectF(back), radius, radius);
    c.painter->fillPath(backPath, pair->background);
    // The back swatch's outline uses whatever pen the painter has on entry; a WindowBase line then
    // runs one pixel inside it.
    c.painter->strokePath(backPath, c.painter->pen());
    c.painter->setPen(Call::appExt(R::WindowBase));
    c.painter->setBrush(Qt::NoBrush);
    c.painter->drawRoundedRect(QRectF(back).adjusted(1, 1, -1, -1), radius, radius);
    if (focus)
        drawFocusAround(c, back, radius);

    // The front swatch gets a cosmetic black line one pixel outside and a white stroke on its own
    // edge, so it stands out on any background colour.
    QPen outer(Qt::black);
    outer.setCosmetic(true);
    c.painter->setPen(outer);
    c.painter->setBrush(Qt::NoBrush);
    c.painter->drawRoundedRect(QRectF(front).adjusted(-1, -1, 1, 1), radius, radius);
    QPainterPath frontPath;
    frontPath.addRoundedRect(QRectF(front), radius, radius);
    c.painter->fillPath(frontPath, pair->foreground);
    c.painter->strokePath(frontPath, QPen(Qt::white));
    if (focus)
        drawFocusAround(c, front, radius);
    // Antialiasing is switched off so the small squares keep sharp one-pixel edges.
    c.painter->setRenderHint(QPainter::Antialiasing, false);

    c.painter->setPen(Qt::black);
    c.painter->setBrush(Qt::white);
    c.painter->drawRect(white);
    c.painter->setPen(Qt::white);
    c.painter->setBrush(Qt::black);
    c.painter->drawRect(black);
    // With focus, the two squares are merged into one path so a single outline surrounds both.
    if (focus) {
        QPainterPath squares;
        squares.addRect(QRectF(white));
        squares.addRect(QRectF(black));
        c.painter->strokePath(squares.simplified(),
                              QPen(c.ext(R::OnKeyBoardFocusColor), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
}

void drawColourPairLarge(const Call& c) { drawColourPair(c, true); }
void drawColourPairSmall(const Call& c) { drawColourPair(c, false); }

// Fills a bar inset by the handle's half size at each end, outlines it in dark grey, and draws a
// white triangular handle below it at the handle position.
void drawColourComponentSlider(const Call& c)
{
    const auto* slider = qstyleoption_cast<const ColourComponentSliderOption*>(c.option);
    if (!slider)
        return;
    const QRect area = c.widget ? c.widget->contentsRect() : c.rect();
    const int t = c.style.pixelMetric(S::PM_SliderControlThickness, slider, c.widget);
    const int half = slider->handleHalfSize;
    // For example, an area from 0 to 199 with half 5 and thickness 20 gives a bar from x 5 to 194
    // and from y 1 to 10.
    const QRect bar(QPoint(area.left() + half, 1), QPoint(area.right() - half, t / 2));
    c.painter->fillRect(bar, slider->barBrush);
    c.painter->setPen(Qt::darkGray);
    c.painter->setBrush(Qt::NoBrush);
    c.painter->drawRect(bar.adjusted(-1, -1, 0, 0));
    // The scale is truncated, so y0 is 0 at scale 1 or 1.5 and -1 at scale 2.
    const int y0 = 1 - static_cast<int>(currentStyleScale());
    const int x = slider->handlePosition;
    // The tip points up at the handle's centre; with half 5 and y0 0 it sits at y 9 and the base
    // spans x to x+10 at y 17.
    const QPointF triangle[3] = {QPointF(x + half, y0 + 2 * half - 1), QPointF(x, y0 + 3 * half + 2),
                                 QPointF(x + 2 * half, y0 + 3 * half + 2)};
    c.painter->setRenderHint(QPainter::Antialiasing, true);
    c.painter->setBrush(Qt::white);
    c.painter->setPen(QPen(Call::appExt(R::RGBSliderHandleColor), 1.1));
    c.painter->drawPolygon(triangle, 3);
}

// Fills a vertically centred track, then the selected range over it, then the left and right half
// handles at the range ends. A fully transparent brush in the option means the default colour is
// used.
void drawRangeSlider(const Call& c)
{
    const auto* slider = qstyleoption_cast<const RangeSliderOption*>(c.option);
    if (!slider)
        return;
    const QRect& r = c.rect();
    // The thickness is custom pixel metric 28 multiplied by the style scale and truncated.
    const int t = static_cast<int>(c.style.pixelMetric(S::PixelMetric(S::PM_CustomBase + 28), slider, c.widget) *
                                   c.scale());
    // For example, a 20-pixel-high rect with thickness 4 puts the track 8 pixels down, covering
    // rows 8 to 11.
    const int top = r.top() + (r.height() - t) / 2;
    const QRect track(QPoint(r.left(), top), QPoint(r.right(), top + t - 1));
    const bool clearTrack = slider->track.color().alpha() == 0;
    c.painter->fillRect(track, clearTrack ? QBrush(c.ext(R::WindowBase).darker(120)) : slider->track);
    QColor range = Call::appExt(R::DualSliderMiddleArea);
    // Hover lightens the range by 20%, or by 30% while pressed; pressing without hover changes
    // nothing.
    if (slider->hovered)
        range = range.lighter(slider->pressed ? 130 : 120);
    c.painter->setPen(Qt::NoPen);
    c.painter->setBrush(slider->range.color().alpha() == 0 ? QBrush(range) : slider->range);
    // Range start and end are offsets from the rect's left, and both end columns are included.
    c.painter->drawRect(QRect(QPoint(r.left() + slider->rangeStart, top), QPoint(r.left() + slider->rangeEnd, top + t - 1)));
    // Under the Modern style the left handle moves one pixel right; the right handle is always
    // placed one pixel past the range end minus its offset.
    const int nudge = isModernStyle() ? 1 : 0;
    drawSliderHalfHandle(c.painter,
                         QRect(r.left() + slider->rangeStart - slider->leftHandleOffset + nudge, r.top(),
                               slider->handleWidth, r.height()),
                         true);
    drawSliderHalfHandle(c.painter,
                         QRect(r.left() + slider->rangeEnd - slider->rightHandleOffset + 1, r.top(),
                               slider->handleWidth, r.height()),
                         false);
}

} // namespace

// The control id is compared as unsigned against the custom control values; any other value
// returns null.
ElementPainter customComplexPainter(int control)
{
    switch (static_cast<unsigned>(control)) {
    case DockSeparators: return drawDockSeparators;
    case DockAreaFrame: return drawDockAreaFrame;
    case FloatingDockFrame: return drawFloatingDockFrame;
    case RollupHeader: return drawRollupHeader;
    case ColourPairLarge: return drawColourPairLarge;
    case ColourPairSmall: return drawColourPairSmall;
    case ColourComponentSlider: return drawColourComponentSlider;
    case RangeSlider: return drawRangeSlider;
    default: return nullptr;
    }
}

} // namespace Norvo::Style::Modern
