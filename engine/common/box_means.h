#pragma once
// Box means of several planes at once, produced and consumed row by row, so
// that a filter built from box means reads its planes once per pass.
// Internal to the guided filters.

#include "engine/common/parallel.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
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

// Rows per band. Bands run in parallel, each starting its running column
// sums afresh, so the size depends only on the plane and the radius: the
// results are the same whatever the number of threads.
inline int boxBandRows(int height, int radius)
{
    return std::min(height, std::max(64, 2 * (2 * radius + 1)));
}

// Computes the box means of N planes of width x height floats with the
// window radius `radius` (already fitted).
//
// produce(y, buffers, rows) makes row y of the N input planes available: it
// sets rows[n] to the row, either an existing row or buffers[n] after
// filling it (width floats each). consume(y, means) receives row y of the N
// mean planes; it may overwrite them. Rows are produced more than once, and
// by different threads; consume is called once per row. produce must not
// read what consume writes.
//
// Running sums in single precision: a column-sum buffer updated by the row
// entering and the row leaving the window, and a running window sum along
// each row; the cost per pixel does not depend on the radius.
template <int N, class Produce, class Consume>
void boxMeans(int width, int height, int radius, const Produce& produce, const Consume& consume)
{
    if (width <= 0 || height <= 0)
        return;
    const int r = radius;
    const std::size_t w = std::size_t(width);
    if (r == 0) {
        // Every window is its own pixel: the means are the rows themselves.
        parallelRows(0, height, [&](unsigned y0, unsigned y1) {
            std::vector<float> store(N * w);
            std::array<float*, N> means;
            std::array<const float*, N> in;
            for (int n = 0; n < N; ++n)
                means[n] = store.data() + n * w;
            for (int y = int(y0); y < int(y1); ++y) {
                produce(y, means, in);
                for (int n = 0; n < N; ++n)
                    if (in[n] != means[n])
                        std::copy(in[n], in[n] + w, means[n]);
                consume(y, means);
            }
        });
        return;
    }
    const int bandRows = boxBandRows(height, r);
    const int bands = (height + bandRows - 1) / bandRows;

    // Pixels in the clipped window along a row, by column.
    std::vector<float> columnCount(w);
    for (int x = 0; x < width; ++x)
        columnCount[x] = float(std::min(width - 1, x + r) - std::max(0, x - r) + 1);

    std::atomic<int> nextBand{0};
    onAllThreads([&] {
        std::vector<float> store(4 * N * w);
        std::array<float*, N> columns, entering, leaving, means;
        for (int n = 0; n < N; ++n) {
            columns[n] = store.data() + (4 * n) * w;
            entering[n] = store.data() + (4 * n + 1) * w;
            leaving[n] = store.data() + (4 * n + 2) * w;
            means[n] = store.data() + (4 * n + 3) * w;
        }
        std::array<const float*, N> in, out;

        for (int band = nextBand++; band < bands; band = nextBand++) {
            const int y0 = band * bandRows;
            const int y1 = std::min(height, y0 + bandRows);

            for (int n = 0; n < N; ++n)
                std::fill(columns[n], columns[n] + w, 0.0f);
            for (int y = std::max(0, y0 - r); y <= std::min(height - 1, y0 + r); ++y) {
                produce(y, entering, in);
                for (int n = 0; n < N; ++n)
                    for (std::size_t x = 0; x < w; ++x)
                        columns[n][x] += in[n][x];
            }

            for (int y = y0; y < y1; ++y) {
                if (y > y0) {
                    const bool enters = y + r < height;
                    const bool leaves = y - r - 1 >= 0;
                    if (enters)
                        produce(y + r, entering, in);
                    if (leaves)
                        produce(y - r - 1, leaving, out);
                    for (int n = 0; n < N; ++n) {
                        float* c = columns[n];
                        if (enters && leaves) {
                            for (std::size_t x = 0; x < w; ++x)
                                c[x] = c[x] + in[n][x] - out[n][x];
                        } else if (enters) {
                            for (std::size_t x = 0; x < w; ++x)
                                c[x] += in[n][x];
                        } else if (leaves) {
                            for (std::size_t x = 0; x < w; ++x)
                                c[x] -= out[n][x];
                        }
                    }
                }

                // Window sums along the row, all planes in step.
                float sums[N];
                for (int n = 0; n < N; ++n) {
                    sums[n] = 0.0f;
                    for (int x = 0; x <= r; ++x)
                        sums[n] += columns[n][x];
                }
                int x = 0;
                for (; x < r; ++x) {
                    for (int n = 0; n < N; ++n) {
                        means[n][x] = sums[n];
                        sums[n] += columns[n][x + r + 1];
                    }
                }
                for (; x + r + 1 < width; ++x) {
                    for (int n = 0; n < N; ++n) {
                        means[n][x] = sums[n];
                        sums[n] += columns[n][x + r + 1] - columns[n][x - r];
                    }
                }
                for (; x < width; ++x) {
                    for (int n = 0; n < N; ++n) {
                        means[n][x] = sums[n];
                        sums[n] -= columns[n][x - r];
                    }
                }

                const float rowCount =
                    float(std::min(height - 1, y + r) - std::max(0, y - r) + 1);
                for (int n = 0; n < N; ++n) {
                    float* m = means[n];
                    for (std::size_t i = 0; i < w; ++i)
                        m[i] = m[i] / (columnCount[i] * rowCount);
                }
                consume(y, means);
            }
        }
    });
}

} // namespace Norvo::Detail
