// Tabs of the classic family: only the triangular shapes get a shape of
// their own (a box, bold while selected); every tab gets its label laid out
// by tabLayout.

#include "gui/norvo/control_parts.h"
#include "gui/norvo/look.h"
#include "gui/norvo/tab_layout.h"

#include <QTabBar>
#include <QTabWidget>
#include <QVariant>

namespace Norvo::Style {

using namespace Look;

// Draws the shape and then the label through the proxy. Any selected triangular tab is drawn in a
// bold font, and only one on a QTabBar has its text replaced.
void tabBarTab(const Control& c)
{
    const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(c.option);
    if (!tab)
        return;
    const QStyle* proxy = c.style.proxy();
    if (!isTriangularTab(tab->shape) || !(tab->state & QStyle::State_Selected)) {
        proxy->drawControl(QStyle::CE_TabBarTabShape, tab, c.painter, c.widget);
        proxy->drawControl(QStyle::CE_TabBarTabLabel, tab, c.painter, c.widget);
        return;
    }
    const PainterStateSaver saver(c.painter, true);
    QFont bold = c.painter->font();
    bold.setWeight(QFont::Bold);
    c.painter->setFont(bold);
    const auto* bar = qobject_cast<const QTabBar*>(c.widget);
    // Without a QTabBar there is no current text to take, so the option's own text is drawn, still
    // in bold.
    if (!bar) {
        proxy->drawControl(QStyle::CE_TabBarTabShape, tab, c.painter, c.widget);
        proxy->drawControl(QStyle::CE_TabBarTabLabel, tab, c.painter, c.widget);
        return;
    }
    // The selected tab shows the bar's current text, elided for the bold
    // font.
    QStyleOptionTab copy = *tab;
    // The width comes from SE_TabBarTabText for the original option. Eliding uses the bold metrics
    // because bold text is wider than what the bar fitted, and Qt::TextShowMnemonic lets an &
    // marker be handled while measuring.
    const int width = proxy->subElementRect(QStyle::SE_TabBarTabText, tab, c.widget).width();
    copy.text = QFontMetrics(bold).elidedText(bar->tabText(bar->currentIndex()), bar->elideMode(), width,
                                              Qt::TextShowMnemonic);
    proxy->drawControl(QStyle::CE_TabBarTabShape, &copy, c.painter, c.widget);
    proxy->drawControl(QStyle::CE_TabBarTabLabel, &copy, c.painter, c.widget);
}

namespace {

// Returns the widget itself when it is a QTabWidget, otherwise its parent cast to one; the result
// is null when neither is.
const QTabWidget* tabWidgetOf(const QWidget* widget)
{
    if (const auto* tabs = qobject_cast<const QTabWidget*>(widget))
        return tabs;
    return qobject_cast<const QTabWidget*>(parentOf(widget));
}

} // namespace

// A box per triangular tab: the selected one in the tab colour, the others
// shaded with a line on the pane's side.
void tabBarTabShape(const Control& c)
{
    const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(c.option);
    if (!tab || !isTriangularTab(tab->shape))
        return;
    // Only the first tab of the bar is pushed right by the tab widget's left margin.
    const bool first = tab->position == QStyleOptionTab::Beginning || tab->position == QStyleOptionTab::OnlyOneTab;
    const Shape shape = widgetShape(c.widget);
    const bool borderMode = shape == Shape::BorderOver || shape == Shape::BorderNone;
    const QPalette& palette = tab->palette;
    const QColor line = ext(c.style, ExtendedRole::TabLineHighlight, palette.color(QPalette::Dark));
    const QColor shade = ext(c.style, ExtendedRole::TabLineShadow, palette.color(QPalette::Light));
    const QColor back = ext(c.style, ExtendedRole::TabShadow, palette.color(QPalette::Mid));
    // The widget's ActiveTabColor property, when set, replaces the window colour used to fill the
    // selected tab.
    const QVariant activeProperty = c.widget ? c.widget->property(Property::ActiveTabColor) : QVariant();
    const QColor active = activeProperty.isValid() ? activeProperty.value<QColor>() : palette.color(QPalette::Window);

    QRect t = tab->rect;
    if (const QTabWidget* tabs = tabWidgetOf(c.widget)) {
        const QMargins margins = tabs->contentsMargins();
        t.setTop(t.top() + margins.top());
        if (first)
            t.setLeft(t.left() + margins.left());
    }
    const PainterStateSaver saver(c.painter, false);
    if (tab->shape == QTabBar::TriangularNorth)
        t.setBottom(t.bottom() - 1);
    c.painter->setClipRect(t);

    QRect d;
    if (tab->shape == QTabBar::TriangularNorth && borderMode && first) {
        t.setLeft(t.left() - 1);
        d = t.adjusted(0, 0, -1, 0);
    } else {
        // drawRect with a one pixel pen covers one more pixel right and below than d. Each case
        // therefore puts the pane-side edge just outside the clip set from t: the bottom for
        // north, the top for south, the right for west and the left for east. This leaves the box
        // open toward the pane.
        switch (tab->shape) {
        case QTabBar::TriangularNorth: d = t.adjusted(0, 0, -1, 0); break;
        case QTabBar::TriangularSouth: d = t.adjusted(0, -1, -1, -1); break;
        case QTabBar::TriangularWest: d = t.adjusted(0, 0, 0, -1); break;
        default: d = t.adjusted(-1, 0, -1, -1); break;
        }
    }
    const bool selected = tab->state & QStyle::State_Selected;
    c.painter->setPen(selected ? line : shade);
    c.painter->setBrush(selected ? active : back);
    c.painter->drawRect(d);
    if (selected)
        return;
    // An unselected tab then gets the line colour along the pane side of t, inside the clip, which
    // separates it from the pane; a selected tab stays open to the pane.
    c.painter->setPen(line);
    switch (tab->shape) {
    case QTabBar::TriangularNorth: c.painter->drawLine(t.bottomLeft(), t.bottomRight()); break;
    case QTabBar::TriangularSouth: c.painter->drawLine(t.topLeft(), t.topRight()); break;
    case QTabBar::TriangularWest: c.painter->drawLine(t.topRight(), t.bottomRight()); break;
    default: c.painter->drawLine(t.topLeft(), t.bottomLeft()); break;
    }
}

void tabBarTabLabel(const Control& c)
{
    const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(c.option);
    if (!tab)
        return;
    const QStyle* proxy = c.style.proxy();
    const bool vertical = isVerticalTab(tab->shape);
    const PainterStateSaver saver(c.painter, true);
    if (vertical) {
        const QRect& r = tab->rect;
        // East tabs rotate 90 degrees about their top-right corner and west tabs -90 degrees about
        // their bottom-left corner. Either way, tabLayout's frame, with the tab's length along x
        // from the origin, lands on the tab.
        if (tab->shape == QTabBar::RoundedEast || tab->shape == QTabBar::TriangularEast) {
            c.painter->translate(r.left() + r.width(), r.top());
            c.painter->rotate(90);
        } else {
            c.painter->translate(r.left(), r.top() + r.height());
            c.painter->rotate(-90);
        }
    }
    QRect textRect, iconRect;
    tabLayout(c.style, tab, c.widget, &textRect, &iconRect);
    const bool enabled = tab->state & QStyle::State_Enabled;
    if (!tab->icon.isNull()) {
        QSize size = tab->iconSize;
        // A negative icon size means none was set, so the rectangle tabLayout sized from the icon
        // is used.
        if (size.width() < 0 || size.height() < 0)
            size = iconRect.size();
        // The mode and state match tabLayout's actualSize call, so the pixmap fits iconRect.
        const QPixmap pixmap = tab->icon.pixmap(topWindowHandle(c.widget), size, enabled ? QIcon::Normal : QIcon::Disabled,
                                                tab->state & QStyle::State_Selected ? QIcon::On : QIcon::Off);
        c.painter->drawPixmap(iconRect.topLeft(), pixmap);
    }
    int flags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextShowMnemonic;
    // Mnemonics are hidden unless the style asks for underlined shortcuts.
    if (!proxy->styleHint(QStyle::SH_UnderlineShortcut, tab, c.widget))
        flags |= Qt::TextHideMnemonic;
    proxy->drawItemText(c.painter, textRect, flags, tab->palette, enabled, tab->text, QPalette::WindowText);
}

} // namespace Norvo::Style
