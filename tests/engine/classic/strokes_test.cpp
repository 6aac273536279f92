// The hatching strokes: the stamp profile, clipping at the borders, the
// stretch, and the passes over the seeds.

#include "engine/classic/strokes.h"
#include "tests/support/watchdog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace Norvo;
using namespace Norvo::Detail;

// A plane of width x height floats inside guard values, to catch writes
// outside it.
struct GuardedPlane {
    static constexpr int kGuard = 64;
    int width, height;
    std::vector<float> store;
    GuardedPlane(int w, int h, float value)
        : width(w), height(h), store(std::size_t(w * h + 2 * kGuard), -7.0f)
    {
        std::fill(data(), data() + w * h, value);
    }
    float* data() { return store.data() + kGuard; }
    float at(int x, int y) const { return store[kGuard + std::size_t(y * width + x)]; }
    bool guardsIntact() const
    {
        for (int i = 0; i < kGuard; ++i)
            if (store[i] != -7.0f || store[store.size() - 1 - i] != -7.0f)
                return false;
        return true;
    }
};

// A horizontal stroke of length 8 from (4, 10) to (12, 10), half-width 2,
// darkness 1: nine stamps at x = 4 .. 12, each a box of columns x-2 .. x+3
// and rows 8 .. 13. A pixel on the line takes 1 from every stamp whose box
// holds it; one row off the line (distance 1, r = 0.5) takes 0.5; two rows
// off (the half-width) nothing.
TEST(ClassicStroke, StampProfileAlongAndAcrossTheLine)
{
    GuardedPlane paper(20, 20, 255.0f), target(20, 20, 100.0f), tone(20, 20, 155.0f);
    GuardedPlane c1(20, 20, 0.0f), c2(20, 20, 0.0f);
    paintStroke(20, 20, paper.data(), target.data(), tone.data(), c1.data(), c2.data(), 2.0f, 1.0f,
                4.0f, 10.0f, 12.0f, 10.0f, 8.0f, 10.0f, -4.0f);
    const struct {
        int x, y;
        float paper;
    } cases[] = {
        {8, 10, 249.0f},  {4, 10, 252.0f},  {2, 10, 254.0f},  {1, 10, 255.0f}, {13, 10, 252.0f},
        {14, 10, 253.0f}, {15, 10, 254.0f}, {16, 10, 255.0f}, {8, 9, 252.0f},  {8, 11, 252.0f},
        {8, 8, 255.0f},   {8, 12, 255.0f},  {8, 13, 255.0f},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(paper.at(c.x, c.y), c.paper) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(tone.at(c.x, c.y), c.paper - 100.0f) << c.x << "," << c.y;
    }
    // Chroma moves toward (u, v) by the weight of every stamp.
    EXPECT_FLOAT_EQ(c1.at(8, 10), 10.0f);
    EXPECT_FLOAT_EQ(c2.at(8, 10), -4.0f);
    EXPECT_NEAR(c1.at(8, 9), 10.0f * (1.0f - std::pow(0.5f, 6.0f)), 1e-5);
    EXPECT_EQ(c1.at(8, 8), 0.0f);
    EXPECT_TRUE(paper.guardsIntact() && tone.guardsIntact() && c1.guardsIntact());
}

// Strokes of length 10 and more taper: at the middle the half-width is
// about 1.18 times the given one, near the ends about 0.29 times.
TEST(ClassicStroke, LongStrokesTaperTowardTheirEnds)
{
    GuardedPlane paper(64, 32, 255.0f);
    paintStroke(64, 32, paper.data(), nullptr, nullptr, nullptr, nullptr, 4.0f, 1.0f, 10.0f, 16.0f,
                50.0f, 16.0f, 40.0f, 0.0f, 0.0f);
    EXPECT_LT(paper.at(30, 20), 255.0f) << "4 rows off the middle: within 1.18 x 4";
    EXPECT_EQ(paper.at(30, 21), 255.0f) << "5 rows off: beyond any stamp";
    // The stamps whose boxes reach the first column are at most about 3.5
    // wide.
    EXPECT_LT(paper.at(10, 19), 255.0f) << "3 rows off at the start";
    EXPECT_EQ(paper.at(10, 20), 255.0f) << "4 rows off at the start";
    EXPECT_TRUE(paper.guardsIntact());
}

// Strokes running off every side of a 6 x 6 plane stay inside it.
TEST(ClassicStroke, StampsAreClippedToThePlane)
{
    const float lines[][4] = {{-3.0f, 1.0f, 3.0f, 1.0f},  {2.0f, -4.0f, 2.0f, 2.0f},
                              {3.0f, 4.0f, 9.0f, 4.0f},   {1.0f, 3.0f, 1.0f, 10.0f},
                              {-2.0f, -2.0f, 8.0f, 8.0f}};
    for (const auto& l : lines) {
        GuardedPlane paper(6, 6, 255.0f), target(6, 6, 0.0f), tone(6, 6, 255.0f);
        const float length = std::hypot(l[2] - l[0], l[3] - l[1]);
        paintStroke(6, 6, paper.data(), target.data(), tone.data(), nullptr, nullptr, 2.0f, 1.0f, l[0],
                    l[1], l[2], l[3], length, 0.0f, 0.0f);
        EXPECT_TRUE(paper.guardsIntact() && tone.guardsIntact()) << l[0] << "," << l[1];
        float darkest = 255.0f;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                darkest = std::min(darkest, paper.at(x, y));
        EXPECT_LT(darkest, 255.0f) << "the part inside is painted";
    }
}

TEST(ClassicStroke, FrameSizeWidthAndDarkness)
{
    // s = 2, width 1.5: a = trunc(6) = 6, b = trunc(3) = 3,
    // q(3) = 10 / 16, q(6) = 28 / 49, ratio = q(3) / (q(6) * 2).
    InklineClassic_paramsCalc p{};
    p.simplicity = 2.0f;
    p.strokeWidth = 1.5f;
    p.strokeDarkness = 1.7f;
    EXPECT_FLOAT_EQ(frameStrokeWidth(p), 3.0f);
    EXPECT_FLOAT_EQ(frameStrokeDarkness(p), 1.7f * (0.625f / ((28.0f / 49.0f) * 2.0f)));
    p.simplicity = 1.0f;
    EXPECT_FLOAT_EQ(frameStrokeDarkness(p), 1.7f);
}

// A small frame for the strokes stage: the sheet holds white paper beside
// the target `targetAt(x, y)`.
struct Sheet {
    ClassicSizes z;
    ClassicPlanes planes;
    InklineClassic_paramsCalc p{};

    template <class Target>
    Sheet(int w, int h, float s, int seeds, const Target& targetAt)
        : z(classicSizes(w, h, s)), planes(z, false, std::size_t(seeds))
    {
        for (int y = 0; y < z.hs; ++y)
            for (int x = 0; x < z.ws; ++x) {
                planes.sheet[2 * std::size_t(y * z.ws + x)] = 255.0f;
                planes.sheet[2 * std::size_t(y * z.ws + x) + 1] = targetAt(x, y);
            }
        if (planes.full)
            std::fill(planes.full, planes.full + z.framePixels(), 255.0f);
        p.toneThreshold = -0.75f;
        p.strokeLength = 6.0f;
        p.strokeDarkness = 1.7f;
        p.strokeWidth = 1.0f;
        p.simplicity = s;
    }
    float tone(int x, int y) const
    {
        const std::size_t i = std::size_t(y * z.ws + x);
        return planes.sheet[2 * i] - planes.sheet[2 * i + 1];
    }
    HatchingCounts draw(int seeds, int sampleStepY = 1)
    {
        HatchingCounts counts;
        EXPECT_TRUE(drawHatching(z, planes, seeds, p, sampleStepY, nullptr, &counts));
        return counts;
    }
};

TEST(ClassicHatching, SeedsBelowTheThresholdAreDroppedUnpainted)
{
    // Remaining tone 10 everywhere, threshold 20.
    Sheet sheet(16, 16, 1.0f, 3, [](int, int) { return 245.0f; });
    sheet.p.toneThreshold = 20.0f;
    for (int i = 0; i < 3; ++i)
        sheet.planes.seeds[i] = Seed{5 * 16 + 3 + 4 * i, 0.5f, 0.0f};
    const HatchingCounts counts = sheet.draw(3);
    EXPECT_EQ(counts.strokes, 0);
    EXPECT_EQ(counts.rounds, 1);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(sheet.tone(x, y), 10.0f);
}

TEST(ClassicHatching, PassesEndOnceEverySeedIsDarkEnough)
{
    // A black target: every seed is painted pass after pass until its
    // remaining tone is at most the threshold.
    Sheet sheet(24, 24, 1.0f, 40, [](int, int) { return 0.0f; });
    for (int i = 0; i < 40; ++i)
        sheet.planes.seeds[i] = Seed{(2 + (i * 7) % 20) * 24 + 2 + (i * 5) % 20, 0.35f, 0.35f};
    std::vector<Seed> placed(sheet.planes.seeds, sheet.planes.seeds + 40);
    const HatchingCounts counts = sheet.draw(40);
    EXPECT_GT(counts.rounds, 2);
    EXPECT_GT(counts.strokes, 40);
    for (const Seed& s : placed)
        EXPECT_LE(sheet.tone(s.index % 24, s.index / 24), sheet.p.toneThreshold) << s.index;
}

TEST(ClassicHatching, APassWhoseLightestSeedIsAtTheThresholdIsTheLast)
{
    // The one seed's remaining tone is exactly the threshold: it is painted
    // (only a lower tone drops it), and no pass follows.
    Sheet sheet(16, 16, 1.0f, 1, [](int, int) { return 200.0f; });
    sheet.p.toneThreshold = 55.0f;
    sheet.planes.seeds[0] = Seed{8 * 16 + 8, 0.5f, 0.0f};
    const HatchingCounts counts = sheet.draw(1);
    EXPECT_EQ(counts.strokes, 1);
    EXPECT_EQ(counts.rounds, 1);
    EXPECT_LT(sheet.tone(8, 8), 55.0f);
}

// Strokes too thin to reach any pixel's centre paint nothing and leave the
// tones as they are: the pass that painted nothing is the last, where the
// next would see the same tones and paint the same nothing, for ever.
TEST(ClassicHatching, APassThatPaintsNothingIsTheLast)
{
    for (const float width : {0.0f, -1.0f}) {
        SCOPED_TRACE(width);
        Sheet sheet(16, 16, 1.0f, 3, [](int, int) { return 0.0f; });
        sheet.p.strokeWidth = width;
        for (int i = 0; i < 3; ++i)
            sheet.planes.seeds[i] = Seed{(3 + 4 * i) * 16 + 5, 0.3f, 0.4f};
        HatchingCounts counts;
        Norvo::Test::withWatchdog(std::chrono::seconds(60), [&] { counts = sheet.draw(3); });
        EXPECT_EQ(counts.strokes, 3);
        EXPECT_EQ(counts.rounds, 1);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(sheet.tone(x, y), 255.0f) << x << "," << y;
    }
}

TEST(ClassicHatching, SeedsOnTheLastColumnOrRowAreDropped)
{
    Sheet sheet(16, 16, 1.0f, 2, [](int, int) { return 0.0f; });
    sheet.planes.seeds[0] = Seed{5 * 16 + 15, 0.0f, 0.5f};
    sheet.planes.seeds[1] = Seed{15 * 16 + 5, 0.5f, 0.0f};
    EXPECT_EQ(sheet.draw(2).strokes, 0);
}

TEST(ClassicHatching, AStrokeShorterThanAPixelStillSpansTheSeedsNeighbours)
{
    // Length 0: half 0, so the stroke runs from p - dir to p + dir: two
    // stamps of half-width 1 that both darken the seed by 1.7. The second
    // pass finds the seed at 1.6, below the threshold.
    Sheet sheet(16, 16, 1.0f, 1, [](int, int) { return 250.0f; });
    sheet.p.strokeLength = 0.0f;
    sheet.p.toneThreshold = 2.0f;
    sheet.planes.seeds[0] = Seed{8 * 16 + 8, 0.5f, 0.0f};
    const HatchingCounts counts = sheet.draw(1);
    EXPECT_EQ(counts.strokes, 1);
    EXPECT_EQ(counts.rounds, 2);
    EXPECT_NEAR(sheet.tone(8, 8), 5.0f - 2.0f * 1.7f, 1e-4);
    EXPECT_EQ(sheet.tone(8, 5), 5.0f) << "three rows off a stroke of half-width 1";
}

TEST(ClassicHatching, StretchStopsAtOverdarkenedPaper)
{
    // Columns from 10 on are already over-darkened (remaining tone below 0):
    // every stroke from the seed at column 4 ends at column 10, so columns
    // beyond the reach of its stamps stay as they were.
    Sheet sheet(32, 16, 1.0f, 1, [](int x, int) { return x >= 10 ? 256.0f : 100.0f; });
    sheet.p.strokeLength = 40.0f;
    sheet.planes.seeds[0] = Seed{8 * 32 + 4, 0.5f, 0.0f};
    EXPECT_GE(sheet.draw(1).strokes, 1);
    EXPECT_LT(sheet.tone(8, 8), 155.0f);
    for (int x = 13; x < 32; ++x)
        EXPECT_EQ(sheet.tone(x, 8), -1.0f) << "column " << x;
}

// With the working image half the frame, a stroke is painted into the
// frame's paper as well; with a sample step of 2 in y, the stroke of slot 0
// (the cursor then at 1) lies one frame row lower than with a step of 1.
TEST(ClassicHatching, FrameStrokesTakeTheRowOffsetOfTheSampleStep)
{
    auto frameAfter = [](int sampleStepY) {
        Sheet sheet(32, 32, 2.0f, 1, [](int, int) { return 200.0f; });
        sheet.planes.seeds[0] = Seed{8 * 16 + 6, 0.5f, 0.0f};
        EXPECT_GT(sheet.draw(1, sampleStepY).strokes, 0);
        return std::vector<float>(sheet.planes.full, sheet.planes.full + 32 * 32);
    };
    const std::vector<float> plain = frameAfter(1), shifted = frameAfter(2);
    int painted = 0;
    for (int y = 0; y < 31; ++y)
        for (int x = 0; x < 32; ++x) {
            painted += plain[y * 32 + x] < 255.0f;
            EXPECT_EQ(shifted[(y + 1) * 32 + x], plain[y * 32 + x]) << x << "," << y;
        }
    EXPECT_GT(painted, 20);
    for (int x = 0; x < 32; ++x)
        EXPECT_EQ(plain[31 * 32 + x], 255.0f);
}

} // namespace
