// The artistic description is the wire contract with the plug-ins: compared
// whole against its golden text.

#include "app/artistic/artistic_params.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>


namespace Norvo::Artistic {
namespace {

// A missing or empty golden file stops the test here, so the failure points at the data file
// rather than at the description text.
TEST(ArtisticDescription, MatchesGoldenText)
{
    const std::string golden = Support::readFile(LINECAST_TEST_DATA "/artistic_description.info");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(paramDescription(), golden);
}

TEST(ArtisticDescription, RangesAndNames)
{
    struct Case {
        int id;
        Params::ParamRangeRow range;
        const char* name; // nullptr: a null name
    };
    // Ids 0 and 99 lie outside the table, yet still read as a 0 to 100 range with default 0 and a
    // null name.
    const Case cases[] = {
        {3, {1, 10, 1, 10, 3}, "Radius"},
        {11, {0, 150, 0, 150, 100}, "Max Stroke Lenght"},
        {15, {0, 360, 0, 360, 45}, "Angle"},
        {27, {5, 50, 5, 50, 40}, "Post-Blur"},
        {4, {0, 100, 0, 100, 0}, nullptr},          // group end
        {5, {0, 100, 0, 100, 0}, "General"},        // group start
        {26, {0, 100, 0, 100, 0}, "PostProcessing"}, // checkbox
        {31, {0, 100, 0, 100, 0}, "Preset"},
        {0, {0, 100, 0, 100, 0}, nullptr},
        {99, {0, 100, 0, 100, 0}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Only the slider bounds and the default are compared; the row's two other values are left
        // unchecked.
        const Params::ParamRangeRow r = paramRange(c.id);
        EXPECT_EQ(r.sliderMin, c.range.sliderMin);
        EXPECT_EQ(r.sliderMax, c.range.sliderMax);
        EXPECT_EQ(r.def, c.range.def);
        if (c.name) {
            EXPECT_EQ(paramName(c.id), QString(c.name));
            EXPECT_EQ(paramLabelUtf8(c.id), c.name);
        } else {
            EXPECT_TRUE(paramName(c.id).isNull());
            // A null name turns into an empty UTF-8 label, not a failure.
            EXPECT_EQ(paramLabelUtf8(c.id), "");
        }
    }
}

// Tags every translation with its context, so the test sees which context
// each name was looked up in.
class ContextTagger : public QTranslator {
public:
    // The disambiguation and count arguments are ignored, so every lookup comes back as
    // "context:source".
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        return QString::fromUtf8(context) + ":" + QString::fromUtf8(source);
    }
    bool isEmpty() const override { return false; }
};

TEST(ArtisticDescription, NamesAreTranslatedInTheirContexts)
{
    // QCoreApplication keeps a reference to argc, so it must be a named local that outlives the
    // application object.
    int argc = 1;
    char name[] = "artistic_params_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    ContextTagger tagger;
    ASSERT_TRUE(QCoreApplication::installTranslator(&tagger));

    // Only the preset item is looked up under "Preset"; the other names use "Artistic", and id 30,
    // having no name, stays null even under a translator.
    EXPECT_EQ(paramName(31), "Preset:Preset");
    EXPECT_EQ(paramName(6), "Artistic:Black & White");
    EXPECT_EQ(paramName(25), "Artistic:PostProcessing Group");
    EXPECT_TRUE(paramName(30).isNull());
    EXPECT_EQ(Params::customItemName(), "Preset:Custom");
    EXPECT_EQ(Params::defaultPresetName(), "Preset:Default");

    // Removed before the tagger and the application go out of scope at the end of the test.
    QCoreApplication::removeTranslator(&tagger);
}

} // namespace
} // namespace Norvo::Artistic
