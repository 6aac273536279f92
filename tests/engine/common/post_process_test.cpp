// The post-processing both engines end with, pinned to its formulas: the
// contrast curve at both ends of its range and between, the colour dodge of
// the source against its (noisy) blur, and no noise leaving the drawing's
// tone as it is. A blur radius beyond the frame's sides makes the blur the
// source itself, so what each pixel gets follows from its own bytes and
// noise values alone.

#include "engine/common/noise_table.h"
#include "engine/common/post_process.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using namespace Norvo;
using Detail::PostProcessSettings;

// 19 x 14 pixels: rows of four pixels at a time and of a few left over.
constexpr int kW = 19, kH = 14;
constexpr float kWholeFrame = 50.0f; // a blur radius beyond both sides

struct Frames {
    std::vector<unsigned char> source, drawing;
};

// Random source colours; a drawing that holds every byte value in each of
// its channels; alphas that differ.
Frames frames()
{
    std::mt19937 random(3);
    Frames f{std::vector<unsigned char>(4 * kW * kH), std::vector<unsigned char>(4 * kW * kH)};
    for (int i = 0; i < kW * kH; ++i)
        for (int c = 0; c < 4; ++c) {
            f.source[std::size_t(4 * i + c)] = static_cast<unsigned char>(random());
            f.drawing[std::size_t(4 * i + c)] = static_cast<unsigned char>(c == 0 ? 255 - i : (i + 60 * c) % 256);
        }
    return f;
}

std::vector<unsigned char> postProcessed(const Frames& f, const PostProcessSettings& settings)
{
    std::vector<unsigned char> out = f.drawing;
    Detail::postProcess(kW, kH, settings, f.source.data(), 4 * kW, out.data(), 4 * kW, nullptr);
    return out;
}

TEST(PostProcess, ContrastAtBothEndsOfItsRangeAndBetween)
{
    const Frames f = frames();
    const struct {
        float contrast;
        int (*curve)(int);
    } cases[] = {
        {0.0f, [](int v) { return v; }},                        // lo 0, hi 255, gain 1
        {1.0f, [](int v) { return v >= 128 ? 255 : 0; }},       // lo = hi = 127.5
        {0.5f, [](int v) {                                      // lo 63.75, hi 191.25, gain 2
             return v <= 63 ? 0 : v >= 192 ? 255 : int((float(v) - 63.75f) * 2.0f);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contrast);
        const std::vector<unsigned char> out = postProcessed(f, {kWholeFrame, 0.15f, 0.0f, c.contrast});
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(int(out[i]), i % 4 == 0 ? int(f.drawing[i]) : c.curve(f.drawing[i])) << "byte " << i;
    }
}

// With noise, the blur a channel is divided by is the source plus the noise
// of that pixel and channel (values 3i to 3i + 2 of the table): a blur no
// lighter than the source leaves the channel's ratio at 255, a lighter one
// darkens by source / blur. The drawing takes the mean of the three ratios.
TEST(PostProcess, TheDrawingIsDarkenedWhereTheNoisyBlurIsLighterThanTheSource)
{
    const Frames f = frames();
    const float amplitude = 20.0f;
    const std::vector<unsigned char> out = postProcessed(f, {kWholeFrame, 0.15f, amplitude, 0.0f});
    const float* noise = NoiseTable::instance().data();
    ASSERT_GE(NoiseTable::instance().size(), std::uint64_t(3 * kW * kH));
    int kept = 0, darkened = 0;
    for (int i = 0; i < kW * kH; ++i) {
        float ratio[3];
        bool lighter = false;
        for (int k = 0; k < 3; ++k) {
            const float s = f.source[std::size_t(4 * i + 1 + k)];
            const float blur = std::fmin(std::fmax(s + amplitude * noise[3 * i + k], 0.0f), 255.0f);
            ratio[k] = blur > s ? s / blur * 255.0f : 255.0f;
            lighter = lighter || blur > s;
        }
        const float tone = (ratio[0] + ratio[1] + ratio[2]) / 3.0f;
        for (int k = 1; k < 4; ++k) {
            const std::size_t b = std::size_t(4 * i + k);
            ASSERT_EQ(int(out[b]), int(tone * float(f.drawing[b]) / 255.0f)) << "pixel " << i << ", byte " << k;
            if (!lighter) {
                ASSERT_EQ(out[b], f.drawing[b]) << "pixel " << i << ": no blur lighter than the source";
            }
        }
        kept += !lighter;
        darkened += lighter;
    }
    EXPECT_GT(kept, 0);
    EXPECT_GT(darkened, 0);
}

TEST(PostProcess, NoNoiseLeavesTheDrawingsToneAndTheNoiseTableAsTheyAre)
{
    const Frames f = frames();
    const std::uint64_t drawn = NoiseTable::instance().size();
    for (const float noise : {0.0f, -5.0f}) {
        SCOPED_TRACE(noise);
        EXPECT_EQ(postProcessed(f, {kWholeFrame, 0.15f, noise, 0.0f}), f.drawing);
    }
    EXPECT_EQ(NoiseTable::instance().size(), drawn);
}

} // namespace
