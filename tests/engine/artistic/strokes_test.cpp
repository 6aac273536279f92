// The stroke helpers: the taper, the dab and the bounds of an edge trace.

#include "engine/artistic/strokes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using namespace Norvo::Detail;

// The cases trace a trapezoid: taper rises as 4e to 1 at e = 0.25, holds at 1 up to 0.75, then
// falls as 4(1 − e), so 0.875 gives 0.5 and 1.25 gives 4 × (−0.25) = −1.
TEST(Taper, RisesHoldsAndFalls)
{
    struct Case {
        float e, taper;
    } const cases[] = {
        {0.0f, 0.0f},  {0.125f, 0.5f}, {0.25f, 1.0f},    {0.5f, 1.0f},
        {0.75f, 1.0f}, {0.875f, 0.5f}, {1.0f, 0.0f},     {1.25f, -1.0f}, // past the end it goes negative
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(taper(c.e), c.taper) << c.e;
    // EXPECT_EQ rather than EXPECT_FLOAT_EQ, so a NaN position along the stroke must give exactly
    // 1.
    EXPECT_EQ(taper(std::numeric_limits<float>::quiet_NaN()), 1.0f) << "a one-point stroke";
}

// A canvas of w x h float triples, all 1 (white).
struct Canvas {
    // Canvas size in pixels; v holds three floats per pixel, rows packed one after another.
    int w, h;
    std::vector<float> v;
    Canvas(int width, int height) : w(width), h(height), v(std::size_t(width) * height * 3, 1.0f) {}
    float* data() { return v.data(); }
    // Offset 3 × (y × w + x), widened to size_t before the multiplication.
    const float* at(int x, int y) const { return v.data() + 3 * (std::size_t(y) * w + x); }
    // Counts pixels, not channels: a pixel with any channel moved from 1 counts once.
    int touched() const
    {
        int n = 0;
        for (std::size_t i = 0; i < v.size(); i += 3)
            n += v[i] != 1.0f || v[i + 1] != 1.0f || v[i + 2] != 1.0f;
        return n;
    }
};

TEST(Dab, CentreTakesTheColourByOpacityAndDarkness)
{
    Canvas c(11, 11);
    // Luma weights index 2 by 0.299: 0.299 × 0.6 + 0.587 × 0.4 + 0.114 × 0.2 = 0.437, so k = 0.563
    // × 0.5 ≈ 0.2815.
    const float colour[3] = {0.2f, 0.4f, 0.6f}; // blue, green, red
    drawDab(c.w, c.h, colour, c.data(), 5.0f, 5.0f, 0.5f, 2.0f);
    const float luma = 0.299f * 0.6f + 0.587f * 0.4f + 0.114f * 0.2f;
    const float k = (1.0f - luma) * 0.5f; // the weight at the centre
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(c.at(5, 5)[i], colour[i] * k + 1.0f * (1.0f - k));
    // Radius 2 x (2 - luma) reaches 3 pixels out along the axes, not 4.
    EXPECT_NE(c.at(8, 5)[0], 1.0f);
    // Reach is 2 × (2 − 0.437) ≈ 3.13, so pixel 8 (3 out) is touched and pixel 9 (4 out) is not.
    EXPECT_EQ(c.at(9, 5)[0], 1.0f);
    // The weight falls toward the rim.
    EXPECT_LT(c.at(5, 5)[0], c.at(6, 5)[0]);
    EXPECT_LT(c.at(6, 5)[0], c.at(7, 5)[0]);
}

TEST(Dab, DarkerColoursMakeLargerDabs)
{
    // By the formulas above, black reaches 3 × 2 = 6 with centre weight 1, and grey reaches 3 ×
    // 1.5 = 4.5 with centre weight 0.5.
    const float black[3] = {0, 0, 0}, grey[3] = {0.5f, 0.5f, 0.5f};
    Canvas a(21, 21), b(21, 21);
    drawDab(a.w, a.h, black, a.data(), 10.0f, 10.0f, 1.0f, 3.0f);
    drawDab(b.w, b.h, grey, b.data(), 10.0f, 10.0f, 1.0f, 3.0f);
    EXPECT_GT(a.touched(), b.touched());
    EXPECT_LT(a.at(10, 10)[0], b.at(10, 10)[0]) << "and more opaque";
}

TEST(Dab, DrawsNothing)
{
    // White has luma 1, so its weight (1 − luma) × opacity is 0 even at full opacity.
    const float white[3] = {1, 1, 1}, black[3] = {0, 0, 0};
    struct Case {
        const char* name;
        const float* colour;
        float x, y, opacity, radius;
    } const cases[] = {
        {"white", white, 5, 5, 1, 3},
        {"radius 0", black, 5, 5, 1, 0},
        {"negative radius", black, 5, 5, 1, -2},
        {"not-a-number radius", black, 5, 5, 1, std::numeric_limits<float>::quiet_NaN()},
        {"opacity 0", black, 5, 5, 0, 3},
        {"left of the canvas", black, -20, 5, 1, 3},
        {"below the canvas", black, 5, 40, 1, 3},
        {"far away", black, 1e30f, -1e30f, 1, 3},
    };
    // Each case gets a fresh white canvas, so a stray touch in one case cannot hide in another.
    for (const auto& c : cases) {
        Canvas canvas(11, 11);
        drawDab(canvas.w, canvas.h, c.colour, canvas.data(), c.x, c.y, c.opacity, c.radius);
        EXPECT_EQ(canvas.touched(), 0) << c.name;
    }
}

TEST(Dab, ClippedAtTheBorder)
{
    const float black[3] = {0, 0, 0};
    Canvas c(4, 3);
    // Black doubles the radius to 100 from the corner (0, 0), far past the opposite corner (3, 2),
    // so all 4 × 3 pixels are touched.
    drawDab(c.w, c.h, black, c.data(), 0.0f, 0.0f, 1.0f, 50.0f);
    EXPECT_EQ(c.touched(), 12) << "a dab larger than the canvas covers all of it";
}

// An image whose lightness rises along x everywhere: the contour runs along y.
struct Ramp {
    int w, h;
    // Flat grey colour, gx 1 and gy 0 everywhere: the gradient points along x, so the trace walks
    // along y.
    std::vector<float> image, gx, gy;
    Ramp(int width, int height)
        : w(width), h(height), image(std::size_t(width) * height * 3, 0.5f),
          gx(std::size_t(width) * height, 1.0f), gy(std::size_t(width) * height, 0.0f)
    {
    }
};

TEST(EdgeTrace, FollowsTheContourAndStopsAtTheBorder)
{
    Ramp r(20, 30);
    std::vector<PointF> points(100);
    points[0] = {10, 15};
    int count = 1;
    // Direction +1 walks toward larger y, one pixel per step at step length 1.0.
    traceEdgeStroke(r.w, r.h, 10, 15, +1, count, 1.0f, 0.01f, 1000.0f, 0.02f, points.data(),
                    int(points.size()), r.image.data(), r.gx.data(), r.gy.data());
    ASSERT_GT(count, 10);
    for (int i = 1; i < count; ++i) {
        EXPECT_NEAR(points[i].x, 10.0f, 1e-4) << i;
        EXPECT_NEAR(std::fabs(points[i].y - 15.0f), float(i), 1e-3) << i;
    }
    // Points at y = 15 up to 29, the last row of a 30-row image: 15 points.
    EXPECT_EQ(count, 15) << "one step at a time until the border";
}

TEST(EdgeTrace, BoundedByItsBufferAndItsLength)
{
    Ramp r(200, 200);
    std::vector<PointF> points(8);
    points[0] = {100, 100};
    int count = 1;
    traceEdgeStroke(r.w, r.h, 100, 100, -1, count, 1.0f, 0.01f, 1000.0f, 0.02f, points.data(), 5,
                    r.image.data(), r.gx.data(), r.gy.data());
    // The capacity argument, 5, bounds the trace even though the vector holds 8.
    EXPECT_EQ(count, 5) << "never more points than the buffer holds";

    count = 1;
    traceEdgeStroke(r.w, r.h, 100, 100, -1, count, 1.0f, 0.01f, 0.0f, 0.02f, points.data(), 8,
                    r.image.data(), r.gx.data(), r.gy.data());
    // The first step is taken before the length is checked, so count goes from 1 to 2.
    EXPECT_EQ(count, 2) << "a length limit of 0 still takes the first step";

    count = 1;
    traceEdgeStroke(r.w, r.h, 100, 100, -1, count, 1.0f, 0.01f, 3.5f, 0.02f, points.data(), 8,
                    r.image.data(), r.gx.data(), r.gy.data());
    // Steps start at walked lengths 0, 1, 2 and 3, all below 3.5; four steps after the first point
    // give count 5.
    EXPECT_EQ(count, 5) << "steps while the walked length is below the limit";
}

TEST(EdgeTrace, StopsAtAColourOutsideTheTolerance)
{
    Ramp r(20, 30);
    for (int x = 0; x < r.w; ++x) // a red row at y = 20
        r.image[3 * (20 * std::size_t(r.w) + x) + 2] = 1.0f;
    std::vector<PointF> points(100);
    points[0] = {10, 15};
    int count = 1;
    traceEdgeStroke(r.w, r.h, 10, 15, +1, count, 1.0f, 0.01f, 1000.0f, 0.02f, points.data(), 100,
                    r.image.data(), r.gx.data(), r.gy.data());
    // The trace keeps y = 15 to 19 and stops before taking the point on the red row.
    EXPECT_EQ(count, 5) << "rows 16 to 19, not the red row";
    EXPECT_FLOAT_EQ(points[count - 1].y, 19.0f);
}

TEST(EdgeTrace, BufferSizeOfTheRecord)
{
    Norvo::InklineArtistic_paramsCalc p{};
    p.strokeStep = 0.8067044f;
    p.maxStrokeLength = 40.05286f;
    // A finite length gives a count from step and length; a negative length still gives a floor of
    // 3, and a huge one is capped at kMaxStrokePoints.
    EXPECT_EQ(edgeStrokeCapacity(p), 102);
    p.maxStrokeLength = -10.0f;
    EXPECT_EQ(edgeStrokeCapacity(p), 3);
    p.maxStrokeLength = 1e30f;
    EXPECT_EQ(edgeStrokeCapacity(p), kMaxStrokePoints);
}

TEST(StrokeRandom, RepeatsTheCLibrarySequence)
{
    // Reseeds the C library's shared generator; StrokeRandom must give the same draws, since the
    // plain drawing uses rand().
    std::srand(0);
    StrokeRandom mine(0);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(mine.next(), std::rand()) << i;
}

TEST(SpreadAngle, StaysWithinTheSpread)
{
    // Draw 0 gives centre − spread, draw 2^30 gives the centre, so a draw d maps to centre −
    // spread + 2 × spread × d / 2^31.
    EXPECT_FLOAT_EQ(spreadAngle(1.0f, 0.25f, 0), 0.75f);
    EXPECT_FLOAT_EQ(spreadAngle(1.0f, 0.25f, 1 << 30), 1.0f);
    // The largest draw rounds to 2^31 in single precision: the full spread.
    EXPECT_FLOAT_EQ(spreadAngle(1.0f, 0.25f, RAND_MAX), 1.25f);
}

} // namespace
