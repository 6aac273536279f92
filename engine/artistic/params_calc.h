#pragma once
// The artistic engine's parameter record and how it is derived, once per
// frame, from the parameter values and the frame's size and sample ratios.
// Every length in the record is already in pixels of the working image, so
// that a frame looks alike at every preview resolution.

#include "engine/common/geometry.h"
#include "engine/common/numbers.h"

#include <cstdint>
#include <type_traits>

namespace Norvo {

// The artistic parameter values by id, in slider units (degrees for the
// angle): what the render job reads from a values text and what a preset
// holds for each frame-size class, in 28 four-byte slots. The fixed members
// belong to no parameter: every record holds the same values there, which
// count only when two records are compared; the derivation reads none of
// them. A record made here holds 0 or false in every parameter; the
// parameter set's defaults come from its description table.
struct ArtisticParamValues {
    int32_t fixed1 = 6;
    int32_t fixed2 = 15;
    int32_t fixed3 = 38;
    bool blackWhite{};          // id 6 "Black & White"
    int32_t fixed5 = 25;
    int32_t accuracy{};         // id 14 "Accuracy"
    int32_t edgeAccuracy{};     // id 21 "Edge Accuracy"
    int32_t maxStrokeLength{};  // id 11 "Max Stroke Lenght"
    int32_t fixed9 = 0;
    int32_t strokeWidth{};      // id 12 "Stroke Width"
    int32_t edgeWidth{};        // id 20 "Edge Width"
    int32_t strokeLightness{};  // id 13 "Stroke Lightness"
    int32_t edgeLightness{};    // id 22 "Edge Ligthness"
    int32_t fixed14 = 20;
    int32_t strokeCount{};      // id 10 "Number of Strokes"
    int32_t edgeStrokeCount{};  // id 19 "Edge Strokes"
    int32_t angle{};            // id 15 "Angle"
    int32_t edgeLevel{};        // id 23 "Edge Level"
    int32_t fixed19 = 25;
    int32_t grade{};            // id 16 "Grade"
    int32_t simplicity{};       // id 7 "Simplicity", 0..100
    bool preBlur{};             // id 2 "Pre-Blur Image"
    int32_t preBlurRadius{};    // id 3 "Radius"
    int32_t fixed24 = 3;
    bool postProcessing{};      // id 26 "PostProcessing"
    int32_t postBlur{};         // id 27 "Post-Blur"
    int32_t postNoise{};        // id 28 "Post-Noise"
    int32_t postContrast{};     // id 29 "Post-Contrast"
};
static_assert(sizeof(ArtisticParamValues) == 28 * 4, "28 four-byte slots");
static_assert(std::is_trivially_copyable_v<ArtisticParamValues>);

struct InklineArtistic_paramsCalc {
    int32_t transRadius;     // radius of the edge-preserving smoothing
    int32_t transThreshold;  // colour threshold of that smoothing
    float strokeStep;        // distance between stroke samples and dabs
    bool blackWhite;         // grey lightness output instead of colour
    int32_t candidateCount;  // candidates tried per best-of-candidates stroke
    float accuracy;          // colour tolerance of straight strokes
    float edgeAccuracy;      // colour tolerance of edge strokes
    float maxStrokeLength;   // longest walk of a stroke in each direction
    float minStrokeLength;   // a stroke must be longer than this
    float strokeWidth;       // dab radius of straight strokes
    float edgeWidth;         // dab radius of edge strokes
    float strokeLightness;   // opacity factor of straight strokes
    float edgeLightness;     // opacity factor of edge strokes
    float edgeInertia;       // weight of the previous direction of an edge stroke
    int32_t strokeCount;     // straight strokes to draw
    int32_t edgeStrokeCount; // edge strokes to draw
    float angle;             // stroke angle, radians
    float edgeLevel;         // gradient magnitude above which a pixel is an edge
    float angleSpread;       // half-width of the random spread around the angle
    float grade;             // share of the straight strokes in shuffled order
    float simplicity;        // working-size divisor, 1..4
    bool preBlur;            // smooth the working image before drawing
    int32_t preBlurRadius;   // radius of that smoothing
    float blurEpsilon;       // regularisation of the guided filters
    bool postProcessing;     // run the post-processing stage
    float postBlur;          // post-processing blur radius
    float postNoise;         // post-processing noise amplitude
    float postContrast;      // post-processing contrast, 0..1
};

// The record for one frame. Simplicity is taken within 0..100, so the
// working image is never larger than the frame; a sample ratio that is not
// positive counts as 1. Values that would leave the integer range saturate.
InklineArtistic_paramsCalc makeArtisticParamsCalc(const ArtisticParamValues& values,
                                                  const Detail::SampledFrame& frame);

} // namespace Norvo
