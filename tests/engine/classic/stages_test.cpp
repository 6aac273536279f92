// The stages before the strokes: the seed list, the stroke directions and
// the white paper.

#include "engine/classic/classic_planes.h"
#include "engine/classic/stages.h"
#include "engine/common/gradients.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace {

using namespace Norvo;
using namespace Norvo::Detail;

std::vector<int> seedIndices(const ClassicSizes& z, int count, float grade, int frameValue)
{
    std::vector<Seed> seeds(std::size_t(count), Seed{-1, 0.0f, 0.0f});
    placeSeeds(z, count, grade, frameValue, seeds.data());
    std::vector<int> out;
    for (const Seed& s : seeds)
        out.push_back(s.index);
    return out;
}

// 10 x 10 working pixels, 50 seeds, grade 0.4: seeds 0..19 stay put, the
// others move by the frame value modulo 100.
TEST(ClassicSeeds, TheGradeShareStaysAndTheRestMovesWithTheFrame)
{
    const ClassicSizes z = classicSizes(10, 10, 1.0f);
    const std::vector<int> base = seedIndices(z, 50, 0.4f, 0);
    EXPECT_EQ(seedIndices(z, 50, 0.4f, 0), base) << "the same frame value gives the same seeds";
    for (int index : base) {
        EXPECT_GE(index, 0);
        EXPECT_LT(index, 100);
    }
    for (int frameValue : {1, 37, -3, INT_MAX, INT_MIN}) {
        const std::vector<int> moved = seedIndices(z, 50, 0.4f, frameValue);
        const int shift = int(((int64_t(frameValue) % 100) + 100) % 100);
        for (int i = 0; i < 50; ++i) {
            const int expected = i < 20 ? base[i] : (base[i] + shift) % 100;
            EXPECT_EQ(moved[i], expected) << "frame " << frameValue << " seed " << i;
        }
    }
    EXPECT_EQ(seedIndices(z, 50, 1.0f, 12345), seedIndices(z, 50, 1.0f, 0)) << "grade 1: nothing moves";
}

TEST(ClassicSeeds, NoWorkingPixelsPlaceNoSeeds)
{
    const ClassicSizes z = classicSizes(3, 3, 4.0f); // 0 x 0 working pixels
    EXPECT_EQ(z.workingPixels(), 0u);
    std::vector<Seed> seeds(4, Seed{-1, 0.0f, 0.0f});
    placeSeeds(z, 4, 0.5f, 7, seeds.data());
    for (const Seed& s : seeds)
        EXPECT_EQ(s.index, -1);
}

TEST(ClassicSizes, WorkingSizeFromTheDivisor)
{
    const ClassicSizes full = classicSizes(1920, 1080, 1.0f);
    EXPECT_FALSE(full.scaled);
    EXPECT_EQ(full.ws, 1920);
    EXPECT_EQ(full.hs, 1080);
    const ClassicSizes third = classicSizes(1920, 1080, 1.5f);
    EXPECT_TRUE(third.scaled);
    EXPECT_EQ(third.ws, 1280);
    EXPECT_EQ(third.hs, 720);
    const ClassicSizes fifth = classicSizes(1000, 500, 2.5f);
    EXPECT_EQ(fifth.ws, 400);
    EXPECT_EQ(fifth.hs, 200);
}

// The hatching angle turned by 90 degrees, as a vector of length 0.5.
TEST(ClassicDirections, HatchDirectionFromTheAngle)
{
    const PointT<float> d45 = hatchDirection(45.0f);
    EXPECT_NEAR(d45.x, -0.5f * std::sqrt(0.5f), 1e-6);
    EXPECT_NEAR(d45.y, 0.5f * std::sqrt(0.5f), 1e-6);
    const PointT<float> d0 = hatchDirection(0.0f);
    EXPECT_NEAR(d0.x, 0.0f, 1e-6);
    EXPECT_NEAR(d0.y, 0.5f, 1e-6);
}

// A vertical edge through the gradients: seeds near it run along it
// (vertical), seeds in the flat parts take the hatching direction.
TEST(ClassicDirections, VerticalEdgeGivesVerticalDirections)
{
    const int ws = 32, hs = 24;
    std::vector<float> image(ws * hs), gx(ws * hs), gy(ws * hs), mag(ws * hs), s1(ws * hs), s2(ws * hs);
    for (int y = 0; y < hs; ++y)
        for (int x = 0; x < ws; ++x)
            image[y * ws + x] = x < ws / 2 ? 40.0f : 200.0f;
    MakeGrads(1.6f, ws, hs, image.data(), gx.data(), gy.data(), mag.data(), s1.data(), s2.data());
    const PointT<float> hatch = hatchDirection(45.0f);
    std::vector<Seed> seeds = {{12 * ws + ws / 2, 0, 0},     {3 * ws + ws / 2 - 1, 0, 0},
                               {20 * ws + ws / 2 + 1, 0, 0}, {12 * ws + 2, 0, 0},
                               {12 * ws + ws - 2, 0, 0}};
    seedDirections(ws, hs, mag.data(), gx.data(), gy.data(), 6.0f, hatch, seeds.data(), int(seeds.size()));
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(std::fabs(seeds[i].dx), 0.0f, 1e-4) << "seed " << i;
        EXPECT_NEAR(std::fabs(seeds[i].dy), 0.5f, 1e-4) << "seed " << i;
    }
    for (int i = 3; i < 5; ++i) {
        EXPECT_EQ(seeds[i].dx, hatch.x) << "seed " << i;
        EXPECT_EQ(seeds[i].dy, hatch.y) << "seed " << i;
    }
}

// Gradients given directly: a horizontal gradient gives (0, -0.5), a
// vertical one (0.5, 0), a diagonal one the other diagonal; a magnitude
// whose half is not above the accuracy gives the hatching direction.
TEST(ClassicDirections, DirectionRunsAcrossTheDominantGradient)
{
    const int ws = 10, hs = 10;
    const struct {
        float gx, gy, magnitude;
        float dx, dy;
    } cases[] = {
        {10.0f, 0.0f, 10.0f, 0.0f, -0.5f},
        {0.0f, 10.0f, 10.0f, 0.5f, 0.0f},
        {10.0f, 10.0f, 14.0f, 0.5f * std::sqrt(0.5f), -0.5f * std::sqrt(0.5f)},
        {10.0f, 0.0f, 2.0f, 0.25f, 0.125f}, // 0.5 * 2 is not above 1
    };
    for (const auto& c : cases) {
        std::vector<float> gx(ws * hs, c.gx), gy(ws * hs, c.gy), mag(ws * hs, c.magnitude);
        std::vector<Seed> seeds = {{55, 0, 0}, {0, 0, 0}, {99, 0, 0}};
        seedDirections(ws, hs, mag.data(), gx.data(), gy.data(), 1.0f, {0.25f, 0.125f}, seeds.data(), 3);
        for (const Seed& s : seeds) {
            EXPECT_NEAR(s.dx, c.dx, 1e-6) << c.gx << "," << c.gy << " at " << s.index;
            EXPECT_NEAR(s.dy, c.dy, 1e-6) << c.gx << "," << c.gy << " at " << s.index;
        }
    }
}

// Seeds are worked out several at a time where their windows lie inside the
// plane: a seed's direction is the same to the bit whether it is worked out
// alone or among others, inside the plane, at its borders and in its
// corners, on edges and off them.
TEST(ClassicDirections, ASeedsDirectionDoesNotDependOnTheOtherSeeds)
{
    const int ws = 37, hs = 23;
    std::vector<float> gx(ws * hs), gy(ws * hs), mag(ws * hs);
    for (int i = 0; i < ws * hs; ++i) {
        gx[i] = std::sin(0.37f * float(i)) * 30.0f;
        gy[i] = std::cos(0.11f * float(i * i % 101)) * 20.0f;
        mag[i] = float(i % 7) * 3.0f; // every seventh pixel off the edges
    }
    std::vector<Seed> together;
    for (int i = 0; i < ws * hs; i += 3)
        together.push_back({i, 0.0f, 0.0f});
    const PointT<float> hatch = hatchDirection(30.0f);
    seedDirections(ws, hs, mag.data(), gx.data(), gy.data(), 1.0f, hatch, together.data(),
                   int(together.size()));
    for (const Seed& s : together) {
        Seed alone{s.index, 0.0f, 0.0f};
        seedDirections(ws, hs, mag.data(), gx.data(), gy.data(), 1.0f, hatch, &alone, 1);
        EXPECT_EQ(s.dx, alone.dx) << "seed at " << s.index;
        EXPECT_EQ(s.dy, alone.dy) << "seed at " << s.index;
    }
}

TEST(ClassicPaper, TheSheetHoldsWhitePaperBesideTheTarget)
{
    const ClassicSizes z = classicSizes(8, 6, 2.0f);
    ClassicPlanes planes(z, false, 0);
    ASSERT_EQ(z.workingPixels(), 12u);
    for (std::size_t i = 0; i < 12; ++i)
        planes.target[i] = float(i);
    fillPaper(z, planes);
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(planes.sheet[2 * i], 255.0f);
        EXPECT_EQ(planes.sheet[2 * i + 1], float(i));
    }
    for (std::size_t i = 0; i < z.framePixels(); ++i)
        EXPECT_EQ(planes.full[i], 255.0f);
}

} // namespace
