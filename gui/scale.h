#pragma once
// The one place where a size is scaled. Every style dimension is written in
// logical pixels and multiplied by the UI scale: truncScaled is T(n) (the
// product cut toward zero), roundScaled is S(n) (the product rounded half
// away from zero; never qRound, which rounds -2.5 to -2).
//
// The UI scale lives in the installed NorvoStyle. Installing a style
// (setupStyle, setStyleScaled) gives it the user's scale, bounded by what the
// primary screen can show, and rescales the fixed sizes of every window.
// Widgets and layouts keep their designed sizes in dynamic properties the
// first time they are scaled, so scaling never compounds: scaling at 1.5 and
// then at 1.0 gives back exactly the designed sizes.

#include <QSize>

#include <cmath>

class QApplication;
class QLayout;
class QStyle;
class QWidget;

namespace Norvo::Style {

inline int truncScaled(double n, double scale) { return static_cast<int>(n * scale); }
inline int roundScaled(double n, double scale) { return static_cast<int>(std::lround(n * scale)); }

// The UI scale of the application's current style when it is a NorvoStyle,
// else 1.0.
double currentStyleScale();

// ---- the scale a screen allows ------------------------------------------------------

// The logical resolution at which a scale of 1 is right: what a Linux
// desktop reports for an unscaled screen. A screen set to a larger logical
// resolution asks for larger widgets in the same ratio.
constexpr double kBaseDpi = 96.0;

// What the default scale is derived from: the primary screen's virtual size
// and its logical resolution.
struct ScreenFacts {
    QSize virtualSize;
    double logicalDpi = kBaseDpi;
};

// The primary screen's facts (an empty size at the base resolution without a
// screen).
ScreenFacts primaryScreenFacts();
// Replaces the primary screen as the source of the facts (tests use it);
// null restores it. Either way the default-scale cache starts afresh.
using ScreenFactsSource = ScreenFacts (*)();
void setScreenFactsSource(ScreenFactsSource source);
ScreenFacts screenFacts();

// The largest scale the screen can show: min(W / 900, H / 500) kept within
// [1, 3], in quarter steps up to 2 and half steps above.
double screenFactor(QSize virtualSize);

// The default scale for a screen: its resolution over kBaseDpi (at least 1),
// no larger than the screen factor nor than the cached value of an earlier
// call, in quarter steps up to 2 and half steps above. `cache` is below 0
// before the first call and then holds the last unrounded value.
double defaultScaleFor(const ScreenFacts& screen, double& cache);
// The same for the current screen, with the process-wide cache.
double defaultScale();

// The smallest scale a style is ever installed with.
constexpr double kMinimumScale = 0.5;
// The scale a style is installed with when `requested` is asked for on a
// screen of `factor`: a request that is not a positive number means
// `fallback` (the default scale); the result lies within
// [kMinimumScale, factor].
double boundStyleScale(double requested, double factor, double fallback);

// ---- installing a style ---------------------------------------------------------------

// Installs `style` with the user's stored scale (settings key "UIScale";
// absent or 0: the default scale). The application owns the style from now.
void setupStyle(QStyle* style);
// Installs `style` on the application with `scale` (0: the default scale),
// bounded as boundStyleScale says. A style outside the NorvoStyle family has
// no scale: it is installed at 1, and so are the widgets' sizes. Also when `style` is already installed,
// the whole change is applied: palette, application font, widget polish
// and fixed sizes.
void setStyleScaled(QStyle* style, double scale);

// ---- rescaling widgets, layouts and the font ----------------------------------------

// Rescales the widget's minimum and maximum size (unless it has
// "IgnoreScale"), its layouts and, when recursive, its child widgets, from
// their designed values.
void scaleWidget(QWidget* widget, bool recursive, double scale);
// The same at the application style's scale; nothing when that style is
// not a NorvoStyle.
void scaleWidget(QWidget* widget, bool recursive);
// Rescales a layout's margins, spacings (a negative spacing, the style's
// default, is kept) and a grid's minimum row heights and column widths, and
// those of its child layouts. Null is ignored.
void scaleLayout(QLayout* layout, double scale);
// The application font's pixel size: the unscaled size ("FontSizeScaled"
// on the application, 12 when absent) times the style's scale.
void scaleApplicationFont(QApplication* application);

} // namespace Norvo::Style
