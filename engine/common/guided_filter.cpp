#include "engine/common/guided_filter.h"

#include "engine/common/box_means.h"
#include "engine/common/parallel.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace Norvo {

namespace {

using Detail::boxMeans;
using Detail::fittedBoxRadius;

template <int N>
using Rows = std::array<float*, N>;
template <int N>
using ConstRows = std::array<const float*, N>;

} // namespace

void boxSumPlane(int radius, int width, int height, const float* input, float* output)
{
    if (width <= 0 || height <= 0)
        return;
    const std::size_t w = std::size_t(width);
    boxMeans<1>(
        width, height, fittedBoxRadius(radius, width, height),
        [&](int y, const Rows<1>&, ConstRows<1>& rows) { rows[0] = input + std::size_t(y) * w; },
        [&](int y, const Rows<1>& means) {
            std::copy(means[0], means[0] + w, output + std::size_t(y) * w);
        });
}

// A self-guided filter needs the means of I and I*I for the coefficients
//   a = (mean(I*I) - mean(I)^2) / (max(mean(I*I) - mean(I)^2, 0) + eps^2),
//   b = mean(I) - a * mean(I),
// then the means of a and b for the output mean(a) * I + mean(b). Each pair
// of means is one pass over the plane.
void FastSmartBluringMono(int width, int height, int radius, float eps, float* input,
                          float* output, float* scratch1, float* scratch2, float* /*scratch3*/)
{
    if (width <= 0 || height <= 0)
        return;
    const std::size_t w = std::size_t(width);
    const std::size_t pixels = w * std::size_t(height);

    if (!(radius < width && radius < height && eps != 0.0f)) {
        Detail::parallelRows(0, height, [&](unsigned y0, unsigned y1) {
            for (std::size_t i = y0 * w; i < y1 * w; ++i) {
                output[i] = input[i];
                input[i] = input[i] / 255.0f;
            }
        });
        return;
    }
    (void)pixels;

    const int r = fittedBoxRadius(radius, width, height);
    const float eps2 = eps * eps;
    float* planeA = scratch1;
    float* planeB = scratch2;

    boxMeans<2>(
        width, height, r,
        [&](int y, const Rows<2>& buffers, ConstRows<2>& rows) {
            const float* in = input + std::size_t(y) * w;
            float* v = buffers[0];
            float* v2 = buffers[1];
            for (std::size_t x = 0; x < w; ++x) {
                v[x] = in[x] / 255.0f;
                v2[x] = v[x] * v[x];
            }
            rows = {v, v2};
        },
        [&](int y, const Rows<2>& means) {
            float* a = planeA + std::size_t(y) * w;
            float* b = planeB + std::size_t(y) * w;
            const float* mean = means[0];
            const float* mean2 = means[1];
            for (std::size_t x = 0; x < w; ++x) {
                const float m = mean[x];
                const float variance = std::max(mean2[x] - m * m, 0.0f) + eps2;
                a[x] = (mean2[x] - m * m) / variance;
                b[x] = m - a[x] * m;
            }
        });

    boxMeans<2>(
        width, height, r,
        [&](int y, const Rows<2>&, ConstRows<2>& rows) {
            rows = {planeA + std::size_t(y) * w, planeB + std::size_t(y) * w};
        },
        [&](int y, const Rows<2>& means) {
            float* in = input + std::size_t(y) * w;
            float* out = output + std::size_t(y) * w;
            for (std::size_t x = 0; x < w; ++x) {
                const float v = in[x] / 255.0f;
                in[x] = v;
                out[x] = std::min(std::max((means[0][x] * v + means[1][x]) * 255.0f, 0.0f),
                                  255.0f);
            }
        });
}

// The colour filter is guided by the luma G of its input: per channel p,
//   a = (mean(G*p) - mean(G) * mean(p)) / (max(mean(G*G) - mean(G)^2, 0) + eps^2),
//   b = mean(p) - a * mean(G),
// and the output is mean(a) * G + mean(b). The first pass takes the eight
// means, the second the six means of a and b.
void FastSmartBluring(int width, int height, int radius, float eps, const float* input,
                      float* output, float* guide, float* scratch1, float* scratch2,
                      float* scratch3, float* scratch4)
{
    if (width <= 0 || height <= 0)
        return;
    const std::size_t w = std::size_t(width);
    const std::size_t pixels = w * std::size_t(height);
    const int r = fittedBoxRadius(radius, width, height);
    const float eps2 = eps * eps;
    auto luma = [](const float* bgr) {
        return 0.114f * bgr[0] + 0.299f * bgr[2] + 0.587f * bgr[1];
    };

    // The luma, then a and b of blue, green and red.
    float* lumaPlane = guide;
    float* coefficients[6] = {guide + pixels, guide + 2 * pixels, scratch1,
                              scratch2,       scratch3,           scratch4};

    boxMeans<8>(
        width, height, r,
        [&](int y, const Rows<8>& buffers, ConstRows<8>& rows) {
            const float* in = input + std::size_t(y) * w * 3;
            for (std::size_t x = 0; x < w; ++x) {
                const float* p = in + 3 * x;
                const float g = luma(p);
                buffers[0][x] = g;
                buffers[1][x] = g * g;
                for (int k = 0; k < 3; ++k) {
                    buffers[2 + k][x] = p[k];
                    buffers[5 + k][x] = p[k] * g;
                }
            }
            for (int n = 0; n < 8; ++n)
                rows[n] = buffers[n];
        },
        [&](int y, const Rows<8>& means) {
            const std::size_t row = std::size_t(y) * w;
            const float* in = input + row * 3;
            for (std::size_t x = 0; x < w; ++x)
                lumaPlane[row + x] = luma(in + 3 * x);
            for (int k = 0; k < 3; ++k) {
                float* a = coefficients[2 * k] + row;
                float* b = coefficients[2 * k + 1] + row;
                const float* meanG = means[0];
                const float* meanG2 = means[1];
                const float* meanP = means[2 + k];
                const float* meanGP = means[5 + k];
                for (std::size_t x = 0; x < w; ++x) {
                    const float g = meanG[x];
                    const float variance = std::max(meanG2[x] - g * g, 0.0f) + eps2;
                    // Without eps a flat region has no variance: keep its mean.
                    a[x] = variance > 0.0f ? (meanGP[x] - g * meanP[x]) / variance : 0.0f;
                    b[x] = meanP[x] - a[x] * g;
                }
            }
        });

    boxMeans<6>(
        width, height, r,
        [&](int y, const Rows<6>&, ConstRows<6>& rows) {
            for (int n = 0; n < 6; ++n)
                rows[n] = coefficients[n] + std::size_t(y) * w;
        },
        [&](int y, const Rows<6>& means) {
            const std::size_t row = std::size_t(y) * w;
            const float* g = lumaPlane + row;
            float* out = output + row * 3;
            for (int k = 0; k < 3; ++k) {
                const float* meanA = means[2 * k];
                const float* meanB = means[2 * k + 1];
                for (std::size_t x = 0; x < w; ++x)
                    out[3 * x + k] = std::min(std::max(meanA[x] * g[x] + meanB[x], 0.0f), 1.0f);
            }
        });
}

} // namespace Norvo
