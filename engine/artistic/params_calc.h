#pragma once
// The artistic engine's parameter record and how it is derived, once per
// frame, from the user's settings and the frame's size and sample ratios.
// Every length in the record is already in pixels of the working image, so
// that a frame looks alike at every preview resolution.

#include "engine/common/numbers.h"

#include <cstdint>

namespace Norvo {

// The artistic settings in slider units (degrees for the angle), as the
// parameter set publishes them.
struct ArtisticSettings {
    bool preBlur = true;        // "Pre-Blur Image"
    int preBlurRadius = 3;      // "Radius"
    bool blackWhite = false;    // "Black & White"
    int simplicity = 50;        // "Simplicity", 0..100
    int strokeCount = 50;       // "Number of Strokes"
    int maxStrokeLength = 100;  // "Max Stroke Lenght"
    int strokeWidth = 50;       // "Stroke Width"
    int strokeLightness = 60;   // "Stroke Lightness"
    int accuracy = 70;          // "Accuracy"
    int angle = 45;             // "Angle"
    int grade = 90;             // "Grade"
    int edgeStrokeCount = 13;   // "Edge Strokes"
    int edgeWidth = 60;         // "Edge Width"
    int edgeAccuracy = 50;      // "Edge Accuracy"
    int edgeLightness = 70;     // "Edge Ligthness"
    int edgeLevel = 10;         // "Edge Level"
    bool postProcessing = true; // "PostProcessing"
    int postBlur = 40;          // "Post-Blur"
    int postNoise = 16;         // "Post-Noise"
    int postContrast = 15;      // "Post-Contrast"
};

// The frame as the host sends it: its size and the ratio of its resolution
// to the full resolution (1/2 for a half-resolution preview) per axis.
struct ArtisticFrame {
    int32_t width = 0;
    int32_t height = 0;
    int32_t scaleXNum = 1;
    uint32_t scaleXDen = 1;
    int32_t scaleYNum = 1;
    uint32_t scaleYDen = 1;
};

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

// The working size for a frame of width x height and a divisor s: each side
// divided by s in single precision and truncated; the frame size itself
// when s is 1.
void artisticWorkingSize(int width, int height, float simplicity, int& workingWidth,
                         int& workingHeight);

// The record for one frame. Simplicity is taken within 0..100, so the
// working image is never larger than the frame; a sample ratio that is not
// positive counts as 1. Values that would leave the integer range saturate.
InklineArtistic_paramsCalc makeArtisticParamsCalc(const ArtisticSettings& settings,
                                                  const ArtisticFrame& frame);

} // namespace Norvo
