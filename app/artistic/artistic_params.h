#pragma once
// The artistic style's parameter set as the plug-in sees it, its built-in
// presets, and the handlers of the parameter requests (run on the bridge's
// receiver thread): the shell's artistic application installs
// vrpc_params_setup, vrpc_param_changed and vrpc_update_ui as its
// FilterStyle's paramsSetup, paramChanged and updateUI.

#include "app/artistic/artistic_values.h"
#include "app/params/param_set.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Norvo::Artistic {

constexpr int kPresetParamId = 31;

// The set: its description table (the preset choice first), values
// record and built-in presets.
const Params::ParamSet<ArtisticParamValues>& artisticParams();
// The built-in defaults: the table's defaults in every slot.
const ArtisticParamValues& artisticDefaults();

using ArtisticPreset = Params::Preset<ArtisticParamValues>;

// Sends the description as S2M_ParamStr answering the request `waiter`.
void vrpc_params_setup(uint64_t waiter);
// The change text answering a change of parameter `id` (M2S_ParamChanged).
std::string vrpc_param_changed(int id, std::string_view values, int sizeClass);
// The change text answering M2S_UpdateUI: always empty.
std::string vrpc_update_ui(std::string_view values);

} // namespace Norvo::Artistic
