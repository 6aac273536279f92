// The classic engine's colour conversions: the YUV split and its inverse in
// the colour output, HSV and the saturation boost, and the rounding of the
// grey and colour output.

#include "engine/classic/colour.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using namespace Norvo;
using Rgb = std::array<int, 3>;

// RGB -> YUV with RGBintoYUV (in place, as the engine calls it) -> the
// colour output without boost.
TEST(ClassicColour, YuvRoundTripGivesTheColourBack)
{
    const std::vector<Rgb> colours = {{0, 0, 0},     {255, 255, 255}, {255, 0, 0},  {0, 255, 0},
                                      {0, 0, 255},   {12, 200, 99},   {128, 64, 32}, {1, 254, 128},
                                      {200, 100, 100}};
    const int n = int(colours.size());
    std::vector<float> r(n), g(n), b(n);
    for (int i = 0; i < n; ++i) {
        r[i] = float(colours[i][0]);
        g[i] = float(colours[i][1]);
        b[i] = float(colours[i][2]);
    }
    RGBintoYUV(n, 1, r.data(), g.data(), b.data(), r.data(), g.data(), b.data());
    for (int i = 0; i < n; ++i) {
        unsigned char out[3];
        Detail::colourFromPaper(r[i], g[i], b[i], 0.0f, out);
        EXPECT_EQ((Rgb{out[0], out[1], out[2]}), colours[i]) << "colour " << i;
    }
}

TEST(ClassicColour, GreyHasNoChromaAndItsLuminance)
{
    std::vector<float> r{100.0f}, g{100.0f}, b{100.0f}, y(1), u(1), v(1);
    RGBintoYUV(1, 1, r.data(), g.data(), b.data(), y.data(), u.data(), v.data());
    EXPECT_NEAR(y[0], 100.0f, 1e-4);
    EXPECT_NEAR(u[0], 0.0f, 1e-4);
    EXPECT_NEAR(v[0], 0.0f, 1e-4);
}

struct HsvCase {
    Rgb rgb;
    float hue, sat, val;
    Rgb back; // hsvToRgb of the result: channels are truncated
};

TEST(ClassicColour, HsvOfColoursAndBack)
{
    const HsvCase cases[] = {
        {{255, 0, 0}, 0.0f, 100.0f, 100.0f, {255, 0, 0}},
        {{0, 0, 255}, 240.0f, 100.0f, 100.0f, {0, 0, 255}},
        {{128, 128, 128}, 0.0f, 0.0f, 50.196079f, {128, 128, 128}},
        {{200, 100, 100}, 0.0f, 50.0f, 78.431374f, {200, 100, 100}},
        {{12, 200, 99}, 147.76596f, 94.0f, 78.431374f, {12, 200, 99}},
        // Two channels at the maximum: green's formula over red's, blue's
        // over the others'.
        {{255, 255, 0}, 60.0f, 100.0f, 100.0f, {255, 255, 0}},
        {{0, 255, 255}, 180.0f, 100.0f, 100.0f, {0, 255, 255}},
        {{255, 0, 255}, 300.0f, 100.0f, 100.0f, {255, 0, 255}},
        // A negative hue turned by 360; truncation loses the last bit of blue.
        {{255, 0, 128}, 329.88235f, 100.0f, 100.0f, {255, 0, 127}},
    };
    for (const HsvCase& c : cases) {
        float hue, sat, val;
        rgbToHsv(c.rgb[0], c.rgb[1], c.rgb[2], &hue, &sat, &val);
        EXPECT_NEAR(hue, c.hue, 1e-4) << c.rgb[0] << "," << c.rgb[1] << "," << c.rgb[2];
        EXPECT_NEAR(sat, c.sat, 1e-4);
        EXPECT_NEAR(val, c.val, 1e-4);
        Rgb back;
        hsvToRgb(&back[0], &back[1], &back[2], hue, sat, val);
        EXPECT_EQ(back, c.back);
    }
}

// The colour output of (200, 100, 100) (saturation 50) with a boost:
// 50 + 50 * (boost * 0.0002 * 50).
TEST(ClassicColour, SaturationBoostRaisesTheSaturationOfTheOutput)
{
    std::vector<float> r{200.0f}, g{100.0f}, b{100.0f};
    RGBintoYUV(1, 1, r.data(), g.data(), b.data(), r.data(), g.data(), b.data());
    const struct {
        float boost;
        Rgb out;
    } cases[] = {
        {0.0f, {200, 100, 100}},  // unchanged
        {10.0f, {200, 90, 90}},   // saturation 55
        {100.0f, {200, 0, 0}},    // 50 + 50 * 1, at most 100
        {-5.0f, {200, 100, 100}}, // not above 0: no boost
    };
    for (const auto& c : cases) {
        unsigned char out[3];
        Detail::colourFromPaper(r[0], g[0], b[0], c.boost, out);
        EXPECT_EQ((Rgb{out[0], out[1], out[2]}), c.out) << "boost " << c.boost;
    }
}

// Grey output truncates, colour output rounds; both hold within 0..255.
TEST(ClassicColour, OutputRounding)
{
    const struct {
        float paper;
        int grey;
        int colour;
    } cases[] = {
        {254.9f, 254, 255}, {254.4f, 254, 254}, {0.5f, 0, 1},   {0.49f, 0, 0}, {-30.0f, 0, 0},
        {300.0f, 255, 255}, {255.0f, 255, 255}, {127.5f, 127, 128},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Detail::truncToByte(c.paper), c.grey) << c.paper;
        unsigned char out[3];
        Detail::colourFromPaper(c.paper, 0.0f, 0.0f, 0.0f, out);
        EXPECT_EQ(int(out[0]), c.colour) << c.paper;
        EXPECT_EQ(int(out[1]), c.colour) << c.paper;
        EXPECT_EQ(int(out[2]), c.colour) << c.paper;
    }
}

} // namespace
