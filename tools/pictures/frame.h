#pragma once
// A picture as a frame in the bridge's pixel layout (four bytes per pixel:
// alpha, red, green, blue; rows packed), and room a reader decodes into.

#include <cstddef>
#include <functional>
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

// Room in `frame` itself: sized to the picture and filled in place.
inline PixelRoom roomIn(ArgbFrame& frame)
{
    return [&frame](int width, int height) {
        frame.width = width;
        frame.height = height;
        frame.pixels.resize(std::size_t(width) * std::size_t(height) * 4);
        return frame.data();
    };
}

} // namespace Norvo::Pictures
