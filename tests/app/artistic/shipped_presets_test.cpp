// Data checks of the presets compiled into the artistic application (the
// checks both sets share are in tests/app/params).

#include "app/artistic/artistic_params.h"
#include "test_support.h"

#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace Norvo::Artistic {
namespace {

TEST(ShippedPresets, FileHoldsThreeCompleteVariantsPerName)
{
    // Called only for its side effect: the resource path below opens only after the preset list
    // has registered it.
    artisticParams().presetList(); // registers the resource
    QFile file(":/presets/builtin.artistic");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    // Maps each Name to the P attribute of each of its Preset elements, in file order.
    std::map<std::string, std::vector<std::string>> variants;
    std::vector<int> ids;
    std::string name;
    int presets = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("Preset")) {
            ++presets;
            name = xml.attributes().value("Name").toString().toStdString();
            variants[name].push_back(xml.attributes().value("P").toString().toStdString());
            // Cleared at each Preset start, so the check at that preset's end sees only its own
            // Param ids.
            ids.clear();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("Param")) {
            ids.push_back(xml.attributes().value("Id").toInt());
        } else if (xml.isEndElement() && xml.name() == QLatin1String("Preset")) {
            // Each preset must list ids 1 to 30, each once, in ascending order.
            std::vector<int> all;
            for (int id = 1; id <= 30; ++id)
                all.push_back(id);
            EXPECT_EQ(ids, all) << name;
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // 96 elements over 32 names gives three each, and those three must be "4K", "HD" and "SD" in
    // that order.
    EXPECT_EQ(presets, 96);
    EXPECT_EQ(variants.size(), 32u);
    for (const auto& [preset, sizes] : variants)
        EXPECT_EQ(sizes, (std::vector<std::string>{"4K", "HD", "SD"})) << preset;
}

TEST(ShippedPresets, VariantsAndRanges)
{
    const auto& list = artisticParams().presetList();
    // Starts at 1, skipping the entry at index 0.
    for (std::size_t i = 1; i < list.size(); ++i) {
        const ArtisticPreset& preset = list[i];
        // Whether a preset is black and white follows only from the "[B&W]" tag in its name.
        const bool bw = preset.name.find("[B&W]") != std::string::npos;
        for (int r = 0; r < 3; ++r) {
            SCOPED_TRACE(preset.name + " record " + std::to_string(r));
            const ArtisticParamValues& v = preset.records[r];
            EXPECT_EQ(v.blackWhite, bw);
            for (const auto& slot : artisticSlots()) {
                // Flags have no range; only numeric slots are checked against their slider bounds.
                if (slot.flag)
                    continue;
                const Params::ParamRangeRow range = artisticParams().paramRange(slot.id);
                EXPECT_GE(v.*slot.number, range.sliderMin) << slot.id;
                EXPECT_LE(v.*slot.number, range.sliderMax) << slot.id;
            }
        }
    }
}

// Strokes are drawn at the frame's own resolution: every record works at
// the frame's size but the one whose values are given (Inklinebook's 4K).
TEST(ShippedPresets, EveryRecordButTheGivenOneWorksAtTheFramesSize)
{
    const auto& list = artisticParams().presetList();
    for (std::size_t i = 1; i < list.size(); ++i)
        for (int r = 0; r < 3; ++r) {
            // rfind at position 0 is a prefix test; only record 0 of the Inklinebook presets may
            // carry a non-zero simplicity.
            const bool given = r == 0 && list[i].name.rfind("NORVO Inklinebook [", 0) == 0;
            if (!given) {
                EXPECT_EQ(list[i].records[std::size_t(r)].simplicity, 0) << list[i].name << " record " << r;
            }
        }
}

TEST(ShippedPresets, InklinebookBlackAndWhiteAt4K)
{
    ArtisticParamValues expected = artisticDefaults();
    const std::pair<int, const char*> values[] = {
        {2, "true"}, {3, "7"},   {6, "true"}, {7, "33"},  {10, "40"}, {11, "50"}, {12, "50"},
        {13, "60"},  {14, "40"}, {15, "45"},  {16, "90"}, {19, "40"}, {20, "50"}, {21, "75"},
        {22, "80"},  {23, "7"},  {26, "true"}, {27, "30"}, {28, "18"}, {29, "15"},
    };
    // The values are parsed as preset-file text, so flags are given as "true".
    for (const auto& [id, text] : values)
        ASSERT_TRUE(setParamFromPresetValue(expected, id, text));

    const auto& list = artisticParams().presetList();
    // When no preset has the name, find_if returns end and the index equals the list size, which
    // the next assertion catches.
    const auto at = std::find_if(list.begin(), list.end(),
                                 [](const ArtisticPreset& p) { return p.name == "NORVO Inklinebook [B&W]"; })
                    - list.begin();
    ASSERT_LT(std::size_t(at), list.size());
    EXPECT_TRUE(sameParams(list[at].records[0], expected));

    // Chosen in the combobox (item = index + 2) for a 4K frame, the same
    // values are written.
    const std::string change =
        vrpc_param_changed(kPresetParamId, Support::valuesText(artisticParams(), artisticDefaults(), int(at) + 2), 0);
    const VRPC::ParamTree tree = VRPC::deserialize(change);
    EXPECT_EQ(tree.size(), artisticSlots().size());
    for (const auto& entry : tree)
        EXPECT_TRUE(entry.second.get<bool>("force", false));
    ArtisticParamValues written = artisticDefaults();
    fillParamValues(written, tree);
    EXPECT_TRUE(sameParams(written, expected));
}

} // namespace
} // namespace Norvo::Artistic
