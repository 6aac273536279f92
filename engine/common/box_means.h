#pragma once
// Box means of several planes at once, produced and consumed row by row, so
// that the guided filters read their planes once. Internal to the filters.
//
// The means are running sums in single precision: a column-sum buffer
// updated by the row entering and the row leaving the window, and a running
// window sum along each row, so the cost per pixel does not depend on the
// radius; each sum is then multiplied by the reciprocal of its window's pixel
// count. The plane is cut into bands of rows that run in parallel, each
// starting its sums afresh; the bands depend on the plane's height, the
// radius and whether the pool has more than eight threads, not on how many
// threads take part.

#include "engine/common/parallel.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

namespace Norvo::Detail {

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

// Rows per band. A band restarts its sums, which costs about a window
// height of rows, so there are as few bands as keep the pool's threads busy:
// eight on machines of up to eight threads, sixteen on larger ones, and none
// lower than a window height.
inline int boxBandRows(int height, int radius)
{
    const int bands = poolThreads() > 8 ? 16 : 8;
    return std::min(height, std::max({(height + bands - 1) / bands, 2 * radius + 1, 16}));
}

template <int N>
using PlaneRows = std::array<float*, N>;
template <int N>
using ConstPlaneRows = std::array<const float*, N>;

// The running window of N planes as it moves down the rows. Rows are fetched
// with fetch(y, slot), which returns ConstPlaneRows<N>; the entering row is
// fetched with slot 0, the leaving one with slot 1, so a producer can fill two
// buffers that are needed at once.
//
// The column sums are padded with zeros on both sides, so that the running
// sum along a row adds and subtracts the same way everywhere; adding or
// subtracting a zero changes nothing. A long row is summed as a few segments,
// each starting afresh, whose running sums proceed side by side.
template <int N>
class RunningBox {
public:
    RunningBox(int width, int height, int radius)
        : w_(std::size_t(width)), height_(height), r_(radius),
          segments_(width >= kSegments * 4 * (2 * radius + 1) ? kSegments : 1),
          segmentLength_((w_ + std::size_t(segments_) - 1) / std::size_t(segments_)),
          stride_(std::size_t(segments_) * segmentLength_ + 2 * std::size_t(radius) + 2),
          columns_(N * stride_), sums_(N * std::size_t(segments_) * segmentLength_),
          columnCount_(w_), reciprocal_(w_)
    {
        for (int x = 0; x < width; ++x)
            columnCount_[x] = float(std::min(width - 1, x + r_) - std::max(0, x - r_) + 1);
    }

    // The window of row y, built from scratch.
    template <class Fetch>
    void start(int y, const Fetch& fetch)
    {
        std::fill(columns_.begin(), columns_.end(), 0.0f);
        for (int yy = std::max(0, y - r_); yy <= std::min(height_ - 1, y + r_); ++yy) {
            const ConstPlaneRows<N> in = fetch(yy, 0);
            for (int n = 0; n < N; ++n)
                addRow(column(n), in[n], w_);
        }
    }

    // The window moved from row y-1 to row y.
    template <class Fetch>
    void advance(int y, const Fetch& fetch)
    {
        const bool enters = y + r_ < height_;
        const bool leaves = y - r_ - 1 >= 0;
        ConstPlaneRows<N> in{}, out{};
        if (enters)
            in = fetch(y + r_, 0);
        if (leaves)
            out = fetch(y - r_ - 1, 1);
        for (int n = 0; n < N; ++n) {
            if (r_ == 0) // the window is the row itself: keep it exact
                std::copy(in[n], in[n] + w_, column(n));
            else if (enters && leaves)
                addAndSubtractRows(column(n), in[n], out[n], w_);
            else if (enters)
                addRow(column(n), in[n], w_);
            else if (leaves)
                subtractRow(column(n), out[n], w_);
        }
    }

    // The means of the window at row y.
    void means(int y, const PlaneRows<N>& out)
    {
        if (r_ == 0) {
            for (int n = 0; n < N; ++n)
                std::copy(column(n), column(n) + w_, out[n]);
            return;
        }
        if (segments_ == kSegments)
            windowSums<kSegments>();
        else
            windowSums<1>();
        // The window's pixel count changes only near the borders: keep its
        // reciprocal for a whole row and multiply by it.
        const float rowCount =
            float(std::min(height_ - 1, y + r_) - std::max(0, y - r_) + 1);
        if (rowCount != reciprocalRowCount_) {
            for (std::size_t x = 0; x < w_; ++x)
                reciprocal_[x] = 1.0f / (columnCount_[x] * rowCount);
            reciprocalRowCount_ = rowCount;
        }
        for (int n = 0; n < N; ++n)
            scaleRow(out[n], sum(n), reciprocal_.data(), w_);
    }

private:
    // Running sums side by side: about eight per row.
    static constexpr int kSegments = N == 1 ? 8 : N == 2 ? 4 : N <= 4 ? 2 : 1;

    // Column sums of plane n, from column 0; r+1 zeros lie on either side.
    float* column(int n) { return columns_.data() + std::size_t(n) * stride_ + r_ + 1; }
    float* sum(int n) { return sums_.data() + std::size_t(n) * segments_ * segmentLength_; }

    static void addRow(float* __restrict c, const float* __restrict a, std::size_t n)
    {
        for (std::size_t x = 0; x < n; ++x)
            c[x] += a[x];
    }
    static void subtractRow(float* __restrict c, const float* __restrict a, std::size_t n)
    {
        for (std::size_t x = 0; x < n; ++x)
            c[x] -= a[x];
    }
    static void addAndSubtractRows(float* __restrict c, const float* __restrict a,
                                   const float* __restrict b, std::size_t n)
    {
        for (std::size_t x = 0; x < n; ++x)
            c[x] = c[x] + a[x] - b[x];
    }
    static void scaleRow(float* __restrict m, const float* __restrict s,
                         const float* __restrict factor, std::size_t n)
    {
        for (std::size_t x = 0; x < n; ++x)
            m[x] = s[x] * factor[x];
    }

    // Window sums along the row from the column sums into sums_.
    template <int S>
    void windowSums()
    {
        const std::size_t length = segmentLength_;
        const int r = r_;
        const float* leading[N];  // the column entering the window of x + 1
        const float* trailing[N]; // the column leaving it
        float* out[N];
        float s[N][S];
        for (int n = 0; n < N; ++n) {
            const float* c = column(n);
            leading[n] = c + r + 1;
            trailing[n] = c - r;
            out[n] = sum(n);
            for (int k = 0; k < S; ++k) {
                const std::ptrdiff_t x0 = std::ptrdiff_t(k * length);
                s[n][k] = 0.0f;
                for (std::ptrdiff_t j = x0 - r; j <= x0 + r; ++j)
                    s[n][k] += c[j];
            }
        }
        // The change of the window sum from x to x + 1, all at once; then the
        // running sums, which leave each window sum in place of its change.
        for (int n = 0; n < N; ++n)
            differenceRow(out[n], leading[n], trailing[n], S * length);
        for (std::size_t x = 0; x < length; ++x)
            for (int k = 0; k < S; ++k)
                for (int n = 0; n < N; ++n) {
                    const std::size_t i = k * length + x;
                    const float step = out[n][i];
                    out[n][i] = s[n][k];
                    s[n][k] += step;
                }
    }

    static void differenceRow(float* __restrict d, const float* __restrict a,
                              const float* __restrict b, std::size_t n)
    {
        for (std::size_t x = 0; x < n; ++x)
            d[x] = a[x] - b[x];
    }

    std::size_t w_;
    int height_, r_;
    int segments_;
    std::size_t segmentLength_, stride_;
    std::vector<float> columns_, sums_;
    std::vector<float> columnCount_; // pixels of the clipped window along a row
    std::vector<float> reciprocal_;  // 1 / pixels of the window, by column
    float reciprocalRowCount_ = 0.0f; // the window's rows reciprocal_ was made for
};

// A block of floats, left uninitialised, that goes back to a small cache of
// its thread when released: frame after frame the filters' workers then get
// pages that are already mapped instead of fresh ones.
class ScratchBlock {
public:
    explicit ScratchBlock(std::size_t count);
    ~ScratchBlock();
    ScratchBlock(ScratchBlock&& other) noexcept : data_(std::move(other.data_)), size_(other.size_)
    {
        other.size_ = 0;
    }
    ScratchBlock(const ScratchBlock&) = delete;
    ScratchBlock& operator=(const ScratchBlock&) = delete;
    ScratchBlock& operator=(ScratchBlock&&) = delete;

    float* get() const { return data_.get(); }

private:
    std::unique_ptr<float[]> data_;
    std::size_t size_;
};

// Width-sized rows of N planes in one block, left uninitialised.
template <int N>
class RowBuffers {
public:
    explicit RowBuffers(std::size_t width, int rows = 1)
        : width_(width), store_(N * width * std::size_t(rows))
    {
    }
    PlaneRows<N> rows(int index = 0) const
    {
        PlaneRows<N> p;
        for (int n = 0; n < N; ++n)
            p[n] = store_.get() + (std::size_t(index) * N + n) * width_;
        return p;
    }

private:
    std::size_t width_;
    ScratchBlock store_;
};

template <int N>
ConstPlaneRows<N> asConst(const PlaneRows<N>& p)
{
    ConstPlaneRows<N> c;
    std::copy(p.begin(), p.end(), c.begin());
    return c;
}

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

// Box means of N planes: produce(y, buffers, rows) makes row y of the inputs
// available, either pointing rows[n] at an existing row or filling
// buffers[n] and pointing at it; it may be called several times for a row
// and from several threads. consume(y, means) receives the means of row y,
// once per row, and may overwrite them. produce must not read what consume
// writes.
template <int N, class Produce, class Consume>
class BoxMeansWorker {
public:
    BoxMeansWorker(int width, int height, int radius, const Produce& produce,
                   const Consume& consume)
        : box_(width, height, radius), buffers_(std::size_t(width), 2),
          means_(std::size_t(width)), produce_(produce), consume_(consume)
    {
    }

    void operator()(int y0, int y1)
    {
        const auto fetch = [this](int y, int slot) {
            ConstPlaneRows<N> rows;
            produce_(y, buffers_.rows(slot), rows);
            return rows;
        };
        box_.start(y0, fetch);
        for (int y = y0; y < y1; ++y) {
            if (y > y0)
                box_.advance(y, fetch);
            box_.means(y, means_.rows());
            consume_(y, means_.rows());
        }
    }

private:
    RunningBox<N> box_;
    RowBuffers<N> buffers_, means_;
    const Produce& produce_;
    const Consume& consume_;
};

template <int N, class Produce, class Consume>
void boxMeans(int width, int height, int radius, const Produce& produce, const Consume& consume)
{
    if (width <= 0 || height <= 0)
        return;
    forEachBand(height, radius, [&] {
        return BoxMeansWorker<N, Produce, Consume>(width, height, radius, produce, consume);
    });
}

// Box means of box means in one pass. produce(y, rows) fills row y of NA
// planes; their means give, through coefficients(y, meansA, rowsB), row y of
// NB planes whose means go to consume(y, meansB). The NB planes are never
// stored whole: a band keeps the rows of its current window in a ring.
//
// With KeepProduced the NA planes get a ring too, so that every row is
// produced once per band, and both callbacks also receive row y of the NA
// planes: coefficients(y, meansA, produced, rowsB), consume(y, meansB,
// produced). Without it a row is produced again when it leaves the window,
// which is cheaper when there are many planes and producing is cheap.
template <int NA, int NB, bool KeepProduced, class Produce, class Coefficients, class Consume>
class MeansOfMeansWorker {
public:
    MeansOfMeansWorker(int width, int height, int radius, const Produce& produce,
                       const Coefficients& coefficients, const Consume& consume)
        : height_(height), r_(radius), ringRows_(2 * radius + 2), first_(width, height, radius),
          second_(width, height, radius),
          produced_(std::size_t(width), KeepProduced ? ringRows_ : 2),
          producedRow_(std::size_t(ringRows_)), meansA_(std::size_t(width)),
          ring_(std::size_t(width), ringRows_), meansB_(std::size_t(width)), produce_(produce),
          coefficients_(coefficients), consume_(consume)
    {
    }

    void operator()(int y0, int y1)
    {
        const int r = r_;
        std::fill(producedRow_.begin(), producedRow_.end(), -1);
        const auto fetchProduced = [this](int y, int slot) {
            return asConst<NA>(produced(y, slot));
        };
        const auto fetchRing = [this](int y, int) {
            return asConst<NB>(ring_.rows(y % ringRows_));
        };
        const auto emit = [&](int y) {
            first_.means(y, meansA_.rows());
            if constexpr (KeepProduced)
                coefficients_(y, meansA_.rows(), asConst<NA>(produced(y, 0)),
                              ring_.rows(y % ringRows_));
            else
                coefficients_(y, meansA_.rows(), ring_.rows(y % ringRows_));
        };

        // The rows of the second planes that the band's first window needs.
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
            second_.means(y, meansB_.rows());
            if constexpr (KeepProduced)
                consume_(y, meansB_.rows(), asConst<NA>(produced(y, 0)));
            else
                consume_(y, meansB_.rows());
        }
    }

private:
    // Row y of the produced planes. Kept, a row is made when first asked for
    // and stays in the ring while it is in the first window or leaving it,
    // which covers every row asked for; otherwise it is made again into the
    // buffer of `slot`.
    PlaneRows<NA> produced(int y, int slot)
    {
        if constexpr (!KeepProduced) {
            const PlaneRows<NA> rows = produced_.rows(slot);
            produce_(y, rows);
            return rows;
        }
        const int kept = y % ringRows_;
        const PlaneRows<NA> rows = produced_.rows(kept);
        if (producedRow_[std::size_t(kept)] != y) {
            produce_(y, rows);
            producedRow_[std::size_t(kept)] = y;
        }
        return rows;
    }

    int height_, r_, ringRows_; // a ring holds a window and the row leaving it
    RunningBox<NA> first_;
    RunningBox<NB> second_;
    RowBuffers<NA> produced_;
    std::vector<int> producedRow_; // which row each kept slot of produced_ holds
    RowBuffers<NA> meansA_;
    RowBuffers<NB> ring_, meansB_;
    const Produce& produce_;
    const Coefficients& coefficients_;
    const Consume& consume_;
};

template <int NA, int NB, bool KeepProduced, class Produce, class Coefficients, class Consume>
void boxMeansOfMeans(int width, int height, int radius, const Produce& produce,
                     const Coefficients& coefficients, const Consume& consume)
{
    if (width <= 0 || height <= 0)
        return;
    forEachBand(height, radius, [&] {
        return MeansOfMeansWorker<NA, NB, KeepProduced, Produce, Coefficients, Consume>(
            width, height, radius, produce, coefficients, consume);
    });
}

} // namespace Norvo::Detail
