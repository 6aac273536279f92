// The classic values record: its defaults, reading a values text, reading a
// preset's value texts and comparing records.

#include "app/classic/classic_params.h"
#include "app/params/value_bounds.h"
#include "tests/support/param_texts.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace Norvo::Classic {
namespace {

namespace Support = Norvo::Test;

using V = ClassicParamValues;

// Tests the classic values record and the functions that read into it. The defaults and sameParams
// are checked through raw bytes, which relies on 19 four-byte slots, with each of the three bools
// in the first byte of its slot. fillParamValues reads a parsed values text slot by slot in a
// fixed id order and writes a bridge-log warning for each id it does not find. boundedValues first
// brings each number into its row's range, and setParamFromPresetValue reads the value texts of
// preset files. oneValue builds the smallest values text: one param block with an id and a value.
std::string oneValue(int id, const std::string& value)
{
    return "param\n{\n    id " + std::to_string(id) + "\n    value " + value + "\n}\n";
}

// The record's 19 slots in order (ids 7, 8, 10, 9, 11, 12, 13, 15, 16, 14,
// 17, 18, 2, 3, 4, 22, 23, 24, 25), bools as 0/1.
TEST(ClassicDefaults, RecordHoldsTheDefaultsOfTheTable)
{
    // Slots 7, 12 and 15 hold ids 15, 2 and 22, the checkbox rows; the other slots are int32
    // values.
    const int32_t expected[19] = {45, 7, 7, 30, 40, 17, 20, 0, 10, 30, 80, 0, 1, 4, 3, 1, 21, 11, 10};
    unsigned char bytes[sizeof(V)];
    // The record is read as bytes, so the check follows its layout and not its field names: slot n
    // starts at byte 4n.
    std::memcpy(bytes, &classicDefaults(), sizeof bytes);
    for (std::size_t slot = 0; slot < 19; ++slot) {
        int32_t value = 0;
        std::memcpy(&value, bytes + 4 * slot, 4);
        if (slot == 7 || slot == 12 || slot == 15)
            value = bytes[4 * slot]; // a bool: its padding holds no value
        EXPECT_EQ(value, expected[slot]) << "slot " << slot;
    }
}

// Every editable row has a slot and every slot a row of its kind; the
// reserved id 20 has none.
TEST(ClassicDefaults, SlotsMatchTheDescriptionTable)
{
    const Params::ParamTable& table = classicTable();
    // Only checkbox, slider and angle rows are editable; rows of any other kind must have no slot.
    for (std::size_t i = 0; i < table.rowCount; ++i) {
        const Params::ParamSpec& row = table.rows[i];
        const auto* slot = Params::findSlot(classicSlots(), row.id);
        const bool editable = row.kind == Params::ParamKind::Checkbox || row.kind == Params::ParamKind::Slider
                              || row.kind == Params::ParamKind::Angle;
        EXPECT_EQ(slot != nullptr, editable) << row.id;
        if (slot) {
            // A checkbox row maps to a bool slot through flag, and any other editable row to an
            // int32 slot through number.
            EXPECT_EQ(slot->flag != nullptr, row.kind == Params::ParamKind::Checkbox) << row.id;
        }
    }
    EXPECT_EQ(Params::findSlot(classicSlots(), 20), nullptr);
    // The same 19 slots that fillParamValues reads.
    EXPECT_EQ(classicSlots().size(), 19u);
}

TEST(ClassicFillParamValues, ReadsEachValueAsItsSlotsType)
{
    struct Case {
        const char* label;
        std::string text;
        int32_t V::*number;
        bool V::*flag;
        int32_t expected;
        const char* warning;
    };
    // 1e10 is beyond int32 and saturates to INT_MAX. With the id absent, a slot is set to 0 rather
    // than kept at its default, and the warning names the slot's own id, such as 8 for lightness.
    const Case cases[] = {
        {"truncated", oneValue(18, "49.9"), &V::simplicity, nullptr, 49, nullptr},
        {"angle truncated", oneValue(7, "134.99"), &V::hatchAngle, nullptr, 134, nullptr},
        {"beyond int saturates", oneValue(14, "1e10"), &V::number, nullptr, INT_MAX, nullptr},
        {"missing id", oneValue(99, "5"), &V::lightness, nullptr, 0, "getValue() -- not found id 8\n"},
        {"checkbox", oneValue(15, "true"), nullptr, &V::colored, 1, nullptr},
        {"checkbox missing", oneValue(99, "true"), nullptr, &V::postProcessing, 0,
         "getBoolValue() -- not found id 22\n"},
        {"reserved id 20 fills nothing", oneValue(20, "77"), &V::postContrast, nullptr, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Support::BridgeLogCapture log;
        V values = classicDefaults();
        // Every case starts from the defaults, so an expected 0 shows the slot was overwritten,
        // not left alone.
        fillParamValues(values, VRPC::deserialize(c.text));
        if (c.flag)
            EXPECT_EQ(values.*c.flag, c.expected != 0);
        else
            EXPECT_EQ(values.*c.number, c.expected);
        if (c.warning) {
            // Warnings in the captured log carry the "[S]: " prefix.
            EXPECT_NE(log.text().find(std::string("[S]: ") + c.warning), std::string::npos) << log.text();
        }
    }
}

// What a render reads: the classic set's own ranges and defaults.
TEST(ClassicBoundedValues, BringEveryNumberIntoItsRowsRange)
{
    struct Case {
        int id;
        const char* text;
        int32_t V::*number;
        int32_t expected;
    };
    // Clamping examples: Stroke Region takes 0 to 1 and 1e9 to 50, and NaN falls back to its
    // default 20. The angle wraps by whole turns, so -45 + 360 = 315, while infinity gives the
    // default 45. A value already in range is still truncated, 49.9 to 49.
    const Case cases[] = {
        {13, "0", &V::strokeRegion, 1},        // Stroke Region: 1..50
        {13, "1e9", &V::strokeRegion, 50},
        {13, "nan", &V::strokeRegion, 20},     // its default
        {14, "1e10", &V::number, 100},         // Number: 0..100
        {23, "-inf", &V::postBlur, 5},         // Post-Blur: 5..50
        {7, "-45", &V::hatchAngle, 315},       // Direction of Hatching: whole turns
        {7, "inf", &V::hatchAngle, 45},
        {18, "49.9", &V::simplicity, 49},      // within its range: as it came
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.text);
        V values = classicDefaults();
        // boundedValues rewrites the parsed tree before fillParamValues reads it, so the results
        // reflect the bounds of classicTable.
        fillParamValues(values, Params::boundedValues(classicTable(), VRPC::deserialize(oneValue(c.id, c.text))));
        EXPECT_EQ(values.*c.number, c.expected);
    }
    // The reserved row holds no value: nothing to bound.
    const auto reserved = VRPC::deserialize(oneValue(20, "1e9"));
    // A row without a value gets the tree back unchanged.
    EXPECT_EQ(Params::boundedValues(classicTable(), reserved), reserved);
}

TEST(ClassicFillParamValues, ReadsTheIdsInTheirOrder)
{
    // An empty text: one warning per parameter, in the reading order.
    Support::BridgeLogCapture log;
    V values = classicDefaults();
    fillParamValues(values, VRPC::ParamTree());
    // With nothing found, every number becomes 0 and every bool false, equal to a
    // value-initialised record.
    EXPECT_TRUE(sameParams(values, V{}));
    const std::string text = log.text();
    std::size_t at = 0;
    // Each warning is searched for after the previous one, so the lines must appear in this order;
    // ids 15, 2 and 22 are read as bools and log through getBoolValue().
    for (int id : {18, 7, 8, 10, 9, 11, 12, 13, 15, 16, 14, 17, 2, 3, 4, 22, 23, 24, 25}) {
        const bool flag = id == 15 || id == 2 || id == 22;
        const std::string line = std::string(flag ? "getBoolValue()" : "getValue()") + " -- not found id "
                                 + std::to_string(id) + "\n";
        const std::size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << text;
        at = found + line.size();
    }
}

TEST(ClassicSetParamFromPresetValue, ReadsPresetTexts)
{
    struct Case {
        int id;
        const char* text;
        bool known;
        int32_t expected; // the slot afterwards (bools as 0/1)
    };
    // Preset texts read differently from values texts: "4." reads 4, 0.5 rounds to 1, -0.5 to -1
    // and 44.5 to 45. Bools accept only "true", so "True" and "1" read false, and "x" reads 0. Ids
    // 20, 27 and 1 have no slot and are reported as unknown.
    const Case cases[] = {
        {3, "4.", true, 4},    {16, "0.5", true, 1},   {16, "-0.5", true, -1}, {7, "44.5", true, 45},
        {15, "true", true, 1}, {15, "True", true, 0},  {2, "false", true, 0},  {22, "1", true, 0},
        {12, "x", true, 0},    {20, "5", false, 0},    {27, "3", false, 0},    {1, "5", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.text);
        V values = classicDefaults();
        // The return value tells whether the id has a slot.
        EXPECT_EQ(setParamFromPresetValue(values, c.id, c.text), c.known);
        if (const auto* slot = Params::findSlot(classicSlots(), c.id)) {
            EXPECT_EQ(Params::slotValue(values, *slot), c.expected);
        } else {
            // An unknown id must leave the whole record as it was.
            EXPECT_TRUE(sameParams(values, classicDefaults())) << "nothing changed";
        }
    }
}

TEST(ClassicSameParams, ComparesEverySlotAndNoPadding)
{
    const V base = classicDefaults();
    unsigned char bytes[sizeof(V)];
    for (std::size_t slot = 0; slot < 19; ++slot) {
        SCOPED_TRACE(slot);
        std::memcpy(bytes, &base, sizeof bytes);
        // Flipping the low bit of a slot's first byte changes its value, bool or int32, so every
        // slot must take part in the comparison.
        bytes[slot * 4] ^= 1;
        V changed = base;
        std::memcpy(&changed, bytes, sizeof bytes);
        EXPECT_FALSE(sameParams(base, changed));
    }
    std::memcpy(bytes, &base, sizeof bytes);
    for (std::size_t slot : {7u, 12u, 15u})
        std::memset(bytes + slot * 4 + 1, 0xA5, 3);
    V padded = base;
    std::memcpy(&padded, bytes, sizeof bytes);
    EXPECT_TRUE(sameParams(base, padded));
}

} // namespace
} // namespace Norvo::Classic
