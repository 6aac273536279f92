// The classic family's pixel metrics and style hints. Fixed sizes are the
// tables of metrics.h; the rest depends on the widget's shape, the option or
// the style's pictures.

#include "gui/norvo/metrics.h"
#include "gui/norvo/look.h"
#include "gui/style_options.h"

#include <QMenu>
#include <QStyleHintReturnMask>

namespace Norvo::Style {
namespace {

using namespace Metrics;

// Extents are forced odd, so at scale 1 the default 14 becomes 15 and Mini's 6 becomes 7. Shapes
// other than the two small ones take the full size.
int scrollBarExtent(const NorvoStyle& style, const QWidget* widget)
{
    switch (widgetShape(widget)) {
    case Shape::ScrollMini: return odd(style.T(ScrollBarExtentMini));
    case Shape::ScrollMidi: return odd(style.T(ScrollBarExtentMidi));
    default: return odd(style.T(ScrollBarExtent));
    }
}

int titleBarHeight(const NorvoStyle& style, const QStyleOption* option, const QWidget* widget)
{
    // The line spacing comes from the widget's font, else from the option's. With neither, it is
    // TitleBarHeight itself.
    int lineSpacing = TitleBarHeight;
    if (widget)
        lineSpacing = widget->fontMetrics().lineSpacing();
    else if (option)
        lineSpacing = option->fontMetrics.lineSpacing();
    // The floor of 30 is applied before scaling, so a line spacing of 34 gives T(34) and one of 20
    // gives T(30).
    return style.T(std::max(TitleBarHeight, lineSpacing));
}

int smallIconSize(const NorvoStyle& style, const QWidget* widget)
{
    if (!widget)
        return style.T(SmallIconSize);
    // An explicit icon-size property wins, and only its height is used. A size with a side below 1
    // falls through to the shape.
    const QSize size = widget->property(Property::IconSize).toSize();
    if (size.width() >= 1 && size.height() >= 1)
        return style.T(size.height());
    switch (widgetShape(widget)) {
    case Shape::Empty: return style.T(SmallIconSize);
    case Shape::ToolType:
    case Shape::ToolButton: return style.T(SmallIconSizeToolButton);
    default: return style.T(SmallIconSizeShaped);
    }
}

QSize pictureSize(const NorvoStyle& style, const char* name)
{
    QPixmap pixmap;
    // The picture is loaded on every call. A picture that cannot be loaded gives 0×0, so the
    // indicator metrics become 0.
    return style.loadPixmap(name, pixmap) ? pixmap.size() : QSize(0, 0);
}

bool isTriangular(QTabBar::Shape shape)
{
    return shape == QTabBar::TriangularNorth || shape == QTabBar::TriangularSouth
           || shape == QTabBar::TriangularWest || shape == QTabBar::TriangularEast;
}

// The dock-area line metrics read the line flag of a dock-area option only.
bool dockLineMetric(const NorvoStyle& style, int n, const QStyleOption* option, int& value)
{
    // n counts from PM_CustomBase. For 4 or 6 the result is T(1) when lineFlag is 1; for 5 or 7 it
    // is T(1) when lineFlag is anything else.
    const bool whenFlagged = n == DockLineWhenFlagged[0] || n == DockLineWhenFlagged[1];
    const bool whenNotFlagged = n == DockLineWhenNotFlagged[0] || n == DockLineWhenNotFlagged[1];
    if (!whenFlagged && !whenNotFlagged)
        return false;
    const auto* dock = qstyleoption_cast<const DockAreaFrameOption*>(option);
    // Without a dock-area option the metric is left unanswered, and pixelMetric falls back to
    // QCommonStyle.
    if (!dock)
        return false;
    const bool flagged = dock->lineFlag == 1;
    value = flagged == whenFlagged ? style.T(1) : 0;
    return true;
}

bool customMetric(const NorvoStyle& style, int n, const QStyleOption* option, int& value)
{
    if (find(scaledCustomMetrics, n, value)) {
        value = style.T(value);
        return true;
    }
    // Twice scaled means the result is scaled again: number 22 at scale 1.5 gives T(71) = 106,
    // then 106 × 1.5 = 159.
    if (find(twiceScaledCustomMetrics, n, value)) {
        value = static_cast<int>(style.T(value) * style.scale());
        return true;
    }
    return dockLineMetric(style, n, option, value);
}

// False for the metrics the common style gives.
bool ownMetric(const NorvoStyle& style, QStyle::PixelMetric metric, const QStyleOption* option,
               const QWidget* widget, int& value)
{
    using S = QStyle;
    if (find(scaledMetrics, metric, value)) {
        value = style.T(value);
        return true;
    }
    if (find(fixedMetrics, metric, value))
        return true;
    // Custom numbers that no table or dock line answers return false and reach QCommonStyle.
    if (metric > S::PM_CustomBase)
        return customMetric(style, metric - S::PM_CustomBase, option, value);

    // Either cast may be null, and each case below checks before use.
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
    switch (metric) {
    case S::PM_DefaultFrameWidth:
        value = style.T(qobject_cast<const QMenu*>(widget) ? MenuFrameWidth : DefaultFrameWidth);
        return true;
    case S::PM_ScrollBarExtent: value = scrollBarExtent(style, widget); return true;
    case S::PM_ScrollBarSliderMin: value = odd(style.T(ScrollBarSliderMin)); return true;
    case S::PM_SliderThickness:
        // The result is the control thickness plus one scaled pixel on each side, so the table's 6
        // at scale 1 gives 8.
        value = style.proxy()->pixelMetric(S::PM_SliderControlThickness, option, widget) + 2 * style.T(1);
        return true;
    case S::PM_SliderTickmarkOffset:
        // TicksBothSides holds both the above bit and the below bit, so any tick position other
        // than NoTicks gets the offset.
        value = slider && (slider->tickPosition & QSlider::TicksBothSides) ? style.T(SliderTickmarkOffset) : 0;
        return true;
    case S::PM_SliderSpaceAvailable:
        value = 0;
        if (slider) {
            const int length = slider->orientation == Qt::Horizontal ? slider->rect.width() : slider->rect.height();
            // This is the handle's range of travel: a 200-pixel slider with length 26 gives 174. A
            // short slider makes it negative.
            value = length - style.proxy()->pixelMetric(S::PM_SliderLength, option, widget);
        }
        return true;
    case S::PM_TabBarTabOverlap:
        value = tab ? style.T(isTriangular(tab->shape) ? 1 : 2) : style.T(3);
        return true;
    case S::PM_TabBarTabHSpace: value = style.T(tab && tab->text.isEmpty() ? 6 : 24); return true;
    case S::PM_TabBarTabVSpace: value = tab ? style.T(isTriangular(tab->shape) ? 7 : 6) : style.T(2); return true;
    case S::PM_TitleBarHeight: value = titleBarHeight(style, option, widget); return true;
    case S::PM_IndicatorWidth: value = pictureSize(style, "skin/checkbox-normal.svg").width(); return true;
    case S::PM_IndicatorHeight: value = pictureSize(style, "skin/checkbox-normal.svg").height(); return true;
    case S::PM_ExclusiveIndicatorWidth: value = pictureSize(style, "skin/radiobutton-normal.svg").width(); return true;
    case S::PM_ExclusiveIndicatorHeight:
        value = pictureSize(style, "skin/radiobutton-normal.svg").height();
        return true;
    case S::PM_ToolBarFrameWidth:
        value = widgetShape(widget) == Shape::TopBar ? 0 : style.T(ToolBarFrameWidth);
        return true;
    case S::PM_SmallIconSize: value = smallIconSize(style, widget); return true;
    case S::PM_SizeGripSize: {
        // The picture is loaded at the current scale already; its top rows
        // are not part of the grip. Without a picture: the common size.
        value = pictureSize(style, "skin/statusbar-resizeico.png").height() - SizeGripTopRows;
        return value >= 1;
    }
    case S::PM_LayoutLeftMargin:
    case S::PM_LayoutTopMargin:
    case S::PM_LayoutRightMargin:
    case S::PM_LayoutBottomMargin: {
        // When an option is given, its Window state decides even if the widget is a window. These
        // margins are not scaled.
        const bool window = option ? bool(option->state & S::State_Window) : widget && widget->isWindow();
        value = window ? LayoutMarginWindow : LayoutMargin;
        return true;
    }
    default: return false;
    }
}

// The window's rectangle without its rounded corners: three pixels at each
// top corner, and at each bottom corner one, or three for a minimized title
// bar.
QRegion windowMask(const QStyleOption* option)
{
    const auto* title = qstyleoption_cast<const QStyleOptionTitleBar*>(option);
    // Complex options other than title bars get an empty region. Plain options and title bars are
    // masked.
    if (!title && qstyleoption_cast<const QStyleOptionComplex*>(option))
        return QRegion();
    const QRect& r = option->rect;
    const int x1 = r.left(), y1 = r.top(), x2 = r.right(), y2 = r.bottom();
    QRegion mask(r);
    const auto cut = [&mask](int x, int y) { mask -= QRegion(x, y, 1, 1); };
    // Each top corner loses three pixels in an L: the corner, its neighbour along the top and its
    // neighbour down the side.
    cut(x1, y1), cut(x1 + 1, y1), cut(x1, y1 + 1), cut(x2 - 1, y1), cut(x2, y1), cut(x2, y1 + 1);
    if (title && (title->titleBarState & Qt::WindowMinimized)) {
        cut(x1, y2), cut(x1 + 1, y2), cut(x1, y2 - 1), cut(x2 - 1, y2), cut(x2, y2), cut(x2, y2 - 1);
    } else {
        cut(x1, y2), cut(x2, y2);
    }
    return mask;
}

} // namespace

int NorvoStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    int value = 0;
    // value is meaningful only when ownMetric returns true. A false result hands the metric to
    // QCommonStyle.
    if (ownMetric(*this, metric, option, widget, value))
        return value;
    return QCommonStyle::pixelMetric(metric, option, widget);
}

int NorvoStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                          QStyleHintReturn* returnData) const
{
    int value = 0;
    // Fixed hints are checked first, so the switch below never sees them.
    if (Metrics::find(Metrics::fixedHints, hint, value))
        return value;
    switch (hint) {
    case SH_ComboBox_Popup: {
        const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
        // A popup list is used only for a non-editable combo box; without a combo option the
        // answer is 0.
        return combo && !combo->editable ? 1 : 0;
    }
    case SH_WindowFrame_Mask:
        // The region is filled only when both a mask return and an option are given, and the hint
        // answers 1 either way.
        if (auto* mask = qstyleoption_cast<QStyleHintReturnMask*>(returnData); mask && option)
            mask->region = windowMask(option);
        return 1;
    default: return QCommonStyle::styleHint(hint, option, widget, returnData);
    }
}

} // namespace Norvo::Style
