// The tone target: its kernels, its response on flat areas and at edges.

#include "engine/classic/canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace Norvo;

// The kernels at the defaults on a 1920 x 1080 frame (edgeScale 0.355,
// G = 1.0013214): the narrow one has all its mass in the centre cell, the
// wide one spreads over three. At edgeScale 1.75 and G 2 both spread out.
// Expected cell masses from erf, times 8 and 1.25.
TEST(ClassicCanvas, KernelsAreCellMassesOfNormalDistributions)
{
    const Detail::CanvasKernels hd = Detail::canvasKernels(0.355f, 1.0013214f);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(hd.narrow[i], i == 5 ? 8.0f : 0.0f) << "tap " << i - 5;
    EXPECT_NEAR(hd.wide[5], 1.2086592f, 1e-6);
    EXPECT_NEAR(hd.wide[4], 0.0206704f, 1e-6);
    EXPECT_NEAR(hd.wide[6], 0.0206704f, 1e-6);
    EXPECT_NEAR(hd.wide[3], 0.0f, 1e-9);
    EXPECT_EQ(hd.wide[0], 0.0f);

    const Detail::CanvasKernels wide = Detail::canvasKernels(1.75f, 2.0f);
    EXPECT_NEAR(wide.narrow[5], 6.7749804f, 1e-5);
    EXPECT_NEAR(wide.narrow[4], 0.6124369f, 1e-5);
    EXPECT_NEAR(wide.narrow[3], 7.286e-5f, 1e-7);
    EXPECT_NEAR(wide.wide[5], 0.2142040f, 1e-6);
    EXPECT_NEAR(wide.wide[0], 0.0213380f, 1e-6);
    EXPECT_NEAR(wide.wide[10], 0.0213380f, 1e-6);
}

// In a flat area the kernels give V1 = 64 Y and V2 = 1.5625 Y, so the
// target is 255 ((f - 0.97545898 + 0.000176) / 0.000286)^2 with
// f = 62.4375 Y / (64 Y + 0.25), between 0 and 255.
TEST(ClassicCanvas, FlatAreaGivesTheFlatResponse)
{
    const struct {
        float y;
        float e;
    } cases[] = {{0.0f, 0.0f},      {5.0f, 0.0f},       {12.0f, 0.0f},  {13.0f, 0.3056f},
                 {20.0f, 39.4214f}, {30.0f, 96.5073f},  {50.0f, 160.2827f}, {100.0f, 218.6798f},
                 {150.0f, 240.1584f}, {225.0f, 255.0f}, {255.0f, 255.0f}};
    const int w = 24, h = 16;
    for (const auto& c : cases) {
        std::vector<float> plane(w * h, c.y), s1(w * h), s2(w * h);
        MakeCanvas(w, h, 0.355f, 1.0013214f, plane.data(), s1.data(), s2.data());
        for (int i = 0; i < w * h; ++i)
            ASSERT_NEAR(plane[i], c.e, 0.5) << "Y " << c.y << " pixel " << i;
    }
}

// A step from 60 to 120: near the edge the dark side falls below the dark
// flat target and the light side rises above the light one.
TEST(ClassicCanvas, EdgesDarkenTheDarkSideAndLightenTheLightSide)
{
    const int w = 40, h = 8;
    std::vector<float> plane(w * h), s1(w * h), s2(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            plane[y * w + x] = x < w / 2 ? 60.0f : 120.0f;
    MakeCanvas(w, h, 1.75f, 1.0f, plane.data(), s1.data(), s2.data());
    const float* row = plane.data() + 4 * w;
    EXPECT_LT(row[w / 2 - 1] + 20.0f, row[0]);
    EXPECT_GT(row[w / 2], row[w - 1] + 5.0f);
    EXPECT_EQ(row[w / 2], 255.0f);
}

// Pixels go four at a time, the last ones of a row one by one: rows that
// are flat along x give every pixel of a row the same target to the bit,
// through the dark, the steep and the white part of the curve.
TEST(ClassicCanvas, EveryPixelOfAFlatRowGetsTheSameTarget)
{
    const int w = 11, h = 40;
    std::vector<float> plane(w * h), s1(w * h), s2(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            plane[y * w + x] = float((y * 37) % 256);
    MakeCanvas(w, h, 1.75f, 1.0f, plane.data(), s1.data(), s2.data());
    bool dark = false, steep = false, white = false;
    for (int y = 0; y < h; ++y) {
        const float* row = plane.data() + y * w;
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(row[x], row[w - 1]) << "pixel " << x << " of row " << y;
        dark = dark || row[0] == 0.0f;
        white = white || row[0] == 255.0f;
        steep = steep || (row[0] > 0.0f && row[0] < 255.0f);
    }
    EXPECT_TRUE(dark && steep && white);
}

TEST(ClassicCanvas, NothingChangesWhenTheNarrowKernelIsTheWider)
{
    std::vector<float> plane(12, 77.0f), s1(12), s2(12);
    MakeCanvas(4, 3, -1.0f, 1.0f, plane.data(), s1.data(), s2.data());
    for (float v : plane)
        EXPECT_EQ(v, 77.0f);
}

} // namespace
