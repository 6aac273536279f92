// The shadowed look's tool buttons: the Modern steps for tab-bar arrows,
// plain and shaped buttons; the rounded button with its corner mark, the
// position-layout icon frame and the family's focus frame.

#include "gui/modern/controls.h"
#include "gui/modern_dark_shadow/complex.h"
#include "gui/paint_helpers.h"
#include "gui/widget_properties.h"

#include <QPainterPath>

namespace Norvo::Style::Shadow {
namespace {

using Modern::Call;
using R = ExtendedRole;

bool isShaped(Shape shape)
{
    return isShapedToolButton(shape) || shape == Shape::RoundedToolButton;
}

// A small triangle in the bottom-right corner of the rounded button.
void drawCornerMark(const Call& c)
{
    QRect r = c.rect();
    if (r.width() >= 31 && r.height() >= 31)
        r.adjust(0, 0, -1, -1);
    const double side = std::min(r.width(), r.height()) / 4.0;
    const QPointF corner(r.right() + 1, r.bottom() + 1);
    QPainterPath mark(corner);
    mark.lineTo(corner.x() - side, corner.y());
    mark.lineTo(corner.x(), corner.y() - side);
    mark.closeSubpath();
    c.painter->fillPath(mark, c.ext(R::SliderArrow, c.color(QPalette::BrightText)));
    c.painter->setRenderHint(QPainter::Antialiasing, false);
    c.painter->setPen(QColor(134, 134, 134));
    c.painter->setBrush(Qt::NoBrush);
    c.painter->drawPath(mark);
}

void drawRoundedToolButton(const Call& c, const QStyleOptionToolButton* tool)
{
    Modern::drawToolButtonPanel(c, tool, true);
    const PainterStateSaver saver(c.painter, true);
    Modern::drawCentredIcon(c, tool);
    drawCornerMark(c);
}

// The frame behind the icon of a layout-position button, in the painter's
// antialiasing.
void drawPositionFrame(const Call& c)
{
    c.painter->setBrush(c.color(QPalette::Window));
    c.painter->setPen(c.ext(R::ComboBoxFrameColor));
    Look::drawOutline(c.painter, c.rect());
}

} // namespace

void drawToolButton(const Call& c)
{
    if (Modern::drawTabScrollArrow(c))
        return;
    const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(c.option);
    if (!tool)
        return;
    const Shape shape = widgetShape(c.widget);
    if (!isShaped(shape)) {
        Modern::drawPlainToolButton(c, tool);
        return;
    }
    if (shape == Shape::RoundedToolButton) {
        drawRoundedToolButton(c, tool);
        return;
    }
    Modern::drawShapedToolButton(c, tool, shape,
                                 isPropertyTrue(c.widget, Property::PositionLayoutIcon) ? drawPositionFrame : nullptr);
    if (c.has(QStyle::State_HasFocus))
        drawFocusFrame(c);
}

} // namespace Norvo::Style::Shadow
