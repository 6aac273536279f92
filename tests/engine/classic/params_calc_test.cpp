// The classic engine's record from the parameter values and the frame.

#include "app/classic/classic_params.h"
#include "engine/classic/params_calc.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Norvo;

// Builds a SampledFrame of w x h whose horizontal and vertical sample ratios are
// numerator/denominator pairs. The defaults of 1/1 describe a full-resolution frame.
Detail::SampledFrame frameOf(int w, int h, int32_t xNum = 1, uint32_t xDen = 1, int32_t yNum = 1, uint32_t yDen = 1)
{
    Detail::SampledFrame f;
    f.width = w;
    f.height = h;
    f.scaleXNum = xNum;
    f.scaleXDen = xDen;
    f.scaleYNum = yNum;
    f.scaleYDen = yDen;
    return f;
}

// The defaults on a full-resolution 1920 x 1080 frame: s = 1,
// G = sqrt(1920^2 + 1080^2) / 2200.
TEST(ClassicParamsCalc, DefaultsAtFullHd)
{
    // sqrt(1920^2 + 1080^2) is about 2202.9, which over 2200 gives a size factor of 1.0013. The
    // stroke length of 40 * G and the width 2.0026 = 2 * G both follow from it.
    const ClassicEngineInput in = makeClassicParamsCalc(Classic::classicDefaults(), frameOf(1920, 1080));
    const InklineClassic_paramsCalc& p = in.params;
    const float g = std::sqrt(1920.0f * 1920.0f + 1080.0f * 1080.0f) / 2200.0f;
    EXPECT_NEAR(in.sizeFactor, 1.0013214f, 1e-6);
    EXPECT_EQ(in.sampleStep.x, 1);
    EXPECT_EQ(in.sampleStep.y, 1);
    EXPECT_FLOAT_EQ(p.hatchAngle, 45.0f);
    EXPECT_NEAR(p.toneThreshold, -0.75f, 1e-5);
    EXPECT_NEAR(p.edgeScale, 0.355f, 1e-6);
    EXPECT_NEAR(p.edgeAccuracy, 6.0f, 1e-5);
    EXPECT_NEAR(p.strokeLength, 40.0f * g, 1e-4);
    EXPECT_NEAR(p.strokeLength, 40.05f, 0.01);
    EXPECT_NEAR(p.strokeDarkness, 1.7f, 1e-5);
    EXPECT_NEAR(p.strokeWidth, 2.0026f, 1e-4);
    EXPECT_FALSE(p.colored);
    EXPECT_FLOAT_EQ(p.saturation, 10.0f);
    // The seed count is truncated before comparing because 1920 * 1080 * 0.09 in float need not
    // land exactly on 186624.
    EXPECT_EQ(std::trunc(p.seedCount), 186624.0f); // 1920 * 1080 * 0.09
    EXPECT_NEAR(p.grade, 0.8f, 1e-6);
    EXPECT_EQ(p.simplicity, 1.0f);
    EXPECT_TRUE(p.preBlur);
    EXPECT_EQ(p.blurRadius, 5); // trunc(1.41514 * 4)
    EXPECT_NEAR(p.blurSigma, 0.1502f, 1e-4);
    EXPECT_TRUE(p.postProcessing);
    EXPECT_FLOAT_EQ(p.postBlur, 21.0f);
    EXPECT_FLOAT_EQ(p.postNoise, 11.0f);
    EXPECT_NEAR(p.postContrast, 0.1f, 1e-6);
}

// Each row of the table gives a name for the trace, an edit to the defaults, the frame, and a
// check on the resulting engine input.
struct Case {
    const char* name;
    void (*change)(ClassicParamValues&);
    Detail::SampledFrame frame;
    void (*check)(const ClassicEngineInput&);
};

TEST(ClassicParamsCalc, TableOfCases)
{
    // The cases for holding values to their sliders are these: Number 100000 on a 100 x 50 frame
    // gives 5000 seeds, one a pixel, and Simplicity 1000 gives s = 4, as Simplicity 100 would.
    const Case cases[] = {
        // Simplicity 50: s = 2.5, a 1000 x 500 frame works at 400 x 200.
        {"simplicity 50", [](ClassicParamValues& v) { v.simplicity = 50; }, frameOf(1000, 500),
         [](const ClassicEngineInput& in) {
             // With s = 2.5, 1000 / 2.5 = 400 and 500 / 2.5 = 200, so the size factor is measured
             // on the working size.
             EXPECT_FLOAT_EQ(in.params.simplicity, 2.5f);
             EXPECT_NEAR(in.sizeFactor, std::sqrt(400.0f * 400.0f + 200.0f * 200.0f) / 2200.0f, 1e-6);
             EXPECT_EQ(std::trunc(in.params.seedCount), 7200.0f); // 400 * 200 * 0.09
         }},
        {"darkness 0 keeps 0.05", [](ClassicParamValues& v) { v.strokeDarkness = 0; }, frameOf(1920, 1080),
         [](const ClassicEngineInput& in) { EXPECT_FLOAT_EQ(in.params.strokeDarkness, 0.05f); }},
        // Half resolution: four times the seeds, a sample step of 2.
        {"ratios 1/2", [](ClassicParamValues&) {}, frameOf(960, 540, 1, 2, 1, 2),
         [](const ClassicEngineInput& in) {
             // 960 * 540 * 0.09 = 46656 seeds is divided by the pixel share 1/2 * 1/2, giving the
             // full-size count 186624.
             EXPECT_EQ(std::trunc(in.params.seedCount), 186624.0f);
             EXPECT_EQ(in.sampleStep.x, 2);
             EXPECT_EQ(in.sampleStep.y, 2);
         }},
        // 1 / (2/3) = 1.5 rounds away from zero.
        {"ratios 2/3", [](ClassicParamValues&) {}, frameOf(1280, 720, 2, 3, 2, 3),
         [](const ClassicEngineInput& in) {
             // The step is 1.5 rounded, so 2. The seeds are divided by (2/3)^2 = 4/9, which again
             // gives about 186624, within a tolerance of one for float error.
             EXPECT_EQ(in.sampleStep.x, 2);
             EXPECT_EQ(in.sampleStep.y, 2);
             EXPECT_NEAR(in.params.seedCount, 1280.0f * 720.0f * 0.09f / (4.0f / 9.0f), 1.0f);
         }},
        {"stroke region 50 at the widest", [](ClassicParamValues& v) { v.strokeRegion = 50; }, frameOf(1920, 1080),
         [](const ClassicEngineInput& in) { EXPECT_NEAR(in.params.strokeWidth, 5.0f * in.sizeFactor, 1e-4); }},
        {"colour and saturation", [](ClassicParamValues& v) { v.colored = true; v.saturation = 70; },
         frameOf(1920, 1080), [](const ClassicEngineInput& in) {
             EXPECT_TRUE(in.params.colored);
             EXPECT_FLOAT_EQ(in.params.saturation, 70.0f);
         }},
        // Number and Simplicity beyond their sliders are held to them.
        {"number beyond 100", [](ClassicParamValues& v) { v.number = 100000; }, frameOf(100, 50),
         [](const ClassicEngineInput& in) { EXPECT_EQ(in.params.seedCount, 5000.0f); }},
        {"simplicity beyond 100", [](ClassicParamValues& v) { v.simplicity = 1000; }, frameOf(400, 200),
         [](const ClassicEngineInput& in) { EXPECT_FLOAT_EQ(in.params.simplicity, 4.0f); }},
        // A 1/64 preview at Number 100 would ask for 4096 seeds a pixel.
        {"seeds per pixel held", [](ClassicParamValues& v) { v.number = 100; }, frameOf(60, 30, 1, 64, 1, 64),
         [](const ClassicEngineInput& in) {
             // The count stops at kSeedsPerPixelLimit for each of the 60 * 30 pixels, while the
             // vertical step still follows the 1/64 ratio.
             EXPECT_EQ(in.params.seedCount, float(kSeedsPerPixelLimit * 60 * 30));
             EXPECT_EQ(in.sampleStep.y, 64);
         }},
        {"unusable ratio counts as 1", [](ClassicParamValues&) {}, frameOf(1920, 1080, 0, 1, 1, 0),
         [](const ClassicEngineInput& in) {
             // Ratios of 0/1 and 1/0 fall back to 1/1, so the count and the step equal those of
             // the full-size defaults.
             EXPECT_EQ(std::trunc(in.params.seedCount), 186624.0f);
             EXPECT_EQ(in.sampleStep.x, 1);
         }},
        {"a frame smaller than the divisor", [](ClassicParamValues& v) { v.simplicity = 100; }, frameOf(3, 2),
         [](const ClassicEngineInput& in) {
             // With s = 4, trunc(3 / 4) and trunc(2 / 4) are 0. A 0 x 0 working size gives a size
             // factor of 0 and no seeds.
             EXPECT_EQ(in.sizeFactor, 0.0f);
             EXPECT_EQ(in.params.seedCount, 0.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row starts from fresh defaults, so one row's edits never reach the next.
        ClassicParamValues v = Classic::classicDefaults();
        c.change(v);
        c.check(makeClassicParamsCalc(v, c.frame));
    }
}

// Accepted ratios run from 1/64 to 64/1. A zero or negative numerator, a zero denominator, or a
// part beyond 64 is refused.
TEST(ClassicParamsCalc, UsableSampleRatios)
{
    EXPECT_TRUE(classicSampleRatioUsable(1, 1));
    EXPECT_TRUE(classicSampleRatioUsable(1, 64));
    EXPECT_TRUE(classicSampleRatioUsable(64, 1));
    EXPECT_FALSE(classicSampleRatioUsable(1, 65));
    EXPECT_FALSE(classicSampleRatioUsable(65, 1));
    EXPECT_FALSE(classicSampleRatioUsable(0, 1));
    EXPECT_FALSE(classicSampleRatioUsable(-1, 2));
    EXPECT_FALSE(classicSampleRatioUsable(1, 0));
}

} // namespace
