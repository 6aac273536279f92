#include "engine/artistic/filter_artistic.h"

#include "engine/common/planes.h"
#include "engine/artistic/strokes.h"
#include "engine/common/gradients.h"
#include "engine/common/guided_filter.h"
#include "engine/common/lightness.h"
#include "engine/common/parallel.h"
#include "engine/common/post_process.h"
#include "engine/common/progress_data.h"
#include "engine/common/rescale.h"
#include "engine/common/stage_timing.h"
#include "engine/common/transcate.h"

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

namespace Norvo {

namespace {

using Clock = std::chrono::steady_clock;
using Detail::frameRow;
using Detail::newPlane;
using Detail::parallelRows;
using Detail::zeroFill;
using Detail::fillValue;

// Stage times, stamp by stamp.
class StageClock {
public:
    explicit StageClock(ArtisticReport& report) : report_(report), start_(Clock::now()), last_(start_) {}
    void stamp(int stage)
    {
        const Clock::time_point now = Clock::now();
        report_.nanoseconds[stage] += std::chrono::duration_cast<std::chrono::nanoseconds>(now - last_).count();
        last_ = now;
    }
    void finish()
    {
        report_.totalNanoseconds =
            std::chrono::duration_cast<std::chrono::nanoseconds>(last_ - start_).count();
    }

private:
    ArtisticReport& report_;
    Clock::time_point start_;
    Clock::time_point last_;
};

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

// The white canvas with the source's alpha.
void writeWhite(int w, int h, const unsigned char* source, int sourceRowBytes,
                unsigned char* destination, int destinationRowBytes)
{
    parallelRows(0, h, [&](unsigned y0, unsigned y1) {
        for (int y = int(y0); y < int(y1); ++y) {
            const unsigned char* s = frameRow(source, sourceRowBytes, y);
            unsigned char* d = frameRow(destination, destinationRowBytes, y);
            for (int x = 0; x < w; ++x) {
                d[4 * x] = s[4 * x];
                d[4 * x + 1] = d[4 * x + 2] = d[4 * x + 3] = 255;
            }
        }
    });
}

// The canvas (float triples blue, green, red, 0..1) as bytes, with the
// source's alpha.
void writeCanvas(int w, int h, const float* canvas, bool blackWhite, const unsigned char* source,
                 int sourceRowBytes, unsigned char* destination, int destinationRowBytes)
{
    parallelRows(0, h, [&](unsigned y0, unsigned y1) {
        for (int y = int(y0); y < int(y1); ++y) {
            const unsigned char* s = frameRow(source, sourceRowBytes, y);
            unsigned char* d = frameRow(destination, destinationRowBytes, y);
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

// Progress reporting as the stages go; every call does nothing without a
// record.
class StageProgress {
public:
    StageProgress(DataStorage::ProgressData* progress, const InklineArtistic_paramsCalc& p)
        : progress_(progress), total_(p.preBlur ? 46.0 : 44.0)
    {
    }
    bool cancelled() const { return progress_ && progress_->isCancelled(); }
    void begin(double weight, int steps)
    {
        if (!progress_)
            return;
        progress_->setStageWeight(weight / total_);
        if (steps > 0)
            progress_->setStepCount(steps);
    }
    void end()
    {
        if (progress_)
            progress_->notify();
    }

private:
    DataStorage::ProgressData* progress_;
    double total_;
};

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
    StageClock clock(rep);
    StageProgress stages(progress, p);
    if (stages.cancelled())
        return false;

    const int w = size.width, h = size.height;
    if (w <= 0 || h <= 0)
        return true;
    if (int64_t(w) * int64_t(h) > int64_t(INT32_MAX) / 3)
        throw std::length_error("FilterArtistic: frame too large");

    const float s = p.simplicity;
    int ws = 0, hs = 0;
    artisticWorkingSize(w, h, s, ws, hs);
    ws = std::clamp(ws, 0, w);
    hs = std::clamp(hs, 0, h);
    const std::size_t n = std::size_t(ws) * std::size_t(hs);
    const std::size_t full = std::size_t(w) * std::size_t(h);
    if (n == 0) {
        // Nothing to draw on: the white canvas.
        writeWhite(w, h, source, sourceRowBytes, destination, destinationRowBytes);
        clock.stamp(ArtisticReport::Out);
        clock.finish();
        return true;
    }
    const bool scaled = s != 1.0f;

    // "init": the planes, zero-filled on all workers.
    auto frameF = newPlane<float>(3 * full); // the smoothed frame
    auto canvasO = newPlane<float>(3 * full); // full-size canvas; integer scratch first
    auto workW = newPlane<float>(scaled ? 3 * n : 0);
    auto canvasOw = newPlane<float>(scaled ? 3 * n : 0);
    auto lum = newPlane<float>(n);
    auto gradX = newPlane<float>(n);
    auto gradY = newPlane<float>(n);
    auto scratchT = newPlane<float>(n);
    auto angles = newPlane<float>(n);
    auto order = newPlane<int32_t>(n);
    auto mask = newPlane<std::uint8_t>(n);
    zeroFill({{frameF.get(), 3 * full * sizeof(float)},
              {canvasO.get(), 3 * full * sizeof(float)},
              {workW.get(), 3 * n * sizeof(float)},
              {canvasOw.get(), 3 * n * sizeof(float)},
              {lum.get(), n * sizeof(float)},
              {gradX.get(), n * sizeof(float)},
              {gradY.get(), n * sizeof(float)},
              {scratchT.get(), n * sizeof(float)},
              {angles.get(), n * sizeof(float)},
              {order.get(), n * sizeof(int32_t)},
              {mask.get(), n}});
    float* const W = scaled ? workW.get() : frameF.get();
    float* const Ow = scaled ? canvasOw.get() : canvasO.get();
    float* const O = canvasO.get();
    clock.stamp(ArtisticReport::Init);

    stages.begin(1, 1);
    FilterTranscate(p.transRadius, p.transThreshold, w, h, 1.0f, source, sourceRowBytes,
                    frameF.get(), reinterpret_cast<int32_t*>(O));
    stages.end();
    clock.stamp(ArtisticReport::Transcat);

    if (scaled) {
        DataStorage::rescaleBicubic<float, 3>(W, ws, hs, frameF.get(), w, h, nullptr, false, -1);
        frameF.reset(); // the working image holds all that is needed from here on
    }
    clock.stamp(ArtisticReport::Rescale);

    stages.begin(1, 1);
    parallelRows(0, int(n), [&](unsigned a, unsigned b) {
        for (std::size_t i = a; i < b; ++i) {
            float* c = W + 3 * i;
            c[0] = c[0] / 255.0f;
            c[1] = c[1] / 255.0f;
            c[2] = c[2] / 255.0f;
            lum[i] = lightnessFromRgb(c[2], c[1], c[0]);
        }
    });
    stages.end();
    clock.stamp(ArtisticReport::Lum);

    if (stages.cancelled())
        return false;
    if (p.preBlur) {
        stages.begin(2, 1);
        FastSmartBluring(ws, hs, p.preBlurRadius, p.blurEpsilon, W, W, Ow, gradX.get(),
                         gradY.get(), angles.get(), scratchT.get());
        stages.end();
    }
    clock.stamp(ArtisticReport::Blur);

    if (stages.cancelled())
        return false;
    stages.begin(2, 1);
    MakeGrads(0.85f, ws, hs, lum.get(), gradX.get(), gradY.get(), nullptr, Ow, Ow + n);
    stages.end();
    clock.stamp(ArtisticReport::Grads);

    fillValue(Ow, 3 * n, 1.0f);
    if (scaled)
        fillValue(O, 3 * full, 1.0f);
    clock.stamp(ArtisticReport::Fill1);
    clock.stamp(ArtisticReport::Cond);

    const float level2 = p.edgeLevel * p.edgeLevel;
    std::atomic<int64_t> edgePixels{0};
    parallelRows(0, int(n), [&](unsigned a, unsigned b) {
        int64_t edges = 0;
        for (std::size_t i = a; i < b; ++i) {
            const bool plain = gradX[i] * gradX[i] + gradY[i] * gradY[i] <= level2;
            mask[i] = plain ? Detail::kMaskPlain : Detail::kMaskEdge;
            edges += plain ? 0 : 1;
        }
        edgePixels += edges;
    });
    clock.stamp(ArtisticReport::Mask);

    // The working pixels in shuffled order, each with a random stroke angle.
    Detail::StrokeRandom random(0);
    for (std::size_t i = 0; i < n; ++i) {
        order[i] = int32_t(i);
        angles[i] = Detail::spreadAngle(p.angle, p.angleSpread, random.next());
    }
    {
        std::mt19937 engine;
        std::uniform_int_distribution<int> pick(0, int(n) - 1);
        for (std::size_t i = 0; i < n; ++i)
            std::swap(order[i], order[std::size_t(pick(engine))]);
    }
    clock.stamp(ArtisticReport::Shuffle);

    Detail::StrokeFrame frame;
    frame.width = w;
    frame.height = h;
    frame.ws = ws;
    frame.hs = hs;
    frame.s = s;
    frame.image = W;
    frame.gradX = gradX.get();
    frame.gradY = gradY.get();
    frame.canvas = Ow;
    frame.fullCanvas = O;
    frame.mask = mask.get();
    frame.order = order.get();
    frame.angles = angles.get();
    frame.edgePixels = int(edgePixels.load());
    frame.random = &random;
    Detail::CanvasLocks canvasLocks(hs);
    Detail::CanvasLocks fullCanvasLocks(scaled ? h : 1);
    frame.canvasLocks = &canvasLocks;
    frame.fullCanvasLocks = scaled ? &fullCanvasLocks : &canvasLocks;

    if (stages.cancelled())
        return false;
    stages.begin(20, p.edgeStrokeCount);
    rep.edgeStrokes = Detail::drawEdgeStrokes(frame, p, progress);
    clock.stamp(ArtisticReport::Nume);

    if (stages.cancelled())
        return false;
    stages.begin(20.0 * p.grade, Detail::truncToInt(p.grade * float(p.strokeCount)));
    rep.shuffledStrokes = Detail::drawShuffledStrokes(frame, p, progress);
    clock.stamp(ArtisticReport::Grade);

    if (stages.cancelled())
        return false;
    stages.begin(20.0 * (1.0 - p.grade), Detail::truncToInt((1.0f - p.grade) * float(p.strokeCount)));
    rep.candidateStrokes = Detail::drawCandidateStrokes(frame, p, progress);
    clock.stamp(ArtisticReport::Ungrade);
    if (stages.cancelled())
        return false;

    writeCanvas(w, h, O, p.blackWhite, source, sourceRowBytes, destination, destinationRowBytes);
    // Only the frames are needed from here on.
    frameF.reset();
    canvasO.reset();
    workW.reset();
    canvasOw.reset();
    lum.reset();
    gradX.reset();
    gradY.reset();
    scratchT.reset();
    angles.reset();
    order.reset();
    mask.reset();
    clock.stamp(ArtisticReport::Out);

    if (p.postProcessing) {
        Detail::PostStageTimes times;
        const Detail::PostProcessSettings post{p.postBlur, p.blurEpsilon, p.postNoise, p.postContrast};
        Detail::postProcess(w, h, post, source, sourceRowBytes, destination, destinationRowBytes,
                            &times);
        rep.nanoseconds[ArtisticReport::PPInit] = times.allocate + times.load;
        rep.nanoseconds[ArtisticReport::PPBlur] = times.blur;
        rep.nanoseconds[ArtisticReport::PPInit2] = times.reload;
        rep.nanoseconds[ArtisticReport::PPDo] = times.apply;
        clock.stamp(ArtisticReport::PP);
    }
    clock.finish();
    if (engineTimingEnabled())
        writeTimingLine(rep);
    return true;
}

} // namespace Norvo
