/*
 * Computes where a tab's text, icon and side buttons sit, from the proxy style's tab-bar metrics
 * and a gap of 4 scaled by truncScaled at the current style scale. For vertical tabs tabLayout
 * works in a rotated frame: the rect becomes height by width at the origin, so left and right mean
 * the two ends of the tab, matching the rotation tabBarTabLabel applies before drawing. Horizontal
 * results are mirrored for right-to-left layouts with visualRect; vertical ones are not. Both
 * functions negate the vertical shift for south tabs.
 */
#include "tab_layout.h"

#include "gui/norvo_style.h"
#include "gui/scale.h"

#include <QStyleOptionTab>

#include <cmath>

namespace Norvo::Style {

bool isVerticalTab(int shape)
{
    return shape == QTabBar::RoundedWest || shape == QTabBar::RoundedEast || shape == QTabBar::TriangularWest
           || shape == QTabBar::TriangularEast;
}

bool isTriangularTab(int shape)
{
    return shape == QTabBar::TriangularNorth || shape == QTabBar::TriangularSouth
           || shape == QTabBar::TriangularWest || shape == QTabBar::TriangularEast;
}

namespace {

bool isSouthTab(int shape) { return shape == QTabBar::RoundedSouth || shape == QTabBar::TriangularSouth; }

bool isWestTab(int shape) { return shape == QTabBar::RoundedWest || shape == QTabBar::TriangularWest; }

// The room a tab button takes beside the text: the button and a gap on
// both sides, or only the gap without a button.
int buttonExtra(QSize button, bool vertical, int gap)
{
    // A size with no area means no button, so only the gap is reserved. Otherwise the button's
    // length along the tab is reserved, plus a gap on each side: a 20 wide button with gap 4 on a
    // horizontal tab takes 28.
    if (button.width() < 1 || button.height() < 1)
        return gap;
    return (vertical ? button.height() : button.width()) + 2 * gap;
}

} // namespace

void tabLayout(const NorvoStyle& style, const QStyleOptionTab* option, const QWidget* widget, QRect* textRect,
               QRect* iconRect)
{
    const QStyle* proxy = style.proxy();
    const bool vertical = isVerticalTab(option->shape);
    QRect tr = option->rect;
    if (vertical)
        tr = QRect(0, 0, tr.height(), tr.width());

    int vs = proxy->pixelMetric(QStyle::PM_TabBarTabShiftVertical, option, widget);
    const int hs = proxy->pixelMetric(QStyle::PM_TabBarTabShiftHorizontal, option, widget);
    const int pad =
        isTriangularTab(option->shape) ? 2 : proxy->pixelMetric(QStyle::PM_TabBarTabHSpace, option, widget) / 2;
    const int vp = proxy->pixelMetric(QStyle::PM_TabBarTabVSpace, option, widget) / 2;
    if (isSouthTab(option->shape))
        vs = -vs;
    int top = tr.top() - vp + vs;
    const int bottom = tr.bottom() + vp;
    // A selected rounded tab is not shifted and gives up the horizontal shift at its right end.
    // Triangular tabs keep the shifted top even when selected.
    if ((option->state & QStyle::State_Selected) && !isTriangularTab(option->shape)) {
        top = tr.top() - vp;
        tr.setRight(tr.right() - hs);
    }

    const int g = truncScaled(4, currentStyleScale());
    int le = buttonExtra(option->leftButtonSize, vertical, g);
    const int re = buttonExtra(option->rightButtonSize, vertical, g);

    if (!option->icon.isNull()) {
        QSize size = option->iconSize;
        if (size.width() < 0 || size.height() < 0) {
            const int side = proxy->pixelMetric(QStyle::PM_SmallIconSize, option, widget);
            size = QSize(side, side);
        }
        const QSize actual = option->icon.actualSize(
            size, (option->state & QStyle::State_Enabled) ? QIcon::Normal : QIcon::Disabled,
            (option->state & QStyle::State_Selected) ? QIcon::On : QIcon::Off);
        // The icon starts after the left button's room and is centred in the top..bottom band, one
        // pixel low: with top -2, bottom 20 and a 16 high icon, its y is 9 - 8 + 1 = 2.
        QRect icon(tr.left() + le, (top + bottom) / 2 - actual.height() / 2 + 1, actual.width(), actual.height());
        if (!vertical)
            icon = QStyle::visualRect(option->direction, option->rect, icon);
        if (iconRect)
            *iconRect = icon;
        // Moving le past the icon and another gap makes the text start after the icon.
        le += g + actual.width();
    } else if (iconRect) {
        *iconRect = QRect();
    }

    QRect text = tr;
    // Each side takes the larger of the button room and the padding rather than their sum, so le 4
    // and pad 6 start the text 6 in.
    text.setLeft(tr.left() + std::max(le, pad));
    text.setRight(tr.right() - std::max(re, pad));
    text.setTop(top);
    text.setBottom(bottom);
    if (!vertical)
        text = QStyle::visualRect(option->direction, option->rect, text);
    if (textRect)
        *textRect = text;
}

QRect tabButtonRect(const NorvoStyle& style, QStyle::SubElement element, const QStyleOptionTab* option,
                    const QWidget* widget)
{
    const QStyle* proxy = style.proxy();
    const int p = truncScaled(4, currentStyleScale());
    int v = proxy->pixelMetric(QStyle::PM_TabBarTabShiftVertical, option, widget);
    if (isSouthTab(option->shape))
        v = -v;
    const bool left = element == QStyle::SE_TabBarTabLeftButton;
    const QSize button = left ? option->leftButtonSize : option->rightButtonSize;
    const QRect& r = option->rect;

    // An unselected tab is measured as if it were shifted.
    QSize measured = r.size();
    // Only unselected tabs are adjusted, and only across the tab: the height grows for horizontal
    // tabs, the width grows for west tabs and shrinks for east ones.
    if (!(option->state & QStyle::State_Selected)) {
        if (!isVerticalTab(option->shape))
            measured.rheight() += v;
        else if (isWestTab(option->shape))
            measured.rwidth() += v;
        else
            measured.rwidth() -= v;
    }

    if (!isVerticalTab(option->shape)) {
        // Rounded-up half of the spare height, used as the y itself: a 25 high tab with a 16 high
        // button gives ceil(4.5) = 5.
        const int m = static_cast<int>(std::ceil((measured.height() - button.height()) / 2.0));
        const int x = left ? r.left() + p : r.right() - p - button.width();
        return QStyle::visualRect(option->direction, r, QRect(QPoint(x, m), button));
    }
    const int mw = (measured.width() - button.width()) / 2;
    // The left button of a west tab and the right button of an east tab go p above the bottom end;
    // the other two cases sit p below the top.
    const bool nearEnd = left == isWestTab(option->shape);
    const int y = nearEnd ? r.top() + r.height() - p - button.height() : r.top() + p;
    return QRect(QPoint(mw, y), button);
}

} // namespace Norvo::Style
