#include "scale.h"

#include "gui/norvo_style.h"

#include <QApplication>

namespace Norvo::Style {

double currentStyleScale()
{
    const auto* style = qobject_cast<const NorvoStyle*>(QApplication::style());
    return style ? style->scale() : 1.0;
}

} // namespace Norvo::Style
