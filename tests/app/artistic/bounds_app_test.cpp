// Values beyond the ends of their rows, sent to the real application as a
// careless host would: each frame is drawn in normal time, as with the value
// at the row's end (or the default, for not-a-number).

#include "app/artistic/artistic_params.h"
#include "bridge/message.h"
#include "bridge/params.h"
#include "test_support.h"
#include "tests/app/shell/master.h"
#include "tests/app/shell/test_environment.h"
#include "tests/support/tone_compare.h"
#include "tools/pictures/argb_frame.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>

namespace {

using namespace Norvo;

using Test::toneDifference;

TEST(ArtisticApplication, ExtremeValuesDrawAsTheEndsOfTheirRanges)
{
    AppTest::TestHome home;
    AppTest::Master master(ARTISTIC_APP, home.path());
    ASSERT_EQ(master.request(VRPC::M2S_Handshake, VRPC::makeInt32Payload(int32_t(getpid()))).type,
              VRPC::S2M_Started);

    const Pictures::ArgbFrame source = Pictures::loadArgbFrame(LINECAST_SAMPLE_PICTURE, 120, 80);
    VRPC::RenderHeader header;
    header.width = source.width;
    header.height = source.height;
    const auto draw = [&](int id, const std::string& value) {
        VRPC::ParamTree values = VRPC::deserialize(
            Artistic::Support::valuesText(Artistic::artisticParams(), Artistic::artisticDefaults(), 2));
        VRPC::findOrAddParam(values, id).put("value", value);
        // An endless drawing fails here, after the minute, instead of hanging.
        const VRPC::Message reply = master.request(
            VRPC::M2S_Render,
            VRPC::makeRenderRequest(header, VRPC::serialize(values), reinterpret_cast<const char*>(source.data()),
                                    source.pixels.size()),
            60);
        EXPECT_EQ(reply.type, VRPC::S2M_Rendered) << "no drawing in time";
        EXPECT_EQ(VRPC::renderReplyStatus(reply.data), VRPC::RenderOk);
        return reply.data;
    };

    // The ranges and defaults of the artistic set's table.
    struct Case {
        int id;
        const char* extreme;
        const char* drawnAs;
    };
    const Case cases[] = {
        {10, "1e9", "100"},      // Number of Strokes
        {19, "1e9", "100"},      // Edge Strokes
        {12, "100000", "100"},   // Stroke Width
        {20, "1e30", "100"},     // Edge Width
        {11, "1e9", "150"},      // Max Stroke Lenght
        {3, "1e9", "10"},        // Radius
        {3, "-1e9", "1"},
        {27, "inf", "50"},       // Post-Blur
        {13, "-inf", "0"},       // Stroke Lightness
        {29, "1e9", "100"},      // Post-Contrast
        {7, "nan", "50"},        // Simplicity
        {15, "-45", "315"},      // Angle: whole turns
        {15, "nan", "45"},
    };
    const auto pixels = [](const std::vector<char>& reply) {
        return reinterpret_cast<const unsigned char*>(reply.data() + VRPC::kRenderReplyHeadSize);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " = " + c.extreme);
        const std::vector<char> extreme = draw(c.id, c.extreme);
        const std::vector<char> expected = draw(c.id, c.drawnAs);
        ASSERT_EQ(extreme.size(), VRPC::kRenderReplyHeadSize + source.pixels.size());
        ASSERT_EQ(expected.size(), extreme.size());
        // Two drawings of the same values differ by up to about 0.6 here.
        EXPECT_LT(toneDifference(pixels(extreme), pixels(expected), source.width, source.height, 8), 1.5)
            << "drawn otherwise than with " << c.drawnAs;
    }
}

} // namespace
