#pragma once
// A style's whole parameter set as the plug-in sees it: its description
// table, its values record read slot by slot, its built-in presets, and the
// answers to the parameter requests (run on the bridge's receiver thread).
// A style writes down only what is its own (rows, slots, the order a preset
// is written in, the preset resource); everything built on those lives here.

#include "app/params/param_table.h"
#include "app/params/presets.h"
#include "app/params/value_bounds.h"
#include "app/params/value_slots.h"
#include "bridge/broker.h"

#include <QString>

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Norvo::Params {

// What a style writes down about its set.
template <class Values>
struct ParamSetParts {
    const ParamTable* table;
    ValueSlots<Values> slotTable;      // the values text's parameters, in reading order
    std::vector<int> presetWriteOrder; // the ids written when a preset is chosen
    void (*fill)(Values&, const VRPC::ParamTree&);
    bool (*same)(const Values&, const Values&);
    ChoiceBeyondList beyondList;
    const char* builtinPresets;  // the resource path of the built-in preset file
    void (*registerResource)(); // makes that resource readable; may run more than once
};

template <class Values>
class ParamSet {
public:
    explicit ParamSet(ParamSetParts<Values> parts)
        : set_{parts.table,
               parts.slotTable,
               std::move(parts.presetWriteOrder),
               tableDefaults(*parts.table, parts.slotTable),
               parts.fill,
               parts.same,
               parts.beyondList},
          builtinPresets_(parts.builtinPresets), registerResource_(parts.registerResource)
    {
    }
    ParamSet(const ParamSet&) = delete;
    ParamSet& operator=(const ParamSet&) = delete;

    // The description rows in display order, the preset choice first.
    const ParamTable& table() const { return *set_.table; }
    // What the preset logic knows of the set.
    const ValueSet<Values>& valueSet() const { return set_; }
    const ValueSlots<Values>& slotTable() const { return set_.slotTable; }
    // The built-in defaults: the table's defaults in every slot.
    const Values& defaults() const { return set_.defaults; }

    // The record a render draws with: the defaults, filled from the values
    // text with every number first brought into its row's range and every
    // value the text lacks or holds as no number taken as the row's default
    // (numbers beyond their sliders' ends could make the drawing endless,
    // a stroke width of 0 leaves it nothing to draw with).
    Values renderValues(std::string_view valuesText) const
    {
        Values values = defaults();
        set_.fill(values, usableValues(table(), VRPC::deserialize(valuesText)));
        return values;
    }

    QString paramName(int id) const { return Params::paramName(table(), id); }
    std::string paramLabelUtf8(int id) const { return Params::paramLabelUtf8(table(), id); }
    ParamRangeRow paramRange(int id) const { return Params::paramRange(table(), id); }

    // The presets of a preset file, sorted by name.
    PresetList<Values> load_presets(const std::string& path) const { return Params::loadPresets(set_, path); }
    // "Default", then the built-in presets; read on the first call.
    const PresetList<Values>& presetList() const
    {
        std::call_once(presetsRead_, [this] {
            registerResource_();
            presets_ = withDefaultPreset(set_, load_presets(builtinPresets_));
        });
        return presets_;
    }
    // "Custom" and the names of presetList, "|"-joined.
    std::string presetComboItems() const { return presetItems(presetList()); }

    // The description text of the set.
    std::string description() const { return VRPC::serialize(describeParams(table(), presetComboItems())); }
    // Sends the description as S2M_ParamStr answering the request `waiter`.
    void sendDescription(uint64_t waiter) const
    {
        const std::string text = description();
        VRPC::send_message_async(VRPC::brokerHandle(), VRPC::S2M_ParamStr, waiter, text.data(),
                                 static_cast<int32_t>(text.size()));
    }
    // The change text answering a change of parameter `id` (M2S_ParamChanged).
    std::string paramChanged(int id, std::string_view values, int sizeClass) const
    {
        return presetChange(set_, presetList(), id, values, sizeClass);
    }

private:
    ValueSet<Values> set_;
    const char* builtinPresets_;
    void (*registerResource_)();
    mutable std::once_flag presetsRead_;
    mutable PresetList<Values> presets_;
};

} // namespace Norvo::Params
