// Both parameter sets: the preset choice following the values (over a
// small list of presets and over the built-in one), preset files, and the
// shape of the built-in list.

#include "param_sets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace Norvo::Test {
namespace {

template <class Set>
class ParamSetChoice : public ::testing::Test {
protected:
    using Values = typename Set::Values;

    // The defaults with the set's varied slider at `value` (kDefaults: the
    // defaults as they are).
    static Values withVaried(int value)
    {
        Values v = Set::params().defaults();
        if (value != kDefaults)
            v.*slotOf<Set>(Set::kVariedId).number = value;
        return v;
    }

    // Default, then A (a record per size class), B and C, whose records for
    // the smallest frames are equal.
    static const Params::PresetList<Values>& fixtureList()
    {
        static const auto list = Params::withDefaultPreset(Set::params().valueSet(),
                                                           {
                                                               {"A", {withVaried(10), withVaried(11), withVaried(12)}},
                                                               {"B", {withVaried(20), withVaried(21), withVaried(30)}},
                                                               {"C", {withVaried(22), withVaried(23), withVaried(30)}},
                                                           });
        return list;
    }

    static std::string answer(int changedId, const std::string& values, int sizeClass)
    {
        return Params::presetChange(Set::params().valueSet(), fixtureList(), changedId, values, sizeClass);
    }

    static std::string choiceOnly(int item) { return Norvo::Test::choiceOnly(Set::kPresetId, item); }

    // Checks a change text that writes every value of `expected`, forced,
    // in the set's order.
    static void expectForcedRecord(const std::string& text, const Values& expected)
    {
        std::vector<int> ids;
        for (const auto& [key, entry] : VRPC::deserialize(text)) {
            EXPECT_EQ(key, "param");
            const int id = std::stoi(entry.template get<std::string>("id"));
            ids.push_back(id);
            EXPECT_TRUE(entry.template get<bool>("force", false)) << id;
            const auto* slot = Params::findSlot(Set::params().slotTable(), id);
            ASSERT_NE(slot, nullptr) << id;
            if (slot->flag)
                EXPECT_EQ(entry.template get<bool>("value"), expected.*slot->flag) << id;
            else
                EXPECT_EQ(std::stoi(entry.template get<std::string>("value")), expected.*slot->number) << id;
        }
        EXPECT_EQ(ids, Set::writtenIds());
    }
};
TYPED_TEST_SUITE(ParamSetChoice, BothSets, SetName);

TYPED_TEST(ParamSetChoice, ChoosingAPresetWritesTheRecordOfTheSizeClass)
{
    // Item 3 is "A"; a size class out of range counts as the smallest frames.
    const struct {
        int sizeClass;
        int value;
    } cases[] = {{0, 10}, {1, 11}, {2, 12}, {7, 12}, {-1, 12}};
    const std::string values = valuesText(TypeParam::params(), TypeParam::params().defaults(), 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sizeClass);
        this->expectForcedRecord(this->answer(TypeParam::kPresetId, values, c.sizeClass), this->withVaried(c.value));
    }
}

TYPED_TEST(ParamSetChoice, ChoiceFollowsTheValues)
{
    std::vector<ChoiceCase> cases = {
        {"Custom chosen while the values equal Default", true, kDefaults, 1, 1, 2},
        {"moving away from the chosen preset", false, 99, 3, 1, 1},
        {"and back", false, 11, 1, 1, 3},
        {"the chosen preset still matches", false, 10, 3, 0, 0},
        {"a match under another size class only", false, 11, 1, 0, 0},
        {"Custom and no match", false, 77, 1, 2, 0},
        {"equal presets: the first wins", false, 30, 1, 2, 4},
        {"the chosen preset's twin is not a reason to switch", false, 30, 5, 2, 0},
        {"another preset matches", false, 21, 3, 1, 4},
        {"choice 0 matching Default", false, kDefaults, 0, 1, 2},
        {"lowest choice matching Default", false, kDefaults, INT_MIN, 1, 2},
        {"lowest choice, no match", false, 77, INT_MIN, 1, 0},
    };
    for (const ChoiceCase& c : TypeParam::beyondListCases())
        cases.push_back(c);
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.label);
        const int changedId = c.choiceChanged ? TypeParam::kPresetId : TypeParam::kVariedId;
        const std::string values = valuesText(TypeParam::params(), this->withVaried(c.varied), c.choice);
        EXPECT_EQ(this->answer(changedId, values, c.sizeClass), c.expectedItem ? this->choiceOnly(c.expectedItem) : "");
    }
}

TYPED_TEST(ParamSetChoice, MissingValuesCountAsZero)
{
    // Only the choice is sent: every parameter reads 0 or false, which no
    // preset holds, so "Default" is left for "Custom".
    EXPECT_EQ(this->answer(TypeParam::kVariedId, this->choiceOnly(2), 1), this->choiceOnly(1));
}

// A values text without the choice reads as choice 0: no preset is written,
// and the choice changes only when the values equal a preset.
TYPED_TEST(ParamSetChoice, AValuesTextWithoutTheChoice)
{
    auto withoutChoice = [](const typename TypeParam::Values& values) {
        VRPC::ParamTree tree = VRPC::deserialize(valuesText(TypeParam::params(), values, 3));
        tree.erase(tree.begin()); // the choice comes first
        return VRPC::serialize(tree);
    };
    BridgeLogCapture log;
    EXPECT_EQ(this->answer(TypeParam::kPresetId, withoutChoice(this->withVaried(21)), 1), this->choiceOnly(4));
    EXPECT_EQ(this->answer(TypeParam::kVariedId, withoutChoice(this->withVaried(77)), 1), "");
    EXPECT_NE(log.text().find("not found id " + std::to_string(TypeParam::kPresetId)), std::string::npos);
}

// Over the built-in list, through the application's handler.
TYPED_TEST(ParamSetChoice, ChoosingDefaultForcesEveryValueToItsDefault)
{
    const auto& defaults = TypeParam::params().defaults();
    auto moved = this->withVaried(defaults.*slotOf<TypeParam>(TypeParam::kVariedId).number + 53);
    for (const auto& slot : TypeParam::params().slotTable())
        if (slot.flag)
            moved.*slot.flag = !(moved.*slot.flag);
    const std::string values = valuesText(TypeParam::params(), moved, 2);
    this->expectForcedRecord(TypeParam::paramChanged(TypeParam::kPresetId, values, 1), defaults);
}

TYPED_TEST(ParamSetChoice, AwayFromDefaultAndBack)
{
    const auto& defaults = TypeParam::params().defaults();
    const auto moved = this->withVaried(defaults.*slotOf<TypeParam>(TypeParam::kVariedId).number + 1);
    const int id = TypeParam::kVariedId;
    EXPECT_EQ(TypeParam::paramChanged(id, valuesText(TypeParam::params(), moved, 2), 1), this->choiceOnly(1))
        << "Custom";
    EXPECT_EQ(TypeParam::paramChanged(id, valuesText(TypeParam::params(), defaults, 1), 1), this->choiceOnly(2))
        << "Default again";
    EXPECT_EQ(TypeParam::paramChanged(id, valuesText(TypeParam::params(), defaults, 2), 1), "") << "still Default";
}

TYPED_TEST(ParamSetChoice, UpdateUIAnswersNoChange)
{
    EXPECT_EQ(TypeParam::updateUI(valuesText(TypeParam::params(), TypeParam::params().defaults(), 2)), "");
    EXPECT_EQ(TypeParam::updateUI("{{{ not a values text"), "");
}

template <class Set>
class ParamSetPresets : public ::testing::Test {};
TYPED_TEST_SUITE(ParamSetPresets, BothSets, SetName);

TYPED_TEST(ParamSetPresets, AMissingFileGivesNoPresetsQuietly)
{
    MessageCapture capture;
    EXPECT_TRUE(TypeParam::params().load_presets("/no/such/folder/no_such_file.xml").empty());
    EXPECT_TRUE(capture.logged().empty());
}

TYPED_TEST(ParamSetPresets, ListHoldsDefaultAndTheThirtyTwoLooksInOrder)
{
    const auto& list = TypeParam::params().presetList();
    std::vector<std::string> expected{"Default"};
    for (const char* look : TypeParam::looks())
        for (const char* variant : {"B&W", "Color"})
            expected.push_back(std::string("NORVO ") + look + " [" + variant + "]");
    EXPECT_EQ(namesOf(list), expected);
    for (const auto& record : list.at(0).records)
        EXPECT_TRUE(TypeParam::same(record, TypeParam::params().defaults()));

    std::string items = "Custom";
    for (const auto& name : expected)
        items += "|" + name;
    EXPECT_EQ(TypeParam::params().presetComboItems(), items);
    EXPECT_EQ(std::count(items.begin(), items.end(), '|'), 33) << "34 items";
}

TYPED_TEST(ParamSetPresets, NoTwoPresetsShareARecordOfOneSizeClass)
{
    // Otherwise choosing the later one would show the earlier one's name.
    const auto& list = TypeParam::params().presetList();
    for (int r = 0; r < 3; ++r)
        for (std::size_t i = 0; i < list.size(); ++i)
            for (std::size_t j = i + 1; j < list.size(); ++j)
                EXPECT_FALSE(TypeParam::same(list[i].records[r], list[j].records[r]))
                    << list[i].name << " and " << list[j].name << ", record " << r;
}

} // namespace
} // namespace Norvo::Test
