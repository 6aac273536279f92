#pragma once
// The one place where a size is scaled. Every style dimension is written in
// logical pixels and multiplied by the UI scale: truncScaled is T(n) (the
// product cut toward zero), roundScaled is S(n) (the product rounded half
// away from zero; never qRound, which rounds -2.5 to -2).

#include <cmath>

namespace Norvo::Style {

inline int truncScaled(double n, double scale) { return static_cast<int>(n * scale); }
inline int roundScaled(double n, double scale) { return static_cast<int>(std::lround(n * scale)); }

// The UI scale of the application's current style when it is a NorvoStyle,
// else 1.0.
double currentStyleScale();

} // namespace Norvo::Style
