#pragma once
// Parameter values as the engines may use them. A host may send any number
// for a parameter (a value typed in beyond a slider's ends, an angle of many
// turns, an infinity, not-a-number), or leave a parameter out, while the
// drawing's work grows with some values without limit and some values
// outside a row's range (a stroke width of 0) would leave nothing to draw
// with. Before a render reads a values tree, every number it holds for a
// slider or an angle row of the set's table is brought into the row's
// range, and every value it lacks or cannot read becomes the row's default.

#include "app/params/param_table.h"
#include "bridge/params.h"

#include <optional>
#include <string_view>

namespace Norvo::Params {

// A number as a values text writes it (C locale, the whole text, "nan" and
// "inf" included; a magnitude beyond double's range is infinite or zero).
// Nothing for a text that is not a number.
std::optional<double> numberFromText(std::string_view text);

// `value` brought into the range of `row`: not-a-number gives the row's
// default; a slider's value is clamped to [min, max]; an angle outside
// [min, max] is moved by whole turns into [min, min + 360), an infinite one
// gives the default. Other kinds keep the value.
double boundedNumber(const ParamSpec& row, double value);

// The values tree a render reads: every slider, angle and checkbox row of
// `table` holds a value its reader takes as it stands. A number of a slider
// or angle row outside the row's range is replaced by boundedNumber(); a
// value that is missing, or is not a number (for a checkbox: neither true,
// false, 1 nor 0), by the row's default, with a warning line for a missing
// one. Entries of other ids are kept as they are.
VRPC::ParamTree usableValues(const ParamTable& table, const VRPC::ParamTree& values);

} // namespace Norvo::Params
