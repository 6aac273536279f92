/*
 * Turns a frame's slider values and its sampled size and scale ratios into the engine's per-frame
 * record. The simplicity divisor fixes the working size, and that size and the ratios give the
 * scales L, J and K. Each length, count and radius is a slider value times one of these scales.
 * Truncation at each step fixes the exact integers stored.
 */
#include "engine/artistic/params_calc.h"

#include "engine/common/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Norvo {

namespace {

// Constants as the record has always stored them, bit for bit.
float floatFromBits(uint32_t bits)
{
    // memcpy carries the bit pattern into the float without breaking aliasing rules.
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

const float kStepFactor = floatFromBits(0x3FB851EB); // just below 1.44
const float kDegree = floatFromBits(0x3C8EFA35);     // pi / 180
const float kEdgeInertia = floatFromBits(0x3CA3D70A); // 0.02
constexpr float kAngleSpread = 0.25f;
constexpr int32_t kCandidateCount = 25;

float percent(int value) { return float(value) / 100.0f; }

// A zero denominator (infinite or NaN), or a result that is zero or negative, falls back to 1. For
// example, 1/2 gives 0.5.
double ratio(int32_t num, uint32_t den)
{
    const double r = double(num) / double(den);
    return r > 0.0 && std::isfinite(r) ? r : 1.0;
}

// value / 100 x 50000, truncated, back to float, times J, truncated.
int32_t strokesFor(int value, float j)
{
    // For example, value 40 gives 20000, and with j 0.5 that gives 10000 strokes.
    const int32_t base = Detail::truncToInt(percent(value) * 50000.0f);
    return Detail::truncToInt(float(base) * j);
}

// A single-precision length widened to double, times K, narrowed again.
float scaledByK(float value, double k) { return float(double(value) * k); }

} // namespace

InklineArtistic_paramsCalc makeArtisticParamsCalc(const ArtisticParamValues& v,
                                                  const Detail::SampledFrame& frame)
{
    const int width = std::max(frame.width, 0);
    const int height = std::max(frame.height, 0);
    // Slider 0..100 maps to a divisor of 1..4. For example, 50 gives 0.5 × 3 + 1 = 2.5.
    const float s = percent(std::clamp(v.simplicity, 0, 100)) * 3.0f + 1.0f;
    const auto [ws, hs] = Detail::workingSize(width, height, s);

    // The diagonal of the working image in units of 2200 pixels: as drawn (L),
    // at full resolution (J), and J carried back to the drawn resolution (K).
    const int64_t diagonal2 = int64_t(ws) * ws + int64_t(hs) * hs;
    // For example, a 1760 × 1320 working image has a diagonal of 2200, so l is 1.
    const float l = std::sqrt(float(diagonal2)) / 2200.0f;
    const double rx = ratio(frame.scaleXNum, frame.scaleXDen);
    const double ry = ratio(frame.scaleYNum, frame.scaleYDen);
    // Dividing by a sample ratio of 0.5 doubles the side, so j becomes twice l.
    const double fullW = double(ws) / rx;
    const double fullH = double(hs) / ry;
    const float j = std::sqrt(float(fullW * fullW + fullH * fullH)) / 2200.0f;
    // With both ratios 0.5 and j 2, k is 1. Lengths scaled by k shrink back to the sampled
    // resolution.
    const double k = (rx + ry) * 0.5 * double(j);

    InklineArtistic_paramsCalc p{};
    // The floor of 1 keeps small frames working. For example, j 0.2 gives 3 × 0.2 = 0.6, which
    // truncates to 0 and is raised to 1.
    p.transRadius = std::max(1, Detail::truncToInt(3.0f * j));
    p.transThreshold = std::max(1, Detail::truncToInt(50.0f * j));
    p.strokeStep = (0.4f * j + 0.4f) * kStepFactor;
    p.blackWhite = v.blackWhite;
    p.candidateCount = kCandidateCount;
    p.accuracy = percent(v.accuracy) * 0.025f;
    p.edgeAccuracy = percent(v.edgeAccuracy) * 0.05f;
    p.maxStrokeLength = scaledByK(float(v.maxStrokeLength), k);
    p.minStrokeLength = 0.0f;
    p.strokeWidth = scaledByK(percent(v.strokeWidth) * 5.0f, k);
    p.edgeWidth = scaledByK(percent(v.edgeWidth) * 5.0f, k);
    // Inverted, so slider 100 gives a factor of 0.
    p.strokeLightness = 1.0f - percent(v.strokeLightness);
    p.edgeLightness = 1.0f - percent(v.edgeLightness);
    p.edgeInertia = kEdgeInertia;
    p.strokeCount = strokesFor(v.strokeCount, j);
    p.edgeStrokeCount = strokesFor(v.edgeStrokeCount, j);
    p.angle = float(v.angle) * kDegree;
    p.edgeLevel = percent(v.edgeLevel) * 0.5f;
    p.angleSpread = kAngleSpread;
    p.grade = percent(v.grade);
    p.simplicity = s;
    p.preBlur = v.preBlur;
    // Scaled by the drawn resolution's L, not J. For example, l 0.5 leaves the radius unchanged.
    p.preBlurRadius = Detail::truncToInt(float(v.preBlurRadius) * std::sqrt(2.0f * l));
    p.blurEpsilon = 2.0f * l * 3.0f;
    p.postProcessing = v.postProcessing;
    p.postBlur = float(v.postBlur);
    p.postNoise = float(v.postNoise);
    p.postContrast = percent(v.postContrast);
    return p;
}

} // namespace Norvo
