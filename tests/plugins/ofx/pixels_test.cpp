// Pixel conversion between host images and bridge rows.

#include "plugins/ofx/pixels.h"

#include "tests/plugins/ofx/host/test_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

using namespace Norvo::OFX;
using Norvo::OfxTest::TestImage;

namespace {

// Builds a HostImage over the TestImage's own storage, so conversions through the view read and
// write the TestImage directly and the view is only usable while that TestImage lives. The depth
// field is the channel size in bytes, not an OpenFX depth name; addressable() rejects 3.
HostImage viewOf(TestImage& t)
{
    HostImage h;
    h.data = t.data();
    h.rowBytes = t.rowBytes;
    h.bounds = t.bounds;
    h.depth = t.channelBytes();
    h.hasAlpha = t.alpha;
    return h;
}

TEST(OfxChannelConversion, TableOfValues)
{
    // Short to byte rounds rather than cuts off: 32768 is 127.5 bytes' worth and comes out as 128,
    // not 127.
    EXPECT_EQ(byteFromShort(65535), 255);
    EXPECT_EQ(byteFromShort(0), 0);
    EXPECT_EQ(byteFromShort(32768), 128);
    EXPECT_EQ(shortFromByte(255), 65535);
    EXPECT_EQ(shortFromByte(128), 32896); // (128 × 65535 + 128) / 255
    EXPECT_EQ(shortFromByte(0), 0);
    // 51 / 255 is 0.2 only to within float precision, hence EXPECT_FLOAT_EQ's ULP tolerance
    // instead of exact equality.
    EXPECT_FLOAT_EQ(floatFromByte(51), 0.2f);
}

TEST(OfxChannelConversion, FloatsAreClampedBeforeConversion)
{
    struct Case {
        float in;
        int out;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // 0.5 × 255 = 127.5 rounds up to 128. NaN goes to 0, and infinities and huge values land on
    // the ends like any other out-of-range value.
    const Case cases[] = {
        {1.2f, 255}, {-0.1f, 0}, {1.0f, 255}, {0.0f, 0}, {0.2f, 51}, {0.5f, 128},
        {std::nanf(""), 0}, {inf, 255}, {-inf, 0}, {1e30f, 255}, {-1e30f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(byteFromFloat(c.in), c.out) << c.in;
}

TEST(OfxHostToFrame, EightBitRgbRowsTopFirstWithOpaqueAlpha)
{
    // Four by two, 8-bit RGB with no alpha channel, so the 255 in the bridge's alpha byte can only
    // come from the conversion itself.
    TestImage t = TestImage::make(Api::BitDepthByte, false, {0, 0, 4, 2});
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 3; ++c)
                t.set(x, y, c, 10 * y + x + 100 * c);
    // The bridge frame is always four bytes a pixel, width 4 × height 2 × 4 bytes, whatever the
    // host image's depth or channel count.
    std::vector<unsigned char> frame(4 * 2 * 4);
    ASSERT_TRUE(hostToFrame(viewOf(t), {0, 0, 4, 2}, frame.data()));
    // Bridge row 0 is the host's upper row (y = 1).
    for (int r = 0; r < 2; ++r) {
        for (int x = 0; x < 4; ++x) {
            // Bridge pixels are laid out alpha first, then red, green and blue.
            const unsigned char* p = frame.data() + (r * 4 + x) * 4;
            // Host rows count upward from the bottom, so bridge row r is host row height − 1 − r:
            // r = 0 reads y = 1.
            const int y = 1 - r;
            EXPECT_EQ(p[0], 255);
            EXPECT_EQ(p[1], 10 * y + x);
            EXPECT_EQ(p[2], 10 * y + x + 100);
            EXPECT_EQ(p[3], 10 * y + x + 200);
        }
    }
}

// Every depth and layout: a window with a negative origin inside bounds
// that start below zero, padded rows, rows stored either way round. The
// round trip must give the source back, leave everything outside the window
// alone and never touch the guard bytes.
TEST(OfxHostToFrame, RoundTripInEveryDepthAndLayout)
{
    // Three depths, with or without alpha, padded or not, flipped or not: 24 layouts, each traced
    // by name.
    for (const char* depth : {Api::BitDepthByte, Api::BitDepthShort, Api::BitDepthFloat}) {
        for (bool alpha : {false, true}) {
            for (int pad : {0, 12}) {
                for (bool flipped : {false, true}) {
                    SCOPED_TRACE(std::string(depth) + (alpha ? " RGBA" : " RGB") + " pad " + std::to_string(pad) +
                                 (flipped ? " flipped" : ""));
                    // Eleven columns from −5 and seven rows from −3, so every coordinate sign is
                    // exercised.
                    const OfxRectI bounds{-5, -3, 6, 4};
                    TestImage src = TestImage::make(depth, alpha, bounds, pad, flipped);
                    TestImage dst = TestImage::make(depth, alpha, bounds, pad, flipped);
                    // Scales the byte pattern into each depth so the round trip is exact: a short
                    // holds byte × 257 (255 becomes 65535), and a float holds byte / 255.
                    const double scale = src.channelBytes() == 1 ? 1 : src.channelBytes() == 2 ? 257 : 1 / 255.0;
                    for (int y = bounds.y1; y < bounds.y2; ++y)
                        for (int x = bounds.x1; x < bounds.x2; ++x)
                            for (int c = 0; c < src.channels(); ++c) {
                                // The pattern stays below 256 before scaling. The destination
                                // starts at 7 everywhere, so a pixel written outside the window
                                // shows up as a value other than 7.
                                src.set(x, y, c, ((x + 7) * 13 + (y + 5) * 29 + c * 71) % 256 * scale);
                                dst.set(x, y, c, 7 * scale);
                            }
                    // Seven columns by four rows, which is why the frame holds 7 × 4 × 4 bytes.
                    const OfxRectI window{-4, -2, 3, 2};
                    std::vector<unsigned char> frame(7 * 4 * 4);
                    ASSERT_TRUE(hostToFrame(viewOf(src), window, frame.data()));
                    ASSERT_TRUE(frameToHost(viewOf(dst), window, frame.data()));
                    for (int y = bounds.y1; y < bounds.y2; ++y) {
                        for (int x = bounds.x1; x < bounds.x2; ++x) {
                            const bool inside = x >= window.x1 && x < window.x2 && y >= window.y1 && y < window.y2;
                            for (int c = 0; c < dst.channels(); ++c) {
                                const double expected = inside ? src.get(x, y, c) : 7 * scale;
                                // The 1e-6 tolerance only absorbs the float depth's rounding of
                                // byte / 255.
                                EXPECT_NEAR(dst.get(x, y, c), expected, 1e-6) << x << "," << y << " c" << c;
                            }
                        }
                    }
                    EXPECT_TRUE(src.guardsIntact());
                    EXPECT_TRUE(dst.guardsIntact());
                }
            }
        }
    }
}

// A frame wide and tall enough to be converted in bands of rows, in blocks
// of pixels with a few left over at each row's end: every channel converts
// as the channel functions convert it, values out of range included.
TEST(OfxHostToFrame, EveryPixelOfALargeFrameConvertsAsItsChannelDoes)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float specials[] = {std::nanf(""), inf, -inf, -0.1f, 1.2f, 0.5f, 1.0f, 0.0f, -0.0f, 0.2f, 127.5f / 255};
    // A linear congruential generator with a fixed seed, so a failing pixel recurs on every run;
    // the shift drops its weakest low bits.
    uint32_t noise = 12345;
    const auto next = [&noise] { return (noise = noise * 1664525u + 1013904223u) >> 8; };
    // An odd width of 301 leaves pixels over at each row's end for any even block width the
    // conversion may use.
    const OfxRectI bounds{0, 0, 301, 300};
    for (const char* depth : {Api::BitDepthByte, Api::BitDepthShort, Api::BitDepthFloat}) {
        for (bool alpha : {false, true}) {
            SCOPED_TRACE(std::string(depth) + (alpha ? " RGBA" : " RGB"));
            TestImage src = TestImage::make(depth, alpha, bounds, 8);
            TestImage dst = TestImage::make(depth, alpha, bounds, 8);
            for (int y = 0; y < 300; ++y)
                for (int x = 0; x < 301; ++x)
                    for (int c = 0; c < src.channels(); ++c) {
                        const uint32_t n = next();
                        // Bytes and shorts take any value of their range. For floats, one value in
                        // four is a special (NaN, infinities, −0, out of range or exactly
                        // halfway), and the rest spread from −0.5 to 1.499, partly outside [0, 1].
                        const double v = src.channelBytes() == 1   ? n % 256
                                         : src.channelBytes() == 2 ? n % 65536
                                         : n % 4 == 0              ? specials[n / 4 % std::size(specials)]
                                                                   : (n % 2000) / 1000.0 - 0.5;
                        src.set(x, y, c, v);
                    }
            // The expected bridge byte comes from the one-value channel functions, so the bulk
            // conversion is checked against them rather than against a second formula.
            const auto toBridge = [&src](double v) {
                switch (src.channelBytes()) {
                case 1: return static_cast<int>(v);
                case 2: return static_cast<int>(byteFromShort(static_cast<uint16_t>(v)));
                default: return static_cast<int>(byteFromFloat(static_cast<float>(v)));
                }
            };
            std::vector<unsigned char> frame(301 * 300 * 4);
            ASSERT_TRUE(hostToFrame(viewOf(src), bounds, frame.data()));
            int wrong = 0;
            // The count of wrong values stops the report at five, so one systematic error does not
            // print ninety thousand failures.
            for (int r = 0; r < 300 && wrong < 5; ++r) {
                for (int x = 0; x < 301 && wrong < 5; ++x) {
                    const unsigned char* p = frame.data() + (r * 301 + x) * 4;
                    const int y = 299 - r;
                    // Without an alpha channel the bridge's first byte must be the opaque 255.
                    const int expected[4] = {alpha ? toBridge(src.get(x, y, 3)) : 255, toBridge(src.get(x, y, 0)),
                                             toBridge(src.get(x, y, 1)), toBridge(src.get(x, y, 2))};
                    for (int k = 0; k < 4; ++k)
                        if (p[k] != expected[k]) {
                            ADD_FAILURE() << "pixel " << x << "," << y << " byte " << k << ": " << int(p[k])
                                          << " instead of " << expected[k];
                            ++wrong;
                        }
                }
            }

            // Random bytes in every position, alpha byte included, so frameToHost meets each byte
            // value somewhere.
            for (unsigned char& b : frame)
                b = static_cast<unsigned char>(next());
            ASSERT_TRUE(frameToHost(viewOf(dst), bounds, frame.data()));
            const auto fromBridge = [&dst](unsigned char b) {
                switch (dst.channelBytes()) {
                case 1: return double(b);
                case 2: return double(shortFromByte(b));
                default: return double(floatFromByte(b));
                }
            };
            for (int r = 0; r < 300 && wrong < 5; ++r) {
                for (int x = 0; x < 301 && wrong < 5; ++x) {
                    const unsigned char* p = frame.data() + (r * 301 + x) * 4;
                    const int y = 299 - r;
                    for (int c = 0; c < dst.channels(); ++c) {
                        // Host channel 3 (alpha) reads bridge byte 0, and channels 0 to 2 read
                        // bytes 1 to 3. An RGB destination simply drops byte 0.
                        const double expected = fromBridge(p[c == 3 ? 0 : c + 1]);
                        // The comparison is exact, since both sides come from the same channel
                        // functions.
                        if (dst.get(x, y, c) != expected) {
                            ADD_FAILURE() << "pixel " << x << "," << y << " channel " << c << ": " << dst.get(x, y, c)
                                          << " instead of " << expected;
                            ++wrong;
                        }
                    }
                }
            }
            EXPECT_TRUE(src.guardsIntact());
            EXPECT_TRUE(dst.guardsIntact());
        }
    }
}

TEST(OfxHostToFrame, PixelsOutsideTheSourceAreTransparentBlack)
{
    TestImage src = TestImage::make(Api::BitDepthByte, true, {0, 0, 2, 2});
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            for (int c = 0; c < 4; ++c)
                src.set(x, y, c, 200);
    // Every byte is preset to 99, so an unwritten one would neither read 200 nor 0.
    std::vector<unsigned char> frame(4 * 4 * 4, 99);
    // A 4 × 4 window one pixel wider than the 2 × 2 source on each side. Outside the source all
    // four bytes, alpha included, must be 0. The source is uniform, so the row flip cannot be seen
    // here.
    ASSERT_TRUE(hostToFrame(viewOf(src), {-1, -1, 3, 3}, frame.data()));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const bool inside = r >= 1 && r <= 2 && c >= 1 && c <= 2;
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(frame[(r * 4 + c) * 4 + k], inside ? 200 : 0) << r << "," << c;
        }
    EXPECT_TRUE(src.guardsIntact());
}

TEST(OfxFrameToHost, RefusesAWindowOutsideTheOutput)
{
    TestImage dst = TestImage::make(Api::BitDepthByte, true, {0, 0, 2, 2});
    std::vector<unsigned char> frame(3 * 3 * 4);
    // A 3 × 3 window reaching past the 2 × 2 output is refused with false, and the guard bytes
    // stay as they were.
    EXPECT_FALSE(frameToHost(viewOf(dst), {0, 0, 3, 3}, frame.data()));
    EXPECT_TRUE(dst.guardsIntact());
}

TEST(OfxHostImage, AddressableOnlyWithSaneRows)
{
    TestImage t = TestImage::make(Api::BitDepthShort, true, {0, 0, 4, 3});
    HostImage h = viewOf(t);
    EXPECT_TRUE(addressable(h));
    // A negative stride (rows running downward in memory) is still addressable.
    h.rowBytes = -h.rowBytes;
    EXPECT_TRUE(addressable(h));
    // A row of 4 pixels × 4 channels × 2 bytes is 32 bytes, so a stride of 31 cannot hold it.
    h.rowBytes = 4 * 4 * 2 - 1; // shorter than a row of pixels
    EXPECT_FALSE(addressable(h));
    h = viewOf(t);
    h.data = nullptr;
    EXPECT_FALSE(addressable(h));
    h = viewOf(t);
    h.depth = 3;
    EXPECT_FALSE(addressable(h));
    // Half floats have no code: 0 marks a depth the conversion does not handle.
    EXPECT_EQ(depthCode("OfxBitDepthHalf"), 0);
}

} // namespace
