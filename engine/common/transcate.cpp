#include "engine/common/transcate.h"

#include "engine/common/parallel.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace Norvo {

namespace {

// Colours, counts and sums are small whole numbers, held exactly in floats
// (below 2^24), which the vector units handle well.
struct Rgb {
    std::vector<float> r, g, b;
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

// The core of accumulate(), on aligned runs of `count` pixels.
void neighbours(const float* __restrict cr, const float* __restrict cg,
                const float* __restrict cb, const float* __restrict orr,
                const float* __restrict og, const float* __restrict ob,
                const float* __restrict vr, const float* __restrict vg,
                const float* __restrict vb, float limit, std::size_t count,
                float* __restrict n, float* __restrict sr, float* __restrict sg,
                float* __restrict sb)
{
    for (std::size_t x = 0; x < count; ++x) {
        const float dr = orr[x] - cr[x];
        const float dg = og[x] - cg[x];
        const float db = ob[x] - cb[x];
        // 1 when the neighbour takes part, else 0 (products stay exact).
        const float in = dr * dr + dg * dg + db * db < limit ? 1.0f : 0.0f;
        n[x] += in;
        sr[x] += in * vr[x];
        sg[x] += in * vg[x];
        sb[x] += in * vb[x];
    }
}

// Per-pixel counts and sums of the neighbours that take part.
struct Sums {
    std::vector<float> n, r, g, b;
    explicit Sums(std::size_t w) : n(w), r(w), g(w), b(w) {}
    void clear()
    {
        std::fill(n.begin(), n.end(), 0.0f);
        std::fill(r.begin(), r.end(), 0.0f);
        std::fill(g.begin(), g.end(), 0.0f);
        std::fill(b.begin(), b.end(), 0.0f);
    }
};

// For x in [x0, x1): when the colour of `other` at x + offset lies within
// `limit` of the colour of `centre` at x, count it and add the values at
// x + offset.
void accumulate(const Rgb& centre, const Rgb& other, const float* vr, const float* vg,
                const float* vb, int offset, int x0, int x1, float limit, Sums& s)
{
    const std::size_t count = std::size_t(std::max(x1 - x0, 0));
    const std::size_t at = std::size_t(x0), from = std::size_t(x0 + offset);
    neighbours(centre.r.data() + at, centre.g.data() + at, centre.b.data() + at,
               other.r.data() + from, other.g.data() + from, other.b.data() + from, vr + from,
               vg + from, vb + from, limit, count, s.n.data() + at, s.r.data() + at,
               s.g.data() + at, s.b.data() + at);
}

} // namespace

void FilterTranscate(int radius, int threshold, int width, int height, float divisor,
                     const std::uint8_t* source, int sourceRowBytes, float* output,
                     std::int32_t* scratch)
{
    if (width <= 0 || height <= 0)
        return;
    threshold = std::max(threshold, 1);
    radius = std::max(radius, 0);
    const std::int64_t threshold2 = std::int64_t(threshold) * threshold;
    const std::size_t w = std::size_t(width);
    auto sourceRow = [&](int y) {
        return source + std::ptrdiff_t(y) * std::ptrdiff_t(sourceRowBytes);
    };
    // The colour-distance limit for a neighbour `d` pixels away; 0 when none
    // can take part. Colour distances stay below 2^18, so a larger limit
    // works as 2^24, which a float holds exactly.
    auto limitAt = [&](int d) {
        const std::int64_t limit = threshold2 - 3 * std::int64_t(d) * d;
        return float(std::clamp<std::int64_t>(limit, 0, 1 << 24));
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
                const float limit = limitAt(d);
                if (limit > 0.0f)
                    accumulate(row, row, row.r.data(), row.g.data(), row.b.data(), d,
                               std::max(0, -d), std::min(width, width - d), limit, s);
            }
            // The rounded means (n + 2 sum) / (2n), whole numbers well within a
            // double's precision, so the quotient truncates exactly.
            std::int32_t* out = scratch + std::size_t(y) * w * 3;
            for (std::size_t x = 0; x < w; ++x) {
                const double n = s.n[x];
                out[3 * x] = std::int32_t((n + 2.0 * s.r[x]) / (2.0 * n));
                out[3 * x + 1] = std::int32_t((n + 2.0 * s.g[x]) / (2.0 * n));
                out[3 * x + 2] = std::int32_t((n + 2.0 * s.b[x]) / (2.0 * n));
            }
        }
    });

    // Along the columns: the row means of the neighbours whose source colour
    // is close, as floats in the order blue, green, red.
    const int ry = std::min(radius, height - 1);
    Detail::parallelRows(0, height, [&](unsigned y0, unsigned y1) {
        // The source colours and row means of the rows around y, each
        // unpacked once.
        const int slots = 2 * ry + 1;
        std::vector<Rgb> colours(static_cast<std::size_t>(slots), Rgb(w));
        std::vector<Rgb> means(static_cast<std::size_t>(slots), Rgb(w));
        std::vector<int> loaded(std::size_t(slots), -1);
        auto load = [&](int yy) {
            const std::size_t slot = std::size_t(yy % slots);
            if (loaded[slot] != yy) {
                unpackRow(sourceRow(yy), width, colours[slot]);
                const std::int32_t* m = scratch + std::size_t(yy) * w * 3;
                Rgb& mean = means[slot];
                for (std::size_t x = 0; x < w; ++x) {
                    mean.r[x] = float(m[3 * x]);
                    mean.g[x] = float(m[3 * x + 1]);
                    mean.b[x] = float(m[3 * x + 2]);
                }
                loaded[slot] = yy;
            }
            return slot;
        };
        Sums s(w);
        for (int y = int(y0); y < int(y1); ++y) {
            const Rgb& centre = colours[load(y)];
            s.clear();
            for (int d = -ry; d <= ry; ++d) {
                const int yy = y + d;
                const float limit = limitAt(d);
                if (yy < 0 || yy >= height || limit == 0.0f)
                    continue;
                const std::size_t slot = load(yy);
                accumulate(centre, colours[slot], means[slot].r.data(), means[slot].g.data(),
                           means[slot].b.data(), 0, 0, width, limit, s);
            }
            float* out = output + std::size_t(y) * w * 3;
            for (std::size_t x = 0; x < w; ++x) {
                const float den = divisor * s.n[x];
                out[3 * x] = s.b[x] / den;
                out[3 * x + 1] = s.g[x] / den;
                out[3 * x + 2] = s.r[x] / den;
            }
        }
    });
}

} // namespace Norvo
