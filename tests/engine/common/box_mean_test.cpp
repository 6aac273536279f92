// The box mean against a brute-force mean, and the guided filters built on it.

#include "engine/common/guided_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

using Plane = std::vector<float>;

// Draws `width * height` values, row after row, uniform in [lo, hi), from a Mersenne Twister
// seeded with `seed`. Equal arguments give equal planes within one build, so every test and its
// reference read the same input.
Plane randomPlane(int width, int height, float lo, float hi, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(lo, hi);
    Plane p(std::size_t(width) * height);
    for (float& v : p)
        v = dist(rng);
    return p;
}

// The mean over every clipped window, in double precision, with the radius
// lowered to fit the plane as the box mean does.
Plane bruteForceMean(const Plane& in, int width, int height, int radius)
{
    // The width check runs first and the height check second, so the smaller limit wins. Width 5
    // with radius 9 gives (5 - 1) / 2 = 2; a plane one pixel high forces radius 0.
    if (2 * radius >= width)
        radius = (width - 1) / 2;
    if (2 * radius >= height)
        radius = (height - 1) / 2;
    Plane out(in.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double sum = 0;
            int count = 0;
            // The window is clipped at each border, so `count` changes with the pixel. With radius
            // 2 a corner pixel averages 3 x 3 = 9 samples, not 25.
            for (int yy = std::max(0, y - radius); yy <= std::min(height - 1, y + radius); ++yy)
                for (int xx = std::max(0, x - radius); xx <= std::min(width - 1, x + radius);
                     ++xx) {
                    sum += in[std::size_t(yy) * width + xx];
                    ++count;
                }
            // The sum is kept in double and rounded once, so the reference's own error stays well
            // below the 2e-6 the test allows.
            out[std::size_t(y) * width + x] = float(sum / count);
        }
    return out;
}

// A fatal assertion in this void helper leaves only the helper. It stops at the first index that
// is off by more than `tolerance` and reports that index.
void expectNear(const Plane& actual, const Plane& expected, float tolerance)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        ASSERT_NEAR(actual[i], expected[i], tolerance) << "at index " << i;
}

struct BoxCase {
    int width, height, radius;
};

class BoxMeanTest : public ::testing::TestWithParam<BoxCase> {};

// The output starts at -1, and the inputs lie in [0, 1). Any pixel the box mean fails to write is
// therefore out of tolerance.
TEST_P(BoxMeanTest, MatchesBruteForce)
{
    const BoxCase c = GetParam();
    const Plane in = randomPlane(c.width, c.height, 0.0f, 1.0f, 7);
    Plane out(in.size(), -1.0f);
    Norvo::boxSumPlane(c.radius, c.width, c.height, in.data(), out.data());
    expectNear(out, bruteForceMean(in, c.width, c.height, c.radius), 2e-6f);
}

// These cover a single pixel, a radius above both sides (5 x 7 with radius 9 works as radius 2),
// and a single row where the height forces radius 0. The other cases are wide radii and tall
// planes.
INSTANTIATE_TEST_SUITE_P(Sizes, BoxMeanTest,
                         ::testing::Values(BoxCase{1, 1, 0}, BoxCase{5, 7, 9}, BoxCase{64, 1, 3},
                                           BoxCase{33, 17, 4}, BoxCase{200, 100, 40},
                                           // Several bands of rows, the last one short.
                                           BoxCase{97, 300, 6}, BoxCase{150, 421, 30}));

TEST(BoxMean, RadiusZeroCopiesAndNarrowPlaneLowersTheRadius)
{
    const Plane in = randomPlane(5, 7, 0.0f, 1.0f, 3);
    Plane out(in.size());
    Norvo::boxSumPlane(0, 5, 7, in.data(), out.data());
    // This is an exact comparison: at radius 0 each output must be its input bit for bit.
    EXPECT_EQ(out, in);

    // Width 5 with radius 9 works as radius 2: the centre column's window
    // spans all five columns, the first column's only three.
    Plane row(5 * 5);
    // Each row holds its column index. Averaging down the column changes nothing, so the results
    // depend only on the horizontal window. The height of 5 also lowers the radius to 2.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            row[std::size_t(y) * 5 + x] = float(x);
    Norvo::boxSumPlane(9, 5, 5, row.data(), out.data());
    EXPECT_FLOAT_EQ(out[2 * 5 + 2], 2.0f);  // (0+1+2+3+4)/5
    EXPECT_FLOAT_EQ(out[2 * 5 + 0], 1.0f);  // (0+1+2)/3
    EXPECT_FLOAT_EQ(out[2 * 5 + 4], 3.0f);  // (2+3+4)/3
}

// ---- one-plane guided filter ---------------------------------------------------

struct MonoRun {
    // The filter writes to its input as well, so a run keeps both planes for the tests to check.
    Plane input, output;
};

// `input` is taken by value, so the caller's plane is untouched. The output starts at -1 to expose
// pixels that are never written. Three scratch planes of one value per pixel are passed as well.
MonoRun runMono(Plane input, int width, int height, int radius, float eps)
{
    const std::size_t n = input.size();
    Plane output(n, -1.0f), s1(n), s2(n), s3(n);
    Norvo::FastSmartBluringMono(width, height, radius, eps, input.data(), output.data(),
                                s1.data(), s2.data(), s3.data());
    return {std::move(input), std::move(output)};
}

TEST(GuidedMono, ConstantPlaneStaysConstantAndInputIsLeftDivided)
{
    const int w = 40, h = 30;
    // A flat plane has no variance, so the output must come back as 100. The test also expects the
    // input plane to be left at 100 / 255.
    const MonoRun r = runMono(Plane(w * h, 100.0f), w, h, 5, 0.1f);
    expectNear(r.output, Plane(w * h, 100.0f), 1e-3f);
    expectNear(r.input, Plane(w * h, 100.0f / 255.0f), 1e-7f);
}

TEST(GuidedMono, WithoutFilteringTheOutputIsTheInputAndTheInputIsDivided)
{
    const int w = 12, h = 9;
    const Plane in = randomPlane(w, h, 0.0f, 255.0f, 5);
    Plane divided(in.size());
    std::transform(in.begin(), in.end(), divided.begin(), [](float v) { return v / 255.0f; });
    struct Case {
        int radius;
        float eps;
    };
    // With width 12 and height 9, radii 12 and 9 both exceed half of a side. Together with the eps
    // 0 case, the test expects the output to be an exact copy of the input and the input divided
    // by 255.
    for (const Case c : {Case{12, 0.1f}, Case{9, 0.1f}, Case{3, 0.0f}}) {
        const MonoRun r = runMono(in, w, h, c.radius, c.eps);
        EXPECT_EQ(r.output, in) << "radius " << c.radius << " eps " << c.eps;
        EXPECT_EQ(r.input, divided) << "radius " << c.radius << " eps " << c.eps;
    }
}

TEST(GuidedMono, LargeEpsilonGivesTheMeanOfTheBoxMean)
{
    // With eps far above the variance a = 0 and b = mean(I): the output is
    // the box mean of the box mean.
    const int w = 70, h = 50, radius = 4;
    const Plane in = randomPlane(w, h, 0.0f, 255.0f, 11);
    Plane once(in.size()), twice(in.size());
    Norvo::boxSumPlane(radius, w, h, in.data(), once.data());
    Norvo::boxSumPlane(radius, w, h, once.data(), twice.data());
    // After the division by 255 the variance is at most 0.25, against eps squared of 1e6. The
    // output is then mean(b) with b near mean(I), scaled back to 0..255.
    expectNear(runMono(in, w, h, radius, 1000.0f).output, twice, 2e-3f);
}

TEST(GuidedMono, TinyEpsilonKeepsAStepEdge)
{
    const int w = 64, h = 20;
    Plane in(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            in[std::size_t(y) * w + x] = x < w / 2 ? 50.0f : 200.0f;
    // Eps squared is 1e-8, far below the variance of windows that straddle the step from 50/255 to
    // 200/255, so a stays near 1 there. Flat windows have zero variance, so b is their own value
    // and both sides keep their level.
    expectNear(runMono(in, w, h, 6, 1e-4f).output, in, 0.01f);
}

// The one-plane filter step by step on whole planes, as a reference.
MonoRun referenceMono(Plane in, int w, int h, int radius, float eps)
{
    // The scratch planes are used in the same roles as the filter's own, so a mismatch points to a
    // step rather than to a layout.
    const std::size_t n = in.size();
    Plane out(n), s1(n), s2(n), s3(n);
    auto box = [&](const Plane& from, Plane& to) {
        Norvo::boxSumPlane(radius, w, h, from.data(), to.data());
    };
    for (float& v : in)
        v /= 255.0f;
    box(in, s3); // mean of I
    for (std::size_t i = 0; i < n; ++i)
        s2[i] = in[i] * in[i];
    box(s2, out); // mean of I*I
    for (std::size_t i = 0; i < n; ++i)
        out[i] = std::max(out[i] - s3[i] * s3[i], 0.0f) + eps * eps;
    // `s2` still holds I*I, so `s1` becomes mean(I*p) with the input as its own guide, and `s2`
    // becomes mean(p). The next loop turns them into a = cov / (var + eps^2) and b = mean(p) - a *
    // mean(I).
    box(s2, s1);
    box(in, s2);
    for (std::size_t i = 0; i < n; ++i) {
        s1[i] = (s1[i] - s3[i] * s2[i]) / out[i];
        s2[i] = s2[i] - s1[i] * s3[i];
    }
    box(s1, out);
    box(s2, s3);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = std::min(std::max((out[i] * in[i] + s3[i]) * 255.0f, 0.0f), 255.0f);
    return {std::move(in), std::move(out)};
}

TEST(GuidedMono, MatchesTheStepsOnWholePlanes)
{
    // Tall enough for many bands of rows, run on the pool.
    struct Case {
        int w, h, radius;
        float eps;
    };
    for (const Case c : {Case{300, 500, 7, 0.05f}, Case{257, 300, 40, 0.2f},
                         Case{64, 700, 3, 0.01f}}) {
        // Seeding with the height gives each case its own plane. The divided inputs must match
        // exactly, and the outputs within 0.02 on the 0..255 scale.
        const Plane in = randomPlane(c.w, c.h, 0.0f, 255.0f, unsigned(c.h));
        const MonoRun expected = referenceMono(in, c.w, c.h, c.radius, c.eps);
        const MonoRun actual = runMono(in, c.w, c.h, c.radius, c.eps);
        EXPECT_EQ(actual.input, expected.input) << c.w << "x" << c.h;
        expectNear(actual.output, expected.output, 0.02f);
    }
}

// ---- colour guided filter ------------------------------------------------------

Plane runColour(const Plane& input, int width, int height, int radius, float eps)
{
    // The image interleaves three floats per pixel. The guide plane holds three values per pixel
    // and the four scratch planes one each. The output starts at -1 to expose unwritten values.
    const std::size_t n = std::size_t(width) * height;
    Plane output(3 * n, -1.0f), guide(3 * n), s1(n), s2(n), s3(n), s4(n);
    Norvo::FastSmartBluring(width, height, radius, eps, input.data(), output.data(),
                            guide.data(), s1.data(), s2.data(), s3.data(), s4.data());
    return output;
}

TEST(GuidedColour, ConstantImageStaysConstant)
{
    const int w = 33, h = 21;
    Plane in(3 * w * h);
    for (std::size_t i = 0; i < in.size(); i += 3) {
        in[i] = 0.2f;
        in[i + 1] = 0.5f;
        in[i + 2] = 0.9f;
    }
    expectNear(runColour(in, w, h, 4, 0.05f), in, 1e-5f);
    // Without eps a flat image has no variance; it still stays as it is.
    expectNear(runColour(in, w, h, 4, 0.0f), in, 1e-5f);
}

// The colour filter step by step on whole planes, as a reference.
Plane referenceColour(const Plane& in, int w, int h, int radius, float eps)
{
    // A single grey plane guides all three channels. Its mean and variance are computed once and
    // reused for every channel.
    const std::size_t n = std::size_t(w) * h;
    Plane g(n), meanG(n), var(n), s1(n), s2(n), s3(n), s4(n), out(3 * n);
    auto box = [&](const Plane& from, Plane& to) {
        Norvo::boxSumPlane(radius, w, h, from.data(), to.data());
    };
    for (std::size_t i = 0; i < n; ++i)
        g[i] = 0.114f * in[3 * i] + 0.299f * in[3 * i + 2] + 0.587f * in[3 * i + 1];
    box(g, meanG);
    for (std::size_t i = 0; i < n; ++i)
        s1[i] = g[i] * g[i];
    box(s1, var);
    for (std::size_t i = 0; i < n; ++i)
        var[i] = std::max(var[i] - meanG[i] * meanG[i], 0.0f) + eps * eps;
    // For each channel, `s4` becomes mean(p) and `s3` becomes mean(p*g). They give a = (mean(p*g)
    // - mean(g) * mean(p)) / var and b = mean(p) - a * mean(g). Those are box-averaged again and
    // applied to g, clamped to [0, 1].
    for (int k = 0; k < 3; ++k) {
        for (std::size_t i = 0; i < n; ++i) {
            s1[i] = in[3 * i + k];
            s2[i] = s1[i] * g[i];
        }
        box(s1, s4);
        box(s2, s3);
        for (std::size_t i = 0; i < n; ++i) {
            s1[i] = (s3[i] - meanG[i] * s4[i]) / var[i];
            s2[i] = s4[i] - s1[i] * meanG[i];
        }
        box(s1, s3);
        box(s2, s4);
        for (std::size_t i = 0; i < n; ++i)
            out[3 * i + k] = std::min(std::max(s3[i] * g[i] + s4[i], 0.0f), 1.0f);
    }
    return out;
}

TEST(GuidedColour, MatchesTheStepsOnWholePlanes)
{
    struct Case {
        int w, h, radius;
        float eps;
    };
    for (const Case c : {Case{120, 400, 6, 0.05f}, Case{90, 260, 30, 0.3f}}) {
        // A plane three times as wide holds the interleaved channels of `c.w` pixels per row.
        const Plane in = randomPlane(3 * c.w, c.h, 0.0f, 1.0f, unsigned(c.w));
        expectNear(runColour(in, c.w, c.h, c.radius, c.eps),
                   referenceColour(in, c.w, c.h, c.radius, c.eps), 1e-4f);
    }
}

TEST(GuidedColour, InPlaceEqualsOutOfPlace)
{
    const int w = 90, h = 340, radius = 7;
    const std::size_t n = std::size_t(w) * h;
    Plane image = randomPlane(3 * w, h, 0.0f, 1.0f, 17);
    // `image` is still unchanged at this point, because `runColour` writes to its own output.
    const Plane separate = runColour(image, w, h, radius, 0.1f);
    Plane guide(3 * n), s1(n), s2(n), s3(n), s4(n);
    Norvo::FastSmartBluring(w, h, radius, 0.1f, image.data(), image.data(), guide.data(),
                            s1.data(), s2.data(), s3.data(), s4.data());
    // Exact equality: giving the same buffer as input and output must not change one value.
    EXPECT_EQ(image, separate);
}

TEST(GuidedColour, LargeEpsilonGivesTheMeanOfTheBoxMeanPerChannel)
{
    const int w = 45, h = 38, radius = 3;
    const std::size_t n = std::size_t(w) * h;
    const Plane in = randomPlane(3 * w, h, 0.0f, 1.0f, 19);
    const Plane out = runColour(in, w, h, radius, 1000.0f);
    for (int k = 0; k < 3; ++k) {
        Plane channel(n), once(n), twice(n), result(n);
        for (std::size_t i = 0; i < n; ++i) {
            channel[i] = in[3 * i + k];
            result[i] = out[3 * i + k];
        }
        Norvo::boxSumPlane(radius, w, h, channel.data(), once.data());
        Norvo::boxSumPlane(radius, w, h, once.data(), twice.data());
        // With eps squared at 1e6 the slope per window is about zero. Each channel must come out
        // as its own box mean of the box mean.
        expectNear(result, twice, 1e-5f);
    }
}

TEST(GuidedColour, TinyEpsilonKeepsAStepEdge)
{
    const int w = 50, h = 16;
    Plane in(3 * w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float* p = &in[3 * (std::size_t(y) * w + x)];
            p[0] = x < 20 ? 0.1f : 0.8f;
            p[1] = x < 20 ? 0.3f : 0.6f;
            p[2] = x < 20 ? 0.9f : 0.2f;
        }
    // The grey guide is 0.4566 left of column 20 and 0.4832 right of it, a step of only 0.0266.
    // That step's variance still dwarfs eps squared of 1e-8, so the edge must survive in every
    // channel.
    expectNear(runColour(in, w, h, 5, 1e-4f), in, 1e-3f);
}

} // namespace
