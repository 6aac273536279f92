/*
 * Converts parameter trees to and from Boost INFO text, and builds the description, values and
 * change trees. Each description builder fills a row with the common fields and appends it as a
 * "param" child. The readers and findOrAddParam find a row by scanning children for an integer
 * "id", so among duplicates the first one wins. deserialize screens the text for directive lines
 * before the INFO reader sees it. Both directions turn a ptree_error into a warning and an empty
 * result.
 */
#include "params.h"

#include "log.h"

#include <boost/property_tree/info_parser.hpp>

#include <sstream>

namespace Norvo::VRPC {
namespace pt = boost::property_tree;

namespace {

// These characters may come before '#' without ending a line's start; '\r' counts among them, so
// "\r#" is still caught.
bool isInfoSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The INFO reader treats a line whose first non-blank character is '#' as a
// directive; "#include" would open the file it names.
bool hasDirectiveLine(std::string_view text)
{
    // lineStart stays true across leading blanks, and the first other character clears it until
    // the next '\n'. For example, "a\n  #include x" returns true at the '#', while "a #b" returns
    // false.
    bool lineStart = true;
    for (char c : text) {
        if (c == '\n') {
            lineStart = true;
            continue;
        }
        if (!lineStart)
            continue;
        if (isInfoSpace(c))
            continue;
        if (c == '#')
            return true;
        lineStart = false;
    }
    return false;
}

const ParamTree* findParam(const ParamTree& tree, int id)
{
    for (const auto& child : tree) {
        // A missing or non-integer "id" gives nothing, so such children are skipped.
        const auto childId = child.second.get_optional<int>("id");
        if (childId && *childId == id)
            return &child.second;
    }
    return nullptr;
}

template <typename T>
T readValue(const ParamTree& values, int id, const char* what)
{
    const ParamTree* param = findParam(values, id);
    if (!param) {
        warnLog("%s() -- not found id %d\n", what, id);
        return T{};
    }
    // A found row with no usable "value" also yields T{}, but with no warning.
    return param->get<T>("value", T{});
}

ParamTree commonRow(int id, const std::string& name, int flags)
{
    ParamTree row;
    addParamCommon(row, id, name, flags);
    return row;
}

} // namespace

std::string serialize(const ParamTree& tree)
{
    // An empty tree gives an empty text, which deserialize turns back into an empty tree without a
    // warning.
    if (tree.empty() && tree.data().empty())
        return {};
    std::ostringstream out;
    try {
        pt::write_info(out, tree, pt::info_writer_make_settings(' ', 4));
    } catch (const pt::ptree_error& e) {
        warnLog("serialize : ptree_error caught, %s ", e.what());
        return {};
    }
    return out.str();
}

ParamTree deserialize(std::string_view text)
{
    ParamTree tree;
    if (text.empty())
        return tree;
    if (hasDirectiveLine(text)) {
        // A refused text yields the same empty tree as a text that fails to parse.
        warnLog("deserialize : ptree_error caught, %s ", "directive lines are not accepted");
        return tree;
    }
    std::istringstream in{std::string(text)};
    try {
        pt::read_info(in, tree);
    } catch (const pt::ptree_error& e) {
        warnLog("deserialize : ptree_error caught, %s ", e.what());
        // A partly filled tree from a failed read is discarded.
        return ParamTree{};
    }
    return tree;
}

void addParamCommon(ParamTree& row, int id, const std::string& name, int flags)
{
    row.put("id", id);
    row.put("name", name);
    // Only the set flags are written; an absent key stands for false.
    if (flags & ParamDisabled)
        row.put("disabled", true);
    if (flags & ParamHidden)
        row.put("hidden", true);
    if (flags & ParamSupervise)
        row.put("supervise", true);
    if (flags & ParamForce)
        row.put("force", true);
}

void addAngleParam(ParamTree& desc, int id, const std::string& name, int flags, float def, float value)
{
    ParamTree row = commonRow(id, name, flags);
    row.put("type", "angle");
    row.put("def", def);
    row.put("value", value);
    desc.push_back({"param", row});
}

void addSliderParam(ParamTree& desc, int id, const std::string& name, int def, int value, int min,
                    int max, int flags)
{
    ParamTree row = commonRow(id, name, flags);
    row.put("type", "slider");
    row.put("def", def);
    row.put("min", min);
    row.put("max", max);
    row.put("value", value);
    desc.push_back({"param", row});
}

void addStartGroupParam(ParamTree& desc, int id, const std::string& name)
{
    ParamTree row = commonRow(id, name, 0);
    row.put("type", "startgroup");
    desc.push_back({"param", row});
}

void addEndGroupParam(ParamTree& desc, int id)
{
    // An end-group row carries no name or flags, only its type and id.
    ParamTree row;
    row.put("type", "endgroup");
    row.put("id", id);
    desc.push_back({"param", row});
}

void addCheckboxParam(ParamTree& desc, int id, const std::string& name, bool def, bool value, int flags)
{
    ParamTree row = commonRow(id, name, flags);
    row.put("type", "checkbox");
    row.put("def", def);
    row.put("value", value);
    desc.push_back({"param", row});
}

void addComboboxParam(ParamTree& desc, int id, const std::string& name, int def, int value,
                      const std::string& items, int flags)
{
    ParamTree row = commonRow(id, name, flags);
    row.put("type", "combobox");
    row.put("def", def);
    row.put("value", value);
    // The items are stored as one string, in whatever form the caller passes.
    row.put("values", items);
    desc.push_back({"param", row});
}

float getValue(const ParamTree& values, int id) { return readValue<float>(values, id, "getValue"); }
bool getBoolValue(const ParamTree& values, int id) { return readValue<bool>(values, id, "getBoolValue"); }
int getIntValue(const ParamTree& values, int id) { return readValue<int>(values, id, "getIntValue"); }

ParamTree valuesFromDescription(const ParamTree& description)
{
    ParamTree values;
    for (const auto& [key, row] : description) {
        const auto id = row.get_optional<std::string>("id");
        // Reading both fields as strings passes any type's value through unchanged. Rows with
        // another key, or without an id or value, are skipped.
        const auto value = row.get_optional<std::string>("value");
        if (key != "param" || !id || !value)
            continue;
        ParamTree entry;
        entry.put("id", *id);
        entry.put("value", *value);
        values.push_back({"param", entry});
    }
    return values;
}

ParamTree& findOrAddParam(ParamTree& changes, int id)
{
    for (auto& child : changes) {
        const auto childId = child.second.get_optional<int>("id");
        if (childId && *childId == id)
            return child.second;
    }
    ParamTree row;
    row.put("id", id);
    // A missing row is created with only its id; the caller fills in the rest.
    return changes.push_back({"param", row})->second;
}

void putForcedBool(ParamTree& changes, int id, bool value)
{
    ParamTree& row = findOrAddParam(changes, id);
    // An existing row is reused, so repeated calls for one id overwrite its value instead of
    // adding rows.
    row.put("value", value);
    row.put("force", true);
}

void putForcedNumber(ParamTree& changes, int id, int value)
{
    ParamTree& row = findOrAddParam(changes, id);
    // The number is stored as a float, the type getValue reads back.
    row.put("value", static_cast<float>(value));
    row.put("force", true);
}

} // namespace Norvo::VRPC
