#pragma once
// A parameter set as the plug-in sees it: the rows of its description in
// display order, their translated names and slider ranges, and the builders
// that turn the rows into a description text. Both styles describe their set
// with one table of this kind.

#include "bridge/params.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

namespace Norvo::Params {

// Reserved: a row with a name and a range that is never published and
// holds no value.
enum class ParamKind { Combobox, StartGroup, EndGroup, Checkbox, Slider, Angle, Reserved };

// One row of a set. `name` is the translation key (QT_TRANSLATE_NOOP), null
// for a group end. `min`/`max` bound a slider (the angle's row holds 0..360);
// `def` is a slider's or angle's default, 1 or 0 for a checkbox. The rows are
// the one place a default is written: the set's values record takes its
// defaults from them (tableDefaults in presets.h).
struct ParamSpec {
    int id;
    ParamKind kind;
    const char* name;
    int32_t min;
    int32_t max;
    float def;
};

struct ParamRangeRow {
    int32_t sliderMin;
    int32_t sliderMax;
    float valueMin;
    float valueMax;
    float def;
};

struct ParamTable {
    const char* context; // translation context of the names
    int presetId;        // the preset combobox; its name's context is "Preset"
    const ParamSpec* rows;
    std::size_t rowCount;

    const ParamSpec* find(int id) const;
};

// The translated name; a null string for a group end or an unknown id.
QString paramName(const ParamTable& table, int id);
// paramName as UTF-8, empty for a null name.
std::string paramLabelUtf8(const ParamTable& table, int id);
// The slider range and default of a slider, angle or reserved row;
// {0, 100, 0, 100, 0} for every other id.
ParamRangeRow paramRange(const ParamTable& table, int id);

// Row builders: the row of `id` from the table, editable rows supervised.
void addArtisticAngle(const ParamTable& table, VRPC::ParamTree& desc, int id);
void addArtisticSlider(const ParamTable& table, VRPC::ParamTree& desc, int id);
void addArtisticStartGroup(const ParamTable& table, VRPC::ParamTree& desc, int id);
void addArtisticCheckbox(const ParamTable& table, VRPC::ParamTree& desc, int id, bool def);

// The whole description: the table's rows in order (reserved rows left
// out), the preset combobox
// offering `presetItems` ("|"-joined) with the first preset (item 2) chosen.
VRPC::ParamTree describeParams(const ParamTable& table, const std::string& presetItems);

} // namespace Norvo::Params
