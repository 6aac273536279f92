// The classic family's sizes from contents, sub-element rectangles and item
// text.

#include "gui/norvo/look.h"
#include "gui/norvo/metrics.h"
#include "gui/norvo/tab_layout.h"
#include "gui/scale.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QToolButton>

namespace Norvo::Style {
namespace {

using namespace Metrics;

// Width is the contents plus a scaled text margin when there is text, plus two sides. Each side is
// T(PushButtonSide), except the side named by PushLeft or PushRight, which gets T(1). The result
// is at least T(PushButtonMinWidth). Height is odd(T(ControlHeight)) whatever the contents.
QSize pushButtonSize(const NorvoStyle& style, QSize contents, const QWidget* widget)
{
    int width = contents.width();
    const auto* button = qobject_cast<const QPushButton*>(widget);
    if (button && !button->text().isEmpty())
        width += static_cast<int>(PushButtonTextMargin * style.scale());
    const Shape shape = widgetShape(widget);
    width += style.T(shape == Shape::PushLeft ? 1 : PushButtonSide);
    width += style.T(shape == Shape::PushRight ? 1 : PushButtonSide);
    return QSize(std::max(width, style.T(PushButtonMinWidth)), odd(style.T(ControlHeight)));
}

// Shaped tool buttons are as large as their icon.
QSize toolButtonSize(const NorvoStyle& style, QSize common, const QStyleOption* option, const QWidget* widget)
{
    const Shape shape = widgetShape(widget);
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    if (!button || !isShapedToolButton(shape))
        return common;
    QSize size;
    // The icon's actual size is requested up to 512x512; an invalid answer falls back to the
    // button's iconSize.
    if (!button->icon().isNull()) {
        size = button->icon().actualSize(QSize(512, 512), QIcon::Normal, QIcon::Off);
        if (!size.isValid())
            size = button->iconSize();
    } else if (button->text().isEmpty()) {
        size = button->iconSize();
    } else {
        return common;
    }
    const auto* tool = qobject_cast<const QToolButton*>(widget);
    // A MenuButtonPopup button widens by the menu indicator's width.
    if (tool && tool->popupMode() == QToolButton::MenuButtonPopup)
        size.rwidth() += style.proxy()->pixelMetric(QStyle::PM_MenuButtonIndicator, option, widget);
    return size;
}

bool isIconMenu(const QWidget* widget)
{
    const Shape shape = widgetShape(widget);
    return shape == Shape::ToolType || shape == Shape::ToolButton || shape == Shape::IconMenu;
}

// A separator is 2 pixels high without text, or one line spacing with text. Other items are the
// font height plus T(6), raised to the icon height plus 2*T(2).
QSize menuItemSize(const NorvoStyle& style, const QStyleOptionMenuItem* item, QSize contents, const QWidget* widget)
{
    const QStyle* proxy = style.proxy();
    const int iconSide = proxy->pixelMetric(QStyle::PM_SmallIconSize, item, widget);
    int height;
    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        height = item->text.isEmpty() ? 2 : item->fontMetrics.lineSpacing();
    } else {
        height = item->fontMetrics.height() + style.T(6);
        if (!item->icon.isNull()) {
            const QSize icon = item->icon.actualSize(QSize(iconSide, iconSide), QIcon::Normal, QIcon::Off);
            height = std::max(height, icon.height() + 2 * style.T(2));
        }
    }

    int width = contents.width();
    // A tab marks a shortcut column, which adds 12 scaled pixels.
    if (item->text.contains(QLatin1Char('\t')))
        width += static_cast<int>(12 * style.scale());
    // A default item is drawn bold, so it widens by the bold text's extra advance.
    if (item->menuItemType == QStyleOptionMenuItem::DefaultItem) {
        QFont bold = item->font;
        bold.setBold(true);
        width += QFontMetrics(bold).horizontalAdvance(item->text) - QFontMetrics(item->font).horizontalAdvance(item->text);
    }
    // Room for the submenu arrow: (height - 4) / 2 + 8, so a 22-pixel item gains 17.
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu)
        width += (height - 4) / 2 + 8;
    // The icon column: in icon menus the widest icon less T(4), but at least the small icon side;
    // elsewhere at least T(14).
    if (isIconMenu(widget))
        width += std::max(item->maxIconWidth - style.T(4), iconSide);
    else
        width += std::max(item->maxIconWidth, style.T(14));
    if (!item->text.isEmpty())
        width += static_cast<int>(6 * style.scale());
    return QSize(width, height);
}

// Height is b. Width is the larger of two figures. One is the advance of "1000" plus the edit
// field's left and right insets plus 2. The other is the contents plus b plus both frame widths.
QSize spinBoxSize(const NorvoStyle& style, const QStyleOptionSpinBox* spin, QSize contents, const QWidget* widget)
{
    const int b = odd(style.T(ControlHeight));
    const int f = spin->frame ? style.proxy()->pixelMetric(QStyle::PM_SpinBoxFrameWidth, spin, widget) : 0;
    const QRect edit = style.proxy()->subControlRect(QStyle::CC_SpinBox, spin, QStyle::SC_SpinBoxEditField, widget);
    const int insets = (edit.left() - spin->rect.left()) + (spin->rect.right() - edit.right());
    const int forNumbers = spin->fontMetrics.horizontalAdvance(QStringLiteral("1000")) + insets + 2;
    return QSize(std::max(forNumbers, contents.width() + b + 2 * f), b);
}

// The grip is the pixmap's width, and its height less SizeGripTopRows clamped at zero. A pixmap
// that fails to load gives 0x0.
QSize sizeGripSize(const NorvoStyle& style)
{
    QPixmap pixmap;
    if (!style.loadPixmap("skin/statusbar-resizeico.png", pixmap))
        return QSize(0, 0);
    return QSize(pixmap.width(), std::max(0, pixmap.height() - SizeGripTopRows));
}

bool horizontal(Qt::Orientation orientation) { return orientation == Qt::Horizontal; }

} // namespace

QSize NorvoStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                   const QWidget* widget) const
{
    // Without an option the given size comes back unchanged.
    if (!option)
        return size;
    if (type == CT_HeaderSection) {
        // The header's icon never widens a section.
        if (const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option)) {
            QStyleOptionHeader copy = *header;
            copy.icon = QIcon();
            return QCommonStyle::sizeFromContents(type, &copy, size, widget);
        }
    }
    // The common style's size is computed once; it serves as the fallback and gives w and h to the
    // cases below.
    const QSize common = QCommonStyle::sizeFromContents(type, option, size, widget);
    const int w = common.width(), h = common.height();
    switch (type) {
    case CT_PushButton: return pushButtonSize(*this, size, widget);
    case CT_ToolButton: return toolButtonSize(*this, common, option, widget);
    case CT_ComboBox: return QSize(w, Metrics::odd(T(Metrics::ComboBoxHeight)));
    case CT_Splitter: {
        // Any splitter width below 4 becomes 3; for example 2 and 0 both give a 3x3 size.
        int n = proxy()->pixelMetric(PM_SplitterWidth, option, widget);
        if (n < 4)
            n = 3;
        return QSize(n, n);
    }
    case CT_ProgressBar:
        if (const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option)) {
            // Thickness across the bar is ProgressBarThickness times the scale plus 1, truncated;
            // the length keeps the common size.
            const int t = static_cast<int>(Metrics::ProgressBarThickness * scale() + 1);
            return horizontal(bar->orientation) ? QSize(w, t) : QSize(t, h);
        }
        return common;
    case CT_MenuItem:
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option))
            return menuItemSize(*this, item, size, widget);
        return common;
    case CT_MenuBarItem:
        // Only a non-empty common size is padded, by 12 and 6 scaled pixels.
        if (w >= 1 && h >= 1)
            return QSize(w + static_cast<int>(12 * scale()), h + static_cast<int>(6 * scale()));
        return common;
    case CT_Slider:
        if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            int v = proxy()->pixelMetric(PM_SliderThickness, option, widget);
            const int ticks = proxy()->pixelMetric(PM_SliderTickmarkOffset, option, widget);
            // TicksBothSides sets both bits, so two tick offsets are added.
            if (slider->tickPosition & QSlider::TicksBelow)
                v += ticks;
            if (slider->tickPosition & QSlider::TicksAbove)
                v += ticks;
            return horizontal(slider->orientation) ? QSize(w, v) : QSize(v, h);
        }
        return common;
    case CT_ScrollBar:
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            const int e = proxy()->pixelMetric(PM_ScrollBarExtent, option, widget);
            // Length is the minimum slider length plus two extents, whatever the contents.
            const int m = proxy()->pixelMetric(PM_ScrollBarSliderMin, option, widget) + 2 * e;
            return horizontal(bar->orientation) ? QSize(m, e) : QSize(e, m);
        }
        return common;
    case CT_SpinBox:
        if (const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option))
            return spinBoxSize(*this, spin, size, widget);
        return common;
    case CT_SizeGrip: return sizeGripSize(*this);
    default: return common;
    }
}

namespace {

// The fixed rectangles of the custom sub-elements (x, y, width, height in
// logical pixels; a negative size is used unscaled, as its absolute value).
struct FixedRect {
    int x, y, width, height;
};
// Indexed by n - 1 for SE_CustomBase + n, with n from 1 to 10; there are ten entries.
constexpr FixedRect customSubElements[] = {
    {2, 3, 39, 39}, {21, 23, 38, 38}, {1, 48, 9, 9},   {7, 53, 8, 8},   {42, 1, -25, -22},
    {2, 2, 19, 19}, {16, 16, 18, 18}, {1, 24, 7, 7},   {5, 28, 6, 6},   {24, 0, -14, -14},
};

QRect customSubElementRect(int n)
{
    // The scale comes from currentStyleScale, not from a style object. Positions are scaled with
    // truncScaled, and negative sizes are taken as their absolute values, unscaled.
    const double s = currentStyleScale();
    const FixedRect& r = customSubElements[n - 1];
    const auto side = [s](int v) { return v < 0 ? -v : truncScaled(v, s); };
    return QRect(truncScaled(r.x, s), truncScaled(r.y, s), side(r.width), side(r.height));
}

// The handle is an e-pixel strip at the contents margins' top-left corner, running the rectangle's
// length less one margin, with inclusive edges. Example: horizontal, margins 2, e 8, rect top 0
// and bottom 29 gives left 2, top 2, right 9, bottom 29.
QRect toolBarHandleRect(const NorvoStyle& style, const QStyleOption* option, const QWidget* widget)
{
    const QMargins m = widget ? widget->contentsMargins() : QMargins();
    const int e = style.proxy()->pixelMetric(QStyle::PM_ToolBarHandleExtent, option, widget);
    const QRect& r = option->rect;
    if (option->state & QStyle::State_Horizontal)
        return Look::edges(m.left(), m.top(), m.left() + e - 1, m.top() + (r.bottom() - r.top()) - m.bottom());
    return Look::edges(m.left(), m.top(), m.left() + (r.right() - r.left()) - m.right(), m.top() + e - 1);
}

QRect tabContentsRect(const NorvoStyle& style, const QStyleOptionTabWidgetFrame* frame, const QWidget* widget)
{
    // No line width keeps the common pane. ScrollOver moves only its top down by one; any other
    // shape insets 2 on every side.
    QRect pane = style.QCommonStyle::subElementRect(QStyle::SE_TabWidgetTabPane, frame, widget);
    if (frame->lineWidth <= 0)
        return pane;
    if (widgetShape(widget) == Shape::ScrollOver)
        return pane.adjusted(0, 1, 0, 0);
    return pane.adjusted(2, 2, -2, -2);
}

} // namespace

QRect NorvoStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    // A null option yields an empty rectangle.
    if (!option)
        return QRect();
    const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
    switch (element) {
    case SE_RadioButtonIndicator: {
        const QRect r = QCommonStyle::subElementRect(element, option, widget);
        // The indicator grows by a pixel in height and in width, the width toward the left for
        // right-to-left.
        return option->direction == Qt::RightToLeft ? r.adjusted(-1, 0, 0, 1) : r.adjusted(0, 0, 1, 1);
    }
    case SE_ProgressBarGroove:
    case SE_ProgressBarContents:
    // All three progress-bar parts cover the whole option rectangle.
    case SE_ProgressBarLabel: return option->rect;
    case SE_HeaderLabel: return QCommonStyle::subElementRect(element, option, widget).adjusted(1, 0, -1, 0);
    case SE_TabWidgetTabContents:
        if (const auto* frame = qstyleoption_cast<const QStyleOptionTabWidgetFrame*>(option))
            return tabContentsRect(*this, frame, widget);
        break;
    case SE_GroupBoxLayoutItem:
        if (const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option)) {
            // A group box with a check box or label moves its layout item's top down by 2.
            const bool titled = box->subControls & (SC_GroupBoxCheckBox | SC_GroupBoxLabel);
            return option->rect.adjusted(0, titled ? 2 : 0, 0, 0);
        }
        break;
    case SE_TabBarTabLeftButton:
    case SE_TabBarTabRightButton:
        if (tab)
            return tabButtonRect(*this, element, tab, widget);
        break;
    case SE_TabBarTabText:
        if (tab) {
            QRect text;
            tabLayout(*this, tab, widget, &text, nullptr);
            return text;
        }
        break;
    case SE_ToolBarHandle:
        // The own rectangle is used only when the option is not a QStyleOptionToolBar; tool-bar
        // options go to the common style.
        if (!qstyleoption_cast<const QStyleOptionToolBar*>(option))
            return toolBarHandleRect(*this, option, widget);
        break;
    case SE_TabBarScrollLeftButton:
    case SE_TabBarScrollRightButton:
        // The common style reads the tab bar's direction.
        if (!widget)
            return QRect();
        break;
    default:
        // SE_CustomBase + 1 to + 10 read the table, but only for complex options; other options
        // get an empty rectangle. Everything else falls to the common style.
        if (element > SE_CustomBase && element <= SE_CustomBase + 10)
            return qstyleoption_cast<const QStyleOptionComplex*>(option) ? customSubElementRect(element - SE_CustomBase)
                                                                         : QRect();
        break;
    }
    return QCommonStyle::subElementRect(element, option, widget);
}

void NorvoStyle::drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                              const QString& text, QPalette::ColorRole textRole) const
{
    // Empty text draws nothing.
    if (text.isEmpty())
        return;
    const QPen savedPen = painter->pen();
    if (textRole != QPalette::NoRole)
        painter->setPen(QPen(palette.brush(textRole), savedPen.widthF(), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // The text rectangle's top moves up by one pixel.
    const QRect r = rect.adjusted(0, -1, 0, 0);
    if (!enabled) {
        // Dithering draws the text, then covers its bounds with a Dense5Pattern of the background
        // colour, returning early.
        if (proxy()->styleHint(SH_DitherDisabledText)) {
            QRect bounds;
            painter->drawText(r, flags, text, &bounds);
            painter->fillRect(bounds, QBrush(painter->background().color(), Qt::Dense5Pattern));
            return;
        }
        if (proxy()->styleHint(SH_EtchDisabledText)) {
            const QColor role = textRole != QPalette::NoRole ? palette.color(QPalette::Inactive, textRole)
                                                              : painter->pen().color();
            // The weights 11, 16 and 5 sum to 32, and 4512 / 32 is 141, so a colour counts as dark
            // below a weighted mean of 141. A grey of 128 gives 4096 and is dark.
            const bool dark = 11 * role.red() + 16 * role.green() + 5 * role.blue() < 4512;
            const QPen pen = painter->pen();
            QPen etch = pen;
            etch.setColor(dark ? palette.color(QPalette::Light) : QColor(180, 180, 180));
            painter->setPen(etch);
            // The etch offset is 1 at scale 1 and 1.5 at scale 2; it is drawn first so the real
            // text lies over it.
            const double o = (scale() - 1) * 0.5 + 1;
            painter->drawText(QRectF(r.x() + o, r.y() + o, r.width(), r.height()), flags, text);
            painter->setPen(pen);
        }
    }
    painter->drawText(r, flags, text);
    painter->setPen(savedPen);
}

} // namespace Norvo::Style
