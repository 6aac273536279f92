// Colour smoothing, lightness and colour distance.

#include "engine/common/lightness.h"
#include "engine/common/transcate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Floats = std::vector<float>;

// A frame of four bytes per pixel with `rowBytes` per row; byte 0 is noise
// the filter must ignore.
struct Frame {
    // `bytes` holds `height` rows of `rowBytes` each. Any bytes past the 4 * width of a row are
    // padding.
    int width, height, rowBytes;
    Bytes bytes;
    // Every byte starts as 0xEE, so padding and pixels never set stay recognisable.
    Frame(int w, int h, int padding = 0)
        : width(w), height(h), rowBytes(4 * w + padding), bytes(std::size_t(rowBytes) * h, 0xEE)
    {
    }
    std::uint8_t* at(int x, int y) { return &bytes[std::size_t(y) * rowBytes + 4 * x]; }
    // Byte 0 gets x * 7 + y, a value that differs from pixel to pixel, so a filter that read it
    // would be caught. The colour goes in bytes 1..3 as r, g, b.
    void set(int x, int y, int r, int g, int b)
    {
        std::uint8_t* p = at(x, y);
        p[0] = std::uint8_t(x * 7 + y);
        p[1] = std::uint8_t(r);
        p[2] = std::uint8_t(g);
        p[3] = std::uint8_t(b);
    }
};

Floats transcate(Frame& f, int radius, int threshold, float divisor = 1.0f)
{
    const std::size_t n = std::size_t(f.width) * f.height;
    // The output holds three floats per pixel and starts at -1. The integer scratch is sized to
    // the same three values per pixel.
    Floats out(3 * n, -1.0f);
    std::vector<std::int32_t> scratch(3 * n);
    Norvo::FilterTranscate(radius, threshold, f.width, f.height, divisor, f.bytes.data(),
                           f.rowBytes, out.data(), scratch.data());
    return out;
}

// The three channels start at 100, 60 and 140 plus a random amount below `spread`. A spread of 116
// lets blue reach 255 at most. The same seed gives the same colours whatever the padding.
Frame randomFrame(int w, int h, int spread, unsigned seed, int padding = 0)
{
    std::mt19937 rng(seed);
    Frame f(w, h, padding);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            f.set(x, y, 100 + int(rng() % spread), 60 + int(rng() % spread),
                  140 + int(rng() % spread));
    return f;
}

// The two passes written out pixel by pixel.
Floats referenceTranscate(Frame& f, int radius, int threshold, float divisor)
{
    const int w = f.width, h = f.height;
    // A neighbour takes part when its squared colour distance plus 3 times its squared offset is
    // strictly below threshold squared. For threshold 40, a pixel two steps away must be under
    // 1600 - 12 = 1588.
    auto close = [&](const std::uint8_t* a, const std::uint8_t* b, int d) {
        const int dr = a[1] - b[1], dg = a[2] - b[2], db = a[3] - b[3];
        return dr * dr + dg * dg + db * db + 3 * d * d < threshold * threshold;
    };
    std::vector<int> rows(std::size_t(3) * w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int n = 0, s[3] = {0, 0, 0};
            for (int xx = std::max(0, x - radius); xx <= std::min(w - 1, x + radius); ++xx)
                if (close(f.at(xx, y), f.at(x, y), xx - x)) {
                    ++n;
                    for (int c = 0; c < 3; ++c)
                        s[c] += f.at(xx, y)[1 + c];
                }
            for (int c = 0; c < 3; ++c)
                rows[3 * (std::size_t(y) * w + x) + c] = (n + 2 * s[c]) / (2 * n);
        }
    Floats out(std::size_t(3) * w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Closeness down the column is still judged on the frame's own colours, but the sums
            // take the rounded row means. They are divided as floats by divisor * n with no
            // rounding.
            int n = 0, s[3] = {0, 0, 0};
            for (int yy = std::max(0, y - radius); yy <= std::min(h - 1, y + radius); ++yy)
                if (close(f.at(x, yy), f.at(x, y), yy - y)) {
                    ++n;
                    for (int c = 0; c < 3; ++c)
                        s[c] += rows[3 * (std::size_t(yy) * w + x) + c];
                }
            float* o = &out[3 * (std::size_t(y) * w + x)];
            // The output order is reversed: o[0] comes from byte 3, o[2] from byte 1.
            o[0] = float(s[2]) / (divisor * float(n));
            o[1] = float(s[1]) / (divisor * float(n));
            o[2] = float(s[0]) / (divisor * float(n));
        }
    return out;
}

TEST(Transcate, MatchesTheTwoPassesWrittenOut)
{
    struct Case {
        int w, h, radius, threshold, spread;
        float divisor;
    };
    // The cases include radius 20 on a 7 x 11 frame, a frame one pixel wide, and a divisor of 255.
    for (const Case c : {Case{13, 9, 3, 40, 60, 1.0f}, Case{20, 17, 6, 25, 30, 1.0f},
                         Case{7, 11, 20, 100, 90, 255.0f}, Case{1, 5, 2, 30, 20, 1.0f}}) {
        Frame f = randomFrame(c.w, c.h, c.spread, unsigned(c.w * 31 + c.radius));
        // The float vectors are compared exactly, so the filter must round its row pass and divide
        // its column pass just as the reference does.
        EXPECT_EQ(transcate(f, c.radius, c.threshold, c.divisor),
                  referenceTranscate(f, c.radius, c.threshold, c.divisor))
            << c.w << "x" << c.h << " radius " << c.radius << " threshold " << c.threshold;
    }
}

TEST(Transcate, UniformFrameGivesItsColourInBlueGreenRedOrder)
{
    // With threshold 10 a neighbour of the same colour needs 3d^2 < 100, so only offsets up to 5
    // take part. Radius 50 therefore averages at most 11 pixels per pass, and the colour must
    // still come back exactly.
    for (int radius : {0, 1, 4, 50}) {
        Frame f(16, 12);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x)
                f.set(x, y, 200, 100, 30);
        const Floats out = transcate(f, radius, 10);
        for (std::size_t i = 0; i < out.size(); i += 3) {
            ASSERT_EQ(out[i], 30.0f) << "radius " << radius;
            ASSERT_EQ(out[i + 1], 100.0f) << "radius " << radius;
            ASSERT_EQ(out[i + 2], 200.0f) << "radius " << radius;
        }
    }
}

TEST(Transcate, ThresholdOneKeepsEveryPixel)
{
    // Only the centre itself takes part; a threshold below 1 behaves alike.
    Frame f = randomFrame(23, 19, 256 - 140, 3);
    for (int threshold : {1, 0, -5}) {
        const Floats out = transcate(f, 5, threshold);
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                const float* o = &out[3 * (std::size_t(y) * f.width + x)];
                const std::uint8_t* p = f.at(x, y);
                ASSERT_EQ(o[0], float(p[3])) << "threshold " << threshold;
                ASSERT_EQ(o[1], float(p[2]));
                ASSERT_EQ(o[2], float(p[1]));
            }
    }
}

TEST(Transcate, NoBleedAcrossAColourStep)
{
    // Two flat regions whose colours are further apart than the threshold,
    // with a diagonal border: every pixel keeps its own region's colour.
    Frame f(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            if (x + y < 35)
                f.set(x, y, 200, 40, 40);
            else
                f.set(x, y, 40, 40, 200);
        }
    // The two colours differ by 160 in red and in blue, a squared distance of 51200 against 3600.
    // No pixel of the other region can take part, whatever its offset.
    const Floats out = transcate(f, 8, 60);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const float* o = &out[3 * (std::size_t(y) * 40 + x)];
            const std::uint8_t* p = f.at(x, y);
            ASSERT_EQ(o[0], float(p[3])) << x << "," << y;
            ASSERT_EQ(o[2], float(p[1])) << x << "," << y;
        }
}

TEST(Transcate, RowLengthAndByteZeroAreRespected)
{
    Frame packed = randomFrame(17, 13, 50, 5);
    // Both frames use seed 5, so they carry the same colours. They differ only in 12 padding bytes
    // per row and, after this loop, in byte 0.
    Frame padded = randomFrame(17, 13, 50, 5, 12);
    // The row padding holds 0xEE; byte 0 holds other values than in `packed`.
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 17; ++x)
            padded.at(x, y)[0] = std::uint8_t(255 - x);
    EXPECT_EQ(transcate(packed, 4, 35), transcate(padded, 4, 35));
}

// ---- lightness ------------------------------------------------------------------

TEST(Lightness, KnownColours)
{
    struct Case {
        float r, g, b, lightness;
    };
    // CIE L*/100 of sRGB colours.
    for (const Case c : {Case{0, 0, 0, 0.0f}, Case{1, 1, 1, 1.0f}, Case{0.5f, 0.5f, 0.5f, 0.53389f},
                         Case{1, 0, 0, 0.53233f}, Case{0, 1, 0, 0.87737f}, Case{0, 0, 1, 0.32303f},
                         // Dark enough for the linear parts of both curves.
                         Case{0.01f, 0.01f, 0.01f, 0.0069914f}})
        EXPECT_NEAR(Norvo::lightnessFromRgb(c.r, c.g, c.b), c.lightness, 2e-5f)
            << c.r << "," << c.g << "," << c.b;
}

TEST(ColourDistance, SquaredDistanceOfOnePixel)
{
    const Floats a = {0, 0, 0, 0.5f, 0.25f, 1.0f};
    const Floats b = {9, 9, 9, 0.0f, 0.75f, 0.5f};
    // Only the second triple of floats produces 0.5^2 * 3 = 0.75; the first triple, 0 against 9,
    // would add 243. The test therefore takes argument 1 as the index of the pixel compared.
    EXPECT_FLOAT_EQ(Norvo::colorDistance2(1, a.data(), b.data()), 0.25f + 0.25f + 0.25f);
    EXPECT_FLOAT_EQ(Norvo::colorDistance2(1, a.data(), a.data()), 0.0f);
}

} // namespace
