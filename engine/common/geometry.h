#pragma once
// Sizes and points handed to the engines.

#include "engine/common/numbers.h"

#include <cstdint>

namespace Norvo::Detail {

template <class T>
struct SizeT {
    T width{};
    T height{};
};

template <class T>
struct PointT {
    T x{};
    T y{};
};

// A frame as the host sends it: its size and, per axis, the ratio of its
// resolution to the full resolution as numerator and denominator (1/2 for a
// half-resolution preview).
struct SampledFrame {
    int32_t width = 0;
    int32_t height = 0;
    int32_t scaleXNum = 1;
    uint32_t scaleXDen = 1;
    int32_t scaleYNum = 1;
    uint32_t scaleYDen = 1;
};

// The working size of a frame drawn with the divisor `simplicity`: each side
// divided in single precision and truncated toward zero; the frame size
// itself when the divisor is exactly 1.
inline SizeT<int> workingSize(int width, int height, float simplicity)
{
    if (simplicity == 1.0f)
        return {width, height};
    return {truncToInt(float(width) / simplicity), truncToInt(float(height) / simplicity)};
}

} // namespace Norvo::Detail
