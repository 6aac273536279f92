/*
 * Converts Qt images into frames of four bytes per pixel (alpha, red, green, blue, rows packed)
 * and back. Image to frame converts to ARGB32 first, then asks the room once for the image's size
 * and copies each pixel's channels into it. Frame to image reads rows rowBytes apart.
 */
#include "tools/pictures/argb_frame.h"

#include <QString>

#include <cstddef>
#include <new>
#include <stdexcept>

namespace Norvo::Pictures {

ArgbFrame argbFromImage(const QImage& image)
{
    ArgbFrame f;
    argbFromImage(image, roomIn(f));
    return f;
}

void argbFromImage(const QImage& image, const PixelRoom& room)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // A null source converts to a null image, so it gives a 0 x 0 frame instead of the throw.
    if (argb.isNull() && !image.isNull())
        throw std::bad_alloc(); // Qt gives a null picture when it has no memory
    const int width = argb.width(), height = argb.height();
    unsigned char* pixels = room(width, height);
    for (int y = 0; y < height; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        // Row y starts y * width * 4 bytes in, counted in size_t so large pictures don't overflow
        // int. With width 45, row 2 starts at byte 360.
        unsigned char* out = pixels + std::size_t(y) * std::size_t(width) * 4;
        for (int x = 0; x < width; ++x) {
            out[4 * x] = static_cast<unsigned char>(qAlpha(row[x]));
            out[4 * x + 1] = static_cast<unsigned char>(qRed(row[x]));
            out[4 * x + 2] = static_cast<unsigned char>(qGreen(row[x]));
            out[4 * x + 3] = static_cast<unsigned char>(qBlue(row[x]));
        }
    }
}

QImage imageFromArgb(const unsigned char* pixels, int width, int height, int rowBytes)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        const unsigned char* in = pixels + std::ptrdiff_t(y) * rowBytes;
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgba(in[4 * x + 1], in[4 * x + 2], in[4 * x + 3], in[4 * x]);
    }
    return image;
}

QImage imageFromArgb(const ArgbFrame& f) { return imageFromArgb(f.data(), f.width, f.height, f.rowBytes()); }

} // namespace Norvo::Pictures
