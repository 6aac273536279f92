// Every slider, angle and checkbox of each set at its row's two ends,
// missing, and not a number, sent to the real application over the bridge
// as a careless host would: every frame is answered in bounded time with a
// sane drawing, and a value that stands for its default draws as the
// defaults do (up to where the pool's workers put their strokes).

#include "bridge/message.h"
#include "bridge/params.h"
#include "param_sets.h"
#include "tests/app/shell/master.h"
#include "tests/app/shell/test_environment.h"
#include "tests/support/tone_compare.h"
#include "tools/pictures/argb_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace Norvo::Test {
namespace {

template <class Set>
struct Application;
template <>
struct Application<ArtisticSet> {
    static constexpr const char* kPath = ARTISTIC_APP;
    static bool grey(const ArtisticParamValues& v) { return v.blackWhite; }
};
template <>
struct Application<ClassicSet> {
    static constexpr const char* kPath = CLASSIC_APP;
    static bool grey(const ClassicParamValues& v) { return !v.colored; }
};

template <class Set>
class ExtremeValues : public ::testing::Test {};
TYPED_TEST_SUITE(ExtremeValues, BothSets, SetName);

// A value text for a row, or none: the parameter left out.
struct Extreme {
    const char* label;
    std::optional<std::string> value;
    bool standsForDefault;
};

std::vector<Extreme> extremesOf(const Params::ParamSpec& row)
{
    const bool checkbox = row.kind == Params::ParamKind::Checkbox;
    return {
        {"minimum", checkbox ? "0" : std::to_string(row.min), false},
        {"maximum", checkbox ? "1" : std::to_string(row.max), false},
        {"missing", std::nullopt, true},
        {"not-a-number", "nan", true},
        {"no number", "abc", true},
    };
}

TYPED_TEST(ExtremeValues, EveryRowAtItsEndsMissingAndNotANumberDrawsInTime)
{
    AppTest::TestHome home;
    AppTest::Master master(Application<TypeParam>::kPath, home.path());
    ASSERT_EQ(master.request(VRPC::M2S_Handshake, VRPC::makeInt32Payload(int32_t(getpid()))).type,
              VRPC::S2M_Started);

    const auto& set = TypeParam::params();
    const Pictures::ArgbFrame source = Pictures::loadArgbFrame(LINECAST_SAMPLE_PICTURE, 120, 80);
    VRPC::RenderHeader header;
    header.width = source.width;
    header.height = source.height;
    const auto draw = [&](const VRPC::ParamTree& values) {
        // An endless drawing fails here, after the minute, instead of hanging.
        const VRPC::Message reply = master.request(
            VRPC::M2S_Render,
            VRPC::makeRenderRequest(header, VRPC::serialize(values), reinterpret_cast<const char*>(source.data()),
                                    source.pixels.size()),
            60);
        EXPECT_EQ(reply.type, VRPC::S2M_Rendered) << "no drawing within the minute";
        EXPECT_EQ(reply.data.size(), VRPC::kRenderReplyHeadSize + source.pixels.size());
        if (reply.data.size() != VRPC::kRenderReplyHeadSize + source.pixels.size())
            return std::vector<unsigned char>();
        EXPECT_EQ(VRPC::renderReplyStatus(reply.data), VRPC::RenderOk);
        return std::vector<unsigned char>(reply.data.begin() + VRPC::kRenderReplyHeadSize, reply.data.end());
    };
    const VRPC::ParamTree defaultsText = VRPC::deserialize(valuesText(set, set.defaults(), 2));
    const std::vector<unsigned char> defaults = draw(defaultsText);
    ASSERT_FALSE(defaults.empty());

    const Params::ParamTable& table = set.table();
    int rows = 0;
    for (std::size_t r = 0; r < table.rowCount; ++r) {
        const Params::ParamSpec& row = table.rows[r];
        if (!Params::findSlot(set.slotTable(), row.id))
            continue; // groups, the preset choice, a reserved row
        ++rows;
        for (const Extreme& e : extremesOf(row)) {
            SCOPED_TRACE("id " + std::to_string(row.id) + " " + e.label);
            VRPC::ParamTree values = defaultsText;
            if (e.value) {
                VRPC::findOrAddParam(values, row.id).put("value", *e.value);
            } else {
                values.erase(std::find_if(values.begin(), values.end(), [&](const auto& entry) {
                    return entry.second.template get<int>("id") == row.id;
                }));
            }
            const typename TypeParam::Values read = set.renderValues(VRPC::serialize(values));

            const std::vector<unsigned char> drawn = draw(values);
            ASSERT_EQ(drawn.size(), source.pixels.size());
            std::set<unsigned char> tones;
            for (std::size_t i = 0; i < drawn.size(); i += 4) {
                ASSERT_EQ(drawn[i], source.pixels[i]) << "alpha of pixel " << i / 4;
                if (Application<TypeParam>::grey(read)) {
                    ASSERT_TRUE(drawn[i + 1] == drawn[i + 2] && drawn[i + 2] == drawn[i + 3]) << "pixel " << i / 4;
                }
                tones.insert(drawn[i + 1]);
            }
            EXPECT_GT(tones.size(), 1u) << "a drawing of one tone";
            if (e.standsForDefault) {
                EXPECT_TRUE(TypeParam::same(read, set.defaults()));
                // Two drawings of the defaults differ by up to about 0.6 here.
                EXPECT_LT(toneDifference(drawn.data(), defaults.data(), source.width, source.height, 8), 1.5)
                    << "drawn otherwise than with the defaults";
            }
        }
    }
    EXPECT_EQ(rows, int(set.slotTable().size()));
}

} // namespace
} // namespace Norvo::Test
