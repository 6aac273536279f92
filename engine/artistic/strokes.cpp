#include "engine/artistic/strokes.h"

#include "engine/common/lightness.h"
#include "engine/common/parallel.h"
#include "engine/common/progress_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define LINECAST_DAB_AVX2 1
#endif

namespace Norvo::Detail {

namespace {

// ---- shared values touched by several workers at once ---------------------

std::uint8_t maskAt(const StrokeFrame& f, int pixel)
{
    return __atomic_load_n(f.mask + pixel, __ATOMIC_RELAXED);
}

void setMask(const StrokeFrame& f, int pixel, std::uint8_t value)
{
    __atomic_store_n(f.mask + pixel, value, __ATOMIC_RELAXED);
}

// The working canvas at one pixel.
void canvasColour(const StrokeFrame& f, int pixel, float* out)
{
    const int y = pixel / f.ws;
    if (f.canvasLocks)
        f.canvasLocks->lock(y, y);
    std::memcpy(out, f.canvas + 3 * std::size_t(pixel), 3 * sizeof(float));
    if (f.canvasLocks)
        f.canvasLocks->unlock(y, y);
}

// ---- geometry ---------------------------------------------------------------

// The nearest pixel coordinate: half away from zero (add +-0.5, truncate).
// Far-away values are held at +-2^30, which lies outside every image.
int nearest(float v)
{
    constexpr float kFar = 1073741824.0f;
    if (!(v > -kFar))
        return -int(kFar);
    if (!(v < kFar))
        return int(kFar);
    return int(v + (v < 0.0f ? -0.5f : 0.5f));
}

bool inside(int x, int y, int w, int h) { return x >= 0 && y >= 0 && x < w && y < h; }

// Integer part of a float bound, held within the image's index range so the
// conversion cannot overflow.
int boundIndex(float v, int size)
{
    if (!(v > -1.0f))
        return -1;
    if (!(v < float(size)))
        return size;
    return int(v);
}

// Orientation of the contour at (cx, cy) from the structure tensor of the
// 5 x 5 window around it: the angle of the dominant gradient direction.
float contourAngle(int ws, int hs, int cx, int cy, const float* gx, const float* gy)
{
    float sxx = 0.0f, syy = 0.0f, sxy = 0.0f;
    const int y0 = std::max(0, cy - 2), y1 = std::min(hs - 1, cy + 2);
    const int x0 = std::max(0, cx - 2), x1 = std::min(ws - 1, cx + 2);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(ws) + std::size_t(x);
            sxx += gx[i] * gx[i];
            syy += gy[i] * gy[i];
            sxy += gx[i] * gy[i];
        }
    return std::atan2(2.0f * sxy, sxx - syy) / 2.0f;
}

// The share of a pixel's colour error that counts, by its distance `border`
// to the image border: errors near the border count less. A stroke length of
// 0 counts every pixel as far from the border.
float borderWeight(int border, float maxLength)
{
    float r = float(border) / maxLength;
    if (!(r < 1.0f))
        r = 1.0f;
    return 1.0f + 10.0f * r;
}

int borderDistance(int x, int y, int ws, int hs)
{
    return std::min(std::min(x, ws - 1 - x), std::min(y, hs - 1 - y));
}

} // namespace

// ---- helpers ----------------------------------------------------------------------

float taper(float e)
{
    if (e < 0.25f)
        return 4.0f * e;
    if (e > 0.75f)
        return 4.0f * (1.0f - e);
    return 1.0f;
}

float spreadAngle(float angle, float spread, int r)
{
    constexpr float kInvTwo31 = 1.0f / 2147483648.0f;
    return angle + spread * (float(r) * 2.0f * kInvTwo31 - 1.0f);
}

float strokeDistance(const float* a, const float* b)
{
    const float d0 = a[0] - b[0];
    const float d1 = a[1] - b[1];
    const float d2 = a[2] - b[2];
    return 0.5f * d0 * d0 + 1.6f * d1 * d1 + 0.9f * d2 * d2;
}

CanvasLocks::CanvasLocks(int height)
    : bands_(new Band[std::size_t(std::max(1, (height + kBandRows - 1) / kBandRows))])
{
}

void CanvasLocks::lock(int y0, int y1)
{
    for (int b = y0 / kBandRows; b <= y1 / kBandRows; ++b)
        bands_[b].lock.lock();
}

void CanvasLocks::unlock(int y0, int y1)
{
    for (int b = y0 / kBandRows; b <= y1 / kBandRows; ++b)
        bands_[b].lock.unlock();
}

#ifdef LINECAST_DAB_AVX2
namespace {

// What a dab's rows share: the centre, the disc and the blend.
struct DabShape {
    float x, r, r2, k;
    const float* colour;
};

// Blends the pixels of one dab row eight at a time from `px` while the row
// has eight more pixels and `px` is within the chord end `xb`; returns the
// first pixel not done. Each lane runs the operations of the four-pixel
// loop in drawDab in the same order, and without fused multiply-adds, so
// every value is rounded as there: the pixels do not depend on the path.
__attribute__((target("avx2"))) int blendEight(float* row, int px, int xb, int width, float dy2,
                                               const DabShape& d)
{
    const __m256 vx = _mm256_set1_ps(d.x), vr = _mm256_set1_ps(d.r), vr2 = _mm256_set1_ps(d.r2),
                 vk = _mm256_set1_ps(d.k), one = _mm256_set1_ps(1.0f), c15 = _mm256_set1_ps(1.5f),
                 c25 = _mm256_set1_ps(2.5f), vdy2 = _mm256_set1_ps(dy2);
    const float* c = d.colour;
    const __m256 col0 = _mm256_setr_ps(c[0], c[1], c[2], c[0], c[1], c[2], c[0], c[1]);
    const __m256 col1 = _mm256_setr_ps(c[2], c[0], c[1], c[2], c[0], c[1], c[2], c[0]);
    const __m256 col2 = _mm256_setr_ps(c[1], c[2], c[0], c[1], c[2], c[0], c[1], c[2]);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // The weight of pixel i spread over its three values.
    const __m256i spread0 = _mm256_setr_epi32(0, 0, 0, 1, 1, 1, 2, 2);
    const __m256i spread1 = _mm256_setr_epi32(2, 3, 3, 3, 4, 4, 4, 5);
    const __m256i spread2 = _mm256_setr_epi32(5, 5, 6, 6, 6, 7, 7, 7);
    for (; px <= xb && px + 7 < width; px += 8) {
        const __m256 fx = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(px), lanes));
        const __m256 dx = _mm256_sub_ps(fx, vx);
        const __m256 d2 = _mm256_add_ps(_mm256_mul_ps(dx, dx), vdy2);
        const __m256 u = _mm256_div_ps(_mm256_sqrt_ps(d2), vr);
        const __m256 shape = _mm256_sub_ps(_mm256_mul_ps(_mm256_mul_ps(c15, u), u), _mm256_mul_ps(c25, u));
        const __m256 weight = _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(shape, _mm256_sqrt_ps(u)), one), vk);
        const __m256 w = _mm256_and_ps(_mm256_cmp_ps(d2, vr2, _CMP_LT_OQ), weight);
        const __m256 w0 = _mm256_permutevar8x32_ps(w, spread0);
        const __m256 w1 = _mm256_permutevar8x32_ps(w, spread1);
        const __m256 w2 = _mm256_permutevar8x32_ps(w, spread2);
        float* p = row + 3 * std::size_t(px);
        const __m256 a0 = _mm256_loadu_ps(p), a1 = _mm256_loadu_ps(p + 8), a2 = _mm256_loadu_ps(p + 16);
        _mm256_storeu_ps(p, _mm256_add_ps(_mm256_mul_ps(col0, w0), _mm256_mul_ps(a0, _mm256_sub_ps(one, w0))));
        _mm256_storeu_ps(p + 8, _mm256_add_ps(_mm256_mul_ps(col1, w1), _mm256_mul_ps(a1, _mm256_sub_ps(one, w1))));
        _mm256_storeu_ps(p + 16, _mm256_add_ps(_mm256_mul_ps(col2, w2), _mm256_mul_ps(a2, _mm256_sub_ps(one, w2))));
    }
    return px;
}

const bool kHasAvx2 = __builtin_cpu_supports("avx2");

} // namespace
#endif

void drawDab(int width, int height, const float* colour, float* canvas, float x, float y,
             float opacity, float radius, CanvasLocks* locks)
{
    const float luma = 0.299f * colour[2] + 0.587f * colour[1] + 0.114f * colour[0];
    const float r = float(double(radius) * (2.0 - double(luma)));
    if (!(r > 0.0f))
        return;
    const int y0 = std::max(0, boundIndex(y - r, height));
    const int y1 = std::min(height - 1, boundIndex(r + y + 1.0f, height));
    const int x0 = std::max(0, boundIndex(x - r, width));
    const int x1 = std::min(width - 1, boundIndex(r + x + 1.0f, width));
    if (y0 > y1 || x0 > x1)
        return;
    const float k = (1.0f - luma) * opacity;
    const float r2 = r * r;

    // One pixel: its weight, 0 outside the disc (which leaves the values
    // exactly as they are), and the blend.
    auto blendPixel = [&](float* c, float dx, float dy2) {
        const float d2 = dx * dx + dy2;
        if (!(d2 < r2))
            return;
        const float u = std::sqrt(d2) / r;
        const float weight = ((1.5f * u * u - 2.5f * u) * std::sqrt(u) + 1.0f) * k;
        for (int j = 0; j < 3; ++j)
            c[j] = colour[j] * weight + c[j] * (1.0f - weight);
    };
#ifdef __SSE2__
    // Four pixels at a time, the same operations in each lane.
    const __m128 vx = _mm_set1_ps(x), vr = _mm_set1_ps(r), vr2 = _mm_set1_ps(r2),
                 vk = _mm_set1_ps(k), one = _mm_set1_ps(1.0f), c15 = _mm_set1_ps(1.5f),
                 c25 = _mm_set1_ps(2.5f);
    const __m128 col0 = _mm_setr_ps(colour[0], colour[1], colour[2], colour[0]);
    const __m128 col1 = _mm_setr_ps(colour[1], colour[2], colour[0], colour[1]);
    const __m128 col2 = _mm_setr_ps(colour[2], colour[0], colour[1], colour[2]);
    const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3);
#endif
    if (locks)
        locks->lock(y0, y1);
    for (int py = y0; py <= y1; ++py) {
        const float dy = float(py) - y;
        const float dy2 = dy * dy;
        if (!(dy2 < r2))
            continue; // d2 >= dy2: no pixel of the row lies inside
        // The row's chord of the disc, widened by a pixel each way so that
        // rounding cannot leave out a pixel the exact test takes. Pixels
        // past the chord get weight 0, so a block of four may run over it
        // within the row.
        const float half = std::sqrt(r2 - dy2);
        const int xa = std::max(x0, boundIndex(x - half, width) - 1);
        const int xb = std::min(x1, boundIndex(x + half, width) + 1);
        float* row = canvas + 3 * std::size_t(py) * std::size_t(width);
        int px = xa;
#ifdef LINECAST_DAB_AVX2
        if (kHasAvx2)
            px = blendEight(row, px, xb, width, dy2, DabShape{x, r, r2, k, colour});
#endif
#ifdef __SSE2__
        const __m128 vdy2 = _mm_set1_ps(dy2);
        for (; px <= xb && px + 3 < width; px += 4) {
            const __m128 fx = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(px), lanes));
            const __m128 dx = _mm_sub_ps(fx, vx);
            const __m128 d2 = _mm_add_ps(_mm_mul_ps(dx, dx), vdy2);
            const __m128 u = _mm_div_ps(_mm_sqrt_ps(d2), vr);
            const __m128 shape = _mm_sub_ps(_mm_mul_ps(_mm_mul_ps(c15, u), u), _mm_mul_ps(c25, u));
            const __m128 weight = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(shape, _mm_sqrt_ps(u)), one), vk);
            const __m128 w = _mm_and_ps(_mm_cmplt_ps(d2, vr2), weight);
            // Weights spread over the three values of each pixel.
            const __m128 w0 = _mm_shuffle_ps(w, w, _MM_SHUFFLE(1, 0, 0, 0));
            const __m128 w1 = _mm_shuffle_ps(w, w, _MM_SHUFFLE(2, 2, 1, 1));
            const __m128 w2 = _mm_shuffle_ps(w, w, _MM_SHUFFLE(3, 3, 3, 2));
            float* c = row + 3 * std::size_t(px);
            const __m128 a0 = _mm_loadu_ps(c), a1 = _mm_loadu_ps(c + 4), a2 = _mm_loadu_ps(c + 8);
            _mm_storeu_ps(c, _mm_add_ps(_mm_mul_ps(col0, w0), _mm_mul_ps(a0, _mm_sub_ps(one, w0))));
            _mm_storeu_ps(c + 4, _mm_add_ps(_mm_mul_ps(col1, w1), _mm_mul_ps(a1, _mm_sub_ps(one, w1))));
            _mm_storeu_ps(c + 8, _mm_add_ps(_mm_mul_ps(col2, w2), _mm_mul_ps(a2, _mm_sub_ps(one, w2))));
        }
#endif
        for (; px <= xb; ++px)
            blendPixel(row + 3 * std::size_t(px), float(px) - x, dy2);
    }
    if (locks)
        locks->unlock(y0, y1);
}

void traceEdgeStroke(int ws, int hs, int x0, int y0, int direction, int& count, float step,
                     float tolerance, float limit, float inertia, PointF* points, int capacity,
                     const float* image, const float* gradX, const float* gradY)
{
    const float dir = float(direction);
    const float* reference = image + 3 * (std::size_t(y0) * std::size_t(ws) + std::size_t(x0));
    const float theta0 = contourAngle(ws, hs, x0, y0, gradX, gradY);
    float dx = dir * -std::sin(theta0);
    float dy = dir * std::cos(theta0);
    float px = float(x0), py = float(y0);
    float walked = 0.0f;
    float previous = 0.0f;
    do {
        if (count >= capacity)
            return;
        const float theta = contourAngle(ws, hs, nearest(px), nearest(py), gradX, gradY);
        const float tx = dir * -std::sin(theta);
        const float ty = dir * std::cos(theta);
        dx = inertia * dx + (1.0f - inertia) * tx;
        dy = inertia * dy + (1.0f - inertia) * ty;
        const float length = std::sqrt(dx * dx + dy * dy);
        if (length > 0.0f) {
            dx = dx / length;
            dy = dy / length;
        }
        px = px + step * dx;
        py = py + step * dy;
        const float ex = px - float(x0), ey = py - float(y0);
        const float d = ex * ex + ey * ey;
        if (d < previous)
            return;
        const int cx = nearest(px), cy = nearest(py);
        if (!inside(cx, cy, ws, hs))
            return;
        const float* here = image + 3 * (std::size_t(cy) * std::size_t(ws) + std::size_t(cx));
        if (strokeDistance(here, reference) > tolerance)
            return;
        points[count++] = PointF{px, py};
        walked += step;
        previous = d;
    } while (walked < limit);
}

// ---- StrokeRandom ---------------------------------------------------------------

StrokeRandom::StrokeRandom(unsigned seed)
{
    std::memset(&data_, 0, sizeof data_);
    initstate_r(seed, state_, sizeof state_, &data_);
}

int StrokeRandom::next()
{
    int32_t r = 0;
    random_r(&data_, &r);
    return r;
}

// ---- straight strokes -------------------------------------------------------

bool drawStraightStroke(const StrokeFrame& f, int x, int y, float angle, float tolerance,
                        float width, float lightness, const InklineArtistic_paramsCalc& p,
                        std::atomic<int>& drawn)
{
    const int ws = f.ws, hs = f.hs;
    const int pixel = y * ws + x;
    float colour[3];
    std::memcpy(colour, f.image + 3 * std::size_t(pixel), sizeof colour);
    const float sn = std::sin(angle), cs = std::cos(angle);
    const float step = p.strokeStep;

    // Walks from the start while the image keeps close to the colour.
    auto walk = [&](float ax, float ay, float& ux, float& uy) {
        ux = float(x);
        uy = float(y);
        float walked = 0.0f;
        for (;;) {
            const int cx = nearest(ux), cy = nearest(uy);
            if (!inside(cx, cy, ws, hs))
                return;
            const float* here = f.image + 3 * (std::size_t(cy) * std::size_t(ws) + std::size_t(cx));
            if (strokeDistance(here, colour) > tolerance)
                return;
            ux = ux + ax;
            uy = uy + ay;
            walked += step;
            if (!(walked < p.maxStrokeLength))
                return;
        }
    };
    float ux = float(x), uy = float(y), tx = float(x), ty = float(y);
    if (p.maxStrokeLength > 0.0f) {
        walk(step * -sn, step * cs, ux, uy);
        walk(step * sn, step * -cs, tx, ty);
    }

    const float length = std::sqrt((ux - tx) * (ux - tx) + (uy - ty) * (uy - ty));
    if (!(length > p.minStrokeLength)) {
        setMask(f, pixel, kMaskNoStroke);
        return false;
    }

    const float half = 0.5f * step;
    for (float e0 = 0.0f; e0 < length + half; e0 += step) {
        const float e = e0 / length;
        drawDab(ws, hs, colour, f.canvas, ux + e * (tx - ux), uy + e * (ty - uy),
                taper(e) * lightness, width, f.canvasLocks);
    }
    if (f.s != 1.0f) {
        const float s = f.s;
        const float fullLength = length * s;
        for (float e0 = 0.0f; e0 < fullLength + half; e0 += step) {
            const float e = e0 / fullLength;
            drawDab(f.width, f.height, colour, f.fullCanvas, s * ux + e * (s * (tx - ux)),
                    s * uy + e * (s * (ty - uy)), taper(e) * lightness, width * s, f.fullCanvasLocks);
        }
    }
    drawn.fetch_add(1, std::memory_order_relaxed);
    return true;
}

// ---- the stages ---------------------------------------------------------------------

int edgeStrokeCapacity(const InklineArtistic_paramsCalc& p)
{
    const float points = 2.0f * p.maxStrokeLength / p.strokeStep + 3.0f;
    if (!(points < float(kMaxStrokePoints)))
        return kMaxStrokePoints;
    return std::max(3, int(points));
}

int drawEdgeStrokes(const StrokeFrame& f, const InklineArtistic_paramsCalc& p,
                    DataStorage::ProgressData* progress)
{
    const int n = f.pixels();
    if (n <= 0 || p.edgeStrokeCount <= 0 || f.edgePixels <= 0)
        return 0;
    SpinLock cursorLock;
    int cursor = 0; // under the lock
    std::atomic<int> drawn{0};
    std::atomic<int> remaining{f.edgePixels};
    const int capacity = edgeStrokeCapacity(p);

    onAllThreads([&] {
        std::vector<PointF> points(static_cast<std::size_t>(capacity));
        while (drawn.load(std::memory_order_relaxed) < p.edgeStrokeCount
               && remaining.load(std::memory_order_relaxed) > 0) {
            // The next start in shuffled order that is still an edge. One
            // round through the order at most: when other workers used up
            // the last edge pixels meanwhile, the stage is over.
            int start = -1;
            {
                std::lock_guard<SpinLock> hold(cursorLock);
                for (int tries = 0; tries < n; ++tries) {
                    const int q = f.order[cursor];
                    cursor = cursor + 1 < n ? cursor + 1 : 0;
                    if (maskAt(f, q) != kMaskPlain) {
                        start = q;
                        break;
                    }
                }
            }
            if (start < 0)
                return;

            const int x = start % f.ws, y = start / f.ws;
            points[0] = PointF{float(x), float(y)};
            int count = 1;
            traceEdgeStroke(f.ws, f.hs, x, y, -1, count, p.strokeStep, p.edgeAccuracy,
                            p.maxStrokeLength, p.edgeInertia, points.data(), capacity, f.image,
                            f.gradX, f.gradY);
            const int first = count;
            traceEdgeStroke(f.ws, f.hs, x, y, +1, count, p.strokeStep, p.edgeAccuracy,
                            p.maxStrokeLength, p.edgeInertia, points.data(), capacity, f.image,
                            f.gradX, f.gradY);
            if (!(p.strokeStep * float(count) > p.minStrokeLength)) {
                setMask(f, start, kMaskPlain);
                remaining.fetch_sub(1, std::memory_order_relaxed);
                continue;
            }
            // From the far end of the first trace through the start to the
            // far end of the second.
            std::reverse(points.begin(), points.begin() + first);

            const int cx = std::clamp(nearest(points[0].x), 0, f.ws - 1);
            const int cy = std::clamp(nearest(points[0].y), 0, f.hs - 1);
            float colour[3];
            std::memcpy(colour, f.image + 3 * (std::size_t(cy) * f.ws + cx), sizeof colour);
            const float last = float(count - 1);
            for (int i = 0; i < count; ++i) {
                const float opacity = taper(float(i) / last) * p.edgeLightness;
                drawDab(f.ws, f.hs, colour, f.canvas, points[i].x, points[i].y, opacity,
                        p.edgeWidth, f.canvasLocks);
                if (f.s != 1.0f)
                    drawDab(f.width, f.height, colour, f.fullCanvas, f.s * points[i].x,
                            f.s * points[i].y, opacity, f.s * p.edgeWidth, f.fullCanvasLocks);
            }
            if (progress) {
                if (progress->isCancelled())
                    return;
                progress->notify();
            }
            drawn.fetch_add(1, std::memory_order_relaxed);
        }
    });
    return drawn.load();
}

int drawShuffledStrokes(const StrokeFrame& f, const InklineArtistic_paramsCalc& p,
                        DataStorage::ProgressData* progress)
{
    const int n = f.pixels();
    const int target = truncToInt(p.grade * float(p.strokeCount));
    if (n <= 0 || target <= 0)
        return 0;
    SpinLock cursorLock;
    int cursor = 0; // under the lock
    std::atomic<bool> orderUsedUp{false};
    std::atomic<int> drawn{0};
    std::atomic<int> started{0};

    onAllThreads([&] {
        // Entries of the shuffled order are taken a few at a time, in order,
        // so that the workers do not queue for the lock at every pixel that
        // needs no stroke.
        constexpr int kBatch = 16;
        int next = 0, end = 0;
        auto take = [&](int& k) {
            if (next == end) {
                {
                    std::lock_guard<SpinLock> hold(cursorLock);
                    next = cursor;
                    end = std::min(n, cursor + kBatch);
                    cursor = end;
                }
                if (next == end) {
                    orderUsedUp.store(true, std::memory_order_relaxed);
                    return false;
                }
            }
            k = next++;
            return true;
        };
        while (drawn.load(std::memory_order_relaxed) < target) {
            if (started.load(std::memory_order_relaxed) - drawn.load(std::memory_order_relaxed) > target
                || (next == end && orderUsedUp.load(std::memory_order_relaxed)))
                return;
            int k = 0, pixel = 0;
            do {
                if (!take(k))
                    return;
                pixel = f.order[k];
            } while (maskAt(f, pixel) == kMaskNoStroke);

            const int x = pixel % f.ws, y = pixel / f.ws;
            float here[3];
            canvasColour(f, pixel, here);
            const float d2 = colorDistance2(0, here, f.image + 3 * std::size_t(pixel));
            // Where the canvas already matches the image there is nothing
            // to draw; near the border a larger error is let pass. (Such a
            // pixel is no attempt: it does not count as started.)
            if (borderWeight(borderDistance(x, y, f.ws, f.hs), p.maxStrokeLength) * d2 < 1.0f)
                continue;
            started.fetch_add(1, std::memory_order_relaxed);
            drawStraightStroke(f, x, y, f.angles[k], p.accuracy, p.strokeWidth, p.strokeLightness, p,
                               drawn);
            if (progress) {
                if (progress->isCancelled())
                    return;
                progress->notify();
            }
        }
    });
    return drawn.load();
}

int drawCandidateStrokes(const StrokeFrame& f, const InklineArtistic_paramsCalc& p,
                         DataStorage::ProgressData* progress)
{
    const int n = f.pixels();
    const int target = truncToInt((1.0f - p.grade) * float(p.strokeCount));
    if (n <= 0 || target <= 0 || p.candidateCount <= 0)
        return 0;
    std::atomic<int> drawn{0};
    std::atomic<int> started{0};
    std::atomic<int> nextWorker{0};

    onAllThreads([&] {
        // The first worker continues the frame's sequence (so one thread
        // draws exactly what the shuffled order's sequence leads to); the
        // others draw from sequences of their own.
        const int worker = nextWorker.fetch_add(1, std::memory_order_relaxed);
        std::unique_ptr<StrokeRandom> own;
        if (worker > 0)
            own = std::make_unique<StrokeRandom>(unsigned(worker) + 1u);
        StrokeRandom& random = worker > 0 ? *own : *f.random;

        // A random pixel through which a straight stroke may still fit; when
        // a thousand draws find none, the first such pixel after the last
        // draw; false when there is none left.
        auto candidate = [&](int& x, int& y) {
            for (int tries = 0; tries < 1000; ++tries) {
                x = random.next() % f.ws;
                y = random.next() % f.hs;
                if (maskAt(f, y * f.ws + x) != kMaskNoStroke)
                    return true;
            }
            const int from = y * f.ws + x;
            for (int i = 0; i < n; ++i) {
                const int q = from + i < n ? from + i : from + i - n;
                if (maskAt(f, q) != kMaskNoStroke) {
                    x = q % f.ws;
                    y = q / f.ws;
                    return true;
                }
            }
            return false;
        };

        while (drawn.load(std::memory_order_relaxed) < target) {
            if (started.load(std::memory_order_relaxed) - drawn.load(std::memory_order_relaxed) > target)
                return;
            started.fetch_add(1, std::memory_order_relaxed);
            const int r = random.next();
            float best = -1.0f;
            int bestX = -1, bestY = -1;
            for (int c = 0; c < p.candidateCount; ++c) {
                int x = 0, y = 0;
                if (!candidate(x, y))
                    return; // no pixel left to start a stroke at
                float here[3];
                const int pixel = y * f.ws + x;
                canvasColour(f, pixel, here);
                const float score = borderWeight(borderDistance(x, y, f.ws, f.hs), p.maxStrokeLength)
                                    * colorDistance2(0, here, f.image + 3 * std::size_t(pixel));
                if (score > best) {
                    best = score;
                    bestX = x;
                    bestY = y;
                }
            }
            if (bestX < 0)
                continue; // no comparable candidate: a failed attempt
            drawStraightStroke(f, bestX, bestY, spreadAngle(p.angle, p.angleSpread, r), p.accuracy,
                               p.strokeWidth, p.strokeLightness, p, drawn);
            if (progress) {
                if (progress->isCancelled())
                    return;
                progress->notify();
            }
        }
    });
    return drawn.load();
}

} // namespace Norvo::Detail
