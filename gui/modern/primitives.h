#pragma once
// Primitive steps of the Modern look that the shadowed family draws too.

#include "gui/modern/look.h"

namespace Norvo::Style::Modern {

// The thin frame around a tool button that is neither checked nor raised
// automatically: Midlight (Disabled group when disabled), half the default
// frame width wide when that exceeds 1.
void drawToolFrame(const Call& c);

} // namespace Norvo::Style::Modern
