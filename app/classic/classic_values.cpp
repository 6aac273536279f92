/*
 * Maps classic parameter ids to members of ClassicParamValues, with a bool member for each
 * checkbox and a numeric member for every other value. Filling from a values tree and from a
 * preset's value text both go through this one table. Equality compares all nineteen slot members.
 */
#include "app/classic/classic_values.h"

#include <tuple>

namespace Norvo::Classic {

using V = ClassicParamValues;

const Params::ValueSlots<V>& classicSlots()
{
    // Built once on the first call. The reserved id 20 has no entry, so setParamFromPresetValue
    // returns false for it.
    static const Params::ValueSlots<V> slotTable{
        {18, nullptr, &V::simplicity},      {7, nullptr, &V::hatchAngle},
        {8, nullptr, &V::lightness},        {10, nullptr, &V::edgeThickness},
        {9, nullptr, &V::edgeAccuracy},     {11, nullptr, &V::maxStrokeLength},
        {12, nullptr, &V::strokeDarkness},  {13, nullptr, &V::strokeRegion},
        {15, &V::colored, nullptr},         {16, nullptr, &V::saturation},
        {14, nullptr, &V::number},          {17, nullptr, &V::grade},
        {2, &V::preBlur, nullptr},          {3, nullptr, &V::blurRadius},
        {4, nullptr, &V::blurSigma},        {22, &V::postProcessing, nullptr},
        {23, nullptr, &V::postBlur},        {24, nullptr, &V::postNoise},
        {25, nullptr, &V::postContrast},
    };
    return slotTable;
}

// Unlike the artistic style, this record has no fixed members to restore after the slots are
// filled.
void fillParamValues(V& values, const VRPC::ParamTree& tree) { Params::fillSlots(values, tree, classicSlots()); }

bool setParamFromPresetValue(V& values, int id, std::string_view text)
{
    return Params::setSlotFromPresetText(values, classicSlots(), id, text);
}

bool sameParams(const V& a, const V& b)
{
    // std::tie compares the members in this order. The list holds exactly the nineteen members
    // named in the slot table.
    const auto members = [](const V& v) {
        return std::tie(v.hatchAngle, v.lightness, v.edgeThickness, v.edgeAccuracy, v.maxStrokeLength,
                        v.strokeDarkness, v.strokeRegion, v.colored, v.saturation, v.number, v.grade,
                        v.simplicity, v.preBlur, v.blurRadius, v.blurSigma, v.postProcessing, v.postBlur,
                        v.postNoise, v.postContrast);
    };
    return members(a) == members(b);
}

} // namespace Norvo::Classic
