#pragma once
// The classic engine's tone target: the tone (0 black .. 255 white) each
// working pixel of the drawing should reach, from the luminance and its
// edges.

#include <array>

namespace Norvo {

namespace Detail {

// The two 11-tap kernels of the tone target, taps -5 .. 5 at indices 0 .. 10:
// the mass of a normal distribution of deviation 0.1 * edgeScale * G (the
// first, times 8) and 0.66 * edgeScale * G (the second, times 1.25) over
// each pixel cell.
struct CanvasKernels {
    std::array<float, 11> narrow;
    std::array<float, 11> wide;
};
CanvasKernels canvasKernels(float edgeScale, float sizeFactor);

// The target from the two filtered values of a pixel: with
// f = (v1 - v2) / (v1 + 0.25), 0 below 0.97545898 - 0.000176, 255 from
// 0.97545898 + 0.00011 on, and a square rise in between.
float toneTarget(float v1, float v2);

} // namespace Detail

// Replaces `plane` (width x height, the luminance on the 0..255 scale) by its
// tone target. The two scratch planes hold width x height floats each.
// Nothing changes when the narrow kernel would be the wider one. Runs on the
// worker pool.
void MakeCanvas(int width, int height, float edgeScale, float sizeFactor, float* plane,
                float* scratch1, float* scratch2);

} // namespace Norvo
