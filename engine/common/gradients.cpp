/*
 * Computes a gradient field in two row-parallel passes: the input is smoothed along x into
 * scratch1 and along y into scratch2, then scratch1 is differentiated along x into gradX and
 * scratch2 along y into gradY, with the magnitude filled row by row if asked. Both passes take
 * their taps from gradKernels, whose length sets the row padding and how many neighbour rows are
 * read. The second pass reads rows of scratch2 above and below each row, so it needs the first
 * pass done on every row. The first pass writes scratch2 while reading neighbouring input rows, so
 * the scratch planes must not be the input.
 */
#include "engine/common/gradients.h"

#include "engine/common/float4.h"
#include "engine/common/parallel.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace Norvo {

namespace Detail {

GradKernels gradKernels(float sigma)
{
    GradKernels k;
    // The negated test also sends a NaN sigma here. With one entry, pad is 0 and every tap loop is
    // skipped, so the smoothed planes are input/3 and both gradients are 0.
    if (!(sigma > 0.0f)) {
        k.length = 1;
        k.smooth[0] = 1.0f / 3.0f;
        return k;
    }
    const float twoSigma2 = 2.0f * sigma * sigma;
    const float sigma2 = sigma * sigma;
    k.length = GradKernels::kMaxLength;
    for (int i = 0; i < GradKernels::kMaxLength; ++i) {
        const float fi = float(i);
        // Each smoothing tap averages the unnormalized Gaussian at i-0.5, i and i+0.5, and the
        // taps are not scaled to sum to 1. For sigma 1, tap 0 is (2*exp(-0.125)+1)/3, about 0.92.
        const float g = (std::exp(-((fi - 0.5f) * (fi - 0.5f)) / twoSigma2)
                         + std::exp(-(fi * fi) / twoSigma2)
                         + std::exp(-((fi + 0.5f) * (fi + 0.5f)) / twoSigma2))
                        / 3.0f;
        // The kernel ends at the first tap below 1e-6. For sigma 1, tap 5 is about 1.5e-5 and tap
        // 6 about 1e-7, so length is 6; a sigma wide enough never breaks and keeps all 10.
        if (g < 0.000001f) {
            k.length = i;
            break;
        }
        k.smooth[i] = g;
        // Zero at i 0, which the derivative loops skip, and negative above it. That sign turns the
        // left-minus-right differences below into a positive result where brightness rises toward
        // larger x or y.
        k.derivative[i] = -fi * std::exp(-(fi * fi) / twoSigma2) / sigma2;
    }
    return k;
}

} // namespace Detail

namespace {

using Detail::GradKernels;

// `row` copied into `padded` with `pad` repeats of its first and last value
// on either side.
void padRow(const float* row, int width, int pad, float* padded)
{
    std::fill(padded, padded + pad, row[0]);
    std::copy(row, row + width, padded + pad);
    std::fill(padded + pad + width, padded + pad + width + pad, row[width - 1]);
}

const float* rowAt(const float* plane, int width, int height, int y)
{
    y = std::clamp(y, 0, height - 1);
    return plane + std::size_t(y) * std::size_t(width);
}

} // namespace

void MakeGrads(float sigma, int width, int height, const float* input, float* gradX,
               float* gradY, float* magnitude, float* scratch1, float* scratch2)
{
    if (width <= 0 || height <= 0)
        return;
    const GradKernels k = Detail::gradKernels(sigma);
    const int n = k.length;
    // Taps reach n-1 pixels to each side, so the padded row needs that many copies of each border
    // value.
    const int pad = std::max(n - 1, 0);
    const std::size_t w = std::size_t(width);

    // Smoothing: along x into scratch1, along y into scratch2. Four pixels at
    // a time, each sum kept in a register over its taps, which it adds in
    // order; the last pixels of a row one by one.
    Detail::dealtRows(0, height, [&](unsigned y0, unsigned y1) {
        std::vector<float> padded(w + 2 * std::size_t(pad));
        // Only entries 1 .. n-1 are filled and read. rowAt clamps their row numbers, so rows
        // beyond the top or bottom repeat the border row.
        const float* above[GradKernels::kMaxLength];
        const float* below[GradKernels::kMaxLength];
        for (int y = int(y0); y < int(y1); ++y) {
            const float* in = input + std::size_t(y) * w;
            float* sx = scratch1 + std::size_t(y) * w;
            float* sy = scratch2 + std::size_t(y) * w;
            padRow(in, width, pad, padded.data());
            // For x < i, c[x - i] reads the left padding; past the last pixel, c[x + i] reads the
            // right padding.
            const float* c = padded.data() + pad;
            for (int i = 1; i < n; ++i) {
                above[i] = rowAt(input, width, height, y - i);
                below[i] = rowAt(input, width, height, y + i);
            }
            std::size_t x = 0;
            for (; x + 4 <= w; x += 4) {
                Detail::F4 s = k.smooth[0] * Detail::load4(c + x);
                for (int i = 1; i < n; ++i)
                    s += k.smooth[i] * (Detail::load4(c + x - i) + Detail::load4(c + x + i));
                Detail::store4(sx + x, s);
                Detail::F4 t = k.smooth[0] * Detail::load4(in + x);
                for (int i = 1; i < n; ++i)
                    t += k.smooth[i] * (Detail::load4(above[i] + x) + Detail::load4(below[i] + x));
                Detail::store4(sy + x, t);
            }
            // The remaining w % 4 pixels, multiplied and added in the same order as a lane of the
            // vector loop.
            for (; x < w; ++x) {
                float s = k.smooth[0] * c[x];
                for (int i = 1; i < n; ++i)
                    s += k.smooth[i] * (c[std::ptrdiff_t(x) - i] + c[x + i]);
                sx[x] = s;
                float t = k.smooth[0] * in[x];
                for (int i = 1; i < n; ++i)
                    t += k.smooth[i] * (above[i][x] + below[i][x]);
                sy[x] = t;
            }
        }
    });

    // Derivatives, each along the axis its plane was smoothed on; each sum
    // starts from zero and adds its taps in order.
    Detail::dealtRows(0, height, [&](unsigned y0, unsigned y1) {
        std::vector<float> padded(w + 2 * std::size_t(pad));
        const float* above[GradKernels::kMaxLength];
        const float* below[GradKernels::kMaxLength];
        for (int y = int(y0); y < int(y1); ++y) {
            float* gx = gradX + std::size_t(y) * w;
            float* gy = gradY + std::size_t(y) * w;
            padRow(scratch1 + std::size_t(y) * w, width, pad, padded.data());
            const float* c = padded.data() + pad;
            for (int i = 1; i < n; ++i) {
                above[i] = rowAt(scratch2, width, height, y - i);
                below[i] = rowAt(scratch2, width, height, y + i);
            }
            std::size_t x = 0;
            for (; x + 4 <= w; x += 4) {
                Detail::F4 s{}, t{};
                for (int i = 1; i < n; ++i) {
                    s += k.derivative[i] * (Detail::load4(c + x - i) - Detail::load4(c + x + i));
                    t += k.derivative[i] * (Detail::load4(above[i] + x) - Detail::load4(below[i] + x));
                }
                Detail::store4(gx + x, s);
                Detail::store4(gy + x, t);
            }
            for (; x < w; ++x) {
                float s = 0.0f, t = 0.0f;
                for (int i = 1; i < n; ++i) {
                    s += k.derivative[i] * (c[std::ptrdiff_t(x) - i] - c[x + i]);
                    t += k.derivative[i] * (above[i][x] - below[i][x]);
                }
                gx[x] = s;
                gy[x] = t;
            }
            // Uses the gx and gy just stored for this row.
            if (magnitude) {
                float* m = magnitude + std::size_t(y) * w;
                for (std::size_t x = 0; x < w; ++x)
                    m[x] = std::sqrt(gx[x] * gx[x] + gy[x] * gy[x]);
            }
        }
    });
}

} // namespace Norvo
