#pragma once
// The artistic style's parameter set as the plug-in sees it, its built-in
// presets, and the handlers of the parameter requests (run on the bridge's
// receiver thread): the shell's artistic application installs
// vrpc_params_setup, vrpc_param_changed and vrpc_update_ui as its
// FilterStyle's paramsSetup, paramChanged and updateUI.

#include "app/artistic/artistic_values.h"
#include "app/params/param_table.h"
#include "app/params/presets.h"

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Norvo::Artistic {

constexpr int kPresetParamId = 31;

// The description rows in display order: the preset choice, then ids 1 to 30.
const Params::ParamTable& artisticTable();
// What the preset logic knows of the set.
const Params::ValueSet<ArtisticParamValues>& artisticValueSet();
// The built-in defaults: the table's defaults in every parameter slot.
const ArtisticParamValues& artisticDefaults();

QString paramName(int id);
std::string paramLabelUtf8(int id);
Params::ParamRangeRow paramRange(int id);

using ArtisticPreset = Params::Preset<ArtisticParamValues>;

// The presets of a preset file, sorted by name.
std::vector<ArtisticPreset> load_presets(const std::string& path);
// "Default", then the built-in presets; built on the first call.
const std::vector<ArtisticPreset>& presetList();
// "Custom" and the names of presetList, "|"-joined.
std::string presetComboItems();

// The description text of the set.
std::string paramDescription();
// Sends the description as S2M_ParamStr answering the request `waiter`.
void vrpc_params_setup(uint64_t waiter);
// The change text answering a change of parameter `id` (M2S_ParamChanged).
std::string vrpc_param_changed(int id, std::string_view values, int sizeClass);
// The change text answering M2S_UpdateUI: always empty.
std::string vrpc_update_ui(std::string_view values);

} // namespace Norvo::Artistic
