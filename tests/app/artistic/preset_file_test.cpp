#include "app/artistic/artistic_params.h"
#include "tests/support/param_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Norvo::Artistic {
namespace {

using Test::MessageCapture;

std::vector<std::string> namesOf(const std::vector<ArtisticPreset>& presets)
{
    std::vector<std::string> names;
    for (const auto& p : presets)
        names.push_back(p.name);
    return names;
}

bool reportedReadError(const MessageCapture& capture)
{
    for (const auto& m : capture.logged())
        if (m.type == QtCriticalMsg && m.category == "default" &&
            m.text.rfind("load_presets() - QXmlStreamReader return error: ", 0) == 0)
            return true;
    return false;
}

TEST(LoadPresets, UnterminatedPresetIsDroppedAndTheRestKept)
{
    MessageCapture capture;
    const auto presets = load_presets(LINECAST_TEST_DATA "/presets_unterminated.xml");
    ASSERT_EQ(namesOf(presets), (std::vector<std::string>{"Alpha", "Zeta"}));
    EXPECT_TRUE(reportedReadError(capture));

    const ArtisticParamValues defaults = artisticDefaults();
    // "hd" is not "HD": the record of the smallest frames. A Param without a
    // Value changes nothing; "True" is not "true".
    const ArtisticPreset& alpha = presets[0];
    EXPECT_TRUE(sameParams(alpha.records[0], defaults));
    EXPECT_TRUE(sameParams(alpha.records[1], defaults));
    ArtisticParamValues alphaSmall = artisticDefaults();
    alphaSmall.strokeWidth = 20;
    alphaSmall.blackWhite = false;
    alphaSmall.postProcessing = false;
    EXPECT_TRUE(sameParams(alpha.records[2], alphaSmall));

    // Two elements of one name fill two records of one preset; a Param
    // outside any Preset and an unknown id are ignored.
    const ArtisticPreset& zeta = presets[1];
    ArtisticParamValues zeta4k = artisticDefaults();
    zeta4k.preBlurRadius = 9;
    zeta4k.strokeWidth = 45;
    EXPECT_TRUE(sameParams(zeta.records[0], zeta4k));
    ArtisticParamValues zetaHd = artisticDefaults();
    zetaHd.strokeWidth = 30;
    EXPECT_TRUE(sameParams(zeta.records[1], zetaHd));
    EXPECT_TRUE(sameParams(zeta.records[2], defaults));
}

TEST(LoadPresets, BrokenTailKeepsTheCompletedPresets)
{
    MessageCapture capture;
    const auto presets = load_presets(LINECAST_TEST_DATA "/presets_broken_tail.xml");
    EXPECT_EQ(namesOf(presets), (std::vector<std::string>{"Beta", "Delta", "Gamma"}));
    EXPECT_TRUE(reportedReadError(capture));
    ASSERT_EQ(presets.size(), 3u);
    EXPECT_EQ(presets[0].records[2].simplicity, 10);
    EXPECT_EQ(presets[1].records[0].simplicity, 30);
}

TEST(LoadPresets, MissingFileGivesNoPresetsQuietly)
{
    MessageCapture capture;
    EXPECT_TRUE(load_presets(LINECAST_TEST_DATA "/no_such_file.xml").empty());
    EXPECT_TRUE(capture.logged().empty());
}

} // namespace
} // namespace Norvo::Artistic
