// The classic render job: requests refused or drawn, the frame value from
// time and time step, and a frame drawn with the values of its text.

#include "app/classic/classic_params.h"
#include "app/classic/render_job.h"
#include "bridge/message.h"
#include "tests/support/render_request.h"
#include "tests/support/param_texts.h"
#include "tests/support/tone_compare.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace Support = Norvo::Test;

using namespace Norvo;
using Norvo::Classic::renderReply;
using Norvo::Classic::RenderReply;
using H = VRPC::RenderHeader;

using Norvo::Test::cutShort;
using Norvo::Test::renderRequest;

// Drives the classic render job directly, without a running application. renderRequest builds a
// request payload from a frame size, an optional values text and an optional edit of the header,
// and renderReply answers it. A reply holds an 8-byte head (the status and, at offset 4, a
// reserved word), followed by four bytes per pixel when the frame is drawn. The tests cover
// headers that get a request refused, the frame value made from time and time step, a one-pixel
// frame, a text with no parameters, and whether Colored in the text reaches the drawing.
// defaultsText, the classic defaults with choice 2, is the values text most tests send.
std::string defaultsText() { return Support::valuesText(Classic::classicParams(), Classic::classicDefaults(), 2); }

// Each test on this fixture captures the bridge log for its whole run, so warnings written while
// rendering can be read back through log_.
class ClassicRenderJob : public ::testing::Test {
protected:
    Support::BridgeLogCapture log_;
};

TEST_F(ClassicRenderJob, RequestsRefusedOrDrawn)
{
    const std::string text = defaultsText();
    // Example sizes: 1<<29 pixels of 4 bytes gives 2^31 row bytes, and 16 rows gives 2^35, which
    // wraps in 32 bits; INT_MAX squared times 4 is near 2^64. A time step of 0 and INT_MIN over -1
    // are drawn, not refused, matching the frame values tested below.
    const struct {
        const char* name;
        std::vector<char> payload;
        int32_t status;
    } cases[] = {
        {"one byte short", cutShort(renderRequest(8, 6, text), 1), VRPC::RenderRefused},
        {"rows times row bytes wrapping in 32 bits", renderRequest(8, 6, text,
            [](H& h) { h.width = 1 << 29; h.height = 16; }),
         VRPC::RenderRefused},
        {"rows times row bytes beyond 64 bits", renderRequest(8, 6, text,
            [](H& h) { h.width = INT_MAX; h.height = INT_MAX; }),
         VRPC::RenderRefused},
        {"two bytes a channel", renderRequest(8, 6, text, [](H& h) { h.bytesPerChannel = 2; }), VRPC::RenderRefused},
        {"text longer than the payload", renderRequest(8, 6, text,
            [](H& h) { h.textLength += 1000; }), VRPC::RenderRefused},
        {"negative text length", renderRequest(8, 6, text, [](H& h) { h.textLength = -1; }), VRPC::RenderRefused},
        {"width 0", renderRequest(8, 6, text, [](H& h) { h.width = 0; }), VRPC::RenderRefused},
        {"sample ratio 0", renderRequest(8, 6, text, [](H& h) { h.scaleXNum = 0; }), VRPC::RenderRefused},
        {"sample ratio 1/1000", renderRequest(8, 6, text, [](H& h) { h.scaleYDen = 1000; }), VRPC::RenderRefused},
        {"sample ratio 100/1", renderRequest(8, 6, text, [](H& h) { h.scaleXNum = 100; }), VRPC::RenderRefused},
        {"time step 0", renderRequest(8, 6, text, [](H& h) { h.time = 5; h.timeStep = 0; }), VRPC::RenderOk},
        {"lowest time over -1", renderRequest(8, 6, text,
            [](H& h) { h.time = INT_MIN; h.timeStep = -1; }), VRPC::RenderOk},
        {"sample ratio 1/64", renderRequest(8, 6, text,
            [](H& h) { h.scaleXDen = 64; h.scaleYDen = 64; }), VRPC::RenderOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the status and the size are compared here; the drawings themselves are checked by
        // the later tests.
        const RenderReply reply = renderReply(c.payload);
        EXPECT_EQ(reply.status(), c.status);
        // A drawn 8x6 frame is 8 + 8*6*4 = 200 bytes; a refused request is the 8-byte head alone.
        EXPECT_EQ(reply.size(), c.status == VRPC::RenderOk ? 8u + 8 * 6 * 4 : 8u);
    }
}

TEST(ClassicFrameValue, TimeOverTimeStep)
{
    // 7/2 gives 3 and -3/2 gives -1, so the division truncates toward zero. A step of 0 gives 0
    // instead of dividing, and INT_MIN over -1, which would overflow, gives INT_MAX.
    const struct {
        int32_t time, step, value;
    } cases[] = {{10, 1, 10}, {7, 2, 3}, {-3, 2, -1}, {5, 0, 0}, {INT_MIN, -1, INT_MAX}, {INT_MIN, 1, INT_MIN}};
    for (const auto& c : cases)
        EXPECT_EQ(classicFrameValue(c.time, c.step), c.value) << c.time << " / " << c.step;
}

TEST_F(ClassicRenderJob, OnePixelFrame)
{
    const RenderReply reply = renderReply(renderRequest(1, 1, defaultsText()));
    // 12 bytes: the 8-byte head plus the single pixel's 4.
    ASSERT_EQ(reply.size(), 12u);
    EXPECT_EQ(reply.status(), VRPC::RenderOk);
    EXPECT_EQ(VRPC::readInt32(reply.data() + 4), 0) << "reserved word";
    // Byte 8 is the first byte of the one pixel, its alpha.
    EXPECT_EQ(static_cast<unsigned char>(reply.data()[8]), 200) << "alpha";
}

// A text without parameters draws with the defaults, each parameter it
// lacks named in a warning line: as the defaults' own text draws, give or
// take the order in which the workers' strokes met.
TEST_F(ClassicRenderJob, EmptyParameterTextDrawsWithTheDefaults)
{
    // No text is passed, so the request carries no parameters at all.
    const RenderReply empty = renderReply(renderRequest(64, 48));
    ASSERT_EQ(empty.status(), VRPC::RenderOk);
    ASSERT_EQ(empty.size(), 8u + 64 * 48 * 4);
    const std::string log = log_.text();
    // Counts every occurrence of the warning phrase; 19 is one per slot of the classic record.
    int warnings = 0;
    for (std::size_t at = log.find("missing, taken as"); at != std::string::npos;
         at = log.find("missing, taken as", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 19) << "one warning per parameter";
    const RenderReply defaults = renderReply(renderRequest(64, 48, defaultsText()));
    ASSERT_EQ(defaults.size(), empty.size());
    const auto* a = reinterpret_cast<const unsigned char*>(empty.data() + 8);
    const auto* b = reinterpret_cast<const unsigned char*>(defaults.data() + 8);
    EXPECT_LT(Support::toneDifference(a, b, 64, 48, 16), 0.5);
    int unlike = 0;
    // A first colour byte below 255 marks a drawn pixel; more than a quarter of the 3072 pixels,
    // that is 768, must be drawn.
    for (std::size_t i = 0; i < 64 * 48 * 4; i += 4)
        unlike += a[i + 1] != 255;
    EXPECT_GT(unlike, 64 * 48 / 4) << "drawn, not left white";
}

TEST_F(ClassicRenderJob, DrawsWithTheValuesOfItsText)
{
    ClassicParamValues values = Classic::classicDefaults();
    // Post-processing is off for both renders, so only Colored and Saturation differ between the
    // two texts.
    values.postProcessing = false;
    const RenderReply grey =
        renderReply(renderRequest(48, 32, Support::valuesText(Classic::classicParams(), values, 1)));
    values.colored = true;
    values.saturation = 100;
    const RenderReply colour =
        renderReply(renderRequest(48, 32, Support::valuesText(Classic::classicParams(), values, 1)));
    ASSERT_EQ(grey.status(), VRPC::RenderOk);
    ASSERT_EQ(colour.status(), VRPC::RenderOk);
    int greyPixels = 0, tinted = 0, drawn = 0;
    // Starts at byte 8 to skip the head; both frames are 48x32, so g and c point at the same pixel
    // of each reply.
    for (std::size_t i = 8; i < grey.size(); i += 4) {
        const auto* g = reinterpret_cast<const unsigned char*>(grey.data() + i);
        const auto* c = reinterpret_cast<const unsigned char*>(colour.data() + i);
        greyPixels += g[1] == g[2] && g[2] == g[3];
        tinted += !(c[1] == c[2] && c[2] == c[3]);
        // A first colour byte below 250 counts as drawn.
        drawn += g[1] < 250;
    }
    // With Colored off, every one of the 48*32 = 1536 pixels has three equal colour bytes.
    EXPECT_EQ(greyPixels, 48 * 32);
    EXPECT_GT(drawn, 0);
    EXPECT_GT(tinted, 0) << "Colored";
}

} // namespace
