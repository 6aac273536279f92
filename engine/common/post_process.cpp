#include "engine/common/post_process.h"

#include "engine/common/float4.h"
#include "engine/common/guided_filter.h"
#include "engine/common/noise_table.h"
#include "engine/common/numbers.h"
#include "engine/common/parallel.h"
#include "engine/common/planes.h"
#include "kernel/jobs_pool.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

namespace Norvo::Detail {

namespace {

using Clock = std::chrono::steady_clock;

int64_t since(Clock::time_point& last)
{
    const Clock::time_point now = Clock::now();
    const int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now - last).count();
    last = now;
    return ns;
}

// Holds a float within 0..255, without a branch (not-a-number passes).
inline float within255(float v) { return std::min(std::max(v, 0.0f), 255.0f); }

// Four unsigned ints side by side: four pixels' bytes.
typedef uint32_t U4 __attribute__((vector_size(16)));

// a where `mask` is set, b elsewhere.
inline F4 blend(I4 mask, F4 a, F4 b) { return F4((I4(a) & mask) | (I4(b) & ~mask)); }

// within255 lane by lane: std::max then std::min, as above.
inline F4 within255(F4 v)
{
    const F4 zero = F4{}, top = F4{} + 255.0f;
    const F4 m = blend(v < zero, zero, v);
    return blend(top < m, top, m);
}

// The colour-dodge ratio of one channel: the source against its blur.
template <class V>
V dodgeRatio(V src, V blur)
{
    const V dodge = src / blur * 255.0f; // used only where blur > src
    if constexpr (std::is_same_v<V, F4>)
        return blend(blur > src, dodge, F4{} + 255.0f);
    else
        return blur > src ? dodge : 255.0f;
}

// One destination channel shaded by the mean ratio, through the contrast
// curve (lo, hi, gain).
template <class V>
V shaded(V mean, V channel, float lo, float hi, float gain)
{
    const V o = within255(mean * channel / 255.0f);
    const V steep = within255((o - lo) * gain); // used only between lo and hi
    if constexpr (std::is_same_v<V, F4>)
        return blend(o - lo <= 0.0f, F4{}, blend(o >= hi, F4{} + 255.0f, steep));
    else
        return o - lo <= 0.0f ? 0.0f : o >= hi ? 255.0f : steep;
}

// The noise values a w x h frame uses: three a pixel, none without noise.
std::uint64_t noiseValues(int w, int h, const PostProcessSettings& p)
{
    return p.noise > 0.0f ? 3 * std::uint64_t(w) * std::uint64_t(h) : 0;
}

} // namespace

void prepareNoise(int w, int h, const PostProcessSettings& settings)
{
    if (const std::uint64_t count = noiseValues(w, h, settings))
        NoiseTable::instance().prepare(count);
}

void postProcess(int w, int h, const PostProcessSettings& p, const unsigned char* source,
                 int sourceRowBytes, unsigned char* destination, int destinationRowBytes,
                 PostStageTimes* times)
{
    Clock::time_point last = Clock::now();
    const std::size_t plane = std::size_t(w) * std::size_t(h);

    // Six planes: 0..2 the source's red, green and blue, 3..5 their blurs.
    // Each is written before it is read. Planes of their own, so that they
    // take the memory the drawing's planes released.
    Plane<float> planes[6];
    float* pp[6];
    for (int i = 0; i < 6; ++i)
        pp[i] = makePlane(planes[i], plane);
    const int64_t allocateTime = since(last);

    dealtRows(0, h, [&](unsigned y0, unsigned y1) {
        for (int y = int(y0); y < int(y1); ++y) {
            const unsigned char* s = frameRow(source, sourceRowBytes, y);
            const std::size_t i0 = std::size_t(y) * std::size_t(w);
            for (int x = 0; x < w; ++x) {
                pp[0][i0 + x] = float(s[4 * x + 1]);
                pp[1][i0 + x] = float(s[4 * x + 2]);
                pp[2][i0 + x] = float(s[4 * x + 3]);
            }
        }
    });
    const int64_t loadTime = since(last);

    // Each blur spreads over all workers by itself; the three run side by side.
    const int radius = truncToInt(p.blurRadius);
    std::function<void()> blurs[3];
    for (int k = 0; k < 3; ++k)
        blurs[k] = [&, k] {
            FastSmartBluringMono(w, h, radius, p.epsilon, pp[k], pp[3 + k], nullptr, nullptr, nullptr);
        };
    JobsPool::runTasks(blurs, 3);
    const int64_t blurTime = since(last);

    // The blurs left their inputs divided by 255: the shading reads the
    // source's bytes again instead.
    const int64_t reloadTime = since(last);

    const float* noise = nullptr;
    if (const std::uint64_t count = noiseValues(w, h, p))
        noise = NoiseTable::instance().ensure(count);
    const float lo = p.contrast * 255.0f * 0.5f;
    const float hi = 255.0f - lo;
    const float gain = 255.0f / (255.0f - 2.0f * lo);
    dealtRows(0, h, [&](unsigned y0, unsigned y1) {
        for (int y = int(y0); y < int(y1); ++y) {
            const std::size_t i0 = std::size_t(y) * std::size_t(w);
            const unsigned char* s = frameRow(source, sourceRowBytes, y);
            const float* blur[3] = {pp[3] + i0, pp[4] + i0, pp[5] + i0};
            const float* nz = noise ? noise + 3 * i0 : nullptr;
            unsigned char* d = frameRow(destination, destinationRowBytes, y);
            int x = 0;
            // Four pixels at a time: the colour dodge of the source against
            // its blur (with noise), channel by channel, their mean, and the
            // drawing shaded by the mean through the contrast curve.
            for (; x + 4 <= w; x += 4) {
                U4 sourcePixels;
                std::memcpy(&sourcePixels, s + 4 * x, sizeof sourcePixels);
                F4 ratio[3];
                for (int k = 0; k < 3; ++k) {
                    F4 b = load4(blur[k] + x);
                    if (nz) {
                        const float* n = nz + 3 * x + k; // channel k of pixels x .. x+3
                        b = b + p.noise * F4{n[0], n[3], n[6], n[9]};
                    }
                    const F4 src = __builtin_convertvector(
                        I4((sourcePixels >> (8 * (k + 1))) & 0xffu), F4);
                    ratio[k] = dodgeRatio(src, within255(b));
                }
                const F4 mean = (ratio[0] + ratio[1] + ratio[2]) / 3.0f;
                U4 pixels; // alpha, red, green, blue from the lowest byte up
                std::memcpy(&pixels, d + 4 * x, sizeof pixels);
                U4 out = pixels & 0xffu; // alpha stays
                for (int k = 1; k < 4; ++k) {
                    const F4 channel = __builtin_convertvector(I4((pixels >> (8 * k)) & 0xffu), F4);
                    const I4 byte = __builtin_convertvector(shaded(mean, channel, lo, hi, gain), I4);
                    out |= (U4(byte) & 0xffu) << (8 * k);
                }
                std::memcpy(d + 4 * x, &out, sizeof out);
            }
            // The last pixels one by one, with the same operations.
            for (; x < w; ++x) {
                float ratio[3];
                for (int k = 0; k < 3; ++k) {
                    const float b = nz ? blur[k][x] + p.noise * nz[3 * x + k] : blur[k][x];
                    ratio[k] = dodgeRatio(float(s[4 * x + 1 + k]), within255(b));
                }
                const float mean = (ratio[0] + ratio[1] + ratio[2]) / 3.0f;
                for (int k = 1; k < 4; ++k)
                    d[4 * x + k] = static_cast<unsigned char>(
                        shaded(mean, float(d[4 * x + k]), lo, hi, gain));
            }
        }
    });
    const int64_t applyTime = since(last);
    if (times)
        *times = PostStageTimes{allocateTime, loadTime, blurTime, reloadTime, applyTime};
}

} // namespace Norvo::Detail
