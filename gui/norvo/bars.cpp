// Bars and handles of the classic family: tool-bar edge lines, scroll-bar
// buttons, pages and slider, splitter handles, header sections and tool-box
// tabs.

#include "gui/norvo/control_parts.h"
#include "gui/norvo/look.h"

namespace Norvo::Style {

using namespace Look;

// --- Tool bars ----------------------------------------------------------------

namespace {

// Four of the edges are a bar's outer rows and columns. The others (BelowTop, AboveBottom,
// RightOfLeft, LeftOfRight) are the row or column one pixel in from the edge named, so a rule can
// pair an outer line with an inner one.
enum class Edge { Top, BelowTop, Bottom, AboveBottom, Left, RightOfLeft, Right, LeftOfRight };

// One line of a rule: the edge it lies on, and whether it takes the dark shadow colour (true) or
// the light one (false).
struct EdgeLine {
    Edge edge;
    bool dark;
};

// A rule applies when the bar's dock area equals `area` and the bit of its position is set in
// `positions`. Its lines are then drawn in the listed order.
struct EdgeRule {
    Qt::ToolBarArea area;
    int positions;  // bits of QStyleOptionToolBar::ToolBarPosition
    std::initializer_list<EdgeLine> lines;
};

// Turns a position into a mask bit so that one rule can cover several positions. Beginning,
// Middle, End and OnlyOne become 1, 2, 4 and 8, so `End | OnlyOne` is 12.
constexpr int bit(QStyleOptionToolBar::ToolBarPosition position) { return 1 << position; }
constexpr int Beginning = bit(QStyleOptionToolBar::Beginning), Middle = bit(QStyleOptionToolBar::Middle),
              End = bit(QStyleOptionToolBar::End), OnlyOne = bit(QStyleOptionToolBar::OnlyOne);

// Which edges of a tool bar get a dark or a light line, by its dock area and
// its place in its line of tool bars.
const EdgeRule edgeRules[] = {
    {Qt::TopToolBarArea, End | OnlyOne, {{Edge::Bottom, false}, {Edge::AboveBottom, true}, {Edge::Top, false}}},
    {Qt::TopToolBarArea, Beginning | Middle, {{Edge::Bottom, true}, {Edge::Top, false}}},
    {Qt::BottomToolBarArea, Middle, {{Edge::Bottom, true}, {Edge::Top, false}}},
    {Qt::BottomToolBarArea, End, {{Edge::Bottom, true}, {Edge::Top, true}, {Edge::BelowTop, false}}},
    {Qt::BottomToolBarArea, Beginning | OnlyOne, {{Edge::AboveBottom, true}, {Edge::Bottom, false}, {Edge::Top, false}}},
    {Qt::LeftToolBarArea, Middle, {{Edge::Left, false}, {Edge::Right, true}}},
    {Qt::LeftToolBarArea, End, {{Edge::Left, false}, {Edge::LeftOfRight, true}, {Edge::Right, false}}},
    {Qt::LeftToolBarArea, Beginning | OnlyOne, {{Edge::Right, true}}},
    {Qt::RightToolBarArea, Middle, {{Edge::Right, true}, {Edge::Left, false}}},
    {Qt::RightToolBarArea, End, {{Edge::Right, true}, {Edge::Left, true}, {Edge::RightOfLeft, false}}},
    {Qt::RightToolBarArea, OnlyOne, {{Edge::Left, true}, {Edge::RightOfLeft, false}}},
    {Qt::RightToolBarArea, Beginning, {{Edge::Left, false}}},
};

// Maps an edge to a one-pixel line inside `r`, using QRect's inclusive right() and bottom(). For a
// bar 0..99 by 0..29, Bottom is row 29 and AboveBottom is row 28.
QLine edgeLine(const QRect& r, Edge edge)
{
    switch (edge) {
    case Edge::Top: return QLine(r.left(), r.top(), r.right(), r.top());
    case Edge::BelowTop: return QLine(r.left(), r.top() + 1, r.right(), r.top() + 1);
    case Edge::Bottom: return QLine(r.left(), r.bottom(), r.right(), r.bottom());
    case Edge::AboveBottom: return QLine(r.left(), r.bottom() - 1, r.right(), r.bottom() - 1);
    case Edge::Left: return QLine(r.left(), r.top(), r.left(), r.bottom());
    case Edge::RightOfLeft: return QLine(r.left() + 1, r.top(), r.left() + 1, r.bottom());
    case Edge::Right: return QLine(r.right(), r.top(), r.right(), r.bottom());
    case Edge::LeftOfRight: return QLine(r.right() - 1, r.top(), r.right() - 1, r.bottom());
    }
    // Reached only for a value outside the enum; the result is a null line.
    return QLine();
}

// A dark and a light frame inside the bar, open towards its dock edge.
void framedToolBar(const Control& c, const QStyleOptionToolBar* bar)
{
    // The clip keeps the strokes to the bar, so the sides that the adjustments below push outside
    // it are not painted. The saver puts the painter's state back when the function returns.
    const PainterStateSaver saver(c.painter, true);
    c.painter->setClipRect(bar->rect);
    QRect r = bar->rect;
    // A 1-pixel drawRect of a QRect strokes right()+1 and bottom()+1, so the -1 on the right or
    // bottom keeps that side inside the clip. A top moved up by one, or a bottom left as it is,
    // lands outside the clip. For a top-area bar the dark frame's top row is therefore cut off,
    // while the light inner frame's top falls on the bar's first row. For left and right areas the
    // dark frame is cut off at both top and bottom.
    switch (bar->toolBarArea) {
    case Qt::LeftToolBarArea:
    case Qt::RightToolBarArea: r.adjust(0, -1, -1, 0); break;
    case Qt::TopToolBarArea: r.adjust(0, -1, -1, -1); break;
    case Qt::BottomToolBarArea: r.adjust(0, 0, -1, 0); break;
    default: break;
    }
    c.painter->setPen(bar->palette.color(QPalette::Dark));
    c.painter->drawRect(r);
    c.painter->setPen(bar->palette.color(QPalette::Light));
    c.painter->drawRect(r.adjusted(1, 1, -1, -1));
}

} // namespace

// Three paths. The TopBar shape, or a line width of 0, draws nothing. The ToolBar shape gets the
// framed look. Every other bar gets edge lines from the rule table.
void toolBar(const Control& c)
{
    const auto* bar = qstyleoption_cast<const QStyleOptionToolBar*>(c.option);
    if (!bar)
        return;
    const Shape shape = widgetShape(c.widget);
    if (shape == Shape::TopBar || bar->lineWidth == 0)
        return;
    if (shape == Shape::ToolBar) {
        framedToolBar(c, bar);
        return;
    }
    // Dark lines come from backgroundShadow, and light lines are the window colour made 4%
    // brighter (factor 104).
    const QColor dark = backgroundShadow(bar->palette, c.widget);
    const QColor light = bar->palette.color(QPalette::Window).lighter(104);
    // The pen is saved and restored by hand here, because no state saver is used on this path.
    const QPen saved = c.painter->pen();
    // For each area the rules' position masks do not overlap, so at most one rule matches. An area
    // that is not in the table, such as a floating bar's, draws no lines.
    for (const EdgeRule& rule : edgeRules) {
        if (rule.area != bar->toolBarArea || !(rule.positions & bit(bar->positionOfLine)))
            continue;
        for (const EdgeLine& line : rule.lines) {
            c.painter->setPen(line.dark ? dark : light);
            // Lines are drawn on the bar's own rect with no clip, so each one lands exactly on the
            // row or column its edge names.
            c.painter->drawLine(edgeLine(bar->rect, line.edge));
        }
    }
    c.painter->setPen(saved);
}

// --- Scroll bars --------------------------------------------------------------

void scrollBarLine(QStyle::ControlElement element, const Control& c)
{
    // Draws one arrow button (CE_ScrollBarSubLine or CE_ScrollBarAddLine) as a framed box with an
    // arrow in the middle.
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(c.option);
    if (!bar)
        return;
    const PainterStateSaver saver(c.painter, false);
    const bool horizontal = bar->orientation == Qt::Horizontal;
    // Only a horizontal bar runs from right to left.
    const bool reversed = horizontal && bar->direction == Qt::RightToLeft;
    // The sub-line button is at the start unless the bar is reversed; `!=` works as an exclusive
    // or. In a right-to-left horizontal bar, SubLine gives true != true, which is false, so it is
    // drawn as the end button with a right arrow.
    const bool atStart = (element == QStyle::CE_ScrollBarSubLine) != reversed;
    const Shape shape = widgetShape(c.widget);
    const bool over = shape == Shape::ScrollOver;
    const QStyle::State state = bar->state;

    // Hovering an enabled button lightens the arrow by 10%, or by 20% when it is also sunken or
    // on.
    QColor arrow = ext(c.style, ExtendedRole::SliderArrow, bar->palette.color(QPalette::BrightText));
    if ((state & QStyle::State_MouseOver) && (state & QStyle::State_Enabled))
        arrow = arrow.lighter(state & (QStyle::State_Sunken | QStyle::State_On) ? 120 : 110);

    // `r` is the box to stroke. The end button starts one pixel earlier so that its border
    // overlaps the neighbouring part's. The far side is pulled in by one so the stroke stays
    // inside. With the ScrollOver shape the end button gives up one more pixel. Example: a
    // horizontal end button with o spanning x 100..115 gets r 99..113; its stroke covers 99..114,
    // and the clip drops column 99.
    const QRect& o = bar->rect;
    QRect r = o;
    if (horizontal)
        r.adjust(atStart ? 0 : -1, 0, atStart ? 0 : (over ? -2 : -1), -1);
    else
        r.adjust(0, atStart ? 0 : -1, -1, atStart ? 0 : (over ? -2 : -1));
    // In the ScrollOver shape, the last column (horizontal) or last row (vertical) that the end
    // button left free is painted in the window colour. In the example above, that is column 115.
    if (over && !atStart) {
        c.painter->setPen(QPen(bar->palette.color(QPalette::Window), 1));
        if (horizontal)
            c.painter->drawLine(o.right(), o.top(), o.right(), o.bottom());
        else
            c.painter->drawLine(o.left(), o.bottom(), o.right(), o.bottom());
    }
    c.painter->setPen(bar->palette.color(QPalette::Active, QPalette::Midlight));
    c.painter->setBrush(bar->palette.brush(QPalette::Window));
    // Clipping to the unadjusted rect drops the overlap pixel at the start, so the neighbour's
    // border shows there.
    c.painter->setClipRect(o);
    c.painter->drawRect(r);

    const bool mini = shape == Shape::ScrollMini;
    // Sizes by shape, each passed through T: ScrollMini gives tip 1 and count 2; otherwise the tip
    // is 2 and the count is 3 for ScrollMidi and 4 for the rest.
    const int tip = c.style.T(mini ? 1 : 2);
    const int count = c.style.T(mini ? 2 : shape == Shape::ScrollMidi ? 3 : 4);
    const int direction = horizontal ? (atStart ? ArrowLeft : ArrowRight) : (atStart ? ArrowUp : ArrowDown);
    c.painter->setPen(arrow);
    // The arrow is centred on the unadjusted rect, with integer midpoints that round down.
    drawArrowLines(c.painter, QPoint((o.left() + o.right()) / 2, (o.top() + o.bottom()) / 2), count, tip, direction);
}

// Draws a page area (the track on either side of the slider) as a window-coloured fill with a
// Midlight border.
void scrollBarPage(const Control& c)
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(c.option);
    if (!bar)
        return;
    const PainterStateSaver saver(c.painter, false);
    c.painter->setPen(bar->palette.color(QPalette::Active, QPalette::Midlight));
    c.painter->setBrush(bar->palette.brush(QPalette::Window));
    // Horizontally, the left side moves out by one and the right side stays, so its stroke falls
    // at right()+1; both are clipped. Only the top row and the bottom-1 row remain as the track's
    // long edges. Vertical pages keep only their left and right columns.
    QRect r = bar->rect;
    if (bar->orientation == Qt::Horizontal)
        r.adjust(-1, 0, 0, -1);
    else
        r.adjust(0, -1, -1, 0);
    c.painter->setClipRect(bar->rect);
    c.painter->drawRect(r);
}

// Draws the slider as a framed box with three grip lines across its middle. An invalid rect, such
// as one from a bar too short for a slider, draws nothing.
void scrollBarSlider(const Control& c)
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(c.option);
    if (!bar || !bar->rect.isValid())
        return;
    const PainterStateSaver saver(c.painter, false);
    const QStyle::State state = bar->state;
    const QColor frame = ext(c.style, ExtendedRole::SliderFrame, bar->palette.color(QPalette::Active, QPalette::Mid));
    QColor fill = bar->palette.color(QPalette::Button);
    if (state & QStyle::State_MouseOver)
        fill = fill.lighter(state & (QStyle::State_Sunken | QStyle::State_On) ? 120 : 110);
    const bool horizontal = bar->orientation == Qt::Horizontal;
    // The slider is inset by one pixel on its long sides, and its far ends are pulled in so that
    // the 1-pixel stroke stays within the rect.
    const QRect r = horizontal ? bar->rect.adjusted(0, 1, -1, -2) : bar->rect.adjusted(1, 0, -2, -1);

    const Shape shape = widgetShape(c.widget);
    // `g` is how far the grip lines stay from the slider's sides, chosen by shape: 0 for
    // ScrollMini, 1 for ScrollMidi and 2 otherwise, each through T. `d` is the spacing between the
    // three grip lines.
    const int g = c.style.T(shape == Shape::ScrollMini ? 0 : shape == Shape::ScrollMidi ? 1 : 2);
    const int d = c.style.T(2);
    c.painter->setPen(frame);
    c.painter->setBrush(fill);
    c.painter->drawRect(r);
    c.painter->setPen(bar->palette.color(QPalette::Active, QPalette::Midlight));
    if (horizontal) {
        // The grip lines sit at the centre + 1 and at d either side of it. With r.left 10, r.right
        // 40 and d 2, they fall at x = 26, 24 and 28.
        const int x = (r.left() + r.right()) / 2 + 1;
        for (int at : {x, x - d, x + d})
            c.painter->drawLine(at, r.top() + g + 1, at, r.bottom() - g);
    } else {
        const int y = (r.top() + r.bottom()) / 2 + 1;
        for (int at : {y, y - d, y + d})
            c.painter->drawLine(r.left() + g + 1, at, r.right() - g, at);
    }
}

// --- Splitters -----------------------------------------------------------------

namespace {

// Copies of the small handle tile two pixels apart along the strip.
void handleStrip(const Control& c, const QRect& strip, bool horizontal)
{
    // The tile is built from the shadow and light colours. If it cannot be made, the strip is left
    // empty.
    const QImage tile = handleTile("skin/toolbar-handle-simple.png", backgroundShadow(c.palette(), c.widget),
                                   c.palette().color(QPalette::Light));
    if (tile.isNull())
        return;
    if (horizontal) {
        // `k` tiles fit with a 2-pixel gap after each. A 30-pixel strip with a 3-pixel tile fits
        // 6, placed at offsets 0, 5, … 25. Any remainder is left blank.
        const int k = strip.height() / (tile.height() + 2);
        for (int i = 0; i < k; ++i)
            c.painter->drawImage(strip.left(), strip.top() + i * (tile.height() + 2), tile);
    } else {
        const int k = strip.width() / (tile.width() + 2);
        for (int i = 0; i < k; ++i)
            c.painter->drawImage(strip.left() + i * (tile.width() + 2), strip.top(), tile);
    }
}

} // namespace

// Draws a splitter handle: an optional hover fill plus a short dotted strip across its middle.
void splitter(const Control& c)
{
    const QStyle::State state = c.option->state;
    const QRect& r = c.rect();
    // Only an enabled handle under the mouse gets the fill. It uses Splitter1, or half-transparent
    // white when that is not set.
    if ((state & QStyle::State_Enabled) && (state & QStyle::State_MouseOver))
        c.painter->fillRect(r, ext(c.style, ExtendedRole::Splitter1, QColor(255, 255, 255, 128)));
    // For State_Horizontal the strip is 3 pixels wide and a third of the handle's height, centred.
    // For r spanning x 0..5 and y 0..89 it starts at x 2 and y 44 − 15 = 29, and is 30 rows tall.
    // The other orientation swaps the axes.
    if (state & QStyle::State_Horizontal)
        handleStrip(c, QRect(r.left() + (r.width() - 2) / 2, (r.top() + r.bottom()) / 2 - r.height() / 6, 3,
                             r.height() / 3),
                    true);
    else
        handleStrip(c, QRect((r.left() + r.right()) / 2 - r.width() / 6, r.top() + (r.height() - 2) / 2, r.width() / 3,
                             3),
                    false);
}

// --- Headers and tool boxes ----------------------------------------------------

void headerSection(const Control& c)
{
    const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(c.option);
    if (!header)
        return;
    const PainterStateSaver saver(c.painter, false);
    const QColor window = header->palette.color(QPalette::Window);
    // A section looks pressed only when it is both enabled and sunken.
    const bool down = (header->state & QStyle::State_Enabled) && (header->state & QStyle::State_Sunken);
    const QColor fill = down ? window.darker(110) : header->palette.color(QPalette::Button).lighter(104);
    // When pressed, the inner outline is darker than the fill (114 against 110). Otherwise it
    // equals the fill, so only the outer shadow frame shows.
    const QColor inner = down ? window.darker(114) : fill;
    const bool horizontal = header->orientation == Qt::Horizontal;
    // Horizontal sections that have neighbours start their frames g = 1 column earlier, and
    // vertical sections start v = 1 row earlier. A lone horizontal section is not shifted.
    const int g = horizontal && header->position != QStyleOptionHeader::OnlyOneSection ? 1 : 0;
    const int v = horizontal ? 0 : 1;
    const QRect& r = header->rect;
    c.painter->setPen(windowShadow(header->palette));
    c.painter->setBrush(Qt::NoBrush);
    c.painter->drawRect(edges(r.left() - g, r.top() - v, r.right() - 1, r.bottom() - 1));
    c.painter->setPen(inner);
    c.painter->setBrush(fill);
    c.painter->drawRect(edges(r.left() + 1 - g, r.top() + 1 - v, r.right() - 2, r.bottom() - 2));
}

// A slanted tab edge, drawn dark and again one pixel lower in Base.
void toolBoxTabShape(const Control& c)
{
    if (!qstyleoption_cast<const QStyleOptionToolBox*>(c.option))
        return;
    const PainterStateSaver saver(c.painter, false);
    const QRect& r = c.rect();
    // `d` is a tenth of the width and `g` is the height less 2. For a 100 × 20 rect at the origin,
    // left to right, this gives R(99,17), E(89,17), L(71,0) and M(0,0). The slant goes from
    // (88,17) to (71,0), 17 across by 17 down.
    const int d = r.width() / 10, g = r.height() - 2;
    const bool rightToLeft = c.option->direction == Qt::RightToLeft;
    const int sign = rightToLeft ? -1 : 1;
    const int outer = rightToLeft ? r.left() : r.right();
    const QPoint R(outer, r.bottom() - 2), E(outer - sign * d, r.bottom() - 2), L(outer - sign * (d + g), r.top()),
        M(rightToLeft ? r.right() : r.left(), r.top());
    // The second and third lines begin one pixel further in than the previous line's end, so the
    // points where the lines meet are not drawn twice.
    const QLine lines[] = {QLine(R, E), QLine(E - QPoint(sign, 0), L), QLine(L - QPoint(sign, 0), M)};
    c.painter->setPen(windowShadow(c.palette()));
    for (const QLine& line : lines)
        c.painter->drawLine(line);
    c.painter->setPen(c.palette().color(QPalette::Base));
    for (const QLine& line : lines)
        c.painter->drawLine(line.translated(0, 1));
}

} // namespace Norvo::Style
