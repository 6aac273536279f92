// The gradient kernels and MakeGrads on planes whose gradient is known.

#include "engine/common/gradients.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Norvo::Detail::gradKernels;
using Plane = std::vector<float>;

TEST(GradKernels, SigmaPointEightyFive)
{
    // For sigma 0.85 the test expects five taps of each kernel. Each tap is checked within 2e-6
    // plus 0.02% of its size.
    const auto k = gradKernels(0.85f);
    ASSERT_EQ(k.length, 5);
    const float smooth[5] = {0.894086f, 0.517477f, 0.095585f, 0.005137f, 0.0000748f};
    const float derivative[5] = {0.0f, -0.692807f, -0.173777f, -0.008191f, -0.0000860f};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(k.smooth[i], smooth[i], 2e-6f + 2e-4f * smooth[i]) << "g(" << i << ")";
        // The derivative taps are negative, so subtracting 2e-4 * d adds the relative part of the
        // tolerance.
        EXPECT_NEAR(k.derivative[i], derivative[i], 2e-6f - 2e-4f * derivative[i])
            << "d(" << i << ")";
    }
}

TEST(GradKernels, LengthStopsAtTen)
{
    EXPECT_EQ(gradKernels(100.0f).length, 10);
    EXPECT_EQ(gradKernels(0.3f).length, 3); // g(2) = exp(-12.5) / 3 is still above 1e-6
}

struct Grads {
    Plane gx, gy, magnitude;
};

// All three outputs start at -1, so any value left unwritten fails the exact or near checks. Two
// scratch planes of one value per pixel are passed.
Grads makeGrads(const Plane& in, int w, int h, float sigma)
{
    const std::size_t n = std::size_t(w) * h;
    Grads g{Plane(n, -1), Plane(n, -1), Plane(n, -1)};
    Plane s1(n), s2(n);
    Norvo::MakeGrads(sigma, w, h, in.data(), g.gx.data(), g.gy.data(), g.magnitude.data(),
                     s1.data(), s2.data());
    return g;
}

TEST(MakeGrads, UniformPlaneHasNoGradientEvenAtTheBorders)
{
    for (float sigma : {0.85f, 3.0f, 100.0f}) {
        // Even sigma 100 on a 31 x 17 plane must give exact zeros, borders included.
        const Grads g = makeGrads(Plane(31 * 17, 0.42f), 31, 17, sigma);
        for (std::size_t i = 0; i < g.gx.size(); ++i) {
            ASSERT_EQ(g.gx[i], 0.0f) << "sigma " << sigma;
            ASSERT_EQ(g.gy[i], 0.0f) << "sigma " << sigma;
            ASSERT_EQ(g.magnitude[i], 0.0f) << "sigma " << sigma;
        }
    }
}

TEST(MakeGrads, RampHasAConstantGradientInside)
{
    // I = 3x + 2y. Away from the borders Sx = S * I with S = g(0) + 2 * sum
    // g(k), and gradX = sum d(k) * (Sx(x-k) - Sx(x+k)) = -2 * sum k d(k) * S * 3.
    // The kernel values for sigma 0.85 as published.
    const double g[5] = {0.894086, 0.517477, 0.095585, 0.005137, 0.0000748};
    const double d[5] = {0, -0.692807, -0.173777, -0.008191, -0.0000860};
    double s = g[0], kd = 0;
    for (int k = 1; k < 5; ++k) {
        s += 2 * g[k];
        kd += k * d[k];
    }
    // `perUnit` is the gradient a slope of 1 yields. The ramp's slopes of 3 and 2 scale it, and
    // its magnitude is sqrt(9 + 4) times it.
    const double perUnit = -2 * kd * s;

    const int w = 40, h = 30;
    Plane in(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            in[std::size_t(y) * w + x] = 3.0f * x + 2.0f * y;
    const Grads r = makeGrads(in, w, h, 0.85f);
    // The 8-pixel margin is twice the 4-tap reach of each kernel, which keeps both passes clear of
    // repeated border pixels.
    for (int y = 8; y < h - 8; ++y)
        for (int x = 8; x < w - 8; ++x) {
            const std::size_t i = std::size_t(y) * w + x;
            ASSERT_NEAR(r.gx[i], 3 * perUnit, 1e-3) << x << "," << y;
            ASSERT_NEAR(r.gy[i], 2 * perUnit, 1e-3) << x << "," << y;
            ASSERT_NEAR(r.magnitude[i], std::sqrt(13.0) * perUnit, 2e-3) << x << "," << y;
        }
    // At the borders the plane repeats its edge: the gradient weakens but
    // keeps its sign.
    EXPECT_GT(r.gx[0], 0.0f);
    EXPECT_LT(r.gx[0], r.gx[std::size_t(10) * w + 10]);
    EXPECT_GT(r.gy[std::size_t(h - 1) * w + w - 1], 0.0f);
}

TEST(MakeGrads, MagnitudeIsOptionalAndThinPlanesWork)
{
    Plane column = {1, 2, 4, 8, 16};
    const std::size_t n = column.size();
    Plane gx(n, -1), gy(n, -1), s1(n), s2(n);
    // Passing null for the magnitude must still produce both gradients.
    Norvo::MakeGrads(0.85f, 1, 5, column.data(), gx.data(), gy.data(), nullptr, s1.data(),
                     s2.data());
    for (std::size_t i = 0; i < n; ++i) {
        EXPECT_EQ(gx[i], 0.0f); // one column: nothing changes along x
        EXPECT_GT(gy[i], 0.0f);
    }
}

TEST(MakeGrads, NonPositiveSigmaGivesNoGradientRatherThanNaN)
{
    Plane in(12 * 10);
    // The plane varies with i % 7, so zero gradients can only come from the sigma, not from a flat
    // input.
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = float(i % 7);
    for (float sigma : {0.0f, -1.0f}) {
        const Grads g = makeGrads(in, 12, 10, sigma);
        for (std::size_t i = 0; i < in.size(); ++i) {
            ASSERT_EQ(g.gx[i], 0.0f);
            ASSERT_EQ(g.gy[i], 0.0f);
        }
    }
}

} // namespace
