// The custom control elements of the classic family (CE_CustomBase + n):
// the tool-bar handle panel, the popup frame, the colour swatch, the page
// tab, the colour box and the rounded frame.

#include "gui/norvo/control_parts.h"
#include "gui/norvo/look.h"
#include "gui/scale.h"
#include "gui/style_options.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainterPath>

namespace Norvo::Style {

using namespace Look;

// Fills the whole panel with the active window brush. Only for a movable panel whose proxy gives a
// valid handle rect does it then draw the tool-bar handle primitive there.
void handlePanel(const Control& c)
{
    const auto* panel = qstyleoption_cast<const HandlePanelOption*>(c.option);
    if (!panel)
        return;
    c.painter->fillRect(panel->rect, panel->palette.brush(QPalette::Active, QPalette::Window));
    if (!panel->movable)
        return;
    const QRect handle = c.style.proxy()->subElementRect(QStyle::SE_ToolBarHandle, panel, c.widget);
    // An invalid rect, such as one of zero width, means there is no handle to draw.
    if (!handle.isValid())
        return;
    // The handle is drawn from a copy; the caller's option keeps its rect.
    HandlePanelOption copy = *panel;
    copy.rect = handle;
    c.style.proxy()->drawPrimitive(QStyle::PE_IndicatorToolBarHandle, &copy, c.painter, c.widget);
}

void popupFrame(const Control& c)
{
    // A widget is required because the fill covers the widget's own size from the origin, not the
    // option rect.
    if (!c.widget)
        return;
    // The application style's menu frame is drawn only for frame options. The widget area is
    // filled and outlined afterwards whatever the option type.
    if (qstyleoption_cast<const QStyleOptionFrame*>(c.option))
        QApplication::style()->drawPrimitive(QStyle::PE_FrameMenu, c.option, c.painter, c.widget);
    QPainterPath path;
    path.addRect(QRectF(QPointF(0, 0), QSizeF(c.widget->size())));
    c.painter->fillPath(path, extendedColor(ExtendedRole::WindowBase, QColor()));
    c.painter->strokePath(path, QPen(extendedColor(ExtendedRole::ComboBoxFrameColor, QColor())));
}

void colourSwatch(const Control& c)
{
    const auto* swatch = qstyleoption_cast<const ColourSwatchOption*>(c.option);
    if (!swatch || !c.widget)
        return;
    const PainterStateSaver saver(c.painter, true);
    const QPalette& palette = c.widget->palette();
    const bool disabled = c.widget->testAttribute(Qt::WA_Disabled);
    // w is the style scale rounded to a whole number and serves as both pen width and inset unit.
    // A scale of 1.4 gives 1, and 1.5 gives 2.
    const double w = static_cast<double>(std::lround(currentStyleScale()));
    const QRect& s = swatch->swatchRect;
    const double x = s.x(), y = s.y(), width = s.width(), height = s.height();
    QPainter* p = c.painter;
    // The half-unit offsets make each stroke of width w begin exactly on its rectangle's edge.
    // With w 1, the outer Midlight border at x + 0.5 covers column x.
    if (swatch->square) {
        // The fill is chosen in this order: the window brush when disabled, then the set colour,
        // then the style's empty pattern when no colour is set.
        if (disabled)
            p->setBrush(palette.brush(QPalette::Window));
        else if (swatch->colourSet)
            p->setBrush(swatch->colour);
        else
            p->setBrush(QBrush(c.style.emptyPattern(0)));
        p->setPen(QPen(palette.color(QPalette::Active, QPalette::Mid), w));
        p->drawRect(QRectF(x + 1.5 * w, y + 1.5 * w, width - 3 * w, height - 3 * w));
        p->setBrush(Qt::NoBrush);
        p->setPen(QPen(palette.color(QPalette::Active, QPalette::Midlight), w));
        p->drawRect(QRectF(x + 0.5 * w, y + 0.5 * w, width - w, height - w));
    } else {
        // The radius scales with the style, so scale 1.5 gives 6. The outer rounded outline is
        // black, or grey when disabled. The inner rect, 2 pixels in, keeps that pen around its
        // fill.
        const double radius = 4 * c.style.scale();
        const QRectF outer(x + 0.5 * w, y + 0.5 * w, width - w, height - w);
        p->setRenderHint(QPainter::Antialiasing, true);
        p->setPen(QPen(disabled ? Qt::gray : Qt::black, w, Qt::SolidLine));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(outer, radius, radius);
        // Unlike the square case, an unset colour shows a grey diagonal cross pattern here.
        if (disabled)
            p->setBrush(palette.brush(QPalette::Window));
        else if (swatch->colourSet)
            p->setBrush(swatch->colour);
        else
            p->setBrush(QBrush(Qt::gray, Qt::DiagCrossPattern));
        p->drawRoundedRect(outer.adjusted(2, 2, -2, -2), radius, radius);
        p->setRenderHint(QPainter::Antialiasing, false);
    }
    if (swatch->focus) {
        // The focus rect is inset by 2w rounded. With w 2, k is 4, so a swatch rect from 0 to 31
        // puts the focus edges at 4 and 26.
        const int k = static_cast<int>(std::lround(2 * w));
        const QRect focus = edges(s.left() + k, s.top() + k, s.right() - k - 1, s.bottom() - k - 1);
        p->setBrush(Qt::NoBrush);
        p->setPen(Qt::white);
        // A solid white rect is drawn under the dashed focus pen so the gaps between dashes show
        // white. The option's dashOffset sets where the dash pattern starts.
        p->drawRect(focus);
        QPen dashed = swatch->focusPen;
        dashed.setDashOffset(swatch->dashOffset);
        p->setPen(dashed);
        p->drawRect(focus);
    }
}

void pageTab(const Control& c)
{
    const auto* tab = qstyleoption_cast<const PageTabOption*>(c.option);
    if (!tab || !c.widget)
        return;
    const PainterStateSaver saver(c.painter, true);
    QPainter* p = c.painter;
    // After translating to the tab's top-left, all geometry uses local coordinates. w and h are
    // the last pixel column and row.
    p->translate(tab->rect.topLeft());
    const QRect area(0, 0, tab->rect.width(), tab->rect.height());
    const int w = area.width() - 1, h = area.height() - 1;
    const QPalette& palette = c.widget->palette();
    p->fillRect(area, palette.brush(QPalette::Window));
    const QColor line = ext(c.style, ExtendedRole::TabLineHighlight, palette.color(QPalette::Dark));
    // The current tab gets a three-sided outline one pixel in from each side, open at the bottom,
    // with short stubs on the baseline out to both edges. Other tabs draw only the full baseline,
    // plus a grey dashed outline from row 1 while hovered.
    if (tab->current) {
        p->setPen(line);
        const QPoint outline[] = {QPoint(1, h), QPoint(1, 0), QPoint(w - 1, 0), QPoint(w - 1, h)};
        p->drawPolyline(outline, 4);
        p->drawLine(0, h, 1, h);
        p->drawLine(w - 1, h, w, h);
    } else {
        if (tab->hover) {
            p->setPen(QPen(Qt::gray, 1, Qt::DashLine));
            const QPoint outline[] = {QPoint(1, h), QPoint(1, 1), QPoint(w - 1, 1), QPoint(w - 1, h)};
            p->drawPolyline(outline, 4);
        }
        p->setPen(line);
        p->drawLine(0, h, w + 1, h);
    }
    QFont font = tab->font;
    // Only the current tab's caption is bold. The text is centred by the application style in the
    // ButtonText role and greyed when textEnabled is false.
    font.setWeight(tab->current ? QFont::Bold : QFont::Normal);
    p->setFont(font);
    QApplication::style()->drawItemText(p, area, Qt::AlignCenter, palette, tab->textEnabled, tab->caption,
                                        QPalette::ButtonText);
}

namespace {

// Returns the fill colour unchanged when colourful. Otherwise it returns a grey that keeps alpha,
// weighting red, green and blue 11, 16 and 5 out of 32. For example, (200, 100, 50) gives (2200 +
// 1600 + 250) / 32 = 126.
QColor boxColour(const ColourBoxOption* box)
{
    QColor colour = box->fillColour;
    if (!box->colourful) {
        const int grey = (11 * colour.red() + 16 * colour.green() + 5 * colour.blue()) / 32;
        colour = QColor(grey, grey, grey, colour.alpha());
    }
    return colour;
}

// A square border: sunken as two shades, else one rectangle.
void squareColourBox(const Control& c, const ColourBoxOption* box, const QBrush& fill)
{
    QPainter* p = c.painter;
    // h is half the border width, rounded down. For b 4, a pen of width 4 centred 2 pixels in
    // covers the outer 4 pixels.
    const int b = box->borderWidth, h = b / 2;
    const QRect& r = box->rect;
    QPen pen(box->borderColour, b, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    // Sunken boxes draw the top and left lines in one colour and the bottom and right lines in
    // another, instead of a single rectangle.
    if (box->sunken) {
        pen.setColor(extendedColor(ExtendedRole::ColorPalette1, QColor(0, 0, 0, 100)));
        p->setPen(pen);
        p->drawLine(r.left() + h, r.top() + h, r.right() - h, r.top() + h);
        p->drawLine(r.left() + h, r.top() + h, r.left() + h, r.bottom() - h);
        pen.setColor(extendedColor(ExtendedRole::ColorPalette2, QColor(255, 255, 255, 155)));
        p->setPen(pen);
        p->drawLine(r.left() + h, r.bottom() - h, r.right() - h, r.bottom() - h);
        p->drawLine(r.right() - h, r.top() + h, r.right() - h, r.bottom() - h);
    } else {
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
        p->drawRect(edges(r.left() + h, r.top() + h, r.right() - h - 1, r.bottom() - h - 1));
    }
    // The fill area starts just inside the border. With innerFrame, a one-pixel window-coloured
    // outline goes on that edge and the fill shrinks by one more pixel on each side.
    QRect area = r.adjusted(b, b, -b, -b);
    if (box->innerFrame) {
        p->setPen(box->palette.color(QPalette::Window));
        p->setBrush(Qt::NoBrush);
        drawOutline(p, area);
        area.adjust(1, 1, -1, -1);
    }
    p->fillRect(area, fill);
}

void roundColourBox(const Control& c, const ColourBoxOption* box, const QBrush& fill)
{
    QPainter* p = c.painter;
    const int b = box->borderWidth;
    const double radius = box->radius;
    const QRect& r = box->rect;
    // A box with no height is skipped; the gradient stop below divides by the height.
    if (r.height() <= 0)
        return;
    p->setRenderHint(QPainter::Antialiasing, true);
    QBrush border(box->borderColour);
    if (box->sunken) {
        p->setPen(extendedColor(ExtendedRole::ColorPaletteInnerFrame, QColor(217, 217, 217)));
        p->setBrush(box->innerFrame ? QBrush(Qt::NoBrush) : fill);
        // The inner line is filled here only when there is no inner frame, because the inner-frame
        // step draws its own fill later.
        p->drawRoundedRect(QRectF(r.left() + b - 0.5, r.top() + b + 0.5, r.width() - 2 * b + 1, r.height() - 2 * b - 1),
                           radius, radius);
        QLinearGradient gradient(0, r.top(), 0, r.bottom());
        // The stop is radius over height, clamped to 0..1, which keeps the flat middle band
        // between the rounded ends. For example, radius 6 and height 24 give stops at 0.25 and
        // 0.75.
        const double stop = std::clamp(radius / r.height(), 0.0, 1.0);
        gradient.setColorAt(0, extendedColor(ExtendedRole::ColorPaletteGradient0, QColor(119, 119, 119)));
        gradient.setColorAt(stop, extendedColor(ExtendedRole::ColorPaletteGradient1, QColor(185, 185, 185)));
        gradient.setColorAt(1 - stop, extendedColor(ExtendedRole::ColorPaletteGradient1, QColor(185, 185, 185)));
        gradient.setColorAt(1, extendedColor(ExtendedRole::ColorPaletteGradient2, QColor(255, 255, 255)));
        border = QBrush(gradient);
    }
    p->setPen(QPen(border, b, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    // The main border is filled only for a raised box without an inner frame. Sunken boxes got
    // their fill from the earlier rect, and inner-frame boxes get it from the later one.
    p->setBrush(box->sunken || box->innerFrame ? QBrush(Qt::NoBrush) : fill);
    p->drawRoundedRect(QRectF(r.left() + b / 2.0, r.top() + b / 2.0, r.width() - b, r.height() - b), radius, radius);
    if (box->innerFrame) {
        // Sunken inner frames shrink by one more pixel at top and bottom.
        const int extra = box->sunken ? 1 : 0;
        const QRect area = r.adjusted(b, b + extra, -b, -b - extra);
        p->setPen(extendedColor(ExtendedRole::ColorPaletteDelimiter, Qt::white));
        p->setBrush(fill);
        p->drawRoundedRect(QRectF(area.x() + 0.5, area.y() + 0.5, area.width() - 1, area.height() - 1), radius,
                           radius);
    }
}

} // namespace

void colourBox(const Control& c)
{
    const auto* box = qstyleoption_cast<const ColourBoxOption*>(c.option);
    if (!box)
        return;
    const PainterStateSaver saver(c.painter, true);
    const QColor colour = boxColour(box);
    // A fully transparent colour would paint nothing, so the style's empty pattern is shown
    // instead.
    const QBrush fill = colour.alpha() != 0 ? QBrush(colour) : QBrush(c.style.emptyPattern(0));
    // A border width of 0 or less gives a plain fill. Otherwise a radius of 0 picks the square
    // border and any other radius the rounded one.
    if (box->borderWidth <= 0)
        c.painter->fillRect(box->rect, fill);
    else if (box->radius == 0)
        squareColourBox(c, box, fill);
    else
        roundColourBox(c, box, fill);
}

void roundedFrame(const Control& c)
{
    const auto* frame = qstyleoption_cast<const RoundedFrameOption*>(c.option);
    if (!frame)
        return;
    const PainterStateSaver saver(c.painter, false);
    const int b = frame->borderWidth;
    const QRect& r = frame->rect;
    c.painter->setPen(extendedColor(ExtendedRole::ColorWidget2Pen, QColor(200, 0, 0)));
    // Only the pen is set here, so any fill comes from the painter's current brush. The rect is
    // half a pixel wider than the border's inner edge on each side and half a pixel shorter at top
    // and bottom.
    c.painter->drawRoundedRect(
        QRectF(r.left() + b - 0.5, r.top() + b + 0.5, r.width() - 2 * b + 1, r.height() - 2 * b - 1), frame->radius,
        frame->radius);
}

} // namespace Norvo::Style
