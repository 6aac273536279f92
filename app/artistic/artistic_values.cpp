/*
 * Maps artistic parameter ids to members of ArtisticParamValues and builds the parameter set's
 * helpers on that map. Each slot pairs an id with a bool member for a checkbox or a numeric
 * member, with the other pointer null. fillParamValues and setParamFromPresetValue go through the
 * slot table. fillParamValues then puts the fixed members 5, 9, 14, 19 and 24 back to a fresh
 * record's values. sameParams compares every member, the fixed ones included.
 */
#include "app/artistic/artistic_values.h"

#include <tuple>

namespace Norvo::Artistic {

using V = ArtisticParamValues;

const Params::ValueSlots<V>& artisticSlots()
{
    // Built once on the first call. Its twenty ids are the same ones the preset write order lists,
    // and the group rows have no slot.
    static const Params::ValueSlots<V> slotTable{
        {7, nullptr, &V::simplicity},       {6, &V::blackWhite, nullptr},
        {11, nullptr, &V::maxStrokeLength}, {14, nullptr, &V::accuracy},
        {21, nullptr, &V::edgeAccuracy},    {12, nullptr, &V::strokeWidth},
        {20, nullptr, &V::edgeWidth},       {13, nullptr, &V::strokeLightness},
        {22, nullptr, &V::edgeLightness},   {10, nullptr, &V::strokeCount},
        {19, nullptr, &V::edgeStrokeCount}, {15, nullptr, &V::angle},
        {23, nullptr, &V::edgeLevel},       {16, nullptr, &V::grade},
        {2, &V::preBlur, nullptr},          {3, nullptr, &V::preBlurRadius},
        {26, &V::postProcessing, nullptr},  {27, nullptr, &V::postBlur},
        {28, nullptr, &V::postNoise},       {29, nullptr, &V::postContrast},
    };
    return slotTable;
}

void fillParamValues(V& values, const VRPC::ParamTree& tree)
{
    Params::fillSlots(values, tree, artisticSlots());
    // A default-constructed record supplies the fixed members, so no values text can change them.
    // fixed1 to fixed3 keep what `values` already held, which is the defaults when renderValues
    // calls this.
    const V fixed;
    values.fixed5 = fixed.fixed5;
    values.fixed9 = fixed.fixed9;
    values.fixed14 = fixed.fixed14;
    values.fixed19 = fixed.fixed19;
    values.fixed24 = fixed.fixed24;
}

bool setParamFromPresetValue(V& values, int id, std::string_view text)
{
    return Params::setSlotFromPresetText(values, artisticSlots(), id, text);
}

bool sameParams(const V& a, const V& b)
{
    // std::tie makes tuples of references, and tuple equality compares them element by element in
    // order, so any single differing member makes the records differ.
    const auto members = [](const V& v) {
        return std::tie(v.fixed1, v.fixed2, v.fixed3, v.blackWhite, v.fixed5, v.accuracy, v.edgeAccuracy,
                        v.maxStrokeLength, v.fixed9, v.strokeWidth, v.edgeWidth, v.strokeLightness,
                        v.edgeLightness, v.fixed14, v.strokeCount, v.edgeStrokeCount, v.angle, v.edgeLevel,
                        v.fixed19, v.grade, v.simplicity, v.preBlur, v.preBlurRadius, v.fixed24,
                        v.postProcessing, v.postBlur, v.postNoise, v.postContrast);
    };
    return members(a) == members(b);
}

} // namespace Norvo::Artistic
