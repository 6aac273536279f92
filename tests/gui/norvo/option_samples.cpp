/*
 * Builds the sample list: one heap-allocated, default-constructed instance of each listed Qt
 * option class and library option type, each paired with a readable name. A single template helper
 * does the construction, so every entry gets the caller's rectangle and the fixture palette and
 * nothing else. The vector owns the options through unique_ptr. A sweep can therefore pass each
 * sample to a style call by reference for as long as the list lives.
 */
#include "option_samples.h"

#include "gui/style_options.h"
#include "tests/gui/harness/fixture_colours.h"

namespace Norvo::GuiTest {
namespace {

// O must derive from QStyleOption so that its unique_ptr converts to the sample's base-class
// pointer; only rect and palette are set, and every other member keeps its default.
template <typename O>
void add(std::vector<OptionSample>& samples, const char* name, const QRect& rect)
{
    auto option = std::make_unique<O>();
    option->rect = rect;
    option->palette = fixturePalette();
    // Moving the pointer leaves the vector as sole owner; the name literal is copied into the
    // sample's std::string.
    samples.push_back({name, std::move(option)});
}

} // namespace

std::vector<OptionSample> optionSamples(const QRect& rect)
{
    using namespace Norvo::Style;
    // Entries appear in the order sweeps visit them, and no two names repeat, so a failing sample
    // can be told apart by name.
    std::vector<OptionSample> s;
    add<QStyleOption>(s, "QStyleOption", rect);
    add<QStyleOptionFocusRect>(s, "FocusRect", rect);
    add<QStyleOptionButton>(s, "Button", rect);
    add<QStyleOptionTab>(s, "Tab", rect);
    add<QStyleOptionTabV4>(s, "TabV4", rect);
    add<QStyleOptionMenuItem>(s, "MenuItem", rect);
    add<QStyleOptionFrame>(s, "Frame", rect);
    add<QStyleOptionProgressBar>(s, "ProgressBar", rect);
    add<QStyleOptionToolBox>(s, "ToolBox", rect);
    add<QStyleOptionHeader>(s, "Header", rect);
    add<QStyleOptionDockWidget>(s, "DockWidget", rect);
    add<QStyleOptionViewItem>(s, "ViewItem", rect);
    add<QStyleOptionTabWidgetFrame>(s, "TabWidgetFrame", rect);
    add<QStyleOptionTabBarBase>(s, "TabBarBase", rect);
    add<QStyleOptionRubberBand>(s, "RubberBand", rect);
    add<QStyleOptionToolBar>(s, "ToolBar", rect);
    add<QStyleOptionComplex>(s, "Complex", rect);
    add<QStyleOptionSlider>(s, "Slider", rect);
    add<QStyleOptionSpinBox>(s, "SpinBox", rect);
    add<QStyleOptionToolButton>(s, "ToolButton", rect);
    add<QStyleOptionComboBox>(s, "ComboBox", rect);
    add<QStyleOptionTitleBar>(s, "TitleBar", rect);
    add<QStyleOptionGroupBox>(s, "GroupBox", rect);
    add<QStyleOptionSizeGrip>(s, "SizeGrip", rect);
    add<ArrowButtonOption>(s, "ArrowButtonOption", rect);
    add<HandlePanelOption>(s, "HandlePanelOption", rect);
    add<ColourSwatchOption>(s, "ColourSwatchOption", rect);
    add<PageTabOption>(s, "PageTabOption", rect);
    add<ColourBoxOption>(s, "ColourBoxOption", rect);
    add<RoundedFrameOption>(s, "RoundedFrameOption", rect);
    add<IconButtonOption>(s, "IconButtonOption", rect);
    add<DockSeparatorOption>(s, "DockSeparatorOption", rect);
    add<DockAreaFrameOption>(s, "DockAreaFrameOption", rect);
    add<RollupHeaderOption>(s, "RollupHeaderOption", rect);
    add<ColourPairOption>(s, "ColourPairOption", rect);
    add<ColourComponentSliderOption>(s, "ColourComponentSliderOption", rect);
    add<RangeSliderOption>(s, "RangeSliderOption", rect);
    add<GradientSliderOption>(s, "GradientSliderOption", rect);
    return s;
}

} // namespace Norvo::GuiTest
