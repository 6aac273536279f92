#include "app/artistic/artistic_params.h"
#include "app/artistic/artistic_values.h"
#include "app/params/value_bounds.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace Norvo::Artistic {
namespace {

// The values text of one parameter, in the form the plug-ins send.
std::string oneValue(int id, const std::string& value)
{
    return "param\n{\n    id " + std::to_string(id) + "\n    value " + value + "\n}\n";
}

// The built-in defaults, slot by slot in the record's order (bools as 0/1).
TEST(ArtisticDefaults, RecordHoldsTheBuiltInDefaults)
{
    const int32_t expected[28] = {6, 15, 38, 0, 25, 70, 50, 100, 0, 50, 60, 60, 70, 20,
                                  50, 13, 45, 10, 25, 90, 50, 1, 3, 3, 1, 40, 16, 15};
    unsigned char bytes[sizeof(ArtisticParamValues)];
    std::memcpy(bytes, &artisticDefaults(), sizeof bytes);
    for (std::size_t slot = 0; slot < 28; ++slot) {
        int32_t value = 0;
        std::memcpy(&value, bytes + 4 * slot, 4);
        if (slot == 3 || slot == 21 || slot == 24)
            value = bytes[4 * slot]; // a bool: its padding holds no value
        EXPECT_EQ(value, expected[slot]) << "slot " << slot + 1;
    }
}

// Every slot belongs to an editable row of its kind and holds that row's
// default; every editable row has a slot.
TEST(ArtisticDefaults, SlotsMatchTheDescriptionTable)
{
    const Params::ParamTable& table = artisticTable();
    const ArtisticParamValues& defaults = artisticDefaults();
    for (const auto& slot : artisticSlots()) {
        SCOPED_TRACE(slot.id);
        const Params::ParamSpec* row = table.find(slot.id);
        ASSERT_NE(row, nullptr);
        if (slot.flag) {
            EXPECT_EQ(row->kind, Params::ParamKind::Checkbox);
            EXPECT_EQ(defaults.*slot.flag, row->def != 0.0f);
        } else {
            EXPECT_TRUE(row->kind == Params::ParamKind::Slider || row->kind == Params::ParamKind::Angle);
            EXPECT_EQ(defaults.*slot.number, int32_t(row->def));
        }
    }
    for (std::size_t i = 0; i < table.rowCount; ++i) {
        const Params::ParamSpec& row = table.rows[i];
        const bool editable = row.kind == Params::ParamKind::Checkbox || row.kind == Params::ParamKind::Slider
                              || row.kind == Params::ParamKind::Angle;
        EXPECT_EQ(Params::findSlot(artisticSlots(), row.id) != nullptr, editable) << row.id;
    }
}

TEST(FillParamValues, ReadsEachValueAsItsSlotsType)
{
    struct Case {
        const char* label;
        std::string text;
        int32_t ArtisticParamValues::*number;
        bool ArtisticParamValues::*flag;
        int32_t expected;
        const char* warning; // expected in the bridge log, or nullptr
    };
    using V = ArtisticParamValues;
    const Case cases[] = {
        {"truncated", oneValue(7, "49.9"), &V::simplicity, nullptr, 49, nullptr},
        {"truncated toward zero", oneValue(7, "-49.9"), &V::simplicity, nullptr, -49, nullptr},
        {"angle", oneValue(15, "359.99"), &V::angle, nullptr, 359, nullptr},
        {"beyond int saturates", oneValue(10, "1e10"), &V::strokeCount, nullptr, INT_MAX, nullptr},
        {"below int saturates", oneValue(10, "-1e10"), &V::strokeCount, nullptr, INT_MIN, nullptr},
        {"not a number", oneValue(10, "nan"), &V::strokeCount, nullptr, 0, nullptr},
        {"missing id", oneValue(99, "5"), &V::simplicity, nullptr, 0, "getValue() -- not found id 7\n"},
        {"no value", "param\n{\n    id 7\n}\n", &V::simplicity, nullptr, 0, nullptr},
        {"bool 1", oneValue(6, "1"), nullptr, &V::blackWhite, 1, nullptr},
        {"bool true", oneValue(26, "true"), nullptr, &V::postProcessing, 1, nullptr},
        {"bool missing", oneValue(99, "true"), nullptr, &V::preBlur, 0, "getBoolValue() -- not found id 2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Support::BridgeLogCapture log;
        ArtisticParamValues values = artisticDefaults();
        fillParamValues(values, VRPC::deserialize(c.text));
        if (c.flag)
            EXPECT_EQ(values.*c.flag, c.expected != 0);
        else
            EXPECT_EQ(values.*c.number, c.expected);
        if (c.warning) {
            EXPECT_NE(log.text().find(std::string("[S]: ") + c.warning), std::string::npos) << log.text();
        }
    }
}

TEST(FillParamValues, OverwritesEveryParameterAndResetsTheFixedSlots)
{
    ArtisticParamValues values = artisticDefaults();
    values.fixed1 = 1;
    values.fixed5 = 1;
    values.fixed9 = 1;
    values.fixed14 = 1;
    values.fixed19 = 1;
    values.fixed24 = 1;
    Support::BridgeLogCapture log;
    fillParamValues(values, VRPC::ParamTree());

    ArtisticParamValues expected = artisticDefaults();
    for (const auto& slot : artisticSlots()) {
        if (slot.flag)
            expected.*slot.flag = false;
        else
            expected.*slot.number = 0;
    }
    expected.fixed1 = 1; // kept
    EXPECT_TRUE(sameParams(values, expected));
    EXPECT_NE(log.text().find("getValue() -- not found id 29\n"), std::string::npos);
}

// What a render reads: every number of a slider or the angle within the
// range of its row (ranges and defaults of the artistic set's table).
TEST(BoundedValues, BringEveryNumberIntoItsRowsRange)
{
    struct Case {
        int id;
        const char* text;
        int32_t ArtisticParamValues::*number; // the slot the render reads, or nullptr
        int32_t expected;
        bool kept; // the text is left as it came
    };
    using V = ArtisticParamValues;
    const Case cases[] = {
        // Radius: 1..10, default 3.
        {3, "5", &V::preBlurRadius, 5, true},
        {3, "0", &V::preBlurRadius, 1, false},
        {3, "11", &V::preBlurRadius, 10, false},
        {3, "nan", &V::preBlurRadius, 3, false},
        {3, "-NaN", &V::preBlurRadius, 3, false},
        {3, "inf", &V::preBlurRadius, 10, false},
        {3, "-infinity", &V::preBlurRadius, 1, false},
        {3, "1e400", &V::preBlurRadius, 10, false},
        {3, "1e-400", &V::preBlurRadius, 1, false},
        // Number of Strokes and Stroke Width: 0..100.
        {10, "1e9", &V::strokeCount, 100, false},
        {10, "-1", &V::strokeCount, 0, false},
        {10, "99.9", &V::strokeCount, 99, true},
        {12, "100000", &V::strokeWidth, 100, false},
        {7, "nan", &V::simplicity, 50, false},
        // Max Stroke Lenght: 0..150; Post-Blur: 5..50.
        {11, "151", &V::maxStrokeLength, 150, false},
        {27, "4.9", &V::postBlur, 5, false},
        {28, "-inf", &V::postNoise, 0, false},
        // Angle: 0..360, default 45; whole turns are taken off.
        {15, "360", &V::angle, 360, true},
        {15, "-45", &V::angle, 315, false},
        {15, "405", &V::angle, 45, false},
        {15, "720.5", &V::angle, 0, false},
        {15, "-0.5", &V::angle, 359, false},
        {15, "inf", &V::angle, 45, false},
        {15, "nan", &V::angle, 45, false},
        // Not a number at all: read as 0, as before.
        {7, "abc", &V::simplicity, 0, true},
        // Rows that hold no range, and ids of no row.
        {6, "5", nullptr, 0, true},
        {31, "1e9", nullptr, 0, true},
        {99, "1e9", nullptr, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.text);
        const VRPC::ParamTree bounded =
            Params::boundedValues(artisticTable(), VRPC::deserialize(oneValue(c.id, c.text)));
        EXPECT_EQ(bounded.front().second.get<std::string>("value") == c.text, c.kept);
        if (c.number) {
            ArtisticParamValues values = artisticDefaults();
            fillParamValues(values, bounded);
            EXPECT_EQ(values.*c.number, c.expected);
        }
    }
    // An entry without a value, and a text without entries, stay as they are.
    const auto noValue = VRPC::deserialize("param\n{\n    id 3\n}\n");
    EXPECT_EQ(Params::boundedValues(artisticTable(), noValue), noValue);
    EXPECT_TRUE(Params::boundedValues(artisticTable(), VRPC::ParamTree()).empty());
}

TEST(SetParamFromPresetValue, ReadsPresetTexts)
{
    struct Case {
        int id;
        const char* text;
        bool known;
        int32_t expected; // the slot afterwards (bools as 0/1)
    };
    const Case cases[] = {
        {6, "true", true, 1},    {6, "True", true, 0},      {6, "1", true, 0},
        {12, "49.5", true, 50},  {12, "-0.5", true, -1},    {12, "33.", true, 33},
        {12, "49.4", true, 49},  {12, "abc", true, 0},      {12, "12abc", true, 0},
        {12, "", true, 0},       {12, "nan", true, 0},      {12, "1e30", true, INT_MAX},
        {12, "-1e30", true, INT_MIN},
        {15, "44.5", true, 45},  {27, "30", true, 30},
        {4, "5", false, 50},     {31, "3", false, 50},      {0, "5", false, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.text);
        ArtisticParamValues values = artisticDefaults();
        values.blackWhite = true;
        values.strokeWidth = 50;
        EXPECT_EQ(setParamFromPresetValue(values, c.id, c.text), c.known);
        for (const auto& slot : artisticSlots()) {
            if (slot.id == c.id) {
                EXPECT_EQ(Params::slotValue(values, slot), c.expected);
            }
        }
        if (!c.known) {
            ArtisticParamValues unchanged = artisticDefaults();
            unchanged.blackWhite = true;
            EXPECT_TRUE(sameParams(values, unchanged));
        }
    }
}

TEST(SameParams, ComparesEverySlotAndNoPadding)
{
    const ArtisticParamValues base = artisticDefaults();
    unsigned char bytes[sizeof(ArtisticParamValues)];
    // Changing the first byte of any of the 28 slots breaks equality (a bool
    // slot flips between false and true).
    for (std::size_t slot = 0; slot < 28; ++slot) {
        SCOPED_TRACE(slot);
        std::memcpy(bytes, &base, sizeof bytes);
        bytes[slot * 4] ^= 1;
        ArtisticParamValues changed = artisticDefaults();
        std::memcpy(&changed, bytes, sizeof bytes);
        EXPECT_FALSE(sameParams(base, changed));
    }
    // The three bytes after a bool are padding: what they hold is no value.
    std::memcpy(bytes, &base, sizeof bytes);
    for (std::size_t slot : {3u, 21u, 24u})
        std::memset(bytes + slot * 4 + 1, 0xA5, 3);
    ArtisticParamValues padded = artisticDefaults();
    std::memcpy(&padded, bytes, sizeof bytes);
    EXPECT_TRUE(sameParams(base, padded));
}

} // namespace
} // namespace Norvo::Artistic
