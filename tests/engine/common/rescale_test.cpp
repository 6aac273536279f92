// The rescalers' paths, their edge sizes and the progress record they report to.

#include "engine/common/progress_data.h"
#include "engine/common/rescale.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace {

using Norvo::DataStorage::ProgressData;
using Norvo::DataStorage::reduceBoxed;
using Norvo::DataStorage::rescaleBicubic;
using Norvo::DataStorage::rescaleSumming;
using Image = std::vector<float>;

Image randomImage(int width, int height, int channels, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(0.0f, 1.0f);
    Image img(std::size_t(width) * height * channels);
    for (float& v : img)
        v = dist(rng);
    return img;
}

template <int C>
Image bicubic(const Image& src, int sw, int sh, int dw, int dh, bool clamp = false)
{
    Image dst(std::size_t(dw) * dh * C, -7.0f);
    rescaleBicubic<float, C>(dst.data(), dw, dh, src.data(), sw, sh, nullptr, clamp, -1);
    return dst;
}

template <int C>
Image summing(const Image& src, int sw, int sh, int dw, int dh)
{
    Image dst(std::size_t(dw) * dh * C, -7.0f);
    rescaleSumming<float, C>(dst.data(), dw, dh, src.data(), sw, sh, nullptr, false, -1);
    return dst;
}

template <int C>
Image boxed(const Image& src, int sw, int sh, int dw, int dh, int fx, int fy)
{
    Image dst(std::size_t(dw) * dh * C, -7.0f);
    reduceBoxed<float, C>(dst.data(), dw, dh, src.data(), sw, sh, fx, fy, nullptr);
    return dst;
}

// ---- the paths of rescaleBicubic ---------------------------------------------------

TEST(RescalePaths, SameSizeCopiesExactly)
{
    const Image src = randomImage(37, 23, 3, 1);
    EXPECT_EQ(bicubic<3>(src, 37, 23, 37, 23), src);
}

TEST(RescalePaths, WholeFactorAveragesBlocks)
{
    // 1000x1000 to 500x500 reduces by 2 in both directions: 2x2 block means.
    const Image src = randomImage(1000, 1000, 1, 2);
    const Image dst = bicubic<1>(src, 1000, 1000, 500, 500);
    EXPECT_EQ(dst, boxed<1>(src, 1000, 1000, 500, 500, 2, 2));
    for (int y : {0, 123, 499})
        for (int x : {0, 321, 499}) {
            const float* s = &src[std::size_t(2 * y) * 1000 + 2 * x];
            const float mean = (s[0] + s[1] + s[1000] + s[1001]) / 4.0f;
            EXPECT_NEAR(dst[std::size_t(y) * 500 + x], mean, 1e-6f);
        }
}

TEST(RescalePaths, StrongReductionSumsByArea)
{
    // 1000x1000 to 300x300: whole factors give 334x334, not the target, and
    // no side grows: area summing straight into the destination.
    const Image src = randomImage(1000, 1000, 1, 3);
    EXPECT_EQ(bicubic<1>(src, 1000, 1000, 300, 300), summing<1>(src, 1000, 1000, 300, 300));
}

TEST(RescalePaths, ReductionWithAGrowingSideSumsThenResamples)
{
    // 1000x100 to 300x200: area reduction to 334x100, then bicubic.
    const Image src = randomImage(1000, 100, 3, 4);
    const Image reduced = summing<3>(src, 1000, 100, 334, 100);
    EXPECT_EQ(bicubic<3>(src, 1000, 100, 300, 200), bicubic<3>(reduced, 334, 100, 300, 200));
}

// Bicubic resampling written out pixel by pixel: Keys kernel a = -0.75,
// taps clamped to the image.
float keys(float x)
{
    x = std::fabs(x);
    if (x < 1)
        return 1.25f * x * x * x - 2.25f * x * x + 1.0f;
    if (x < 2)
        return -0.75f * x * x * x + 3.75f * x * x - 6.0f * x + 3.0f;
    return 0.0f;
}

Image referenceBicubic(const Image& src, int sw, int sh, int dw, int dh)
{
    Image dst(std::size_t(dw) * dh);
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
            const float u = std::max(0.0f, (x + 0.5f) * sw / dw - 0.5f);
            const float v = std::max(0.0f, (y + 0.5f) * sh / dh - 0.5f);
            const int bu = int(u), bv = int(v);
            double sum = 0;
            for (int i = -1; i <= 2; ++i)
                for (int j = -1; j <= 2; ++j) {
                    const int sy = std::clamp(bv + i, 0, sh - 1);
                    const int sx = std::clamp(bu + j, 0, sw - 1);
                    sum += double(keys(v - float(bv + i))) * keys(u - float(bu + j))
                           * src[std::size_t(sy) * sw + sx];
                }
            dst[std::size_t(y) * dw + x] = float(sum);
        }
    return dst;
}

TEST(RescalePaths, EnlargingResamplesBicubically)
{
    // 100x100 to 250x250 goes straight to bicubic; a small case against the
    // formula, borders included.
    const Image src = randomImage(9, 7, 1, 5);
    const Image dst = bicubic<1>(src, 9, 7, 23, 16);
    const Image expected = referenceBicubic(src, 9, 7, 23, 16);
    for (std::size_t i = 0; i < dst.size(); ++i)
        ASSERT_NEAR(dst[i], expected[i], 1e-5f) << "at index " << i;

    const Image big = randomImage(100, 100, 1, 6);
    const Image enlarged = bicubic<1>(big, 100, 100, 250, 250);
    const Image bigExpected = referenceBicubic(big, 100, 100, 250, 250);
    for (std::size_t i = 0; i < enlarged.size(); ++i)
        ASSERT_NEAR(enlarged[i], bigExpected[i], 1e-5f) << "at index " << i;
}

TEST(RescalePaths, FrameToWorkingSize)
{
    // 1920x1080 to 768x432 (factor 2.5): area summing with spill into the
    // next column and row on every other source pixel.
    const int sw = 1920, sh = 1080, dw = 768, dh = 432;
    Image src(std::size_t(sw) * sh * 3);
    for (std::size_t i = 0; i < src.size(); i += 3) {
        src[i] = 0.25f;
        src[i + 1] = 0.5f;
        src[i + 2] = 0.75f;
    }
    const Image dst = bicubic<3>(src, sw, sh, dw, dh);
    for (std::size_t i = 0; i < dst.size(); i += 3) {
        ASSERT_NEAR(dst[i], 0.25f, 1e-6f);
        ASSERT_NEAR(dst[i + 1], 0.5f, 1e-6f);
        ASSERT_NEAR(dst[i + 2], 0.75f, 1e-6f);
    }
    EXPECT_EQ(dst, summing<3>(src, sw, sh, dw, dh));
}

TEST(RescalePaths, TinySizes)
{
    // One pixel to 5x5: every tap clamps onto it.
    const Image one = {0.2f, 0.4f, 0.6f};
    const Image five = bicubic<3>(one, 1, 1, 5, 5);
    for (std::size_t i = 0; i < five.size(); i += 3) {
        EXPECT_NEAR(five[i], 0.2f, 1e-6f);
        EXPECT_NEAR(five[i + 1], 0.4f, 1e-6f);
        EXPECT_NEAR(five[i + 2], 0.6f, 1e-6f);
    }
    // 7x3 to one pixel: the mean of all 21.
    const Image src = randomImage(7, 3, 1, 8);
    double sum = 0;
    for (float v : src)
        sum += v;
    const Image dst = bicubic<1>(src, 7, 3, 1, 1);
    ASSERT_EQ(dst.size(), 1u);
    EXPECT_NEAR(dst[0], sum / 21, 1e-6);
}

// ---- every path keeps a constant image constant ---------------------------------

struct SizeCase {
    int sw, sh, dw, dh;
};

class ConstantImage : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ConstantImage, StaysConstantWithOneAndThreeChannels)
{
    const SizeCase c = GetParam();
    const Image mono(std::size_t(c.sw) * c.sh, 0.6f);
    for (float v : bicubic<1>(mono, c.sw, c.sh, c.dw, c.dh))
        ASSERT_NEAR(v, 0.6f, 1e-5f);
    Image colour(std::size_t(c.sw) * c.sh * 3);
    for (std::size_t i = 0; i < colour.size(); ++i)
        colour[i] = 0.1f + 0.3f * float(i % 3);
    const Image out = bicubic<3>(colour, c.sw, c.sh, c.dw, c.dh);
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i], 0.1f + 0.3f * float(i % 3), 1e-5f) << "at index " << i;
}

INSTANTIATE_TEST_SUITE_P(Paths, ConstantImage,
                         ::testing::Values(SizeCase{40, 30, 40, 30},     // same size
                                           SizeCase{40, 30, 30, 20},     // mild reduction
                                           SizeCase{64, 48, 16, 12},     // whole factor 4
                                           SizeCase{64, 47, 16, 12},     // short last block
                                           SizeCase{100, 90, 30, 27},    // summing
                                           SizeCase{100, 10, 30, 20},    // summing, bicubic
                                           SizeCase{10, 100, 25, 30},    // the other side
                                           SizeCase{20, 20, 53, 41},     // enlarging
                                           SizeCase{1, 1, 5, 5}, SizeCase{7, 3, 1, 1}));

// ---- edge sizes -------------------------------------------------------------------

TEST(RescaleEdges, EmptyTargetOrSourceDoesNothing)
{
    const Image src = randomImage(10, 10, 3, 9);
    Image dst(300, -7.0f);
    const SizeCase cases[] = {{10, 10, 0, 5}, {10, 10, 5, 0}, {10, 10, 0, 0}, {0, 10, 5, 5},
                              {10, 0, 5, 5}};
    for (const SizeCase& c : cases) {
        rescaleBicubic<float, 3>(dst.data(), c.dw, c.dh, src.data(), c.sw, c.sh, nullptr,
                                 false, -1);
        rescaleSumming<float, 3>(dst.data(), c.dw, c.dh, src.data(), c.sw, c.sh, nullptr,
                                 false, -1);
        reduceBoxed<float, 3>(dst.data(), c.dw, c.dh, src.data(), c.sw, c.sh, 2, 2, nullptr);
    }
    EXPECT_EQ(dst, Image(300, -7.0f));
}

TEST(RescaleEdges, AreaSpillNeverPassesTheLastPixel)
{
    // Every reduction of a row of up to 200 pixels: the destination is
    // followed by a guard value that must survive, and a constant row stays
    // constant (no share lost or counted twice).
    for (int sw = 1; sw <= 200; ++sw)
        for (int dw = 1; dw <= sw; ++dw) {
            const Image src(std::size_t(sw), 0.5f);
            Image dst(std::size_t(dw) + 1, -7.0f);
            rescaleSumming<float, 1>(dst.data(), dw, 1, src.data(), sw, 1, nullptr, false, -1);
            ASSERT_EQ(dst[std::size_t(dw)], -7.0f) << sw << " -> " << dw;
            for (int x = 0; x < dw; ++x)
                ASSERT_NEAR(dst[std::size_t(x)], 0.5f, 1e-6f) << sw << " -> " << dw;
        }
}

TEST(RescaleEdges, BoxedInPlaceEqualsOutOfPlace)
{
    const Image src = randomImage(101, 67, 3, 10);
    const Image separate = boxed<3>(src, 101, 67, 34, 23, 3, 3);
    Image inPlace = src;
    reduceBoxed<float, 3>(inPlace.data(), 34, 23, inPlace.data(), 101, 67, 3, 3, nullptr);
    inPlace.resize(separate.size());
    EXPECT_EQ(inPlace, separate);
}

TEST(RescaleEdges, BoxedRefusesBlocksThatMissTheDestination)
{
    const Image src = randomImage(10, 10, 1, 11);
    Image dst(100);
    EXPECT_THROW((reduceBoxed<float, 1>(dst.data(), 6, 5, src.data(), 10, 10, 2, 2, nullptr)),
                 std::invalid_argument);
    EXPECT_THROW((reduceBoxed<float, 1>(dst.data(), 5, 5, src.data(), 10, 10, 0, 2, nullptr)),
                 std::invalid_argument);
}

TEST(RescaleEdges, ClampLimitsTheOvershootOfAnEdge)
{
    Image step(20 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 20; ++x)
            step[std::size_t(y) * 20 + x] = x < 10 ? 0.0f : 1.0f;
    const Image free = bicubic<1>(step, 20, 4, 47, 4, false);
    const Image clamped = bicubic<1>(step, 20, 4, 47, 4, true);
    EXPECT_LT(*std::min_element(free.begin(), free.end()), -0.01f);
    EXPECT_GT(*std::max_element(free.begin(), free.end()), 1.01f);
    EXPECT_EQ(*std::min_element(clamped.begin(), clamped.end()), 0.0f);
    EXPECT_EQ(*std::max_element(clamped.begin(), clamped.end()), 1.0f);
}

TEST(RescaleEdges, AlphaWeightsTheColourChannels)
{
    // Two pixels, colour in channels 0 and 1, alpha in channel 2: the
    // transparent one's colour does not reach the result.
    const Image src = {0.9f, 0.9f, 0.0f, 0.2f, 0.4f, 1.0f};
    Image dst(3);
    rescaleSumming<float, 3>(dst.data(), 1, 1, src.data(), 2, 1, nullptr, false, 2);
    EXPECT_NEAR(dst[0], 0.2f, 1e-6f);
    EXPECT_NEAR(dst[1], 0.4f, 1e-6f);
    EXPECT_NEAR(dst[2], 0.5f, 1e-6f);
    // The same size through bicubic keeps opaque pixels and zeroes the
    // colour of transparent ones.
    Image same(6);
    rescaleBicubic<float, 3>(same.data(), 2, 1, src.data(), 2, 1, nullptr, false, 2);
    EXPECT_EQ(same, (Image{0.0f, 0.0f, 0.0f, 0.2f, 0.4f, 1.0f}));
}

// ---- progress ------------------------------------------------------------------

// Counts the units reported to it; optionally cancels itself after some.
class CountingProgress : public ProgressData {
public:
    void notify() override
    {
        while (waitForCancel && !isCancelled())
            std::this_thread::yield();
        advance();
        const int n = ++notified;
        if (cancelAfter > 0 && n >= cancelAfter)
            cancel();
        const double f = fraction();
        double seen = highest.load();
        while (f > seen && !highest.compare_exchange_weak(seen, f)) {
        }
    }
    std::atomic<int> notified{0};
    std::atomic<double> highest{0};
    int cancelAfter = 0;
    bool waitForCancel = false; // every row waits until another thread cancels
};

TEST(RescaleProgress, ReportsEveryRowWithinTheCallersStage)
{
    CountingProgress progress;
    progress.setStageWeight(0.5);
    const Image src = randomImage(30, 20, 3, 12);
    Image dst(60 * 50 * 3);
    rescaleBicubic<float, 3>(dst.data(), 60, 50, src.data(), 30, 20, &progress, false, -1);
    EXPECT_EQ(progress.notified.load(), 50);
    EXPECT_LE(progress.highest.load(), 0.5 + 1e-9);
    EXPECT_NEAR(progress.fraction(), 0.5, 1e-9); // the nested range closed the stage
}

TEST(RescaleProgress, ReductionAndResamplingShareTheRange)
{
    // Summing (a quarter of the range) into 334x100, then bicubic.
    CountingProgress progress;
    const Image src = randomImage(1000, 100, 3, 13);
    Image dst(300 * 200 * 3);
    rescaleBicubic<float, 3>(dst.data(), 300, 200, src.data(), 1000, 100, &progress, false, -1);
    EXPECT_EQ(progress.notified.load(), 100 + 200);
    EXPECT_NEAR(progress.fraction(), 1.0, 1e-9);
}

TEST(RescaleProgress, CancellingStopsTheRows)
{
    CountingProgress progress;
    progress.cancelAfter = 5;
    const Image src = randomImage(50, 400, 1, 14);
    Image dst(100 * 800, -7.0f);
    rescaleBicubic<float, 1>(dst.data(), 100, 800, src.data(), 50, 400, &progress, false, -1);
    // Each chunk may finish the row it was drawing when the flag was set.
    EXPECT_LT(progress.notified.load(), 5 + 17);
    EXPECT_EQ(std::count(dst.begin(), dst.end(), -7.0f) > 0, true);
}

TEST(RescaleProgress, CancelFromAnotherThread)
{
    // The rows hold still in notify until the cancel arrives from another
    // thread; then no chunk starts another row.
    CountingProgress progress;
    progress.waitForCancel = true;
    const Image src = randomImage(200, 200, 3, 15);
    Image dst(400 * 400 * 3);
    std::thread canceller([&] { progress.cancel(); });
    rescaleBicubic<float, 3>(dst.data(), 400, 400, src.data(), 200, 200, &progress, false, -1);
    canceller.join();
    EXPECT_LE(progress.notified.load(), 17);
}

TEST(ProgressRecord, StagesAndNestedRanges)
{
    CountingProgress p;
    p.setStageWeight(0.5);
    p.setStepCount(4);
    p.notify();
    p.notify();
    EXPECT_NEAR(p.fraction(), 0.25, 1e-12);
    // A nested range spans what is left of the stage.
    p.pushRange();
    p.setStageWeight(1.0);
    p.setStepCount(2);
    p.notify();
    EXPECT_NEAR(p.fraction(), 0.375, 1e-12);
    p.popRange();
    EXPECT_NEAR(p.fraction(), 0.5, 1e-12);
    // Weights never add up past the whole.
    p.setStageWeight(0.8);
    p.setStepCount(1);
    p.notify();
    EXPECT_NEAR(p.fraction(), 1.0, 1e-12);
    // Disabled, the record ignores everything but notify and cancel.
    p.setDisabled(true);
    p.setStageWeight(0.1);
    p.pushRange();
    EXPECT_NEAR(p.fraction(), 1.0, 1e-12);
}

} // namespace
