// The classic family's complex controls. Until the look is drawn here,
// every control is the common style's.

#include "gui/norvo_style.h"

namespace Norvo::Style {

void NorvoStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                    const QWidget* widget) const
{
    QCommonStyle::drawComplexControl(control, option, painter, widget);
}

QStyle::SubControl NorvoStyle::hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                                     const QPoint& pos, const QWidget* widget) const
{
    return QCommonStyle::hitTestComplexControl(control, option, pos, widget);
}

QRect NorvoStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                                 const QWidget* widget) const
{
    return QCommonStyle::subControlRect(control, option, subControl, widget);
}

} // namespace Norvo::Style
