#pragma once
// The two parameter sets as the typed tests see them: each set's entry
// points and the facts its checks compare with (its table's ranges and
// defaults, its record's layout, its reading and writing orders, its
// looks), written down by hand.

#include "app/artistic/artistic_params.h"
#include "app/classic/classic_params.h"
#include "tests/support/param_texts.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace Norvo::Test {

// A values text of one parameter, in the form the plug-ins send.
inline std::string oneValue(int id, const std::string& value)
{
    return "param\n{\n    id " + std::to_string(id) + "\n    value " + value + "\n}\n";
}

// A change text that only sets the preset choice `item`, not forced.
inline std::string choiceOnly(int presetId, int item)
{
    return "param\n{\n    id " + std::to_string(presetId) + "\n    value " + std::to_string(item) + "\n}\n";
}

struct RangeCase {
    int id;
    Params::ParamRangeRow range;
    const char* name; // nullptr: a null name
};

struct NameCase {
    int id;
    const char* translated; // nullptr: a null name
};

// A values text read into a record: the slot of `slotId` afterwards (bools
// as 0/1) and a warning expected in the bridge log, or nullptr.
struct FillCase {
    const char* label;
    std::string text;
    int slotId;
    int32_t expected;
    const char* warning;
};

// One value bounded before a render reads it: the slot of `slotId` (0: no
// slot is read) afterwards, and whether the text is left as it came.
struct BoundCase {
    int id;
    const char* text;
    int slotId;
    int32_t expected;
    bool kept;
};

// One value text of a preset file: whether the id has a slot, and the
// slot afterwards (bools as 0/1).
struct PresetTextCase {
    int id;
    const char* text;
    bool known;
    int32_t expected;
};

// A change of the preset choice or of the set's varied slider, with values
// that are the defaults (kDefaults) or the defaults with the varied slider
// at `varied`, over the small list of ParamSetChoice.
constexpr int kDefaults = -1;
struct ChoiceCase {
    const char* label;
    bool choiceChanged; // the preset choice changed, else the varied slider
    int varied;
    int choice;
    int sizeClass;
    int expectedItem; // the choice the answer sets; 0: the answer is empty
};

struct ArtisticSet {
    using Values = ArtisticParamValues;
    static const Params::ParamSet<Values>& params() { return Artistic::artisticParams(); }
    static constexpr auto paramChanged = &Artistic::vrpc_param_changed;
    static constexpr auto updateUI = &Artistic::vrpc_update_ui;
    static constexpr auto fill = &Artistic::fillParamValues;
    static constexpr auto same = &Artistic::sameParams;
    static constexpr auto setFromPresetText = &Artistic::setParamFromPresetValue;
    static constexpr int kPresetId = 31;
    static constexpr const char* kGolden = ARTISTIC_TEST_DATA "/artistic_description.info";

    static std::vector<int> publishedIds()
    {
        std::vector<int> ids{31};
        for (int id = 1; id <= 30; ++id)
            ids.push_back(id);
        return ids;
    }
    static std::vector<RangeCase> rangeCases()
    {
        return {
            {3, {1, 10, 1, 10, 3}, "Radius"},
            {11, {0, 150, 0, 150, 100}, "Max Stroke Lenght"},
            {15, {0, 360, 0, 360, 45}, "Angle"},
            {27, {5, 50, 5, 50, 40}, "Post-Blur"},
            {4, {0, 100, 0, 100, 0}, nullptr},           // group end
            {5, {0, 100, 0, 100, 0}, "General"},         // group start
            {26, {0, 100, 0, 100, 0}, "PostProcessing"}, // checkbox
            {31, {0, 100, 0, 100, 0}, "Preset"},
            {0, {0, 100, 0, 100, 0}, nullptr},
            {99, {0, 100, 0, 100, 0}, nullptr},
        };
    }
    static std::vector<NameCase> translatedNames()
    {
        return {{31, "Preset:Preset"},
                {6, "Artistic:Black & White"},
                {25, "Artistic:PostProcessing Group"},
                {30, nullptr}};
    }

    // The record's 28 four-byte slots in order, bools as 0/1, and which of
    // them are bools.
    static std::vector<int32_t> recordDefaults()
    {
        return {6, 15, 38, 0, 25, 70, 50, 100, 0, 50, 60, 60, 70, 20,
                50, 13, 45, 10, 25, 90, 50, 1, 3, 3, 1, 40, 16, 15};
    }
    static std::vector<std::size_t> boolSlots() { return {3, 21, 24}; }
    // The ids of a values text in the order they are read.
    static std::vector<int> readingOrder()
    {
        return {7, 6, 11, 14, 21, 12, 20, 13, 22, 10, 19, 15, 23, 16, 2, 3, 26, 27, 28, 29};
    }
    // The ids a chosen preset writes, in their order.
    static std::vector<int> writtenIds()
    {
        return {2, 3, 6, 7, 10, 11, 12, 13, 14, 15, 16, 19, 20, 21, 22, 23, 26, 27, 28, 29};
    }

    static std::vector<FillCase> fillCases()
    {
        return {
            {"truncated", oneValue(7, "49.9"), 7, 49, nullptr},
            {"truncated toward zero", oneValue(7, "-49.9"), 7, -49, nullptr},
            {"angle", oneValue(15, "359.99"), 15, 359, nullptr},
            {"beyond int saturates", oneValue(10, "1e10"), 10, INT_MAX, nullptr},
            {"below int saturates", oneValue(10, "-1e10"), 10, INT_MIN, nullptr},
            {"not a number", oneValue(10, "nan"), 10, 0, nullptr},
            {"missing id", oneValue(99, "5"), 7, 0, "getValue() -- not found id 7\n"},
            {"no value", "param\n{\n    id 7\n}\n", 7, 0, nullptr},
            {"bool 1", oneValue(6, "1"), 6, 1, nullptr},
            {"bool true", oneValue(26, "true"), 26, 1, nullptr},
            {"bool missing", oneValue(99, "true"), 2, 0, "getBoolValue() -- not found id 2\n"},
        };
    }
    static std::vector<BoundCase> boundCases()
    {
        return {
            // Radius: 1..10, default 3.
            {3, "5", 3, 5, true},
            {3, "0", 3, 1, false},
            {3, "11", 3, 10, false},
            {3, "nan", 3, 3, false},
            {3, "-NaN", 3, 3, false},
            {3, "inf", 3, 10, false},
            {3, "-infinity", 3, 1, false},
            {3, "1e400", 3, 10, false},
            {3, "1e-400", 3, 1, false},
            // Number of Strokes and Stroke Width: 0..100.
            {10, "1e9", 10, 100, false},
            {10, "-1", 10, 0, false},
            {10, "99.9", 10, 99, true},
            {12, "100000", 12, 100, false},
            {7, "nan", 7, 50, false},
            // Max Stroke Lenght: 0..150; Post-Blur: 5..50.
            {11, "151", 11, 150, false},
            {27, "4.9", 27, 5, false},
            {28, "-inf", 28, 0, false},
            // Angle: 0..360, default 45; whole turns are taken off.
            {15, "360", 15, 360, true},
            {15, "-45", 15, 315, false},
            {15, "405", 15, 45, false},
            {15, "720.5", 15, 0, false},
            {15, "-0.5", 15, 359, false},
            {15, "inf", 15, 45, false},
            {15, "nan", 15, 45, false},
            // Not a number at all: the default.
            {7, "abc", 7, 50, false},
            // A checkbox holding no truth value: its default.
            {6, "5", 6, 0, false},
            {26, "5", 26, 1, false},
            {2, "true", 2, 1, true},
            // Rows that hold no range, and ids of no row.
            {31, "1e9", 0, 0, true},
            {99, "1e9", 0, 0, true},
        };
    }
    static std::vector<PresetTextCase> presetTextCases()
    {
        return {
            {6, "true", true, 1},    {6, "True", true, 0},    {6, "1", true, 0},
            {12, "49.5", true, 50},  {12, "-0.5", true, -1},  {12, "33.", true, 33},
            {12, "49.4", true, 49},  {12, "abc", true, 0},    {12, "12abc", true, 0},
            {12, "", true, 0},       {12, "nan", true, 0},    {12, "1e30", true, INT_MAX},
            {12, "-1e30", true, INT_MIN},
            {15, "44.5", true, 45},  {27, "30", true, 30},
            {4, "5", false, 0},      {31, "3", false, 0},     {0, "5", false, 0},
        };
    }

    // The slider the preset-choice checks vary: Stroke Width.
    static constexpr int kVariedId = 12;
    // What a preset choice beyond the list means: nothing to answer.
    static std::vector<ChoiceCase> beyondListCases()
    {
        return {
            {"choice beyond the list", true, kDefaults, 6, 1, 0},
            {"choice far beyond the list", true, kDefaults, INT_MAX, 1, 0},
        };
    }

    static std::vector<const char*> looks()
    {
        return {"Charcoal",     "Dense Fill",   "Esquisse",      "Free Hand",
                "Hard Pencils", "High Contrast", "Inklinebook",  "Intense",
                "Long Strokes", "Natural",       "Relief",        "Sharp",
                "Smudge Effect", "Soft Pencils", "Storm",         "Thick Contours"};
    }
};

struct ClassicSet {
    using Values = ClassicParamValues;
    static const Params::ParamSet<Values>& params() { return Classic::classicParams(); }
    static constexpr auto paramChanged = &Classic::vrpc_param_changed;
    static constexpr auto updateUI = &Classic::vrpc_update_ui;
    static constexpr auto fill = &Classic::fillParamValues;
    static constexpr auto same = &Classic::sameParams;
    static constexpr auto setFromPresetText = &Classic::setParamFromPresetValue;
    static constexpr int kPresetId = 27;
    static constexpr const char* kGolden = CLASSIC_TEST_DATA "/classic_description.info";

    // The preset choice first, then ids 1 to 26 without the reserved 20.
    static std::vector<int> publishedIds()
    {
        std::vector<int> ids{27};
        for (int id = 1; id <= 26; ++id)
            if (id != 20)
                ids.push_back(id);
        return ids;
    }
    static std::vector<RangeCase> rangeCases()
    {
        return {
            {3, {1, 10, 1, 10, 4}, "Radius"},
            {4, {1, 10, 1, 10, 3}, "Sigma"},
            {7, {0, 360, 0, 360, 45}, "Direction of Hatching"},
            {13, {1, 50, 1, 50, 20}, "Stroke Region"},
            {18, {0, 100, 0, 100, 0}, "Simplicity"},
            {20, {0, 100, 0, 100, 0}, "Posterize Time"}, // reserved: named, never published
            {23, {5, 50, 5, 50, 21}, "Post-Blur"},
            {25, {0, 100, 0, 100, 10}, "Post-Contrast"},
            {5, {0, 100, 0, 100, 0}, nullptr},                 // group end
            {21, {0, 100, 0, 100, 0}, "PostProcessing Group"}, // group start
            {15, {0, 100, 0, 100, 0}, "Colored"},              // checkbox
            {27, {0, 100, 0, 100, 0}, "Preset"},
            {0, {0, 100, 0, 100, 0}, nullptr},
            {28, {0, 100, 0, 100, 0}, nullptr},
        };
    }
    static std::vector<NameCase> translatedNames()
    {
        return {{27, "Preset:Preset"},
                {7, "Classic:Direction of Hatching"},
                {20, "Classic:Posterize Time"},
                {26, nullptr}};
    }

    // The record's 19 slots in order (ids 7, 8, 10, 9, 11, 12, 13, 15, 16,
    // 14, 17, 18, 2, 3, 4, 22, 23, 24, 25), bools as 0/1.
    static std::vector<int32_t> recordDefaults()
    {
        return {45, 7, 7, 30, 40, 17, 20, 0, 10, 30, 80, 0, 1, 4, 3, 1, 21, 11, 10};
    }
    static std::vector<std::size_t> boolSlots() { return {7, 12, 15}; }
    // A chosen preset writes its ids in the order they are read.
    static std::vector<int> readingOrder()
    {
        return {18, 7, 8, 10, 9, 11, 12, 13, 15, 16, 14, 17, 2, 3, 4, 22, 23, 24, 25};
    }
    static std::vector<int> writtenIds() { return readingOrder(); }

    static std::vector<FillCase> fillCases()
    {
        return {
            {"truncated", oneValue(18, "49.9"), 18, 49, nullptr},
            {"angle truncated", oneValue(7, "134.99"), 7, 134, nullptr},
            {"beyond int saturates", oneValue(14, "1e10"), 14, INT_MAX, nullptr},
            {"missing id", oneValue(99, "5"), 8, 0, "getValue() -- not found id 8\n"},
            {"checkbox", oneValue(15, "true"), 15, 1, nullptr},
            {"checkbox missing", oneValue(99, "true"), 22, 0, "getBoolValue() -- not found id 22\n"},
            {"reserved id 20 fills nothing", oneValue(20, "77"), 25, 0, nullptr},
        };
    }
    static std::vector<BoundCase> boundCases()
    {
        return {
            {13, "0", 13, 1, false},     // Stroke Region: 1..50
            {13, "1e9", 13, 50, false},
            {13, "nan", 13, 20, false},  // its default
            {14, "1e10", 14, 100, false}, // Number: 0..100
            {23, "-inf", 23, 5, false},  // Post-Blur: 5..50
            {7, "-45", 7, 315, false},   // Direction of Hatching: whole turns
            {7, "inf", 7, 45, false},
            {18, "49.9", 18, 49, true},  // within its range: as it came
            {13, "abc", 13, 20, false},  // no number: the default
            {22, "no", 22, 1, false},    // no truth value: the default
            {20, "1e9", 0, 0, true},     // the reserved row holds no value: nothing to bound
        };
    }
    static std::vector<PresetTextCase> presetTextCases()
    {
        return {
            {3, "4.", true, 4},    {16, "0.5", true, 1},  {16, "-0.5", true, -1}, {7, "44.5", true, 45},
            {15, "true", true, 1}, {15, "True", true, 0}, {2, "false", true, 0},  {22, "1", true, 0},
            {12, "x", true, 0},    {20, "5", false, 0},   {27, "3", false, 0},    {1, "5", false, 0},
        };
    }

    // The slider the preset-choice checks vary: Lightness.
    static constexpr int kVariedId = 8;
    // A preset choice beyond the list is no preset: the values choose.
    static std::vector<ChoiceCase> beyondListCases()
    {
        return {
            {"beyond the list, values of Default", false, kDefaults, 6, 1, 2},
            {"beyond the list, values of B", false, 21, 6, 1, 4},
            {"beyond the list, no match", false, 77, 6, 1, 1},
            {"beyond the list, as the changed choice", true, kDefaults, INT_MAX, 1, 2},
            {"beyond the list, changed, no match", true, 77, 6, 1, 1},
        };
    }

    static std::vector<const char*> looks()
    {
        return {"Academic",     "Aquarelle Pencils", "Blurred Vision", "Charcoal Drawing",
                "Dynamic",      "Graphite",          "Hard Pencils",   "Harmony",
                "Intense",      "Long Strokes",      "Ostrel",         "Rough Draft",
                "Scrawls",      "Smoke Screen",      "Soft Lines",     "White Key"};
    }
};

using BothSets = ::testing::Types<ArtisticSet, ClassicSet>;

// Names the typed tests' instances by their set.
struct SetName {
    template <class Set>
    static std::string GetName(int)
    {
        return std::is_same_v<Set, ArtisticSet> ? "Artistic" : "Classic";
    }
};

// The slot of `id` in the set's record; throws (the test fails) when there
// is none.
template <class Set>
const Params::ValueSlot<typename Set::Values>& slotOf(int id)
{
    const auto* slot = Params::findSlot(Set::params().slotTable(), id);
    if (!slot)
        throw std::logic_error("no slot for id " + std::to_string(id));
    return *slot;
}

} // namespace Norvo::Test
