// The Modern look's drawing of the library's own control elements: a tool
// panel, a card with a drop shadow, a colour swatch and a page tab.

#include "gui/modern/controls.h"
#include "gui/modern/paint.h"
#include "gui/paint_helpers.h"
#include "gui/scale.h"
#include "gui/style_options.h"

#include <QApplication>
#include <QPainterPath>

#include <cmath>

namespace Norvo::Style::Modern {
namespace {

using R = ExtendedRole;

// The custom control element numbers handled here, counted up from Qt's CE_CustomBase.
// customControlPainter compares an element against them as unsigned values.
enum CustomControl : unsigned {
    ToolPanel = QStyle::CE_CustomBase + 1,
    Card = QStyle::CE_CustomBase + 2,
    ColourSwatch = QStyle::CE_CustomBase + 3,
    PageTab = QStyle::CE_CustomBase + 4,
};

// The widget's palette, or the option's without a widget.
const QPalette& paletteOf(const Call& c) { return c.widget ? c.widget->palette() : c.option->palette; }

// Fills the panel with the active Window colour as a rounded rectangle. For a movable panel it
// then draws the tool-bar handle primitive into the rectangle the style gives for
// SE_ToolBarHandle. Nothing is drawn unless the option is a HandlePanelOption.
void drawToolPanel(const Call& c)
{
    const auto* panel = qstyleoption_cast<const HandlePanelOption*>(c.option);
    if (!panel)
        return;
    // The widget's contents rectangle is used ahead of the option's rectangle, so the widget's own
    // margins are left unpainted.
    const QRect area = c.widget ? c.widget->contentsRect() : c.rect();
    const QColor window = c.color(QPalette::Active, QPalette::Window);
    c.painter->setPen(window);
    c.painter->setBrush(window);
    c.painter->setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    // The bottom T(5) pixels of the area are left out of the fill. The corner radius of 4 is not
    // scaled.
    path.addRoundedRect(QRectF(area.x(), area.y(), area.width(), area.height() - c.T(5)), 4, 4);
    c.painter->drawPath(path);
    // Antialiasing is switched off again so the handle primitive starts from a non-antialiased
    // painter.
    c.painter->setRenderHint(QPainter::Antialiasing, false);
    if (!panel->movable)
        return;
    // The handle is drawn with a copy; the caller's option stays as it was.
    HandlePanelOption handle = *panel;
    const QRect rect = c.style.subElementRect(QStyle::SE_ToolBarHandle, panel, c.widget);
    // An invalid rectangle from the style means there is no handle area, so no handle is drawn.
    if (!rect.isValid())
        return;
    handle.rect = rect;
    c.style.drawPrimitive(QStyle::PE_IndicatorToolBarHandle, &handle, c.painter, c.widget);
}

// Draws a drop shadow and then a bordered rounded card over it, taking both colours from the
// application style's extended table rather than the drawing style's. The painter is taken to be
// in widget coordinates, with the card starting at 0,0.
void drawCard(const Call& c)
{
    // The card fills its widget; without one there is nothing to measure.
    if (!c.widget)
        return;
    const QSize size = c.widget->geometry().size();
    // The shadow rectangle is 4 px smaller in each direction than the widget. For a 100x60 widget
    // it is 96x56, and the card stroked at 0.5,0.5 with size 95x55 ends at 95.5,55.5, leaving the
    // right and bottom strip for the shadow.
    drawDropShadow(c.painter, QRect(0, 0, size.width() - 4, size.height() - 4), 4, 6, 0.3);
    c.painter->setPen(Call::appExt(R::WindowBorder));
    c.painter->setBrush(Call::appExt(R::ViewportBackground));
    c.painter->setRenderHint(QPainter::Antialiasing, true);
    c.painter->drawRoundedRect(QRectF(0.5, 0.5, size.width() - 5, size.height() - 5), 6, 6);
}

// Draws a colour swatch in one of two looks: a square with a Mid border and a separate outer
// frame, or a plain outline with the fill set inside it. If the option asks for focus, a dashed
// ring is drawn over either look.
void drawSwatch(const Call& c)
{
    const auto* swatch = qstyleoption_cast<const ColourSwatchOption*>(c.option);
    if (!swatch)
        return;
    const double k = currentStyleScale();
    // q is the scale rounded to a whole pen width. At k 1.5 it is 2, because lround rounds halves
    // away from zero; at k 1.25 it is 1.
    const int q = static_cast<int>(std::lround(k));
    const QRectF f(swatch->swatchRect);
    // Without a widget there is no way to tell that it is disabled, so the swatch is drawn as
    // enabled.
    const bool disabled = c.widget && !c.widget->isEnabled();
    const QPalette& palette = paletteOf(c);
    c.painter->setRenderHint(QPainter::Antialiasing, true);
    if (swatch->square) {
        // A disabled swatch shows the Window brush whatever its colour. An enabled one shows its
        // colour, or the style's empty pattern when no colour is set.
        const QBrush fill = disabled ? palette.brush(QPalette::Window)
                            : swatch->colourSet ? QBrush(swatch->colour)
                                                : QBrush(c.style.emptyPattern(0));
        c.painter->setBrush(fill);
        c.painter->setPen(QPen(palette.color(QPalette::Active, QPalette::Mid), q));
        c.painter->drawRoundedRect(f.adjusted(1.5 * q, 1.5 * q, -1.5 * q, -1.5 * q), 4 * k, 4 * k);
        const bool focus = swatch->state & QStyle::State_HasFocus;
        const double p = focus ? 2 : q;
        c.painter->setBrush(Qt::NoBrush);
        c.painter->setPen(QPen(focus ? c.ext(R::OnKeyBoardFocusColor) : c.ext(R::SpinBoxFrameColor), p));
        // The outer frame is inset by half its pen width so the stroke stays inside swatchRect.
        // Its radius is the inner radius plus p. At k 1 without focus, p is 1, so the inset is 0.5
        // and the radius 5, around the inner shape's radius 4 at an inset of 1.5.
        c.painter->drawRoundedRect(f.adjusted(p / 2, p / 2, -p / 2, -p / 2), 4 * k + p, 4 * k + p);
    } else {
        c.painter->setPen(QPen(disabled ? QColor(Qt::gray) : QColor(Qt::black), q));
        c.painter->setBrush(Qt::NoBrush);
        // The half-pen inset keeps the q-wide outline inside swatchRect. The fill inside it sits a
        // further 2 unscaled pixels in.
        const QRectF outline = f.adjusted(q / 2.0, q / 2.0, -q / 2.0, -q / 2.0);
        c.painter->drawRoundedRect(outline, 4 * k, 4 * k);
        c.painter->setBrush(disabled             ? palette.brush(QPalette::Window)
                            : swatch->colourSet ? QBrush(swatch->colour)
                                                : QBrush(Qt::gray, Qt::DiagCrossPattern));
        c.painter->drawRoundedRect(outline.adjusted(2, 2, -2, -2), 4 * k, 4 * k);
    }
    // The ring is stroked twice: solid white first, then the option's focus pen with its dash
    // offset. The white therefore shows in the gaps between dashes. At q 1 and k 1 the ring is
    // inset 2.5 with radius 3.
    if (swatch->focus) {
        const double inset = 2 * q + 0.5;
        const QRectF ring = f.adjusted(inset, inset, -inset, -inset);
        const double radius = 4 * k - (q / 2.0 + 0.5);
        c.painter->setBrush(Qt::NoBrush);
        c.painter->setPen(Qt::white);
        c.painter->drawRoundedRect(ring, radius, radius);
        QPen dashes = swatch->focusPen;
        dashes.setDashOffset(swatch->dashOffset);
        c.painter->setPen(dashes);
        c.painter->drawRoundedRect(ring, radius, radius);
    }
}

// Fills the tab with Window and then draws its text. A current tab gets a solid outline that is
// open at the bottom and has feet out to both edges. A hovered tab that is not current gets the
// same outline dashed. Every tab that is not current also gets a solid base line across its full
// width.
void drawPageTab(const Call& c)
{
    const auto* tab = qstyleoption_cast<const PageTabOption*>(c.option);
    if (!tab)
        return;
    const QPalette& palette = paletteOf(c);
    const QRect& r = c.rect();
    c.painter->fillRect(r, palette.color(QPalette::Window));
    const double k = currentStyleScale();
    const int q = static_cast<int>(std::lround(k));
    // a is half the pen width, so strokes fall inside the tab. b is how far the sides stand in
    // from the edges, and radius is the radius of the top corners. At k 1 these are 0.5, 1.5 and
    // 5.
    const double a = q / 2.0, b = 1.5 * q, radius = 5 * k;
    const double w = r.width(), h = r.height();
    QPen pen(c.ext(R::TabLineHighlight, palette.color(QPalette::Dark)), q, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    c.painter->setRenderHint(QPainter::Antialiasing, true);
    // The outline is built in tab-local coordinates. The translation is undone before the text,
    // because drawItemText is given r in the painter's original coordinates.
    c.painter->translate(r.topLeft());
    if (tab->current || tab->hover) {
        if (!tab->current)
            pen.setStyle(Qt::DashLine);
        QPainterPath outline(QPointF(a, h - a));
        outline.lineTo(b, h - a);
        outline.lineTo(b, radius + a);
        // The arc starts at 180° (the left point) and sweeps -90° clockwise to the top, joining
        // the left side to the top edge.
        outline.arcTo(QRectF(b, a, 2 * radius, 2 * radius), 180, -90);
        outline.lineTo(w - b - radius, a);
        outline.arcTo(QRectF(w - b - 2 * radius, a, 2 * radius, 2 * radius), 90, -90);
        outline.lineTo(w - b, h - a);
        outline.lineTo(w - a, h - a);
        c.painter->strokePath(outline, pen);
    }
    // The pen may have been set to dashes for hover, so it is set back to solid for the base line.
    if (!tab->current) {
        pen.setStyle(Qt::SolidLine);
        c.painter->setPen(pen);
        c.painter->drawLine(QPointF(a, h - a), QPointF(w - a, h - a));
    }
    c.painter->translate(-r.topLeft());
    QFont font = tab->font;
    // The current tab's caption is drawn heavier than the others.
    font.setWeight(tab->current ? 75 : 50);
    c.painter->setFont(font);
    QApplication::style()->drawItemText(c.painter, r, Qt::AlignCenter, palette, tab->textEnabled, tab->caption,
                                        QPalette::ButtonText);
}

} // namespace

// Returns the drawing function for one of the four custom controls, or null for any other element.
// Negative element numbers become large unsigned values and also give null.
ElementPainter customControlPainter(int element)
{
    switch (static_cast<unsigned>(element)) {
    case ToolPanel: return drawToolPanel;
    case Card: return drawCard;
    case ColourSwatch: return drawSwatch;
    case PageTab: return drawPageTab;
    default: return nullptr;
    }
}

} // namespace Norvo::Style::Modern
