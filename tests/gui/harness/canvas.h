#pragma once
// A small picture to paint into, filled with a sentinel colour that no
// palette or fixture uses, with probes of single pixels, lines and
// rectangles. Integer lines and rectangles are probed exactly; curves are
// probed two pixels inside.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <memory>
#include <ostream>

namespace Norvo::GuiTest {

// Opaque magenta: "nothing was painted here".
constexpr QRgb sentinel = 0xffff00ff;

class Canvas {
public:
    explicit Canvas(int width, int height, QRgb fill = sentinel);
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // The painter on the picture, created on first use.
    QPainter* painter();
    // Ends painting; probes call it themselves.
    const QImage& image();

    QRgb at(int x, int y);
    // Every pixel of the rectangle (or line, as a one-pixel rectangle) has
    // the colour.
    bool all(const QRect& rect, QRgb colour);
    bool untouched(const QRect& rect) { return all(rect, fill_); }
    // Number of pixels that differ from the fill colour.
    int painted();
    // The smallest rectangle holding every painted pixel (null when none).
    QRect paintedBounds();
    // The picture shows `pixmap` at `topLeft`, pixel for pixel.
    bool shows(const QPixmap& pixmap, QPoint topLeft);

    // "#aarrggbb at (x, y)" lines of the pixels of `rect` that are not
    // `colour`, for failure output (at most a few).
    QString describeOthers(const QRect& rect, QRgb colour);

private:
    QImage image_;
    QRgb fill_;
    std::unique_ptr<QPainter> painter_;
};

// "#aarrggbb".
QString hex(QRgb colour);

} // namespace Norvo::GuiTest

QT_BEGIN_NAMESPACE
// Readable failure output of texts (colour codes are compared as hex()).
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }
QT_END_NAMESPACE
