/*
 * Resizes interleaved float images by choosing, in rescaleBicubic, between a box mean by whole
 * factors when those factors land exactly on the target size, area resampling when no side grows,
 * or bicubic resampling, preceded by an area reduction when one side shrinks strongly while the
 * other grows. Bicubic and area resampling build per-axis tables (tap indices and weights, or
 * source-to-destination shares) once, then fill destination rows in parallel chunks. With a valid
 * alpha index the colour channels are weighted by alpha and divided back by the resampled alpha. A
 * progress record, when given, gets one notify per finished row and can stop the bicubic and area
 * passes between rows.
 */
#include "engine/common/rescale.h"

#include "engine/common/parallel.h"
#include "engine/common/progress_data.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace Norvo::DataStorage {

namespace {

bool hasAlpha(int alphaIndex, int channels)
{
    // A negative or too large index means the image has no alpha channel.
    return alphaIndex >= 0 && alphaIndex < channels;
}

bool cancelled(const ProgressData* progress)
{
    // A null record never cancels.
    return progress && progress->isCancelled();
}

// Keeps a progress record's nested range open for the life of a call.
class NestedRange {
public:
    explicit NestedRange(ProgressData* progress) : progress_(progress)
    {
        if (progress_)
            progress_->pushRange();
    }
    // Pops on every way out of the owning scope, including early returns and exceptions.
    ~NestedRange()
    {
        if (progress_)
            progress_->popRange();
    }
    // Copying is barred because each copy would pop the range once more.
    NestedRange(const NestedRange&) = delete;
    NestedRange& operator=(const NestedRange&) = delete;

private:
    ProgressData* progress_;
};

// ---- bicubic ------------------------------------------------------------------

// Keys cubic kernel with a = -0.75.
float keys(float x)
{
    // The kernel is 1 at 0 and 0 at 1 and 2, so a tap falling exactly on a source pixel reproduces
    // it.
    x = std::fabs(x);
    if (x < 1.0f)
        return 1.25f * x * x * x - 2.25f * x * x + 1.0f;
    if (x < 2.0f)
        return -0.75f * x * x * x + 3.75f * x * x - 6.0f * x + 3.0f;
    return 0.0f;
}

// The four source indices and matching weights for one destination position.
struct Taps {
    int index[4];
    float weight[4];
};

// The four source taps of every destination position along one axis.
std::vector<Taps> bicubicTaps(int dstSize, int srcSize)
{
    std::vector<Taps> taps(static_cast<std::size_t>(dstSize));
    for (int d = 0; d < dstSize; ++d) {
        // Maps destination pixel centres onto source coordinates; e.g. dstSize 4, srcSize 2, d 1
        // gives u = 1.5 * 0.5 - 0.5 = 0.25, so base 0 and t 0.25. The max keeps the first
        // positions from going negative.
        const float u =
            std::max(0.0f, (float(d) + 0.5f) * float(srcSize) / float(dstSize) - 0.5f);
        const int base = int(u);
        const float t = u - float(base);
        const float weights[4] = {keys(1.0f + t), keys(t), keys(1.0f - t), keys(2.0f - t)};
        for (int k = 0; k < 4; ++k) {
            // Taps past either edge repeat the border pixel; in the example indices -1, 0, 1, 2
            // become 0, 0, 1, 1.
            taps[d].index[k] = std::clamp(base - 1 + k, 0, srcSize - 1);
            taps[d].weight[k] = weights[k];
        }
    }
    return taps;
}

template <class T>
T limited(T v, bool clamp)
{
    // The negative lobes of the kernel can push results outside 0..1, which this limits only when
    // asked.
    return clamp ? std::min(std::max(v, T(0)), T(1)) : v;
}

template <class T, int C>
void bicubic(T* dst, int dw, int dh, const T* src, int sw, int sh, ProgressData* progress,
             bool clamp, int alphaIndex)
{
    // Built once per axis and only read by the worker threads.
    const std::vector<Taps> columns = bicubicTaps(dw, sw);
    const std::vector<Taps> rows = bicubicTaps(dh, sh);
    const bool alpha = hasAlpha(alphaIndex, C);
    const int ai = alpha ? alphaIndex : 0; // read only with alpha
    const std::size_t srcStride = std::size_t(sw) * C;

    // Each chunk writes only its own destination rows and reads only the source, so chunks need no
    // locking.
    Detail::parallelRows(0, dh, [&](unsigned y0, unsigned y1) {
        for (int y = int(y0); y < int(y1); ++y) {
            // A cancel ends only this chunk; its remaining rows are left unwritten.
            if (cancelled(progress))
                return;
            const Taps& ty = rows[std::size_t(y)];
            T* out = dst + std::size_t(y) * std::size_t(dw) * C;
            for (int x = 0; x < dw; ++x) {
                const Taps& tx = columns[std::size_t(x)];
                T sum[C] = {};
                for (int i = 0; i < 4; ++i) {
                    const T* line = src + std::size_t(ty.index[i]) * srcStride;
                    T across[C] = {};
                    for (int j = 0; j < 4; ++j) {
                        const T* p = line + std::size_t(tx.index[j]) * C;
                        const T w = tx.weight[j];
                        // With alpha the colour channels are weighted by it.
                        const T wc = alpha ? w * p[ai] : w;
                        for (int c = 0; c < C; ++c)
                            across[c] += (alpha && c == ai ? w : wc) * p[c];
                    }
                    for (int c = 0; c < C; ++c)
                        sum[c] += ty.weight[i] * across[c];
                }
                for (int c = 0; c < C; ++c) {
                    T v = sum[c];
                    if constexpr (C > 1) { // one channel has nothing to weight
                        if (alpha && c != ai)
                            v = sum[ai] != T(0) ? v / sum[ai] : T(0);
                    }
                    out[std::size_t(x) * C + c] = limited(v, clamp);
                }
            }
            if (progress)
                progress->notify();
        }
    });
}

// ---- area summing -----------------------------------------------------------

struct Share {
    int index;     // the pixel on the other grid
    double weight; // the part of the source pixel that falls into the target
};
using Shares = std::vector<std::vector<Share>>;

// For every source index along one axis, the destination pixels it falls
// into and its part in each. Source pixel i spans [i*k, (i+1)*k) on the
// destination axis, k = dstSize / srcSize.
Shares spreadSources(int dstSize, int srcSize)
{
    Shares spread(static_cast<std::size_t>(srcSize));
    const float k = float(dstSize) / float(srcSize);
    for (int i = 0; i < srcSize; ++i) {
        // Example dstSize 2, srcSize 3: k = 2/3; source 1 starts at 0.667, so d 0 takes part (1 -
        // 0.667) / 0.667 = 0.5 and the loop gives d 1 the other 0.5.
        const float pos = float(i) * k;
        // The min stops a position rounded up to dstSize from naming a pixel past the end.
        int d = std::min(int(pos), dstSize - 1);
        // When enlarging (k > 1) a source pixel may fit inside one destination pixel, so its part
        // is capped at 1.
        float part = std::min((float(d) + 1.0f - pos) / k, 1.0f);
        float rest = 1.0f - part;
        spread[std::size_t(i)].push_back({d, part});
        // The rest spills into the following pixels, never past the last.
        while (rest > 0.0f && ++d < dstSize) {
            part = std::min(1.0f / k, rest);
            spread[std::size_t(i)].push_back({d, part});
            rest -= part;
        }
    }
    return spread;
}

// The same shares listed by destination pixel.
Shares gatherTargets(const Shares& spread, int dstSize)
{
    // Weights stay in units of the source pixel, so they add up the same way from either side.
    Shares gathered(static_cast<std::size_t>(dstSize));
    for (std::size_t i = 0; i < spread.size(); ++i)
        for (const Share& s : spread[i])
            gathered[std::size_t(s.index)].push_back({int(i), s.weight});
    return gathered;
}

} // namespace

template <class T, int C>
void reduceBoxed(T* destination, int dstWidth, int dstHeight, const T* source, int srcWidth,
                 int srcHeight, int factorX, int factorY, ProgressData* progress)
{
    // Any empty size leaves the destination untouched.
    if (dstWidth <= 0 || dstHeight <= 0 || srcWidth <= 0 || srcHeight <= 0)
        return;
    // The check is a ceiling division; e.g. srcWidth 10 and factorX 3 allow up to 4 columns, the
    // last block one pixel wide.
    if (factorX < 1 || factorY < 1
        || dstWidth > (srcWidth + factorX - 1) / factorX
        || dstHeight > (srcHeight + factorY - 1) / factorY)
        throw std::invalid_argument("reduceBoxed: the blocks do not cover the destination");
    if (progress)
        progress->setStepCount(dstHeight);

    const std::size_t srcStride = std::size_t(srcWidth) * C;
    const std::size_t dstStride = std::size_t(dstWidth) * C;
    // Each destination row is made in a buffer and then stored, so that in
    // place the rows still to be read (further down) are never overwritten.
    auto reduceRows = [&](unsigned y0, unsigned y1) {
        std::vector<T> row(dstStride);
        for (int y = int(y0); y < int(y1); ++y) {
            const int top = factorY * y;
            const int bottom = std::min(top + factorY, srcHeight);
            for (int x = 0; x < dstWidth; ++x) {
                const int left = factorX * x;
                const int right = std::min(left + factorX, srcWidth);
                T sum[C] = {};
                for (int sy = top; sy < bottom; ++sy) {
                    const T* p = source + std::size_t(sy) * srcStride + std::size_t(left) * C;
                    for (int sx = left; sx < right; ++sx, p += C)
                        for (int c = 0; c < C; ++c)
                            sum[c] += p[c];
                }
                // Dividing by the real block size averages the shorter last blocks correctly, e.g.
                // one column instead of three. This pass never checks for cancellation.
                const T count = T((bottom - top) * (right - left));
                for (int c = 0; c < C; ++c)
                    row[std::size_t(x) * C + c] = sum[c] / count;
            }
            std::copy(row.begin(), row.end(), destination + std::size_t(y) * dstStride);
            if (progress)
                progress->notify();
        }
    };
    // In place, parallel chunks could overwrite source rows that another chunk has yet to read; in
    // order, each write lands at or before the rows still to be read.
    if (destination == source)
        reduceRows(0, unsigned(dstHeight));
    else
        Detail::parallelRows(0, dstHeight, reduceRows);
}

template <class T, int C>
void rescaleSumming(T* destination, int dstWidth, int dstHeight, const T* source, int srcWidth,
                    int srcHeight, ProgressData* progress, bool clamp, int alphaIndex)
{
    const int dw = dstWidth, dh = dstHeight, sw = srcWidth, sh = srcHeight;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return;
    if (progress)
        progress->setStepCount(dh);
    // Columns stay listed by source pixel, rows by destination row, so each thread visits only the
    // source rows that feed its own row.
    const Shares columns = spreadSources(dw, sw);
    const Shares rows = gatherTargets(spreadSources(dh, sh), dh);
    // The normaliser per destination column; in the 3-to-2 example each column receives 1 + 0.5 =
    // 1.5 source pixels.
    std::vector<double> columnArea(std::size_t(dw), 0.0);
    for (const auto& shares : columns)
        for (const Share& s : shares)
            columnArea[std::size_t(s.index)] += s.weight;
    const bool alpha = hasAlpha(alphaIndex, C);
    const int ai = alpha ? alphaIndex : 0; // read only with alpha
    const std::size_t srcStride = std::size_t(sw) * C;

    Detail::parallelRows(0, dh, [&](unsigned y0, unsigned y1) {
        // One double accumulator per chunk, reused for each of its rows.
        std::vector<double> acc(std::size_t(dw) * C);
        for (int y = int(y0); y < int(y1); ++y) {
            if (cancelled(progress))
                return;
            std::fill(acc.begin(), acc.end(), 0.0);
            double rowArea = 0.0;
            for (const Share& r : rows[std::size_t(y)]) {
                rowArea += r.weight;
                const T* line = source + std::size_t(r.index) * srcStride;
                for (int i = 0; i < sw; ++i) {
                    const T* p = line + std::size_t(i) * C;
                    const double a = alpha ? double(p[ai]) : 1.0;
                    for (const Share& s : columns[std::size_t(i)]) {
                        const double wgt = r.weight * s.weight;
                        double* out = acc.data() + std::size_t(s.index) * C;
                        for (int c = 0; c < C; ++c)
                            out[c] += (alpha && c != ai ? wgt * a : wgt) * double(p[c]);
                    }
                }
            }
            T* out = destination + std::size_t(y) * std::size_t(dw) * C;
            for (int x = 0; x < dw; ++x) {
                // Total source area behind this pixel, zero only when no source pixel reached it.
                const double area = columnArea[std::size_t(x)] * rowArea;
                const double* sum = acc.data() + std::size_t(x) * C;
                for (int c = 0; c < C; ++c) {
                    double v;
                    // Colours are divided by the accumulated alpha to give an alpha-weighted mean;
                    // alpha and channels without alpha are divided by the area.
                    if (alpha && c != ai)
                        v = sum[ai] != 0.0 ? sum[c] / sum[ai] : 0.0;
                    else
                        v = area > 0.0 ? sum[c] / area : 0.0;
                    out[std::size_t(x) * C + c] = limited(T(v), clamp);
                }
            }
            if (progress)
                progress->notify();
        }
    });
}

template <class T, int C>
void rescaleBicubic(T* destination, int dstWidth, int dstHeight, const T* source, int srcWidth,
                    int srcHeight, ProgressData* progress, bool clamp, int alphaIndex)
{
    // Width and height stay mutable because the bicubic pass may read a pre-reduced image instead.
    int sw = srcWidth, sh = srcHeight;
    const int dw = dstWidth, dh = dstHeight;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return;
    // Every return below still closes the range.
    NestedRange range(progress);
    // The reduction stage gets a quarter of the progress when either side drops below half, e.g.
    // 1000 to 400 (400 < 500).
    const double reductionWeight = dw >= sw / 2 && dh >= sh / 2 ? 0.0 : 0.25;
    if (progress)
        progress->setStageWeight(reductionWeight);

    std::vector<T> reduced;
    // Direct bicubic when both sides keep more than half, or when both whole ratios stay below 2.
    const bool direct = (sh / 2 < dh && sw / 2 < dw) || (sw / dw < 2 && sh / dh < 2);
    if (!direct) {
        // E.g. 1200 to 400 gives fx 3 and rw 400, an exact fit; 1000 to 400 gives fx 2 and rw 500,
        // no fit.
        const int fx = std::max(1, sw / dw);
        const int fy = std::max(1, sh / dh);
        const int rw = (sw + fx - 1) / fx;
        const int rh = (sh + fy - 1) / fy;
        // The box mean is the final result here, so clamp and alphaIndex play no part in this
        // branch.
        if (rw == dw && rh == dh) {
            reduceBoxed<T, C>(destination, dw, dh, source, sw, sh, fx, fy, progress);
            return;
        }
        // No side grows: area resampling goes straight to the destination.
        if (!(sh < dh || sw < dw)) {
            rescaleSumming<T, C>(destination, dw, dh, source, sw, sh, progress, clamp,
                                 alphaIndex);
            return;
        }
        // One side grows: reduce the other by area, then resample both.
        reduced.resize(std::size_t(rw) * std::size_t(rh) * C);
        // E.g. 1000x100 to 300x200: fx 3, fy 1, so the area pass gives 334x100 and bicubic then
        // makes 300x200; the growing side keeps its size because its factor is 1.
        rescaleSumming<T, C>(reduced.data(), rw, rh, source, sw, sh, progress, clamp,
                             alphaIndex);
        // The source now points into the local buffer, which lives until the function returns.
        source = reduced.data();
        sw = rw;
        sh = rh;
    }
    // The bicubic stage takes the remaining share, one step per destination row.
    if (progress) {
        progress->setStageWeight(1.0 - reductionWeight);
        progress->setStepCount(dh);
    }
    bicubic<T, C>(destination, dw, dh, source, sw, sh, progress, clamp, alphaIndex);
}

// The templates are defined only in this file; these explicit instantiations are the type and
// channel combinations callers can link against.
#define LINECAST_RESCALE_INSTANTIATE(T, C)                                                     \
    template void rescaleBicubic<T, C>(T*, int, int, const T*, int, int, ProgressData*, bool,  \
                                       int);                                                   \
    template void reduceBoxed<T, C>(T*, int, int, const T*, int, int, int, int, ProgressData*); \
    template void rescaleSumming<T, C>(T*, int, int, const T*, int, int, ProgressData*, bool,  \
                                       int);
LINECAST_RESCALE_INSTANTIATE(float, 1)
LINECAST_RESCALE_INSTANTIATE(float, 3)
#undef LINECAST_RESCALE_INSTANTIATE

} // namespace Norvo::DataStorage
