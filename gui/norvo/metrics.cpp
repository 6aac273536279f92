// The classic family's measurements and item text. Until the look measures
// here, every value is the common style's.

#include "gui/norvo_style.h"

namespace Norvo::Style {

int NorvoStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    return QCommonStyle::pixelMetric(metric, option, widget);
}

int NorvoStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                          QStyleHintReturn* returnData) const
{
    return QCommonStyle::styleHint(hint, option, widget, returnData);
}

QSize NorvoStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                   const QWidget* widget) const
{
    return QCommonStyle::sizeFromContents(type, option, size, widget);
}

QRect NorvoStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    return QCommonStyle::subElementRect(element, option, widget);
}

void NorvoStyle::drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                              const QString& text, QPalette::ColorRole textRole) const
{
    QCommonStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
}

} // namespace Norvo::Style
