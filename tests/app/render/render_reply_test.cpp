// The reply to a render request, whatever the drawing does: a request that
// is not valid is refused before the drawing is asked, and a drawing that
// throws is answered with a status of its own, never with pixels.

#include "app/render/render_reply.h"
#include "bridge/message.h"
#include "tests/support/param_texts.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace Norvo;
using Render::RenderReply;

// Counts calls into the drawing functions below. Each case resets it, so the table can check
// whether replyTo asked the drawing at all: a refused payload must leave it at 0.
int drawCalls = 0;

// A valid request for a 3 x 2 frame.
std::vector<char> request()
{
    VRPC::RenderHeader header;
    header.width = 3;
    header.height = 2;
    // 3 × 2 pixels at four bytes each gives 24 bytes, all set to 7. This matches the header's
    // size, so the request passes validation.
    const std::vector<char> pixels(3 * 2 * 4, 7);
    return VRPC::makeRenderRequest(header, "", pixels.data(), pixels.size());
}

RenderReply drawn(const VRPC::RenderRequestView& r, DataStorage::ProgressData*)
{
    ++drawCalls;
    RenderReply reply = RenderReply::withPixels(r);
    reply.pixels()[0] = 1;
    return reply;
}
RenderReply notDrawn(const VRPC::RenderRequestView&, DataStorage::ProgressData*)
{
    ++drawCalls;
    return RenderReply(VRPC::RenderFailed);
}
RenderReply throwsError(const VRPC::RenderRequestView&, DataStorage::ProgressData*)
{
    ++drawCalls;
    throw std::runtime_error("engine fault");
}
RenderReply throwsBadAlloc(const VRPC::RenderRequestView&, DataStorage::ProgressData*)
{
    ++drawCalls;
    throw std::bad_alloc();
}
RenderReply throwsOther(const VRPC::RenderRequestView&, DataStorage::ProgressData*)
{
    ++drawCalls;
    // Throws an int rather than a std::exception. This exercises the catch-all path, which the
    // table expects to map to RenderFailed like a runtime_error.
    throw 42;
}

TEST(RenderReply, StatusOfEveryOutcome)
{
    Norvo::Test::BridgeLogCapture log;
    const struct {
        const char* name;
        std::vector<char> payload;
        Render::DrawRequest draw;
        int32_t status;
        int calls;
    } cases[] = {
        {"drawn", request(), &drawn, VRPC::RenderOk, 1},
        {"not a request: the drawing is not asked", std::vector<char>(12, 0), &drawn, VRPC::RenderRefused, 0},
        {"the drawing reports a failure", request(), &notDrawn, VRPC::RenderFailed, 1},
        {"the drawing throws an error", request(), &throwsError, VRPC::RenderFailed, 1},
        {"an allocation fails", request(), &throwsBadAlloc, VRPC::RenderOutOfMemory, 1},
        {"the drawing throws something else", request(), &throwsOther, VRPC::RenderFailed, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        drawCalls = 0;
        // The progress pointer is null, since none of these drawings reports progress.
        const RenderReply reply = Render::replyTo(c.payload, c.draw, nullptr);
        EXPECT_EQ(drawCalls, c.calls);
        EXPECT_EQ(reply.status(), c.status);
        // A reply without pixels is only the 8-byte head. A drawn one adds the frame's bytes: 8 +
        // 3 × 2 × 4 = 32.
        EXPECT_EQ(reply.size(), c.status == VRPC::RenderOk ? 8u + 3 * 2 * 4 : 8u);
    }
    // Both the runtime_error's text and the bad_alloc case must reach the bridge log, under the
    // renderer's prefix.
    EXPECT_NE(log.text().find("vrpc_renderer() : engine fault"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("vrpc_renderer() : out of memory"), std::string::npos) << log.text();
}

} // namespace
