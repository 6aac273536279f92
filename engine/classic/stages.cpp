/*
 * Runs the per-frame stages around the strokes: it reads the source into a luminance plane (and U,
 * V planes), places seeds deterministically and gives each seed a direction from the local
 * gradients. It also fills white paper and writes the paper back into the frame. The row-wise
 * stages hand row ranges to dealtRows. Directions go to threads in runs of row-sorted seeds
 * through an atomic cursor. Seeds must be placed before seedRowOrder and seedDirections read their
 * indices.
 */
#include "engine/classic/stages.h"

#include "engine/classic/colour.h"
#include "engine/common/float4.h"
#include "engine/common/parallel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace Norvo::Detail {

namespace {

// A fixed engine seed makes every frame draw the same pixel sequence, so staying seeds land on the
// same pixels frame after frame.
constexpr std::mt19937::result_type kSeedEngineSeed = 5489;
constexpr int kWindowBefore = 3; // the direction window: 3 pixels before the seed, 4 after
constexpr int kWindowAfter = 4;
// The seeds a thread takes at a time when the directions are computed.
constexpr int kDirectionRun = 1024;

// A seed's direction from the sums of its window's gradient products.
void directionFromSums(Seed& seed, float sxx, float syy, float sxy)
{
    // psi is half the angle of the window's dominant gradient orientation. (sin, -cos) is
    // perpendicular to (cos, sin), so the seed points along the edge, with length 0.5 like the
    // hatch vector. Example: sxy = 0 and sxx > syy give psi = 0 and the direction (0, -0.5).
    const float psi = 0.5f * std::atan2(2.0f * sxy, sxx - syy);
    seed.dx = 0.5f * std::sin(psi);
    seed.dy = -0.5f * std::cos(psi);
}

// The direction of a seed from its window clipped to the plane.
void windowDirection(int ws, int hs, const float* gradX, const float* gradY, Seed& seed)
{
    const int p = seed.index;
    const int x = p % ws, y = p / ws;
    // Near a border the window is clipped, so fewer products enter the sums.
    const int top = std::max(0, y - kWindowBefore), bottom = std::min(hs - 1, y + kWindowAfter);
    const int left = std::max(0, x - kWindowBefore), right = std::min(ws - 1, x + kWindowAfter);
    float sxx = 0.0f, syy = 0.0f, sxy = 0.0f;
    for (int yy = top; yy <= bottom; ++yy)
        for (int xx = left; xx <= right; ++xx) {
            const std::size_t q = std::size_t(yy) * std::size_t(ws) + std::size_t(xx);
            sxx += gradX[q] * gradX[q];
            syy += gradY[q] * gradY[q];
            sxy += gradX[q] * gradY[q];
        }
    directionFromSums(seed, sxx, syy, sxy);
}

// The directions of four seeds whose windows lie inside the plane, one seed
// a lane: each lane adds the same products in the same order as
// windowDirection, four seeds' sums advancing at once.
void fourWindowDirections(int ws, const float* gradX, const float* gradY, Seed* const* four)
{
    // kSide is 8. corner is each window's top-left pixel, which is valid only because the caller
    // has checked that the window lies inside the plane.
    constexpr int kSide = kWindowBefore + kWindowAfter + 1;
    std::size_t corner[4];
    for (int l = 0; l < 4; ++l) {
        const int p = four[l]->index;
        corner[l] = std::size_t(p / ws - kWindowBefore) * std::size_t(ws) + std::size_t(p % ws - kWindowBefore);
    }
    F4 sxx{}, syy{}, sxy{};
    for (int r = 0; r < kSide; ++r) {
        const std::size_t row = std::size_t(r) * std::size_t(ws);
        const float* x0 = gradX + corner[0] + row;
        const float* x1 = gradX + corner[1] + row;
        const float* x2 = gradX + corner[2] + row;
        const float* x3 = gradX + corner[3] + row;
        const float* y0 = gradY + corner[0] + row;
        const float* y1 = gradY + corner[1] + row;
        const float* y2 = gradY + corner[2] + row;
        const float* y3 = gradY + corner[3] + row;
        for (int c = 0; c < kSide; ++c) {
            const F4 gx{x0[c], x1[c], x2[c], x3[c]};
            const F4 gy{y0[c], y1[c], y2[c], y3[c]};
            sxx += gx * gx;
            syy += gy * gy;
            sxy += gx * gy;
        }
    }
    for (int l = 0; l < 4; ++l)
        directionFromSums(*four[l], sxx[l], syy[l], sxy[l]);
}

// The directions of the seeds order[0 .. n-1]. Seeds on edges whose windows
// lie inside the plane go four at a time.
void seedDirectionRun(int ws, int hs, const float* magnitude, const float* gradX,
                      const float* gradY, float edgeAccuracy, PointT<float> hatch, Seed* seeds,
                      const int* order, int n)
{
    Seed* four[4];
    int waiting = 0;
    for (int k = 0; k < n; ++k) {
        Seed& seed = seeds[order[k]];
        const int p = seed.index;
        // The comparison is negated, so a NaN magnitude also takes the hatch direction.
        if (!(0.5f * magnitude[p] > edgeAccuracy)) {
            seed.dx = hatch.x;
            seed.dy = hatch.y;
            continue;
        }
        const int x = p % ws, y = p / ws;
        // Example: with ws = 100, x = 96 gives 96 + 4 = 100 >= ws, so the window would leave the
        // plane and the clipped path is used.
        if (x < kWindowBefore || x + kWindowAfter >= ws || y < kWindowBefore || y + kWindowAfter >= hs) {
            windowDirection(ws, hs, gradX, gradY, seed);
            continue;
        }
        four[waiting++] = &seed;
        if (waiting == 4) {
            fourWindowDirections(ws, gradX, gradY, four);
            waiting = 0;
        }
    }
    for (int l = 0; l < waiting; ++l)
        windowDirection(ws, hs, gradX, gradY, *four[l]);
}

} // namespace

void loadYuv(const ClassicSizes& z, const unsigned char* source, int sourceRowBytes,
             ClassicPlanes& planes)
{
    // Whether the chroma planes exist decides whether U and V are computed. Luminance goes to red,
    // U to green and V to blue.
    const bool chroma = planes.chroma1 != nullptr;
    dealtRows(0, z.h, [&](unsigned y0, unsigned y1) {
        for (int y = int(y0); y < int(y1); ++y) {
            const unsigned char* s = frameRow(source, sourceRowBytes, y);
            const std::size_t i0 = std::size_t(y) * std::size_t(z.w);
            float* __restrict lum = planes.red + i0;
            for (int x = 0; x < z.w; ++x)
                lum[x] = lumaOf(float(s[4 * x + 1]), float(s[4 * x + 2]), float(s[4 * x + 3]));
            if (!chroma)
                continue;
            float* __restrict u = planes.green + i0;
            float* __restrict v = planes.blue + i0;
            for (int x = 0; x < z.w; ++x) {
                const float r = float(s[4 * x + 1]), g = float(s[4 * x + 2]), b = float(s[4 * x + 3]);
                u[x] = chromaUOf(r, g, b);
                v[x] = chromaVOf(r, g, b);
            }
        }
    });
}

void placeSeeds(const ClassicSizes& z, int count, float grade, int frameValue, Seed* seeds)
{
    // The pixel count is widened to int64. Nothing is placed for a non-positive count or an empty
    // working image.
    const int64_t pixels = int64_t(z.workingPixels());
    if (count <= 0 || pixels <= 0)
        return;
    std::mt19937 engine(kSeedEngineSeed);
    std::uniform_int_distribution<int> pick(0, int(pixels - 1));
    // Example: grade 0.25 and count 100 give staying = 25, so slots 0..24 keep their drawn pixel
    // and slots 25..99 move.
    const float staying = grade * float(count);
    for (int i = 0; i < count; ++i) {
        // Every slot takes a draw, whether it stays or moves, so slot i receives the same draw in
        // every frame whatever the grade.
        const int u = pick(engine);
        if (float(i) < staying) {
            seeds[i].index = u;
        } else {
            // The sum is taken in int64 and folded back into range. A negative frameValue can
            // leave a negative remainder, which adding pixels corrects. Example: pixels 1000, u 10
            // and frameValue -30 give -20, then 980.
            const int64_t moved = (int64_t(u) + frameValue) % pixels;
            seeds[i].index = int32_t(moved < 0 ? moved + pixels : moved);
        }
    }
}

PointT<float> hatchDirection(float hatchAngle)
{
    // Example: an angle of 0 gives theta = 90 degrees and a vector of about (0, 0.5).
    const float theta = float(double(hatchAngle + 90.0f) * M_PI / 180.0);
    return {0.5f * std::cos(theta), 0.5f * std::sin(theta)};
}

std::vector<int> seedRowOrder(const Seed* seeds, int count, int ws, int hs)
{
    // A counting sort: the seeds of each row, then where the row's first one goes.
    std::vector<int> places(std::size_t(std::max(hs, 0)), 0);
    for (int i = 0; i < count; ++i)
        ++places[std::size_t(seeds[i].index / ws)];
    int placed = 0;
    // Turns the row counts into exclusive prefix sums: counts 2, 0, 3 become starts 0, 2, 2.
    for (int& p : places) {
        const int n = p;
        p = placed;
        placed += n;
    }
    std::vector<int> order(std::size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        order[std::size_t(places[std::size_t(seeds[i].index / ws)]++)] = i;
    return order;
}

void seedDirections(int ws, int hs, const float* magnitude, const float* gradX,
                    const float* gradY, float edgeAccuracy, PointT<float> hatch, Seed* seeds,
                    int count)
{
    // With no seeds, both the order and the threads are skipped.
    if (count > 0)
        seedDirections(ws, hs, magnitude, gradX, gradY, edgeAccuracy, hatch, seeds,
                       seedRowOrder(seeds, count, ws, hs));
}

void seedDirections(int ws, int hs, const float* magnitude, const float* gradX,
                    const float* gradY, float edgeAccuracy, PointT<float> hatch, Seed* seeds,
                    const std::vector<int>& order)
{
    // Seeds on edges cost far more than the others and gather in some rows:
    // the threads take small runs of the order one after another.
    const int64_t count = int64_t(order.size());
    // The shared cursor hands out runs of 1024 positions. fetch_add gives each run to exactly one
    // thread, so each seed is written once, and a thread leaves once the cursor passes count.
    std::atomic<int64_t> nextRun{0};
    onAllThreads([&] {
        for (int64_t k0 = nextRun.fetch_add(kDirectionRun); k0 < count; k0 = nextRun.fetch_add(kDirectionRun))
            seedDirectionRun(ws, hs, magnitude, gradX, gradY, edgeAccuracy, hatch, seeds,
                             order.data() + k0, int(std::min<int64_t>(kDirectionRun, count - k0)));
    });
}

void fillPaper(const ClassicSizes& z, ClassicPlanes& planes)
{
    // The sheet interleaves two floats per working pixel: paper at 2i and the tone target at 2i+1.
    // Copying the target here makes the remaining tone start at 255 minus the target.
    dealtRows(0, z.hs, [&](unsigned y0, unsigned y1) {
        const std::size_t i0 = std::size_t(y0) * std::size_t(z.ws);
        const std::size_t i1 = std::size_t(y1) * std::size_t(z.ws);
        for (std::size_t i = i0; i < i1; ++i) {
            planes.sheet[2 * i] = 255.0f;
            planes.sheet[2 * i + 1] = planes.target[i];
        }
    });
    // Only when the frame has a paper plane of its own is it reset to white over every frame
    // pixel.
    if (planes.full)
        fillValue(planes.full, z.framePixels(), 255.0f);
}

void writeDrawing(const ClassicSizes& z, const ClassicPlanes& planes, float saturation,
                  const unsigned char* source, int sourceRowBytes, unsigned char* destination,
                  int destinationRowBytes)
{
    dealtRows(0, z.h, [&](unsigned y0, unsigned y1) {
        for (int y = int(y0); y < int(y1); ++y) {
            const unsigned char* s = frameRow(source, sourceRowBytes, y);
            unsigned char* d = frameRow(destination, destinationRowBytes, y);
            const std::size_t i0 = std::size_t(y) * std::size_t(z.w);
            const ClassicPlanes::Drawing drawing = planes.drawing();
            // The paper is read through the drawing view's stride, so the same loop serves an
            // interleaved sheet or a plain plane.
            const float* paper = drawing.paper + i0 * drawing.stride;
            for (int x = 0; x < z.w; ++x) {
                const float o = paper[std::size_t(x) * drawing.stride];
                d[4 * x] = s[4 * x];
                // Colour output tints the paper from the chroma planes. Otherwise the paper value
                // is truncated to a byte and repeated in red, green and blue.
                if (planes.chroma1) {
                    colourFromPaper(o, planes.chroma1[i0 + x], planes.chroma2[i0 + x], saturation,
                                    d + 4 * x + 1);
                } else {
                    const unsigned char g = static_cast<unsigned char>(truncToByte(o));
                    d[4 * x + 1] = d[4 * x + 2] = d[4 * x + 3] = g;
                }
            }
        }
    });
}

} // namespace Norvo::Detail
