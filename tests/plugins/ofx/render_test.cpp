// Frames through the plug-in and the fake classic application, whose drawing
// is known: every colour channel times Gain / 100 (limited to 255), alpha
// kept. The expected pixels follow from the conversion rules: 16-bit v
// becomes (v × 255 + 32768) / 65535 and back (v × 65535 + 128) / 255; float
// v becomes the integer part of v × 255 + 0.5 (clamped) and back v / 255.

#include "tests/plugins/ofx/ofx_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace Norvo::OfxTest;
using namespace Norvo::OFX::Api;

namespace {

// Converts a channel value stored at the image's depth into the 8-bit value the fake draws with.
// For example, 16-bit 257 gives (257 × 255 + 32768) / 65535 = 1, and float 0.5 gives the integer
// part of 128.0, which is 128.
int toByte(const TestImage& t, double v)
{
    switch (t.channelBytes()) {
    case 1: return static_cast<int>(v);
    case 2: return static_cast<int>((static_cast<uint32_t>(v) * 255u + 32768u) / 65535u);
    default: {
        const float f = static_cast<float>(v);
        // A NaN fails this comparison, so NaN is treated like zero and negative values and becomes
        // 0.
        if (!(f > 0))
            return 0;
        // Infinity and anything above 1 become 255 before the multiply, so the cast never sees a
        // value out of range.
        return f >= 1 ? 255 : static_cast<int>(f * 255.0f + 0.5f);
    }
    }
}

// Turns the fake's 8-bit result back into the output's depth, with the rounding the expected
// pixels assume. For example, 16-bit 128 gives (128 × 65535 + 128) / 255 = 32896.
double fromByte(const TestImage& t, int b)
{
    switch (t.channelBytes()) {
    case 1: return b;
    case 2: return (b * 65535u + 128u) / 255u;
    default: return static_cast<float>(b) / 255.0f;
    }
}

// Scales a 0–255 value into the image's full range: 255 × 257 = 65535 for 16-bit, and 255 / 255 =
// 1.0 for float.
double scaleOf(const TestImage& t) { return t.channelBytes() == 1 ? 1 : t.channelBytes() == 2 ? 257 : 1 / 255.0; }

// Each channel gets a byte value that depends on x, y, channel and seed. For example, x = −20, y =
// −10, c = 0, seed 0 gives (30 × 7 + 40 × 13) % 256 = 218. The +50 keeps the operands of %
// non-negative for bounds down to −50.
void fillPattern(TestImage& t, int seed)
{
    for (int y = t.bounds.y1; y < t.bounds.y2; ++y)
        for (int x = t.bounds.x1; x < t.bounds.x2; ++x)
            for (int c = 0; c < t.channels(); ++c)
                t.set(x, y, c, ((x + 50) * 7 + (y + 50) * 13 + c * 59 + seed) % 256 * scaleOf(t));
}

void fillConstant(TestImage& t, double value)
{
    for (int y = t.bounds.y1; y < t.bounds.y2; ++y)
        for (int x = t.bounds.x1; x < t.bounds.x2; ++x)
            for (int c = 0; c < t.channels(); ++c)
                t.set(x, y, c, value);
}

// Checks `out` against the fake's drawing of `in` inside `window` and the
// untouched `previous` value outside it.
void expectDrawn(const TestImage& inImage, const TestImage& outImage, OfxRectI window, double gain, double previous)
{
    TestImage& in = const_cast<TestImage&>(inImage);
    TestImage& out = const_cast<TestImage&>(outImage);
    int wrong = 0;
    // Stops after five wrong channels so that one broken render does not flood the output.
    for (int y = out.bounds.y1; y < out.bounds.y2 && wrong < 5; ++y) {
        for (int x = out.bounds.x1; x < out.bounds.x2 && wrong < 5; ++x) {
            // "drawn" means inside the render window. "covered" means the source has a pixel
            // there; outside the source the fake sees transparent black.
            const bool drawn = x >= window.x1 && x < window.x2 && y >= window.y1 && y < window.y2;
            const bool covered = x >= in.bounds.x1 && x < in.bounds.x2 && y >= in.bounds.y1 && y < in.bounds.y2;
            for (int c = 0; c < out.channels(); ++c) {
                double expected = previous;
                if (drawn) {
                    int b = 0;
                    // Colour is scaled by gain in float and limited to 255. With gain 150, a byte
                    // of 218 gives 327, which is limited to 255, and a byte of 100 gives 150.
                    if (c < 3 && covered)
                        b = std::min(255, static_cast<int>(toByte(in, in.get(x, y, c)) * static_cast<float>(gain) / 100.0f));
                    else if (c == 3)
                        b = covered ? (in.alpha ? toByte(in, in.get(x, y, 3)) : 255) : 0;
                    // Comparing in the output's depth, within 1e-6, expects exact agreement with
                    // the conversion rules.
                    expected = fromByte(out, b);
                }
                if (std::fabs(out.get(x, y, c) - expected) > 1e-6) {
                    ADD_FAILURE() << "pixel " << x << "," << y << " channel " << c << ": " << out.get(x, y, c)
                                  << " instead of " << expected;
                    ++wrong;
                }
            }
        }
    }
    EXPECT_TRUE(in.guardsIntact());
    EXPECT_TRUE(out.guardsIntact());
}

class OfxRender : public ::testing::Test {
protected:
    void SetUp() override { startEffect(host_); }
    void setGain(double gain)
    {
        // An ASSERT here returns only from this helper, so a failed edit does not stop the test
        // that called it.
        host_.param(kGain)->value[0] = gain;
        ASSERT_EQ(host_.userEdit(kGain), StatOK);
    }
    TestHost host_;
};

TEST_F(OfxRender, EveryDepthAndLayout)
{
    // A gain above 100 makes bright source channels reach the 255 limit.
    setGain(150);
    for (const char* depth : {BitDepthByte, BitDepthShort, BitDepthFloat}) {
        for (bool alpha : {false, true}) {
            // Layout 0 uses the images as made, layout 1 passes 20 as the padding argument, and
            // layout 2 flips the rows.
            for (int layout = 0; layout < 3; ++layout) {
                const int pad = layout == 1 ? 20 : 0;
                const bool flipped = layout == 2;
                SCOPED_TRACE(std::string(depth) + (alpha ? " RGBA" : " RGB") + " layout " + std::to_string(layout));
                const OfxRectI bounds{-20, -10, 17, 12};
                TestImage in = TestImage::make(depth, alpha, bounds, pad, flipped);
                // The output takes the opposite alpha and row order from the input, so every
                // render crosses layouts.
                TestImage out = TestImage::make(depth, !alpha, bounds, pad, !flipped); // the other layout
                fillPattern(in, layout);
                // A known value of 9, at the output's depth, shows which pixels the render left
                // alone.
                fillConstant(out, 9 * scaleOf(out));
                // The window lies strictly inside the bounds on every side, so untouched pixels
                // are checked on all four edges.
                const OfxRectI window{-15, -7, 11, 9};
                ASSERT_EQ(host_.render(3.7, window, in, out), StatOK);
                expectDrawn(in, out, window, 150, 9 * scaleOf(out));
            }
        }
    }
    // Every image fetched during the 18 renders must have been given back.
    EXPECT_EQ(host_.imagesHeld(), 0);
}

TEST_F(OfxRender, FloatValuesOutsideTheRangeAreClamped)
{
    TestImage in = TestImage::make(BitDepthFloat, true, {0, 0, 4, 1});
    TestImage out = TestImage::make(BitDepthFloat, true, {0, 0, 4, 1});
    // Pixel x, channel c takes value (x + c) % 4, so each of NaN, infinity, 1.2 and −0.1 reaches
    // every channel, alpha included.
    const float values[4] = {std::nanf(""), INFINITY, 1.2f, -0.1f};
    for (int x = 0; x < 4; ++x)
        for (int c = 0; c < 4; ++c)
            in.set(x, 0, c, values[(x + c) % 4]);
    ASSERT_EQ(host_.render(0, {0, 0, 4, 1}, in, out), StatOK);
    // NaN → 0, infinity → 1, 1.2 → 1, −0.1 → 0, following toByte's clamping and then b / 255.
    const double expected[4] = {0, 1, 1, 0};
    for (int x = 0; x < 4; ++x)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(out.get(x, 0, c), expected[(x + c) % 4]) << x << "," << c;
}

TEST_F(OfxRender, WindowIsClippedToTheImages)
{
    // The images overlap only over [2, 8) in both directions.
    TestImage in = TestImage::make(BitDepthByte, true, {2, 2, 10, 10});
    TestImage out = TestImage::make(BitDepthByte, true, {0, 0, 8, 8});
    fillPattern(in, 1);
    fillConstant(out, 9);
    // Larger than both: only the output's pixels are drawn; where the source
    // has none the frame holds transparent black.
    ASSERT_EQ(host_.render(0, {-5, -5, 20, 20}, in, out), StatOK);
    // The drawn area is the output's whole bounds. Its columns and rows below 2 lie outside the
    // source, so they must be all zero.
    expectDrawn(in, out, {0, 0, 8, 8}, 100, 9);
    // Entirely outside the output: nothing to draw.
    TestImage untouched = TestImage::make(BitDepthByte, true, {0, 0, 8, 8});
    fillConstant(untouched, 9);
    ASSERT_EQ(host_.render(0, {30, 30, 40, 40}, in, untouched), StatOK);
    // An empty window means every pixel must still be 9.
    expectDrawn(in, untouched, {0, 0, 0, 0}, 100, 9);
    EXPECT_EQ(host_.imagesHeld(), 0);
}

TEST_F(OfxRender, AFrameTooBigForTheBridgeIsRefused)
{
    // 6200 × 6200 × 4 bytes do not fit a pump. The pixels are never read, so
    // the image only pretends to be that big (a read would be caught).
    TestImage small = TestImage::make(BitDepthByte, true, {0, 0, 1, 1});
    TestImage big = small;
    // The bounds ask for 6200 × 6200 × 4 = 153,760,000 bytes.
    big.bounds = {0, 0, 6200, 6200};
    big.rowBytes = 6200 * 4;
    TestImage bigOut = big;
    EXPECT_EQ(host_.render(0, {0, 0, 6200, 6200}, big, bigOut), StatFailed);
    EXPECT_EQ(host_.imagesHeld(), 0);
}

TEST_F(OfxRender, ImagesTheEffectCannotAddressFail)
{
    TestImage in = TestImage::make(BitDepthByte, true, {0, 0, 4, 4});
    TestImage out = TestImage::make(BitDepthByte, true, {0, 0, 4, 4});
    fillConstant(out, 9);
    TestImage shortRows = in;
    // Rows are 15 bytes, one short of the 16 that 4 RGBA byte pixels need.
    shortRows.rowBytes = 4 * 4 - 1;
    EXPECT_EQ(host_.render(0, {0, 0, 4, 4}, shortRows, out), StatFailed);
    TestImage halfFloat = in;
    halfFloat.depth = "OfxBitDepthHalf";
    EXPECT_EQ(host_.render(0, {0, 0, 4, 4}, halfFloat, out), StatFailed);
    // Neither refused render may have touched the output.
    expectDrawn(in, out, {0, 0, 0, 0}, 100, 9);
    EXPECT_EQ(host_.imagesHeld(), 0);
}

TEST_F(OfxRender, ConcurrentRendersGetTheirOwnFrames)
{
    setGain(80);
    constexpr int kThreads = 8;
    constexpr int kFrames = 3;
    std::vector<std::thread> threads;
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const char* depths[] = {BitDepthByte, BitDepthShort, BitDepthFloat};
            for (int f = 0; f < kFrames; ++f) {
                // Bounds, depths, alpha, padding and row order all vary by thread and frame. For
                // example, t = 2, f = 1 gives bounds {−2, −1, 46, 31} and a flipped byte RGBA
                // input with padding argument 8, written into a float RGB output.
                const OfxRectI bounds{-t, -f, 40 + 3 * t, 30 + f};
                TestImage in = TestImage::make(depths[(t + f) % 3], t % 2 == 0, bounds, 4 * (t % 3), f % 2 == 1);
                TestImage out = TestImage::make(depths[t % 3], f % 2 == 0, bounds);
                fillPattern(in, t * 10 + f);
                if (host_.render(f, bounds, in, out) != StatOK) {
                    // Each thread counts only in its own slot of failures, so no lock is needed.
                    ++failures[t];
                    continue;
                }
                // The window equals the bounds, so no pixel can hold the "previous" value; 0 is
                // passed only to fill that argument.
                expectDrawn(in, out, bounds, 80, 0);
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
    EXPECT_EQ(host_.imagesHeld(), 0);
}

// An exception out of the host's own code inside an action (a callback that
// throws) becomes the action's status by its kind; the images fetched so far
// are given back, and the plug-in goes on working.
TEST(OfxExceptions, BecomeTheActionsStatusByKind)
{
    std::function<void()> thrower;
    HostOptions options;
    options.onImageFetch = [&thrower](const std::string& clip) {
        if (thrower && clip == SourceClip)
            thrower(); // the output image is held by then
    };
    TestHost host(options);
    startEffect(host);
    struct Case {
        const char* what;
        std::function<void()> toThrow;
        OfxStatus status;
        std::vector<std::string> told; // to the user, through the host
    };
    // A bad_alloc maps to StatErrMemory with a message, an int is returned as the status itself,
    // and a standard exception maps to StatErrUnknown with its what() text. Anything else maps to
    // StatErrUnknown with nothing said.
    const Case cases[] = {
        {"no memory", [] { throw std::bad_alloc(); }, StatErrMemory, {"not enough memory"}},
        {"a number", [] { throw 42; }, 42, {}},
        {"a standard exception", [] { throw std::runtime_error("the host's cache failed"); }, StatErrUnknown,
         {"the host's cache failed"}},
        {"anything else", [] { throw 2.5; }, StatErrUnknown, {}},
    };
    const OfxRectI bounds{0, 0, 8, 4};
    TestImage in = TestImage::make(BitDepthByte, true, bounds);
    TestImage out = TestImage::make(BitDepthByte, true, bounds);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the messages added by this case's render are compared.
        const std::size_t before = host.messages().size();
        thrower = c.toThrow;
        EXPECT_EQ(host.render(0, bounds, in, out), c.status);
        // Cleared before the follow-up render, which must then succeed.
        thrower = nullptr;
        EXPECT_EQ(host.imagesHeld(), 0);
        std::vector<std::string> told;
        const auto messages = host.messages();
        for (std::size_t i = before; i < messages.size(); ++i)
            told.push_back(messages[i].text);
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(host.render(0, bounds, in, out), StatOK);
    }
}

} // namespace
