// The classic family's control elements. Until the look is drawn here,
// every element is the common style's.

#include "gui/norvo_style.h"

namespace Norvo::Style {

void NorvoStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    QCommonStyle::drawControl(element, option, painter, widget);
}

} // namespace Norvo::Style
