// The shadowed look's measurements: narrower splitters and tab shifts,
// fixed-height push buttons and spin boxes, tab margins that count only
// real side buttons, and the window mask. What is not listed here is the
// Modern look's.

#include "gui/modern_dark_shadow/complex.h"
#include "gui/modern_dark_shadow/modern_dark_shadow.h"
#include "gui/widget_properties.h"

#include <QPushButton>
#include <QStyleOption>

namespace Norvo::Style {
namespace {

// Plain-pixel metrics of the family (not scaled).
struct FixedMetric {
    QStyle::PixelMetric metric;
    int value;
};

constexpr FixedMetric fixedMetrics[] = {
    {QStyle::PM_SplitterWidth, 0},
    {QStyle::PM_TabBarTabShiftVertical, 0},
    {QStyle::PM_ToolBarSeparatorExtent, 0},
    {QStyle::PM_ToolBarItemSpacing, 1},
    {QStyle::PM_CheckBoxLabelSpacing, 7},
    {QStyle::PM_MenuBarItemSpacing, 8},
    {QStyle::PM_TabBarTabShiftHorizontal, 11},
    {QStyle::PixelMetric(QStyle::PM_CustomBase + 1), 22},
    {QStyle::PixelMetric(QStyle::PM_CustomBase + 2), 0},
    {QStyle::PixelMetric(QStyle::PM_CustomBase + 3), 0},
    {QStyle::PixelMetric(QStyle::PM_CustomBase + 7), 0},
    {QStyle::PixelMetric(QStyle::PM_CustomBase + 11), 0},
    {QStyle::PixelMetric(QStyle::PM_CustomBase + 8), 1},
    {QStyle::PixelMetric(QStyle::PM_CustomBase + 9), 1},
    {QStyle::PixelMetric(QStyle::PM_CustomBase + 10), 1},
    {QStyle::PixelMetric(QStyle::PM_CustomBase + 24), 80},
    {QStyle::PixelMetric(QStyle::PM_CustomBase + 26), 20},
};

constexpr int SliderThicknessScaled = 15;
constexpr int SpinBoxHeightScaled = 22;
constexpr int PushButtonHeightScaled = 22;
constexpr int PushButtonMinWidthScaled = 76;
constexpr int PushButtonTextExtraScaled = 10;
constexpr int PushButtonPaddingScaled = 12;
constexpr int PushButtonShortPaddingScaled = 1;

// A side button of a tab counts only when it has an area.
QSize sideButton(const QSize& size) { return size.width() > 0 && size.height() > 0 ? size : QSize(); }

} // namespace

int ModernDarkShadow::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (metric == PM_SliderThickness)
        return T(SliderThicknessScaled);
    for (const FixedMetric& fixed : fixedMetrics)
        if (fixed.metric == metric)
            return fixed.value;
    return ModernStyle::pixelMetric(metric, option, widget);
}

QSize ModernDarkShadow::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                         const QWidget* widget) const
{
    switch (type) {
    case CT_SpinBox:
        if (const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option); spin && spin->version >= 1)
            return QSize(S(pixelMetric(PixelMetric(PM_CustomBase + 24), option, widget)),
                         T(SpinBoxHeightScaled) | 1);
        return QCommonStyle::sizeFromContents(type, option, size, widget);
    case CT_PushButton: {
        int width = size.width();
        const auto* button = qobject_cast<const QPushButton*>(widget);
        if (button && !button->text().isEmpty())
            width = static_cast<int>(width + scaled(PushButtonTextExtraScaled));
        const Shape shape = widgetShape(widget);
        width += shape == Shape::PushLeft ? T(PushButtonShortPaddingScaled) : T(PushButtonPaddingScaled);
        width += shape == Shape::PushRight ? T(PushButtonShortPaddingScaled) : T(PushButtonPaddingScaled);
        return QSize(std::max(width, T(PushButtonMinWidthScaled)), T(PushButtonHeightScaled) & ~1);
    }
    default: return ModernStyle::sizeFromContents(type, option, size, widget);
    }
}

// The window mask cuts the corners of the frames the family draws, one
// pixel wider than the Modern look's, so that no pixel outside the drawn
// outline shows.
int ModernDarkShadow::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                QStyleHintReturn* returnData) const
{
    if (hint != SH_WindowFrame_Mask)
        return ModernStyle::styleHint(hint, option, widget, returnData);
    auto* mask = qstyleoption_cast<QStyleHintReturnMask*>(returnData);
    if (mask && mask->version <= 1 && qstyleoption_cast<const QStyleOptionComplex*>(option))
        mask->region = roundedMaskRegion(option->rect, Shadow::frameCornerRadius());
    return 1;
}

void ModernDarkShadow::tabLayout(const QStyleOptionTab* option, const QWidget* widget, QRect* textRect,
                                 QRect* iconRect) const
{
    // The Modern layout with this family's metrics; a side button of no
    // area takes no margin.
    QStyleOptionTab copy = *option;
    copy.leftButtonSize = sideButton(option->leftButtonSize);
    copy.rightButtonSize = sideButton(option->rightButtonSize);
    ModernStyle::tabLayout(&copy, widget, textRect, iconRect);
}

void ModernDarkShadow::drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
                                    bool enabled, const QString& text, QPalette::ColorRole textRole) const
{
    if (!text.isEmpty())
        NorvoStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
}

} // namespace Norvo::Style
