// Plane memory: a plane's memory may be one an earlier plane released, so
// zeroFill must clear whatever that plane left, and two planes alive at once
// never share memory, whichever threads make and release them (run under
// ThreadSanitizer and AddressSanitizer in CI).

#include "engine/common/planes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

namespace {

using Norvo::Detail::newPlane;
using Norvo::Detail::Plane;
using Norvo::Detail::spanOf;
using Norvo::Detail::zeroFill;

bool allZero(const float* p, std::size_t n)
{
    return std::all_of(p, p + n, [](float v) { return v == 0.0f; });
}

TEST(Planes, ZeroFillClearsWhatAReleasedPlaneLeft)
{
    // Heap-sized, one large page and several, and a size between pages.
    for (const std::size_t count : {std::size_t(1000), std::size_t(1) << 19, std::size_t(3) << 20,
                                    (std::size_t(5) << 19) + 7}) {
        SCOPED_TRACE(count);
        for (int frame = 0; frame < 3; ++frame) {
            Plane<float> plane = newPlane<float>(count);
            if (spanOf(plane).zeroed) {
                EXPECT_TRUE(allZero(plane.get(), count)) << "a plane said to read as zero does not";
            }
            zeroFill({spanOf(plane)});
            ASSERT_TRUE(allZero(plane.get(), count));
            std::fill(plane.get(), plane.get() + count, 1.5f); // left for the next plane
        }
    }
}

TEST(Planes, PlanesAliveAtOnceNeverShareMemory)
{
    constexpr std::size_t kCount = std::size_t(1) << 20; // 4 MiB: a mapping of its own
    constexpr int kThreads = 4;
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &failures] {
            for (int round = 0; round < 20; ++round) {
                Plane<float> a = newPlane<float>(kCount), b = newPlane<float>(kCount);
                std::fill(a.get(), a.get() + kCount, float(2 * t));
                std::fill(b.get(), b.get() + kCount, float(2 * t + 1));
                std::this_thread::yield();
                const bool intact =
                    std::all_of(a.get(), a.get() + kCount, [t](float v) { return v == float(2 * t); })
                    && std::all_of(b.get(), b.get() + kCount, [t](float v) { return v == float(2 * t + 1); });
                failures[std::size_t(t)] += intact ? 0 : 1;
            }
        });
    for (std::thread& th : threads)
        th.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(failures[std::size_t(t)], 0) << "thread " << t;
}

} // namespace
