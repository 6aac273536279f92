// A real frame through the bridge: this test acts as the plug-in, starts the
// artistic filter application and sends it the sample picture; the frame
// comes back as the engine's pencil drawing.

#include "app/artistic/artistic_params.h"
#include "app/artistic/render_job.h"
#include "bridge/message.h"
#include "engine/artistic/filter_artistic.h"
#include "test_support.h"
#include "tests/app/shell/master.h"
#include "tests/app/shell/test_environment.h"
#include "tests/support/tone_compare.h"
#include "tools/pictures/argb_frame.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace Norvo;

using Norvo::Test::meanDifference;
using Norvo::Test::toneDifference;

TEST(ArtisticApplication, DrawsAFrameSentThroughTheBridge)
{
    AppTest::TestHome home;
    AppTest::Master master(ARTISTIC_APP, home.path());
    const auto hello = master.request(VRPC::M2S_Handshake, VRPC::makeInt32Payload(int32_t(getpid())));
    ASSERT_EQ(hello.type, VRPC::S2M_Started);

    const Norvo::Pictures::ArgbFrame source = Norvo::Pictures::loadArgbFrame(LINECAST_SAMPLE_PICTURE);
    const std::size_t bytes = source.pixels.size();
    ArtisticParamValues values = Artistic::artisticDefaults(); // the "Default" preset
    values.postProcessing = false; // no noise: the drawing can be compared
    VRPC::RenderHeader header;
    header.width = source.width;
    header.height = source.height;
    const std::string text = Artistic::Support::valuesText(Artistic::artisticParams(), values, 2);
    const auto payload = VRPC::makeRenderRequest(header, text, reinterpret_cast<const char*>(source.data()), bytes);

    const VRPC::Message reply = master.request(VRPC::M2S_Render, payload, 60);
    ASSERT_EQ(reply.type, VRPC::S2M_Rendered);
    ASSERT_EQ(reply.data.size(), 8 + bytes);
    ASSERT_EQ(VRPC::renderReplyStatus(reply.data), VRPC::RenderOk);
    const auto* drawn = reinterpret_cast<const unsigned char*>(reply.data.data() + 8);

    // The same drawing made here. Several workers draw at once, so strokes
    // start at other pixels from run to run: only the tones are alike.
    std::vector<unsigned char> local(bytes);
    Detail::SampledFrame frame;
    frame.width = source.width;
    frame.height = source.height;
    const auto params = makeArtisticParamsCalc(values, frame);
    ASSERT_TRUE(FilterArtistic({source.width, source.height}, source.data(), source.rowBytes(),
                               local.data(), source.rowBytes(), 0, params, nullptr));

    int light = 0, lightSource = 0;
    for (std::size_t i = 0; i < bytes; i += 4) {
        ASSERT_EQ(drawn[i], source.pixels[i]) << "alpha of pixel " << i / 4;
        light += drawn[i + 1] > 220 && drawn[i + 2] > 220 && drawn[i + 3] > 220;
        lightSource += source.pixels[i + 1] > 220 && source.pixels[i + 2] > 220 && source.pixels[i + 3] > 220;
    }
    const int w = source.width, h = source.height;
    EXPECT_LT(toneDifference(drawn, local.data(), w, h, 20), 6.0) << "the engine's drawing";
    EXPECT_GT(toneDifference(drawn, source.data(), w, h, 20), 40.0) << "not the photograph";
    EXPECT_GT(light, 3 * lightSource) << "pencil on white paper";
    if (::testing::Test::HasFailure())
        Norvo::Pictures::imageFromArgb(drawn, source.width, source.height, source.rowBytes())
            .save(QString::fromStdString(home.file("drawn.png")));

    // The default look, post-processing included.
    const auto withDefaults = VRPC::makeRenderRequest(
        header, Artistic::Support::valuesText(Artistic::artisticParams(), Artistic::artisticDefaults(), 2),
        reinterpret_cast<const char*>(source.data()), bytes);
    const VRPC::Message again = master.request(VRPC::M2S_Render, withDefaults, 60);
    ASSERT_EQ(again.type, VRPC::S2M_Rendered);
    ASSERT_EQ(VRPC::renderReplyStatus(again.data), VRPC::RenderOk);
    EXPECT_GT(meanDifference(reinterpret_cast<const unsigned char*>(again.data.data() + 8), drawn, bytes), 1.0)
        << "post-processing shades the drawing";
}

} // namespace
