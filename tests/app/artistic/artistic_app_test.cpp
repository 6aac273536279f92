// The artistic set through the real application: this test starts
// LinecastArtisticMain like a plug-in does and asks it as its master.

#include "app/artistic/artistic_params.h"
#include "bridge/message.h"
#include "test_support.h"
#include "tests/app/shell/master.h"
#include "tests/app/shell/test_environment.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Norvo::Artistic {
namespace {

std::string text(const VRPC::Message& m) { return std::string(m.data.begin(), m.data.end()); }

TEST(ArtisticApplication, AnswersItsDescriptionAndPresetValues)
{
    AppTest::TestHome home;
    AppTest::Master master(ARTISTIC_APP, home.path());

    const VRPC::Message desc = master.request(VRPC::M2S_ParamsSetup, VRPC::makeInt32Payload(1));
    ASSERT_EQ(desc.type, VRPC::S2M_ParamStr);
    EXPECT_EQ(text(desc), Support::readFile(LINECAST_TEST_DATA "/artistic_description.info"));

    const auto& list = artisticParams().presetList();
    const auto preset = std::find_if(list.begin(), list.end(),
                                     [](const ArtisticPreset& p) { return p.name == "NORVO Inklinebook [B&W]"; });
    ASSERT_NE(preset, list.end());
    const int item = int(preset - list.begin()) + 2;
    const std::string values = Support::valuesText(artisticParams(), artisticDefaults(), item);

    // The frame's size picks the record: 4K, HD, and the rest (the OpenFX
    // plug-in sends no size at all).
    const struct {
        int width, height, record;
    } frames[] = {{3840, 2160, 0}, {1920, 1080, 1}, {1280, 720, 1}, {1279, 720, 2}, {0, 0, 2}};
    for (const auto& f : frames) {
        SCOPED_TRACE(std::to_string(f.width) + "x" + std::to_string(f.height));
        const VRPC::Message reply =
            master.request(VRPC::M2S_ParamChanged, VRPC::makeParamChanged(kPresetParamId, f.width, f.height, values));
        ASSERT_EQ(reply.type, VRPC::S2M_ParamChanges);
        ArtisticParamValues written = artisticDefaults();
        fillParamValues(written, VRPC::deserialize(text(reply)));
        EXPECT_TRUE(sameParams(written, preset->records[f.record]));
    }

    // Moving a slider away from the preset gives the choice back to "Custom".
    ArtisticParamValues moved = preset->records[0];
    moved.strokeWidth += 1;
    const VRPC::Message away = master.request(
        VRPC::M2S_ParamChanged,
        VRPC::makeParamChanged(12, 3840, 2160, Support::valuesText(artisticParams(), moved, item)));
    ASSERT_EQ(away.type, VRPC::S2M_ParamChanges);
    EXPECT_EQ(text(away), "param\n{\n    id 31\n    value 1\n}\n");
}

} // namespace
} // namespace Norvo::Artistic
