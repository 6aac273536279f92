#include "engine/artistic/filter_artistic.h"

#include "engine/artistic/artistic_planes.h"
#include "engine/artistic/strokes.h"
#include "engine/common/gradients.h"
#include "engine/common/guided_filter.h"
#include "engine/common/lightness.h"
#include "engine/common/parallel.h"
#include "engine/common/planes.h"
#include "engine/common/post_process.h"
#include "engine/common/progress_data.h"
#include "engine/common/rescale.h"
#include "engine/common/stage_timing.h"
#include "engine/common/transcate.h"

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>

namespace Norvo {

namespace {

using Detail::ArtisticPlanes;
using Detail::ArtisticSizes;
using Detail::frameRow;
using Detail::parallelRows;
using Detail::fillValue;

void writeTimingLine(const ArtisticReport& r)
{
    auto ms = [&](int stage) { return std::to_string(r.nanoseconds[stage] / 1000000); };
    std::string line = "FilterArtistic: total " + std::to_string(r.totalNanoseconds / 1000000) + "ms";
    for (int stage = ArtisticReport::Init; stage <= ArtisticReport::PP; ++stage)
        line += std::string(", ") + ArtisticReport::stageName(stage) + " " + ms(stage);
    line += " (";
    for (int stage = ArtisticReport::PPInit; stage <= ArtisticReport::PPDo; ++stage)
        line += std::string(stage == ArtisticReport::PPInit ? "" : ", ")
                + ArtisticReport::stageName(stage) + " " + ms(stage);
    line += ")";
    qDebug("%s", line.c_str());
}

// The frames of one call: four bytes a pixel (alpha, red, green, blue),
// each frame with its own row length.
struct Frames {
    const unsigned char* source;
    int sourceRowBytes;
    unsigned char* destination;
    int destinationRowBytes;
};

// Rounded half away from zero and held within 0..255.
unsigned char toByte(float v)
{
    const float r = std::round(v);
    if (!(r > 0.0f))
        return 0;
    if (r >= 255.0f)
        return 255;
    return static_cast<unsigned char>(r);
}

// ---- the stages, in the order they run ----------------------------------------

// "transcat": the frame smoothed, edges kept, into F; O is the smoothing's
// integer scratch.
void smoothFrame(const InklineArtistic_paramsCalc& p, const ArtisticSizes& z, const Frames& f,
                 ArtisticPlanes& planes)
{
    FilterTranscate(p.transRadius, p.transThreshold, z.w, z.h, 1.0f, f.source, f.sourceRowBytes,
                    planes.smoothed, reinterpret_cast<int32_t*>(planes.canvas));
}

// "rescale": F brought to the working size in W; the working image then
// holds all that is needed of F.
void toWorkingSize(const ArtisticSizes& z, ArtisticPlanes& planes)
{
    if (!z.scaled)
        return;
    DataStorage::rescaleBicubic<float, 3>(planes.work, z.ws, z.hs, planes.smoothed, z.w, z.h, nullptr,
                                          false, -1);
    planes.releaseSmoothed();
}

// "lum": the working image divided down to 0..1, and its lightness.
void workingLightness(const ArtisticSizes& z, const ArtisticPlanes& planes)
{
    float* const work = planes.work;
    float* const lum = planes.lum;
    parallelRows(0, int(z.workingPixels()), [&](unsigned a, unsigned b) {
        for (std::size_t i = a; i < b; ++i) {
            float* c = work + 3 * i;
            c[0] = c[0] / 255.0f;
            c[1] = c[1] / 255.0f;
            c[2] = c[2] / 255.0f;
            lum[i] = lightnessFromRgb(c[2], c[1], c[0]);
        }
    });
}

// "blur": the working image smoothed in place; Ow, GX, GY, Ang and T are
// the filter's scratch.
void preBlur(const InklineArtistic_paramsCalc& p, const ArtisticSizes& z, const ArtisticPlanes& planes)
{
    FastSmartBluring(z.ws, z.hs, p.preBlurRadius, p.blurEpsilon, planes.work, planes.work,
                     planes.workCanvas, planes.gradX, planes.gradY, planes.angles, planes.scratch);
}

// "grads": the derivatives of the lightness; the first two planes of Ow are
// the scratch.
void lightnessGradients(const ArtisticSizes& z, const ArtisticPlanes& planes)
{
    MakeGrads(0.85f, z.ws, z.hs, planes.lum, planes.gradX, planes.gradY, nullptr, planes.workCanvas,
              planes.workCanvas + z.workingPixels());
}

// "fill_1": the canvases start white.
void whiteCanvases(const ArtisticSizes& z, const ArtisticPlanes& planes)
{
    fillValue(planes.workCanvas, 3 * z.workingPixels(), 1.0f);
    if (z.scaled)
        fillValue(planes.canvas, 3 * z.framePixels(), 1.0f);
}

// "mask": every working pixel plain or an edge by its gradient magnitude;
// the number of edge pixels.
int markEdges(const InklineArtistic_paramsCalc& p, const ArtisticSizes& z, const ArtisticPlanes& planes)
{
    const float level2 = p.edgeLevel * p.edgeLevel;
    const float* const gradX = planes.gradX;
    const float* const gradY = planes.gradY;
    uint8_t* const mask = planes.mask;
    std::atomic<int64_t> edgePixels{0};
    parallelRows(0, int(z.workingPixels()), [&](unsigned a, unsigned b) {
        int64_t edges = 0;
        for (std::size_t i = a; i < b; ++i) {
            const bool plain = gradX[i] * gradX[i] + gradY[i] * gradY[i] <= level2;
            mask[i] = plain ? Detail::kMaskPlain : Detail::kMaskEdge;
            edges += plain ? 0 : 1;
        }
        edgePixels += edges;
    });
    return int(edgePixels.load());
}

// "shuffle": the working pixels in shuffled order, each with a random
// stroke angle drawn from `random`, whose sequence "ungrade" continues.
void shuffleStarts(const InklineArtistic_paramsCalc& p, const ArtisticSizes& z, const ArtisticPlanes& planes,
                   Detail::StrokeRandom& random)
{
    const std::size_t n = z.workingPixels();
    int32_t* const order = planes.order;
    for (std::size_t i = 0; i < n; ++i) {
        order[i] = int32_t(i);
        planes.angles[i] = Detail::spreadAngle(p.angle, p.angleSpread, random.next());
    }
    std::mt19937 engine;
    std::uniform_int_distribution<int> pick(0, int(n) - 1);
    for (std::size_t i = 0; i < n; ++i)
        std::swap(order[i], order[std::size_t(pick(engine))]);
}

// What the stroke stages ("nume", "grade", "ungrade") share: the planes and
// the canvases' locks.
Detail::StrokeFrame strokeFrame(const ArtisticSizes& z, const ArtisticPlanes& planes, int edgePixels,
                                Detail::StrokeRandom& random, Detail::CanvasLocks& canvasLocks,
                                Detail::CanvasLocks& fullCanvasLocks)
{
    Detail::StrokeFrame f;
    f.width = z.w;
    f.height = z.h;
    f.ws = z.ws;
    f.hs = z.hs;
    f.s = z.s;
    f.image = planes.work;
    f.gradX = planes.gradX;
    f.gradY = planes.gradY;
    f.canvas = planes.workCanvas;
    f.fullCanvas = planes.canvas;
    f.mask = planes.mask;
    f.order = planes.order;
    f.angles = planes.angles;
    f.edgePixels = edgePixels;
    f.random = &random;
    f.canvasLocks = &canvasLocks;
    f.fullCanvasLocks = z.scaled ? &fullCanvasLocks : &canvasLocks;
    return f;
}

// "out": the canvas O (float triples blue, green, red, 0..1) as bytes,
// with the source's alpha.
void writeCanvas(const ArtisticSizes& z, const float* canvas, bool blackWhite, const Frames& f)
{
    const int w = z.w;
    parallelRows(0, z.h, [&](unsigned y0, unsigned y1) {
        for (int y = int(y0); y < int(y1); ++y) {
            const unsigned char* s = frameRow(f.source, f.sourceRowBytes, y);
            unsigned char* d = frameRow(f.destination, f.destinationRowBytes, y);
            const float* c = canvas + 3 * std::size_t(y) * std::size_t(w);
            for (int x = 0; x < w; ++x, c += 3) {
                d[4 * x] = s[4 * x];
                if (blackWhite) {
                    const unsigned char v = toByte(lightnessFromRgb(c[2], c[1], c[0]) * 255.0f);
                    d[4 * x + 1] = d[4 * x + 2] = d[4 * x + 3] = v;
                } else {
                    d[4 * x + 1] = toByte(c[2] * 255.0f);
                    d[4 * x + 2] = toByte(c[1] * 255.0f);
                    d[4 * x + 3] = toByte(c[0] * 255.0f);
                }
            }
        }
    });
}

// "out" of a frame whose working image has no pixel: the white canvas with
// the source's alpha.
void writeWhite(const ArtisticSizes& z, const Frames& f)
{
    const int w = z.w;
    parallelRows(0, z.h, [&](unsigned y0, unsigned y1) {
        for (int y = int(y0); y < int(y1); ++y) {
            const unsigned char* s = frameRow(f.source, f.sourceRowBytes, y);
            unsigned char* d = frameRow(f.destination, f.destinationRowBytes, y);
            for (int x = 0; x < w; ++x) {
                d[4 * x] = s[4 * x];
                d[4 * x + 1] = d[4 * x + 2] = d[4 * x + 3] = 255;
            }
        }
    });
}

// "PP": the destination shaded from the source; the sub-stages' times go
// into the report.
Detail::PostProcessSettings postSettings(const InklineArtistic_paramsCalc& p)
{
    return {p.postBlur, p.blurEpsilon, p.postNoise, p.postContrast};
}

void postProcessFrame(const InklineArtistic_paramsCalc& p, const ArtisticSizes& z, const Frames& f,
                      ArtisticReport& report)
{
    Detail::PostStageTimes times;
    const Detail::PostProcessSettings post = postSettings(p);
    Detail::postProcess(z.w, z.h, post, f.source, f.sourceRowBytes, f.destination, f.destinationRowBytes,
                        &times);
    report.nanoseconds[ArtisticReport::PPInit] = times.allocate + times.load;
    report.nanoseconds[ArtisticReport::PPBlur] = times.blur;
    report.nanoseconds[ArtisticReport::PPInit2] = times.reload;
    report.nanoseconds[ArtisticReport::PPDo] = times.apply;
}

} // namespace

const char* ArtisticReport::stageName(int stage)
{
    static const char* const names[StageCount] = {
        "init", "transcat", "rescale", "lum", "blur", "grads", "fill_1", "cond", "mask",
        "shuffle", "nume", "grade", "ungrade", "out", "PP", "PP.init", "PP.blur", "PP.init2",
        "PP.do"};
    return stage >= 0 && stage < StageCount ? names[stage] : "";
}

bool FilterArtistic(const Detail::SizeT<int>& size, const unsigned char* source,
                    int sourceRowBytes, unsigned char* destination, int destinationRowBytes,
                    int /*unused*/, const InklineArtistic_paramsCalc& p,
                    DataStorage::ProgressData* progress, ArtisticReport* report)
{
    ArtisticReport localReport;
    ArtisticReport& rep = report ? *report : localReport;
    rep = ArtisticReport{};
    Detail::StageClock clock(rep.nanoseconds.data());
    // Weights: smoothing 1, lightness 1, pre-blur 2, gradients 2, the
    // strokes 20 and 20.
    DataStorage::StageProgress stages(progress, p.preBlur ? 46.0 : 44.0);
    if (stages.cancelled())
        return false;
    if (size.width <= 0 || size.height <= 0)
        return true;
    if (int64_t(size.width) * int64_t(size.height) > int64_t(INT32_MAX) / 3)
        throw std::length_error("FilterArtistic: frame too large");

    const ArtisticSizes z = Detail::artisticSizes(size.width, size.height, p.simplicity);
    const Frames frames{source, sourceRowBytes, destination, destinationRowBytes};
    if (z.workingPixels() == 0) {
        writeWhite(z, frames); // nothing to draw on, but the shading of the source
        clock.stamp(ArtisticReport::Out);
        if (p.postProcessing) {
            postProcessFrame(p, z, frames, rep);
            clock.stamp(ArtisticReport::PP);
        }
        rep.totalNanoseconds = clock.total();
        return true;
    }

    ArtisticPlanes planes(z);
    clock.stamp(ArtisticReport::Init);

    stages.begin(1, 1);
    smoothFrame(p, z, frames, planes);
    stages.end();
    clock.stamp(ArtisticReport::Transcat);

    toWorkingSize(z, planes);
    clock.stamp(ArtisticReport::Rescale);

    stages.begin(1, 1);
    workingLightness(z, planes);
    stages.end();
    clock.stamp(ArtisticReport::Lum);

    if (stages.cancelled())
        return false;
    if (p.preBlur) {
        stages.begin(2, 1);
        preBlur(p, z, planes);
        stages.end();
    }
    clock.stamp(ArtisticReport::Blur);

    if (stages.cancelled())
        return false;
    stages.begin(2, 1);
    lightnessGradients(z, planes);
    stages.end();
    clock.stamp(ArtisticReport::Grads);

    whiteCanvases(z, planes);
    clock.stamp(ArtisticReport::Fill1);
    clock.stamp(ArtisticReport::Cond);

    const int edgePixels = markEdges(p, z, planes);
    clock.stamp(ArtisticReport::Mask);

    Detail::StrokeRandom random(0);
    shuffleStarts(p, z, planes, random);
    clock.stamp(ArtisticReport::Shuffle);

    // The noise of a new frame size is drawn while the workers draw
    // strokes, which leave processors idle as they wait on one another.
    if (p.postProcessing)
        Detail::prepareNoise(z.w, z.h, postSettings(p));

    Detail::CanvasLocks canvasLocks(z.hs);
    Detail::CanvasLocks fullCanvasLocks(z.scaled ? z.h : 1);
    const Detail::StrokeFrame strokes = strokeFrame(z, planes, edgePixels, random, canvasLocks, fullCanvasLocks);
    if (stages.cancelled())
        return false;
    stages.begin(20, p.edgeStrokeCount);
    rep.edgeStrokes = Detail::drawEdgeStrokes(strokes, p, progress);
    clock.stamp(ArtisticReport::Nume);

    if (stages.cancelled())
        return false;
    stages.begin(20.0 * p.grade, Detail::truncToInt(p.grade * float(p.strokeCount)));
    rep.shuffledStrokes = Detail::drawShuffledStrokes(strokes, p, progress);
    clock.stamp(ArtisticReport::Grade);

    if (stages.cancelled())
        return false;
    stages.begin(20.0 * (1.0 - p.grade), Detail::truncToInt((1.0f - p.grade) * float(p.strokeCount)));
    rep.candidateStrokes = Detail::drawCandidateStrokes(strokes, p, progress);
    clock.stamp(ArtisticReport::Ungrade);
    if (stages.cancelled())
        return false;

    writeCanvas(z, planes.canvas, p.blackWhite, frames);
    planes.release(); // only the frames are needed from here on
    clock.stamp(ArtisticReport::Out);

    if (p.postProcessing) {
        postProcessFrame(p, z, frames, rep);
        clock.stamp(ArtisticReport::PP);
    }
    rep.totalNanoseconds = clock.total();
    if (engineTimingEnabled())
        writeTimingLine(rep);
    return true;
}

} // namespace Norvo
