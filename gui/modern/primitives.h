#pragma once
// Primitive steps of the Modern look that the shadowed family draws too.

#include "gui/modern/look.h"

namespace Norvo::Style::Modern {

// The thin frame around a tool button that is neither checked nor raised
// automatically: Midlight (Disabled group when disabled), half the default
// frame width wide when that exceeds 1.
void drawToolFrame(const Call& c);

// The fill of a "ToolButton" or "None" tool button: the normal button
// colour blended towards the highlight, more when checked, hovered or
// pressed.
QColor toolButtonFill(const Call& c);

} // namespace Norvo::Style::Modern
