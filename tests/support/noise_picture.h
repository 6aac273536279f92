#pragma once
// A picture of noise: pixels that do not compress, so that its file is about
// as large as its pixels in any format.

#include "tools/pictures/frame.h"

#include <cstdint>

namespace Norvo::Test {

inline Pictures::ArgbFrame noiseFrame(int width, int height)
{
    Pictures::ArgbFrame frame;
    frame.width = width;
    frame.height = height;
    frame.pixels.resize(std::size_t(width) * std::size_t(height) * 4);
    uint32_t value = 1;
    for (unsigned char& byte : frame.pixels)
        byte = static_cast<unsigned char>((value = value * 1664525u + 1013904223u) >> 24);
    return frame;
}

} // namespace Norvo::Test
