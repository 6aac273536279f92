#pragma once
// The classic style's parameter set as the plug-in sees it, its built-in
// presets, and the handlers of the parameter requests (run on the bridge's
// receiver thread): the classic application installs vrpc_params_setup,
// vrpc_param_changed and vrpc_update_ui as its FilterStyle's paramsSetup,
// paramChanged and updateUI.

#include "app/classic/classic_values.h"
#include "app/params/param_set.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Norvo::Classic {

constexpr int kPresetParamId = 27;

// The set: its description table (the preset choice first), values
// record and built-in presets.
const Params::ParamSet<ClassicParamValues>& classicParams();
// The built-in defaults: the table's defaults in every slot.
const ClassicParamValues& classicDefaults();

using ClassicPreset = Params::Preset<ClassicParamValues>;

// Sends the description as S2M_ParamStr answering the request `waiter`.
void vrpc_params_setup(uint64_t waiter);
// The change text answering a change of parameter `id` (M2S_ParamChanged).
std::string vrpc_param_changed(int id, std::string_view values, int sizeClass);
// The change text answering M2S_UpdateUI: always empty.
std::string vrpc_update_ui(std::string_view values);

} // namespace Norvo::Classic
