// The shadowed look's tab shapes: joined tabs with 6-pixel rounded corners,
// the selected one raised in its own colour and open into the pane; header
// tabs for preference pages, document tabs and tabs of floating docks.
//
// Every shape is drawn in a frame where the tab bar lies above the pane
// (north): u runs along the bar from the tab's start, v down towards the
// pane. The painter's transform turns that frame into the tab's real place.

#include "gui/modern_dark_shadow/tabs.h"

#include "gui/modern/modern_style.h"
#include "gui/paint_helpers.h"
#include "gui/widget_properties.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>
#include <QTabBar>

#include <cmath>

namespace Norvo::Style::Shadow {
namespace {

using R = ExtendedRole;

constexpr double CornerBox = 12;  // the arcs of unselected tabs
constexpr double Run = 6;         // straight runs and joins

enum class Corner { None, TopLeft, TopRight };

// The tab rectangle with its pane-side edge pulled in by one pixel, and the
// transform from the north frame to it. Width and height are the north
// frame's (along and across the bar).
struct Frame {
    QTransform transform;
    double w;
    double h;
};

Frame frameOf(const QRect& r, int shape)
{
    switch (shape) {
    case QTabBar::RoundedSouth:
    case QTabBar::TriangularSouth:
        return {QTransform(1, 0, 0, -1, r.left(), r.bottom() + 1), double(r.width()), double(r.height() - 1)};
    case QTabBar::RoundedWest:
    case QTabBar::TriangularWest:
        return {QTransform(0, 1, 1, 0, r.left(), r.top()), double(r.height()), double(r.width() - 1)};
    case QTabBar::RoundedEast:
    case QTabBar::TriangularEast:
        return {QTransform(0, 1, -1, 0, r.right() + 1, r.top()), double(r.height()), double(r.width() - 1)};
    default: return {QTransform::fromTranslate(r.left(), r.top()), double(r.width()), double(r.height() - 1)};
    }
}

// The outline of an unselected tab, open on the pane side: up the start
// edge, along the top at `top`, down the end edge, with one corner an arc
// in a 12 x 12 box whose straight neighbours stop 6 pixels before it.
QPainterPath tabOutline(double w, double h, double top, Corner corner)
{
    const double left = 0.5;
    const double right = w - 0.5;
    const double bottom = h;
    QPainterPath path(QPointF(left, bottom));
    if (corner == Corner::TopLeft) {
        path.lineTo(left, top + Run);
        path.arcTo(QRectF(left, top, CornerBox, CornerBox), 180, -90);
    } else {
        path.lineTo(left, top);
    }
    if (corner == Corner::TopRight) {
        path.lineTo(right - Run, top);
        path.arcTo(QRectF(right - CornerBox, top, CornerBox, CornerBox), 90, -90);
    } else {
        path.lineTo(right, top);
    }
    path.lineTo(right, bottom);
    return path;
}

// The half of a box nearer the pane.
QRectF paneHalf(const QRectF& box) { return QRectF(box.left(), box.center().y(), box.width(), box.height() / 2); }

struct TabCall {
    const ModernStyle& style;
    const QStyleOptionTab* tab;
    QPainter* painter;
    const QWidget* widget;
    QColor line, header, body;
    double w, h;
    int index;    // of the tab in its bar, -1 without a bar
    int current;  // the bar's current index, -1 without a bar

    bool isFirst() const { return tab->position == QStyleOptionTab::Beginning; }
    bool isLast() const { return tab->position == QStyleOptionTab::End; }

    // The pane-side row in the tab's colour, one pixel short at both ends:
    // the selected tab opens into the pane. (A filled row, not a line, so
    // that it lands on the same pixels in every turned frame.)
    void openIntoPane() const
    {
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->fillRect(QRectF(1, h, w - 2, 1), body);
    }
};

void drawSelectedHeaderTab(const TabCall& c, bool prefTab)
{
    const double a = prefTab ? 1.0 : 0.5;
    {
        // The header behind the rounded corners, towards the neighbours.
        const PainterStateSaver saver(c.painter, false);
        const double half = std::floor((c.w - 1) / 2);
        QRectF behind(0, 1, c.w, c.h - 1);
        if (c.isFirst())
            behind = QRectF(half, 1, c.w - half, c.h - 2);
        else if (c.isLast())
            behind = QRectF(0, 1, c.w - half, c.h - 1);
        c.painter->fillRect(behind, c.header);
    }
    c.painter->setRenderHint(QPainter::Antialiasing, true);
    c.painter->setPen(c.line);
    c.painter->setBrush(c.body);
    const double radius = 6 * c.style.scale();
    const QRectF box(a, 0, c.w - 2 * a, c.h + 0.5);
    QPainterPath body;
    body.setFillRule(Qt::WindingFill);
    body.addRoundedRect(box, radius, radius);
    body.addRect(paneHalf(box));
    c.painter->drawPath(body.simplified());
    const double y = 0.2;
    if (c.isFirst())
        c.painter->drawLine(QPointF(c.w - Run, y), QPointF(c.w, y));
    else if (c.isLast())
        c.painter->drawLine(QPointF(0, y), QPointF(Run, y));
    else
        c.painter->drawLine(QPointF(0, y), QPointF(c.w, y));
    c.openIntoPane();
}

void drawHeaderTab(const TabCall& c, bool prefTab)
{
    Corner corner = c.index > c.current ? Corner::TopRight : Corner::TopLeft;
    if (c.isFirst())
        corner = Corner::TopLeft;
    else if (c.isLast())
        corner = Corner::TopRight;
    // The Beginning tab's header reaches under its neighbour's corner.
    c.painter->fillRect(QRectF(0, 0, c.w + (c.isFirst() ? Run : 0), c.h), c.header);
    c.painter->setRenderHint(QPainter::Antialiasing, true);
    c.painter->setPen(c.line);
    c.painter->setBrush(c.header);
    c.painter->drawPath(tabOutline(c.w, c.h, prefTab ? 0.0 : 0.5, corner));
}

void drawSelectedPlainTab(const TabCall& c)
{
    const double s = c.style.scale();
    const double radius = 6 * s;
    c.painter->setRenderHint(QPainter::Antialiasing, true);
    c.painter->setPen(c.line);
    c.painter->setBrush(c.body);
    QPainterPath body;
    body.setFillRule(Qt::WindingFill);
    if (!c.isFirst()) {
        const QRectF box(0.5, -0.2, c.w - 1, c.h + 0.7);
        body.addRoundedRect(box, radius, radius);
        const bool tabDoc = c.widget && isPropertyTrue(c.widget->parentWidget(), Property::TabDoc);
        body.addRect(paneHalf(box));
        // Plain tabs and the first document tab keep only the corner away
        // from the start round.
        if (!tabDoc || c.index == 0)
            body.addRect(QRectF(box.left(), box.top(), box.width() / 2, box.height()));
    } else {
        // Inset at the start, except for the outer corner, which reaches
        // out to the tab's start: round under a floating dock's rounded
        // frame, square elsewhere.
        const QRectF box(0.5 + 4 * s, -0.2, c.w - 1 - 4 * s, c.h + 0.7);
        body.addRoundedRect(box, radius, radius);
        body.addRect(QRectF(box.left(), box.top() + 8 * s, box.width(), box.height() - 8 * s));
        if (isInFloatingDock(c.widget))
            body.addEllipse(QRectF(0.5, box.top(), 16 * s, 16 * s));
        else
            body.addRect(QRectF(0.5, box.top(), 8 * s, 8 * s));
    }
    c.painter->drawPath(body.simplified());
    c.openIntoPane();
}

void drawPlainTab(const TabCall& c)
{
    const bool afterCurrent = c.index > c.current && c.current >= 0;
    const Corner corner = c.isLast() || afterCurrent ? Corner::TopRight : Corner::TopLeft;
    c.painter->setRenderHint(QPainter::Antialiasing, true);
    c.painter->setPen(c.line);
    c.painter->setBrush(c.header);
    c.painter->drawPath(tabOutline(c.w, c.h, -0.2, corner));
}

// The tab colour: the widget's own when it names one (a value that is no
// colour gives an invalid one), else the look's.
QColor bodyColour(const ModernStyle& style, const QWidget* widget)
{
    const QVariant own = widget ? widget->property(Property::ActiveTabColor) : QVariant();
    if (own.isValid())
        return own.value<QColor>();
    return lookupExtendedColor(*style.extendedPalette(), R::TabRealBackgroundColor, QColor());
}

} // namespace

void drawTabShape(const ModernStyle& style, const QStyleOptionTab* tab, QPainter* painter, const QWidget* widget)
{
    const QWidget* parent = widget ? widget->parentWidget() : nullptr;
    const bool prefTab = isPropertyTrue(parent, Property::PrefTab);
    const bool allTabs = isPropertyTrue(parent, Property::AllTabs);
    const auto* bar = qobject_cast<const QTabBar*>(widget);
    const Frame frame = frameOf(tab->rect, tab->shape);
    const TabCall c{style,
                    tab,
                    painter,
                    widget,
                    tab->palette.color(QPalette::Active, QPalette::Midlight),
                    lookupExtendedColor(*style.extendedPalette(), R::ActiveTabHeaderColor,
                                        tab->palette.color(QPalette::Mid)),
                    bodyColour(style, widget),
                    frame.w,
                    frame.h,
                    bar ? bar->tabAt(tab->rect.center()) : -1,
                    bar ? bar->currentIndex() : -1};
    const PainterStateSaver saver(painter, true);
    painter->setTransform(frame.transform, true);
    const bool selected = tab->state & QStyle::State_Selected;
    if (prefTab || allTabs) {
        if (selected)
            drawSelectedHeaderTab(c, prefTab);
        else
            drawHeaderTab(c, prefTab);
    } else if (selected) {
        drawSelectedPlainTab(c);
    } else {
        drawPlainTab(c);
    }
}

} // namespace Norvo::Style::Shadow
