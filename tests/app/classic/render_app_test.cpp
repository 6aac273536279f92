// A real frame through the bridge: this test acts as the plug-in, starts the
// classic filter application and sends it the sample picture; the frame
// comes back as the classic engine's hatching.

#include "app/classic/classic_params.h"
#include "bridge/message.h"
#include "engine/classic/filter_classic.h"
#include "tests/app/shell/master.h"
#include "tests/app/shell/test_environment.h"
#include "tests/support/param_texts.h"
#include "tests/support/tone_compare.h"
#include "tools/pictures/argb_frame.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

namespace Support = Norvo::Test;

using namespace Norvo;

TEST(ClassicApplication, DrawsAFrameSentThroughTheBridge)
{
    AppTest::TestHome home;
    AppTest::Master master(CLASSIC_APP, home.path());
    const auto hello = master.request(VRPC::M2S_Handshake, VRPC::makeInt32Payload(int32_t(getpid())));
    ASSERT_EQ(hello.type, VRPC::S2M_Started);

    const Pictures::ArgbFrame source = Pictures::loadArgbFrame(LINECAST_SAMPLE_PICTURE);
    const std::size_t bytes = source.pixels.size();
    ClassicParamValues values = Classic::classicDefaults();
    values.postProcessing = false; // no noise: the drawing can be compared
    VRPC::RenderHeader header;
    header.width = source.width;
    header.height = source.height;
    header.time = 12;
    const auto text = Support::valuesText(Classic::classicParams(), values, 1);
    const auto payload = VRPC::makeRenderRequest(header, text, reinterpret_cast<const char*>(source.data()), bytes);

    const VRPC::Message reply = master.request(VRPC::M2S_Render, payload, 60);
    ASSERT_EQ(reply.type, VRPC::S2M_Rendered);
    ASSERT_EQ(reply.data.size(), 8 + bytes);
    ASSERT_EQ(VRPC::renderReplyStatus(reply.data), VRPC::RenderOk);
    const auto* drawn = reinterpret_cast<const unsigned char*>(reply.data.data() + 8);

    // The same drawing made here; strokes of different chunks meet in
    // another order from run to run, so only the tones are alike.
    std::vector<unsigned char> local(bytes);
    Detail::SampledFrame frame;
    frame.width = source.width;
    frame.height = source.height;
    const ClassicEngineInput in = makeClassicParamsCalc(values, frame);
    ASSERT_TRUE(FilterClassic({source.width, source.height}, 12, source.data(), source.rowBytes(), local.data(),
                              source.rowBytes(), 0, in.params, in.sizeFactor, in.sampleStep, nullptr));

    int light = 0, grey = 0;
    for (std::size_t i = 0; i < bytes; i += 4) {
        ASSERT_EQ(drawn[i], source.pixels[i]) << "alpha of pixel " << i / 4;
        light += drawn[i + 1] > 220;
        grey += drawn[i + 1] == drawn[i + 2] && drawn[i + 2] == drawn[i + 3];
    }
    const int w = source.width, h = source.height;
    EXPECT_LT(Support::toneDifference(drawn, local.data(), w, h, 20), 6.0) << "the engine's drawing";
    EXPECT_GT(Support::toneDifference(drawn, source.data(), w, h, 20), 20.0) << "not the photograph";
    EXPECT_EQ(grey, w * h) << "grey pencil";
    EXPECT_GT(light, w * h / 10) << "on white paper";
    if (::testing::Test::HasFailure())
        Pictures::imageFromArgb(drawn, w, h, source.rowBytes()).save(QString::fromStdString(home.file("drawn.png")));

    // The default look, post-processing included.
    const auto withDefaults = VRPC::makeRenderRequest(
        header, Support::valuesText(Classic::classicParams(), Classic::classicDefaults(), 2),
        reinterpret_cast<const char*>(source.data()), bytes);
    const VRPC::Message again = master.request(VRPC::M2S_Render, withDefaults, 60);
    ASSERT_EQ(again.type, VRPC::S2M_Rendered);
    ASSERT_EQ(VRPC::renderReplyStatus(again.data), VRPC::RenderOk);
    EXPECT_GT(Support::meanDifference(reinterpret_cast<const unsigned char*>(again.data.data() + 8), drawn, bytes), 1.0)
        << "post-processing shades the drawing";
}

} // namespace
