#include "style_options.h"

#include <algorithm>

namespace Norvo::Style {
namespace {

// The option is of class T (its type number says so).
template <typename T>
std::unique_ptr<QStyleOption> copyAs(const QStyleOption& option)
{
    // The cast is valid only because the switch matched the option's type (and version) to T
    // first.
    std::unique_ptr<T> copy(new T(static_cast<const T&>(option)));
    // Example: an SO_Slider option of version 3 copies as GradientSliderOption with version min(3,
    // 2) = 2; a lower source version is kept, overriding what the copy constructor set.
    copy->version = std::min(option.version, int(T::Version));
    return copy;
}

} // namespace

// Copies a style option as its most derived class, chosen by its type number and, for tabs and
// sliders, by its version. Each copy goes through copyAs, which casts to that class and
// copy-constructs it, so no member is sliced off; custom option types keep their own type number
// through CustomOption's copy constructor. The version is then capped to what the chosen class
// knows.
std::unique_ptr<QStyleOption> copyStyleOption(const QStyleOption& option)
{
    using O = QStyleOption;
    switch (option.type) {
    case O::SO_Default: return copyAs<QStyleOption>(option);
    case O::SO_FocusRect: return copyAs<QStyleOptionFocusRect>(option);
    case O::SO_Button: return copyAs<QStyleOptionButton>(option);
    case O::SO_Tab:
        // A version at least V4's says the object is that large; a lower one copies only the
        // QStyleOptionTab part.
        if (option.version >= QStyleOptionTabV4::Version)
            return copyAs<QStyleOptionTabV4>(option);
        return copyAs<QStyleOptionTab>(option);
    case O::SO_MenuItem: return copyAs<QStyleOptionMenuItem>(option);
    case O::SO_Frame: return copyAs<QStyleOptionFrame>(option);
    case O::SO_ProgressBar: return copyAs<QStyleOptionProgressBar>(option);
    case O::SO_ToolBox: return copyAs<QStyleOptionToolBox>(option);
    case O::SO_Header: return copyAs<QStyleOptionHeader>(option);
    case O::SO_DockWidget: return copyAs<QStyleOptionDockWidget>(option);
    case O::SO_ViewItem: return copyAs<QStyleOptionViewItem>(option);
    case O::SO_TabWidgetFrame: return copyAs<QStyleOptionTabWidgetFrame>(option);
    case O::SO_TabBarBase: return copyAs<QStyleOptionTabBarBase>(option);
    case O::SO_RubberBand: return copyAs<QStyleOptionRubberBand>(option);
    case O::SO_ToolBar: return copyAs<QStyleOptionToolBar>(option);
    case O::SO_GraphicsItem: return copyAs<QStyleOptionGraphicsItem>(option);
    case O::SO_Complex: return copyAs<QStyleOptionComplex>(option);
    case O::SO_Slider:
        // GradientSliderOption shares SO_Slider with Qt's slider option; only version 2 or above
        // says the groove brush exists.
        if (option.version >= GradientSliderOption::Version)
            return copyAs<GradientSliderOption>(option);
        return copyAs<QStyleOptionSlider>(option);
    case O::SO_SpinBox: return copyAs<QStyleOptionSpinBox>(option);
    case O::SO_ToolButton: return copyAs<QStyleOptionToolButton>(option);
    case O::SO_ComboBox: return copyAs<QStyleOptionComboBox>(option);
    case O::SO_TitleBar: return copyAs<QStyleOptionTitleBar>(option);
    case O::SO_GroupBox: return copyAs<QStyleOptionGroupBox>(option);
    case O::SO_SizeGrip: return copyAs<QStyleOptionSizeGrip>(option);
    // The custom type numbers must differ from Qt's and from each other: a duplicate would be a
    // duplicate case label and not compile.
    case ArrowButtonOption::Type: return copyAs<ArrowButtonOption>(option);
    case HandlePanelOption::Type: return copyAs<HandlePanelOption>(option);
    case ColourSwatchOption::Type: return copyAs<ColourSwatchOption>(option);
    case PageTabOption::Type: return copyAs<PageTabOption>(option);
    case ColourBoxOption::Type: return copyAs<ColourBoxOption>(option);
    case RoundedFrameOption::Type: return copyAs<RoundedFrameOption>(option);
    case IconButtonOption::Type: return copyAs<IconButtonOption>(option);
    case DockSeparatorOption::Type: return copyAs<DockSeparatorOption>(option);
    case DockAreaFrameOption::Type: return copyAs<DockAreaFrameOption>(option);
    case RollupHeaderOption::Type: return copyAs<RollupHeaderOption>(option);
    case ColourPairOption::Type: return copyAs<ColourPairOption>(option);
    case ColourComponentSliderOption::Type: return copyAs<ColourComponentSliderOption>(option);
    case RangeSliderOption::Type: return copyAs<RangeSliderOption>(option);
    // Callers must handle null for an unknown option class.
    default: return nullptr;
    }
}

} // namespace Norvo::Style
