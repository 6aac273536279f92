// The classic description is the wire contract with the plug-in: compared
// whole against its golden text.

#include "app/classic/classic_params.h"
#include "tests/support/param_texts.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include <string>

namespace Norvo::Classic {
namespace {

namespace Support = Norvo::Test;

// Checks the classic parameter description in three ways. The whole text from paramDescription is
// compared with the golden file, and the order of the ids it publishes is checked too. For each
// id, the tests check the slider range, default and name given by paramRange, paramName and
// paramLabelUtf8. The last test installs a translator that answers with its context and source
// joined by a colon, so each expected string shows which context a name is looked up in. That test
// makes its own QCoreApplication and removes the translator again before the application goes out
// of scope.
TEST(ClassicDescription, MatchesGoldenTextWithoutTheReservedId)
{
    const std::string golden = Support::readFile(LINECAST_TEST_DATA "/classic_description.info");
    // Stops at once on an empty golden text, before any comparison is made with it.
    ASSERT_FALSE(golden.empty());
    const std::string description = paramDescription();
    EXPECT_EQ(description, golden);

    // 26 rows: the preset choice first, then ids 1 to 26 without 20.
    std::vector<int> ids;
    // Every parsed row carries its id as text; the ids are collected in the order the rows come.
    for (const auto& [key, row] : VRPC::deserialize(description))
        ids.push_back(std::stoi(row.get<std::string>("id")));
    // Id 27, the preset choice, leads; ids 1 to 26 follow with 20 skipped, which gives 26 entries
    // in all.
    std::vector<int> expected{27};
    for (int id = 1; id <= 26; ++id)
        if (id != 20)
            expected.push_back(id);
    EXPECT_EQ(ids, expected);
}

TEST(ClassicDescription, RangesAndNames)
{
    struct Case {
        int id;
        Params::ParamRangeRow range;
        const char* name; // nullptr: a null name
    };
    const Case cases[] = {
        {3, {1, 10, 1, 10, 4}, "Radius"},
        {4, {1, 10, 1, 10, 3}, "Sigma"},
        {7, {0, 360, 0, 360, 45}, "Direction of Hatching"},
        {13, {1, 50, 1, 50, 20}, "Stroke Region"},
        {18, {0, 100, 0, 100, 0}, "Simplicity"},
        {20, {0, 100, 0, 100, 0}, "Posterize Time"}, // reserved: named, never published
        {23, {5, 50, 5, 50, 21}, "Post-Blur"},
        {25, {0, 100, 0, 100, 10}, "Post-Contrast"},
        {5, {0, 100, 0, 100, 0}, nullptr},               // group end
        {21, {0, 100, 0, 100, 0}, "PostProcessing Group"}, // group start
        {15, {0, 100, 0, 100, 0}, "Colored"},             // checkbox
        {27, {0, 100, 0, 100, 0}, "Preset"},
        {0, {0, 100, 0, 100, 0}, nullptr},
        {28, {0, 100, 0, 100, 0}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Only the slider bounds and the default are compared; the other fields of each case's
        // range are not checked.
        const Params::ParamRangeRow r = paramRange(c.id);
        EXPECT_EQ(r.sliderMin, c.range.sliderMin);
        EXPECT_EQ(r.sliderMax, c.range.sliderMax);
        EXPECT_EQ(r.def, c.range.def);
        // A named id must give the same text through both calls; an unnamed one, such as 0, 5 or
        // 28, gives a null QString and an empty UTF-8 label.
        if (c.name) {
            EXPECT_EQ(paramName(c.id), QString(c.name));
            EXPECT_EQ(paramLabelUtf8(c.id), c.name);
        } else {
            EXPECT_TRUE(paramName(c.id).isNull());
            EXPECT_EQ(paramLabelUtf8(c.id), "");
        }
    }
}

// Tags every translation with its context.
class ContextTagger : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // The disambiguation and plural arguments are ignored, so only context and source shape
        // the answer.
        return QString::fromUtf8(context) + ":" + QString::fromUtf8(source);
    }
    bool isEmpty() const override { return false; }
};

TEST(ClassicDescription, NamesAreTranslatedInTheirContexts)
{
    int argc = 1;
    char name[] = "classic_params_test";
    char* argv[] = {name, nullptr};
    // installTranslator is called on the application, so one is created for the length of the
    // lookups.
    QCoreApplication app(argc, argv);
    ContextTagger tagger;
    ASSERT_TRUE(QCoreApplication::installTranslator(&tagger));
    EXPECT_EQ(paramName(27), "Preset:Preset");
    EXPECT_EQ(paramName(7), "Classic:Direction of Hatching");
    // The reserved id 20 still has a name and is looked up in the Classic context, while id 26 has
    // no name at all.
    EXPECT_EQ(paramName(20), "Classic:Posterize Time");
    EXPECT_TRUE(paramName(26).isNull());
    QCoreApplication::removeTranslator(&tagger);
}

} // namespace
} // namespace Norvo::Classic
