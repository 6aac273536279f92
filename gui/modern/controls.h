#pragma once
// The Modern look's drawing of the library's own control elements and
// complex controls, for the entry points in controls.cpp and complex.cpp.

#include "gui/modern/look.h"
#include "gui/widget_properties.h"

namespace Norvo::Style::Modern {

// CE_MenuItem and CE_MenuBarItem (menus.cpp).
void drawMenuItem(const Call& c);
void drawMenuBarItem(const Call& c);

// CE_CustomBase + 1 to + 4; null for any other element.
ElementPainter customControlPainter(int element);

// CC_CustomBase + 3 to + 10; null for any other control.
ElementPainter customComplexPainter(int control);

// A scroll bar (complex.cpp), for the looks built on Modern: the groove
// filled with Window, the edge lines `edges` draws with the pen of Active
// Midlight, then the slider (disabled when the range is empty; hover and
// press only when it is the active part).
using ScrollBarEdges = void (*)(const Call& c, const QStyleOptionSlider* bar);
void drawScrollBar(const Call& c, ScrollBarEdges edges);

// The steps of a tool button (complex.cpp), for the looks built on Modern.
// A tab bar's scroll arrow, drawn as a framed box with a line arrow when the
// call's widget is one; returns whether it was.
bool drawTabScrollArrow(const Call& c);
// A button of no Modern shape: the common drawing, with hover colours and
// the keyboard-focus frame.
void drawPlainToolButton(const Call& c, const QStyleOptionToolButton* tool);
// The icon centred over the button, in the mode and state of the button.
void drawCentredIcon(const Call& c, const QStyleOptionToolButton* tool);
// The tool panel; for a `bare` button with an icon or text only the
// widget's window colour, when the widget fills its background.
void drawToolButtonPanel(const Call& c, const QStyleOptionToolButton* tool, bool bare);
// A shaped button without its focus frame: the panel ("None" and
// "AboutButton" are bare), the glow of a hovered text-only "None" button or
// the icon over the frames the widget's properties ask for, the text and
// the menu indicator. `iconFrame`, when given, draws one more frame behind
// the icon, over the others.
void drawShapedToolButton(const Call& c, const QStyleOptionToolButton* tool, Shape shape,
                          ElementPainter iconFrame = nullptr);

} // namespace Norvo::Style::Modern
