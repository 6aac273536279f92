#pragma once
// Box means of several planes at once, produced and consumed row by row, so
// that the guided filters read their planes once. Internal to the filters.
//
// The planes travel together: a row holds one Pack per pixel, the values of
// every plane side by side (a float, or a small vector of floats), so that
// the running sums of all planes advance with one vector operation.
//
// The means are running sums in single precision: a column-sum buffer
// updated by the row entering and the row leaving the window, and a running
// window sum along each row, so the cost per pixel does not depend on the
// radius; each sum is then multiplied by the reciprocal of its window's pixel
// count. The plane is cut into bands of rows that run in parallel, each
// starting its sums afresh; the bands depend only on the plane's height and
// the radius, so the results do not depend on the number of threads.

#include "engine/common/parallel.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <vector>

namespace Norvo::Detail {

// The values of N planes at one pixel; N is 1, 2, 4 or 8. Vector arithmetic
// works lane by lane with the same single-precision operations as on floats.
// Rows of packs are also read as floats or as narrower packs.
template <int N>
struct PackOf {
    typedef float type __attribute__((vector_size(N * sizeof(float)), may_alias));
};
template <>
struct PackOf<1> {
    using type = float;
};
using Pack2 = PackOf<2>::type;
using Pack4 = PackOf<4>::type;
using Pack8 = PackOf<8>::type;

// The window radius after lowering it to fit the plane.
inline int fittedBoxRadius(int radius, int width, int height)
{
    radius = std::max(radius, 0);
    if (2 * radius >= width)
        radius = (width - 1) / 2;
    if (2 * radius >= height)
        radius = (height - 1) / 2;
    return radius;
}

// Rows per band: a sixteenth of the plane, enough bands to keep up to
// sixteen threads busy and to even out threads that start late, and no
// fewer than a window height, since a band restarts its sums.
inline int boxBandRows(int height, int radius)
{
    return std::min(height, std::max({(height + 15) / 16, 2 * radius + 1, 16}));
}

// Memory of `bytes` bytes, aligned for vectors and left uninitialised, that
// goes back to a small cache of its thread when released: frame after frame
// the filters' workers then get pages that are already mapped instead of
// fresh ones.
class ScratchBlock {
public:
    explicit ScratchBlock(std::size_t bytes);
    ~ScratchBlock();
    ScratchBlock(ScratchBlock&& other) noexcept : data_(other.data_), size_(other.size_)
    {
        other.data_ = nullptr;
    }
    ScratchBlock(const ScratchBlock&) = delete;
    ScratchBlock& operator=(const ScratchBlock&) = delete;
    ScratchBlock& operator=(ScratchBlock&&) = delete;

    void* get() const { return data_; }

    static constexpr std::size_t kAlignment = 64;

private:
    void* data_;
    std::size_t size_;
};

// `rows` rows of `length` packs in one block.
template <class P>
class RowBuffers {
public:
    RowBuffers(std::size_t length, int rows)
        : length_(length), store_(sizeof(P) * length * std::size_t(rows))
    {
    }
    P* row(int index) const { return static_cast<P*>(store_.get()) + std::size_t(index) * length_; }

private:
    std::size_t length_;
    ScratchBlock store_;
};

inline void addFloats(float* __restrict c, const float* __restrict a, std::size_t n)
{
    for (std::size_t x = 0; x < n; ++x)
        c[x] += a[x];
}
inline void subtractFloats(float* __restrict c, const float* __restrict a, std::size_t n)
{
    for (std::size_t x = 0; x < n; ++x)
        c[x] -= a[x];
}
inline void addAndSubtractFloats(float* __restrict c, const float* __restrict a,
                                 const float* __restrict b, std::size_t n)
{
    for (std::size_t x = 0; x < n; ++x)
        c[x] = c[x] + a[x] - b[x];
}

// A row of means of a plane of packs, read as floats: the value of float k
// (pack k / lanes, lane k % lanes) is sums[k] * factors[k]. The callbacks
// that read means multiply as they go, which saves a pass over the row.
struct MeanRow {
    const float* sums;
    const float* factors;
    float operator[](std::size_t k) const { return sums[k] * factors[k]; }
};

// The running window of a plane of packs as it moves down the rows. Rows are
// fetched with fetch(y, slot), which returns a const P*; the entering row is
// fetched with slot 0, the leaving one with slot 1, so that a producer can
// fill two buffers that are needed at once.
//
// The column sums are padded with zeros on both sides, so that the running
// sum along a row adds and subtracts the same way everywhere; adding or
// subtracting a zero changes nothing. A long row is summed as a few segments,
// each starting afresh, whose running sums proceed side by side.
template <class P>
class RunningBox {
public:
    RunningBox(int width, int height, int radius)
        : w_(std::size_t(width)), height_(height), r_(radius),
          segments_(width >= kSegments * 4 * (2 * radius + 1) ? kSegments : 1),
          segmentLength_((w_ + std::size_t(segments_) - 1) / std::size_t(segments_)),
          columns_(std::size_t(segments_) * segmentLength_ + 2 * std::size_t(radius) + 2),
          columnCount_(w_), reciprocal_(w_ * kLanes)
    {
        for (int x = 0; x < width; ++x)
            columnCount_[x] = float(std::min(width - 1, x + r_) - std::max(0, x - r_) + 1);
    }

    // The window of row y, built from scratch.
    template <class Fetch>
    void start(int y, const Fetch& fetch)
    {
        std::fill(columns_.begin(), columns_.end(), P{});
        for (int yy = std::max(0, y - r_); yy <= std::min(height_ - 1, y + r_); ++yy)
            addRow(column(), fetch(yy, 0), w_);
    }

    // The window moved from row y-1 to row y.
    template <class Fetch>
    void advance(int y, const Fetch& fetch)
    {
        const bool enters = y + r_ < height_;
        const bool leaves = y - r_ - 1 >= 0;
        const P* in = enters ? fetch(y + r_, 0) : nullptr;
        const P* out = leaves ? fetch(y - r_ - 1, 1) : nullptr;
        if (r_ == 0) // the window is the row itself: keep it exact
            std::copy(in, in + w_, column());
        else if (enters && leaves)
            addAndSubtractRows(column(), in, out, w_);
        else if (enters)
            addRow(column(), in, w_);
        else if (leaves)
            subtractRow(column(), out, w_);
    }

    // Packs a row of means needs: the last segment may reach past the row.
    static std::size_t meansLength(int width) { return std::size_t(width) + kSegments; }

    // The means of the window at row y, as window sums written into `sums`
    // (meansLength(width) packs) and the factors that make them means.
    MeanRow means(int y, P* sums)
    {
        // The window's pixel count changes only near the borders: keep its
        // reciprocal for a whole row.
        const float rowCount =
            float(std::min(height_ - 1, y + r_) - std::max(0, y - r_) + 1);
        if (rowCount != reciprocalRowCount_) {
            for (std::size_t x = 0; x < w_; ++x) {
                const float f = 1.0f / (columnCount_[x] * rowCount);
                for (std::size_t k = 0; k < kLanes; ++k)
                    reciprocal_[x * kLanes + k] = f;
            }
            reciprocalRowCount_ = rowCount;
        }
        if (r_ == 0)
            std::copy(column(), column() + w_, sums);
        else if (segments_ == kSegments)
            windowSums<kSegments>(sums);
        else
            windowSums<1>(sums);
        return MeanRow{flat(sums), reciprocal_.data()};
    }

private:
    static constexpr std::size_t kLanes = sizeof(P) / sizeof(float);
    // Running sums side by side: about eight floats' worth per row.
    static constexpr int kSegments =
        sizeof(P) <= 4 ? 8 : sizeof(P) <= 8 ? 4 : sizeof(P) <= 16 ? 2 : 1;

    // Column sums from column 0; r+1 zeros lie on either side.
    P* column() { return columns_.data() + r_ + 1; }

    // Row arithmetic on the packs' floats, lane by lane.
    static float* flat(P* p) { return reinterpret_cast<float*>(p); }
    static const float* flat(const P* p) { return reinterpret_cast<const float*>(p); }
    static void addRow(P* c, const P* a, std::size_t n) { addFloats(flat(c), flat(a), n * kLanes); }
    static void subtractRow(P* c, const P* a, std::size_t n)
    {
        subtractFloats(flat(c), flat(a), n * kLanes);
    }
    static void addAndSubtractRows(P* c, const P* a, const P* b, std::size_t n)
    {
        addAndSubtractFloats(flat(c), flat(a), flat(b), n * kLanes);
    }

    // Window sums along the row from the column sums into out, which has
    // room for meansLength(width) packs.
    template <int S>
    void windowSums(P* __restrict out)
    {
        const std::size_t length = segmentLength_;
        const int r = r_;
        const P* c = column();
        const P* leading = c + r + 1; // the column entering the window of x + 1
        const P* trailing = c - r;    // the column leaving it
        P s[S];
        for (int k = 0; k < S; ++k) {
            const std::ptrdiff_t x0 = std::ptrdiff_t(k * length);
            s[k] = P{};
            for (std::ptrdiff_t j = x0 - r; j <= x0 + r; ++j)
                s[k] += c[j];
        }
        for (std::size_t x = 0; x < length; ++x)
            for (int k = 0; k < S; ++k) {
                const std::size_t i = k * length + x;
                out[i] = s[k];
                s[k] += leading[i] - trailing[i];
            }
    }

    std::size_t w_;
    int height_, r_;
    int segments_;
    std::size_t segmentLength_;
    std::vector<P> columns_;
    std::vector<float> columnCount_;  // pixels of the clipped window along a row
    std::vector<float> reciprocal_;   // 1 / pixels of the window, by column and lane
    float reciprocalRowCount_ = 0.0f; // the window's rows reciprocal_ was made for
};

// Runs every band of rows on the pool's threads: each thread that gets a
// band makes its worker with makeWorker() and calls worker(y0, y1) for each
// band it takes.
template <class MakeWorker>
void forEachBand(int height, int radius, const MakeWorker& makeWorker)
{
    const int bandRows = boxBandRows(height, radius);
    const int bands = (height + bandRows - 1) / bandRows;
    std::atomic<int> next{0};
    onAllThreads([&] {
        int b = next++;
        if (b >= bands)
            return;
        auto worker = makeWorker();
        for (; b < bands; b = next++)
            worker(b * bandRows, std::min(height, (b + 1) * bandRows));
    });
}

// Box means of a plane of packs: produce(y, buffer) returns row y of the
// input, either an existing row or `buffer` after filling it; it may be
// called several times for a row and from several threads. consume(y, means)
// receives the means of row y as a MeanRow, once per row. produce must not
// read what consume writes.
template <class P, class Produce, class Consume>
class BoxMeansWorker {
public:
    BoxMeansWorker(int width, int height, int radius, const Produce& produce,
                   const Consume& consume)
        : box_(width, height, radius), buffers_(std::size_t(width), 2),
          means_(RunningBox<P>::meansLength(width), 1), produce_(produce), consume_(consume)
    {
    }

    void operator()(int y0, int y1)
    {
        const auto fetch = [this](int y, int slot) -> const P* {
            return produce_(y, buffers_.row(slot));
        };
        box_.start(y0, fetch);
        for (int y = y0; y < y1; ++y) {
            if (y > y0)
                box_.advance(y, fetch);
            consume_(y, box_.means(y, means_.row(0)));
        }
    }

private:
    RunningBox<P> box_;
    RowBuffers<P> buffers_, means_;
    const Produce& produce_;
    const Consume& consume_;
};

template <class P, class Produce, class Consume>
void boxMeans(int width, int height, int radius, const Produce& produce, const Consume& consume)
{
    if (width <= 0 || height <= 0)
        return;
    forEachBand(height, radius, [&] {
        return BoxMeansWorker<P, Produce, Consume>(width, height, radius, produce, consume);
    });
}

// Box means of box means in one pass. produce(y, row) fills row y of a
// plane of packs A; its means (a MeanRow) give, through
// coefficients(y, meansA, rowB), row y of a plane of packs B whose means go
// to consume(y, meansB). Plane B
// is never stored whole: a band keeps the rows of its current window in a
// ring.
//
// With KeepProduced plane A gets a ring too, so that every row is produced
// once per band, and both callbacks also receive row y of plane A:
// coefficients(y, meansA, produced, rowB), consume(y, meansB, produced).
// Without it a row is produced again when it leaves the window, which is
// cheaper when the packs are wide and producing is cheap.
template <class PA, class PB, bool KeepProduced, class Produce, class Coefficients,
          class Consume>
class MeansOfMeansWorker {
public:
    MeansOfMeansWorker(int width, int height, int radius, const Produce& produce,
                       const Coefficients& coefficients, const Consume& consume)
        : height_(height), r_(radius), ringRows_(2 * radius + 2), first_(width, height, radius),
          second_(width, height, radius),
          produced_(std::size_t(width), KeepProduced ? ringRows_ : 2),
          producedRow_(std::size_t(ringRows_)),
          meansA_(RunningBox<PA>::meansLength(width), 1), ring_(std::size_t(width), ringRows_),
          meansB_(RunningBox<PB>::meansLength(width), 1),
          produce_(produce), coefficients_(coefficients), consume_(consume)
    {
    }

    void operator()(int y0, int y1)
    {
        const int r = r_;
        std::fill(producedRow_.begin(), producedRow_.end(), -1);
        const auto fetchProduced = [this](int y, int slot) -> const PA* {
            return produced(y, slot);
        };
        const auto fetchRing = [this](int y, int) -> const PB* {
            return ring_.row(y % ringRows_);
        };
        const auto emit = [&](int y) {
            const MeanRow means = first_.means(y, meansA_.row(0));
            if constexpr (KeepProduced)
                coefficients_(y, means, produced(y, 0), ring_.row(y % ringRows_));
            else
                coefficients_(y, means, ring_.row(y % ringRows_));
        };

        // The rows of plane B that the band's first window needs.
        const int top = std::max(0, y0 - r);
        first_.start(top, fetchProduced);
        emit(top);
        for (int y = top + 1; y <= std::min(height_ - 1, y0 + r); ++y) {
            first_.advance(y, fetchProduced);
            emit(y);
        }
        second_.start(y0, fetchRing);
        for (int y = y0; y < y1; ++y) {
            if (y > y0) {
                if (y + r < height_) {
                    first_.advance(y + r, fetchProduced);
                    emit(y + r);
                }
                second_.advance(y, fetchRing);
            }
            const MeanRow means = second_.means(y, meansB_.row(0));
            if constexpr (KeepProduced)
                consume_(y, means, produced(y, 0));
            else
                consume_(y, means);
        }
    }

private:
    // Row y of plane A. Kept, a row is made when first asked for and stays in
    // the ring while it is in the first window or leaving it, which covers
    // every row asked for; otherwise it is made again into the buffer of
    // `slot`.
    const PA* produced(int y, int slot)
    {
        if constexpr (!KeepProduced) {
            PA* row = produced_.row(slot);
            produce_(y, row);
            return row;
        }
        const int kept = y % ringRows_;
        PA* row = produced_.row(kept);
        if (producedRow_[std::size_t(kept)] != y) {
            produce_(y, row);
            producedRow_[std::size_t(kept)] = y;
        }
        return row;
    }

    int height_, r_, ringRows_; // a ring holds a window and the row leaving it
    RunningBox<PA> first_;
    RunningBox<PB> second_;
    RowBuffers<PA> produced_;
    std::vector<int> producedRow_; // which row each kept slot of produced_ holds
    RowBuffers<PA> meansA_;
    RowBuffers<PB> ring_, meansB_;
    const Produce& produce_;
    const Coefficients& coefficients_;
    const Consume& consume_;
};

template <class PA, class PB, bool KeepProduced, class Produce, class Coefficients,
          class Consume>
void boxMeansOfMeans(int width, int height, int radius, const Produce& produce,
                     const Coefficients& coefficients, const Consume& consume)
{
    if (width <= 0 || height <= 0)
        return;
    forEachBand(height, radius, [&] {
        return MeansOfMeansWorker<PA, PB, KeepProduced, Produce, Coefficients, Consume>(
            width, height, radius, produce, coefficients, consume);
    });
}

} // namespace Norvo::Detail
