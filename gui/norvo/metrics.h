#pragma once
// The classic family's measurements, in logical pixels. Scaled values are
// multiplied by the style's UI scale and cut toward zero (T); fixed values
// are used as they are.

#include <QStyle>

namespace Norvo::Style::Metrics {

struct Value {
    int id;     // a QStyle::PixelMetric, a custom metric number or a hint
    int value;
};

// Pixel metrics that are a scaled fixed size.
constexpr Value scaledMetrics[] = {
    {QStyle::PM_ButtonMargin, 6},
    {QStyle::PM_SliderControlThickness, 6},
    {QStyle::PM_DockWidgetSeparatorExtent, 6},
    {QStyle::PM_MenuButtonIndicator, 12},
    {QStyle::PM_TabBarIconSize, 12},
    {QStyle::PM_SpinBoxFrameWidth, 1},
    {QStyle::PM_SplitterWidth, 1},
    {QStyle::PM_MenuBarPanelWidth, 1},
    {QStyle::PM_ToolBarItemSpacing, 1},
    {QStyle::PM_SliderLength, 26},
    {QStyle::PM_DockWidgetHandleExtent, 20},
    {QStyle::PM_MenuBarItemSpacing, 3},
    {QStyle::PM_HeaderMargin, 3},
    {QStyle::PM_ToolBarSeparatorExtent, 3},
    {QStyle::PM_ProgressBarChunkWidth, 2},
    {QStyle::PM_MenuPanelWidth, 2},
    {QStyle::PM_MenuBarVMargin, 2},
    {QStyle::PM_MdiSubWindowFrameWidth, 4},
    {QStyle::PM_ToolBarHandleExtent, 9},
    {QStyle::PM_ToolBarExtensionExtent, 11},
    {QStyle::PM_ToolBarIconSize, 29},
    {QStyle::PM_TabBarScrollButtonWidth, 16},
    {QStyle::PM_MessageBoxIconSize, 32},
};

// Pixel metrics that are not scaled.
constexpr Value fixedMetrics[] = {
    {QStyle::PM_ButtonDefaultIndicator, 0},
    {QStyle::PM_ButtonShiftHorizontal, 0},
    {QStyle::PM_ButtonShiftVertical, 0},
    {QStyle::PM_MenuHMargin, 0},
    {QStyle::PM_MenuVMargin, 0},
    {QStyle::PM_MenuBarHMargin, 0},
    {QStyle::PM_TabBarTabShiftVertical, 0},
    {QStyle::PM_ToolBarItemMargin, 0},
    {QStyle::PM_MaximumDragDistance, -1},
    {QStyle::PM_LayoutHorizontalSpacing, -1},
    {QStyle::PM_LayoutVerticalSpacing, -1},
    {QStyle::PM_DockWidgetFrameWidth, 1},
    {QStyle::PM_TabBarBaseOverlap, 2},
    {QStyle::PM_DockWidgetTitleMargin, 2},
};

// Scaled sizes of other metrics.
constexpr int ScrollBarExtentMini = 6;
constexpr int ScrollBarExtentMidi = 10;
constexpr int ScrollBarExtent = 14;
constexpr int ScrollBarSliderMin = 18;
constexpr int SliderTickmarkOffset = 12;
constexpr int TitleBarHeight = 30;  // at least; else the font's line spacing
constexpr int DefaultFrameWidth = 2;
constexpr int MenuFrameWidth = 1;
constexpr int ToolBarFrameWidth = 2;
constexpr int SmallIconSize = 16;
constexpr int SmallIconSizeToolButton = 29;
constexpr int SmallIconSizeShaped = 21;
constexpr int LayoutMargin = 9;        // fixed
constexpr int LayoutMarginWindow = 11; // fixed
// Size grip: rows of its picture above the grip itself.
constexpr int SizeGripTopRows = 5;

// Scaled sizes of contents.
constexpr int ControlHeight = 18;      // push buttons and spin boxes, made odd
constexpr int ComboBoxHeight = 19;     // made odd
constexpr int PushButtonMinWidth = 50;
constexpr int PushButtonTextMargin = 10;
constexpr int PushButtonSide = 10;     // 1 on a side that joins another button
constexpr int ProgressBarThickness = 18;  // + 1

// Custom metrics (PM_CustomBase + n) that are scaled sizes.
constexpr Value scaledCustomMetrics[] = {
    {1, 20}, {26, 20}, {2, 0}, {3, 0}, {28, 0}, {8, 2},   {10, 2},  {9, 1},  {11, 1},  {12, 65}, {13, 65},
    {14, 35}, {15, 36}, {16, 133}, {17, 12}, {18, 16}, {19, 50}, {20, 71}, {21, 64}, {24, 54}, {25, 22}, {27, 82},
};
// Custom metrics scaled twice: n -> the scaled size it is taken from.
constexpr Value twiceScaledCustomMetrics[] = {{22, 71}, {23, 64}};
// Dock-area line metrics: T(1) when the option's line flag is 1 (the first
// two) or is not 1 (the last two), else 0.
constexpr int DockLineWhenFlagged[] = {4, 6};
constexpr int DockLineWhenNotFlagged[] = {5, 7};
// The block length of a busy progress bar.
constexpr int BusyBlockMetric = 27;

// Style hints with a fixed answer.
constexpr Value fixedHints[] = {
    {QStyle::SH_ScrollBar_MiddleClickAbsolutePosition, 1},
    {QStyle::SH_Slider_SnapToValue, 1},
    {QStyle::SH_PrintDialog_RightAlignButtons, 1},
    {QStyle::SH_FontDialog_SelectAssociatedText, 1},
    {QStyle::SH_Menu_AllowActiveAndDisabled, 1},
    {QStyle::SH_MenuBar_AltKeyNavigation, 1},
    {QStyle::SH_ComboBox_ListMouseTracking, 1},
    {QStyle::SH_Menu_MouseTracking, 1},
    {QStyle::SH_MenuBar_MouseTracking, 1},
    {QStyle::SH_ItemView_ChangeHighlightOnFocus, 1},
    {QStyle::SH_TitleBar_NoBorder, 1},
    {QStyle::SH_Slider_StopMouseOverSlider, 1},
    {QStyle::SH_ToolBox_SelectedPageTitleBold, 1},
    {QStyle::SH_TitleBar_AutoRaise, 1},
    {QStyle::SH_ItemView_ShowDecorationSelected, 1},
    {QStyle::SH_ItemView_ArrowKeysNavigateIntoChildren, 1},
    {QStyle::SH_Slider_AbsoluteSetButtons, Qt::LeftButton},
    {QStyle::SH_Slider_PageSetButtons, Qt::LeftButton},
    {QStyle::SH_FormLayoutFieldGrowthPolicy, 1},  // QFormLayout::ExpandingFieldsGrow
    {QStyle::SH_MainWindow_SpaceBelowMenuBar, 0},
    {QStyle::SH_DialogButtonBox_ButtonsHaveIcons, 0},
    {QStyle::SH_FormLayoutWrapPolicy, 0},
    {QStyle::SH_DialogButtonLayout, 2},  // QDialogButtonBox::KdeLayout
    {QStyle::SH_FormLayoutLabelAlignment, Qt::AlignRight},
    {QStyle::SH_FormLayoutFormAlignment, Qt::AlignLeft | Qt::AlignTop},
    {QStyle::SH_MessageBox_TextInteractionFlags, Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse},
    {QStyle::SH_ToolButton_PopupDelay, 400},
};

// The value of `id` in a table, or false.
template <size_t N>
constexpr bool find(const Value (&table)[N], int id, int& value)
{
    for (const Value& entry : table)
        if (entry.id == id) {
            value = entry.value;
            return true;
        }
    return false;
}

// n with its lowest bit set.
constexpr int odd(int n) { return n | 1; }

} // namespace Norvo::Style::Metrics
