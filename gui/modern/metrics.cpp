// The Modern look's measurements: pixel metrics, style hints, contents
// sizes, sub-element rectangles and the layout of a tab's text and icon.
// What is not listed here is NorvoStyle's, except the hints, which are the
// common style's.

#include "gui/modern/look.h"
#include "gui/modern/metrics.h"
#include "gui/norvo/tab_layout.h"
#include "gui/scale.h"
#include "gui/widget_properties.h"

#include <QBitmap>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleOption>
#include <QTabBar>

#include <cmath>

namespace Norvo::Style {
namespace {

namespace M = ModernMetrics;
using Modern::optionOf;

// The lowest bit set: an odd size.
int odd(int n) { return n | 1; }

// South tabs move their text the opposite way in tabLayout.
bool isSouthTab(int shape) { return shape == QTabBar::RoundedSouth || shape == QTabBar::TriangularSouth; }

// Custom metrics PM_CustomBase + 1 to + 28 that are fixed numbers; -1 marks
// those computed below.
constexpr int customMetrics[29] = {
    0,  20, 2,  2,  0,  0,  0,  0,  1,  1,  1, 1,  65, 65, 35,
    36, 233, 14, 22, -1, 64, 64, 70, 70, 62, 23, 20, -1, 5,
};

// Picks the unscaled bar thickness from the widget's shape. Any other shape gets the normal size.
// pixelMetric scales the result with T and adds the edges unscaled.
int scrollBarThickness(const QWidget* widget)
{
    switch (widgetShape(widget)) {
    case Shape::ScrollMini: return M::ScrollBarMiniScaled;
    case Shape::ScrollMidi: return M::ScrollBarMidiScaled;
    case Shape::ScrollBig: return M::ScrollBarBigScaled;
    default: return M::ScrollBarNormalScaled;
    }
}

// The size of a menu item around its contents.
QSize menuItemSize(const ModernStyle& style, const QStyleOptionMenuItem* item, const QSize& size,
                   const QWidget* widget)
{
    // The height starts at the font height plus T(6). Separators use 3 px, or the line spacing
    // plus 1 when labelled, so a 16 px spacing gives 17. An item with an icon is at least the icon
    // height plus 2*T(2).
    const QFontMetrics metrics(item->font);
    int height = metrics.height() + style.T(6);
    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        height = item->text.isEmpty() ? 3 : metrics.lineSpacing() + 1;
    } else if (!item->icon.isNull()) {
        const int small = style.proxy()->pixelMetric(QStyle::PM_SmallIconSize, item, widget);
        const int iconHeight = item->icon.actualSize(QSize(small, small), QIcon::Normal, QIcon::Off).height();
        height = std::max(height, iconHeight + 2 * style.T(2));
    }
    // The width starts from the contents size Qt passes in. It then grows by 12 scaled for a
    // shortcut, by the bold difference for a default item, by the submenu arrow space, by the icon
    // column, and by 6 scaled when there is text. Each addition mirrors a part that drawMenuItem
    // places.
    int width = size.width();
    if (item->text.contains(QLatin1Char('\t')))
        width = static_cast<int>(width + style.scaled(12));
    if (item->menuItemType == QStyleOptionMenuItem::DefaultItem) {
        QFont bold = item->font;
        bold.setBold(true);
        width += QFontMetrics(bold).horizontalAdvance(item->text) - metrics.horizontalAdvance(item->text);
    }
    const Shape shape = widgetShape(widget);
    const bool iconMenu = shape == Shape::ToolType || shape == Shape::ToolButton || shape == Shape::IconMenu;
    // This must match drawMenuItem's column, or the text will be cut or spaced oddly.
    const int column = iconMenu ? std::max(item->maxIconWidth - style.T(4), style.pixelMetric(QStyle::PM_SmallIconSize, item, widget))
                                : std::max(item->maxIconWidth, style.T(14));
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu)
        width += (height - 4) / 2 + 8;
    width += column;
    if (!item->text.isEmpty())
        width = static_cast<int>(width + style.scaled(6));
    return QSize(width, height);
}

// The library's custom sub-elements, at the application style's scale.
QRect customSubElementRect(int n, const QStyleOption* option)
{
    // Anything but a complex option of version 1 or later gives an empty rectangle.
    const auto* complex = qstyleoption_cast<const QStyleOptionComplex*>(option);
    if (!complex || complex->version < 1)
        return QRect();
    const double k = currentStyleScale();
    // t applies the application style's scale k. Cases 5 and the default keep a fixed, unscaled
    // size. subElementRect passes n from 1 to 10, and 10 falls to the default.
    const auto t = [k](double v) { return truncScaled(v, k); };
    switch (n) {
    case 1: return QRect(t(2), t(3), t(39), t(39));
    case 2: return QRect(t(21), t(23), t(38), t(38));
    case 3: return QRect(t(1), t(48), t(9), t(9));
    case 4: return QRect(t(7), t(53), t(8), t(8));
    case 5: return QRect(t(42), t(1), 25, 22);
    case 6: return QRect(t(2), t(2), t(19), t(19));
    case 7: return QRect(t(16), t(16), t(18), t(18));
    case 8: return QRect(t(1), t(24), t(7), t(7));
    case 9: return QRect(t(5), t(28), t(6), t(6));
    default: return QRect(t(23), 0, 14, 14);
    }
}

} // namespace

// The library's custom metrics 1 to 28 come from customMetrics indexed directly (entry 0 is
// unused), except 19 and 27, which are computed. Standard metrics not listed fall to NorvoStyle.
int ModernStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    const int custom = metric - PM_CustomBase;
    if (custom >= 1 && custom <= 28) {
        if (custom == 19)
            return T(40);
        if (custom == 27) {
            // The block of a busy progress bar: a quarter of the bar, never
            // empty, so that its sliding position always has a period.
            const auto* bar = optionOf<QStyleOptionProgressBar>(option, 2);
            // A bar 330 wide gives lround(82.5) = 83. A bar narrower than 2 would round to 0, and
            // max raises it to 1. Without a version-2 progress option the block is 82.
            return bar ? std::max(1, static_cast<int>(std::lround(bar->rect.width() / 4.0))) : 82;
        }
        return customMetrics[custom];
    }
    switch (metric) {
    case PM_SpinBoxFrameWidth: return M::SpinBoxFrameWidth;
    case PM_TabBarBaseOverlap: return M::TabBarBaseOverlap;
    // Only the shape's thickness is scaled. The edges are added unscaled.
    case PM_ScrollBarExtent: return T(scrollBarThickness(widget)) + M::ScrollBarEdges;
    // odd forces an odd length, so 20 becomes 21 while 21 stays.
    case PM_ScrollBarSliderMin: return odd(T(M::ScrollBarSliderMinScaled));
    case PM_SliderThickness: return T(M::SliderThicknessScaled);
    case PM_SliderControlThickness:
    case PM_SliderLength: return T(M::SliderHandleScaled);
    case PM_SliderTickmarkOffset:
    case PM_TabBarTabShiftVertical:
    case PM_ToolBarItemMargin: return 0;
    case PM_SliderSpaceAvailable:
        if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            const int length = slider->orientation == Qt::Horizontal ? slider->rect.width() : slider->rect.height();
            // The handle's left edge runs from 0 to this: at the maximum its
            // right edge is the groove's last pixel.
            return length - pixelMetric(PM_SliderLength, option, widget);
        }
        return 0;
    case PM_DockWidgetSeparatorExtent: return M::DockWidgetSeparatorExtent;
    case PM_ToolBarHandleExtent: return M::ToolBarHandleExtent;
    case PM_DockWidgetHandleExtent: return M::DockWidgetHandleExtent;
    case PM_DockWidgetFrameWidth: return M::DockWidgetFrameWidth;
    case PM_SplitterWidth: return M::SplitterWidth;
    case PM_ToolBarItemSpacing: return M::ToolBarItemSpacing;
    case PM_TabBarTabOverlap:
        if (const auto* tab = optionOf<QStyleOptionTab>(option, 3))
            return isTriangularTab(tab->shape) ? M::TabOverlapTriangular : M::TabOverlapRounded;
        return M::TabOverlapOther;
    case PM_HeaderMargin: return M::HeaderMargin;
    case PM_ToolBarSeparatorExtent: return M::ToolBarSeparatorExtent;
    case PM_TabBarTabHSpace: return M::TabHSpace;
    case PM_TabBarTabVSpace:
        if (const auto* tab = optionOf<QStyleOptionTab>(option, 3))
            return isTriangularTab(tab->shape) ? T(M::TabVSpaceTriangularScaled) : T(M::TabVSpaceRoundedScaled);
        return M::TabVSpaceOther;
    case PM_TitleBarHeight: {
        // The widget's font wins, then the option's. The result is never below TitleBarHeightMin.
        const int spacing = widget ? widget->fontMetrics().lineSpacing()
                            : option ? option->fontMetrics.lineSpacing()
                                     : M::TitleBarHeightMin;
        return std::max(spacing, M::TitleBarHeightMin);
    }
    case PM_TabBarTabShiftHorizontal: return M::TabShiftHorizontal;
    case PM_TabBarIconSize: return M::TabBarIconSize;
    // TopBar-shaped tool bars get no frame.
    case PM_ToolBarFrameWidth: return widgetShape(widget) == Shape::TopBar ? 0 : M::ToolBarFrameWidth;
    case PM_ToolBarExtensionExtent: return M::ToolBarExtensionExtent;
    case PM_ToolBarIconSize: return M::ToolBarIconSize;
    case PM_CheckBoxLabelSpacing: return M::CheckBoxLabelSpacing;
    case PM_SizeGripSize: {
        QPixmap grip;
        // The skin pixmap is loaded on every call. Its transparent bottom rows are not counted in
        // the grip size.
        loadPixmap("skin/statusbar-resizeico.png", grip);
        return grip.height() - M::SizeGripTransparentRows;
    }
    default: return NorvoStyle::pixelMetric(metric, option, widget);
    }
}

int ModernStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                           QStyleHintReturn* returnData) const
{
    // The hints listed here get fixed answers. Anything else goes straight to QCommonStyle.
    switch (hint) {
    case SH_ScrollBar_MiddleClickAbsolutePosition:
    case SH_Slider_SnapToValue:
    case SH_PrintDialog_RightAlignButtons:
    case SH_FontDialog_SelectAssociatedText:
    case SH_Menu_AllowActiveAndDisabled:
    case SH_MenuBar_AltKeyNavigation:
    case SH_ComboBox_ListMouseTracking:
    case SH_Menu_MouseTracking:
    case SH_MenuBar_MouseTracking:
    case SH_ItemView_ChangeHighlightOnFocus:
    case SH_TitleBar_NoBorder:
    case SH_Slider_StopMouseOverSlider:
    case SH_ToolBox_SelectedPageTitleBold:
    case SH_ScrollBar_LeftClickAbsolutePosition:
    case SH_TitleBar_AutoRaise:
    case SH_ItemView_ShowDecorationSelected:
    case SH_Slider_AbsoluteSetButtons:
    case SH_Slider_PageSetButtons:
    case SH_ItemView_ArrowKeysNavigateIntoChildren:
    case SH_FormLayoutFieldGrowthPolicy: return 1;
    case SH_MainWindow_SpaceBelowMenuBar:
    case SH_DialogButtonBox_ButtonsHaveIcons:
    case SH_FormLayoutWrapPolicy: return 0;
    case SH_DialogButtonLayout:
    case SH_FormLayoutLabelAlignment: return 2;
    case SH_ComboBox_Popup:
        // Non-editable combo boxes get the popup-style list, editable ones do not. Without a combo
        // option the answer is 0.
        if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option))
            return combo->editable ? 0 : 1;
        return 0;
    case SH_ToolButton_PopupDelay: return 400;
    case SH_MessageBox_TextInteractionFlags: return Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse;
    case SH_FormLayoutFormAlignment: return Qt::AlignLeft | Qt::AlignTop;
    case SH_WindowFrame_Mask: {
        auto* mask = qstyleoption_cast<QStyleHintReturnMask*>(returnData);
        // The mask is only filled in for mask return data of version 1 or lower with a complex
        // option, but the hint reports 1 in every case.
        if (mask && mask->version <= 1 && qstyleoption_cast<const QStyleOptionComplex*>(option))
            mask->region = roundedMaskRegion(option->rect);
        return 1;
    }
    default: return QCommonStyle::styleHint(hint, option, widget, returnData);
    }
}

QRegion roundedMaskRegion(const QRect& rect)
{
    // The window corner radius is the scaled constant, rounded by roundScaled.
    return roundedMaskRegion(rect, roundScaled(M::WindowCornerRadiusScaled, currentStyleScale()));
}

QRegion roundedMaskRegion(const QRect& rect, int radius)
{
    // An invalid rectangle, such as one with zero size, gives an empty region.
    if (!rect.isValid())
        return QRegion();
    // Drawn from the bitmap's own origin and moved to the rectangle, so the
    // mask covers the rectangle wherever it lies. The antialiased fill on a
    // bitmap keeps the pixels the corner arcs cover about half or more,
    // alike at all four corners.
    QBitmap bitmap(rect.size());
    // Bits start clear (color0). The fill sets color1 and QRegion keeps only the set bits.
    bitmap.fill(Qt::color0);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, rect.width(), rect.height()), radius, radius);
    {
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.fillPath(path, Qt::color1);
    }
    return QRegion(bitmap).translated(rect.topLeft());
}

QSize ModernStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                    const QWidget* widget) const
{
    switch (type) {
    // Extra width is added when the button has text. Each side then gets normal padding, or the
    // short padding on the PushLeft or PushRight side, with a floor of PushButtonMinWidthScaled.
    // The height is fixed and odd.
    case CT_PushButton: {
        int width = size.width();
        const auto* button = qobject_cast<const QPushButton*>(widget);
        if (button && !button->text().isEmpty())
            width = static_cast<int>(width + scaled(M::PushButtonTextExtraScaled));
        const Shape shape = widgetShape(widget);
        width += shape == Shape::PushLeft ? T(M::PushButtonShortPaddingScaled) : T(M::PushButtonPaddingScaled);
        width += shape == Shape::PushRight ? T(M::PushButtonShortPaddingScaled) : T(M::PushButtonPaddingScaled);
        return QSize(std::max(width, T(M::PushButtonMinWidthScaled)), odd(T(M::PushButtonHeightScaled)));
    }
    case CT_ComboBox:
        // Only the width follows the contents. Twin combos get extra width, and the height is
        // fixed and odd. Options that are not combos fall through to NorvoStyle.
        if (qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
            int width = QCommonStyle::sizeFromContents(type, option, size, widget).width();
            if (isPropertyTrue(widget, Property::FixedWidthTwinCombo))
                width = static_cast<int>(width + scaled(M::TwinComboExtraScaled));
            return QSize(width, odd(T(M::ComboBoxHeightScaled)));
        }
        break;
    case CT_MenuItem:
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option))
            return menuItemSize(*this, item, size, widget);
        break;
    case CT_MenuBarItem: {
        const QSize common = QCommonStyle::sizeFromContents(type, option, size, widget);
        // The extra size is only added to a non-empty item, so an item Qt sizes as empty stays
        // that size.
        if (common.width() > 0 && common.height() > 0)
            return common + QSize(T(M::MenuBarItemExtraWidthScaled), T(M::MenuBarItemExtraHeightScaled));
        return common;
    }
    case CT_Slider:
        if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            const QSize common = QCommonStyle::sizeFromContents(type, option, size, widget);
            // PM_SliderTickmarkOffset is 0 here, so ticks leave the thickness at
            // PM_SliderThickness.
            const int offset = pixelMetric(PM_SliderTickmarkOffset, option, widget);
            int thickness = pixelMetric(PM_SliderThickness, option, widget);
            if (slider->tickPosition & QSlider::TicksBelow)
                thickness += offset;
            if (slider->tickPosition & QSlider::TicksAbove)
                thickness += offset;
            return slider->orientation == Qt::Horizontal ? QSize(common.width(), thickness)
                                                          : QSize(thickness, common.height());
        }
        break;
    case CT_ScrollBar:
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            // The length along the bar is the minimum slider length. Across the bar, one pixel is
            // taken off for each border property that is set.
            const int extent = pixelMetric(PM_ScrollBarExtent, option, widget);
            const int length = pixelMetric(PM_ScrollBarSliderMin, option, widget);
            if (bar->orientation == Qt::Horizontal)
                return QSize(length, extent - (isPropertyTrue(widget, Property::NoDownBorder) ? 1 : 0));
            const int sides = (isPropertyTrue(widget, Property::NoScrollLeftBorder) ? 1 : 0)
                              + (isPropertyTrue(widget, Property::NoScrollRightBorder) ? 1 : 0);
            return QSize(extent - sides, length);
        }
        break;
    case CT_SpinBox:
        if (qstyleoption_cast<const QStyleOptionSpinBox*>(option)) {
            const int common = QCommonStyle::sizeFromContents(type, option, size, widget).width();
            // The width is at least custom metric 24 scaled with S. The height is fixed and odd.
            const int least = S(pixelMetric(PixelMetric(PM_CustomBase + 24), option, widget));
            return QSize(std::max(common, least), odd(T(M::SpinBoxHeightScaled)));
        }
        break;
    case CT_HeaderSection:
        if (const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option)) {
            // The icon never widens a section.
            QStyleOptionHeader plain = *header;
            plain.icon = QIcon();
            const int width = QCommonStyle::sizeFromContents(type, &plain, size, widget).width();
            return QSize(width, T(M::HeaderSectionHeightScaled));
        }
        break;
    default: break;
    }
    return NorvoStyle::sizeFromContents(type, option, size, widget);
}

QRect ModernStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    const int custom = element - SE_CustomBase;
    if (custom >= 1 && custom <= 10)
        return customSubElementRect(custom, option);
    switch (element) {
    case SE_HeaderLabel: {
        // The label is narrowed by 1 px on each side. When the header's parent has NoDownBorder,
        // its top is raised 4 px.
        QRect r = QCommonStyle::subElementRect(element, option, widget).adjusted(1, 0, -1, 0);
        if (widget && isPropertyTrue(widget->parentWidget(), Property::NoDownBorder))
            r.setTop(r.top() - 4);
        return r;
    }
    case SE_TabWidgetTabContents: {
        const auto* frame = optionOf<QStyleOptionTabWidgetFrame>(option, 2);
        if (!frame)
            return QRect();
        // A frameless tab widget (lineWidth 0 or less) uses the pane unchanged. Otherwise the
        // first widget property that matches decides the inset, and all four sides are inset by 2
        // when none match.
        QRect r = QCommonStyle::subElementRect(SE_TabWidgetTabPane, option, widget);
        if (frame->lineWidth <= 0)
            return r;
        if (widgetShape(widget) == Shape::ScrollOver)
            r.setTop(r.top() + 1);
        else if (isPropertyTrue(widget, Property::RawDialogTabs))
            r.adjust(0, 2, 0, -2);
        else if (isPropertyTrue(widget, Property::PrefTab))
            r.setLeft(r.left() + 1);
        else
            r.adjust(2, 2, -2, -2);
        return r;
    }
    case SE_TabBarTabText:
        if (const auto* tab = optionOf<QStyleOptionTab>(option, 3)) {
            // tabLayout gives the rectangle mirrored already.
            QStyleOptionTab copy = *tab;
            QRect text, icon;
            tabLayout(&copy, widget, &text, &icon);
            return text;
        }
        return QRect();
    case SE_ToolBarHandle:
        // A null option goes to NorvoStyle.
        if (!option)
            break;
        if (qstyleoption_cast<const QStyleOptionToolBar*>(option))
            return QCommonStyle::subElementRect(element, option, widget);
        // Real tool-bar options keep QCommonStyle's handle. Any other option of version 1 or later
        // gets a strip e wide, inset 1 px, along the left edge when horizontal or the top when
        // vertical. With r 200x30 and e 8, the horizontal strip spans x 1 to 7 and y 1 to 28
        // before mirroring.
        if (option->version >= 1) {
            const QRect& r = option->rect;
            const int e = pixelMetric(PM_ToolBarHandleExtent, option, widget);
            const QRect handle = option->state & State_Horizontal
                                     ? QRect(QPoint(r.left() + 1, r.top() + 1), QPoint(r.left() + e - 1, r.bottom() - 1))
                                     : QRect(QPoint(r.left() + 1, r.top() + 1), QPoint(r.right() - 1, r.top() + e - 1));
            return visualRect(option->direction, r, handle);
        }
        break;
    default: break;
    }
    return NorvoStyle::subElementRect(element, option, widget);
}

// Works out the text and icon rectangles for a tab. Vertical tabs are laid out in rotated
// coordinates (width and height swapped, origin 0) and are not mirrored. Horizontal results are
// mirrored to the tab's direction. Either output pointer may be null.
void ModernStyle::tabLayout(const QStyleOptionTab* option, const QWidget* widget, QRect* textRect,
                            QRect* iconRect) const
{
    const bool vertical = isVerticalTab(option->shape);
    QRect tr = option->rect;
    if (vertical)
        tr = QRect(0, 0, tr.height(), tr.width());
    int shift = pixelMetric(PM_TabBarTabShiftVertical, option, widget);
    if (isSouthTab(option->shape))
        shift = -shift;
    // The text area grows by half the vertical space above and below. A VSpace of 10 moves the top
    // up 5 and the bottom down 5. The shift is PM_TabBarTabShiftVertical, which is 0 here and
    // negated for south tabs.
    const int space = pixelMetric(PM_TabBarTabVSpace, option, widget) / 2;
    tr.setTop(tr.top() + shift - space);
    tr.setBottom(tr.bottom() + space);

    const int g = truncScaled(4, currentStyleScale());
    const auto margin = [&](const QSize& button) {
        // A side with a button leaves the button's extent plus two gaps. A side without one leaves
        // a single gap g, which is 4 scaled.
        return button.isValid() ? (vertical ? button.height() : button.width()) + 2 * g : g;
    };
    int left = margin(option->leftButtonSize);
    const int right = margin(option->rightButtonSize);

    QRect icon;
    if (!option->icon.isNull()) {
        QSize size = option->iconSize;
        if (!size.isValid()) {
            const int small = pixelMetric(PM_SmallIconSize, option, widget);
            size = QSize(small, small);
        }
        const QSize actual = option->icon.actualSize(size,
                                                     option->state & State_Enabled ? QIcon::Normal : QIcon::Disabled,
                                                     option->state & State_Selected ? QIcon::On : QIcon::Off);
        const bool atLeft = widget && isPropertyTrue(widget->parentWidget(), Property::LeftTabHeaderIcon);
        // The icon is centred across the tab unless the parent has LeftTabHeaderIcon. Its vertical
        // centre sits 1 px low.
        const int x = atLeft ? tr.left() + left : tr.left() + (tr.width() - actual.width()) / 2;
        icon = QRect(x, (tr.top() + tr.bottom()) / 2 - actual.height() / 2 + 1, actual.width(), actual.height());
        if (!vertical)
            icon = visualRect(option->direction, option->rect, icon);
        // The text's left margin grows by the icon width plus g even when the icon is centred.
        left += g + actual.width();
    }
    // Both margins are at least 2 px, which matters when the scaled gap is smaller than that.
    tr.setRight(tr.right() - std::max(right, 2));
    tr.setLeft(tr.left() + std::max(left, 2));
    if (!vertical)
        tr = visualRect(option->direction, option->rect, tr);
    if (textRect)
        *textRect = tr;
    if (iconRect)
        *iconRect = icon;
}

} // namespace Norvo::Style
