#pragma once
// The stages of FilterClassic around the tone target and the strokes, each
// over the planes of one frame.

#include "engine/classic/classic_planes.h"

#include <vector>

namespace Norvo::Detail {

// The Y, U and V of the source's red, green and blue bytes (as RGBintoYUV
// makes them) into the three frame planes; U and V only when the strokes
// carry chroma, nothing else reading them.
void loadYuv(const ClassicSizes& z, const unsigned char* source, int sourceRowBytes,
             ClassicPlanes& planes);

// The seed list: `count` working pixels drawn from a Mersenne Twister of the
// fixed seed 5489. The first `grade` share of them stays where it is from
// frame to frame; the others move by `frameValue` pixels (modulo the working
// pixels). Directions are left as they were.
void placeSeeds(const ClassicSizes& z, int count, float grade, int frameValue, Seed* seeds);

// The default stroke direction for a hatching angle in degrees: the angle
// turned by 90 degrees, as a vector of length 0.5.
PointT<float> hatchDirection(float hatchAngle);

// The direction of every seed: along the edge (across the dominant gradient
// of the 8 x 8 window around it) where half the gradient magnitude exceeds
// `edgeAccuracy`, else `hatch`.
void seedDirections(int ws, int hs, const float* magnitude, const float* gradX,
                    const float* gradY, float edgeAccuracy, PointT<float> hatch, Seed* seeds,
                    int count);

// The seed slots 0 .. count-1 ordered by their seeds' rows, the slots of
// one row in slot order, on the calling thread: the order in which the
// directions are best worked out, neighbouring seeds sharing the window
// rows they read.
std::vector<int> seedRowOrder(const Seed* seeds, int count, int ws, int hs);

// seedDirections over the seeds of slots `order`, made by seedRowOrder.
void seedDirections(int ws, int hs, const float* magnitude, const float* gradX,
                    const float* gradY, float edgeAccuracy, PointT<float> hatch, Seed* seeds,
                    const std::vector<int>& order);

// White paper: the sheet holds the working paper at 255 beside the tone
// target, and the frame's paper, when it is a plane of its own, is 255.
void fillPaper(const ClassicSizes& z, ClassicPlanes& planes);

// The paper written into the frame's colour bytes (grey, or tinted with the
// chroma planes and the saturation boost when they exist) with the source's
// alpha.
void writeDrawing(const ClassicSizes& z, const ClassicPlanes& planes, float saturation,
                  const unsigned char* source, int sourceRowBytes, unsigned char* destination,
                  int destinationRowBytes);

} // namespace Norvo::Detail
