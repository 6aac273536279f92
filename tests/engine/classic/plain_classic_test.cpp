// The classic engine on one thread against the drawing written out plainly
// (plain_classic.h): single strokes against stamping box by box, whole
// drawings of small frames against the formulas, byte for byte. The whole
// program runs with a thread cap of 1.

#include "plain_classic.h"

#include "app/classic/classic_params.h"
#include "engine/classic/filter_classic.h"
#include "engine/classic/strokes.h"
#include "kernel/jobs_pool.h"
#include "tests/support/border_scene.h"
#include "tests/support/tone_compare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace Norvo;

const bool kOneThread = (JobsPool::setThreadCap(1), true);

// Random strokes on a 23 x 17 plane, running off every side and corner,
// thin and wide, short and long (tapered), with and without the tone and
// chroma planes, each painted on fresh planes by both.
TEST(PlainClassic, StrokesPaintAsStampedBoxByBox)
{
    constexpr int w = 23, h = 17;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> across(-4.0f, float(w) + 3.0f), down(-4.0f, float(h) + 3.0f),
        value(-40.0f, 255.0f), halfWidth(0.05f, 5.0f), darkness(0.05f, 10.0f), unit(0.0f, 1.0f);
    // Paper, target, tone (the paper less the target, as a stroke keeps it),
    // and two chroma planes.
    constexpr std::size_t n = std::size_t(w * h);
    std::vector<float> start(5 * n);
    for (float& v : start)
        v = value(random);
    for (std::size_t i = 0; i < n; ++i)
        start[2 * n + i] = start[i] - start[n + i];
    int differing = 0, strokes = 0;
    for (int i = 0; i < 20000; ++i) {
        float x1 = across(random), y1 = down(random), x2 = across(random), y2 = down(random);
        if (i % 4 == 0) { // near the top edge, where boxes of centres above the plane reach down
            y1 = -2.5f * unit(random);
            y2 = -2.5f * unit(random) + 2.0f * unit(random);
        }
        const float length = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
        if (length == 0.0f)
            continue;
        const float width = halfWidth(random), dark = darkness(random), u = value(random), v = value(random);
        const bool tone = i % 3 != 0, chroma = i % 2 == 0;
        std::vector<float> fast = start, plain = start;
        const auto paint = [&](std::vector<float>& planes, auto painter) {
            float* p = planes.data();
            painter(w, h, p, p + n, tone ? p + 2 * n : nullptr, chroma ? p + 3 * n : nullptr,
                    chroma ? p + 4 * n : nullptr, width, dark, x1, y1, x2, y2, length, u, v);
        };
        paint(fast, &Detail::paintStroke);
        paint(plain, &Norvo::Test::plainPaintStroke);
        ++strokes;
        if (fast != plain && ++differing <= 3)
            ADD_FAILURE() << "stroke (" << x1 << ", " << y1 << ") - (" << x2 << ", " << y2 << "), half-width "
                          << width << " paints otherwise";
    }
    EXPECT_EQ(differing, 0) << "of " << strokes << " strokes";
}

struct Case {
    const char* label;
    int w, h;
    void (*apply)(ClassicParamValues&);
    int sampleStepY = 1;
    int frameValue = 0;
    bool photo = false; // a cut of the sample picture instead of the border scene
};

const Case kCases[] = {
    {"defaults", 41, 29, [](ClassicParamValues&) {}},
    {"simplicity 3, thin strokes", 41, 29, [](ClassicParamValues& v) { v.simplicity = 3; v.strokeRegion = 3; }},
    {"thin strokes running off the top, simplicity 3", 61, 43,
     [](ClassicParamValues& v) { v.simplicity = 3; v.strokeRegion = 3; v.hatchAngle = 10; v.postProcessing = false; }},
    {"thin strokes running off the top, simplicity 0", 39, 27,
     [](ClassicParamValues& v) { v.strokeRegion = 2; v.hatchAngle = 170; v.postProcessing = false; }},
    {"thinnest strokes", 37, 23, [](ClassicParamValues& v) { v.strokeRegion = 1; v.lightness = 40; }},
    {"wide strokes", 37, 23, [](ClassicParamValues& v) { v.strokeRegion = 50; v.lightness = 60; }},
    {"every pixel a seed, long strokes", 29, 19,
     [](ClassicParamValues& v) { v.number = 100; v.maxStrokeLength = 100; v.lightness = 50; }},
    {"colour at simplicity 50", 45, 31,
     [](ClassicParamValues& v) { v.colored = true; v.saturation = 100; v.simplicity = 50; }},
    {"simplicity 100, half-resolution rows, moving seeds", 47, 33,
     [](ClassicParamValues& v) { v.simplicity = 100; v.grade = 50; v.strokeRegion = 30; }, 2, 7},
    {"lightest strokes", 31, 21, [](ClassicParamValues& v) { v.strokeDarkness = 0; }},
    {"darkest strokes, no pre-blur, every seed on its edge", 33, 25,
     [](ClassicParamValues& v) {
         v.strokeDarkness = 100; v.preBlur = false; v.edgeAccuracy = 0; v.edgeThickness = 100;
     }},
    {"colour at full size, strong contrast", 35, 27,
     [](ClassicParamValues& v) { v.colored = true; v.postContrast = 100; v.postNoise = 50; }},
    {"the sample picture", 63, 41, [](ClassicParamValues& v) { v.simplicity = 3; }, 1, 0, true},
    {"one pixel", 1, 1, [](ClassicParamValues&) {}},
    {"two by three", 2, 3, [](ClassicParamValues& v) { v.number = 100; }},
    {"one row", 19, 1, [](ClassicParamValues& v) { v.number = 100; }},
};

// The engine's record for a small frame drawn as a 1920 x 1080 frame
// would be (the lengths of a frame of that size, in its working pixels),
// with the seeds of the small frame.
ClassicEngineInput recordFor(const Case& c, const ClassicParamValues& values)
{
    Detail::SampledFrame nominal;
    nominal.width = 1920;
    nominal.height = 1080;
    nominal.scaleYDen = uint32_t(c.sampleStepY);
    Detail::SampledFrame small = nominal;
    small.width = c.w;
    small.height = c.h;
    ClassicEngineInput in = makeClassicParamsCalc(values, nominal);
    in.params.seedCount = makeClassicParamsCalc(values, small).params.seedCount;
    return in;
}

TEST(PlainClassic, DrawingsMatchTheFormulasByteForByte)
{
    ASSERT_TRUE(kOneThread);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        ClassicParamValues values = Classic::classicDefaults();
        c.apply(values);
        const ClassicEngineInput in = recordFor(c, values);
        ASSERT_EQ(in.sampleStep.y, c.sampleStepY);
        const std::vector<unsigned char> source =
            Norvo::Test::sourceFrame(c.w, c.h, c.photo ? LINECAST_SAMPLE_PICTURE : nullptr);
        std::vector<unsigned char> fast(source.size(), 0x5A), plain(source.size(), 0xA5);
        ClassicReport report;
        ASSERT_TRUE(FilterClassic({c.w, c.h}, c.frameValue, source.data(), 4 * c.w, fast.data(), 4 * c.w, 0,
                                  in.params, in.sizeFactor, in.sampleStep, nullptr, &report));
        Norvo::Test::plainFilterClassic(c.w, c.h, c.frameValue, source.data(), plain.data(), in.params, in.sizeFactor,
                                 in.sampleStep);
        EXPECT_EQ(Norvo::Test::differingBytes(fast.data(), plain.data(), fast.size()), 0) << "bytes of " << fast.size() << "; " << report.strokes << " strokes";
        if (c.w * c.h > 100) {
            EXPECT_GT(report.strokes, 0) << "a case that draws nothing compares nothing";
        }
    }
}

} // namespace
