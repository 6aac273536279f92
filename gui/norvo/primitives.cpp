// The classic family's primitive elements. Until the look is drawn here,
// every element is the common style's.

#include "gui/norvo_style.h"

namespace Norvo::Style {

void NorvoStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    QCommonStyle::drawPrimitive(element, option, painter, widget);
}

} // namespace Norvo::Style
