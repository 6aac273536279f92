// The larger custom complex controls of the classic family: dock
// separators, the roll-up header, the colour pair, the colour-component
// slider and the range slider.

#include "gui/dock/main_window_item.h"
#include "gui/norvo/complex_parts.h"
#include "gui/norvo/look.h"
#include "gui/style_factory.h"
#include "gui/style_options.h"

#include <QPolygon>

namespace Norvo::Style {

using namespace Look;

namespace {

// Returns the i-th entry as a dock item only when the index is in range and the entry is a
// non-empty MainWindowItem. Indexes past the end, other layout item types and empty items all give
// null, so callers can index shorter lists with a shared counter.
GUI::MainWindowItem* shownItem(const QList<QLayoutItem*>& items, int i)
{
    if (i >= items.size())
        return nullptr;
    auto* item = dynamic_cast<GUI::MainWindowItem*>(items.at(i));
    return item && !item->isEmpty() ? item : nullptr;
}

// Separator lines along a dock item's stored rectangle: the two long edges,
// and the short ones on the sides where its widget keeps a margin.
void separatorLines(QPainter* painter, GUI::MainWindowItem* item, bool leftRight)
{
    const QRect r = item->storedRect();
    // Without a widget the margins are all zero, so only the two long edges are drawn.
    const QMargins margins = item->widget() ? item->widget()->contentsMargins() : QMargins();
    const QLine top(r.topLeft(), r.topRight()), bottom(r.bottomLeft(), r.bottomRight());
    const QLine left(r.topLeft(), r.bottomLeft()), right(r.topRight(), r.bottomRight());
    // In left/right mode the top and bottom edges are always drawn, and a side edge only where the
    // widget keeps a positive margin on that side; top/bottom mode swaps the two roles.
    if (leftRight) {
        painter->drawLine(top);
        painter->drawLine(bottom);
        if (margins.left() > 0)
            painter->drawLine(left);
        if (margins.right() > 0)
            painter->drawLine(right);
    } else {
        painter->drawLine(left);
        painter->drawLine(right);
        if (margins.top() > 0)
            painter->drawLine(top);
        if (margins.bottom() > 0)
            painter->drawLine(bottom);
    }
}

} // namespace

// All four item lists are drawn with one active Midlight pen. An option of another type draws
// nothing.
void dockSeparators(const Complex& c)
{
    const auto* docks = qstyleoption_cast<const DockSeparatorOption*>(c.option);
    if (!docks)
        return;
    const PainterStateSaver saver(c.painter, false);
    c.painter->setPen(docks->palette.color(QPalette::Active, QPalette::Midlight));
    // The shared index runs only up to the length of leftRightItems. For any shorter list,
    // shownItem gives null past its end. Entries of a longer list beyond that count are not
    // visited.
    for (int i = 0; i < docks->leftRightItems.size(); ++i) {
        for (const QList<QLayoutItem*>* list : {&docks->leftRightItems, &docks->leftRightInnerItems})
            if (auto* item = shownItem(*list, i))
                separatorLines(c.painter, item, true);
        for (const QList<QLayoutItem*>* list : {&docks->topBottomItems, &docks->topBottomInnerItems})
            if (auto* item = shownItem(*list, i))
                separatorLines(c.painter, item, false);
    }
}

void rollupHeader(const Complex& c)
{
    const auto* header = qstyleoption_cast<const RollupHeaderOption*>(c.option);
    if (!header)
        return;
    const PainterStateSaver saver(c.painter, true);
    const QPalette& palette = header->palette;
    const QRect& r = header->rect;
    // w is the right edge coordinate and width is right minus left, so a rect from x 0 to 199
    // gives 199 for both. h is the header band's height, not the rect's.
    const int w = r.right(), h = header->headerHeight, width = r.right() - r.left();
    const QColor midlight = palette.color(QPalette::Active, QPalette::Midlight);
    c.painter->setPen(midlight);
    c.painter->drawLine(0, 0, w, 0);
    // The band between the top line and the separator at h - 2 uses the option's colour when
    // hasColour is set, and otherwise the active window colour.
    c.painter->fillRect(edges(0, 1, width, h - 2),
                        header->hasColour ? header->colour : palette.color(QPalette::Active, QPalette::Window));
    c.painter->setPen(extendedColor(ExtendedRole::TabLineHighlight, palette.color(QPalette::Dark)));
    c.painter->drawLine(0, h - 2, w, h - 2);
    c.painter->setPen(midlight);
    // The bottom line of the whole rect is drawn only when wholeRect is false.
    if (!header->wholeRect)
        c.painter->drawLine(0, r.bottom(), w, r.bottom());
    // The title appears only when boldTitle is exactly 1. It is drawn bold in the window-text
    // colour, inset 11 pixels from the left and centred vertically in the band.
    if (header->boldTitle == 1) {
        QFont bold = c.painter->font();
        bold.setWeight(QFont::Bold);
        c.painter->setFont(bold);
        c.painter->setPen(palette.color(QPalette::WindowText));
        c.style.proxy()->drawItemText(c.painter, edges(11, 0, width - 10, h - 2), Qt::AlignLeft | Qt::AlignVCenter,
                                      palette, true, header->title);
    }
}

// Background and foreground squares with two small black-and-white ones;
// the rectangles are the custom sub-elements, first the background's.
void colourPair(const Complex& c, unsigned control)
{
    const auto* pair = qstyleoption_cast<const ColourPairOption*>(c.option);
    if (!pair)
        return;
    // Each row holds four sub-element offsets from SE_CustomBase, in the order background,
    // foreground, third, fourth. ColourPairLarge uses the first row and every other control value
    // uses the second.
    const int numbers[2][4] = {{2, 1, 4, 3}, {7, 6, 9, 8}};
    const int* n = numbers[control == ColourPairLarge ? 0 : 1];
    const auto rect = [&](int i) {
        // Every rectangle comes from the proxy's subElementRect, so the geometry is defined with
        // the sub-elements and this painting only follows it.
        return c.style.proxy()->subElementRect(QStyle::SubElement(QStyle::SE_CustomBase + n[i]), pair, c.widget);
    };
    const PainterStateSaver saver(c.painter, true);
    QPainter* p = c.painter;
    const QRect back = rect(0), front = rect(1), third = rect(2), fourth = rect(3);
    p->fillRect(back, pair->background);
    p->setBrush(Qt::NoBrush);
    drawOutline(p, back);
    p->setPen(extendedColor(ExtendedRole::WindowBase, QColor()));
    // A second outline in the window-base colour, one pixel inside the first, separates the border
    // from the background fill.
    drawOutline(p, back.adjusted(1, 1, -1, -1));

    p->setPen(QPen(Qt::black, 0));
    // The foreground square gets a black outline one pixel outside it, then a white outline on its
    // own edge filled with the foreground brush, which sets it off from the background square
    // beneath.
    drawOutline(p, front.adjusted(-1, -1, 1, 1));
    p->setPen(Qt::white);
    p->setBrush(pair->foreground);
    drawOutline(p, front);

    // The two small squares are drawn as inverses of each other: black pen on white, then white
    // pen on black.
    p->setPen(Qt::black);
    p->setBrush(Qt::white);
    drawOutline(p, third);
    p->setPen(Qt::white);
    p->setBrush(Qt::black);
    drawOutline(p, fourth);
}

void colourComponentSlider(const Complex& c)
{
    const auto* slider = qstyleoption_cast<const ColourComponentSliderOption*>(c.option);
    // A widget is required because the bar geometry comes from the widget's contentsRect rather
    // than the option rect.
    if (!slider || !c.widget)
        return;
    const PainterStateSaver saver(c.painter, true);
    QPainter* p = c.painter;
    const int thickness = c.style.proxy()->pixelMetric(QStyle::PM_SliderControlThickness, slider, c.widget);
    const QRect r = c.widget->contentsRect();
    const int i = slider->handleHalfSize;
    // The bar is centred vertically. With a contents height of 20 and a thickness of 6, top is 7
    // and the bar covers rows 7 to 12.
    const int top = (r.height() - thickness) / 2;
    // The bar is inset by the handle's half size at both ends. A handle whose box starts at the
    // contents' left edge therefore has its centre on the bar's first column.
    const QRect bar = edges(r.left() + i, top, r.right() - i, top + thickness - 1);
    p->fillRect(bar, slider->barBrush);
    p->setPen(Qt::darkGray);
    p->setBrush(Qt::NoBrush);
    // Growing only the top-left by one pixel makes the one-pixel outline surround the fill on all
    // four sides, since drawRect also reaches one past the right and bottom.
    p->drawRect(bar.adjusted(-1, -1, 0, 0));

    const int x = slider->handlePosition, y = bar.top() - c.style.T(1);
    p->setPen(QPen(extendedColor(ExtendedRole::RGBSliderHandleColor, QColor()), 1.1));
    p->setBrush(Qt::white);
    p->setRenderHint(QPainter::Antialiasing, true);
    // The handle is a diamond in a 2i by 2i box whose left edge is handlePosition, starting T(1)
    // above the bar top. For example, i 5 and x 40 give points (45,y), (40,y+5), (45,y+10) and
    // (50,y+5).
    p->drawPolygon(QPolygon({QPoint(x + i, y), QPoint(x, y + i), QPoint(x + i, y + 2 * i), QPoint(x + 2 * i, y + i)}));
    p->setRenderHint(QPainter::Antialiasing, false);
}

namespace {

// A raised handle box with three grip lines.
void rangeHandle(const Complex& c, const QRect& box, bool enabled, bool hovered, bool pressed)
{
    const QPalette& palette = c.palette();
    // The button colour is lightened 120 when enabled and 105 when disabled. Hovered enabled
    // handles are lightened again, 110 or 120 while pressed; a press counts only while also
    // hovered.
    QColor fill = palette.color(QPalette::Button).lighter(enabled ? 120 : 105);
    if (enabled && hovered)
        fill = fill.lighter(pressed ? 120 : 110);
    c.painter->setPen(extendedColor(ExtendedRole::SliderFrame, palette.color(QPalette::Active, QPalette::Mid)));
    c.painter->setBrush(fill);
    drawOutline(c.painter, box);
    c.painter->setPen(palette.color(QPalette::Active, QPalette::Midlight));
    // x is the box's centre column plus one: a box from 10 to 29 gives (10 + 28) / 2 + 1 = 20.
    // Grip lines sit at x and d either side, inset a + 1 from top and bottom.
    const int x = (box.left() + box.right() - 1) / 2 + 1, d = c.style.T(2), a = c.style.T(0.5);
    for (int at : {x, x - d, x + d})
        c.painter->drawLine(at, box.top() + a + 1, at, box.bottom() - a - 1);
}

} // namespace

void rangeSlider(const Complex& c)
{
    const auto* range = qstyleoption_cast<const RangeSliderOption*>(c.option);
    // A widget is required because the handles take their enabled state from the widget, not from
    // the option state.
    if (!range || !c.widget)
        return;
    const PainterStateSaver saver(c.painter, false);
    const QRect& r = range->rect;
    const int g = range->grooveInset, m = range->middleAreaOffset;
    // The groove spans the full width minus one column and is inset grooveInset from top and
    // bottom.
    const QRect groove = edges(r.left(), r.top() + g, r.right() - 1, r.bottom() - g - 1);
    c.painter->setPen(range->palette.color(QPalette::Midlight));
    c.painter->setBrush(range->palette.brush(QPalette::Button));
    c.painter->drawRect(groove);

    // The middle area from rangeStart to rangeEnd is filled without a pen and shifted down by
    // middleAreaOffset. It is lightened 120 on hover and 130 when also pressed.
    QColor middle = extendedColor(ExtendedRole::DualSliderMiddleArea, range->palette.color(QPalette::Dark));
    if (range->hovered)
        middle = middle.lighter(range->pressed ? 130 : 120);
    c.painter->setPen(Qt::NoPen);
    c.painter->setBrush(middle);
    c.painter->drawRect(edges(r.left() + range->rangeStart, r.top() + g + m + 1, r.left() + range->rangeEnd - 1,
                              r.bottom() - g + m - 1));

    const int h = groove.height();
    const bool enabled = c.widget->isEnabled();
    // Each handle is placed at its range end minus its own offset, and both share the groove's top
    // and height. The first gains one pixel under the modern style; the second is always one pixel
    // right.
    const QRect first(r.left() + range->rangeStart + (isModernStyle() ? 1 : 0) - range->leftHandleOffset,
                      r.top() + g, range->handleWidth, h);
    const QRect second(r.left() + range->rangeEnd - range->rightHandleOffset + 1, r.top() + g, range->handleWidth, h);
    rangeHandle(c, first, enabled, range->firstHandleHovered, range->firstHandlePressed);
    rangeHandle(c, second, enabled, range->secondHandleHovered, range->secondHandlePressed);
}

} // namespace Norvo::Style
