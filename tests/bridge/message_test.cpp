// Message names and the checks a render request passes before any pixel is read.

#include "bridge/message.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

using namespace Norvo::VRPC;

// Master-to-slave types are numbered from 0 and slave-to-master types from 257. The unnamed values
// 8, 256 and 263 sit just past each range, and -1 and INT_MAX fall outside both.
TEST(MessageNames, KnownTypesHaveTheirNamesOthersNone)
{
    struct Case {
        int32_t type;
        const char* name;
    };
    const Case cases[] = {
        {0, "Msg_None"},       {1, "M2S_Handshake"},   {5, "M2S_Render"},      {7, "M2S_UpdateUI"},
        {257, "S2M_Started"},  {260, "S2M_Rendered"},  {262, "S2M_ParamChanges"}, {8, ""},
        {256, ""},             {263, ""},              {-1, ""},               {INT_MAX, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(messageName(c.type), c.name) << c.type;
        // A type counts as known exactly when its name is non-empty.
        EXPECT_EQ(isKnownMessageType(c.type), *c.name != 0) << c.type;
    }
}

TEST(Payloads, StartedHoldsThePidInItsFirstFourOfEightBytes)
{
    // The payload is always eight bytes: the pid in the first four and zeros in the rest.
    const auto p = makeStartedPayload(0x01020304u);
    ASSERT_EQ(p.size(), 8u);
    EXPECT_EQ(readInt32(p.data()), 0x01020304);
    EXPECT_EQ(readInt32(p.data() + 4), 0);
}

TEST(Payloads, ParamChangedRoundTrip)
{
    const auto p = makeParamChanged(6, 1920, 1080, "param { id 1 value 2 }");
    // Twelve bytes for id, width and height, followed by the 22 text bytes with no terminator.
    ASSERT_EQ(p.size(), 12u + 22u);
    const auto r = parseParamChanged(p);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->id, 6);
    EXPECT_EQ(r->width, 1920);
    EXPECT_EQ(r->height, 1080);
    EXPECT_EQ(r->text, "param { id 1 value 2 }");
    // Anything shorter than the twelve-byte fixed part is refused.
    EXPECT_FALSE(parseParamChanged(std::vector<char>(11)));
}

namespace {

// The buffer size comes from the arguments, not from the header fields, so a test can build a
// request whose header disagrees with its length. Every byte after the copied header is 'p'.
std::vector<char> renderRequest(RenderHeader h, std::size_t text, std::size_t pixels)
{
    std::vector<char> p(kRenderHeaderSize + text + pixels, 'p');
    std::memcpy(p.data(), &h, sizeof h);
    return p;
}

RenderHeader header(int w, int h)
{
    // All other fields keep RenderHeader's defaults, which the valid-request test shows are
    // accepted.
    RenderHeader r;
    r.width = w;
    r.height = h;
    return r;
}

} // namespace

TEST(RenderRequest, ValidRequestPointsAtTextAndPixels)
{
    RenderHeader h = header(3, 2);
    h.textLength = 5;
    const auto p = renderRequest(h, 5, 3 * 2 * 4);
    const auto v = parseRenderRequest(p);
    ASSERT_TRUE(v);
    // Three pixels of four one-byte channels make 12 bytes a row.
    EXPECT_EQ(v->rowBytes, 12);
    EXPECT_EQ(v->text.size(), 5u);
    // The pixels begin after the header and the five text bytes. Since 45 = kRenderHeaderSize + 5,
    // the header is 40 bytes here.
    EXPECT_EQ(v->pixels, p.data() + 45);
    // Empty text: the pixels follow the header at once.
    const auto q = renderRequest(header(1, 1), 0, 4);
    EXPECT_EQ(parseRenderRequest(q)->pixels, q.data() + kRenderHeaderSize);
}

TEST(RenderRequest, MalformedRequestsAreRefused)
{
    struct Case {
        const char* what;
        RenderHeader header;
        std::size_t text;
        std::size_t pixels;
        std::size_t cut; // bytes taken off the end
    };
    // Returns a changed copy, so each case in the const table differs from a plain header by
    // exactly one field.
    auto with = [](RenderHeader h, auto change) { change(h); return h; };
    // Each case breaks one rule and otherwise supplies enough bytes. "no header" takes 30 of the
    // 40 header bytes away, and "one pixel byte short" leaves 63 of the 64 bytes a 4×4 frame
    // needs.
    const Case cases[] = {
        {"no header", header(1, 1), 0, 0, 30},
        {"negative text", with(header(1, 1), [](auto& h) { h.textLength = -1; }), 0, 4, 0},
        {"text past the end", with(header(1, 1), [](auto& h) { h.textLength = 100; }), 0, 4, 0},
        {"zero width", header(0, 1), 0, 4, 0},
        {"negative height", header(1, -1), 0, 4, 0},
        {"two bytes a channel", with(header(1, 1), [](auto& h) { h.bytesPerChannel = 2; }), 0, 8, 0},
        {"zero bytes a channel", with(header(1, 1), [](auto& h) { h.bytesPerChannel = 0; }), 0, 4, 0},
        {"zero scale", with(header(1, 1), [](auto& h) { h.scaleYDen = 0; }), 0, 4, 0},
        {"negative scale", with(header(1, 1), [](auto& h) { h.scaleXNum = -2; }), 0, 4, 0},
        {"one pixel byte short", header(4, 4), 0, 64, 1},
        {"rows overflow 64 bits", header(INT_MAX, INT_MAX), 0, 16, 0},
    };
    for (const auto& c : cases) {
        auto p = renderRequest(c.header, c.text, c.pixels);
        p.resize(p.size() - c.cut);
        std::string why;
        EXPECT_FALSE(parseRenderRequest(p, &why)) << c.what;
        // Every refusal fills in a reason.
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

// The request a render job receives owns the payload its view reads.
TEST(RenderRequest, CheckedOnceTheRequestKeepsItsPayloadAndToken)
{
    RenderHeader h = header(2, 3);
    h.textLength = 4;
    std::vector<char> payload = renderRequest(h, 4, 2 * 3 * 4);
    std::memcpy(payload.data() + kRenderHeaderSize, "a=1;", 4);
    payload.back() = 42;
    // The address is taken before the move so the view can be shown to point into the moved
    // storage.
    const char* buffer = payload.data();
    const auto request = RenderRequest::parse(77, std::move(payload));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->token(), 77u);
    EXPECT_EQ(request->view().header.width, 2);
    EXPECT_EQ(request->view().header.height, 3);
    EXPECT_EQ(request->view().text, "a=1;");
    EXPECT_EQ(request->view().pixels, buffer + kRenderHeaderSize + 4) << "the payload was not copied";
    // The last pixel byte, set to 42 above, is read back through the view.
    EXPECT_EQ(request->view().pixels[2 * 3 * 4 - 1], 42);

    std::string why;
    EXPECT_FALSE(RenderRequest::parse(78, renderRequest(header(0, 3), 0, 12), &why));
    // A zero-width frame is refused with this exact reason.
    EXPECT_EQ(why, "frame size not positive");
}

TEST(RenderReply, StatusNeedsEightBytes)
{
    const char px[4] = {1, 2, 3, 4};
    // A reply is four bytes of status, four zero bytes, then the pixels, which makes 12 bytes
    // here.
    const auto r = makeRenderReply(0, px, 4);
    ASSERT_EQ(r.size(), 12u);
    EXPECT_EQ(renderReplyStatus(r), 0);
    EXPECT_EQ(readInt32(r.data() + 4), 0);
    EXPECT_EQ(r[8], 1);
    // With fewer than eight bytes there is no status to read.
    EXPECT_FALSE(renderReplyStatus(std::vector<char>(7)));
}
