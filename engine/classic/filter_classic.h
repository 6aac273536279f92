#pragma once
// The classic drawing engine: one 8-bit frame becomes straight pencil
// hatching whose density follows a tone target made from the frame's
// lightness and edges, computed on the worker pool.

#include "engine/classic/params_calc.h"
#include "engine/common/geometry.h"

#include <array>
#include <cstdint>

namespace Norvo {

namespace DataStorage {
class ProgressData;
}

// What one call did: the time of each stage and the seeds and strokes.
struct ClassicReport {
    enum Stage {
        Init, Fn1, Rnd, YUV, Rescale, Blur, Grads, Cond, Dir, Canvas, Fills, Strokes, Out, PP,
        PPa, PPb, PPc, PPd, PPe, StageCount
    };
    static const char* stageName(int stage);

    std::array<int64_t, StageCount> nanoseconds{}; // PP is the sum of the PP.* stages
    int64_t totalNanoseconds = 0;
    int seeds = 0;   // placed
    int strokes = 0; // painted
    int rounds = 0;  // passes of the strokes stage
};

// Draws the frame `source` (size.width x size.height pixels of four bytes:
// alpha, red, green, blue; rows sourceRowBytes apart) into `destination`
// (same size, rows destinationRowBytes apart); the alpha byte is copied.
// `frameValue` moves the seeds that do not stay put from frame to frame;
// `sizeFactor` is G and `sampleStep` the inverse sample ratios
// (ClassicEngineInput). `reserved` is not read. False only when `progress`
// asks to cancel; the destination is then untouched. Allocation failures and
// other exceptions propagate (a frame of more than 2^31 - 1 pixels is a
// length error); every plane is freed on every path. The drawing does not
// depend on the number of threads, except for the order in which
// overlapping strokes combine.
//
// When the engine timing switch is on, one debug line lists the stage times.
// `report`, when given, receives them and the counts.
bool FilterClassic(const Detail::SizeT<int>& size, int frameValue, const unsigned char* source,
                   int sourceRowBytes, unsigned char* destination, int destinationRowBytes,
                   int reserved, const InklineClassic_paramsCalc& params, float sizeFactor,
                   const Detail::PointT<int>& sampleStep, DataStorage::ProgressData* progress,
                   ClassicReport* report = nullptr);

} // namespace Norvo
