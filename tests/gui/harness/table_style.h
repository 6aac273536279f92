#pragma once
// A NorvoStyle whose extended colour table is the test's own.

#include "gui/norvo_style.h"

namespace Norvo::GuiTest {

class TableStyle : public Style::NorvoStyle {
public:
    const Style::ExtendedColorTable* extendedPalette() const override { return &table; }
    Style::ExtendedColorTable table;
};

} // namespace Norvo::GuiTest
