// The Modern look's menu items and menu-bar items.

#include "gui/modern/controls.h"
#include "gui/paint_helpers.h"
#include "gui/widget_properties.h"

namespace Norvo::Style::Modern {
namespace {

using R = ExtendedRole;

// Tool-type, tool-button and icon-menu widget shapes get the narrower icon column. menuItemSize in
// metrics.cpp repeats this test, so the two must change together.
bool isIconMenu(const QWidget* widget)
{
    const Shape shape = widgetShape(widget);
    return shape == Shape::ToolType || shape == Shape::ToolButton || shape == Shape::IconMenu;
}

// Fills the separator row a little lighter than Window, draws its label at the left if it has one,
// and runs a line across the middle that starts after the label.
void drawMenuSeparator(const Call& c, const QStyleOptionMenuItem* item)
{
    const QRect& r = c.rect();
    c.painter->fillRect(r, c.color(QPalette::Window).lighter(103));
    const int inset = c.T(5);
    int gap = 0;
    if (!item->text.isEmpty()) {
        c.painter->setFont(item->font);
        c.style.proxy()->drawItemText(c.painter, QRect(QPoint(r.left() + inset, r.top()), QPoint(r.right() - inset, r.bottom())),
                                      Qt::AlignLeft | Qt::AlignVCenter, item->palette,
                                      item->state & QStyle::State_Enabled, item->text, QPalette::Text);
        // gap is the label's advance plus one inset. For a left-to-right menu the line starts that
        // far further right.
        gap = inset + QFontMetrics(item->font).horizontalAdvance(item->text);
    }
    c.painter->setPen(c.ext(R::MenuAndComboboxSplittersColor));
    const int y = (r.top() + r.bottom()) / 2;
    if (item->direction == Qt::RightToLeft)
        c.painter->drawLine(r.left() + inset, y, r.right() - inset - gap + 2, y);
    else
        c.painter->drawLine(r.left() + inset + gap, y, r.right() - inset + 2, y);
}

} // namespace

// Draws a menu item in this order: background, check indicator or checked-icon box, icon, text and
// shortcut, and submenu arrow. Later parts paint over earlier ones. Options below version 1 draw
// nothing.
void drawMenuItem(const Call& c)
{
    const auto* item = optionOf<QStyleOptionMenuItem>(c.option, 1);
    if (!item)
        return;
    PainterStateSaver saver(c.painter, false);
    c.painter->setPen(c.color(QPalette::ButtonText));
    // Separators are drawn entirely by drawMenuSeparator, and no other part of the item is drawn
    // for them.
    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        drawMenuSeparator(c, item);
        return;
    }
    const QRect& r = c.rect();
    const bool enabled = item->state & QStyle::State_Enabled;
    // Selection only counts on enabled items, so a disabled item never gets the highlight
    // background.
    const bool selected = enabled && (item->state & QStyle::State_Selected);
    const bool checkable = item->checkType != QStyleOptionMenuItem::NotCheckable;
    const bool iconMenu = isIconMenu(c.widget);
    const int small = c.style.proxy()->pixelMetric(QStyle::PM_SmallIconSize, item, c.widget);
    c.painter->fillRect(r, selected ? c.ext(R::MenuItemHighlight, c.color(QPalette::Dark))
                                    : c.color(QPalette::Window).lighter(103));

    // The check-mark primitive is drawn only for items without an icon. A checked item that has an
    // icon gets a box behind the icon instead. The box is T(12)+1 wide and centred on the row with
    // 6*scale.
    if (checkable && item->icon.isNull()) {
        const int side = c.T(12) + 1;
        const QRect box(r.left() + c.T(2), (r.top() + r.bottom()) / 2 - static_cast<int>(6 * c.scale()), side, side);
        QStyleOptionMenuItem mark = *item;
        mark.rect = QStyle::visualRect(item->direction, r, box);
        // MouseOver is added to a selected item's copy so the primitive draws its hovered look.
        if (selected)
            mark.state |= QStyle::State_MouseOver;
        c.style.drawPrimitive(QStyle::PE_IndicatorMenuCheckMark, &mark, c.painter, c.widget);
    } else if (checkable && item->checked) {
        // The box side matches the icon column. For example, maxIconWidth 24, T(4) 4 and a small
        // icon size of 16 give 20 in an icon menu, and 24 otherwise.
        const int size = iconMenu ? std::max(item->maxIconWidth - c.T(4), small) : item->maxIconWidth;
        PainterStateSaver boxSaver(c.painter, false);
        const QRect box = QStyle::visualRect(item->direction, r,
                                             QRect(r.left(), r.top() + (r.height() - size) / 2, size, size));
        // The box follows the icon width rather than the row height, so clipping keeps a box that
        // is taller than the row inside the item.
        c.painter->setClipRect(r);
        Look::drawCheckedIconBox(c.painter, box, c.color(QPalette::Window),
                                 c.ext(R::ToolButtonHighlight, c.color(QPalette::Dark)),
                                 item->state & QStyle::State_Selected, c.T(1));
    }

    // The icon column width. The text starts 3*scale past it, and menuItemSize adds the same
    // column width.
    const int column = iconMenu ? std::max(item->maxIconWidth - c.T(4), small) : std::max(item->maxIconWidth, c.T(14));
    const QRect columnRect =
        QStyle::visualRect(item->direction, r, QRect(QPoint(r.left(), r.top()), QPoint(r.left() + column - 1, r.bottom())));
    if (!item->icon.isNull()) {
        const QIcon::Mode mode = !enabled ? QIcon::Disabled : selected ? QIcon::Active : QIcon::Normal;
        const QPixmap pixmap =
            item->icon.pixmap(QSize(small, small), mode, checkable && item->checked ? QIcon::On : QIcon::Off);
        PainterStateSaver iconSaver(c.painter, false);
        c.painter->setPen(Qt::NoPen);
        c.painter->setBrush(Qt::NoBrush);
        // Dividing by the device pixel ratio gives the pixmap's logical size, so a high-DPI pixmap
        // is centred at the size it is drawn.
        QRect place(QPoint(), pixmap.size() / pixmap.devicePixelRatio());
        place.moveCenter(columnRect.center());
        c.painter->drawPixmap(place, pixmap);
    }

    c.painter->setPen(c.color(selected ? QPalette::HighlightedText : QPalette::ButtonText));
    if (!item->text.isEmpty()) {
        PainterStateSaver textSaver(c.painter, true);
        // Both rectangles are laid out left to right, then mirrored.
        const QRect logicalText(QPoint(r.left() + static_cast<int>(3 * c.scale() + column), r.top() + c.T(2)),
                                QPoint(r.right() - item->tabWidth - c.T(15) + 1, r.bottom() - c.T(2)));
        const QRect textRect = QStyle::visualRect(item->direction, r, logicalText);
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | mnemonicFlags(c) | Qt::TextDontClip | Qt::TextSingleLine;
        QString text = item->text;
        // Text after the first tab is the shortcut. It is drawn from 4 px right of the label area
        // to the item's right edge. For "Open\tCtrl+O", "Ctrl+O" goes there and "Open" into
        // textRect.
        const int tab = text.indexOf(QLatin1Char('\t'));
        if (tab >= 0) {
            const QRect shortcut = QStyle::visualRect(
                item->direction, r,
                QRect(QPoint(logicalText.right() + 4, logicalText.top()), QPoint(r.right(), logicalText.bottom())));
            // NoRole leaves the pen chosen above in place, so both texts take the selected or
            // normal colour.
            c.style.proxy()->drawItemText(c.painter, shortcut, flags, item->palette, enabled, text.mid(tab + 1),
                                          QPalette::NoRole);
            text = text.left(tab);
        }
        QFont font = item->font;
        // Default items are drawn heavier. menuItemSize widens them by the bold text's extra
        // advance.
        if (item->menuItemType == QStyleOptionMenuItem::DefaultItem)
            font.setWeight(75);
        c.painter->setFont(font);
        c.style.proxy()->drawItemText(c.painter, textRect, flags, item->palette, enabled, text, QPalette::NoRole);
    }

    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
        // The arrow is a square half the height less 4. A 24 px row gives 10, placed 3 px from the
        // right edge and centred. menuItemSize reserves (height-4)/2+8 for it.
        const int dim = (r.height() - 4) / 2;
        QStyleOptionMenuItem arrow = *item;
        arrow.rect = QStyle::visualRect(item->direction, r,
                                        QRect(r.right() - dim - 3, r.top() + r.height() / 2 - dim / 2, dim, dim));
        c.style.drawPrimitive(item->direction == Qt::RightToLeft ? QStyle::PE_IndicatorArrowLeft
                                                                 : QStyle::PE_IndicatorArrowRight,
                              &arrow, c.painter, c.widget);
    }
}

// Paints a rounded Highlight fill for an enabled, selected item, or a plain Window fill otherwise.
// It then draws the text inset T(5), but only when the option is a menu item.
void drawMenuBarItem(const Call& c)
{
    const QRect& r = c.rect();
    const bool selected = (c.option->state & QStyle::State_Selected) && (c.option->state & QStyle::State_Enabled);
    PainterStateSaver saver(c.painter, false);
    if (selected) {
        c.painter->setPen(c.color(QPalette::Highlight));
        c.painter->setBrush(c.color(QPalette::Highlight));
        c.painter->setRenderHint(QPainter::Antialiasing, true);
        // One pixel is taken off the width and height so the antialiased edges stay inside r.
        c.painter->drawRoundedRect(QRectF(r.x(), r.y(), r.width() - 1, r.height() - 1), 4 * c.scale(), 4 * c.scale());
        c.painter->setRenderHint(QPainter::Antialiasing, false);
    } else {
        c.painter->fillRect(r, c.color(QPalette::Window));
    }
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(c.option);
    if (!item)
        return;
    // Hovered, on and sunken items take the selected text colour as well as selected ones.
    const bool lit = selected || (item->state & (QStyle::State_MouseOver | QStyle::State_On | QStyle::State_Sunken));
    c.painter->setPen(lit ? c.ext(R::TabSelectedTextColor) : c.color(QPalette::Text));
    const int inset = c.T(5);
    c.style.proxy()->drawItemText(c.painter, QRect(QPoint(r.left() + inset, r.top()), QPoint(r.right() - inset, r.bottom())),
                                  Qt::AlignLeft | Qt::AlignVCenter | mnemonicFlags(c), item->palette,
                                  item->state & QStyle::State_Enabled, item->text, QPalette::NoRole);
}

} // namespace Norvo::Style::Modern
