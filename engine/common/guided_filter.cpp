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

using Detail::fittedBoxRadius;
using Detail::MeanRow;
using Detail::Pack2;
using Detail::Pack4;
using Detail::Pack8;

float luma(const float* bgr)
{
    return 0.114f * bgr[0] + 0.299f * bgr[2] + 0.587f * bgr[1];
}

float clamp(float v, float lo, float hi)
{
    return std::min(std::max(v, lo), hi);
}

// Pack4 number q of a row of means.
Pack4 quad(const MeanRow& means, std::size_t q)
{
    return *reinterpret_cast<const Pack4*>(means.sums + 4 * q)
           * *reinterpret_cast<const Pack4*>(means.factors + 4 * q);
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

    // Row y divided by 255 and its square, side by side.
    void read(int y, Pack2* __restrict out)
    {
        float* __restrict row = plane_ + std::size_t(y) * width_;
        std::atomic<unsigned char>& state = state_[std::size_t(y)];
        for (;;) {
            unsigned char s = state.load(std::memory_order_acquire);
            float* __restrict lanes = reinterpret_cast<float*>(out);
            if (s == kDivided) {
                for (std::size_t x = 0; x < width_; ++x) {
                    lanes[2 * x] = row[x];
                    lanes[2 * x + 1] = row[x] * row[x];
                }
                return;
            }
            if (s == kRaw && state.compare_exchange_strong(s, kBusy, std::memory_order_acquire)) {
                for (std::size_t x = 0; x < width_; ++x) {
                    const float v = row[x] / 255.0f;
                    row[x] = v;
                    lanes[2 * x] = v;
                    lanes[2 * x + 1] = v * v;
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
    Detail::boxMeans<float>(
        width, height, fittedBoxRadius(radius, width, height),
        [&](int y, float*) { return input + std::size_t(y) * w; },
        [&](int y, const MeanRow& means) {
            float* __restrict out = output + std::size_t(y) * w;
            for (std::size_t x = 0; x < w; ++x)
                out[x] = means[x];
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
    Detail::boxMeansOfMeans<Pack2, Pack2, true>(
        width, height, fittedBoxRadius(radius, width, height),
        [&](int y, Pack2* row) { rows.read(y, row); },
        // (mean of I, mean of I*I) -> (a, b)
        [&](int, const MeanRow& means, const Pack2*, Pack2* coefficients) {
            float* __restrict out = reinterpret_cast<float*>(coefficients);
            for (std::size_t x = 0; x < w; ++x) {
                const float m = means[2 * x], m2 = means[2 * x + 1];
                const float variance = std::max(m2 - m * m, 0.0f) + eps2;
                const float a = (m2 - m * m) / variance;
                out[2 * x] = a;
                out[2 * x + 1] = m - a * m;
            }
        },
        // (mean of a, mean of b) and I -> the output
        [&](int y, const MeanRow& means, const Pack2* produced) {
            const float* __restrict v = reinterpret_cast<const float*>(produced);
            float* __restrict out = output + std::size_t(y) * w;
            for (std::size_t x = 0; x < w; ++x)
                out[x] = clamp((means[2 * x] * v[2 * x] + means[2 * x + 1]) * 255.0f, 0.0f,
                               255.0f);
        });
}

// The colour filter is guided by the luma G of its input: per channel p,
//   a = (mean(G*p) - mean(G) * mean(p)) / (max(mean(G*G) - mean(G)^2, 0) + eps^2),
//   b = mean(p) - a * mean(G),
// and the output is mean(a) * G + mean(b), all in one pass. A pixel's eight
// planes travel as two vectors, (p, G) and (p, G) * G, so that the three
// channels' coefficients come out of one vector operation each. Filtering in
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

    Detail::boxMeansOfMeans<Pack8, Pack8, false>(
        width, height, fittedBoxRadius(radius, width, height),
        // (blue, green, red, G) and the same times G.
        [&](int y, Pack8* row) {
            const float* in = input + std::size_t(y) * w * 3;
            Pack4* __restrict out = reinterpret_cast<Pack4*>(row);
            for (std::size_t x = 0; x < w; ++x) {
                const float* p = in + 3 * x;
                const float g = luma(p);
                const Pack4 values{p[0], p[1], p[2], g};
                out[2 * x] = values;
                out[2 * x + 1] = values * g;
            }
        },
        // Their means -> (a of blue, green, red) and (b of blue, green, red);
        // the fourth lanes are not used.
        [&](int, const MeanRow& means, Pack8* coefficients) {
            Pack4* __restrict out = reinterpret_cast<Pack4*>(coefficients);
            for (std::size_t x = 0; x < w; ++x) {
                const Pack4 meanP = quad(means, 2 * x), meanGP = quad(means, 2 * x + 1);
                const float g = meanP[3];
                const float variance = std::max(meanGP[3] - g * g, 0.0f) + eps2;
                // Without eps a flat region has no variance: keep its mean.
                const Pack4 a = variance > 0.0f ? (meanGP - g * meanP) / variance : Pack4{};
                out[2 * x] = a;
                out[2 * x + 1] = meanP - a * g;
            }
        },
        [&](int y, const MeanRow& means) {
            const float* in = input + std::size_t(y) * w * 3;
            float* out = target + std::size_t(y) * w * 3;
            for (std::size_t x = 0; x < w; ++x) {
                const Pack4 v = quad(means, 2 * x) * luma(in + 3 * x) + quad(means, 2 * x + 1);
                for (int k = 0; k < 3; ++k)
                    out[3 * x + k] = clamp(v[k], 0.0f, 1.0f);
            }
        });

    if (inPlace)
        Detail::parallelRows(0, height, [&](unsigned y0, unsigned y1) {
            std::copy(target + y0 * w * 3, target + y1 * w * 3, output + y0 * w * 3);
        });
}

} // namespace Norvo
