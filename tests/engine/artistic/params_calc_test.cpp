// The engine record derived from the parameter values and the frame: the values the
// drawing has always had, at full and preview resolution and at 4K.

#include "app/artistic/artistic_params.h"
#include "engine/artistic/params_calc.h"
#include "engine/common/geometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

namespace {

using Norvo::Detail::SampledFrame;
using Norvo::ArtisticParamValues;
using Norvo::InklineArtistic_paramsCalc;
using Norvo::makeArtisticParamsCalc;

// Builds a SampledFrame with the same scale ratio on both axes. The default 1/1 is full
// resolution, so frame(960, 540, 1, 2) stands for a 1920x1080 frame drawn at half resolution.
SampledFrame frame(int w, int h, int num = 1, unsigned den = 1)
{
    SampledFrame f;
    f.width = w;
    f.height = h;
    f.scaleXNum = f.scaleYNum = num;
    f.scaleXDen = f.scaleYDen = den;
    return f;
}

// One expected record. The integer fields are compared exactly and the float fields within a
// tolerance; s is the expected p.simplicity, not the slider.
struct RecordCase {
    const char* name;
    SampledFrame frame;
    int simplicity;
    int transRadius, transThreshold, strokeCount, edgeStrokeCount, preBlurRadius;
    float strokeStep, maxStrokeLength, strokeWidth, edgeWidth, blurEpsilon, s;
};

// The 4K row doubles the 1080p counts (10013 to 20026) and lengths (40.05 to 80.11). The expected
// s values 1.0, 2.5 and (below) 4.0 for Simplicity 0, 50 and 100 lie on one straight line.
TEST(ArtisticRecord, DefaultsPerFrame)
{
    const RecordCase cases[] = {
        {"1080p", frame(1920, 1080), 50, 1, 20, 10013, 2603, 2,
         0.8067044f, 40.05286f, 1.001321f, 1.201586f, 2.403171f, 2.5f},
        // The same frame at half resolution: the counts and the step keep the
        // full-resolution look, the lengths halve.
        {"1080p at half resolution", frame(960, 540, 1, 2), 50, 1, 20, 10013, 2603, 1,
         0.8067044f, 20.02643f, 0.5006607f, 0.6007928f, 1.201586f, 2.5f},
        {"1080p at Simplicity 0", frame(1920, 1080), 0, 3, 50, 25033, 6508, 4,
         1.152761f, 100.1321f, 2.503304f, 3.003964f, 6.007929f, 1.0f},
        {"4K", frame(3840, 2160), 50, 2, 40, 20026, 5206, 3,
         1.037409f, 80.10571f, 2.002643f, 2.403171f, 4.806343f, 2.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only simplicity differs from the defaults, so every other expected value here follows
        // from the default sliders.
        ArtisticParamValues settings = Norvo::Artistic::artisticDefaults();
        settings.simplicity = c.simplicity;
        const InklineArtistic_paramsCalc p = makeArtisticParamsCalc(settings, c.frame);
        EXPECT_EQ(p.transRadius, c.transRadius);
        EXPECT_EQ(p.transThreshold, c.transThreshold);
        EXPECT_EQ(p.strokeCount, c.strokeCount);
        EXPECT_EQ(p.edgeStrokeCount, c.edgeStrokeCount);
        EXPECT_EQ(p.preBlurRadius, c.preBlurRadius);
        // maxStrokeLength gets a looser tolerance because values near 40 to 100 have a float
        // spacing larger than 2e-6.
        EXPECT_NEAR(p.strokeStep, c.strokeStep, 2e-6);
        EXPECT_NEAR(p.maxStrokeLength, c.maxStrokeLength, 1e-4);
        EXPECT_NEAR(p.strokeWidth, c.strokeWidth, 2e-6);
        EXPECT_NEAR(p.edgeWidth, c.edgeWidth, 2e-6);
        EXPECT_NEAR(p.blurEpsilon, c.blurEpsilon, 2e-6);
        // Exact comparison: 1.0 and 2.5 are exactly representable in float.
        EXPECT_EQ(p.simplicity, c.s);
    }
}

// Each slider gets a distinct value, so a factor applied to the wrong field shows up as a
// mismatch.
TEST(ArtisticRecord, FixedFieldsAndFactors)
{
    ArtisticParamValues settings = Norvo::Artistic::artisticDefaults();
    settings.accuracy = 40;
    settings.edgeAccuracy = 60;
    settings.strokeLightness = 25;
    settings.edgeLightness = 80;
    settings.angle = 90;
    settings.edgeLevel = 20;
    settings.grade = 30;
    settings.postBlur = 12;
    settings.postNoise = 7;
    settings.postContrast = 50;
    settings.blackWhite = true;
    settings.preBlur = false;
    settings.postProcessing = false;
    const InklineArtistic_paramsCalc p = makeArtisticParamsCalc(settings, frame(1920, 1080));

    // Copies the float's bits with memcpy, so p.angle must equal the single-precision product of
    // 90 and the per-degree factor bit for bit.
    auto bits = [](float f) {
        uint32_t b;
        std::memcpy(&b, &f, sizeof b);
        return b;
    };
    EXPECT_EQ(p.candidateCount, 25);
    EXPECT_EQ(p.minStrokeLength, 0.0f);
    EXPECT_EQ(bits(p.edgeInertia), 0x3CA3D70Au);
    EXPECT_EQ(p.angleSpread, 0.25f);
    EXPECT_EQ(bits(p.angle), bits(90.0f * 0.017453292f));
    // Percentage sliders are divided by 100 and then scaled. For example, accuracy 40 gives 0.4 ×
    // 0.025, and the lightness sliders are inverted: strokeLightness 25 gives 0.75 and
    // edgeLightness 80 gives 0.2.
    EXPECT_EQ(p.accuracy, 0.4f * 0.025f);
    EXPECT_EQ(p.edgeAccuracy, 0.6f * 0.05f);
    EXPECT_EQ(p.strokeLightness, 0.75f);
    EXPECT_EQ(p.edgeLightness, 1.0f - 0.8f);
    EXPECT_EQ(p.edgeLevel, 0.2f * 0.5f);
    EXPECT_EQ(p.grade, 0.3f);
    // postBlur and postNoise pass through unscaled, unlike the percentage sliders.
    EXPECT_EQ(p.postBlur, 12.0f);
    EXPECT_EQ(p.postNoise, 7.0f);
    EXPECT_EQ(p.postContrast, 0.5f);
    EXPECT_TRUE(p.blackWhite);
    EXPECT_FALSE(p.preBlur);
    EXPECT_FALSE(p.postProcessing);
}

// value / 100 × 50000 is truncated in single precision: for some values the
// float product lies on the other side of an integer than the exact one, and
// the counts differ by one from a double-precision derivation.
TEST(ArtisticRecord, StrokeCountsTruncateInSinglePrecision)
{
    // One slider value feeds both counts, so both must truncate to the same expected number.
    struct Case {
        int width, height, simplicity, slider, strokes;
    } const cases[] = {
        {1920, 1080, 50, 53, 10613}, // double precision: 10614
        {1920, 1080, 50, 57, 11415}, // 11414
        {1920, 1080, 50, 65, 13016}, // 13017
        {3840, 2160, 0, 29, 29038},  // 29036
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slider);
        ArtisticParamValues settings = Norvo::Artistic::artisticDefaults();
        settings.simplicity = c.simplicity;
        settings.strokeCount = c.slider;
        settings.edgeStrokeCount = c.slider;
        const InklineArtistic_paramsCalc p = makeArtisticParamsCalc(settings, frame(c.width, c.height));
        EXPECT_EQ(p.strokeCount, c.strokes);
        EXPECT_EQ(p.edgeStrokeCount, c.strokes);
    }
}

// The working size is the frame size divided by s and truncated. 1920/2.5 gives 768, 1920/4 gives
// 480, and 2x500 at 2.5 gives 0x200, so one side can be empty while the other is not.
TEST(ArtisticRecord, WorkingSize)
{
    struct Case {
        int w, h, simplicity, ws, hs;
    } const cases[] = {
        {1920, 1080, 50, 768, 432}, {1920, 1080, 0, 1920, 1080}, {1920, 1080, 100, 480, 270},
        {1, 1, 50, 0, 0},           {2, 500, 50, 0, 200},        {3, 3, 100, 0, 0},
    };
    for (const auto& c : cases) {
        ArtisticParamValues settings = Norvo::Artistic::artisticDefaults();
        settings.simplicity = c.simplicity;
        const InklineArtistic_paramsCalc p = makeArtisticParamsCalc(settings, frame(c.w, c.h));
        // The size comes from the record's s, not from the slider.
        const auto [ws, hs] = Norvo::Detail::workingSize(c.w, c.h, p.simplicity);
        EXPECT_EQ(ws, c.ws) << c.w << "x" << c.h << " at " << c.simplicity;
        EXPECT_EQ(hs, c.hs) << c.w << "x" << c.h << " at " << c.simplicity;
    }
}

// Values no plug-in sends: the record stays usable.
TEST(ArtisticRecord, OutOfRangeInputs)
{
    ArtisticParamValues settings = Norvo::Artistic::artisticDefaults();
    settings.simplicity = -40; // taken as 0: never a working image larger than the frame
    // A slider of -40 yields the same s as Simplicity 0.
    EXPECT_EQ(makeArtisticParamsCalc(settings, frame(640, 480)).simplicity, 1.0f);
    settings.simplicity = 400; // taken as 100
    EXPECT_EQ(makeArtisticParamsCalc(settings, frame(640, 480)).simplicity, 4.0f);

    // A ratio that is not positive counts as full resolution.
    ArtisticParamValues defaults = Norvo::Artistic::artisticDefaults();
    const auto full = makeArtisticParamsCalc(defaults, frame(1920, 1080));
    // A zero or negative numerator must give exactly the full-resolution counts and lengths.
    for (int num : {0, -1}) {
        const auto p = makeArtisticParamsCalc(defaults, frame(1920, 1080, num, 1));
        EXPECT_EQ(p.strokeCount, full.strokeCount);
        EXPECT_EQ(p.maxStrokeLength, full.maxStrokeLength);
    }
    // A zero denominator also falls back to full resolution.
    EXPECT_EQ(makeArtisticParamsCalc(defaults, frame(1920, 1080, 1, 0)).strokeCount, full.strokeCount);

    // A tiny ratio makes J huge: the counts saturate instead of overflowing.
    const auto huge = makeArtisticParamsCalc(defaults, frame(1920, 1080, 1, 4000000000u));
    // Both integer fields clamp to INT_MAX, and the float length stays finite instead of becoming
    // infinity.
    EXPECT_EQ(huge.strokeCount, INT_MAX);
    EXPECT_EQ(huge.transRadius, INT_MAX);
    EXPECT_TRUE(std::isfinite(huge.maxStrokeLength));
}

// truncToInt truncates toward zero, clamps out-of-range values to INT_MIN or INT_MAX, and maps NaN
// to 0.
TEST(ArtisticRecord, TruncationSaturates)
{
    using Norvo::Detail::truncToInt;
    EXPECT_EQ(truncToInt(2.9), 2);
    EXPECT_EQ(truncToInt(-2.9), -2);
    EXPECT_EQ(truncToInt(1e20), INT_MAX);
    EXPECT_EQ(truncToInt(-1e20), INT_MIN);
    EXPECT_EQ(truncToInt(std::nan("")), 0);
}

} // namespace
