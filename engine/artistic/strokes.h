#pragma once
// The stroke stages of the artistic engine and their helpers: edge strokes
// that follow the contours of the lightness gradient, straight strokes
// started in shuffled order, and straight strokes started at the best of
// random candidates. Every stage runs one job on every pool worker; the
// workers share the counters, the shuffled order and the canvases.
//
// The canvases are cut into bands of rows, each with a lock: a dab holds the
// bands it covers while it blends, so strokes drawn at the same time blend
// one after the other where they overlap, in either order. The mask is read
// and written value by value with relaxed atomic loads and stores.

#include "engine/artistic/params_calc.h"
#include "engine/common/geometry.h"
#include "kernel/spin_lock.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace Norvo::DataStorage {
class ProgressData;
}

namespace Norvo::Detail {

using PointF = PointT<float>;

// Mask values of a working pixel.
enum : std::uint8_t { kMaskEdge = 0, kMaskPlain = 1, kMaskNoStroke = 2 };

// Opacity profile along a stroke at relative position e: rises over the
// first quarter, falls over the last. Above 1 the falling formula goes on
// (negative); not-a-number gives 1.
float taper(float e);

// The angle of a straight stroke from one random draw r (0 .. 2^31-1):
// `angle` spread by up to `spread` either way.
float spreadAngle(float angle, float spread, int r);

// 0.5 d_blue^2 + 1.6 d_green^2 + 0.9 d_red^2 of two colours (blue, green, red).
float strokeDistance(const float* a, const float* b);

// Locks over the row bands of one canvas.
class CanvasLocks {
public:
    static constexpr int kBandRows = 16;
    explicit CanvasLocks(int height);
    // Takes (releases) the bands of rows y0 .. y1, lowest first.
    void lock(int y0, int y1);
    void unlock(int y0, int y1);

private:
    struct alignas(64) Band {
        SpinLock lock;
    };
    std::unique_ptr<Band[]> bands_;
};

// One soft round dab of `colour` (blue, green, red, 0..1) on a canvas of
// width x height float triples, centred at (x, y). Darker colours make
// larger and more opaque dabs; white draws nothing. A radius that is not
// above 0 draws nothing. With `locks` the dab holds the bands it covers.
void drawDab(int width, int height, const float* colour, float* canvas, float x, float y,
             float opacity, float radius, CanvasLocks* locks = nullptr);

// Follows the contour through (x0, y0) in one direction (+1 or -1),
// appending points to `points`, which already holds `count` points (the
// start among them), and stops at the image border, at a colour that leaves
// the tolerance, when the stroke turns back toward its start, once `limit`
// is walked, or when the buffer holds `capacity` points.
void traceEdgeStroke(int ws, int hs, int x0, int y0, int direction, int& count, float step,
                     float tolerance, float limit, float inertia, PointF* points, int capacity,
                     const float* image, const float* gradX, const float* gradY);

// The C library's additive random generator (the sequence rand() gives
// after srand(seed) with glibc), kept per frame so that frames drawn at the
// same time do not disturb each other's sequence. One user at a time.
class StrokeRandom {
public:
    explicit StrokeRandom(unsigned seed);
    StrokeRandom(const StrokeRandom&) = delete;
    StrokeRandom& operator=(const StrokeRandom&) = delete;
    int next();

private:
    char state_[128];
    random_data data_;
};

// What the stroke stages of one frame work on.
struct StrokeFrame {
    int width = 0, height = 0; // the frame
    int ws = 0, hs = 0;        // the working image
    float s = 1;               // working-size divisor
    const float* image = nullptr;   // W: working image, triples 0..1
    const float* gradX = nullptr;   // GX
    const float* gradY = nullptr;   // GY
    float* canvas = nullptr;        // Ow: working canvas
    float* fullCanvas = nullptr;    // O: full-size canvas (canvas itself when s is 1)
    std::uint8_t* mask = nullptr;   // Mask
    const int32_t* order = nullptr; // Idx
    const float* angles = nullptr;  // Ang
    int edgePixels = 0;             // E
    StrokeRandom* random = nullptr; // the frame's sequence, continued by "ungrade"
    CanvasLocks* canvasLocks = nullptr;     // of Ow
    CanvasLocks* fullCanvasLocks = nullptr; // of O (canvasLocks when s is 1)

    int pixels() const { return ws * hs; }
};

// Draws one straight stroke started at working pixel (x, y) in the colour
// of the image there: it extends both ways while the image keeps within
// `tolerance` of that colour, up to maxStrokeLength each way, and is drawn
// as dabs on the working canvas and, when s is not 1, on the full canvas. A
// stroke not longer than minStrokeLength marks the pixel kMaskNoStroke and
// is not drawn. True when drawn; `drawn` then grows by one.
bool drawStraightStroke(const StrokeFrame& f, int x, int y, float angle, float tolerance,
                        float width, float lightness, const InklineArtistic_paramsCalc& p,
                        std::atomic<int>& drawn);

// The three stages; each returns the number of strokes it drew and stops
// early when the progress record is cancelled.
int drawEdgeStrokes(const StrokeFrame& f, const InklineArtistic_paramsCalc& p,
                    DataStorage::ProgressData* progress);
int drawShuffledStrokes(const StrokeFrame& f, const InklineArtistic_paramsCalc& p,
                        DataStorage::ProgressData* progress);
int drawCandidateStrokes(const StrokeFrame& f, const InklineArtistic_paramsCalc& p,
                         DataStorage::ProgressData* progress);

// The point buffer each worker of the edge stage needs for the record:
// 2 x maxStrokeLength / strokeStep + 3 points, at least 3 and at most
// kMaxStrokePoints.
constexpr int kMaxStrokePoints = 1 << 20;
int edgeStrokeCapacity(const InklineArtistic_paramsCalc& p);

} // namespace Norvo::Detail
