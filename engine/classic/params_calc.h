#pragma once
// The classic parameter values and the engine's parameter record derived
// from them, once per frame, with the frame's size and sample ratios.
// Lengths are in pixels of the working image and grow with its diagonal, so
// that a drawing looks alike at every frame size.

#include "engine/common/geometry.h"

#include <cstdint>
#include <type_traits>

namespace Norvo {

// The classic parameter values by id, in slider units (degrees for the
// angle): what the render job reads from a values text and what a preset
// holds for each frame-size class, in 19 four-byte slots (a checkbox's bool
// in the first byte of its slot). A record made here holds 0 or false in
// every parameter; the parameter set's defaults come from its description
// table.
struct ClassicParamValues {
    int32_t hatchAngle{};      // id 7 "Direction of Hatching", degrees
    int32_t lightness{};       // id 8 "Lightness"
    int32_t edgeThickness{};   // id 10 "Edges Thickness"
    int32_t edgeAccuracy{};    // id 9 "Edges Accuracy"
    int32_t maxStrokeLength{}; // id 11 "Max Stroke Length"
    int32_t strokeDarkness{};  // id 12 "Stroke Darkness"
    int32_t strokeRegion{};    // id 13 "Stroke Region", 1..50
    bool colored{};            // id 15 "Colored"
    int32_t saturation{};      // id 16 "Saturation"
    int32_t number{};          // id 14 "Number"
    int32_t grade{};           // id 17 "Grade"
    int32_t simplicity{};      // id 18 "Simplicity"
    bool preBlur{};            // id 2 "Pre-Blur Image"
    int32_t blurRadius{};      // id 3 "Radius", 1..10
    int32_t blurSigma{};       // id 4 "Sigma", 1..10
    bool postProcessing{};     // id 22 "PostProcessing"
    int32_t postBlur{};        // id 23 "Post-Blur", 5..50
    int32_t postNoise{};       // id 24 "Post-Noise", 0..50
    int32_t postContrast{};    // id 25 "Post-Contrast"
};
static_assert(sizeof(ClassicParamValues) == 19 * 4, "19 four-byte slots");
static_assert(std::is_trivially_copyable_v<ClassicParamValues>);

struct InklineClassic_paramsCalc {
    float hatchAngle;     // default stroke direction, degrees
    float toneThreshold;  // a seed whose remaining tone is below this draws no more
    float edgeScale;      // width of the tone target's kernels
    float edgeAccuracy;   // half the gradient magnitude above which a seed follows the edge
    float strokeLength;   // wanted stroke length, working pixels
    float strokeDarkness; // darkening of one stamp on the stroke's line
    float strokeWidth;    // stroke half-width, working pixels
    bool colored;         // tint the drawing with the source's chroma
    float saturation;     // saturation boost of the colour output, 0..100
    float seedCount;      // seeds to place (truncated)
    float grade;          // share of the seeds that stay put from frame to frame
    float simplicity;     // working-size divisor, 1..4
    bool preBlur;         // smooth the working luminance first
    int32_t blurRadius;   // radius of that smoothing
    float blurSigma;      // regularisation of that smoothing and of the post-processing blur
    bool postProcessing;  // run the post-processing stage
    float postBlur;       // post-processing blur radius
    float postNoise;      // post-processing noise amplitude
    float postContrast;   // post-processing contrast, 0..1
};
static_assert(sizeof(InklineClassic_paramsCalc) == 19 * 4, "19 four-byte fields");
static_assert(std::is_trivially_copyable_v<InklineClassic_paramsCalc>);

// What the engine is called with besides the frames: the record, the size
// factor G (the working diagonal in units of 2200 pixels) and the sample
// step (the inverse sample ratios, rounded).
struct ClassicEngineInput {
    InklineClassic_paramsCalc params;
    float sizeFactor;
    Detail::PointT<int> sampleStep;
};

// Sample ratios from 1/64 to 64 are drawn; others (zero, negative, absurd)
// are refused by the render job and count as 1 here.
bool classicSampleRatioUsable(int32_t numerator, uint32_t denominator);

// The most seeds a frame gets: 64 a working pixel, and never more than an
// 8K frame at full resolution with every seed asked for.
constexpr double kSeedsPerPixelLimit = 64.0;
constexpr double kSeedCountLimit = double(1 << 25);

// The record for one frame. Simplicity and Number are taken within
// 0..100, so the working image is never larger than the frame and the seeds
// stay within their limits.
ClassicEngineInput makeClassicParamsCalc(const ClassicParamValues& values,
                                         const Detail::SampledFrame& frame);

// The frame value of a render request: time / time step, truncated toward
// zero and saturated to int32; 0 for a step of 0.
int32_t classicFrameValue(int32_t time, int32_t timeStep);

} // namespace Norvo
