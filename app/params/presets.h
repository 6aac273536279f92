#pragma once
// Named presets of a parameter set and the preset choice that follows the
// values: a preset holds one values record per frame-size class; choosing one
// writes its record, changing anything else selects the preset that matches
// the new values, or "Custom".

#include "app/params/param_table.h"
#include "app/params/preset_file.h"
#include "app/params/size_class.h"
#include "app/params/value_slots.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Norvo::Params {

template <class Values>
struct Preset {
    std::string name; // UTF-8, shown as is
    std::array<Values, 3> records; // by size class
};

template <class Values>
using PresetList = std::vector<Preset<Values>>;

// A set's defaults: a record (its members that belong to no parameter as
// the record type makes them) with every slot set to the default of its row
// in the description table, a checkbox's 1 as true, a number truncated.
// Throws std::logic_error for a slot without a row.
template <class Values>
Values tableDefaults(const ParamTable& table, const ValueSlots<Values>& slotTable)
{
    Values values{};
    for (const auto& slot : slotTable) {
        const ParamSpec* row = table.find(slot.id);
        if (!row)
            throw std::logic_error("a value slot without a description row");
        if (slot.flag)
            values.*slot.flag = row->def != 0.0f;
        else
            values.*slot.number = static_cast<int32_t>(row->def);
    }
    return values;
}

// What a preset choice beyond the list means when another parameter
// changes: nothing to answer, or no preset at all (the values then select
// the preset they match, or "Custom").
enum class ChoiceBeyondList { AnswerNothing, MatchTheValues };

// What the preset logic needs to know about a parameter set.
template <class Values>
struct ValueSet {
    const ParamTable* table;
    ValueSlots<Values> slotTable;     // the values text's parameters, in reading order
    std::vector<int> presetWriteOrder; // the ids written when a preset is chosen
    Values defaults;                  // tableDefaults of the table and the slots
    // The set's reading of a values tree into a record holding the defaults.
    void (*fill)(Values&, const VRPC::ParamTree&);
    bool (*same)(const Values&, const Values&);
    ChoiceBeyondList beyondList = ChoiceBeyondList::AnswerNothing;
};

// The translated names of the two items that are not presets of a file.
std::string customItemName();
std::string defaultPresetName();

// The change text answering an interface update: the values text is read
// (a malformed one is reported) and nothing changes.
std::string noChanges(std::string_view valuesText);

// The presets of a preset file, sorted by name (byte order). Elements of one
// name fill the records of one preset; a value without a slot is ignored.
template <class Values>
PresetList<Values> loadPresets(const ValueSet<Values>& set, const std::string& path)
{
    PresetList<Values> presets;
    for (const PresetElement& element : readPresetFile(path)) {
        auto known = std::find_if(presets.begin(), presets.end(),
                                  [&](const Preset<Values>& p) { return p.name == element.name; });
        Preset<Values> fresh{element.name, {set.defaults, set.defaults, set.defaults}};
        Preset<Values>& target = known != presets.end() ? *known : fresh;
        for (const auto& [id, text] : element.values)
            setSlotFromPresetText(target.records[element.record], set.slotTable, id, text);
        if (known == presets.end() && element.complete)
            presets.push_back(std::move(fresh));
    }
    std::sort(presets.begin(), presets.end(),
              [](const Preset<Values>& a, const Preset<Values>& b) { return a.name < b.name; });
    return presets;
}

// "Default" (the set's defaults for every size class) followed by `presets`.
template <class Values>
PresetList<Values> withDefaultPreset(const ValueSet<Values>& set, PresetList<Values> presets)
{
    presets.insert(presets.begin(), Preset<Values>{defaultPresetName(), {set.defaults, set.defaults, set.defaults}});
    return presets;
}

// The combobox items: "Custom", then the preset names, "|"-joined.
template <class Values>
std::string presetItems(const PresetList<Values>& presets)
{
    std::string items = customItemName();
    for (const auto& preset : presets)
        items += "|" + preset.name;
    return items;
}

// The change text answering a change of parameter `changedId` (Preset ids
// count the combobox items from 1: 1 "Custom", n ≥ 2 preset n − 2).
template <class Values>
std::string presetChange(const ValueSet<Values>& set, const PresetList<Values>& presets, int changedId,
                         std::string_view valuesText, int sizeClass)
{
    const VRPC::ParamTree tree = VRPC::deserialize(valuesText);
    VRPC::ParamTree changes;
    const int presetId = set.table->presetId;
    const int record = presetRecordIndex(sizeClass);
    const auto count = static_cast<int64_t>(presets.size());
    const int64_t choice = VRPC::getIntValue(tree, presetId);
    const int64_t chosen = choice - 2;

    if (changedId == presetId && choice >= 2 && chosen < count) {
        const Values& values = presets[chosen].records[record];
        for (int id : set.presetWriteOrder) {
            const ValueSlot<Values>* slot = findSlot(set.slotTable, id);
            const ParamSpec* spec = set.table->find(id);
            if (!slot)
                continue;
            if (slot->flag) {
                VRPC::putForcedBool(changes, id, values.*slot->flag);
            } else if (spec && spec->kind == ParamKind::Angle) {
                VRPC::ParamTree& entry = VRPC::findOrAddParam(changes, id);
                entry.put("value", values.*slot->number);
                entry.put("force", true);
            } else {
                VRPC::putForcedNumber(changes, id, values.*slot->number);
            }
        }
        return VRPC::serialize(changes);
    }

    Values current = set.defaults;
    set.fill(current, tree);
    int64_t match = chosen;
    if (choice >= 2) {
        if (chosen >= count ? set.beyondList == ChoiceBeyondList::AnswerNothing
                            : set.same(current, presets[chosen].records[record]))
            return {};
        match = -1;
    }
    for (int64_t i = 0; i < count; ++i) {
        if (set.same(current, presets[i].records[record])) {
            match = i;
            break;
        }
    }
    if (match != chosen)
        VRPC::findOrAddParam(changes, presetId).put("value", static_cast<int>(match + 2));
    return VRPC::serialize(changes);
}

} // namespace Norvo::Params
