#pragma once
// Where a tab's text, icon and buttons go, shared by the tab painters and
// the sub-element rectangles of the classic family. Sizes use the
// application style's scale.

#include <QRect>
#include <QStyle>

class QStyleOptionTab;
class QWidget;

namespace Norvo::Style {

class NorvoStyle;

bool isVerticalTab(int shape);
bool isTriangularTab(int shape);

// The text and icon rectangles of a tab (either pointer may be null).
void tabLayout(const NorvoStyle& style, const QStyleOptionTab* option, const QWidget* widget, QRect* textRect,
               QRect* iconRect);

// SE_TabBarTabLeftButton or SE_TabBarTabRightButton.
QRect tabButtonRect(const NorvoStyle& style, QStyle::SubElement element, const QStyleOptionTab* option,
                    const QWidget* widget);

} // namespace Norvo::Style
