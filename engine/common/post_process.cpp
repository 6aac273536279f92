#include "engine/common/post_process.h"

#include "engine/common/guided_filter.h"
#include "engine/common/noise_table.h"
#include "engine/common/numbers.h"
#include "engine/common/parallel.h"
#include "engine/common/planes.h"
#include "kernel/jobs_pool.h"

#include <algorithm>
#include <chrono>
#include <functional>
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

} // namespace

void postProcess(int w, int h, const PostProcessSettings& p, const unsigned char* source,
                 int sourceRowBytes, unsigned char* destination, int destinationRowBytes,
                 PostStageTimes* times)
{
    Clock::time_point last = Clock::now();
    const std::size_t plane = std::size_t(w) * std::size_t(h);

    // Fifteen planes: 0..8 scratch of the three blurs, 9..11 the source's
    // red, green and blue, 12..14 their blurs.
    auto block = newPlane<float>(15 * plane);
    zeroFill({{block.get(), 15 * plane * sizeof(float)}});
    float* pp[15];
    for (int i = 0; i < 15; ++i)
        pp[i] = block.get() + std::size_t(i) * plane;
    const int64_t allocateTime = since(last);

    auto loadSource = [&] {
        parallelRows(0, h, [&](unsigned y0, unsigned y1) {
            for (int y = int(y0); y < int(y1); ++y) {
                const unsigned char* s = frameRow(source, sourceRowBytes, y);
                const std::size_t i0 = std::size_t(y) * std::size_t(w);
                for (int x = 0; x < w; ++x) {
                    pp[9][i0 + x] = float(s[4 * x + 1]);
                    pp[10][i0 + x] = float(s[4 * x + 2]);
                    pp[11][i0 + x] = float(s[4 * x + 3]);
                }
            }
        });
    };
    loadSource();
    const int64_t loadTime = since(last);

    // Each blur spreads over all workers by itself; the three run side by side.
    const int radius = truncToInt(p.blurRadius);
    std::function<void()> blurs[3];
    for (int k = 0; k < 3; ++k)
        blurs[k] = [&, k] {
            FastSmartBluringMono(w, h, radius, p.epsilon, pp[9 + k], pp[12 + k], pp[3 * k],
                                 pp[3 * k + 1], pp[3 * k + 2]);
        };
    JobsPool::runTasks(blurs, 3);
    const int64_t blurTime = since(last);

    // The blurs left their inputs divided by 255.
    loadSource();
    const int64_t reloadTime = since(last);

    const float* noise = nullptr;
    if (p.noise > 0.0f)
        noise = NoiseTable::instance().ensure(3 * uint64_t(plane));
    const float lo = p.contrast * 255.0f * 0.5f;
    const float hi = 255.0f - lo;
    const float gain = 255.0f / (255.0f - 2.0f * lo);
    parallelRows(0, h, [&](unsigned y0, unsigned y1) {
        // Row by row, channel by channel, in loops the compiler turns into
        // vector code.
        std::vector<float> rowStore(4 * std::size_t(w));
        float* const mean = rowStore.data();
        float* const ratio[3] = {mean + w, mean + 2 * std::size_t(w), mean + 3 * std::size_t(w)};
        for (int y = int(y0); y < int(y1); ++y) {
            const std::size_t i0 = std::size_t(y) * std::size_t(w);
            // Colour dodge of the source (planes 9..11) against its blur,
            // with noise.
            for (int k = 0; k < 3; ++k) {
                const float* blur = pp[12 + k] + i0;
                const float* src = pp[9 + k] + i0;
                float* r = ratio[k];
                if (noise) {
                    const float* nz = noise + 3 * i0 + k;
                    for (int x = 0; x < w; ++x) {
                        const float b = within255(blur[x] + p.noise * nz[3 * x]);
                        const float dodge = src[x] / b * 255.0f; // used only where b > src
                        r[x] = b > src[x] ? dodge : 255.0f;
                    }
                } else {
                    for (int x = 0; x < w; ++x) {
                        const float b = within255(blur[x]);
                        const float dodge = src[x] / b * 255.0f;
                        r[x] = b > src[x] ? dodge : 255.0f;
                    }
                }
            }
            for (int x = 0; x < w; ++x)
                mean[x] = (ratio[0][x] + ratio[1][x] + ratio[2][x]) / 3.0f;
            // The drawing shaded by the mean, through the contrast curve.
            unsigned char* d = frameRow(destination, destinationRowBytes, y);
            for (int k = 1; k < 4; ++k)
                for (int x = 0; x < w; ++x) {
                    const float o = within255(mean[x] * float(d[4 * x + k]) / 255.0f);
                    const float steep = within255((o - lo) * gain); // used only between lo and hi
                    const float curved = o - lo <= 0.0f ? 0.0f : o >= hi ? 255.0f : steep;
                    d[4 * x + k] = static_cast<unsigned char>(curved);
                }
        }
    });
    const int64_t applyTime = since(last);
    if (times)
        *times = PostStageTimes{allocateTime, loadTime, blurTime, reloadTime, applyTime};
}

} // namespace Norvo::Detail
