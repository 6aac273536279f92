#pragma once
// The painters of the classic family's control elements, spread over
// controls.cpp (dispatch and the small elements), tabs.cpp, progress.cpp,
// menus.cpp, bars.cpp and custom_controls.cpp.

#include "gui/norvo/look.h"

namespace Norvo::Style {

// tabs.cpp
void tabBarTab(const Control& c);
void tabBarTabShape(const Control& c);
void tabBarTabLabel(const Control& c);

// progress.cpp
// The filled run along a progress bar's inner length `inner`: where it
// starts (from the inner area's start; negative while a busy block slides
// in) and how long it is. A busy bar's block of `block` pixels moves with
// the animation step and wraps after inner + block steps.
struct ProgressRun {
    qint64 start;
    qint64 length;
};
ProgressRun progressRun(const QStyleOptionProgressBar& bar, int inner, int block, int step);
void progressBarGroove(const Control& c);
void progressBarContents(const Control& c);
void progressBarLabel(const Control& c);

// menus.cpp
void menuItem(const Control& c);
void menuBarItem(const Control& c);

// bars.cpp: tool bars, scroll-bar parts, splitters, size grips, headers
void toolBar(const Control& c);
void scrollBarLine(QStyle::ControlElement element, const Control& c);
void scrollBarPage(const Control& c);
void scrollBarSlider(const Control& c);
void splitter(const Control& c);
void headerSection(const Control& c);
void toolBoxTabShape(const Control& c);

// custom_controls.cpp: the custom elements CE_CustomBase + n
void handlePanel(const Control& c);
void popupFrame(const Control& c);
void colourSwatch(const Control& c);
void pageTab(const Control& c);
void colourBox(const Control& c);
void roundedFrame(const Control& c);

} // namespace Norvo::Style
