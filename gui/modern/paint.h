#pragma once
// Painting helpers of the Modern looks (ModernStyle and the shadowed family).

#include <QString>

class QBrush;
class QColor;
class QImage;
class QPainter;
class QPalette;
class QRect;

namespace Norvo::Style {

// A shaded panel with rounded corners: `shadow` is QFrame::Plain, Raised or
// Sunken (16, 32, 48), `fill` may be null. A radius of 0 is Qt's own shade
// panel (plain rectangle for Plain). On a device with a pixel ratio other
// than 1 it is drawn in device pixels over the same logical area.
void qDrawStylePanel(QPainter* painter, const QRect& rect, const QPalette& palette, int shadow, int lineWidth,
                     const QBrush* fill, double radius);

// The picture with every pixel's colour made lighter by `factor` percent
// (QColor::lighter; 100 leaves it as it is), alpha kept. The colours are
// changed unpremultiplied, so the result is a valid picture.
QImage lightenedImage(const QImage& image, int factor);

// Draws the picture at a resource path (cached under the path, an SVG at
// the current scale) centred on (cx, cy), lightened by `factor` percent.
// Nothing is drawn when it cannot be loaded.
void drawLightenedPixmap(QPainter* painter, const QString& path, int factor, double cx, double cy);

// The keyboard-focus frame of a complex control: a 2-pixel rounded frame
// one pixel inside `rect`, at 70 % opacity.
void drawKeyboardFocusFrame(QPainter* painter, const QRect& rect, const QColor& colour, double scale);

// The left or right half of the disc inscribed in `rect`, in the
// application style's slider handle colours.
void drawSliderHalfHandle(QPainter* painter, const QRect& rect, bool left);

// ":/Styles/<application style>/components/arrow_down-<state>.svg", state
// being "normal", "checked" or "disabled".
QString arrowPicturePath(const char* state);
// The lightening of arrow pictures: 150 under ModernGray, else 100.
int arrowLightening();

} // namespace Norvo::Style
