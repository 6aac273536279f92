#include "engine/common/guided_filter.h"

#include "engine/common/box_means.h"
#include "engine/common/parallel.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace Norvo {

namespace {

using Detail::ConstPlaneRows;
using Detail::fittedBoxRadius;
using Detail::PlaneRows;

float luma(const float* bgr)
{
    return 0.114f * bgr[0] + 0.299f * bgr[2] + 0.587f * bgr[1];
}

// Rows of a plane divided by 255 in place by whichever band reads them
// first; later readers take the divided values. Each row is claimed by one
// thread, so it is divided exactly once and never read while it is written.
class RowsDividedOnce {
public:
    RowsDividedOnce(float* plane, std::size_t width, int height)
        : plane_(plane), width_(width), state_(std::size_t(height))
    {
    }

    // Row y divided by 255 into `v`, and its square into `v2`.
    void read(int y, float* __restrict v, float* __restrict v2)
    {
        float* __restrict row = plane_ + std::size_t(y) * width_;
        std::atomic<unsigned char>& state = state_[std::size_t(y)];
        for (;;) {
            unsigned char s = state.load(std::memory_order_acquire);
            if (s == kDivided) {
                for (std::size_t x = 0; x < width_; ++x) {
                    v[x] = row[x];
                    v2[x] = v[x] * v[x];
                }
                return;
            }
            if (s == kRaw && state.compare_exchange_strong(s, kBusy, std::memory_order_acquire)) {
                for (std::size_t x = 0; x < width_; ++x) {
                    v[x] = row[x] / 255.0f;
                    v2[x] = v[x] * v[x];
                    row[x] = v[x];
                }
                state.store(kDivided, std::memory_order_release);
                return;
            }
            std::this_thread::yield(); // another band is dividing the row
        }
    }

private:
    static constexpr unsigned char kRaw = 0, kBusy = 1, kDivided = 2;
    float* plane_;
    std::size_t width_;
    std::vector<std::atomic<unsigned char>> state_;
};

} // namespace

void boxSumPlane(int radius, int width, int height, const float* input, float* output)
{
    if (width <= 0 || height <= 0)
        return;
    const std::size_t w = std::size_t(width);
    Detail::boxMeans<1>(
        width, height, fittedBoxRadius(radius, width, height),
        [&](int y, const PlaneRows<1>&, ConstPlaneRows<1>& rows) {
            rows[0] = input + std::size_t(y) * w;
        },
        [&](int y, const PlaneRows<1>& means) {
            std::copy(means[0], means[0] + w, output + std::size_t(y) * w);
        });
}

// A self-guided filter takes the means of I and I*I for the coefficients
//   a = (mean(I*I) - mean(I)^2) / (max(mean(I*I) - mean(I)^2, 0) + eps^2),
//   b = mean(I) - a * mean(I),
// and then the means of a and b for the output mean(a) * I + mean(b), all in
// one pass that also leaves the input divided by 255. The scratch planes are
// not needed.
void FastSmartBluringMono(int width, int height, int radius, float eps, float* input,
                          float* output, float*, float*, float*)
{
    if (width <= 0 || height <= 0)
        return;
    const std::size_t w = std::size_t(width);

    if (!(radius < width && radius < height && eps != 0.0f)) {
        Detail::parallelRows(0, height, [&](unsigned y0, unsigned y1) {
            float* __restrict in = input + y0 * w;
            float* __restrict out = output + y0 * w;
            for (std::size_t i = 0, n = (y1 - y0) * w; i < n; ++i) {
                out[i] = in[i];
                in[i] = in[i] / 255.0f;
            }
        });
        return;
    }

    const float eps2 = eps * eps;
    RowsDividedOnce rows(input, w, height);
    Detail::boxMeansOfMeans<2, 2, true>(
        width, height, fittedBoxRadius(radius, width, height),
        [&](int y, const PlaneRows<2>& produced) { rows.read(y, produced[0], produced[1]); },
        [&](int, const PlaneRows<2>& means, const ConstPlaneRows<2>&,
            const PlaneRows<2>& coefficients) {
            const float* __restrict mean = means[0];
            const float* __restrict mean2 = means[1];
            float* __restrict a = coefficients[0];
            float* __restrict b = coefficients[1];
            for (std::size_t x = 0; x < w; ++x) {
                const float m = mean[x];
                const float variance = std::max(mean2[x] - m * m, 0.0f) + eps2;
                const float ax = (mean2[x] - m * m) / variance;
                a[x] = ax;
                b[x] = m - ax * m;
            }
        },
        [&](int y, const PlaneRows<2>& means, const ConstPlaneRows<2>& produced) {
            const float* __restrict meanA = means[0];
            const float* __restrict meanB = means[1];
            const float* __restrict v = produced[0]; // the input divided by 255
            float* __restrict out = output + std::size_t(y) * w;
            for (std::size_t x = 0; x < w; ++x) {
                const float o = (meanA[x] * v[x] + meanB[x]) * 255.0f;
                out[x] = std::min(std::max(o, 0.0f), 255.0f);
            }
        });
}

// The colour filter is guided by the luma G of its input: per channel p,
//   a = (mean(G*p) - mean(G) * mean(p)) / (max(mean(G*G) - mean(G)^2, 0) + eps^2),
//   b = mean(p) - a * mean(G),
// and the output is mean(a) * G + mean(b), all in one pass. Filtering in
// place, the result goes to the guide planes first: the input must stay as it
// is until every band has read it.
void FastSmartBluring(int width, int height, int radius, float eps, const float* input,
                      float* output, float* guide, float*, float*, float*, float*)
{
    if (width <= 0 || height <= 0)
        return;
    const std::size_t w = std::size_t(width);
    const std::size_t values = 3 * w * std::size_t(height);
    const bool inPlace = output < input + values && input < output + values;
    float* target = inPlace ? guide : output;
    const float eps2 = eps * eps;

    Detail::boxMeansOfMeans<8, 6, false>(
        width, height, fittedBoxRadius(radius, width, height),
        // The means of G, G*G, each channel p and G*p.
        [&](int y, const PlaneRows<8>& buffers) {
            const float* in = input + std::size_t(y) * w * 3;
            float* __restrict g = buffers[0];
            float* __restrict g2 = buffers[1];
            for (std::size_t x = 0; x < w; ++x) {
                g[x] = luma(in + 3 * x);
                g2[x] = g[x] * g[x];
            }
            for (int k = 0; k < 3; ++k) {
                float* __restrict p = buffers[2 + k];
                float* __restrict gp = buffers[5 + k];
                for (std::size_t x = 0; x < w; ++x) {
                    p[x] = in[3 * x + k];
                    gp[x] = p[x] * g[x];
                }
            }
        },
        // a and b of blue, green and red.
        [&](int, const PlaneRows<8>& means, const PlaneRows<6>& coefficients) {
            const float* __restrict meanG = means[0];
            const float* __restrict meanG2 = means[1];
            for (int k = 0; k < 3; ++k) {
                const float* __restrict meanP = means[2 + k];
                const float* __restrict meanGP = means[5 + k];
                float* __restrict a = coefficients[2 * k];
                float* __restrict b = coefficients[2 * k + 1];
                for (std::size_t x = 0; x < w; ++x) {
                    const float g = meanG[x];
                    const float variance = std::max(meanG2[x] - g * g, 0.0f) + eps2;
                    // Without eps a flat region has no variance: keep its mean.
                    const float ax = variance > 0.0f ? (meanGP[x] - g * meanP[x]) / variance
                                                     : 0.0f;
                    a[x] = ax;
                    b[x] = meanP[x] - ax * g;
                }
            }
        },
        [&](int y, const PlaneRows<6>& means) {
            const float* in = input + std::size_t(y) * w * 3;
            float* out = target + std::size_t(y) * w * 3;
            for (std::size_t x = 0; x < w; ++x) {
                const float g = luma(in + 3 * x);
                for (int k = 0; k < 3; ++k) {
                    const float v = means[2 * k][x] * g + means[2 * k + 1][x];
                    out[3 * x + k] = std::min(std::max(v, 0.0f), 1.0f);
                }
            }
        });

    if (inPlace)
        Detail::parallelRows(0, height, [&](unsigned y0, unsigned y1) {
            std::copy(target + y0 * w * 3, target + y1 * w * 3, output + y0 * w * 3);
        });
}

} // namespace Norvo
