#include "modern_style.h"

namespace Norvo::Style {

ModernStyle::ModernStyle() { setStyleName("ModernStyle"); }

int ModernStyle::styleKind() const { return 1; }

ModernGray::ModernGray() { setStyleName("ModernGray"); }

} // namespace Norvo::Style
