#pragma once
// The flat Modern styles: ModernStyle and its grey variant ModernGray, which
// differs only by its name and so by its resource folder.

#include "gui/norvo_style.h"

namespace Norvo::Style {

class ModernStyle : public NorvoStyle {
    Q_OBJECT
public:
    ModernStyle();

    int styleKind() const override;
};

class ModernGray : public ModernStyle {
    Q_OBJECT
public:
    ModernGray();
};

} // namespace Norvo::Style
