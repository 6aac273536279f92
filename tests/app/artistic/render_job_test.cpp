// The artistic render job: every request is checked before a pixel is read,
// every failure is answered with a non-zero status, and a valid request
// comes back drawn with the settings of its parameter text.

#include "app/artistic/artistic_params.h"
#include "app/artistic/render_job.h"
#include "bridge/message.h"
#include "tests/support/render_request.h"
#include "tests/support/tone_compare.h"
#include "test_support.h"

#include "tests/bridge/broker_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Norvo;
using Norvo::Artistic::renderReply;
using Norvo::Artistic::RenderReply;

using Norvo::Test::cutShort;
using Norvo::Test::renderRequest;

// Pairs a label, printed with each failing expectation, with the raw payload bytes sent to the
// job.
struct Malformed {
    const char* name;
    std::vector<char> payload;
};

// Requests no plug-in sends, each with a header of its full 40 bytes.
std::vector<Malformed> malformedRequests()
{
    using H = VRPC::RenderHeader;
    // Each case starts from a well-formed request and breaks one header field in the lambda, or
    // drops bytes from the end with cutShort. A 1x1 request with an empty text is 40 header bytes
    // plus 4 pixel bytes, so cutting 4 leaves the header alone. In the 32-bit case, 2^30 rows of
    // 2^30 pixels at 4 bytes each comes to 2^62 bytes.
    return {
        {"negative text length", renderRequest(4, 4, "", [](H& h) { h.textLength = -1; })},
        {"text longer than the payload", renderRequest(4, 4, "", [](H& h) { h.textLength = 1000; })},
        {"text length at the limit", renderRequest(4, 4, "", [](H& h) { h.textLength = INT32_MAX; })},
        {"width 0", renderRequest(4, 4, "", [](H& h) { h.width = 0; })},
        {"negative height", renderRequest(4, 4, "", [](H& h) { h.height = -4; })},
        {"no bytes per channel", renderRequest(4, 4, "", [](H& h) { h.bytesPerChannel = 0; })},
        {"two bytes per channel", renderRequest(4, 4, "", [](H& h) { h.bytesPerChannel = 2; })},
        {"horizontal scale 0", renderRequest(4, 4, "", [](H& h) { h.scaleXNum = 0; })},
        {"vertical scale denominator 0", renderRequest(4, 4, "", [](H& h) { h.scaleYDen = 0; })},
        {"negative scale", renderRequest(4, 4, "", [](H& h) { h.scaleXNum = -1; })},
        {"pixels one byte short", cutShort(renderRequest(4, 4), 1)},
        {"rows times row length beyond 32 bits", renderRequest(4, 4, "",
            [](H& h) { h.width = 1 << 30; h.height = 1 << 30; })},
        {"header only", cutShort(renderRequest(1, 1), 4)},
    };
}

// Every test sees the bridge log lines its requests wrote, so refusals and warnings can be
// counted.
class RenderJob : public ::testing::Test {
protected:
    Artistic::Support::BridgeLogCapture log_;
};

TEST_F(RenderJob, MalformedRequestsAreRefused)
{
    auto cases = malformedRequests();
    // These two are added only here, because the shared list is promised a full 40-byte header; 39
    // bytes is one short of it.
    cases.push_back({"empty payload", {}});
    cases.push_back({"39 bytes", std::vector<char>(39, 0)});
    for (const auto& c : cases) {
        const RenderReply reply = renderReply(c.payload);
        EXPECT_EQ(reply.status(), VRPC::RenderRefused) << c.name;
        // A refusal carries only the 8-byte head (status word and reserved word) and no pixels.
        EXPECT_EQ(reply.size(), 8u) << c.name;
    }
    // Every refused case must leave exactly one "refused request" line, so no case is refused
    // silently or twice.
    EXPECT_EQ(Norvo::Test::countOf(log_.text(), "refused request"), int(cases.size()));
}

TEST_F(RenderJob, OnePixelFrame)
{
    const RenderReply reply = renderReply(renderRequest(1, 1));
    // The 8-byte head plus one 4-byte pixel gives 12 bytes; byte 8 is the pixel's first byte, its
    // alpha.
    ASSERT_EQ(reply.size(), 12u);
    EXPECT_EQ(reply.status(), VRPC::RenderOk);
    EXPECT_EQ(VRPC::readInt32(reply.data() + 4), 0) << "reserved word";
    EXPECT_EQ(static_cast<unsigned char>(reply.data()[8]), 200) << "alpha";
}

// A text without parameters draws with the defaults, each parameter it
// lacks named in a warning line: as the defaults' own text draws, give or
// take where the workers' strokes fell.
TEST_F(RenderJob, EmptyParameterTextDrawsWithTheDefaults)
{
    const RenderReply empty = renderReply(renderRequest(64, 48));
    ASSERT_EQ(empty.status(), VRPC::RenderOk);
    ASSERT_EQ(empty.size(), 8u + 64 * 48 * 4);
    // Twenty warnings, one for each parameter the empty text lacks.
    EXPECT_EQ(Norvo::Test::countOf(log_.text(), "missing, taken as"), 20) << "one warning per parameter";
    const RenderReply defaults = renderReply(
        renderRequest(64, 48, Artistic::Support::valuesText(Artistic::artisticParams(), Artistic::artisticDefaults(), 2)));
    ASSERT_EQ(defaults.size(), empty.size());
    const auto* a = reinterpret_cast<const unsigned char*>(empty.data() + 8);
    const auto* b = reinterpret_cast<const unsigned char*>(defaults.data() + 8);
    EXPECT_LT(Norvo::Test::toneDifference(a, b, 64, 48, 16), 0.5);
    int unlike = 0;
    // Byte i+1 is the first colour channel after alpha. More than a quarter of the 3072 pixels
    // (over 768) must be darker than pure white.
    for (std::size_t i = 0; i < 64 * 48 * 4; i += 4)
        unlike += a[i + 1] != 255;
    EXPECT_GT(unlike, 64 * 48 / 4) << "drawn, not left white";
}

TEST_F(RenderJob, DrawsWithTheValuesOfItsText)
{
    ArtisticParamValues values = Artistic::artisticDefaults();
    values.blackWhite = true;
    // The preset choice sent here is 1, and only the Black & White flag differs from the defaults.
    const auto payload = renderRequest(40, 30, Artistic::Support::valuesText(Artistic::artisticParams(), values, 1));
    const RenderReply reply = renderReply(payload);
    ASSERT_EQ(reply.status(), VRPC::RenderOk);
    int grey = 0, drawn = 0;
    // The loop starts at 8 to skip the reply head. A pixel counts as grey when its three colour
    // channels are equal, and all 1200 must be grey.
    for (std::size_t i = 8; i < reply.size(); i += 4) {
        const auto* p = reinterpret_cast<const unsigned char*>(reply.data() + i);
        grey += p[1] == p[2] && p[2] == p[3];
        drawn += p[1] < 250;
    }
    EXPECT_EQ(grey, 40 * 30) << "Black & White";
    EXPECT_GT(drawn, 0);
}

// ---- through the bridge, with the job in a peer process ---------------------------

class RenderJobOverBridge : public Norvo::Test::BrokerFixture {};

TEST_F(RenderJobOverBridge, EveryRequestIsAnsweredOnceAndTheProcessLivesOn)
{
    // The job runs in a separate peer process: a malformed request must be answered with a single
    // 8-byte refusal and must not take the process down.
    connect("render");
    for (const auto& c : malformedRequests()) {
        const VRPC::Message reply = request(VRPC::M2S_Render, c.payload, 20);
        ASSERT_EQ(reply.type, VRPC::S2M_Rendered) << c.name;
        ASSERT_EQ(reply.data.size(), 8u) << c.name;
        EXPECT_EQ(VRPC::renderReplyStatus(reply.data), VRPC::RenderRefused) << c.name;
    }
    // A valid frame after all the refusals shows that the peer still draws.
    const VRPC::Message drawn = request(VRPC::M2S_Render, renderRequest(16, 9), 20);
    ASSERT_EQ(drawn.type, VRPC::S2M_Rendered);
    EXPECT_EQ(VRPC::renderReplyStatus(drawn.data), VRPC::RenderOk);
    EXPECT_EQ(drawn.data.size(), 8u + 16 * 9 * 4);
    EXPECT_TRUE(peer_.running());
    // A second reply to a request that was already answered would log "no waiting request".
    EXPECT_EQ(Norvo::Test::countOf(logText(), "no waiting request"), 0) << "no second reply";
    EXPECT_EQ(Norvo::Test::countOf(logText(), "render request refused"), int(malformedRequests().size()));
}

} // namespace
