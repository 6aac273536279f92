#include "engine/classic/strokes.h"

#include "engine/common/numbers.h"
#include "engine/common/parallel.h"
#include "engine/common/progress_data.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

namespace Norvo::Detail {

namespace {

// A value other chunks may write at the same time.
inline float loadShared(const float* p)
{
    float v;
    __atomic_load(p, &v, __ATOMIC_RELAXED);
    return v;
}

inline void storeShared(float* p, float v) { __atomic_store(p, &v, __ATOMIC_RELAXED); }

// Four floats or ints side by side; arithmetic works lane by lane with the
// same single-precision operations as on one float.
typedef float F4 __attribute__((vector_size(16)));
typedef int32_t I4 __attribute__((vector_size(16)));

inline F4 absolute(F4 x) { return F4(I4(x) & I4{0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff}); }
// The first m lanes (m = 0 .. 4).
const I4 kFirstLanes[5] = {{0, 0, 0, 0}, {-1, 0, 0, 0}, {-1, -1, 0, 0}, {-1, -1, -1, 0}, {-1, -1, -1, -1}};

// x where `mask` is set, 0 elsewhere.
inline F4 select(I4 mask, F4 x) { return F4(I4(x) & mask); }

// Where a stroke paints: the paper and the tone target, `stride` floats
// from pixel to pixel, and the remaining tone (one float a pixel) when it
// is kept as a plane of its own.
struct PaperView {
    float* paper;
    const float* target;
    float* tone;
    std::size_t stride;
};

// The bilinear interpolation of `value(i)` (i a pixel index) at (x, y),
// which are not negative: truncation is the floor.
template <class Value>
float bilinear(int width, float x, float y, const Value& value)
{
    const int ix = int(x), iy = int(y);
    const float fx = x - float(ix), fy = y - float(iy);
    const std::size_t i = std::size_t(iy) * std::size_t(width) + std::size_t(ix);
    const std::size_t below = i + std::size_t(width);
    return (1.0f - fx) * (1.0f - fy) * value(i) + fx * (1.0f - fy) * value(i + 1)
           + (1.0f - fx) * fy * value(below) + fx * fy * value(below + 1);
}

// One stamp of a stroke: its half-width and its box, clipped to the plane;
// the rows its box would take, unclipped, with the stroke's largest
// half-width (see paintRows).
struct Stamp {
    float reach;
    float cy; // the centre's row
    int top, bottom, left, right;
    int reachTop, reachBottom;
};

// A box edge: the coordinate truncated toward zero. A stamp's centre lies
// within a pixel of the plane and its half-width is a few pixels, so the
// value is far inside the int range (and a plain conversion vectorises).
inline int boxEdge(float coordinate) { return int(coordinate); }

// The stamps of the stroke from (x1, y1) along (dx, dy), in order.
void strokeStamps(int width, int height, float halfWidth, float x1, float y1, float dx, float dy,
                  float length, std::vector<Stamp>& stamps)
{
    // The stamps' places along the stroke, t accumulated in float; then
    // their half-widths, in a loop of independent lanes the compiler turns
    // into vector square roots and divisions (the same operations).
    thread_local std::vector<float> places, reaches;
    places.clear();
    const float step = 1.0f / length;
    const float end = 0.5f * step + 1.0f;
    for (float t = 0.0f; t < end; t += step)
        places.push_back(t);
    const std::size_t count = places.size();
    reaches.resize(count);
    const float* const t = places.data();
    float* const reach = reaches.data();
    // The largest half-width: g is at most 1, and each operation keeps the
    // order of what it works on, so no stamp's half-width exceeds it.
    float widest = halfWidth;
    if (length < 10.0f) {
        std::fill(reach, reach + count, halfWidth);
    } else {
        // Long strokes taper toward their ends: g = (...)^0.25.
        for (std::size_t i = 0; i < count; ++i) {
            const float g = std::sqrt(std::sqrt(2.0f * (0.5f - std::fabs(0.5f - t[i] / end))));
            reach[i] = (0.75f * g + 0.25f) * halfWidth / 0.85f;
        }
        widest = (0.75f * 1.0f + 0.25f) * halfWidth / 0.85f;
    }
    stamps.resize(count);
    Stamp* const box = stamps.data();
    for (std::size_t i = 0; i < count; ++i) {
        const float cx = x1 + t[i] * dx, cy = y1 + t[i] * dy;
        box[i] = Stamp{reach[i], cy, std::max(0, boxEdge(cy - reach[i])),
                       std::min(height - 1, boxEdge(cy + reach[i]) + 1),
                       std::max(0, boxEdge(cx - reach[i])),
                       std::min(width - 1, boxEdge(cx + reach[i]) + 1),
                       boxEdge(cy - widest), boxEdge(cy + widest) + 1};
    }
    stamps.erase(std::remove_if(stamps.begin(), stamps.end(),
                                [](const Stamp& s) { return s.top > s.bottom || s.left > s.right; }),
                 stamps.end());
}

// A stroke painted row by row: a row's pixels are read once, take the
// stamps that cover them in stamp order, and are written once, which gives
// every pixel the same operations in the same order as stamping one box
// after the other. A row's pixels go four at a time; pixels outside a
// stamp's box or at its half-width and beyond get the weight 0, which leaves
// them exactly as they are. `changed`, when given and not set yet, is set
// once the stroke changes a paper value (a pass needs to know only whether
// one of its strokes did: after the first, the others do not look).
void paintRows(int width, int height, const PaperView& sheet, float* chroma1, float* chroma2,
               float halfWidth, float darkness, float x1, float y1, float x2, float y2, float length,
               float u, float v, bool* changed)
{
    thread_local std::vector<Stamp> stamps;
    thread_local std::vector<F4> rowStore;
    const F4 lanes = {0.0f, 1.0f, 2.0f, 3.0f};

    // (Copies the compiler need not read again after every shared access.)
    float* const paper = sheet.paper;
    const std::size_t stride = sheet.stride;
    const float dx = x2 - x1, dy = y2 - y1;
    const float step = 1.0f / length;
    strokeStamps(width, height, halfWidth, x1, y1, dx, dy, length, stamps);
    if (stamps.empty())
        return;
    int top = height, bottom = -1;
    for (const Stamp& s : stamps) {
        top = std::min(top, s.top);
        bottom = std::max(bottom, s.bottom);
    }
    // The columns each row takes; the rows' memory is fetched ahead.
    struct Span {
        int left, right;
    };
    thread_local std::vector<Span> spans;
    spans.assign(std::size_t(bottom - top + 1), Span{width, -1});
    for (const Stamp& s : stamps)
        for (int py = s.top; py <= s.bottom; ++py) {
            Span& span = spans[std::size_t(py - top)];
            span.left = std::min(span.left, s.left);
            span.right = std::max(span.right, s.right);
        }
    for (int py = top; py <= bottom; ++py) {
        const Span& span = spans[std::size_t(py - top)];
        const std::size_t row = std::size_t(py) * std::size_t(width);
        __builtin_prefetch(paper + (row + std::size_t(span.left)) * stride, 1);
        __builtin_prefetch(paper + (row + std::size_t(span.right)) * stride, 1);
    }

    const int count = int(stamps.size());
    // A stamp's box lies within the rows reachTop = trunc(cy - widest) ..
    // reachBottom = trunc(cy + widest) + 1: its own half-width is at most
    // the widest, and truncation keeps the order of what it truncates.
    // (Truncation toward zero raises a negative value, so a box whose centre
    // lies above the plane reaches down to row trunc(cy + F) + 1, which is
    // below cy + F + 2: a window of centres within the widest half-width and
    // one pixel of the row would miss boxes that reach rows 0 and 1.) The
    // centres move along the stroke, their rows never going back, and so do
    // both ends of these reaches: the stamps that can reach a row are a
    // window of the list that slides along as the rows go the same way.
    const bool downward = dy >= 0.0f;
    const int firstRow = downward ? top : bottom, lastRow = downward ? bottom : top;
    const int rowStep = downward ? 1 : -1;
    int from = 0, upTo = 0; // the window [from, upTo)
    bool looking = changed && !*changed; // for a change of the paper
    for (int py = firstRow; py != lastRow + rowStep; py += rowStep) {
        if (downward) {
            while (from < count && stamps[std::size_t(from)].reachBottom < py)
                ++from;
            while (upTo < count && stamps[std::size_t(upTo)].reachTop <= py)
                ++upTo;
        } else {
            while (from < count && stamps[std::size_t(from)].reachTop > py)
                ++from;
            while (upTo < count && stamps[std::size_t(upTo)].reachBottom >= py)
                ++upTo;
        }
        const int left = spans[std::size_t(py - top)].left, right = spans[std::size_t(py - top)].right;
        if (left > right)
            continue;
        const int n = right - left + 1;
        const int nv = (n + 3) / 4;
        if (rowStore.size() < 5 * std::size_t(nv))
            rowStore.resize(5 * std::size_t(nv));
        F4* __restrict q = rowStore.data(); // distance to the stroke's line
        F4* __restrict pv = q + nv;         // paper
        F4* __restrict c1v = pv + nv;       // chroma
        F4* __restrict c2v = c1v + nv;
        F4* __restrict before = c2v + nv; // the paper as it was, while looking
        float* const p = reinterpret_cast<float*>(pv);
        float* const c1 = reinterpret_cast<float*>(c1v);
        float* const c2 = reinterpret_cast<float*>(c2v);
        const std::size_t row = std::size_t(py) * std::size_t(width) + std::size_t(left);
        const float across = (float(py) - y1) * dx;
        for (int k = 0; k < nv; ++k)
            q[k] = absolute((float(left + 4 * k) + lanes - x1) * dy - across) * step;
        float* const paperRow = paper + row * stride;
        for (int i = 0; i < n; ++i)
            p[i] = loadShared(paperRow + std::size_t(i) * stride);
        if (looking)
            std::copy(pv, pv + nv, before);
        if (chroma1)
            for (int i = 0; i < n; ++i) {
                c1[i] = loadShared(chroma1 + row + std::size_t(i));
                c2[i] = loadShared(chroma2 + row + std::size_t(i));
            }
        for (int j = from; j < upTo; ++j) {
            const Stamp& s = stamps[std::size_t(j)];
            if (s.top > py || py > s.bottom)
                continue;
            const F4 reach = F4{} + s.reach;
            const int i0 = s.left - left, i1 = s.right - left;
            const int k0 = i0 >> 2, k1 = i1 >> 2;
            const I4 fromFirst = ~kFirstLanes[i0 & 3], upToLast = kFirstLanes[(i1 & 3) + 1];
            const auto stamp = [&](int k, I4 columns) {
                const I4 inside = (q[k] < reach) & columns;
                const F4 r = q[k] / reach;
                const F4 weight = select(inside, (2.0f * r - 3.0f) * (r * r) + 1.0f);
                pv[k] = pv[k] - weight * darkness;
                if (chroma1) {
                    c1v[k] = c1v[k] + (u - c1v[k]) * weight;
                    c2v[k] = c2v[k] + (v - c2v[k]) * weight;
                }
            };
            if (k0 == k1) {
                stamp(k0, fromFirst & upToLast);
            } else {
                stamp(k0, fromFirst);
                for (int k = k0 + 1; k < k1; ++k)
                    stamp(k, kFirstLanes[4]);
                stamp(k1, upToLast);
            }
        }
        for (int i = 0; i < n; ++i)
            storeShared(paperRow + std::size_t(i) * stride, p[i]);
        if (looking && !std::equal(p, p + n, reinterpret_cast<const float*>(before))) {
            *changed = true;
            looking = false;
        }
        if (chroma1)
            for (int i = 0; i < n; ++i) {
                storeShared(chroma1 + row + std::size_t(i), c1[i]);
                storeShared(chroma2 + row + std::size_t(i), c2[i]);
            }
        if (sheet.tone)
            for (int i = 0; i < n; ++i)
                storeShared(sheet.tone + row + std::size_t(i),
                            p[i] - sheet.target[(row + std::size_t(i)) * stride]);
    }
}

// The share of a stroke's darkness a pixel gets across a stroke `width`
// pixels wide (k = trunc(width)).
float widthShare(int k)
{
    const int64_t k1 = int64_t(std::max(k, 0)) + 1;
    return float(k1 * (k1 + 1) / 2) / float(k1 * k1);
}

struct Point {
    float x;
    float y;
};

// What one frame's strokes work on.
struct Hatching {
    const ClassicSizes& z;
    ClassicPlanes& planes;
    const InklineClassic_paramsCalc& p;
    int sampleStepY;
    DataStorage::ProgressData* progress;
    int seedCount;
    float frameWidth;    // W2
    float frameDarkness; // D2
    // Strokes painted so far; on a cache line of its own, so that counting
    // does not take the line the other members share from every thread.
    alignas(64) std::atomic<int> painted{0};

    // The remaining tone at working pixel i.
    float tone(std::size_t i) const { return loadShared(planes.sheet + 2 * i) - planes.sheet[2 * i + 1]; }
};

// One end of a stroke: from the seed (x, y) along `step` (the direction or
// its opposite), half a pixel at a time, until `half` is walked, a border is
// reached or the remaining tone there is below 0. The end lies one step past
// the last point that was inside and not over-darkened.
Point strokeEnd(const Hatching& job, float x, float y, float stepX, float stepY, float half)
{
    const int ws = job.z.ws, hs = job.z.hs;
    Point e{x + stepX, y + stepY};
    if (!(half >= 0.5f))
        return e;
    const float right = float(ws - 1), bottom = float(hs - 1);
    const auto tone = [&job](std::size_t i) { return job.tone(i); };
    float walked = 0.5f;
    for (;;) {
        if (e.x < 0.0f || e.x >= right || e.y < 0.0f || e.y >= bottom)
            break;
        if (bilinear(ws, e.x, e.y, tone) < 0.0f)
            break;
        e.x = e.x + stepX;
        e.y = e.y + stepY;
        walked += 0.5f;
        if (walked > half)
            break;
    }
    return e;
}

// The stroke of the seed in slot k, painted at working size and, when the
// working image is not the frame, at frame size; `cursor` then moves past
// the slot, and `paperChanged` is set when the working paper changed (see
// paintRows). False when the seed lies on the last column or row (nothing
// is painted).
bool paintSeed(const Hatching& job, const Seed& seed, int k, int& cursor, bool& paperChanged)
{
    const ClassicSizes& z = job.z;
    ClassicPlanes& pl = job.planes;
    const int x = seed.index % z.ws, y = seed.index / z.ws;
    const float fx = float(x), fy = float(y);
    const float a = float(k % 100) * 0.01f + 0.5f;
    const float half = job.p.strokeLength * a * 0.5f;
    Point fwd{fx, fy}, back{fx, fy};
    if (x < z.ws - 1 && y < z.hs - 1) {
        fwd = strokeEnd(job, fx, fy, seed.dx, seed.dy, half);
        back = strokeEnd(job, fx, fy, -seed.dx, -seed.dy, half);
    }
    const float ddx = fwd.x - back.x, ddy = fwd.y - back.y;
    const float length = std::sqrt(ddx * ddx + ddy * ddy);
    if (length == 0.0f)
        return false;

    const bool workingChroma = !z.scaled && pl.chroma1;
    const float u = workingChroma ? pl.green[seed.index] : 0.0f;
    const float v = workingChroma ? pl.blue[seed.index] : 0.0f;
    paintRows(z.ws, z.hs, PaperView{pl.sheet, pl.sheet + 1, nullptr, 2},
              workingChroma ? pl.chroma1 : nullptr, workingChroma ? pl.chroma2 : nullptr,
              job.p.strokeWidth, job.p.strokeDarkness, fwd.x, fwd.y, back.x, back.y, length, u, v,
              &paperChanged);
    cursor = k + 1;

    if (z.scaled) {
        const float s = z.s;
        const int ro = job.sampleStepY >= 1 ? cursor % job.sampleStepY : 0;
        const int fxp = std::clamp(truncToInt(fx * s), 0, z.w - 1);
        const int fyp = std::clamp(truncToInt(fy * s), 0, z.h - 1);
        const std::size_t fp = std::size_t(fyp) * std::size_t(z.w) + std::size_t(fxp);
        const float fu = pl.chroma1 ? pl.green[fp] : 0.0f;
        const float fv = pl.chroma1 ? pl.blue[fp] : 0.0f;
        paintRows(z.w, z.h, PaperView{pl.full, nullptr, nullptr, 1}, pl.chroma1, pl.chroma2,
                  job.frameWidth, job.frameDarkness, fwd.x * s, float(double(fwd.y * s) + ro),
                  back.x * s, float(double(back.y * s) + ro), length * s, fu, fv, nullptr);
    }
    return true;
}

// A chunk of seed slots: [begin, end) are the slots still in play.
struct Chunk {
    int begin = 0;
    int end = 0;
    bool more = true; // another pass follows
};

// How many slots ahead a seed's tone is fetched.
constexpr int kToneAhead = 8;

// One pass over a chunk's slots: the seeds that are still light enough are
// painted and moved to the front, the others dropped. Another pass follows
// while a seed is lighter than the threshold, unless this one changed
// nothing of the working paper: the next would see the same tones and paint
// the same nothing (a stroke too thin to reach any pixel's centre), for
// ever. False when cancelled.
bool hatchPass(Hatching& job, Chunk& chunk)
{
    Seed* seeds = job.planes.seeds;
    const float threshold = job.p.toneThreshold;
    float lightest = -1000.0f;
    int painted = 0; // without a progress record, counted here and added once
    bool paperChanged = false;
    int k = chunk.begin;
    for (int j = chunk.begin; j < chunk.end; ++j) {
        if (j + kToneAhead < chunk.end) {
            // The seed's pixel, and the rows above and below it, where the
            // walks to the stroke's ends take their first samples.
            const std::size_t ahead = std::size_t(seeds[j + kToneAhead].index);
            __builtin_prefetch(job.planes.sheet + 2 * ahead);
            if (ahead >= std::size_t(job.z.ws))
                __builtin_prefetch(job.planes.sheet + 2 * (ahead - std::size_t(job.z.ws)));
            if (ahead + std::size_t(job.z.ws) < job.z.workingPixels())
                __builtin_prefetch(job.planes.sheet + 2 * (ahead + std::size_t(job.z.ws)));
        }
        const Seed seed = seeds[j];
        const float d = job.tone(std::size_t(seed.index));
        if (d < threshold)
            continue;
        seeds[k] = seed;
        lightest = std::max(lightest, d);
        if (!paintSeed(job, seed, k, k, paperChanged))
            continue;
        if (job.progress) {
            if (job.progress->isCancelled())
                break;
            if (job.painted.fetch_add(1, std::memory_order_relaxed) < job.seedCount)
                job.progress->notify();
        } else {
            ++painted;
        }
    }
    job.painted.fetch_add(painted, std::memory_order_relaxed);
    if (job.progress && job.progress->isCancelled())
        return false;
    chunk.more = lightest > threshold && k > chunk.begin && paperChanged;
    chunk.end = k;
    return true;
}

} // namespace

void paintStroke(int width, int height, float* paper, const float* target, float* tone,
                 float* chroma1, float* chroma2, float halfWidth, float darkness, float x1, float y1,
                 float x2, float y2, float length, float u, float v)
{
    paintRows(width, height, PaperView{paper, target, tone, 1}, chroma1, chroma2, halfWidth,
              darkness, x1, y1, x2, y2, length, u, v, nullptr);
}

float frameStrokeWidth(const InklineClassic_paramsCalc& p) { return p.strokeWidth * p.simplicity; }

float frameStrokeDarkness(const InklineClassic_paramsCalc& p)
{
    const float s = p.simplicity;
    const int a = truncToInt(2.0f * p.strokeWidth * s);
    const int b = truncToInt(2.0f * p.strokeWidth);
    return p.strokeDarkness * (widthShare(b) / (widthShare(a) * s));
}

bool drawHatching(const ClassicSizes& z, ClassicPlanes& planes, int seedCount,
                  const InklineClassic_paramsCalc& p, int sampleStepY,
                  DataStorage::ProgressData* progress, HatchingCounts* counts)
{
    Hatching job{z, planes, p, sampleStepY, progress, seedCount, frameStrokeWidth(p),
                 frameStrokeDarkness(p)};
    std::vector<Chunk> chunks(kStrokeChunks);
    std::vector<int> passes(kStrokeChunks, 0);
    // The chunks waiting for their next pass, in the order the passes start:
    // a chunk that needs another pass goes to the back, behind every chunk
    // still waiting for the pass it has just made.
    std::deque<int> waiting;
    for (int c = 0; c < kStrokeChunks; ++c) {
        Chunk& chunk = chunks[std::size_t(c)];
        chunk.begin = int(int64_t(seedCount) * c / kStrokeChunks);
        chunk.end = int(int64_t(seedCount) * (c + 1) / kStrokeChunks);
        if (chunk.end > chunk.begin)
            waiting.push_back(c);
    }
    std::mutex lock;
    bool cancelled = false;
    // A thread takes the front chunk, makes its pass and, while there is
    // one waiting, takes the next; it leaves when none waits. Every chunk
    // still in play then has a thread of its own, which goes on with it, so
    // no thread waits for the others between passes.
    const auto hatch = [&] {
        std::unique_lock<std::mutex> held(lock);
        while (!cancelled && !waiting.empty()) {
            const int c = waiting.front();
            waiting.pop_front();
            held.unlock();
            Chunk& chunk = chunks[std::size_t(c)];
            const bool finished = hatchPass(job, chunk);
            held.lock();
            ++passes[std::size_t(c)];
            if (!finished)
                cancelled = true;
            else if (chunk.more)
                waiting.push_back(c);
        }
    };
    if (!waiting.empty())
        onAllThreads(hatch);
    if (counts) {
        counts->strokes = job.painted.load();
        counts->rounds = *std::max_element(passes.begin(), passes.end());
    }
    return !cancelled;
}

} // namespace Norvo::Detail
