/*
 * Converts colours between RGB, full-range YUV and HSV. colourFromPaper turns a paper tone and its
 * chroma back into rounded RGB bytes and, when asked, raises the saturation through an HSV round
 * trip.
 */
#include "engine/classic/colour.h"

#include "engine/common/parallel.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Norvo {

void RGBintoYUV(int width, int height, const float* r, const float* g, const float* b, float* y,
                float* u, float* v)
{
    if (width <= 0 || height <= 0)
        return;
    // The planes are contiguous, so one flat index over width * height serves all six.
    const int pixels = width * height;
    Detail::parallelRows(0, pixels, [&](unsigned i0, unsigned i1) {
        for (std::size_t i = i0; i < i1; ++i) {
            const float red = r[i], green = g[i], blue = b[i];
            y[i] = Detail::lumaOf(red, green, blue);
            u[i] = Detail::chromaUOf(red, green, blue);
            v[i] = Detail::chromaVOf(red, green, blue);
        }
    });
}

void rgbToHsv(int r, int g, int b, float* hue, float* sat, float* val)
{
    const int max = std::max({r, g, b});
    const int min = std::min({r, g, b});
    *val = float(max) / 2.55f;
    *hue = 0.0f;
    *sat = 0.0f;
    // Grey keeps hue and saturation at 0, which also keeps max = 0 out of the division below.
    if (max - min <= 0)
        return;
    const float delta = float(max - min);
    *sat = 100.0f * delta / float(max);
    // Where several channels hold the maximum, blue wins over green and
    // green over red.
    float h;
    if (b == max)
        h = 240.0f + 60.0f * float(r - g) / delta;
    else if (g == max)
        h = 120.0f + 60.0f * float(b - r) / delta;
    else
        h = 60.0f * float(g - b) / delta;
    // A red maximum with blue above green gives a negative angle. For example, (255, 0, 128) gives
    // 60 * -128 / 255 = -30.1, wrapped to 329.9.
    if (h < 0.0f)
        h += 360.0f;
    if (h > 360.0f)
        h -= 360.0f;
    *hue = h;
}

void hsvToRgb(int* r, int* g, int* b, float hue, float sat, float val)
{
    const float v = val / 100.0f;
    auto channel = [](float x) { return Detail::truncToByte(x * 255.0f); };
    if (sat == 0.0f) {
        *r = *g = *b = channel(v);
        return;
    }
    float h = hue / 60.0f;
    // Hue 360 gives sector 6, which is folded back to sector 0.
    if (h >= 6.0f)
        h = 0.0f;
    const int i = int(h);
    const float fr = h - float(i);
    const float s = sat / 100.0f;
    // Worked example: hue 30, sat 100 and val 100 give i = 0, fr = 0.5, p = 0 and t = 0.5, so
    // (255, 127, 0) after truncation.
    const float p = (1.0f - s) * v;
    const float q = (1.0f - s * fr) * v;
    const float t = (1.0f - s * (1.0f - fr)) * v;
    float rgb[3];
    switch (i) {
    case 0: rgb[0] = v; rgb[1] = t; rgb[2] = p; break;
    case 1: rgb[0] = q; rgb[1] = v; rgb[2] = p; break;
    case 2: rgb[0] = p; rgb[1] = v; rgb[2] = t; break;
    case 3: rgb[0] = p; rgb[1] = q; rgb[2] = v; break;
    case 4: rgb[0] = t; rgb[1] = p; rgb[2] = v; break;
    default: rgb[0] = v; rgb[1] = p; rgb[2] = q; break;
    }
    *r = channel(rgb[0]);
    *g = channel(rgb[1]);
    *b = channel(rgb[2]);
}

namespace Detail {

int roundToByte(float x)
{
    // For example, 254.6 gives 255, 2.5 gives 3, and -0.3 gives 0.
    const float r = std::floor(x + 0.5f);
    return r <= 0.0f ? 0 : r >= 255.0f ? 255 : int(r);
}

int truncToByte(float x)
{
    // Not-a-number gives 0.
    return x >= 255.0f ? 255 : x > 0.0f ? int(x) : 0;
}

void colourFromPaper(float y, float u, float v, float saturation, unsigned char* rgb)
{
    // Applies the inverse of RGBintoYUV's sums, each channel rounded and held within 0..255.
    int r = roundToByte(y + 1.402f * v);
    int g = roundToByte(y - 0.34414f * u - 0.71414f * v);
    int b = roundToByte(y + 1.772f * u);
    if (saturation > 0.0f) {
        float hue, sat, val;
        rgbToHsv(r, g, b, &hue, &sat, &val);
        // The raise grows with sat itself: sat 50 with saturation 10 gives 50 + 50 * 0.1 = 55.
        sat = std::min(100.0f, sat + (100.0f - sat) * (saturation * 0.0002f * sat));
        hsvToRgb(&r, &g, &b, hue, sat, val);
    }
    rgb[0] = static_cast<unsigned char>(r);
    rgb[1] = static_cast<unsigned char>(g);
    rgb[2] = static_cast<unsigned char>(b);
}

} // namespace Detail
} // namespace Norvo
