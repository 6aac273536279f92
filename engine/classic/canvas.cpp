#include "engine/classic/canvas.h"

#include "engine/common/parallel.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace Norvo {

namespace Detail {

namespace {

constexpr int kTaps = 5; // either side of the centre

constexpr float kCentre = 0.97545898f;
constexpr float kBelow = 0.000176f;
constexpr float kAbove = 0.00011f;
constexpr float kOffset = 0.25f;

// Mass of a normal distribution over each pixel cell, times `gain`; `a` is
// 1 / (sigma * sqrt 2).
std::array<float, 11> cellMasses(float gain, float a)
{
    std::array<float, 11> k{};
    for (int i = -kTaps; i <= kTaps; ++i) {
        const float fi = float(i);
        k[std::size_t(i + kTaps)] = gain * 0.5f * (std::erf((fi + 0.5f) * a) - std::erf((fi - 0.5f) * a));
    }
    return k;
}

} // namespace

CanvasKernels canvasKernels(float edgeScale, float sizeFactor)
{
    const float sigma1 = 0.1f * edgeScale * sizeFactor;
    const float sigma2 = 0.66f * edgeScale * sizeFactor;
    const float root2 = std::sqrt(2.0f);
    return {cellMasses(8.0f, 1.0f / (sigma1 * root2)), cellMasses(1.25f, 1.0f / (sigma2 * root2))};
}

float toneTarget(float v1, float v2)
{
    const float f = (v1 - v2) / (v1 + kOffset);
    if (f <= kCentre - kBelow)
        return 0.0f;
    if (f >= kCentre + kAbove)
        return 255.0f;
    const float t = (f - kCentre + kBelow) / (kAbove + kBelow);
    return 255.0f * (t * t);
}

} // namespace Detail

void MakeCanvas(int width, int height, float edgeScale, float sizeFactor, float* plane,
                float* scratch1, float* scratch2)
{
    if (width <= 0 || height <= 0)
        return;
    if (0.1f * edgeScale * sizeFactor > 0.66f * edgeScale * sizeFactor)
        return;
    const Detail::CanvasKernels k = Detail::canvasKernels(edgeScale, sizeFactor);
    const std::size_t w = std::size_t(width);
    using Detail::kTaps;

    // Along the rows, the columns held at the borders. Tap by tap over a
    // whole row, so that the loops run as vector code; every pixel still
    // adds its taps from -5 to 5. A tap of weight zero (the narrow kernel's
    // outer ones, mostly) is left out: adding its zero product to a sum of
    // finite values changes nothing.
    Detail::dealtRows(0, height, [&](unsigned y0, unsigned y1) {
        std::vector<float> padded(w + 2 * kTaps);
        for (std::size_t y = y0; y < y1; ++y) {
            const float* in = plane + y * w;
            std::fill(padded.begin(), padded.begin() + kTaps, in[0]);
            std::copy(in, in + w, padded.begin() + kTaps);
            std::fill(padded.begin() + kTaps + std::ptrdiff_t(w), padded.end(), in[w - 1]);
            float* __restrict s1 = scratch1 + y * w;
            float* __restrict s2 = scratch2 + y * w;
            std::fill(s1, s1 + w, 0.0f);
            std::fill(s2, s2 + w, 0.0f);
            for (int i = 0; i <= 2 * kTaps; ++i) {
                const float* __restrict v = padded.data() + i;
                const float kn = k.narrow[std::size_t(i)], kw = k.wide[std::size_t(i)];
                if (kn != 0.0f)
                    for (std::size_t x = 0; x < w; ++x)
                        s1[x] += kn * v[x];
                if (kw != 0.0f)
                    for (std::size_t x = 0; x < w; ++x)
                        s2[x] += kw * v[x];
            }
        }
    });
    // Along the columns, then the target.
    Detail::dealtRows(0, height, [&](unsigned y0, unsigned y1) {
        std::vector<float> sums(2 * w);
        float* __restrict a = sums.data();
        float* __restrict b = sums.data() + w;
        for (int y = int(y0); y < int(y1); ++y) {
            std::fill(sums.begin(), sums.end(), 0.0f);
            for (int i = -kTaps; i <= kTaps; ++i) {
                const std::size_t row = std::size_t(std::clamp(y + i, 0, height - 1)) * w;
                const float* __restrict v1 = scratch1 + row;
                const float* __restrict v2 = scratch2 + row;
                const float kn = k.narrow[std::size_t(i + kTaps)], kw = k.wide[std::size_t(i + kTaps)];
                if (kn != 0.0f)
                    for (std::size_t x = 0; x < w; ++x)
                        a[x] += kn * v1[x];
                if (kw != 0.0f)
                    for (std::size_t x = 0; x < w; ++x)
                        b[x] += kw * v2[x];
            }
            float* out = plane + std::size_t(y) * w;
            for (std::size_t x = 0; x < w; ++x)
                out[x] = Detail::toneTarget(a[x], b[x]);
        }
    });
}

} // namespace Norvo
