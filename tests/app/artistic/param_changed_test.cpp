// The preset choice following the values, over a small list of presets.

#include "app/artistic/artistic_params.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <vector>

namespace Norvo::Artistic {
namespace {

ArtisticParamValues withWidth(int width)
{
    ArtisticParamValues v = artisticDefaults();
    v.strokeWidth = width;
    return v;
}

// Default, then A (a record per size class), B and C, whose smallest-frame
// records are equal.
std::vector<ArtisticPreset> fixtureList()
{
    return Params::withDefaultPreset(
        artisticValueSet(), {
                                {"A", {withWidth(10), withWidth(11), withWidth(12)}},
                                {"B", {withWidth(20), withWidth(21), withWidth(30)}},
                                {"C", {withWidth(22), withWidth(23), withWidth(30)}},
                            });
}

std::string answer(int changedId, const ArtisticParamValues& values, int choice, int sizeClass)
{
    static const auto list = fixtureList();
    return Params::presetChange(artisticValueSet(), list, changedId, Support::valuesText(values, choice), sizeClass);
}

// Ids and the order in which a chosen preset's values are written.
const std::vector<int> kWrittenIds{2, 3, 6, 7, 10, 11, 12, 13, 14, 15, 16, 19, 20, 21, 22, 23, 26, 27, 28, 29};

// Checks a change text that writes every value of `expected`, forced.
void expectForcedRecord(const std::string& text, const ArtisticParamValues& expected)
{
    const VRPC::ParamTree changes = VRPC::deserialize(text);
    std::vector<int> ids;
    for (const auto& [key, entry] : changes) {
        EXPECT_EQ(key, "param");
        const int id = entry.get<int>("id");
        ids.push_back(id);
        EXPECT_TRUE(entry.get<bool>("force", false)) << id;
        for (const auto& slot : artisticSlots()) {
            if (slot.id != id)
                continue;
            if (slot.flag)
                EXPECT_EQ(entry.get<bool>("value"), expected.*slot.flag) << id;
            else
                EXPECT_EQ(entry.get<int>("value"), expected.*slot.number) << id;
        }
    }
    EXPECT_EQ(ids, kWrittenIds);
}

// A change that only sets the preset choice, not forced.
std::string choiceOnly(int item)
{
    return "param\n{\n    id 31\n    value " + std::to_string(item) + "\n}\n";
}

TEST(ParamChanged, ChoosingAPresetWritesTheRecordOfTheSizeClass)
{
    // Item 3 is "A"; a size class out of range counts as the smallest frames.
    const struct {
        int sizeClass;
        int width;
    } cases[] = {{0, 10}, {1, 11}, {2, 12}, {7, 12}, {-1, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sizeClass);
        expectForcedRecord(answer(31, artisticDefaults(), 3, c.sizeClass), withWidth(c.width));
    }
}

TEST(ParamChanged, ChoiceFollowsTheValues)
{
    const ArtisticParamValues defaults = artisticDefaults();
    ArtisticParamValues unmatched = withWidth(77);
    struct Case {
        const char* label;
        int changedId;
        ArtisticParamValues values = artisticDefaults();
        int choice;
        int sizeClass;
        std::string expected;
    };
    const Case cases[] = {
        {"Custom chosen while the values equal Default", 31, defaults, 1, 1, choiceOnly(2)},
        {"moving away from the chosen preset", 12, withWidth(99), 3, 1, choiceOnly(1)},
        {"and back", 12, withWidth(11), 1, 1, choiceOnly(3)},
        {"the chosen preset still matches", 12, withWidth(10), 3, 0, ""},
        {"a match under another size class only", 12, withWidth(11), 1, 0, ""},
        {"Custom and no match", 12, unmatched, 1, 2, ""},
        {"equal presets: the first wins", 12, withWidth(30), 1, 2, choiceOnly(4)},
        {"the chosen preset's twin is not a reason to switch", 12, withWidth(30), 5, 2, ""},
        {"another preset matches", 12, withWidth(21), 3, 1, choiceOnly(4)},
        {"choice beyond the list", 31, defaults, 6, 1, ""},
        {"choice far beyond the list", 31, defaults, INT_MAX, 1, ""},
        {"choice 0 matching Default", 12, defaults, 0, 1, choiceOnly(2)},
        {"lowest choice matching Default", 12, defaults, INT_MIN, 1, choiceOnly(2)},
        {"lowest choice, no match", 12, unmatched, INT_MIN, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(answer(c.changedId, c.values, c.choice, c.sizeClass), c.expected);
    }
}

TEST(ParamChanged, MissingValuesCountAsZero)
{
    // Only the choice is sent: every parameter reads 0 or false, which no
    // preset holds, so "Default" is left for "Custom".
    static const auto list = fixtureList();
    EXPECT_EQ(Params::presetChange(artisticValueSet(), list, 12, choiceOnly(2), 1), choiceOnly(1));
}

TEST(UpdateUI, AnswersNoChange)
{
    EXPECT_EQ(vrpc_update_ui(Support::valuesText(artisticDefaults(), 2)), "");
    EXPECT_EQ(vrpc_update_ui("{{{ not a values text"), "");
}

} // namespace
} // namespace Norvo::Artistic
