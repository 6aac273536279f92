// Plane memory: a plane's memory may be one an earlier plane released, whole
// or a piece of it, or several released planes joined, so zeroFill must
// clear whatever those planes left, two planes alive at once never share
// memory, whichever threads make and release them, and the memory kept for
// later planes stays bounded (run under ThreadSanitizer and
// AddressSanitizer in CI).

#include "engine/common/planes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Norvo::Detail::allocateHeldPlaneBytes;
using Norvo::Detail::kKeptPlaneBytes;
using Norvo::Detail::newPlane;
using Norvo::Detail::releaseHeldPlaneBytes;
using Norvo::Detail::Plane;
using Norvo::Detail::spanOf;
using Norvo::Detail::zeroFill;

constexpr std::size_t kMiB = std::size_t(1) << 20;

bool allZero(const float* p, std::size_t n)
{
    return std::all_of(p, p + n, [](float v) { return v == 0.0f; });
}

// Floats in a plane of `bytes` bytes.
std::size_t floats(std::size_t bytes) { return bytes / sizeof(float); }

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

TEST(Planes, LaterPlanesTakeTheMemoryOfEarlierOnes)
{
    // Planes released together, then planes made while none of those is
    // alive: pieces of a larger released plane, released planes of one
    // size, one plane over neighbouring released pieces. The later planes
    // take kept memory (none of it reads as zero, so none is a fresh
    // mapping), each is wholly its own, and zeroFill clears what the
    // earlier planes left in it.
    struct Case {
        const char* name;
        std::vector<std::size_t> released, taken; // MiB
    } const cases[] = {
        {"pieces of one plane", {24}, {8, 8, 8}},
        {"the same sizes again", {8, 8, 8}, {8, 8, 8}},
        {"unequal pieces", {24}, {2, 16, 6}},
        {"a piece, then the rest", {30}, {12, 14}},
        {"pieces joined again", {6, 6, 6, 6}, {24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Made one after another, then released at once: the planes of
            // a frame's first stages.
            std::vector<Plane<float>> earlier;
            for (const std::size_t mib : c.released) {
                earlier.push_back(newPlane<float>(floats(mib * kMiB)));
                std::fill(earlier.back().get(), earlier.back().get() + floats(mib * kMiB), 7.0f);
            }
        }
        std::vector<Plane<float>> later;
        for (const std::size_t mib : c.taken) {
            later.push_back(newPlane<float>(floats(mib * kMiB)));
            EXPECT_FALSE(spanOf(later.back()).zeroed) << mib << " MiB: a fresh mapping, not kept memory";
        }
        for (std::size_t i = 0; i < later.size(); ++i) {
            zeroFill({spanOf(later[i])});
            ASSERT_TRUE(allZero(later[i].get(), floats(c.taken[i] * kMiB))) << "plane " << i;
            std::fill(later[i].get(), later[i].get() + floats(c.taken[i] * kMiB), float(i + 1));
        }
        for (std::size_t i = 0; i < later.size(); ++i) {
            const float* p = later[i].get();
            EXPECT_TRUE(std::all_of(p, p + floats(c.taken[i] * kMiB), [i](float v) { return v == float(i + 1); }))
                << "plane " << i << " shares memory with another";
        }
    }
}

TEST(Planes, PlanesOfMixedSizesAliveAtOnceNeverShareMemory)
{
    // Sizes that split kept memory and join it again, made and released in
    // random order on several threads.
    constexpr int kThreads = 4;
    const std::size_t sizes[] = {2 * kMiB, 4 * kMiB, 6 * kMiB + 4, 8 * kMiB, 24 * kMiB};
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &sizes, &failures] {
            std::mt19937 random{unsigned(t)};
            std::vector<std::pair<Plane<float>, std::size_t>> alive;
            for (int round = 0; round < 60; ++round) {
                if (alive.size() > 4 || (!alive.empty() && random() % 3 == 0)) {
                    alive.erase(alive.begin() + std::ptrdiff_t(random() % alive.size()));
                    continue;
                }
                const std::size_t count = floats(sizes[random() % std::size(sizes)]);
                alive.emplace_back(newPlane<float>(count), count);
                std::fill(alive.back().first.get(), alive.back().first.get() + count, float(100 * t + round));
                std::this_thread::yield();
                for (const auto& [plane, n] : alive) {
                    const float mark = plane[0];
                    failures[std::size_t(t)] +=
                        std::all_of(plane.get(), plane.get() + n, [mark](float v) { return v == mark; }) ? 0 : 1;
                }
            }
        });
    for (std::thread& th : threads)
        th.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(failures[std::size_t(t)], 0) << "thread " << t;
}

TEST(Planes, FramesAfterTheFirstTakeNoFreshMemory)
{
    // A frame as the application draws it: the reply first, the drawing's
    // planes, scratch that workers hold from frame to frame and scratch of
    // the frame's own thread, the drawing released, the post-processing's
    // smaller planes, everything released. From the second frame on, every
    // plane takes kept memory (a fresh mapping reads as zero): held scratch
    // must not split the memory the next frame's planes need whole.
    std::vector<std::pair<void*, std::size_t>> workerScratch;
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        int fresh = 0;
        auto plane = [&](std::size_t mib) {
            Plane<float> p = newPlane<float>(floats(mib * kMiB));
            fresh += spanOf(p).zeroed ? 1 : 0;
            std::fill(p.get(), p.get() + floats(mib * kMiB), 1.0f);
            return p;
        };
        Plane<float> reply = plane(8);
        std::vector<Plane<float>> drawing;
        for (const std::size_t mib : {24, 24, 4, 4})
            drawing.push_back(plane(mib));
        drawing.clear();
        // The post-processing's blurs make their scratch once the drawing's
        // planes are released.
        if (frame == 0)
            for (const std::size_t mib : {4, 6})
                workerScratch.emplace_back(allocateHeldPlaneBytes(mib * kMiB), mib * kMiB);
        const std::size_t ownScratchBytes = 4 * kMiB;
        void* ownScratch = allocateHeldPlaneBytes(ownScratchBytes);
        {
            std::vector<Plane<float>> post;
            for (int i = 0; i < 6; ++i)
                post.push_back(plane(8));
        }
        reply.reset();
        releaseHeldPlaneBytes(ownScratch, ownScratchBytes); // the frame's thread ends
        if (frame > 0) {
            EXPECT_EQ(fresh, 0) << "planes in fresh mappings";
        }
    }
    for (const auto& [data, bytes] : workerScratch)
        releaseHeldPlaneBytes(data, bytes);
}

// The process's address space in bytes (VmSize), or 0 where unknown.
std::size_t addressSpace()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0)
            return std::stoull(line.substr(7)) * 1024;
    return 0;
}

TEST(Planes, KeptMemoryStaysBounded)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's heap keeps freed memory itself";
#else
    // Planes of 1.5 GiB in all, never touched, released together (made one
    // after another they may lie side by side and join), then as much again
    // in other sizes: at most kKeptPlaneBytes of them stay mapped.
    const std::size_t before = addressSpace();
    if (before == 0)
        GTEST_SKIP() << "no /proc/self/status";
    for (const std::size_t mib : {std::size_t(512), std::size_t(384)}) {
        std::vector<Plane<char>> planes;
        for (std::size_t made = 0; made < 1536 * kMiB; made += mib * kMiB)
            planes.push_back(newPlane<char>(mib * kMiB));
    }
    const std::size_t after = addressSpace();
    EXPECT_LE(after, before + kKeptPlaneBytes + 64 * kMiB)
        << "before " << before / kMiB << " MiB, after " << after / kMiB << " MiB";
#endif
}

} // namespace
