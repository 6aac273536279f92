#pragma once
// Edge-preserving colour smoothing of an 8-bit frame into float triples.

#include <cstdint>

namespace Norvo {

// Smooths the frame along rows, then along columns, averaging only the
// neighbours whose colour is close to the centre's, so that colour edges do
// not bleed. The source holds four bytes per pixel (byte 1 red, byte 2 green,
// byte 3 blue; byte 0 is not read), `sourceRowBytes` apart from row to row.
// A neighbour `d` pixels away takes part when its squared colour distance
// plus 3*d*d is below threshold*threshold; a threshold below 1 counts as 1
// (only the centre takes part).
//
// `output` receives width*height float triples in the order blue, green,
// red, on the source's 0..255 scale divided by `divisor`. `scratch` holds
// 3*width*height integers. Runs on the worker pool.
void FilterTranscate(int radius, int threshold, int width, int height, float divisor,
                     const std::uint8_t* source, int sourceRowBytes, float* output,
                     std::int32_t* scratch);

} // namespace Norvo
