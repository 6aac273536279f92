// The classic set through the real application: this test starts
// LinecastClassicMain like the plug-in does and asks it as its master.

#include "app/classic/classic_params.h"
#include "bridge/message.h"
#include "tests/app/shell/master.h"
#include "tests/app/shell/test_environment.h"
#include "tests/support/param_texts.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Norvo::Classic {
namespace {

namespace Support = Norvo::Test;

std::string text(const VRPC::Message& m) { return std::string(m.data.begin(), m.data.end()); }

TEST(ClassicApplication, AnswersItsDescriptionAndPresetValuesBySize)
{
    AppTest::TestHome home;
    AppTest::Master master(CLASSIC_APP, home.path());

    const VRPC::Message desc = master.request(VRPC::M2S_ParamsSetup, VRPC::makeInt32Payload(1));
    ASSERT_EQ(desc.type, VRPC::S2M_ParamStr);
    EXPECT_EQ(text(desc), Support::readFile(LINECAST_TEST_DATA "/classic_description.info"));

    // "NORVO Academic [B&W]" is item 3; the frame's size picks its record
    // (the values are the preset's as given for 4K, HD and SD).
    ASSERT_EQ(classicParams().presetList().at(1).name, "NORVO Academic [B&W]");
    const std::string values = Support::valuesText(classicParams(), classicDefaults(), 3);
    const struct {
        int width, height;
        int lightness, simplicity; // of the record written
    } frames[] = {{3840, 2160, 14, 57}, {1920, 1080, 15, 12}, {1280, 720, 15, 12}, {720, 576, 12, 0}, {0, 0, 12, 0}};
    for (const auto& f : frames) {
        SCOPED_TRACE(std::to_string(f.width) + "x" + std::to_string(f.height));
        const VRPC::Message reply =
            master.request(VRPC::M2S_ParamChanged, VRPC::makeParamChanged(kPresetParamId, f.width, f.height, values));
        ASSERT_EQ(reply.type, VRPC::S2M_ParamChanges);
        ClassicParamValues written = classicDefaults();
        fillParamValues(written, VRPC::deserialize(text(reply)));
        EXPECT_EQ(written.lightness, f.lightness);
        EXPECT_EQ(written.simplicity, f.simplicity);
        const int record = f.width >= 2048 ? 0 : f.width >= 1280 ? 1 : 2;
        EXPECT_TRUE(sameParams(written, classicParams().presetList().at(1).records[record]));
    }

    // Moving a slider away from the preset gives the choice back to "Custom".
    ClassicParamValues moved = classicParams().presetList().at(1).records[1];
    moved.lightness += 1;
    const VRPC::Message away =
        master.request(VRPC::M2S_ParamChanged,
                       VRPC::makeParamChanged(8, 1920, 1080, Support::valuesText(classicParams(), moved, 3)));
    ASSERT_EQ(away.type, VRPC::S2M_ParamChanges);
    EXPECT_EQ(text(away), "param\n{\n    id 27\n    value 1\n}\n");
}

} // namespace
} // namespace Norvo::Classic
