#pragma once
// The shadowed look's drawing of tool buttons and of the library's own
// complex controls, for the entry point in complex.cpp.

#include "gui/modern/look.h"

namespace Norvo::Style::Shadow {

using ComplexPainter = void (*)(const Modern::Call&);

// CC_ToolButton (tool_button.cpp).
void drawToolButton(const Modern::Call& c);

// CC_CustomBase + 3, + 4, + 5, + 6 and + 10 (custom_complex.cpp); null for
// any other control.
ComplexPainter customComplexPainter(QStyle::ComplexControl control);

// The corner radius of the family's window frames (the floating-dock frame)
// at the application style's scale k: round(8 k + 1). The window mask cuts
// the same corners.
int frameCornerRadius();

// The family's focus frame over a complex control: a 2-pixel rounded frame
// in the keyboard-focus colour one pixel inside, at 60 % opacity.
void drawFocusFrame(const Modern::Call& c);

} // namespace Norvo::Style::Shadow
