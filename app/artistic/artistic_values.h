#pragma once
// The artistic parameter values (ArtisticParamValues, the record the engine
// derives its parameters from) seen slot by slot: which id fills which
// member, how a values text and a preset's value text fill a record, and when
// two records are the same.

#include "app/params/value_slots.h"
#include "bridge/params.h"
#include "engine/artistic/params_calc.h"

#include <string_view>

namespace Norvo::Artistic {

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
