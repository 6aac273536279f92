#pragma once
// Gradient of a float plane by Gaussian smoothing and derivative kernels.

namespace Norvo {

// Horizontal and vertical derivatives of `input` (width*height floats).
// gradX is smoothed along x and differentiated along x, gradY likewise along
// y; brightness rising toward larger x gives a positive gradX. When
// `magnitude` is not null it receives sqrt(gradX^2 + gradY^2). The two
// scratch planes hold width*height floats each. Pixels outside the plane
// repeat the nearest border pixel. Runs on the worker pool.
void MakeGrads(float sigma, int width, int height, const float* input, float* gradX,
               float* gradY, float* magnitude, float* scratch1, float* scratch2);

namespace Detail {

// The smoothing and derivative kernels MakeGrads uses for `sigma`; entries
// 0 .. length-1 are valid. A sigma that is not above 0 gives the limit of a
// vanishing sigma: a single smoothing entry of 1/3 and no derivative taps.
struct GradKernels {
    static constexpr int kMaxLength = 10;
    int length = 0;
    float smooth[kMaxLength] = {};
    float derivative[kMaxLength] = {};
};
GradKernels gradKernels(float sigma);

} // namespace Detail
} // namespace Norvo
