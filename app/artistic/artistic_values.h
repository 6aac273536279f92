#pragma once
// The artistic parameter values by id: what the render job turns into the
// engine's record and what a preset holds for each frame-size class. All
// values are in slider units (degrees for the angle). The fixed members
// belong to no parameter; every record holds the same values there.

#include "app/params/value_slots.h"
#include "bridge/params.h"

#include <cstdint>
#include <type_traits>
#include <string_view>

namespace Norvo::Artistic {

struct ArtisticParamValues {
    int32_t fixed1 = 6;
    int32_t fixed2 = 15;
    int32_t fixed3 = 38;
    bool blackWhite = false;          // id 6 "Black & White"
    int32_t fixed5 = 25;
    int32_t accuracy = 70;            // id 14 "Accuracy"
    int32_t edgeAccuracy = 50;        // id 21 "Edge Accuracy"
    int32_t maxStrokeLength = 100;    // id 11 "Max Stroke Lenght"
    int32_t fixed9 = 0;
    int32_t strokeWidth = 50;         // id 12 "Stroke Width"
    int32_t edgeWidth = 60;           // id 20 "Edge Width"
    int32_t strokeLightness = 60;     // id 13 "Stroke Lightness"
    int32_t edgeLightness = 70;       // id 22 "Edge Ligthness"
    int32_t fixed14 = 20;
    int32_t strokeCount = 50;         // id 10 "Number of Strokes"
    int32_t edgeStrokeCount = 13;     // id 19 "Edge Strokes"
    int32_t angle = 45;               // id 15 "Angle"
    int32_t edgeLevel = 10;           // id 23 "Edge Level"
    int32_t fixed19 = 25;
    int32_t grade = 90;               // id 16 "Grade"
    int32_t simplicity = 50;          // id 7 "Simplicity"
    bool preBlur = true;              // id 2 "Pre-Blur Image"
    int32_t preBlurRadius = 3;        // id 3 "Radius"
    int32_t fixed24 = 3;
    bool postProcessing = true;       // id 26 "PostProcessing"
    int32_t postBlur = 40;            // id 27 "Post-Blur"
    int32_t postNoise = 16;           // id 28 "Post-Noise"
    int32_t postContrast = 15;        // id 29 "Post-Contrast"
};
static_assert(sizeof(ArtisticParamValues) == 28 * 4, "28 four-byte slots");
static_assert(std::is_trivially_copyable_v<ArtisticParamValues>);

// The parameter members by id, in the order a values text is read.
const Params::ValueSlots<ArtisticParamValues>& artisticSlots();

// Every parameter member from a values tree (a missing parameter gives 0 or
// false, with a warning line); the fixed members 5, 9, 14, 19 and 24 are set
// to their values, 1 to 3 keep what the record held.
void fillParamValues(ArtisticParamValues& values, const VRPC::ParamTree& tree);

// One member from a preset's value text: a checkbox is true exactly for
// "true", a number is rounded half away from zero. False for an id without
// a member.
bool setParamFromPresetValue(ArtisticParamValues& values, int id, std::string_view text);

// Member-by-member equality of two records, the fixed members included.
bool sameParams(const ArtisticParamValues& a, const ArtisticParamValues& b);

} // namespace Norvo::Artistic
