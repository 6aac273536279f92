#pragma once
// The painters of the classic family's primitive elements that live in
// indicators.cpp; primitives.cpp dispatches to them.

#include "gui/norvo/look.h"

namespace Norvo::Style {

void toolButtonPanel(const Primitive& p);
// PE_IndicatorArrowDown, Left, Right or Up.
void arrow(QStyle::PrimitiveElement element, const Primitive& p);
void treeBranch(const Primitive& p);
void checkIndicator(const Primitive& p, bool radio);
// False when the option is not a menu item's (the common style draws it).
bool menuCheckMark(const Primitive& p);
void toolBarHandle(const Primitive& p);

// The picture of a check box or radio button in the option's state.
const char* checkIndicatorName(QStyle::State state, bool radio);

} // namespace Norvo::Style
