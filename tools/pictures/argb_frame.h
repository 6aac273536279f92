#pragma once
// Picture files as frames in the bridge's pixel layout (four bytes per
// pixel: alpha, red, green, blue; rows packed), and frames back as Qt
// images: for the test host, the tests, the benchmarks and the tools that
// draw pictures. The filter applications and plug-ins read no picture file.

#include <QImage>

#include <functional>
#include <string>
#include <vector>

namespace Norvo::Pictures {

struct ArgbFrame {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels; // width * 4 bytes per row

    int rowBytes() const { return width * 4; }
    unsigned char* data() { return pixels.data(); }
    const unsigned char* data() const { return pixels.data(); }
};

// Where a reader puts a picture's pixels: called with the picture's size
// once it is known, it gives room for width * height pixels in the frame
// layout, rows packed. It may be called again with the same size when a
// first reader gives up and another one reads the file.
using PixelRoom = std::function<unsigned char*(int width, int height)>;

// Throws std::bad_alloc when there is no memory for the converted picture.
ArgbFrame argbFromImage(const QImage& image);
// The same into the room `room` gives; also throws whatever `room` throws.
void argbFromImage(const QImage& image, const PixelRoom& room);

// A frame of width x height pixels, rows rowBytes apart, as an image.
QImage imageFromArgb(const unsigned char* pixels, int width, int height, int rowBytes);
QImage imageFromArgb(const ArgbFrame& f);

// The picture at `path`, scaled smoothly to width x height when both are
// positive. Throws std::runtime_error when it cannot be read, std::bad_alloc
// when there is no memory for it.
ArgbFrame loadArgbFrame(const std::string& path, int width = 0, int height = 0);

} // namespace Norvo::Pictures
