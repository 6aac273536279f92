#pragma once
// The dynamic properties through which widgets choose how the styles draw
// them, and those the library keeps on objects for its own bookkeeping. The
// names are written only here; code reads and writes them through these
// constants.

#include <QSize>
#include <QString>

class QAbstractButton;
class QObject;
class QWidget;

namespace Norvo::Style {

namespace Property {
// Drawing variants, set by application code.
constexpr char Shape[] = "norvoShape";        // QString, one of the shape names
constexpr char Icon[] = "norvoIcon";          // QString, icon prefix in the style folder
constexpr char IconSize[] = "norvoIconSize";  // QSize; unset or below 1: natural size
constexpr char SpinBoxDownArrow[] = "SpinBoxDownArrow";
constexpr char RectangularPushButton[] = "RectangularPushButton";
constexpr char ActiveTabColor[] = "ActiveTabColor";  // QColor
constexpr char PlaceholderText[] = "PlaceholderText";
constexpr char IgnoreScale[] = "IgnoreScale";  // any value
constexpr char GlobalSliderModeDisable[] = "GlobalSliderModeDisable";

// Bookkeeping of the library.
constexpr char ResourcePath[] = "ResourcePath";  // on every style object
constexpr char FakeDisabled[] = "FakeDisabled";
constexpr char FakePalette[] = "FakePalette";
constexpr char MinSizeScaled[] = "MinSizeScaled";
constexpr char MaxSizeScaled[] = "MaxSizeScaled";
constexpr char MarginsScaled[] = "MarginsScaled";
constexpr char SpacingScaled[] = "SpacingScaled";
constexpr char HSpacingScaled[] = "HSpacingScaled";
constexpr char VSpacingScaled[] = "VSpacingScaled";
constexpr char MinRowScaled[] = "MinRowScaled";
constexpr char MinColumnScaled[] = "MinColumnScaled";
constexpr char FontSizeScaled[] = "FontSizeScaled";
// What the Modern polish changed on a widget (a QVariantMap of the values
// before), so that unpolish can put it back.
constexpr char ModernPolishUndo[] = "ModernPolishUndo";

// Read only by the Modern looks.
constexpr char NoDownBorder[] = "noDownBorder";
constexpr char NoScrollLeftBorder[] = "noScrollLeftBorder";
constexpr char NoScrollRightBorder[] = "noScrollRightBorder";
constexpr char DrawScrollEndLines[] = "drawScrollEndLines";
constexpr char OnlyEndBorder[] = "OnlyEndBorder";
constexpr char LineDockScrollBar[] = "LineDockScrollBar";
constexpr char LearnPanelScrollButtons[] = "LearnPanelScrollButtons";
constexpr char LayoutScrollButtons[] = "LayoutScrollButtons";
constexpr char BoxBorder[] = "boxBorder";
constexpr char PositionLayoutIcon[] = "PositionLayoutIcon";
constexpr char Left[] = "left";
constexpr char About[] = "About";
constexpr char LineEditModernStyle[] = "qlineEditModernStyle";
constexpr char PrefTab[] = "PrefTab";
constexpr char AllTabs[] = "AllTabs";
constexpr char TabDoc[] = "TabDoc";
constexpr char RawDialogTabs[] = "rawDialogTabs";
constexpr char RawDialogTabsIns[] = "rawDialogTabsIns";
constexpr char OffsetLeftTabBorder[] = "offsetLeftTabBorder";
constexpr char LeftTabHeaderIcon[] = "leftTabHeaderIcon";
constexpr char NewsWidgetsContainer[] = "NewsWidgetsContainer";
constexpr char LeftTextAlign[] = "leftTextAlign";
constexpr char NeedToHide[] = "needToHide";
constexpr char Crutch[] = "Crutch";
constexpr char UnBoldFont[] = "unBoldFont";
constexpr char FixedWidthTwinCombo[] = "fixedWidthTwinCombo";
constexpr char TopShortParams[] = "TopShortParams";
} // namespace Property

// Values of the norvoShape property. Empty: the property is absent or empty
// (the plain look); Other: a text that names no shape (also the plain look).
// The names compare exactly, letter case included.
enum class Shape {
    Empty,
    Other,
    None,
    ToolType,
    ToolButton,
    AboutButton,
    RoundedToolButton,
    PushLeft,
    PushRight,
    PushWrapText,
    TopBar,
    ToolBar,
    RoundedBox,
    RoundedFill,
    RoundedFillBack,
    ScrollMini,
    ScrollMidi,
    ScrollOver,
    ScrollBig,
    BorderOver,
    BorderNone,
    IconMenu,
};

Shape shapeFromName(const QString& name);
// The tool-button shapes drawn as shaped buttons (panel, icon, text, menu)
// rather than as plain tool buttons.
inline bool isShapedToolButton(Shape shape)
{
    return shape == Shape::None || shape == Shape::ToolType || shape == Shape::ToolButton || shape == Shape::AboutButton;
}
// The widget's norvoShape as text (empty without a widget) and as a shape.
QString shapeName(const QWidget* widget);
Shape widgetShape(const QWidget* widget);

// The object has the property at all (any value, false included).
bool hasProperty(const QObject* object, const char* name);
// The object has the property and it converts to true.
bool isPropertyTrue(const QObject* object, const char* name);

// Gives a button its shape and icon: norvoShape and norvoIcon, norvoIconSize
// when both components of `size` are above 0, and the icon from the style
// folders (a null icon when no folder has it).
void setButtonShape(QAbstractButton* button, const char* iconName, const char* shapeName, const QSize& size);

} // namespace Norvo::Style
