#pragma once
// The classic drawing written out plainly, step after step on one thread:
// every stamp of a stroke painted box by box, every sum taken in the order
// its formula writes it, nothing fused, vectorised or reordered. Only the
// image primitives the drawing is built on (the gradients, the guided
// filter, the bicubic rescaler, the noise table, the HSV conversions and the
// byte roundings of the colour output) are the engine's own.
// The fast engine, run on one thread, must draw the same bytes.

#include "engine/classic/params_calc.h"
#include "engine/common/geometry.h"

namespace Norvo::Test {

// One straight stroke stamped box by box (see Detail::paintStroke); true
// when it changed the paper.
bool plainPaintStroke(int width, int height, float* paper, const float* target, float* tone,
                      float* chroma1, float* chroma2, float halfWidth, float darkness, float x1, float y1,
                      float x2, float y2, float length, float u, float v);

// The whole drawing of a w x h frame (rows packed, four bytes a pixel:
// alpha, red, green, blue) into `destination`, as FilterClassic draws it.
void plainFilterClassic(int w, int h, int frameValue, const unsigned char* source, unsigned char* destination,
                        const InklineClassic_paramsCalc& p, float sizeFactor, Detail::PointT<int> sampleStep);

} // namespace Norvo::Test
