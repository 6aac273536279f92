#pragma once
// Helpers shared by the artistic parameter tests.

#include "app/artistic/artistic_values.h"
#include "tests/support/param_texts.h"

#include <string>

namespace Norvo::Artistic::Support {

// A values text holding every parameter of the record and the preset choice.
std::string valuesText(const ArtisticParamValues& values, int presetChoice);

using Test::BridgeLogCapture;
using Test::readFile;

} // namespace Norvo::Artistic::Support
