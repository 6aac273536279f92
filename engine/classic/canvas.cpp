/*
 * Turns a luminance plane into the classic tone target. Two separable Gaussian-cell kernels, one
 * narrow and one wide, blur the plane along rows into the two scratch planes, then along columns.
 * toneTarget then maps each pixel's pair of blurred values to a tone. Row borders repeat the edge
 * values in a padded copy, and column borders clamp the row index. toneTarget4 repeats the scalar
 * toneTarget on four lanes for the vector loops.
 */
#include "engine/classic/canvas.h"

#include "engine/common/float4.h"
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
// Added to v1 in the divisor of f, so v1 = 0 does not divide by zero; v1 = v2 = 0 gives f = 0 and
// tone 0.
constexpr float kOffset = 0.25f;

// Mass of a normal distribution over each pixel cell, times `gain`; `a` is
// 1 / (sigma * sqrt 2).
std::array<float, 11> cellMasses(float gain, float a)
{
    std::array<float, 11> k{};
    for (int i = -kTaps; i <= kTaps; ++i) {
        const float fi = float(i);
        // Half the difference of erf at the cell edges i - 0.5 and i + 0.5 is the normal mass over
        // that cell, so the centre tap is gain * erf(0.5 * a). Taps far out in sigma round both
        // erf values alike and come out exactly zero.
        k[std::size_t(i + kTaps)] = gain * 0.5f * (std::erf((fi + 0.5f) * a) - std::erf((fi - 0.5f) * a));
    }
    return k;
}

} // namespace

CanvasKernels canvasKernels(float edgeScale, float sizeFactor)
{
    // For a positive edgeScale * sizeFactor, sigma1 is 0.1 / 0.66 of sigma2, so the first kernel
    // is the sharper one.
    const float sigma1 = 0.1f * edgeScale * sizeFactor;
    const float sigma2 = 0.66f * edgeScale * sizeFactor;
    const float root2 = std::sqrt(2.0f);
    return {cellMasses(8.0f, 1.0f / (sigma1 * root2)), cellMasses(1.25f, 1.0f / (sigma2 * root2))};
}

namespace {

// toneTarget lane by lane, with the same operations.
F4 toneTarget4(F4 v1, F4 v2)
{
    const F4 f = (v1 - v2) / (v1 + kOffset);
    const F4 t = (f - kCentre + kBelow) / (kAbove + kBelow);
    const F4 steep = 255.0f * (t * t);
    // Lanes at or below the low threshold get 0, those at or above the high one get 255, and the
    // rest get the square rise. Low and high never both hold, since kBelow and kAbove are
    // positive.
    const I4 low = f <= kCentre - kBelow, high = f >= kCentre + kAbove;
    const I4 white = I4(F4{} + 255.0f);
    return F4((I4(steep) & ~(low | high)) | (white & high & ~low));
}

} // namespace

float toneTarget(float v1, float v2)
{
    const float f = (v1 - v2) / (v1 + kOffset);
    if (f <= kCentre - kBelow)
        return 0.0f;
    if (f >= kCentre + kAbove)
        return 255.0f;
    // t is 0 at the low threshold and 1 at the high one; halfway, t = 0.5 gives 255 * 0.25 =
    // 63.75.
    const float t = (f - kCentre + kBelow) / (kAbove + kBelow);
    return 255.0f * (t * t);
}

} // namespace Detail

void MakeCanvas(int width, int height, float edgeScale, float sizeFactor, float* plane,
                float* scratch1, float* scratch2)
{
    if (width <= 0 || height <= 0)
        return;
    // True only when edgeScale * sizeFactor is negative: -1 gives -0.1 > -0.66, and plane is then
    // left unchanged.
    if (0.1f * edgeScale * sizeFactor > 0.66f * edgeScale * sizeFactor)
        return;
    const Detail::CanvasKernels k = Detail::canvasKernels(edgeScale, sizeFactor);
    const std::size_t w = std::size_t(width);
    using Detail::kTaps;

    // The taps of weight zero (the narrow kernel's outer ones, mostly) are
    // left out: adding their zero products to a sum of finite values changes
    // nothing. Every pixel adds its other taps in order from -5 to 5, four
    // pixels at a time with their sums in registers, the last ones of a row
    // one by one.
    struct Taps {
        int count = 0;
        int at[2 * kTaps + 1];
        float weight[2 * kTaps + 1];
    };
    // Collects the non-zero taps in ascending order, each stored as its index 0..10, which is the
    // tap offset plus 5.
    const auto nonZero = [](const std::array<float, 2 * kTaps + 1>& kernel) {
        Taps t;
        for (int i = 0; i <= 2 * kTaps; ++i)
            if (kernel[std::size_t(i)] != 0.0f) {
                t.at[t.count] = i;
                t.weight[t.count++] = kernel[std::size_t(i)];
            }
        return t;
    };
    const Taps narrow = nonZero(k.narrow), wide = nonZero(k.wide);

    // Along the rows, the columns held at the borders.
    Detail::dealtRows(0, height, [&](unsigned y0, unsigned y1) {
        // Each row is copied with five copies of its first and last value on either side. padded[x
        // + j] is then column x + j - 5 held within the row; for example, x = 0 and j = 0 read
        // in[0].
        std::vector<float> padded(w + 2 * kTaps);
        for (std::size_t y = y0; y < y1; ++y) {
            const float* in = plane + y * w;
            std::fill(padded.begin(), padded.begin() + kTaps, in[0]);
            std::copy(in, in + w, padded.begin() + kTaps);
            std::fill(padded.begin() + kTaps + std::ptrdiff_t(w), padded.end(), in[w - 1]);
            const float* v = padded.data();
            float* s1 = scratch1 + y * w;
            float* s2 = scratch2 + y * w;
            std::size_t x = 0;
            // Runs over groups of four columns; with w = 10, columns 0..7 go here and 8, 9 go to
            // the tail loop below.
            for (; x + 4 <= w; x += 4) {
                Detail::F4 a{}, b{};
                for (int t = 0; t < narrow.count; ++t)
                    a += narrow.weight[t] * Detail::load4(v + narrow.at[t] + x);
                for (int t = 0; t < wide.count; ++t)
                    b += wide.weight[t] * Detail::load4(v + wide.at[t] + x);
                Detail::store4(s1 + x, a);
                Detail::store4(s2 + x, b);
            }
            for (; x < w; ++x) {
                float a = 0.0f, b = 0.0f;
                for (int t = 0; t < narrow.count; ++t)
                    a += narrow.weight[t] * v[std::size_t(narrow.at[t]) + x];
                for (int t = 0; t < wide.count; ++t)
                    b += wide.weight[t] * v[std::size_t(wide.at[t]) + x];
                s1[x] = a;
                s2[x] = b;
            }
        }
    });
    // Along the columns, then the target.
    Detail::dealtRows(0, height, [&](unsigned y0, unsigned y1) {
        // For each output row, holds pointers to the scratch rows read by each non-zero tap,
        // indexed like the tap lists.
        const float* rows1[2 * kTaps + 1];
        const float* rows2[2 * kTaps + 1];
        for (int y = int(y0); y < int(y1); ++y) {
            const auto row = [&](int i) {
                // Row y + i - 5 is clamped to the plane, so the top and bottom rows repeat like
                // the padded columns. That row may lie in another band, written by the row pass.
                return std::size_t(std::clamp(y + i - kTaps, 0, height - 1)) * w;
            };
            for (int t = 0; t < narrow.count; ++t)
                rows1[t] = scratch1 + row(narrow.at[t]);
            for (int t = 0; t < wide.count; ++t)
                rows2[t] = scratch2 + row(wide.at[t]);
            // The result is written in place, since plane is read only by the row pass.
            float* out = plane + std::size_t(y) * w;
            std::size_t x = 0;
            for (; x + 4 <= w; x += 4) {
                Detail::F4 sa{}, sb{};
                for (int t = 0; t < narrow.count; ++t)
                    sa += narrow.weight[t] * Detail::load4(rows1[t] + x);
                for (int t = 0; t < wide.count; ++t)
                    sb += wide.weight[t] * Detail::load4(rows2[t] + x);
                Detail::store4(out + x, Detail::toneTarget4(sa, sb));
            }
            for (; x < w; ++x) {
                float sa = 0.0f, sb = 0.0f;
                for (int t = 0; t < narrow.count; ++t)
                    sa += narrow.weight[t] * rows1[t][x];
                for (int t = 0; t < wide.count; ++t)
                    sb += wide.weight[t] * rows2[t][x];
                out[x] = Detail::toneTarget(sa, sb);
            }
        }
    });
}

} // namespace Norvo
