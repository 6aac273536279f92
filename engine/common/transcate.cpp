#include "engine/common/transcate.h"

#include "engine/common/parallel.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace Norvo {

namespace {

// Above this the threshold's square leaves int32; every colour takes part
// long before, so larger thresholds behave alike.
constexpr int kMaxThreshold = 46340;

struct Rgb {
    std::vector<std::int32_t> r, g, b;
    explicit Rgb(std::size_t n) : r(n), g(n), b(n) {}
};

void unpackRow(const std::uint8_t* row, int width, Rgb& out)
{
    for (int x = 0; x < width; ++x) {
        out.r[x] = row[4 * x + 1];
        out.g[x] = row[4 * x + 2];
        out.b[x] = row[4 * x + 3];
    }
}

// Per-pixel counts and sums of the neighbours that take part.
struct Sums {
    std::vector<std::int32_t> n, r, g, b;
    explicit Sums(std::size_t w) : n(w), r(w), g(w), b(w) {}
    void clear()
    {
        std::fill(n.begin(), n.end(), 0);
        std::fill(r.begin(), r.end(), 0);
        std::fill(g.begin(), g.end(), 0);
        std::fill(b.begin(), b.end(), 0);
    }
};

// For x in [x0, x1): when the colour of `other` at x + offset lies within
// `limit` of the colour of `centre` at x, count it and add the values at
// x + offset.
void accumulate(const Rgb& centre, const Rgb& other, const std::int32_t* vr,
                const std::int32_t* vg, const std::int32_t* vb, int offset, int x0, int x1,
                std::int32_t limit, Sums& s)
{
    for (int x = x0; x < x1; ++x) {
        const int o = x + offset;
        const std::int32_t dr = other.r[o] - centre.r[x];
        const std::int32_t dg = other.g[o] - centre.g[x];
        const std::int32_t db = other.b[o] - centre.b[x];
        const std::int32_t in = (dr * dr + dg * dg + db * db) < limit ? 1 : 0;
        s.n[x] += in;
        s.r[x] += in * vr[o];
        s.g[x] += in * vg[o];
        s.b[x] += in * vb[o];
    }
}

} // namespace

void FilterTranscate(int radius, int threshold, int width, int height, float divisor,
                     const std::uint8_t* source, int sourceRowBytes, float* output,
                     std::int32_t* scratch)
{
    if (width <= 0 || height <= 0)
        return;
    threshold = std::clamp(threshold, 1, kMaxThreshold);
    radius = std::max(radius, 0);
    const std::int64_t threshold2 = std::int64_t(threshold) * threshold;
    const std::size_t w = std::size_t(width);
    auto sourceRow = [&](int y) {
        return source + std::ptrdiff_t(y) * std::ptrdiff_t(sourceRowBytes);
    };
    // The colour-distance limit for a neighbour `d` pixels away; 0 when none
    // can take part.
    auto limitAt = [&](int d) {
        return std::int32_t(std::max<std::int64_t>(threshold2 - 3 * std::int64_t(d) * d, 0));
    };

    // Along the rows: rounded integer means of the source colours.
    const int rx = std::min(radius, width - 1);
    Detail::parallelRows(0, height, [&](unsigned y0, unsigned y1) {
        Rgb row(w);
        Sums s(w);
        for (int y = int(y0); y < int(y1); ++y) {
            unpackRow(sourceRow(y), width, row);
            s.clear();
            for (int d = -rx; d <= rx; ++d) {
                const std::int32_t limit = limitAt(d);
                if (limit > 0)
                    accumulate(row, row, row.r.data(), row.g.data(), row.b.data(), d,
                               std::max(0, -d), std::min(width, width - d), limit, s);
            }
            std::int32_t* out = scratch + std::size_t(y) * w * 3;
            for (std::size_t x = 0; x < w; ++x) {
                const std::int32_t n = s.n[x];
                out[3 * x] = (n + 2 * s.r[x]) / (2 * n);
                out[3 * x + 1] = (n + 2 * s.g[x]) / (2 * n);
                out[3 * x + 2] = (n + 2 * s.b[x]) / (2 * n);
            }
        }
    });

    // Along the columns: the row means of the neighbours whose source colour
    // is close, as floats in the order blue, green, red.
    const int ry = std::min(radius, height - 1);
    Detail::parallelRows(0, height, [&](unsigned y0, unsigned y1) {
        Rgb centre(w), other(w), means(w);
        Sums s(w);
        for (int y = int(y0); y < int(y1); ++y) {
            unpackRow(sourceRow(y), width, centre);
            s.clear();
            for (int d = -ry; d <= ry; ++d) {
                const int yy = y + d;
                const std::int32_t limit = limitAt(d);
                if (yy < 0 || yy >= height || limit == 0)
                    continue;
                unpackRow(sourceRow(yy), width, other);
                const std::int32_t* m = scratch + std::size_t(yy) * w * 3;
                for (std::size_t x = 0; x < w; ++x) {
                    means.r[x] = m[3 * x];
                    means.g[x] = m[3 * x + 1];
                    means.b[x] = m[3 * x + 2];
                }
                accumulate(centre, other, means.r.data(), means.g.data(), means.b.data(), 0, 0,
                           width, limit, s);
            }
            float* out = output + std::size_t(y) * w * 3;
            for (std::size_t x = 0; x < w; ++x) {
                const float den = divisor * float(s.n[x]);
                out[3 * x] = float(s.b[x]) / den;
                out[3 * x + 1] = float(s.g[x]) / den;
                out[3 * x + 2] = float(s.r[x]) / den;
            }
        }
    });
}

} // namespace Norvo
