#pragma once
// The artistic drawing written out plainly, step after step on one thread:
// every dab blended pixel by pixel over its whole box, every stroke stage a
// plain loop, the C library's rand() for the random angles and candidates,
// nothing fused, vectorised or reordered. Only the image primitives the
// drawing is built on (the edge-preserving smoothing, the gradients, the
// lightness, the guided filters, the bicubic rescaler, the noise table, the
// stroke taper) are the engine's own. The fast engine, run on one thread, must draw the same
// bytes.

#include "engine/artistic/params_calc.h"

namespace Norvo::Test {

// One dab blended over its whole box (see Detail::drawDab).
void plainDrawDab(int width, int height, const float* colour, float* canvas, float x, float y, float opacity,
                  float radius);

// The whole drawing of a w x h frame (rows packed, four bytes a pixel:
// alpha, red, green, blue) into `destination`, as FilterArtistic draws it.
// Reseeds the C library's generator.
void plainFilterArtistic(int w, int h, const unsigned char* source, unsigned char* destination,
                         const InklineArtistic_paramsCalc& p);

} // namespace Norvo::Test
