// The artistic engine on one thread against the drawing written out plainly
// (plain_artistic.h): single dabs against blending box by box, whole
// drawings of small frames against the formulas, byte for byte. The whole
// program runs with a thread cap of 1.

#include "plain_artistic.h"

#include "app/artistic/artistic_params.h"
#include "engine/artistic/filter_artistic.h"
#include "engine/artistic/strokes.h"
#include "kernel/jobs_pool.h"
#include "tests/support/border_scene.h"
#include "tests/support/tone_compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using namespace Norvo;

const bool kOneThread = (JobsPool::setThreadCap(1), true);

// Random dabs on a 21 x 15 canvas, reaching over every side and corner,
// small and large, light and dark.
TEST(PlainArtistic, DabsBlendAsBoxByBox)
{
    constexpr int w = 21, h = 15;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> across(-5.0f, float(w) + 4.0f), down(-5.0f, float(h) + 4.0f),
        unit(0.0f, 1.0f), radius(0.0f, 6.0f);
    std::vector<float> start(3 * w * h);
    for (float& v : start)
        v = unit(random);
    int differing = 0;
    for (int i = 0; i < 20000; ++i) {
        const float colour[3] = {unit(random), unit(random), unit(random)};
        const float x = across(random), y = i % 4 == 0 ? -2.0f * unit(random) : down(random);
        const float opacity = unit(random), r = radius(random);
        std::vector<float> fast = start, plain = start;
        Detail::drawDab(w, h, colour, fast.data(), x, y, opacity, r);
        Norvo::Test::plainDrawDab(w, h, colour, plain.data(), x, y, opacity, r);
        if (fast != plain && ++differing <= 3)
            ADD_FAILURE() << "dab at (" << x << ", " << y << "), radius " << r << " blends otherwise";
    }
    EXPECT_EQ(differing, 0);
}

struct Case {
    const char* label;
    int w, h;
    void (*apply)(ArtisticParamValues&);
    bool photo = false; // a cut of the sample picture instead of the border scene
};

const Case kCases[] = {
    {"defaults", 41, 29, [](ArtisticParamValues&) {}},
    {"simplicity 0", 37, 23, [](ArtisticParamValues& v) { v.simplicity = 0; }},
    {"simplicity 3, thin strokes", 37, 23, [](ArtisticParamValues& v) { v.simplicity = 3; v.strokeWidth = 5; }},
    {"simplicity 100, wide strokes and edges", 61, 43,
     [](ArtisticParamValues& v) { v.simplicity = 100; v.strokeWidth = 100; v.edgeWidth = 100; }},
    {"black and white, no pre-blur", 33, 25,
     [](ArtisticParamValues& v) { v.blackWhite = true; v.preBlur = false; v.simplicity = 0; }},
    {"only shuffled strokes, long", 35, 27,
     [](ArtisticParamValues& v) { v.grade = 100; v.maxStrokeLength = 150; v.accuracy = 100; }},
    {"only candidate strokes", 35, 27, [](ArtisticParamValues& v) { v.grade = 0; v.simplicity = 20; }},
    {"every pixel an edge", 29, 21,
     [](ArtisticParamValues& v) { v.edgeLevel = 0; v.edgeStrokeCount = 100; v.edgeAccuracy = 100; }},
    {"strong contrast, much noise", 31, 23,
     [](ArtisticParamValues& v) { v.postContrast = 100; v.postNoise = 50; v.postBlur = 5; }},
    {"the sample picture", 63, 41, [](ArtisticParamValues& v) { v.simplicity = 0; }, true},
    {"no working pixel", 1, 3, [](ArtisticParamValues&) {}},
    {"one pixel", 1, 1, [](ArtisticParamValues& v) { v.simplicity = 0; }},
};

// The engine's record for a small frame drawn as a 1920 x 1080 frame would
// be (the lengths of a frame of that size, in its working pixels), with no
// more strokes than a few for each working pixel of the small frame.
InklineArtistic_paramsCalc recordFor(const Case& c, const ArtisticParamValues& values)
{
    Detail::SampledFrame nominal;
    nominal.width = 1920;
    nominal.height = 1080;
    InklineArtistic_paramsCalc p = makeArtisticParamsCalc(values, nominal);
    const float s = p.simplicity;
    const int pixels = int(float(c.w) / s) * int(float(c.h) / s);
    p.strokeCount = std::min(p.strokeCount, 2 * pixels);
    p.edgeStrokeCount = std::min(p.edgeStrokeCount, pixels / 2);
    return p;
}

TEST(PlainArtistic, DrawingsMatchTheFormulasByteForByte)
{
    ASSERT_TRUE(kOneThread);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        ArtisticParamValues values = Artistic::artisticDefaults();
        c.apply(values);
        const InklineArtistic_paramsCalc p = recordFor(c, values);
        const std::vector<unsigned char> source =
            Norvo::Test::sourceFrame(c.w, c.h, c.photo ? LINECAST_SAMPLE_PICTURE : nullptr);
        std::vector<unsigned char> fast(source.size(), 0x5A), plain(source.size(), 0xA5);
        ArtisticReport report;
        ASSERT_TRUE(FilterArtistic({c.w, c.h}, source.data(), 4 * c.w, fast.data(), 4 * c.w, 0, p, nullptr, &report));
        Norvo::Test::plainFilterArtistic(c.w, c.h, source.data(), plain.data(), p);
        EXPECT_EQ(Norvo::Test::differingBytes(fast.data(), plain.data(), fast.size()), 0) << "bytes of " << fast.size() << "; strokes " << report.edgeStrokes << " + "
                                << report.shuffledStrokes << " + " << report.candidateStrokes;
        if (c.w * c.h > 100) {
            EXPECT_GT(report.edgeStrokes + report.shuffledStrokes + report.candidateStrokes, 0)
                << "a case that draws nothing compares nothing";
        }
    }
}

} // namespace
