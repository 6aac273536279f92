// The shadowed look's tool buttons: the Modern steps for tab-bar arrows and
// plain buttons, the family's panels, the rounded button with its corner
// mark, the position-layout icon frame and the family's focus frame.

#include "gui/modern_dark_shadow/complex.h"
#include "gui/paint_helpers.h"
#include "gui/widget_properties.h"

#include <QPainterPath>
#include <QTabBar>
#include <QToolButton>

namespace Norvo::Style::Shadow {
namespace {

using Modern::Call;
using R = ExtendedRole;

bool isShaped(Shape shape)
{
    return shape == Shape::None || shape == Shape::ToolType || shape == Shape::ToolButton
           || shape == Shape::AboutButton || shape == Shape::RoundedToolButton;
}

bool isTabBarArrow(const Call& c)
{
    const auto* button = qobject_cast<const QToolButton*>(c.widget);
    return button && qobject_cast<const QTabBar*>(button->parentWidget()) && button->arrowType() != Qt::NoArrow;
}

bool hasContents(const QStyleOptionToolButton* tool)
{
    return tool->icon.actualSize(QSize(512, 512)).isValid() || !tool->text.isEmpty();
}

// Buttons that show their contents on the window, without a panel.
void drawPanel(const Call& c, const QStyleOptionToolButton* tool, Shape shape)
{
    const bool bare = shape == Shape::None || shape == Shape::AboutButton || shape == Shape::RoundedToolButton;
    if (bare && hasContents(tool)) {
        if (c.widget && c.widget->autoFillBackground())
            c.painter->fillRect(c.rect(), c.widget->palette().color(QPalette::Window));
        return;
    }
    c.style.drawPrimitive(QStyle::PE_PanelButtonTool, tool, c.painter, c.widget);
}

QIcon::Mode iconMode(const Call& c)
{
    if (!c.has(QStyle::State_Enabled))
        return QIcon::Disabled;
    if (c.has(QStyle::State_MouseOver))
        return c.has(QStyle::State_Sunken) ? QIcon::Selected : QIcon::Active;
    return QIcon::Normal;
}

void drawCentredIcon(const Call& c, const QStyleOptionToolButton* tool)
{
    tool->icon.paint(c.painter, c.rect(), Qt::AlignCenter, iconMode(c),
                     c.has(QStyle::State_On) ? QIcon::On : QIcon::Off);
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
    drawPanel(c, tool, Shape::RoundedToolButton);
    const PainterStateSaver saver(c.painter, true);
    drawCentredIcon(c, tool);
    drawCornerMark(c);
}

} // namespace

void drawToolButton(const Call& c)
{
    const auto& modern = static_cast<const ModernStyle&>(c.style);
    const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(c.option);
    const Shape shape = widgetShape(c.widget);
    if (isTabBarArrow(c) || !tool || !isShaped(shape)) {
        modern.ModernStyle::drawComplexControl(QStyle::CC_ToolButton, static_cast<const QStyleOptionComplex*>(c.option),
                                               c.painter, c.widget);
        return;
    }
    if (shape == Shape::RoundedToolButton) {
        drawRoundedToolButton(c, tool);
        return;
    }
    // The Modern steps, with the family's focus frame.
    QStyleOptionToolButton copy = *tool;
    copy.state &= ~QStyle::State_HasFocus;
    modern.ModernStyle::drawComplexControl(QStyle::CC_ToolButton, &copy, c.painter, c.widget);
    if (c.has(QStyle::State_HasFocus))
        drawFocusFrame(c);
}

} // namespace Norvo::Style::Shadow
