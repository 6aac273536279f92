// The classic preset choice following the values: over the built-in list
// for the cases the set is specified with, and over a small list for the
// rest.

#include "app/classic/classic_params.h"
#include "tests/support/param_texts.h"

#include <gtest/gtest.h>

#include <string>

#include <climits>
#include <vector>

namespace Norvo::Classic {
namespace {

namespace Support = Norvo::Test;

using V = ClassicParamValues;

std::string valuesText(const V& values, int choice)
{
    return Support::valuesText(classicSlots(), values, kPresetParamId, choice);
}

std::string choiceOnly(int item) { return "param\n{\n    id 27\n    value " + std::to_string(item) + "\n}\n"; }

// The ids a chosen preset writes, in their order.
const std::vector<int> kWrittenIds{18, 7, 8, 10, 9, 11, 12, 13, 15, 16, 14, 17, 2, 3, 4, 22, 23, 24, 25};

void expectForcedRecord(const std::string& text, const V& expected)
{
    std::vector<int> ids;
    for (const auto& [key, entry] : VRPC::deserialize(text)) {
        const int id = std::stoi(entry.get<std::string>("id"));
        ids.push_back(id);
        EXPECT_TRUE(entry.get<bool>("force", false)) << id;
        const auto* slot = Params::findSlot(classicSlots(), id);
        ASSERT_NE(slot, nullptr) << id;
        if (slot->flag)
            EXPECT_EQ(entry.get<bool>("value"), expected.*slot->flag) << id;
        else
            EXPECT_EQ(std::stoi(entry.get<std::string>("value")), expected.*slot->number) << id;
    }
    EXPECT_EQ(ids, kWrittenIds);
}

TEST(ClassicParamChanged, ChoosingDefaultForcesEveryValueToItsDefault)
{
    V moved = classicDefaults();
    moved.lightness = 60;
    moved.colored = true;
    expectForcedRecord(vrpc_param_changed(27, valuesText(moved, 2), 1), classicDefaults());
}

TEST(ClassicParamChanged, LightnessAwayFromDefaultAndBack)
{
    V lighter = classicDefaults();
    lighter.lightness = 8;
    EXPECT_EQ(vrpc_param_changed(8, valuesText(lighter, 2), 1), choiceOnly(1)) << "Custom";
    EXPECT_EQ(vrpc_param_changed(8, valuesText(classicDefaults(), 1), 1), choiceOnly(2)) << "Default again";
    EXPECT_EQ(vrpc_param_changed(8, valuesText(classicDefaults(), 2), 1), "") << "still Default";
}

V withLightness(int lightness)
{
    V v = classicDefaults();
    v.lightness = lightness;
    return v;
}

// Default, then A (a record per size class), B and C, whose records for the
// smallest frames are equal.
const Params::PresetList<V>& fixtureList()
{
    static const auto list = Params::withDefaultPreset(
        classicValueSet(), {
                               {"A", {withLightness(10), withLightness(11), withLightness(12)}},
                               {"B", {withLightness(20), withLightness(21), withLightness(30)}},
                               {"C", {withLightness(22), withLightness(23), withLightness(30)}},
                           });
    return list;
}

std::string answer(int changedId, const std::string& values, int sizeClass)
{
    return Params::presetChange(classicValueSet(), fixtureList(), changedId, values, sizeClass);
}

TEST(ClassicParamChanged, ChoiceFollowsTheValues)
{
    const V unmatched = withLightness(77);
    struct Case {
        const char* label;
        int changedId;
        V values;
        int choice;
        int sizeClass;
        std::string expected;
    };
    const Case cases[] = {
        {"moving away from the chosen preset", 8, withLightness(99), 3, 1, choiceOnly(1)},
        {"and back", 8, withLightness(11), 1, 1, choiceOnly(3)},
        {"the chosen preset still matches", 8, withLightness(10), 3, 0, ""},
        {"equal presets: the first wins", 8, withLightness(30), 1, 2, choiceOnly(4)},
        {"the chosen preset's twin is not a reason to switch", 8, withLightness(30), 5, 2, ""},
        {"Custom and no match", 8, unmatched, 1, 2, ""},
        // A choice beyond the list is no preset: the values choose.
        {"beyond the list, values of Default", 8, classicDefaults(), 6, 1, choiceOnly(2)},
        {"beyond the list, values of B", 8, withLightness(21), 6, 1, choiceOnly(4)},
        {"beyond the list, no match", 8, unmatched, 6, 1, choiceOnly(1)},
        {"beyond the list, as the changed choice", 27, classicDefaults(), INT_MAX, 1, choiceOnly(2)},
        {"beyond the list, changed, no match", 27, unmatched, 6, 1, choiceOnly(1)},
        {"choice 0 matching Default", 8, classicDefaults(), 0, 1, choiceOnly(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(answer(c.changedId, valuesText(c.values, c.choice), c.sizeClass), c.expected);
    }
}

// A values text without the choice reads as choice 0: no preset is written,
// and the choice changes only when the values equal a preset.
TEST(ClassicParamChanged, AValuesTextWithoutTheChoice)
{
    auto withoutChoice = [](const V& values) {
        VRPC::ParamTree tree = VRPC::deserialize(valuesText(values, 3));
        tree.erase(tree.begin()); // the choice comes first
        return VRPC::serialize(tree);
    };
    Support::BridgeLogCapture log;
    EXPECT_EQ(answer(27, withoutChoice(withLightness(21)), 1), choiceOnly(4));
    EXPECT_EQ(answer(8, withoutChoice(withLightness(77)), 1), "");
    EXPECT_NE(log.text().find("not found id 27"), std::string::npos);
}

TEST(ClassicUpdateUI, AnswersNoChange) { EXPECT_EQ(vrpc_update_ui(valuesText(classicDefaults(), 2)), ""); }

} // namespace
} // namespace Norvo::Classic
