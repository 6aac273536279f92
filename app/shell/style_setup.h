#pragma once
// The filter application's widget style: made and installed at start-up, so
// that its dialogs and message boxes take the style library's look, scaled
// by the user's "UIScale" setting.

class NorvoApplication;

namespace Norvo {

// Tells the style library about the application (its settings, product and
// the scale callback), then creates the style "NorvoStyle" and installs it
// at the user's scale. The application owns the style.
void setUpApplicationStyle(NorvoApplication* app);
// The style library no longer calls back into the application; before the
// application object goes.
void releaseApplicationStyle();

} // namespace Norvo
