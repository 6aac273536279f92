#pragma once
// A parameter set's values record, seen slot by slot: which id fills which
// member, how a values text and a preset's value text become slot values.
// Free of Qt: the render jobs use it too.

#include "bridge/params.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace Norvo::Params {

// A received number as a slot value: truncated toward zero or rounded half
// away from zero, saturated to the int32 range; not-a-number gives 0.
int32_t truncToInt(double value);
int32_t roundToInt(double value);
// A preset's value text read as a float (C locale, the whole text); 0 when
// it is not a number.
float presetNumber(std::string_view text);

// One slot of a values record: a checkbox's bool or a number in slider units.
template <class Values>
struct ValueSlot {
    int id;
    bool Values::*flag = nullptr;
    int32_t Values::*number = nullptr;
};

template <class Values>
using ValueSlots = std::vector<ValueSlot<Values>>;

template <class Values>
const ValueSlot<Values>* findSlot(const ValueSlots<Values>& slotTable, int id)
{
    for (const auto& slot : slotTable)
        if (slot.id == id)
            return &slot;
    return nullptr;
}

// Every slot from the values tree, in the order of `slotTable`. A parameter
// missing from the tree, or without a value, gives 0 or false (a render
// reads a tree made by usableValues(), which lacks none).
template <class Values>
void fillSlots(Values& values, const VRPC::ParamTree& tree, const ValueSlots<Values>& slotTable)
{
    for (const auto& slot : slotTable) {
        if (slot.flag)
            values.*slot.flag = VRPC::getBoolValue(tree, slot.id);
        else
            values.*slot.number = truncToInt(VRPC::getValue(tree, slot.id));
    }
}

// One slot from a preset's value text: a checkbox is true exactly for
// "true", a number is rounded. False, and nothing changed, for an id
// without a slot.
template <class Values>
bool setSlotFromPresetText(Values& values, const ValueSlots<Values>& slotTable, int id, std::string_view text)
{
    const ValueSlot<Values>* slot = findSlot(slotTable, id);
    if (!slot)
        return false;
    if (slot->flag)
        values.*slot->flag = text == "true";
    else
        values.*slot->number = roundToInt(presetNumber(text));
    return true;
}

// The value of `id` in the record as an int (bool as 0 or 1).
template <class Values>
int32_t slotValue(const Values& values, const ValueSlot<Values>& slot)
{
    return slot.flag ? int32_t(values.*slot.flag) : values.*slot.number;
}

} // namespace Norvo::Params
