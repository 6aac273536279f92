// Parameter texts: descriptions, values and changes as INFO texts.

#include "bridge/log.h"
#include "bridge/params.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Norvo::VRPC;
using Norvo::Test::TempDir;

class ParamTexts : public ::testing::Test {
protected:
    // Warnings go to a per-test file, so each test can check which calls warn and which stay
    // silent.
    void SetUp() override
    {
        log_ = dir_.file("thunk.log");
        setLogPaths(log_, "");
    }
    std::string log() const { return Norvo::Test::readFile(log_); }

    TempDir dir_;
    std::string log_;
};

// Rows keep their insertion order, and names containing spaces are quoted. Flags print before the
// type, disabled before supervise and hidden before force. An endgroup row prints its type before
// its id, unlike startgroup.
TEST_F(ParamTexts, DescriptionRowsInOrderWithTheirKeys)
{
    ParamTree desc;
    addStartGroupParam(desc, 100, "Pencil");
    addAngleParam(desc, 1, "Stroke Angle", ParamSupervise, 45.5f, 30.f);
    addSliderParam(desc, 2, "Pre-Blur Image", 50, 60, 0, 100, ParamSupervise | ParamDisabled);
    addCheckboxParam(desc, 3, "Colour", false, true, ParamHidden | ParamForce);
    addComboboxParam(desc, 4, "Preset", 2, 1, "Custom|Default|Charcoal", ParamSupervise);
    addEndGroupParam(desc, 100);
    EXPECT_EQ(serialize(desc),
              "param\n{\n    id 100\n    name Pencil\n    type startgroup\n}\n"
              "param\n{\n    id 1\n    name \"Stroke Angle\"\n    supervise true\n    type angle\n"
              "    def 45.5\n    value 30\n}\n"
              "param\n{\n    id 2\n    name \"Pre-Blur Image\"\n    disabled true\n    supervise true\n"
              "    type slider\n    def 50\n    min 0\n    max 100\n    value 60\n}\n"
              "param\n{\n    id 3\n    name Colour\n    hidden true\n    force true\n    type checkbox\n"
              "    def false\n    value true\n}\n"
              "param\n{\n    id 4\n    name Preset\n    supervise true\n    type combobox\n    def 2\n"
              "    value 1\n    values Custom|Default|Charcoal\n}\n"
              "param\n{\n    type endgroup\n    id 100\n}\n");
}

TEST_F(ParamTexts, TextsReadBackUnchanged)
{
    ParamTree desc;
    addSliderParam(desc, 2, "Pre-Blur Image", 50, 60, 0, 100, ParamSupervise);
    addAngleParam(desc, 1, "", 0, 0.1f, 359.99f);
    // Text and back gives an equal tree, including the empty name and the float values.
    const ParamTree back = deserialize(serialize(desc));
    EXPECT_EQ(back, desc);
    EXPECT_EQ(back.front().second.get<std::string>("name"), "Pre-Blur Image");
    // Nine significant digits bring a float back exactly.
    EXPECT_EQ(std::strtof(back.back().second.get<std::string>("value").c_str(), nullptr), 359.99f);
}

TEST_F(ParamTexts, EmptyTextsAndTreesWithoutWarnings)
{
    // Empty in, empty out, and nothing is logged.
    EXPECT_TRUE(deserialize("").empty());
    EXPECT_EQ(serialize(ParamTree{}), "");
    EXPECT_EQ(log(), "");
}

TEST_F(ParamTexts, MalformedTextGivesAnEmptyTreeAndAWarning)
{
    // An unclosed brace yields an empty tree and one warning that names the property_tree error.
    EXPECT_TRUE(deserialize("param { id 1 ").empty());
    EXPECT_NE(log().find("deserialize : ptree_error caught, "), std::string::npos);
}

TEST_F(ParamTexts, DirectivesFromThePeerAreNeverFollowed)
{
    // If an #include were followed, the key "leaked" from this file would appear in the tree.
    const std::string secret = dir_.file("secret.info");
    Norvo::Test::writeFile(secret, "leaked 1\n");
    // The directive is tried at the start, after whitespace that follows a param, and with a space
    // after '#'. Each text gives an empty tree, so the whole text is refused, not just the
    // directive line.
    const std::string texts[] = {
        "#include \"" + secret + "\"\n",
        "param\n{\n    id 1\n}\n   \t#include \"" + secret + "\"\n",
        "# include \"" + secret + "\"\n",
    };
    for (const auto& text : texts) {
        const ParamTree tree = deserialize(text);
        EXPECT_TRUE(tree.empty()) << text;
        EXPECT_FALSE(tree.get_optional<int>("leaked")) << text;
    }
    // A '#' inside a value is data, not a directive.
    const ParamTree fine = deserialize("param\n{\n    name \"#include x\"\n}\n");
    // A quoted value is kept exactly as written.
    EXPECT_EQ(fine.get<std::string>("param.name"), "#include x");
}

TEST_F(ParamTexts, ReadersTakeTheFirstMatchingChild)
{
    // Id 5 appears twice, so the first value, 2.5, must win. The param without an id and the one
    // whose id is "x" are passed over, and "true" and "1" both read as true.
    const ParamTree values = deserialize(
        "param { id 5 value 2.5 }\n"
        "param { id 5 value 9 }\n"
        "param { value 7 }\n"
        "param { id x value 8 }\n"
        "param { id 6 value 1 }\n"
        "param { id 7 value true }\n"
        "param { id 8 }\n"
        "param { id 9 value junk }\n");
    EXPECT_EQ(getValue(values, 5), 2.5f);
    EXPECT_TRUE(getBoolValue(values, 6));
    EXPECT_TRUE(getBoolValue(values, 7));
    EXPECT_EQ(getIntValue(values, 6), 1);
    // A missing or unreadable value reads as zero without a warning.
    EXPECT_EQ(getValue(values, 8), 0.f);
    EXPECT_EQ(getIntValue(values, 9), 0);
    EXPECT_EQ(log(), "");
}

TEST_F(ParamTexts, MissingIdsWarnAndReadAsZero)
{
    const ParamTree values = deserialize("param { id 1 value 4 }\n");
    // Each reader names itself and the missing id in its warning, one line per call.
    EXPECT_EQ(getValue(values, 42), 0.f);
    EXPECT_FALSE(getBoolValue(values, 43));
    EXPECT_EQ(getIntValue(values, 44), 0);
    EXPECT_EQ(log(), "[S]: getValue() -- not found id 42\n"
                     "[S]: getBoolValue() -- not found id 43\n"
                     "[S]: getIntValue() -- not found id 44\n");
}

TEST_F(ParamTexts, RepeatedChangesOfOneIdLeaveOneEntry)
{
    // A forced change adds id, value and force true. The second change to id 27 updates the first
    // entry in place, so 27 stays first with value 5.
    ParamTree changes;
    putForcedNumber(changes, 27, 3);
    putForcedBool(changes, 6, true);
    putForcedNumber(changes, 27, 5);
    EXPECT_EQ(serialize(changes),
              "param\n{\n    id 27\n    value 5\n    force true\n}\n"
              "param\n{\n    id 6\n    value true\n    force true\n}\n");
    // findOrAddParam hands back the existing entry rather than adding a second one.
    EXPECT_EQ(&findOrAddParam(changes, 6), &changes.back().second);
}

TEST_F(ParamTexts, StartingValuesComeFromTheRowsThatHaveOne)
{
    ParamTree desc;
    addStartGroupParam(desc, 100, "Pencil");
    addSliderParam(desc, 2, "Radius", 50, 60, 0, 100, ParamSupervise);
    addCheckboxParam(desc, 3, "Colour", false, true, 0);
    addEndGroupParam(desc, 100);
    // Only rows that carry a value become id/value pairs. The group rows have none and drop out.
    EXPECT_EQ(serialize(valuesFromDescription(desc)),
              "param\n{\n    id 2\n    value 60\n}\n"
              "param\n{\n    id 3\n    value true\n}\n");
}
