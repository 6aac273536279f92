#pragma once
// The classic style's parameter set as the plug-in sees it, its built-in
// presets, and the handlers of the parameter requests (run on the bridge's
// receiver thread): the classic application installs vrpc_params_setup,
// vrpc_param_changed and vrpc_update_ui as its FilterStyle's paramsSetup,
// paramChanged and updateUI.

#include "app/classic/classic_values.h"
#include "app/params/param_table.h"
#include "app/params/presets.h"

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Norvo::Classic {

constexpr int kPresetParamId = 27;

// The description rows in display order: the preset choice, then ids 1 to
// 26; id 20 is a reserved row that is never published.
const Params::ParamTable& classicTable();
// What the preset logic knows of the set.
const Params::ValueSet<ClassicParamValues>& classicValueSet();
// The built-in defaults: the table's defaults in every slot.
const ClassicParamValues& classicDefaults();

QString paramName(int id);
std::string paramLabelUtf8(int id);
Params::ParamRangeRow paramRange(int id);

using ClassicPreset = Params::Preset<ClassicParamValues>;

// The presets of a preset file, sorted by name.
std::vector<ClassicPreset> load_presets(const std::string& path);
// "Default", then the built-in presets; built on the first call.
const std::vector<ClassicPreset>& presetList();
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

} // namespace Norvo::Classic
