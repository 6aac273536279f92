#pragma once
// The painters of the classic family's complex controls, spread over
// complex.cpp (dispatch and Qt's controls), tool_button.cpp and
// custom_complex.cpp.

#include "gui/norvo/look.h"

#include <QImage>

namespace Norvo::Style {

// tool_button.cpp
void toolButton(const Complex& c);
// The soft halo behind a hovered text: for every pixel, its alpha from the
// distance to the nearest pixel of `text` whose alpha is above 20, within
// `radius` pixels; `colour` at that alpha. Same size as `text`.
QImage glowImage(const QImage& text, int radius, const QColor& colour);
// The menu part of a tool button with a menu: with the menu sub-control its
// panel (when raised, sunken or on) and arrow, else, for a shaped button
// other than "None", a small arrow in the bottom-right corner.
void toolButtonMenuIndicator(const Complex& c, const QStyleOptionToolButton* button, Shape shape);

// custom_complex.cpp
void dockSeparators(const Complex& c);
void rollupHeader(const Complex& c);
// `control` is ColourPairLarge or ColourPairSmall.
void colourPair(const Complex& c, unsigned control);
void colourComponentSlider(const Complex& c);
void rangeSlider(const Complex& c);

} // namespace Norvo::Style
