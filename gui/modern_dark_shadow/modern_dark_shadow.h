#pragma once
// The Modern styles with shadowed panels: ModernDarkShadow and its two
// lighter variants, which differ only by their names and resource folders.

#include "gui/modern/modern_style.h"

namespace Norvo::Style {

class ModernDarkShadow : public ModernStyle {
    Q_OBJECT
public:
    ModernDarkShadow();
};

class ModernLightShadow : public ModernDarkShadow {
    Q_OBJECT
public:
    ModernLightShadow();
};

class ModernMidShadow : public ModernDarkShadow {
    Q_OBJECT
public:
    ModernMidShadow();
};

} // namespace Norvo::Style
