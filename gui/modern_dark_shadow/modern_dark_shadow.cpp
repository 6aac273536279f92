/*
 * Constructors of the three shadowed styles; each only sets its own style name.
 */
#include "modern_dark_shadow.h"

namespace Norvo::Style {

ModernDarkShadow::ModernDarkShadow() { setStyleName("ModernDarkShadow"); }

ModernLightShadow::ModernLightShadow() { setStyleName("ModernLightShadow"); }

ModernMidShadow::ModernMidShadow() { setStyleName("ModernMidShadow"); }

} // namespace Norvo::Style
