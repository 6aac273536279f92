#pragma once
// The global slider mode of spin boxes: while Control is held with the
// pointer over a spin box's text field, dragging with the left button steps
// the spin box by the pointer's horizontal movement, and the field shows the
// slider cursor. The state is process-wide (one spin box is dragged at a
// time) and shared by every style that filters the events. A spin box with
// "GlobalSliderModeDisable" set to true takes no part.
//
// It works for spin boxes and their line edits on which the application
// installs the style as an event filter (or when the style filters the whole
// application).

class QCursor;
class QEvent;
class QObject;

namespace Norvo::Style {

// Handles the mouse, Enter/Leave and Control key events of the slider mode;
// true when the event was used up (a step while dragging).
bool filterSliderModeEvent(QObject* watched, QEvent* event);

// The cursor of the slider mode, loaded from ":/cursors/slider_cursor.svg"
// once per UI scale (before the first load: the pointing hand). It lives
// until the application object goes.
const QCursor& sliderCursor();

} // namespace Norvo::Style
