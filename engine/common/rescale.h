#pragma once
// Resizing of images of interleaved pixels: bicubic, with whole-factor or
// area pre-reduction for strong reductions. Instantiated for float with 1
// and 3 channels.

namespace Norvo::DataStorage {

class ProgressData;

// Resizes `source` (srcWidth x srcHeight pixels of C values) into
// `destination` (dstWidth x dstHeight). Strong reductions first reduce by
// whole factors (reduceBoxed) or by area (rescaleSumming); the rest is
// bicubic (Keys kernel, a = -0.75). With `clamp` every result is limited to
// 0..1. With `alphaIndex` in 0..C-1 the other channels are weighted by that
// channel while resampling. An empty source or destination leaves the
// destination as it is. The record, when given, reports within a nested
// range and may cancel between rows. Runs on the worker pool.
template <class T, int C>
void rescaleBicubic(T* destination, int dstWidth, int dstHeight, const T* source, int srcWidth,
                    int srcHeight, ProgressData* progress, bool clamp, int alphaIndex);

// Mean of every factorX x factorY block of the source (the last block of a
// row or column may be smaller); needs dstWidth <= ceil(srcWidth / factorX)
// and likewise for the height, factors of at least 1 (std::invalid_argument
// otherwise). `destination` may be `source`.
template <class T, int C>
void reduceBoxed(T* destination, int dstWidth, int dstHeight, const T* source, int srcWidth,
                 int srcHeight, int factorX, int factorY, ProgressData* progress);

// Area resampling: each destination pixel is the area-weighted mean of the
// source pixels it covers. Meant for reductions. `clamp` and `alphaIndex`
// as for rescaleBicubic. Runs on the worker pool.
template <class T, int C>
void rescaleSumming(T* destination, int dstWidth, int dstHeight, const T* source, int srcWidth,
                    int srcHeight, ProgressData* progress, bool clamp, int alphaIndex);

} // namespace Norvo::DataStorage
