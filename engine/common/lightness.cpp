/*
 * Gives CIE lightness scaled to 0..1: each sRGB channel is linearized and weighted into luminance
 * Y, and Y goes through the cube root, or through its linear segment near black.
 */
#include "engine/common/lightness.h"

#include <cmath>

namespace Norvo {

namespace {

float linearFromSrgb(float c)
{
    return c > 0.04045f ? std::pow((c + 0.055f) / 1.055f, 2.4f) : c / 12.92f;
}

} // namespace

float lightnessFromRgb(float red, float green, float blue)
{
    const float y = 0.2126f * linearFromSrgb(red) + 0.7152f * linearFromSrgb(green)
                    + 0.0722f * linearFromSrgb(blue);
    const float f = y > 0.008856f ? std::pow(y, 0.33333334f) : 7.787f * y + 0.13793103f;
    return 1.16f * f - 0.16f;
}

} // namespace Norvo
