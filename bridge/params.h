#pragma once
// Parameters cross the bridge as INFO texts with one "param" child per
// parameter: the description (filter application → plug-in), the current
// values (plug-in → filter application) and the changes the host must apply.

#include <boost/property_tree/ptree.hpp>

#include <string>
#include <string_view>

namespace Norvo::VRPC {

using ParamTree = boost::property_tree::ptree;

// Flag bits of a description row.
enum ParamFlags : int {
    ParamDisabled = 1,
    ParamSupervise = 2,
    ParamHidden = 4,
    ParamForce = 8,
};

// ---- text and tree ----------------------------------------------------------

// The INFO text of the tree (4 blanks per level); empty for an empty tree.
std::string serialize(const ParamTree& tree);
// The tree of an INFO text; an empty tree, with a warning, for a malformed
// text. A text holding a directive line ("#include" and the like) is refused
// as malformed: a text from the peer must never make this process open a file.
ParamTree deserialize(std::string_view text);

// ---- description builders (each appends one row) ---------------------------

void addParamCommon(ParamTree& row, int id, const std::string& name, int flags);
void addAngleParam(ParamTree& desc, int id, const std::string& name, int flags, float def, float value);
void addSliderParam(ParamTree& desc, int id, const std::string& name, int def, int value, int min,
                    int max, int flags);
void addStartGroupParam(ParamTree& desc, int id, const std::string& name);
void addEndGroupParam(ParamTree& desc, int id);
void addCheckboxParam(ParamTree& desc, int id, const std::string& name, bool def, bool value, int flags);
void addComboboxParam(ParamTree& desc, int id, const std::string& name, int def, int value,
                      const std::string& items, int flags);

// ---- readers of a values tree ------------------------------------------------

// The "value" of the first child whose "id" is `id`; 0 or false (with a
// warning when the id is missing) otherwise.
float getValue(const ParamTree& values, int id);
bool getBoolValue(const ParamTree& values, int id);
int getIntValue(const ParamTree& values, int id);

// The values text a host starts with: one "param" child per described
// parameter that has a "value", holding its "id" and that value.
ParamTree valuesFromDescription(const ParamTree& description);

// ---- change texts --------------------------------------------------------------

// The first "param" child whose "id" is `id`, appended when there is none.
ParamTree& findOrAddParam(ParamTree& changes, int id);
void putForcedBool(ParamTree& changes, int id, bool value);
void putForcedNumber(ParamTree& changes, int id, int value);

} // namespace Norvo::VRPC
