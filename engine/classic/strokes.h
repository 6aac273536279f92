#pragma once
// The hatching strokes of the classic engine: every seed whose remaining
// tone is still light enough gets a short straight stroke along its
// direction, stretched until it has its length, meets a border or paper
// that is dark enough, and stamped into the paper with a smooth cross
// profile. Painting lowers the remaining tone; the seeds that are still too
// light are painted again, pass after pass, until none is, or until a pass
// changes nothing of the paper (its strokes too thin to reach a pixel),
// after which every pass would do the same.
//
// The seed slots are cut into kStrokeChunks chunks, whatever the number of
// threads, and each chunk keeps its own order of strokes and passes. Every
// chunk starts a pass before any starts the next (a thread that is done
// with one chunk goes on with the next waiting, of this pass or the next,
// without waiting for the others), so the drawing comes out alike on one
// thread and on sixteen: only the order in which strokes of different
// chunks meet differs. Chunks paint into the same planes at once;
// every value they share is read and written with relaxed atomic accesses,
// so overlapping strokes combine in an undefined order, without locks.
//
// The working paper and the tone target travel side by side in one plane,
// the sheet (paper, target per pixel), so that a stroke reads and writes
// half as many cache lines; the remaining tone is paper - target, computed
// where it is read.

#include "engine/classic/classic_planes.h"
#include "engine/classic/params_calc.h"

namespace Norvo::DataStorage {
class ProgressData;
}

namespace Norvo::Detail {

constexpr int kStrokeChunks = 64;

// One straight stroke from (x1, y1) toward (x2, y2) of the given length:
// a stamp per pixel of length, each darkening the paper by `darkness` times
// a profile that falls from 1 on the line to 0 at the half-width (long
// strokes taper toward their ends). Where `tone` is given it becomes
// paper - target; where the chroma planes are given they move toward
// (u, v) by the profile. Stamps are clipped to the plane.
void paintStroke(int width, int height, float* paper, const float* target, float* tone,
                 float* chroma1, float* chroma2, float halfWidth, float darkness, float x1, float y1,
                 float x2, float y2, float length, float u, float v);

// The frame-size stroke width and darkness for a working-size stroke, when
// the working image is the frame divided by s: the width times s, the
// darkness scaled so that the frame's paper darkens as much as the working
// paper.
float frameStrokeWidth(const InklineClassic_paramsCalc& p);
float frameStrokeDarkness(const InklineClassic_paramsCalc& p);

struct HatchingCounts {
    int strokes = 0; // strokes painted
    int rounds = 0;  // passes over the chunks
};

// The strokes stage over the first `seedCount` seeds of `planes` (their
// order and count change), on the sheet and, when the working image is not
// the frame, the frame's paper; `sampleStepY` is the sample step's row
// component. False when the progress record asks to cancel.
bool drawHatching(const ClassicSizes& sizes, ClassicPlanes& planes, int seedCount,
                  const InklineClassic_paramsCalc& p, int sampleStepY,
                  DataStorage::ProgressData* progress, HatchingCounts* counts);

} // namespace Norvo::Detail
