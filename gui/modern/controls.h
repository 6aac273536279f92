#pragma once
// The Modern look's drawing of the library's own control elements and
// complex controls, for the entry points in controls.cpp and complex.cpp.

#include "gui/modern/look.h"
#include "gui/widget_properties.h"

class QToolButton;

namespace Norvo::Style::Modern {

// CE_MenuItem and CE_MenuBarItem (menus.cpp).
void drawMenuItem(const Call& c);
void drawMenuBarItem(const Call& c);

// CE_CustomBase + 1 to + 4; null for any other element.
ElementPainter customControlPainter(int element);

// CC_CustomBase + 3 to + 10; null for any other control.
ElementPainter customComplexPainter(int control);

// The steps of a tool button (complex.cpp), for the looks built on Modern.
// A tab bar's scroll arrow: a framed box with a line arrow.
void drawTabScrollArrow(const Call& c, const QToolButton* button);
// A button of no Modern shape: the common drawing, with hover colours and
// the keyboard-focus frame.
void drawPlainToolButton(const Call& c, const QStyleOptionToolButton* tool);
// The glow behind the text of a hovered text-only button.
void drawGlow(const Call& c, const QStyleOptionToolButton* tool);
// The text of a shaped button.
void drawToolButtonText(const Call& c, const QStyleOptionToolButton* tool, Shape shape);
// The menu part or the menu arrow of a shaped button.
void drawToolButtonMenu(const Call& c, const QStyleOptionToolButton* tool, Shape shape);

} // namespace Norvo::Style::Modern
