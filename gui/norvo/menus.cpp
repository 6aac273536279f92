// Menu items and menu-bar items of the classic family.

#include "gui/norvo/control_parts.h"
#include "gui/norvo/look.h"

namespace Norvo::Style {

using namespace Look;

namespace {

// These three shapes give menuItem a narrower icon column: maxIconWidth less T(4), but never below
// the small icon size. Every other shape, including Empty, is treated as a plain menu.
bool isIconMenu(const QWidget* widget)
{
    const Shape shape = widgetShape(widget);
    return shape == Shape::ToolType || shape == Shape::ToolButton || shape == Shape::IconMenu;
}

// A line across the middle, after the separator's text when it has one.
void menuSeparator(const Control& c, const QStyleOptionMenuItem* item)
{
    const QRect& r = item->rect;
    c.painter->fillRect(r, item->palette.color(QPalette::Window).lighter(103));
    // m is the scaled side margin. It insets the text and also both ends of the line.
    const int m = c.style.T(5);
    int t = 0;
    if (!item->text.isEmpty()) {
        c.painter->setFont(item->font);
        c.style.proxy()->drawItemText(c.painter, edges(r.left() + m, r.top(), r.right() - m, r.bottom()),
                                      Qt::AlignLeft | Qt::AlignVCenter, item->palette,
                                      item->state & QStyle::State_Enabled, item->text, QPalette::Text);
        // t is how far the line must start past the left margin so that it clears the text: the
        // margin plus the text's advance. For right-to-left the same amount is taken off the right
        // end instead.
        t = m + item->fontMetrics.horizontalAdvance(item->text);
    }
    const bool rightToLeft = item->direction == Qt::RightToLeft;
    // This is the middle row of an inclusive rectangle, so top 10 and bottom 19 give 14.
    const int y = (r.top() + r.bottom()) / 2;
    // Colours from the Disabled group are used whatever the item's state, so the line looks the
    // same in enabled and disabled menus.
    c.painter->setPen(blendColors(item->palette.color(QPalette::Disabled, QPalette::Window),
                                  item->palette.color(QPalette::Disabled, QPalette::WindowText), 50));
    c.painter->drawLine(r.left() + m + (rightToLeft ? 0 : t), y, r.right() - m - (rightToLeft ? t : 0), y);
}

QIcon::Mode itemIconMode(QStyle::State state)
{
    if (!(state & QStyle::State_Enabled))
        return QIcon::Disabled;
    // Disabled takes precedence over selection, so a selected but disabled item still gets the
    // Disabled mode.
    return state & QStyle::State_Selected ? QIcon::Active : QIcon::Normal;
}

} // namespace

void menuItem(const Control& c)
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(c.option);
    // Options that are not menu items draw nothing.
    if (!item)
        return;
    const PainterStateSaver saver(c.painter, false);
    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        menuSeparator(c, item);
        return;
    }
    const NorvoStyle& style = c.style;
    const QStyle* proxy = style.proxy();
    const QRect& r = item->rect;
    const QPalette& palette = item->palette;
    const bool iconMenu = isIconMenu(c.widget);
    const bool enabled = item->state & QStyle::State_Enabled;
    const bool selected = item->state & QStyle::State_Selected;
    // A selected but disabled item gets no highlight fill and keeps ButtonText. However,
    // `selected` alone still halves the opacity of the checked icon box.
    const bool highlighted = selected && enabled;
    const bool checkable = item->checkType != QStyleOptionMenuItem::NotCheckable;
    const QColor window = palette.color(QPalette::Window);
    c.painter->fillRect(r, highlighted ? ext(style, ExtendedRole::MenuItemHighlight, palette.color(QPalette::Dark))
                                       : window.lighter(103));

    const int smallIcon = proxy->pixelMetric(QStyle::PM_SmallIconSize, item, c.widget);
    // Without an icon, the check mark is drawn in a square 12*scale+1 pixels wide, 2*scale in from
    // the leading edge. At scale 1 this is a 13-pixel square whose top is 6 rows above the middle;
    // visualRect mirrors it for right-to-left.
    if (checkable && item->icon.isNull()) {
        QStyleOptionMenuItem mark = *item;
        const int side = static_cast<int>(12 * style.scale() + 1);
        mark.rect = QStyle::visualRect(item->direction, r,
                                       QRect(static_cast<int>(r.left() + 2 * style.scale()),
                                             static_cast<int>((r.top() + r.bottom()) / 2 - 6 * style.scale()), side,
                                             side));
        // The check-mark primitive receives State_MouseOver only for a highlighted item.
        if (highlighted)
            mark.state |= QStyle::State_MouseOver;
        proxy->drawPrimitive(QStyle::PE_IndicatorMenuCheckMark, &mark, c.painter, c.widget);
    }
    // With an icon, the checked state is shown as a box behind the icon instead of a mark.
    // Intersecting with the item keeps the box inside the item when s is taller than the row.
    if (checkable && item->checked && !item->icon.isNull()) {
        const int s = iconMenu ? std::max(item->maxIconWidth - style.T(4), smallIcon) : item->maxIconWidth;
        const QRect box = QStyle::visualRect(item->direction, r, QRect(r.left(), r.top() + (r.height() - s) / 2, s, s))
                              .intersected(r);
        drawCheckedIconBox(c.painter, box, window,
                           ext(style, ExtendedRole::ToolButtonHighlight, palette.color(QPalette::Dark)), selected,
                           style.T(1));
    }

    // w is the width of the icon column, and the text starts T(3) past it. For a plain menu it is
    // at least T(14), so maxIconWidth 10 at scale 1 gives 14.
    const int w = iconMenu ? std::max(item->maxIconWidth - style.T(4), smallIcon)
                           : std::max(item->maxIconWidth, style.T(14));
    const QRect column = QStyle::visualRect(item->direction, r, QRect(r.left(), r.top(), w, r.height()));
    if (!item->icon.isNull()) {
        const QPixmap pixmap = item->icon.pixmap(topWindowHandle(c.widget), QSize(smallIcon, smallIcon),
                                                 itemIconMode(item->state),
                                                 checkable && item->checked ? QIcon::On : QIcon::Off);
        // Dividing by the device pixel ratio gives the pixmap's logical size, so a high-DPI pixmap
        // is centred by the size at which it is drawn.
        QRect target(QPoint(0, 0), pixmap.size() / pixmap.devicePixelRatio());
        target.moveCenter(column.center());
        c.painter->setPen(Qt::NoPen);
        c.painter->setBrush(Qt::NoBrush);
        c.painter->drawPixmap(target.topLeft(), pixmap);
    }
    // drawItemText below is called without a text role for both the shortcut and the label, so
    // this pen colours both.
    c.painter->setPen(palette.color(highlighted ? QPalette::HighlightedText : QPalette::ButtonText));

    if (!item->text.isEmpty()) {
        const PainterStateSaver textSaver(c.painter, true);
        // The label area runs from just past the icon column to before the shortcut column
        // (tabWidth plus T(15)), inset T(2) at top and bottom. It is built left-to-right and
        // mirrored only when drawn.
        const QRect logical = edges(r.left() + w + style.T(3), r.top() + style.T(2),
                                    r.right() - item->tabWidth - style.T(15) + 1, r.bottom() - style.T(2));
        int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip | Qt::TextShowMnemonic;
        if (!proxy->styleHint(QStyle::SH_UnderlineShortcut, item, c.widget))
            flags |= Qt::TextHideMnemonic;
        QString text = item->text;
        c.painter->setFont(item->font);
        // Text after the first tab is the shortcut. It is drawn from the label area's right edge
        // to the item's right, and only the part before the tab stays as the label.
        const int tab = text.indexOf(QLatin1Char('\t'));
        if (tab >= 0) {
            const QRect shortcut = edges(logical.right(), logical.top(), r.right(), r.bottom() - style.T(2));
            proxy->drawItemText(c.painter, QStyle::visualRect(item->direction, r, shortcut), flags, palette, enabled,
                                text.mid(tab + 1));
            text = text.left(tab);
        }
        if (item->menuItemType == QStyleOptionMenuItem::DefaultItem) {
            QFont bold = item->font;
            bold.setWeight(QFont::Bold);
            c.painter->setFont(bold);
        }
        proxy->drawItemText(c.painter, QStyle::visualRect(item->direction, r, logical), flags, palette, enabled, text);
    }

    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
        // The arrow box follows the row height. With height 24, d is 20 and the box spans right-13
        // to right-4 (10 pixels), is 10 rows tall and starts 5 rows above the middle.
        const int d = r.height() - 4;
        const int top = r.top() + r.height() / 2 - d / 4;
        QStyleOptionMenuItem arrow = *item;
        arrow.rect =
            QStyle::visualRect(item->direction, r, edges(r.right() - d / 2 - 3, top, r.right() - 4, top + d / 2 - 1));
        proxy->drawPrimitive(item->direction == Qt::RightToLeft ? QStyle::PE_IndicatorArrowLeft
                                                                : QStyle::PE_IndicatorArrowRight,
                             &arrow, c.painter, c.widget);
    }
}

// A raised box around the selected item, then the common label.
void menuBarItem(const Control& c)
{
    const QPalette& palette = c.palette();
    const QStyle::State state = c.option->state;
    const QRect& r = c.rect();
    // Only a selected, enabled item gets the raised box; all others get a plain Window fill.
    if ((state & QStyle::State_Selected) && (state & QStyle::State_Enabled)) {
        const PainterStateSaver saver(c.painter, false);
        const QColor button = palette.color(QPalette::Button);
        // Sunken or On counts as pressed. Then both bevel lines are darkened, the top-left more
        // than the bottom-right. Otherwise a lighter top-left and darker bottom-right read as
        // raised.
        const bool down = state & (QStyle::State_Sunken | QStyle::State_On);
        c.painter->setPen(windowShadow(palette));
        c.painter->setBrush(palette.brush(QPalette::Window));
        // The Window brush fills the inside and the shadow pen draws the one-pixel border. The
        // bevel lines below sit one pixel inside that border.
        drawOutline(c.painter, r);
        c.painter->setPen(down ? button.darker(118) : button.lighter(104));
        c.painter->drawLine(r.left() + 1, r.top() + 1, r.right() - 1, r.top() + 1);
        c.painter->drawLine(r.left() + 1, r.top() + 2, r.left() + 1, r.bottom() - 2);
        c.painter->setPen(down ? button.darker(114) : button.darker(105).darker(102));
        c.painter->drawLine(r.left() + 1, r.bottom() - 1, r.right() - 1, r.bottom() - 1);
        c.painter->drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 2);
    } else {
        c.painter->fillRect(r, palette.brush(QPalette::Window));
    }
    // Only menu-item options get a label; other options get the background alone. Naming
    // QCommonStyle skips NorvoStyle's own drawControl, so this function is not entered again.
    if (qstyleoption_cast<const QStyleOptionMenuItem*>(c.option))
        c.style.QCommonStyle::drawControl(QStyle::CE_MenuBarItem, c.option, c.painter, c.widget);
}

} // namespace Norvo::Style
