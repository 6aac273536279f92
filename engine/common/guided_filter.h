#pragma once
// The box mean and the edge-aware guided filters built on it.

namespace Norvo {

// Mean of every (2r+1)x(2r+1) window of `input`, clipped to the plane and
// divided by the number of pixels inside it. The radius is first lowered to
// (width-1)/2 when 2r >= width, then to (height-1)/2 when 2r >= height; a
// negative radius counts as 0. Cost per pixel does not depend on the radius.
// `input` and `output` are distinct planes of width*height floats. Runs on
// the worker pool.
void boxSumPlane(int radius, int width, int height, const float* input, float* output);

// Guided filter of one plane (0..255) by itself. `input` is left divided by
// 255; `output` receives the filtered plane on the 0..255 scale, clamped.
// When radius >= width, radius >= height or eps is 0 the output is a copy of
// the input as it was on entry. The scratch planes are not used (they may
// be null). Runs on the worker pool.
void FastSmartBluringMono(int width, int height, int radius, float eps, float* input,
                          float* output, float* scratch1, float* scratch2, float* scratch3);

// Guided filter of a plane of float triples (blue, green, red) by its luma;
// the results are clamped to 0..1. `output` may be `input`. `guide` holds
// three planes of width*height floats, each scratch one plane. eps must be
// above 0 for images with flat regions. Runs on the worker pool.
void FastSmartBluring(int width, int height, int radius, float eps, const float* input,
                      float* output, float* guide, float* scratch1, float* scratch2,
                      float* scratch3, float* scratch4);

} // namespace Norvo
