#pragma once
// The Modern look's measurements, in logical pixels. Values named *Scaled
// are multiplied by the UI scale where they are used; the others are plain
// pixels.

namespace Norvo::Style::ModernMetrics {

constexpr int SpinBoxFrameWidth = 2;
constexpr int TabBarBaseOverlap = 2;
// Scroll bars: the slider's thickness by shape (scaled), plus a fixed 4 for
// the groove's edges; the shortest slider (scaled, then made odd).
constexpr int ScrollBarMiniScaled = 6;
constexpr int ScrollBarMidiScaled = 6;
constexpr int ScrollBarNormalScaled = 8;
constexpr int ScrollBarBigScaled = 10;
constexpr int ScrollBarEdges = 4;
constexpr int ScrollBarSliderMinScaled = 25;
// Sliders: the groove's thickness and the round handle.
constexpr int SliderThicknessScaled = 15;
constexpr int SliderHandleScaled = 13;
constexpr int DockWidgetSeparatorExtent = 6;
constexpr int ToolBarHandleExtent = 6;
constexpr int DockWidgetHandleExtent = 20;
constexpr int DockWidgetFrameWidth = 1;
constexpr int SplitterWidth = 1;
constexpr int ToolBarItemSpacing = 1;
constexpr int TabOverlapRounded = 2;
constexpr int TabOverlapTriangular = 1;
constexpr int TabOverlapOther = 3;
constexpr int HeaderMargin = 3;
constexpr int ToolBarSeparatorExtent = 3;
constexpr int TabHSpace = 24;
constexpr int TabVSpaceRoundedScaled = 12;
constexpr int TabVSpaceTriangularScaled = 6;
constexpr int TabVSpaceOther = -1;
constexpr int TitleBarHeightMin = 30;
constexpr int TabShiftHorizontal = 12;
constexpr int TabBarIconSize = 12;
constexpr int ToolBarFrameWidth = 1;
constexpr int ToolBarExtensionExtent = 11;
constexpr int ToolBarIconSize = 29;
constexpr int CheckBoxLabelSpacing = 8;
// The size grip picture has five transparent rows at the top.
constexpr int SizeGripTransparentRows = 5;

// Contents sizes (scaled).
constexpr int PushButtonMinWidthScaled = 76;
constexpr int PushButtonHeightScaled = 24;
constexpr int PushButtonTextExtraScaled = 10;
constexpr int PushButtonPaddingScaled = 10;
constexpr int PushButtonShortPaddingScaled = 1;
constexpr int ComboBoxHeightScaled = 23;
constexpr int TwinComboExtraScaled = 20;
constexpr int SpinBoxHeightScaled = 23;
constexpr int HeaderSectionHeightScaled = 16;
constexpr int MenuBarItemExtraWidthScaled = 12;
constexpr int MenuBarItemExtraHeightScaled = 6;

// Window frames: the corner radius at the application style's scale.
constexpr int WindowCornerRadiusScaled = 8;

} // namespace Norvo::Style::ModernMetrics
