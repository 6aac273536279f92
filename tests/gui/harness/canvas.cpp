/*
 * Gives tests a pixel canvas: an ARGB32 image filled with one colour, drawn on through a QPainter
 * made on demand, then read back by queries that compare pixels with the fill or with an expected
 * colour. Drawing and reading alternate: painter() opens a painter if none is open, and every read
 * goes through image(), which ends and drops that painter first. A later painter() call starts a
 * new painter on the same image, so earlier drawing stays.
 */
#include "canvas.h"

namespace Norvo::GuiTest {

Canvas::Canvas(int width, int height, QRgb fill) : image_(width, height, QImage::Format_ARGB32), fill_(fill)
{
    image_.fill(fill);
}

QPainter* Canvas::painter()
{
    if (!painter_)
        painter_ = std::make_unique<QPainter>(&image_);
    return painter_.get();
}

const QImage& Canvas::image()
{
    if (painter_) {
        // Ending flushes pending drawing into image_, so the pixels read afterwards are final.
        painter_->end();
        painter_.reset();
    }
    return image_;
}

QRgb Canvas::at(int x, int y) { return image().pixel(x, y); }

bool Canvas::all(const QRect& rect, QRgb colour)
{
    const QImage& img = image();
    // right() and bottom() are the last pixels inside a QRect, so the loops check exactly rect's
    // area.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (img.pixel(x, y) != colour)
                return false;
    return true;
}

int Canvas::painted()
{
    const QImage& img = image();
    int count = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            count += img.pixel(x, y) != fill_;
    return count;
}

QRect Canvas::paintedBounds()
{
    const QImage& img = image();
    // Stays an empty QRect when no pixel differs from the fill.
    QRect bounds;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != fill_)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

bool Canvas::shows(const QPixmap& pixmap, QPoint topLeft)
{
    const QImage expected = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage& img = image();
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb want = expected.pixel(x, y);
            // Transparent pixels of the picture leave the canvas as it was.
            if (qAlpha(want) == 0)
                continue;
            // Partly transparent pixels would blend with the canvas, so only fully opaque ones are
            // compared.
            if (qAlpha(want) == 255 && img.pixel(topLeft.x() + x, topLeft.y() + y) != want)
                return false;
        }
    return true;
}

QString Canvas::describeOthers(const QRect& rect, QRgb colour)
{
    const QImage& img = image();
    QString out;
    int shown = 0;
    // Both loops stop once 8 differing pixels are listed, keeping the message short.
    for (int y = rect.top(); y <= rect.bottom() && shown < 8; ++y)
        for (int x = rect.left(); x <= rect.right() && shown < 8; ++x)
            if (img.pixel(x, y) != colour) {
                out += QStringLiteral("%1 at (%2, %3)\n").arg(hex(img.pixel(x, y))).arg(x).arg(y);
                ++shown;
            }
    return out;
}

QString hex(QRgb colour) { return QStringLiteral("#%1").arg(colour, 8, 16, QLatin1Char('0')); }

} // namespace Norvo::GuiTest
