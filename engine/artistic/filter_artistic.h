#pragma once
// The artistic drawing engine: one 8-bit frame becomes a pencil drawing of
// free strokes, computed on the worker pool.

#include "engine/artistic/params_calc.h"
#include "engine/common/geometry.h"

#include <array>
#include <cstdint>

namespace Norvo {

namespace DataStorage {
class ProgressData;
}

// What one call did: the time of each stage and the strokes drawn.
struct ArtisticReport {
    enum Stage {
        Init, Transcat, Rescale, Lum, Blur, Grads, Fill1, Cond, Mask, Shuffle, Nume, Grade,
        Ungrade, Out, PP, PPInit, PPBlur, PPInit2, PPDo, StageCount
    };
    static const char* stageName(int stage);

    std::array<int64_t, StageCount> nanoseconds{}; // PP is the sum of the PP.* stages
    int64_t totalNanoseconds = 0;
    int edgeStrokes = 0;     // drawn by "nume"
    int shuffledStrokes = 0; // drawn by "grade"
    int candidateStrokes = 0; // drawn by "ungrade"
};

// Draws the frame `source` (size.width x size.height pixels of four bytes:
// alpha, red, green, blue; rows sourceRowBytes apart) into `destination`
// (same size, rows destinationRowBytes apart). The alpha byte is copied
// unchanged. A frame whose working image has no pixel becomes the white
// canvas. `unused` is not read. False only when `progress` asks to cancel;
// the destination is then partly written. Allocation failures and other
// exceptions propagate; every plane is freed on every path.
//
// When the engine timing switch is on, one debug line lists the stage times.
// `report`, when given, receives them and the stroke counts.
bool FilterArtistic(const Detail::SizeT<int>& size, const unsigned char* source,
                    int sourceRowBytes, unsigned char* destination, int destinationRowBytes,
                    int unused, const InklineArtistic_paramsCalc& params,
                    DataStorage::ProgressData* progress, ArtisticReport* report = nullptr);

} // namespace Norvo
