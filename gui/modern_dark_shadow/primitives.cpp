// The shadowed look's primitive elements: dark line edits, command buttons
// with their own hovered and pressed frames, plain tool-button panels, the
// status bar and the shadow frame. Every other element is the Modern look's.

#include "gui/fake_disabled.h"
#include "gui/modern/primitives.h"
#include "gui/modern_dark_shadow/modern_dark_shadow.h"
#include "gui/paint_helpers.h"
#include "gui/scale.h"
#include "gui/widget_properties.h"

#include <QGuiApplication>
#include <QPainterPath>

namespace Norvo::Style {
namespace {

using Modern::Call;
using Modern::optionOf;
using R = ExtendedRole;

// Primitive id past PE_CustomBase that drawPrimitive draws as the shadow frame; it is compared as
// unsigned.
enum ShadowPrimitive : unsigned {
    ShadowFrame = QStyle::PE_CustomBase + 6,
};

// Shrinks r by half the pen width on every side so a stroke of width p stays inside r. Example: r
// = (0, 0, 100, 30) with p = 2 gives (1, 1, 98, 28).
QRectF penInside(const QRect& r, double p) { return QRectF(r.x() + p / 2, r.y() + p / 2, r.width() - p, r.height() - p); }

// The Modern frame, over the family's fill: dark grey for the about box,
// the normal button colour otherwise.
void drawLineEditFrame(const Call& c, const ModernStyle& modern)
{
    const auto* frame = optionOf<QStyleOptionFrame>(c.option, 3);
    if (!frame)
        return;
    QStyleOptionFrame copy = *frame;
    const QColor fill = isPropertyTrue(c.widget, Property::About) ? QColor(85, 85, 85) : c.ext(R::ButtonNormalColor);
    copy.palette.setColor(copy.palette.currentColorGroup(), QPalette::Base, fill);
    // The qualified call skips virtual dispatch, so the Modern frame is drawn from the recoloured
    // copy and this look's drawPrimitive is not entered again.
    modern.ModernStyle::drawPrimitive(QStyle::PE_FrameLineEdit, &copy, c.painter, c.widget);
}

// Colours follow the first matching state of an enabled button: hovered, then checked, then
// pressed; a disabled one keeps the normal frame and fill. Keyboard focus overrides the frame
// colour and sets a 2-pixel pen at any scale. Example at scale 1.5 with focus: the box is inset by
// 1 and its corner radius is 6.
void drawCommandPanel(const Call& c)
{
    if (!optionOf<QStyleOptionButton>(c.option, 1))
        return;
    QColor frame = c.ext(R::ComboBoxFrameColor);
    QColor fill = c.ext(R::ButtonNormalColor);
    if (c.has(QStyle::State_Enabled)) {
        if (c.has(QStyle::State_MouseOver)) {
            frame = c.ext(R::ButtonHoveredFrame);
            fill = c.ext(R::ButtonHoveredColor);
        } else if (c.has(QStyle::State_On)) {
            frame = fill = c.ext(R::ButtonCheckedColor);
        } else if (c.has(QStyle::State_Sunken)) {
            frame = c.ext(R::ButtonClickedFrame);
            fill = c.ext(R::ButtonClickedColor);
        }
    }
    double p = c.S(1);
    if (c.has(QStyle::State_HasFocus)) {
        frame = c.ext(R::OnKeyBoardFocusColor);
        p = 2;
    }
    QPen pen(frame, p);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::BevelJoin);
    c.painter->setPen(pen);
    c.painter->setBrush(fill);
    c.painter->setRenderHint(QPainter::Antialiasing, true);
    const QRectF box = penInside(c.rect(), p);
    if (isPropertyTrue(c.widget, Property::RectangularPushButton))
        c.painter->drawRect(box);
    else
        c.painter->drawRoundedRect(box, 4 * c.scale(), 4 * c.scale());
}

void drawToolPanel(const Call& c, const ModernStyle& modern)
{
    const Shape shape = Look::shapeOrParentShape(c.widget);
    const bool on = c.has(QStyle::State_On);
    const bool hovered = c.has(QStyle::State_MouseOver);
    // Tool-button shapes and widgets without a shape get an outline in the tool-button border
    // colour over the Modern tool-button fill, shrunk on the right and bottom by the scale cut to
    // an integer; at scale 1.5 that is one pixel.
    if (shape == Shape::ToolButton || shape == Shape::None) {
        const int k = static_cast<int>(c.scale());
        const QRect& r = c.rect();
        c.painter->setPen(Call::appExt(R::TooLButtonBorder));
        c.painter->setBrush(Modern::toolButtonFill(c));
        Look::drawOutline(c.painter, QRect(r.topLeft(), QPoint(r.right() - k, r.bottom() - k)));
        return;
    }
    // Otherwise a checked button, or an enabled hovered one, takes the Modern panel; any other
    // gets the plain tool-button background, framed unless it has a tool-type or tool-bar shape or
    // is auto-raised.
    if (on || (hovered && c.has(QStyle::State_Enabled))) {
        // The Modern highlight and thin frame, for the same shapes.
        modern.ModernStyle::drawPrimitive(QStyle::PE_PanelButtonTool, c.option, c.painter, c.widget);
        return;
    }
    c.painter->fillRect(c.rect(), c.ext(R::ToolButtonBG));
    if (shape != Shape::ToolType && shape != Shape::ToolBar && !c.has(QStyle::State_AutoRaise))
        Modern::drawToolFrame(c);
}

// Fills from the second row down in the application palette's Window colour, not the option's, and
// draws a Midlight line on that row; the top row is left unpainted.
void drawStatusBar(const Call& c)
{
    const QRect& r = c.rect();
    c.painter->fillRect(QRect(QPoint(r.left(), r.top() + 1), r.bottomRight()),
                        QGuiApplication::palette().color(QPalette::Window));
    c.painter->setPen(c.color(QPalette::Active, QPalette::Midlight));
    c.painter->drawLine(r.left(), r.top() + 1, r.right(), r.top() + 1);
}

// The outline of a graphics item's shadow, in the floating-dock frame
// colour at a quarter opacity.
void drawShadowFrame(const Call& c)
{
    // Needs an option of version 1 or later. The outline starts 4.5 pixels in from the painter's
    // origin, takes its size from the item's exposed rectangle and has a corner radius one less
    // than roundScaled(8, k).
    if (c.option->version < 1)
        return;
    const auto* item = qstyleoption_cast<const QStyleOptionGraphicsItem*>(c.option);
    const QRectF exposed = item ? item->exposedRect : QRectF();
    c.painter->setRenderHint(QPainter::Antialiasing, true);
    const int e = roundScaled(8, currentStyleScale());
    QPainterPath path;
    path.addRoundedRect(QRectF(4.5, 4.5, exposed.width() - 1, exposed.height() - 1), e - 1, e - 1);
    QColor colour = Call::appExt(R::FloatingDockFrameColor);
    colour.setAlpha(64);
    QPen pen(colour, 1);
    // A cosmetic pen stays 1 device pixel wide under any painter transform.
    pen.setCosmetic(true);
    c.painter->setPen(pen);
    c.painter->drawPath(path);
}

} // namespace

// Five elements are drawn here and every other goes straight to the Modern look; for the five, a
// null option or painter draws nothing.
void ModernDarkShadow::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                     const QWidget* widget) const
{
    const bool own = element == PE_FrameLineEdit || element == PE_PanelButtonCommand || element == PE_PanelButtonTool
                     || element == PE_PanelStatusBar || static_cast<unsigned>(element) == ShadowFrame;
    if (!own) {
        ModernStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    if (!option || !painter)
        return;
    const DrawnOption drawn(option, widget);
    PainterStateSaver saver(painter, false);
    const bool antialiased = painter->testRenderHint(QPainter::Antialiasing);
    const Call c{*this, drawn.get(), painter, widget};
    switch (static_cast<unsigned>(element)) {
    case PE_FrameLineEdit: drawLineEditFrame(c, *this); break;
    case PE_PanelButtonCommand: drawCommandPanel(c); break;
    case PE_PanelButtonTool: drawToolPanel(c, *this); break;
    case PE_PanelStatusBar: drawStatusBar(c); break;
    case ShadowFrame: drawShadowFrame(c); break;
    default: break;
    }
    // The shadow frame leaves antialiasing on, as its callers expect.
    if (static_cast<unsigned>(element) != ShadowFrame)
        painter->setRenderHint(QPainter::Antialiasing, antialiased);
}

} // namespace Norvo::Style
