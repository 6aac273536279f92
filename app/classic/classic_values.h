#pragma once
// The classic parameter values (ClassicParamValues, the record the engine
// derives its parameters from) seen slot by slot: which id fills which
// member, how a values text and a preset's value text fill a record, and when
// two records are the same.

#include "app/params/value_slots.h"
#include "bridge/params.h"
#include "engine/classic/params_calc.h"

#include <string_view>

namespace Norvo::Classic {

// The parameter members by id, in the order a values text is read.
const Params::ValueSlots<ClassicParamValues>& classicSlots();

// Every member from a values tree; a missing parameter gives 0 or false,
// with a warning line.
void fillParamValues(ClassicParamValues& values, const VRPC::ParamTree& tree);

// One member from a preset's value text: a checkbox is true exactly for
// "true", a number is rounded half away from zero. False for an id without
// a member.
bool setParamFromPresetValue(ClassicParamValues& values, int id, std::string_view text);

// Member-by-member equality of two records (checkboxes by their bool).
bool sameParams(const ClassicParamValues& a, const ClassicParamValues& b);

} // namespace Norvo::Classic
