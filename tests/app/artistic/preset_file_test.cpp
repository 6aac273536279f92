// Reading artistic preset files cut short or broken.

#include "app/artistic/artistic_params.h"
#include "tests/support/param_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Norvo::Artistic {
namespace {

using Test::MessageCapture;
using Test::namesOf;
using Test::reportedReadError;

TEST(LoadPresets, UnterminatedPresetIsDroppedAndTheRestKept)
{
    MessageCapture capture;
    const auto presets = artisticParams().load_presets(LINECAST_TEST_DATA "/presets_unterminated.xml");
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
    const auto presets = artisticParams().load_presets(LINECAST_TEST_DATA "/presets_broken_tail.xml");
    EXPECT_EQ(namesOf(presets), (std::vector<std::string>{"Beta", "Delta", "Gamma"}));
    EXPECT_TRUE(reportedReadError(capture));
    ASSERT_EQ(presets.size(), 3u);
    EXPECT_EQ(presets[0].records[2].simplicity, 10);
    EXPECT_EQ(presets[1].records[0].simplicity, 30);
}

} // namespace
} // namespace Norvo::Artistic
