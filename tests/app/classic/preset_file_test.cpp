// Reading classic preset files: records filled by "P", later elements of a
// name overwriting earlier ones, value texts, and files cut short or broken.

#include "app/classic/classic_params.h"
#include "tests/support/param_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Norvo::Classic {
namespace {

namespace Support = Norvo::Test;

using Support::MessageCapture;
using Support::namesOf;
using Support::reportedReadError;
using V = ClassicParamValues;

TEST(ClassicLoadPresets, LaterElementsOverwriteAndTextsAreRead)
{
    MessageCapture capture;
    const auto presets = classicParams().load_presets(LINECAST_TEST_DATA "/presets_overwrite.xml");
    ASSERT_EQ(namesOf(presets), (std::vector<std::string>{"Alpha", "Zeta"}));
    EXPECT_FALSE(reportedReadError(capture));

    // Alpha: one record set; ids -1 and 20 and a Param without a value
    // change nothing.
    V alpha4k = classicDefaults();
    alpha4k.lightness = 30;
    EXPECT_TRUE(sameParams(presets[0].records[0], alpha4k));
    EXPECT_TRUE(sameParams(presets[0].records[1], classicDefaults()));
    EXPECT_TRUE(sameParams(presets[0].records[2], classicDefaults()));

    // Zeta: "4." reads 4, "0.5" rounds to 1, "True" is not "true"; the second
    // SD element overwrites Lightness and keeps what it does not set.
    V zetaSd = classicDefaults();
    zetaSd.blurRadius = 4;
    zetaSd.saturation = 1;
    zetaSd.colored = false;
    zetaSd.postProcessing = false;
    zetaSd.lightness = 20;
    EXPECT_TRUE(sameParams(presets[1].records[2], zetaSd));
    V zetaHd = classicDefaults();
    zetaHd.colored = true;
    EXPECT_TRUE(sameParams(presets[1].records[1], zetaHd));
    EXPECT_TRUE(sameParams(presets[1].records[0], classicDefaults()));
}

TEST(ClassicLoadPresets, AnUnterminatedPresetIsDropped)
{
    MessageCapture capture;
    const auto presets = classicParams().load_presets(LINECAST_TEST_DATA "/presets_unterminated.xml");
    ASSERT_EQ(namesOf(presets), (std::vector<std::string>{"Beta"}));
    EXPECT_EQ(presets[0].records[1].strokeDarkness, 60);
    EXPECT_TRUE(reportedReadError(capture));
}

TEST(ClassicLoadPresets, ABrokenFileKeepsThePresetsBeforeTheFault)
{
    MessageCapture capture;
    const auto presets = classicParams().load_presets(LINECAST_TEST_DATA "/presets_broken.xml");
    EXPECT_EQ(namesOf(presets), (std::vector<std::string>{"Omega"}));
    EXPECT_TRUE(reportedReadError(capture));
}

} // namespace
} // namespace Norvo::Classic
