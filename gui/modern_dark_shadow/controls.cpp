// The shadowed look's control elements: tab shapes (tabs.cpp), pill-shaped
// scroll-bar sliders without arrow buttons, the tool-bar panel and the
// card. Every other element is the Modern look's.

#include "gui/fake_disabled.h"
#include "gui/modern/look.h"
#include "gui/modern_dark_shadow/modern_dark_shadow.h"
#include "gui/modern_dark_shadow/tabs.h"
#include "gui/paint_helpers.h"
#include "gui/style_options.h"
#include "gui/widget_properties.h"

#include <QPainterPath>

namespace Norvo::Style {
namespace {

using Modern::Call;
using Modern::optionOf;
using R = ExtendedRole;

// Control-element ids past CE_CustomBase that drawControl draws itself; it switches on the element
// as unsigned so these values can sit beside the QStyle enumerators.
enum ShadowControl : unsigned {
    ToolBarPanel = QStyle::CE_CustomBase + 1,
    Card = QStyle::CE_CustomBase + 2,
};

// Draws the scroll-bar slider as a rounded bar whose radius is half its shorter side, so its ends
// are semicircles. Example for a vertical slider 16 wide and 100 tall with no border properties:
// x2 loses 2, w = 14, h = 100, radius = min(13, 99) / 2 = 6.5, and the shape is 13 by 99.
void drawSliderPill(const Call& c)
{
    const auto* slider = optionOf<QStyleOptionSlider>(c.option, 1);
    if (!slider)
        return;
    QColor fill = c.ext(R::ScrollSliderColor);
    if (c.has(QStyle::State_MouseOver))
        fill = fill.lighter(c.has(QStyle::State_On) || c.has(QStyle::State_Sunken) ? 120 : 110);
    c.painter->setPen(c.ext(R::SliderFrame, c.color(QPalette::Active, QPalette::Mid)));
    c.painter->setBrush(fill);
    c.painter->setRenderHint(QPainter::Antialiasing, true);
    const QRect& r = c.rect();
    int x1 = r.left(), y1 = r.top(), x2 = r.right(), y2 = r.bottom();
    // A horizontal slider gives up its top two rows and gains a bottom row when its widget has no
    // bottom border or sits in a parent named viewSample; a vertical one loses two right columns,
    // or one without a right border, and reaches a column further left without a left border.
    if (slider->orientation == Qt::Horizontal) {
        y1 += 2;
        const QWidget* parent = Look::parentOf(c.widget);
        if (isPropertyTrue(c.widget, Property::NoDownBorder)
            || (parent && parent->objectName() == QLatin1String("viewSample")))
            y2 += 1;
    } else {
        x1 -= isPropertyTrue(c.widget, Property::NoScrollLeftBorder) ? 1 : 0;
        x2 -= isPropertyTrue(c.widget, Property::NoScrollRightBorder) ? 1 : 2;
    }
    const double w = x2 - x1 + 1;
    const double h = y2 - y1 + 1;
    const double radius = std::min(w - 1, h - 1) / 2;
    c.painter->drawRoundedRect(QRectF(x1 + 1.5, y1 - 0.5, w - 1, h - 1), radius, radius);
}

// The tool-bar panel in the tool-bar colour, with the handle of a movable
// bar: a panel option says so itself, a tool-bar option by a position of
// Middle within its line.
void drawToolBarPanel(const Call& c)
{
    if (c.option->version < 1)
        return;
    // With a widget the panel covers only the widget's contents rectangle, so its contents margins
    // stay unpainted; without one it covers the option's rectangle.
    const QRect area = c.widget ? c.widget->contentsRect() : c.rect();
    const QColor colour = c.ext(R::ToolBarBackground, c.color(QPalette::Window));
    c.painter->setPen(colour);
    c.painter->setBrush(colour);
    c.painter->setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    path.addRect(QRectF(area.x(), area.y(), area.width(), area.height()));
    c.painter->drawPath(path);
    c.painter->setRenderHint(QPainter::Antialiasing, false);
    const auto* panel = qstyleoption_cast<const HandlePanelOption*>(c.option);
    const auto* toolBar = qstyleoption_cast<const QStyleOptionToolBar*>(c.option);
    const bool handle = panel ? panel->movable : toolBar && toolBar->positionWithinLine == QStyleOptionToolBar::Middle;
    if (!handle)
        return;
    const QRect rect = c.style.subElementRect(QStyle::SE_ToolBarHandle, c.option, c.widget);
    if (!rect.isValid())
        return;
    // The handle is drawn from a copy of the option with only its rectangle replaced, so the
    // caller's option keeps its own rectangle.
    const std::unique_ptr<QStyleOption> copy = copyStyleOption(*c.option);
    copy->rect = rect;
    c.style.drawPrimitive(QStyle::PE_IndicatorToolBarHandle, copy.get(), c.painter, c.widget);
}

// Leaves a 4-pixel strip on the right and bottom for the drop shadow. Example for a 200 by 100
// widget: the shadow gets a 196 by 96 rectangle and the card is 195 by 95 at (0.5, 0.5), with
// corner radius 6.
void drawCard(const Call& c)
{
    // The card fills its widget; without one there is nothing to measure.
    if (!c.widget)
        return;
    const QSize size = c.widget->size();
    drawDropShadow(c.painter, QRect(0, 0, size.width() - 4, size.height() - 4), 4, 6, 0.3);
    c.painter->setPen(c.color(QPalette::Midlight));
    c.painter->setBrush(c.color(isPropertyTrue(c.widget, Property::NewsWidgetsContainer) ? QPalette::Window
                                                                                         : QPalette::Base));
    c.painter->setRenderHint(QPainter::Antialiasing, true);
    c.painter->drawRoundedRect(QRectF(0.5, 0.5, size.width() - 5, size.height() - 5), 6, 6);
}

} // namespace

// The first switch only sorts elements: the six listed are drawn below, a combo-box label goes to
// the Modern look only with a combo-box option, and all others go there at once. The scroll-bar
// add and sub lines fall to the second switch's default, so no arrow buttons are drawn.
void ModernDarkShadow::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const
{
    switch (static_cast<unsigned>(element)) {
    case CE_TabBarTabShape:
    case CE_ScrollBarAddLine:
    case CE_ScrollBarSubLine:
    case CE_ScrollBarSlider:
    case ToolBarPanel:
    case Card: break;
    case CE_ComboBoxLabel:
        if (optionOf<QStyleOptionComboBox>(option, 1))
            ModernStyle::drawControl(element, option, painter, widget);
        return;
    default: ModernStyle::drawControl(element, option, painter, widget); return;
    }
    if (!option || !painter)
        return;
    const DrawnOption drawn(option, widget);
    PainterStateSaver saver(painter, false);
    // The helpers switch antialiasing on, so the caller's setting is read here and put back after
    // drawing.
    const bool antialiased = painter->testRenderHint(QPainter::Antialiasing);
    const Call c{*this, drawn.get(), painter, widget};
    switch (static_cast<unsigned>(element)) {
    case CE_TabBarTabShape:
        if (const auto* tab = optionOf<QStyleOptionTab>(c.option, 3))
            Shadow::drawTabShape(*this, tab, painter, widget);
        break;
    case CE_ScrollBarSlider: drawSliderPill(c); break;
    case ToolBarPanel: drawToolBarPanel(c); break;
    case Card: drawCard(c); break;
    default: break;  // the scroll-bar arrows: none
    }
    painter->setRenderHint(QPainter::Antialiasing, antialiased);
}

} // namespace Norvo::Style
