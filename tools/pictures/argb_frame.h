#pragma once
// Picture files as frames in the bridge's pixel layout (four bytes per
// pixel: alpha, red, green, blue; rows packed), and frames back as Qt
// images: for the test host, the tests, the benchmarks and the tools that
// draw pictures. The filter applications and plug-ins read no picture file.

#include "tools/pictures/frame.h"

#include <QImage>

#include <string>

namespace Norvo::Pictures {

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
