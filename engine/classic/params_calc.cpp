/*
 * Turns slider values and a sampled frame's size and sample ratios into the engine's input record,
 * and turns a render request's time into a frame value. makeClassicParamsCalc first finds the
 * simplicity divisor and the working size. It then derives G from the working diagonal and scales
 * each length parameter by G. The sample ratios enter through the seed count and the sample step.
 */
#include "engine/classic/params_calc.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Norvo {

namespace {

float percent(int value) { return float(value) / 100.0f; }

double ratio(int32_t numerator, uint32_t denominator)
{
    // Unusable ratios count as 1, so a zero denominator is never divided by and the sample step
    // stays finite.
    return classicSampleRatioUsable(numerator, denominator) ? double(numerator) / double(denominator) : 1.0;
}

} // namespace

bool classicSampleRatioUsable(int32_t numerator, uint32_t denominator)
{
    if (numerator <= 0 || denominator == 0)
        return false;
    const double r = double(numerator) / double(denominator);
    // Example: 3/2 gives 1.5 and is accepted; 1/100 gives 0.01, which is below 1/64 and refused.
    return r >= 1.0 / 64.0 && r <= 64.0;
}

ClassicEngineInput makeClassicParamsCalc(const ClassicParamValues& v, const Detail::SampledFrame& frame)
{
    const int width = std::max(frame.width, 0);
    const int height = std::max(frame.height, 0);
    // Simplicity 0..100 maps to 1..4; for example, 50 gives 0.5 * 3 + 1 = 2.5.
    const float s = percent(std::clamp(v.simplicity, 0, 100)) * 3.0f + 1.0f;
    const Detail::SizeT<int> working = Detail::workingSize(width, height, s);
    const int64_t ws = working.width, hs = working.height;
    // The squares are taken in int64, so a large working size cannot overflow int before the
    // square root.
    const float g = std::sqrt(float(ws * ws + hs * hs)) / 2200.0f;
    const double rx = ratio(frame.scaleXNum, frame.scaleXDen);
    const double ry = ratio(frame.scaleYNum, frame.scaleYDen);

    ClassicEngineInput in{};
    in.sizeFactor = g;
    // Example: a ratio of 1/2 gives a step of 2.
    in.sampleStep = {int(std::lround(1.0 / rx)), int(std::lround(1.0 / ry))};

    InklineClassic_paramsCalc& p = in.params;
    p.hatchAngle = float(v.hatchAngle);
    p.toneThreshold = percent(v.lightness) * 275.0f - 20.0f;
    p.edgeScale = percent(v.edgeThickness) * 1.5f + 0.25f;
    p.edgeAccuracy = percent(v.edgeAccuracy) * 20.0f;
    p.strokeLength = float(v.maxStrokeLength) * g;
    p.strokeDarkness = std::max(0.05f, percent(v.strokeDarkness) * 10.0f);
    p.strokeWidth = (float(v.strokeRegion - 1) / 49.0f * 4.9f + 0.1f) * g;
    p.colored = v.colored;
    p.saturation = float(v.saturation);
    const float share = percent(std::clamp(v.number, 0, 100));
    // The seed count grows with the square of Number. At 50 it is a quarter of the working pixels,
    // divided by both sample ratios.
    const float seeds = float(double(float(ws * hs) * (share * share)) / (rx * ry));
    const double limit = std::min(kSeedCountLimit, kSeedsPerPixelLimit * double(ws * hs));
    // The count is capped at the smaller of 2^25 and 64 per working pixel.
    p.seedCount = float(std::min(double(seeds), limit));
    p.grade = percent(v.grade);
    p.simplicity = s;
    p.preBlur = v.preBlur;
    p.blurRadius = Detail::truncToInt(std::sqrt(2.0f * g) * float(v.blurRadius));
    p.blurSigma = (float(v.blurSigma - 1) / 9.0f * 0.225f + 0.025f) * (2.0f * g);
    p.postProcessing = v.postProcessing;
    p.postBlur = float(v.postBlur);
    p.postNoise = float(v.postNoise);
    p.postContrast = percent(v.postContrast);
    return in;
}

int32_t classicFrameValue(int32_t time, int32_t timeStep)
{
    if (timeStep == 0)
        return 0;
    // The int64 division truncates toward zero. Only INT32_MIN / -1 exceeds int32, and the clamp
    // saturates it to INT32_MAX.
    const int64_t value = int64_t(time) / int64_t(timeStep);
    return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

} // namespace Norvo
