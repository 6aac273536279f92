// The classic family's primitive elements: frames, panels and indicators.
// drawPrimitive picks one small painter per element; what it does not list
// is the common style's.

#include "gui/fake_disabled.h"
#include "gui/norvo/look.h"
#include "gui/norvo/primitive_parts.h"
#include "gui/style_options.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QMenu>
#include <qdrawutil.h>

namespace Norvo::Style {
namespace {

using namespace Look;

// Draws a one-colour Midlight rectangle whose width is the option's lineWidth passed through S.
// The null fill leaves the inside unpainted. Options that are not frames, and widths below one,
// draw nothing.
void frame(const Primitive& p)
{
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(p.option);
    if (!frame || frame->lineWidth < 1)
        return;
    qDrawPlainRect(p.painter, frame->rect, p.palette().color(QPalette::Midlight), p.style.S(frame->lineWidth),
                   nullptr);
}

// One outline inset by a pixel on every side. It always uses the Active Midlight colour, whatever
// the widget's state.
void dockWidgetFrame(const Primitive& p)
{
    const PainterStateSaver saver(p.painter, false);
    p.painter->setPen(p.palette().color(QPalette::Active, QPalette::Midlight));
    drawOutline(p.painter, p.rect().adjusted(1, 1, -1, -1));
}

// A group box that is not flat is drawn as PE_Frame through the proxy. A flat one draws only its
// top edge, as a line as thick as the scaled lineWidth.
void groupBoxFrame(const Primitive& p)
{
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(p.option);
    if (!frame)
        return;
    if (!(frame->features & QStyleOptionFrame::Flat)) {
        p.style.proxy()->drawPrimitive(QStyle::PE_Frame, frame, p.painter, p.widget);
        return;
    }
    const PainterStateSaver saver(p.painter, false);
    p.painter->setPen(QPen(p.palette().color(QPalette::Midlight), p.style.S(frame->lineWidth), Qt::SolidLine,
                           Qt::SquareCap, Qt::BevelJoin));
    const QRect& r = frame->rect;
    p.painter->drawLine(r.left(), r.top(), r.right(), r.top());
}

// Fills the outline with the Base brush under an Active Midlight pen; the cast only turns away
// options that are not frames.
void lineEditFrame(const Primitive& p)
{
    if (!qstyleoption_cast<const QStyleOptionFrame*>(p.option))
        return;
    const PainterStateSaver saver(p.painter, false);
    p.painter->setPen(p.palette().color(QPalette::Active, QPalette::Midlight));
    p.painter->setBrush(p.palette().brush(QPalette::Base));
    drawOutline(p.painter, p.rect());
}

// Two nested outlines: Dark on the outside, then Light one pixel inside it.
void menuFrame(const Primitive& p)
{
    const PainterStateSaver saver(p.painter, false);
    p.painter->setPen(p.palette().color(QPalette::Dark));
    drawOutline(p.painter, p.rect());
    p.painter->setPen(p.palette().color(QPalette::Light));
    drawOutline(p.painter, p.rect().adjusted(1, 1, -1, -1));
}

void statusBarItemFrame(const Primitive& p)
{
    const PainterStateSaver saver(p.painter, false);
    p.painter->setPen(windowShadow(p.palette()));
    drawOutline(p.painter, p.rect());
}

// The pane frame of a tab widget with triangular tabs: a line only on the
// tabs' side for the borderless shapes, else the whole outline.
void tabWidgetFrame(const Primitive& p)
{
    const auto* frame = qstyleoption_cast<const QStyleOptionTabWidgetFrame*>(p.option);
    if (!frame)
        return;
    const QTabBar::Shape tabs = frame->shape;
    // The rounded shapes are left to the common style, so only triangular tabs reach the code
    // below.
    if (tabs == QTabBar::RoundedNorth || tabs == QTabBar::RoundedSouth || tabs == QTabBar::RoundedWest
        || tabs == QTabBar::RoundedEast) {
        p.style.QCommonStyle::drawPrimitive(QStyle::PE_FrameTabWidget, frame, p.painter, p.widget);
        return;
    }
    const PainterStateSaver saver(p.painter, true);
    // Removing the contents margins keeps the fill and the lines inside the widget's margins; with
    // no widget nothing is removed.
    const QMargins margins = p.widget ? p.widget->contentsMargins() : QMargins();
    QRect r = p.rect().marginsRemoved(margins);
    p.painter->fillRect(r, p.palette().brush(QPalette::Window));
    p.painter->setPen(ext(p.style, ExtendedRole::TabLineHighlight, p.palette().color(QPalette::Dark)));
    // For South, West and East the edge facing the tabs moves one pixel inward; North keeps the
    // rectangle as it is.
    if (tabs == QTabBar::TriangularSouth)
        r.setBottom(r.bottom() - 1);
    else if (tabs == QTabBar::TriangularWest)
        r.setLeft(r.left() + 1);
    else if (tabs == QTabBar::TriangularEast)
        r.setRight(r.right() - 1);

    const Shape shape = widgetShape(p.widget);
    // These two shapes draw only the single line on the tabs' side, and North takes the default
    // branch at the top edge.
    if (shape == Shape::BorderNone || shape == Shape::ScrollOver) {
        switch (tabs) {
        case QTabBar::TriangularSouth: p.painter->drawLine(r.bottomLeft(), r.bottomRight()); break;
        case QTabBar::TriangularWest: p.painter->drawLine(r.topLeft(), r.bottomLeft()); break;
        case QTabBar::TriangularEast: p.painter->drawLine(r.topRight(), r.bottomRight()); break;
        default: p.painter->drawLine(r.topLeft(), r.topRight()); break;
        }
        return;
    }
    if (shape == Shape::BorderOver && tabs == QTabBar::TriangularNorth) {
        // Only the top and bottom edges show.
        p.painter->setClipRect(r);
        // Widening by a pixel each way, while the clip keeps the old rectangle, pushes the left
        // and right edges outside the clip.
        r.adjust(-1, 0, 1, 0);
    }
    drawOutline(p.painter, r);
}

// A window's frame below its title bar: darker outer lines, lighter inner
// ones, in the inactive colours when the window is not active.
void windowFrame(const Primitive& p)
{
    const PainterStateSaver saver(p.painter, false);
    // The side lines start t pixels below the top, leaving the title bar's height undrawn.
    const int t = p.style.proxy()->pixelMetric(QStyle::PM_TitleBarHeight, p.option, p.widget);
    QPalette palette = p.palette();
    const bool active = p.option->state & QStyle::State_Active;
    // An inactive window takes every colour below from the Disabled group.
    if (!active)
        palette.setCurrentColorGroup(QPalette::Disabled);
    const QColor highlight = palette.color(QPalette::Highlight);
    const QColor window = palette.color(QPalette::Window);
    const QRect& r = p.rect();
    const int x1 = r.left(), y1 = r.top(), x2 = r.right(), y2 = r.bottom();
    QPainter* painter = p.painter;

    // Outermost ring: the bottom and side lines, plus a point one pixel in from each bottom
    // corner. They use a 50 blend of highlight and black.
    painter->setPen(blendColors(highlight, Qt::black, 50));
    painter->drawLine(x1 + 1, y2, x2 - 1, y2);
    painter->drawLine(x1, y1 + t, x1, y2 - 1);
    painter->drawLine(x2, y1 + t, x2, y2 - 1);
    painter->drawPoint(x1 + 1, y2 - 1);
    painter->drawPoint(x2 - 1, y2 - 1);

    // Four points beside the two bottom corners, in a highlight and window blend, soften the
    // corners.
    painter->setPen(blendColors(highlight, window, 55));
    painter->drawPoint(x1 + 2, y2 - 1);
    painter->drawPoint(x1 + 1, y2 - 2);
    painter->drawPoint(x2 - 2, y2 - 1);
    painter->drawPoint(x2 - 1, y2 - 2);

    // Inner left line. An active window uses a blend; an inactive one uses the window colour
    // darkened by a factor of 120.
    painter->setPen(active ? blendColors(highlight, window, 50) : window.darker(120));
    painter->drawLine(x1 + 1, y1 + t, x1 + 1, y2 - 2);

    // The inner right line and the inner bottom line share this pen.
    painter->setPen(active ? blendColors(highlight, window, 57) : window.darker(130));
    painter->drawLine(x2 - 1, y1 + t, x2 - 1, y2 - 2);
    painter->drawLine(x1 + 1, y2 - 1, x2 - 1, y2 - 1);
}

// A hovered, enabled button has its Button fill lightened by 110, or by 120 when it is also
// pressed or checked. The outline stays Active Midlight.
void commandButtonPanel(const Primitive& p)
{
    if (!qstyleoption_cast<const QStyleOptionButton*>(p.option))
        return;
    const QStyle::State state = p.option->state;
    QColor fill = p.palette().color(QPalette::Button);
    if ((state & QStyle::State_Enabled) && (state & QStyle::State_MouseOver))
        fill = fill.lighter(state & (QStyle::State_Sunken | QStyle::State_On) ? 120 : 110);
    const PainterStateSaver saver(p.painter, false);
    p.painter->setPen(p.palette().color(QPalette::Active, QPalette::Midlight));
    p.painter->setBrush(fill);
    drawOutline(p.painter, p.rect());
}

void lineEditPanel(const Primitive& p)
{
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(p.option);
    if (!frame)
        return;
    // The editors of combo and spin boxes are drawn by their boxes.
    const QWidget* parent = parentOf(p.widget);
    if (qobject_cast<const QComboBox*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent))
        return;
    // Fills Base inside the frame's width, for example the inner 96x16 of a 100x20 rectangle when
    // lineWidth is 2. The frame is then drawn through the proxy only when the width is positive.
    const int w = frame->lineWidth;
    p.painter->fillRect(frame->rect.adjusted(w, w, -w, -w), p.palette().brush(QPalette::Base));
    if (w > 0)
        p.style.proxy()->drawPrimitive(QStyle::PE_FrameLineEdit, frame, p.painter, p.widget);
}

// The common style's header arrow, with antialiasing switched on inside a saved painter state.
void headerArrow(const Primitive& p)
{
    const PainterStateSaver saver(p.painter, true);
    p.painter->setRenderHint(QPainter::Antialiasing);
    p.style.QCommonStyle::drawPrimitive(QStyle::PE_IndicatorHeaderArrow, p.option, p.painter, p.widget);
}

// Horizontal state: two vertical lines at the left and right edges, shadow then Base, inset 1 at
// the top and 2 at the bottom. Otherwise: two horizontal lines along the top and bottom edges.
void toolBarSeparator(const Primitive& p)
{
    const PainterStateSaver saver(p.painter, false);
    const QRect& r = p.rect();
    const QColor dark = backgroundShadow(p.palette(), p.widget);
    const QColor light = p.palette().color(QPalette::Base);
    if (p.option->state & QStyle::State_Horizontal) {
        p.painter->setPen(dark);
        p.painter->drawLine(r.left(), r.top() + 1, r.left(), r.bottom() - 2);
        p.painter->setPen(light);
        p.painter->drawLine(r.right(), r.top() + 1, r.right(), r.bottom() - 2);
    } else {
        p.painter->setPen(dark);
        p.painter->drawLine(r.left() + 1, r.top(), r.right() - 2, r.top());
        p.painter->setPen(light);
        p.painter->drawLine(r.left() + 1, r.bottom(), r.right() - 2, r.bottom());
    }
}

// The drop indicator of an item view: a line for a rectangle without height
// or width, else its outline, in the painter's pen.
void itemDropIndicator(const Primitive& p)
{
    const QRect& r = p.rect();
    // A rectangle with neither width nor height draws nothing; negative sizes fall through every
    // branch and also draw nothing.
    if (r.width() == 0 && r.height() == 0)
        return;
    if (r.height() == 0)
        p.painter->drawLine(r.left(), r.top(), r.right(), r.top());
    else if (r.width() == 0)
        p.painter->drawLine(r.left(), r.top(), r.left(), r.bottom());
    else if (r.width() > 0 && r.height() > 0)
        drawOutline(p.painter, r);
}

// Disabled wins over everything; an enabled item picks Active or Inactive by the window's
// activity.
QPalette::ColorGroup itemGroup(QStyle::State state)
{
    if (!(state & QStyle::State_Enabled))
        return QPalette::Disabled;
    return state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
}

// A selected row fills with Highlight only when the style hint asks for the decoration to be shown
// selected. Otherwise an alternate row fills with AlternateBase, and a plain row draws nothing.
// The colours come from the item's own palette.
void itemViewRow(const Primitive& p)
{
    const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(p.option);
    if (!item)
        return;
    const QPalette::ColorGroup group = itemGroup(item->state);
    if ((item->state & QStyle::State_Selected)
        && p.style.proxy()->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, item, p.widget))
        p.painter->fillRect(item->rect, item->palette.brush(group, QPalette::Highlight));
    else if (item->features & QStyleOptionViewItem::Alternate)
        p.painter->fillRect(item->rect, item->palette.brush(group, QPalette::AlternateBase));
}

// Takes the application palette rather than the option's: a Window fill plus a Midlight line along
// the top.
void statusBarPanel(const Primitive& p)
{
    const PainterStateSaver saver(p.painter, false);
    const QPalette application = QGuiApplication::palette();
    const QRect& r = p.rect();
    p.painter->fillRect(r, application.brush(QPalette::Window));
    p.painter->setPen(application.color(QPalette::Midlight));
    p.painter->drawLine(r.topLeft(), r.topRight());
}

// Base brush from the Active or the Disabled group; the Inactive group is never used.
void itemBase(const Primitive& p)
{
    if (!qstyleoption_cast<const QStyleOptionViewItem*>(p.option))
        return;
    const bool enabled = p.option->state & QStyle::State_Enabled;
    p.painter->fillRect(p.rect(), p.palette().brush(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Base));
}

// Pen and brush share one colour, so the rectangle shows no separate border.
void notificationBackground(const Primitive& p)
{
    if (!qstyleoption_cast<const QStyleOptionFrame*>(p.option))
        return;
    const PainterStateSaver saver(p.painter, false);
    const QColor colour = ext(p.style, ExtendedRole::NotificationsNewsItemBackgroundColor, QColor());
    p.painter->setPen(colour);
    p.painter->setBrush(colour);
    p.painter->drawRect(p.rect());
}

// An unfilled outline in Active Midlight around a tool button.
void toolButtonOutline(const Primitive& p)
{
    if (!qstyleoption_cast<const QStyleOptionToolButton*>(p.option))
        return;
    const PainterStateSaver saver(p.painter, false);
    p.painter->setBrush(Qt::NoBrush);
    p.painter->setPen(p.palette().color(QPalette::Active, QPalette::Midlight));
    drawOutline(p.painter, p.rect());
}

// The menu-item highlight colour at half alpha (128) laid over the button.
void toolButtonHighlight(const Primitive& p)
{
    if (!qstyleoption_cast<const QStyleOptionToolButton*>(p.option))
        return;
    QColor colour = extendedColor(ExtendedRole::MenuItemHighlight, QColor());
    colour.setAlpha(128);
    p.painter->fillRect(p.rect(), colour);
}

// The outline of an arrow button, in the application style's arrow colours.
void polygonArrow(const Primitive& p)
{
    const auto* arrow = qstyleoption_cast<const ArrowButtonOption*>(p.option);
    if (!arrow)
        return;
    const bool enabled = arrow->state & QStyle::State_Enabled;
    const QColor colour = enabled ? extendedColor(ExtendedRole::IndicatorArrowBase, p.palette().color(QPalette::Dark))
                                  : extendedColor(ExtendedRole::IndicatorArrowDisabled,
                                                  p.palette().color(QPalette::HighlightedText));
    const PainterStateSaver saver(p.painter, false);
    p.painter->setPen(colour);
    p.painter->setBrush(colour);
    p.painter->drawPolygon(arrow->arrow);
    // An enabled arrow gets a shadow line along its polygon's first edge, which needs at least two
    // points.
    if (enabled && arrow->arrow.size() >= 2) {
        p.painter->setPen(extendedColor(ExtendedRole::IndicatorArrowShadow, p.palette().color(QPalette::Dark)));
        p.painter->drawLine(arrow->arrow.at(0), arrow->arrow.at(1));
    }
}

// Offsets from PE_CustomBase. Custom elements 1 to 5 have painters; 6 is swallowed undrawn.
constexpr int custom(int n) { return QStyle::PE_CustomBase + n; }

// False for the elements the common style draws.
bool drawOwnPrimitive(QStyle::PrimitiveElement element, const Primitive& p)
{
    using S = QStyle;
    // The switch is on int so that the custom values, which are not named enumerators, can be case
    // labels.
    switch (int(element)) {
    case S::PE_Frame: frame(p); return true;
    // These elements return true without painting, so the common style does not draw them either.
    case S::PE_FrameDefaultButton:
    case S::PE_FrameFocusRect:
    case S::PE_FrameTabBarBase:
    case S::PE_PanelMenuBar:
    case custom(6): return true;
    case S::PE_FrameDockWidget: dockWidgetFrame(p); return true;
    case S::PE_FrameGroupBox: groupBoxFrame(p); return true;
    case S::PE_FrameLineEdit: lineEditFrame(p); return true;
    case S::PE_FrameMenu: menuFrame(p); return true;
    case S::PE_FrameStatusBarItem: statusBarItemFrame(p); return true;
    case S::PE_FrameTabWidget: tabWidgetFrame(p); return true;
    case S::PE_FrameWindow: windowFrame(p); return true;
    case S::PE_PanelButtonCommand: commandButtonPanel(p); return true;
    case S::PE_PanelButtonTool: toolButtonPanel(p); return true;
    // The drop-down part of a tool button is painted as a whole tool-button panel through the
    // proxy.
    case S::PE_IndicatorButtonDropDown:
        p.style.proxy()->drawPrimitive(S::PE_PanelButtonTool, p.option, p.painter, p.widget);
        return true;
    case S::PE_PanelLineEdit: lineEditPanel(p); return true;
    case S::PE_IndicatorArrowDown:
    case S::PE_IndicatorArrowLeft:
    case S::PE_IndicatorArrowRight:
    case S::PE_IndicatorArrowUp: arrow(element, p); return true;
    case S::PE_IndicatorBranch: treeBranch(p); return true;
    case S::PE_IndicatorCheckBox:
    case S::PE_IndicatorItemViewItemCheck: checkIndicator(p, false); return true;
    case S::PE_IndicatorRadioButton: checkIndicator(p, true); return true;
    case S::PE_IndicatorHeaderArrow: headerArrow(p); return true;
    // Only this case can return false for a listed element, handing it to the common style.
    case S::PE_IndicatorMenuCheckMark: return menuCheckMark(p);
    case S::PE_IndicatorToolBarHandle: toolBarHandle(p); return true;
    case S::PE_IndicatorToolBarSeparator: toolBarSeparator(p); return true;
    case S::PE_IndicatorItemViewItemDrop: itemDropIndicator(p); return true;
    case S::PE_PanelItemViewRow: itemViewRow(p); return true;
    case S::PE_PanelStatusBar: statusBarPanel(p); return true;
    case custom(1): itemBase(p); return true;
    case custom(2): notificationBackground(p); return true;
    case custom(3): toolButtonOutline(p); return true;
    case custom(4): toolButtonHighlight(p); return true;
    case custom(5): polygonArrow(p); return true;
    default: return false;
    }
}

} // namespace

// A null option or painter draws nothing. The option from DrawnOption goes to both the own
// painters and the common style's fallback.
void NorvoStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    if (!option || !painter)
        return;
    const DrawnOption drawn(option, widget);
    if (!drawOwnPrimitive(element, Primitive{*this, drawn.get(), painter, widget}))
        QCommonStyle::drawPrimitive(element, drawn.get(), painter, widget);
}

} // namespace Norvo::Style
