// Data checks of the presets compiled into the classic application (the
// checks both sets share are in tests/app/params).

#include "app/classic/classic_params.h"
#include "tests/support/param_texts.h"

#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace Norvo::Classic {
namespace {

using V = ClassicParamValues;

// Checks the presets built into the classic application in two forms: the raw builtin resource
// read with QXmlStreamReader, and the preset list that classicParams builds. The raw file must
// hold 96 Preset elements under 32 names, each with a 4K, HD and SD variant in that order. Every
// Param whose id has a slot must carry a Value, except Post-Blur. In the built list, past entry 0,
// every number must sit within its slider range, Colored must follow a [Color] name, Post-Blur
// must keep its default, and Simplicity must be zero except in the named records. Two presets are
// compared value by value.
const ClassicPreset& presetNamed(const std::string& name)
{
    const auto& list = classicParams().presetList();
    // Looks the preset up by exact name; the first match is returned.
    const auto at = std::find_if(list.begin(), list.end(), [&](const ClassicPreset& p) { return p.name == name; });
    EXPECT_NE(at, list.end()) << name;
    return *at;
}

TEST(ClassicShippedPresets, FileHoldsThreeVariantsPerNameWithoutPostBlur)
{
    classicParams().presetList(); // registers the resource
    QFile file(":/presets/builtin.classic");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    std::map<std::string, std::vector<std::string>> variants;
    int presets = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        // P names the size variant; the variants are collected per Name in file order, so the
        // check below also tests the order 4K, HD, SD.
        if (xml.isStartElement() && xml.name() == QLatin1String("Preset")) {
            ++presets;
            variants[xml.attributes().value("Name").toString().toStdString()].push_back(
                xml.attributes().value("P").toString().toStdString());
        } else if (xml.isStartElement() && xml.name() == QLatin1String("Param")) {
            const int id = xml.attributes().value("Id").toInt();
            // A Param carries Value exactly when its id has a slot and is not 23, Post-Blur; ids
            // without a slot, such as 20, must carry none.
            EXPECT_EQ(xml.attributes().hasAttribute("Value"), Params::findSlot(classicSlots(), id) && id != 23) << id;
        }
    }
    // A parse error ends the loop early with partial counts, so it is checked before the counts.
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(presets, 96);
    // 96 Preset elements over 32 names is three variants per name.
    EXPECT_EQ(variants.size(), 32u);
    for (const auto& [preset, sizes] : variants)
        EXPECT_EQ(sizes, (std::vector<std::string>{"4K", "HD", "SD"})) << preset;
}

TEST(ClassicShippedPresets, EveryValueWithinItsRangeAndVariantsByName)
{
    const auto& list = classicParams().presetList();
    for (std::size_t i = 1; i < list.size(); ++i) {
        const ClassicPreset& preset = list[i];
        // Colour is read from the name alone: a [Color] name needs Colored set in all three
        // records, and any other name needs it clear.
        const bool colour = preset.name.find("[Color]") != std::string::npos;
        for (int r = 0; r < 3; ++r) {
            SCOPED_TRACE(preset.name + " record " + std::to_string(r));
            const V& v = preset.records[r];
            EXPECT_EQ(v.colored, colour);
            // Every record keeps the default Post-Blur, matching a file that gives Post-Blur no
            // value.
            EXPECT_EQ(v.postBlur, classicDefaults().postBlur);
            for (const auto& slot : classicSlots()) {
                // Checkboxes have no range, and id 7, the hatch angle, is checked below against 0
                // to 359 instead of its slider bounds.
                if (slot.flag || slot.id == 7)
                    continue;
                const Params::ParamRangeRow range = classicParams().paramRange(slot.id);
                EXPECT_GE(v.*slot.number, range.sliderMin) << slot.id;
                EXPECT_LE(v.*slot.number, range.sliderMax) << slot.id;
            }
            EXPECT_GE(v.hatchAngle, 0);
            EXPECT_LT(v.hatchAngle, 360);
        }
    }
}

// Strokes are drawn at the frame's own resolution: every record works at
// the frame's size but the HD and 4K records whose values are given and
// Blurred Vision's, whose blur needs a smaller working size there.
TEST(ClassicShippedPresets, RecordsWorkAtTheFramesSizeButTheNamedOnes)
{
    const std::vector<std::string> enlarged = {"NORVO Academic [B&W]", "NORVO Ostrel [Color]",
                                               "NORVO Blurred Vision [B&W]", "NORVO Blurred Vision [Color]"};
    const auto& list = classicParams().presetList();
    for (std::size_t i = 1; i < list.size(); ++i) {
        const bool named = std::find(enlarged.begin(), enlarged.end(), list[i].name) != enlarged.end();
        for (int r = 0; r < 3; ++r) {
            SCOPED_TRACE(list[i].name + " record " + std::to_string(r));
            // The SD record, index 2, has Simplicity 0 for every preset; only the 4K and HD
            // records of the four named presets must be above 0.
            if (r == 2 || !named)
                EXPECT_EQ(list[i].records[std::size_t(r)].simplicity, 0);
            else
                EXPECT_GT(list[i].records[std::size_t(r)].simplicity, 0);
        }
    }
}

// The two presets whose values are given, slot by slot in the record's
// order (ids 7, 8, 10, 9, 11, 12, 13, 15, 16, 14, 17, 18, 2, 3, 4, 22, 23,
// 24, 25; Post-Blur keeps its default 21).
TEST(ClassicShippedPresets, AcademicAndOstrelHoldTheirGivenValues)
{
    // Each V lists the 19 slots in record order, so the numbers line up with the ids in the
    // comment above; record 0 is 4K, 1 is HD and 2 is SD.
    const struct {
        const char* name;
        int record;
        V values;
    } cases[] = {
        {"NORVO Academic [B&W]", 0, {45, 14, 10, 55, 70, 35, 25, false, 10, 65, 90, 57, true, 4, 1, true, 21, 14, 20}},
        {"NORVO Academic [B&W]", 1, {45, 15, 10, 50, 60, 40, 25, false, 10, 60, 90, 12, true, 4, 1, true, 21, 8, 20}},
        {"NORVO Academic [B&W]", 2, {45, 12, 10, 50, 55, 55, 25, false, 10, 75, 90, 0, true, 4, 1, true, 21, 4, 10}},
        {"NORVO Ostrel [Color]", 0, {45, 7, 9, 1, 40, 30, 35, true, 30, 20, 90, 73, true, 4, 1, false, 21, 11, 10}},
        {"NORVO Ostrel [Color]", 1, {45, 5, 15, 1, 30, 40, 35, true, 30, 30, 90, 20, true, 4, 1, false, 21, 1, 30}},
        {"NORVO Ostrel [Color]", 2, {45, 4, 20, 1, 20, 55, 35, true, 30, 40, 90, 0, true, 4, 1, false, 21, 11, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " record " + std::to_string(c.record));
        // presetNamed fails the test on a name that is not in the list.
        EXPECT_TRUE(sameParams(presetNamed(c.name).records[c.record], c.values));
    }
}

} // namespace
} // namespace Norvo::Classic
