#pragma once
// A small frame that makes the engines draw at every border and corner:
// dark bands along the four sides, a dark disc cut by the top-left corner,
// a bright bar, colour ramps in between and an alpha that differs from pixel
// to pixel. Rows packed, four bytes a pixel (alpha, red, green, blue).

#include "tools/pictures/argb_frame.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Norvo::Test {

inline std::vector<unsigned char> borderScene(int w, int h)
{
    std::vector<unsigned char> bytes(std::size_t(w) * std::size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = bytes.data() + 4 * (std::size_t(y) * std::size_t(w) + std::size_t(x));
            const bool band = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
            const bool disc = x * x + y * y < (h / 3) * (h / 3);
            const bool bar = x > w / 2 && x < w / 2 + 3;
            p[0] = static_cast<unsigned char>((x * 7 + y * 13) & 0xFF);
            p[1] = band ? 25 : disc ? 40 : bar ? 250 : static_cast<unsigned char>(255 * x / w);
            p[2] = band ? 35 : disc ? 20 : bar ? 240 : static_cast<unsigned char>(255 * y / h);
            p[3] = band ? 30 : disc ? 70 : bar ? 230 : static_cast<unsigned char>(110 + 90 * ((x / 4 + y / 3) % 2));
        }
    return bytes;
}

// The border scene, or the picture at `picture` scaled to w x h.
inline std::vector<unsigned char> sourceFrame(int w, int h, const char* picture = nullptr)
{
    return picture ? Pictures::loadArgbFrame(picture, w, h).pixels : borderScene(w, h);
}

} // namespace Norvo::Test
