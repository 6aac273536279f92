#pragma once
// The user's edits of the effect's parameters go to the filter application,
// batched between the host's begin and end notifications, and its answer is
// written back into the host's parameters; the current values travel as a
// values text with every change and every frame.

#include "plugins/ofx/ofx_api.h"
#include "plugins/ofx/param_defs.h"

#include <string>

namespace Norvo::OFX {

// Each instance keeps its own change batch, from creation to destruction.
void addInstance(OfxImageEffectHandle effect);
void removeInstance(OfxImageEffectHandle effect);

OfxStatus beginInstanceChanged(OfxImageEffectHandle effect, OfxPropertySetHandle inArgs);
OfxStatus instanceChanged(OfxImageEffectHandle effect, OfxPropertySetHandle inArgs);
OfxStatus endInstanceChanged(OfxImageEffectHandle effect);

// One change exchange for parameter `id` (-1: several changed); applies the
// answer to the host's parameters.
OfxStatus parse_changes(int id, OfxImageEffectHandle effect);

// The values text of every value parameter: current values for time < 0,
// else the values at that time.
std::string collectParamValues(OfxImageEffectHandle effect, double time);
// The current value of one parameter of kind `s_type`.
TaggedValue getParamValue(int s_type, OfxParamHandle param);

} // namespace Norvo::OFX
