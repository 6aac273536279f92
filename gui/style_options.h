#pragma once
// Style options of the library's custom elements (numbers above
// PE_CustomBase, CE_CustomBase and CC_CustomBase): Qt options extended by a
// few members.
//
// Every type has an option type number of its own (SO_CustomBase + n, or
// SO_ComplexCustomBase + n for complex controls), so a style reads the added
// members only after qstyleoption_cast has found the option to be of that
// type; an ordinary Qt option handed to a custom element is never read past
// its end. GradientSliderOption is the exception: it is an ordinary slider
// option (SO_Slider) of version 2, told apart from Qt's by that version.

#include <QBrush>
#include <QColor>
#include <QIcon>
#include <QList>
#include <QPen>
#include <QPolygon>
#include <QRect>
#include <QString>
#include <QStyle>
#include <QStyleOption>

#include <memory>

class QLayoutItem;

namespace Norvo::Style {

// Gives an option record its own type and version, kept by copies too (Qt's
// copy constructors would put back the type of the Qt base).
template <typename Members, int TypeId, int VersionId>
struct CustomOption : Members {
    enum { Type = TypeId, Version = VersionId };
    CustomOption() { mark(); }
    CustomOption(const CustomOption& other) : Members(other) { mark(); }
    CustomOption& operator=(const CustomOption& other) = default;

private:
    void mark()
    {
        this->type = Type;
        this->version = Version;
    }
};

// Arrow of PE_CustomBase + 5; the styles use the bounding rectangle of the
// outline only.
struct ArrowButtonOptionMembers : QStyleOptionToolButton {
    QPolygon arrow;
};
using ArrowButtonOption = CustomOption<ArrowButtonOptionMembers, QStyleOption::SO_CustomBase + 1, 1>;

// Tool-bar panel of CE_CustomBase + 1.
struct HandlePanelOptionMembers : QStyleOption {
    int reserved = 0;
    bool movable = false;
};
using HandlePanelOption = CustomOption<HandlePanelOptionMembers, QStyleOption::SO_CustomBase + 2, 1>;

// Colour swatch of CE_CustomBase + 3.
struct ColourSwatchOptionMembers : QStyleOptionToolButton {
    QRect swatchRect;
    bool focus = false;
    bool square = false;
    QColor colour;
    int colourSet = 0;  // non-zero when a colour is set
    QPen focusPen;
    int dashOffset = 0;
};
using ColourSwatchOption = CustomOption<ColourSwatchOptionMembers, QStyleOption::SO_CustomBase + 3, 1>;

// Page tab of CE_CustomBase + 4.
struct PageTabOptionMembers : QStyleOptionToolButton {
    bool hover = false;
    bool current = false;
    bool textEnabled = false;
    QString caption;
};
using PageTabOption = CustomOption<PageTabOptionMembers, QStyleOption::SO_CustomBase + 4, 1>;

// Colour box of CE_CustomBase + 5.
struct ColourBoxOptionMembers : QStyleOption {
    QColor fillColour;
    bool colourful = true;  // false draws the colour in grey
    QColor borderColour;
    int borderWidth = 0;    // pixels
    int radius = 0;         // pixels
    bool sunken = false;
    bool innerFrame = false;
};
using ColourBoxOption = CustomOption<ColourBoxOptionMembers, QStyleOption::SO_CustomBase + 5, 1>;

// Rounded frame of CE_CustomBase + 6.
struct RoundedFrameOptionMembers : QStyleOption {
    int borderWidth = 0;
    int radius = 0;
};
using RoundedFrameOption = CustomOption<RoundedFrameOptionMembers, QStyleOption::SO_CustomBase + 6, 1>;

// The custom complex controls of every look, by number.
enum CustomComplex : unsigned {
    IconButton = QStyle::CC_CustomBase + 2,
    DockSeparators = QStyle::CC_CustomBase + 3,
    DockAreaFrame = QStyle::CC_CustomBase + 4,
    FloatingDockFrame = QStyle::CC_CustomBase + 5,
    RollupHeader = QStyle::CC_CustomBase + 6,
    ColourPairLarge = QStyle::CC_CustomBase + 7,
    ColourPairSmall = QStyle::CC_CustomBase + 8,
    ColourComponentSlider = QStyle::CC_CustomBase + 9,
    RangeSlider = QStyle::CC_CustomBase + 10,
};

// Icon button of CC_CustomBase + 2.
struct IconButtonOptionMembers : QStyleOptionComplex {
    QIcon icon;
    bool checked = false;
    bool pressed = false;
};
using IconButtonOption = CustomOption<IconButtonOptionMembers, QStyleOption::SO_ComplexCustomBase + 1, 1>;

// Dock separators of CC_CustomBase + 3; the items are the main window's
// Norvo::GUI::MainWindowItem entries.
struct DockSeparatorOptionMembers : QStyleOptionComplex {
    QList<QLayoutItem*> leftRightItems;
    QList<QLayoutItem*> leftRightInnerItems;
    QList<QLayoutItem*> topBottomItems;
    QList<QLayoutItem*> topBottomInnerItems;
};
using DockSeparatorOption = CustomOption<DockSeparatorOptionMembers, QStyleOption::SO_ComplexCustomBase + 2, 1>;

// Dock-area frame of CC_CustomBase + 4. A line is drawn on a side whose
// margin is above 0.
struct DockAreaFrameOptionMembers : QStyleOptionComplex {
    int area = 0;  // Qt::DockWidgetArea: 1 left, 2 right, 4 top, 8 bottom
    int leftEdge = 0;
    int topEdge = 0;
    int rightEdge = 0;
    int bottomEdge = 0;
    int lineFlag = 0;
    QRect tabRect;
};
using DockAreaFrameOption = CustomOption<DockAreaFrameOptionMembers, QStyleOption::SO_ComplexCustomBase + 3, 1>;

// Roll-up header of CC_CustomBase + 6.
struct RollupHeaderOptionMembers : QStyleOptionComplex {
    int headerHeight = 0;
    int boldTitle = 0;  // 1: bold
    bool wholeRect = false;
    bool hasColour = false;
    bool rounded = false;
    bool bottomLine = false;
    QString title;
    QColor colour;
};
using RollupHeaderOption = CustomOption<RollupHeaderOptionMembers, QStyleOption::SO_ComplexCustomBase + 4, 1>;

// Colour pair of CC_CustomBase + 7 and + 8.
struct ColourPairOptionMembers : QStyleOptionComplex {
    QColor foreground;
    QColor background;
};
using ColourPairOption = CustomOption<ColourPairOptionMembers, QStyleOption::SO_ComplexCustomBase + 5, 1>;

// Colour-component slider of CC_CustomBase + 9.
struct ColourComponentSliderOptionMembers : QStyleOptionComplex {
    int handlePosition = 0;
    int handleHalfSize = 0;  // also the bar's side inset
    QBrush barBrush;
};
using ColourComponentSliderOption = CustomOption<ColourComponentSliderOptionMembers, QStyleOption::SO_ComplexCustomBase + 6, 1>;

// Range slider of CC_CustomBase + 10; hovered and pressed are the middle
// area's.
struct RangeSliderOptionMembers : QStyleOptionComplex {
    QBrush track;
    QBrush range;
    int leftHandleOffset = 0;
    int rightHandleOffset = 0;
    int middleAreaOffset = 0;
    int rangeStart = 0;
    int rangeEnd = 0;
    bool hovered = false;
    bool pressed = false;
    bool secondHandleHovered = false;
    bool secondHandlePressed = false;
    bool firstHandleHovered = false;
    bool firstHandlePressed = false;
    int handleWidth = 0;
    int grooveInset = 0;
};
using RangeSliderOption = CustomOption<RangeSliderOptionMembers, QStyleOption::SO_ComplexCustomBase + 7, 1>;

// An ordinary slider whose groove is painted with its own brush (CC_Slider).
struct GradientSliderOption : QStyleOptionSlider {
    enum { Type = SO_Slider, Version = 2 };
    GradientSliderOption() { version = Version; }
    GradientSliderOption(const GradientSliderOption& other) : QStyleOptionSlider(other), groove(other.groove)
    {
        version = Version;
    }
    GradientSliderOption& operator=(const GradientSliderOption& other) = default;
    QBrush groove;
};

// A copy of an option of any Qt option class or of the types above, of the
// option's own class and with its version (never above that class's);
// null for an option whose class is not known here.
std::unique_ptr<QStyleOption> copyStyleOption(const QStyleOption& option);

} // namespace Norvo::Style
