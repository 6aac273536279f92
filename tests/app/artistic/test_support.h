#pragma once
// Helpers shared by the artistic parameter tests.

#include "tests/support/param_texts.h"

namespace Norvo::Artistic::Support {

using Test::BridgeLogCapture;
using Test::readFile;
using Test::valuesText;

} // namespace Norvo::Artistic::Support
