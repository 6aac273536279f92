#pragma once
// Lightness and distance of colours held as floats.

#include <cstddef>

namespace Norvo {

// CIE lightness L* / 100 of an sRGB colour with channels in 0..1:
// 0 for black, 1 for white.
float lightnessFromRgb(float red, float green, float blue);

// Squared distance of pixel `pixel` of two planes of float triples.
inline float colorDistance2(int pixel, const float* a, const float* b)
{
    const std::size_t i = std::size_t(pixel) * 3;
    const float d0 = a[i] - b[i];
    const float d1 = a[i + 1] - b[i + 1];
    const float d2 = a[i + 2] - b[i + 2];
    return d0 * d0 + d1 * d1 + d2 * d2;
}

} // namespace Norvo
