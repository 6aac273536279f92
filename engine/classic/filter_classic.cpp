#include "engine/classic/filter_classic.h"

#include "engine/classic/canvas.h"
#include "engine/classic/classic_planes.h"
#include "engine/classic/stages.h"
#include "engine/classic/strokes.h"
#include "engine/common/gradients.h"
#include "engine/common/guided_filter.h"
#include "engine/common/numbers.h"
#include "engine/common/parallel.h"
#include "engine/common/post_process.h"
#include "engine/common/progress_data.h"
#include "engine/common/rescale.h"
#include "engine/common/stage_timing.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace Norvo {

namespace {

using Detail::ClassicPlanes;
using Detail::ClassicSizes;

// Progress weights of the stages; "blur" counts only when it runs.
constexpr double kWeightWithoutBlur = 33.0;
constexpr double kBlurWeight = 2.0;
constexpr double kStrokesWeight = 30.0;

void writeTimingLine(const ClassicReport& r)
{
    auto ms = [&](int stage) { return std::to_string(r.nanoseconds[std::size_t(stage)] / 1000000); };
    std::string line = "FilterClassic: total " + std::to_string(r.totalNanoseconds / 1000000) + "ms";
    for (int stage = ClassicReport::Init; stage <= ClassicReport::PP; ++stage)
        line += std::string(", ") + ClassicReport::stageName(stage) + " " + ms(stage);
    line += " (";
    for (int stage = ClassicReport::PPa; stage <= ClassicReport::PPe; ++stage)
        line += std::string(stage == ClassicReport::PPa ? "" : ", ") + ClassicReport::stageName(stage)
                + " " + ms(stage);
    line += ")";
    qDebug("%s", line.c_str());
}

// The seeds to place: none without working pixels.
int seedsFor(const ClassicSizes& z, float seedCount)
{
    if (z.workingPixels() == 0)
        return 0;
    return std::max(0, Detail::truncToInt(seedCount));
}

// The working luminance smoothed into the target plane, or copied there.
void smoothLuminance(const ClassicSizes& z, ClassicPlanes& planes, const InklineClassic_paramsCalc& p)
{
    if (p.preBlur)
        FastSmartBluringMono(z.ws, z.hs, p.blurRadius, p.blurSigma, planes.lum, planes.target,
                             planes.scratch1, planes.scratch2, planes.paper);
    else if (z.workingPixels() > 0)
        std::copy(planes.lum, planes.lum + z.workingPixels(), planes.target);
}

// The gradients of the smoothed luminance, the magnitude into the paper
// plane.
void gradients(const ClassicSizes& z, ClassicPlanes& planes, float sizeFactor)
{
    const float sigma = float(1.6 * std::pow(double(sizeFactor), 0.75));
    MakeGrads(sigma, z.ws, z.hs, planes.target, planes.gradX, planes.gradY, planes.paper,
              planes.scratch1, planes.scratch2);
}

void postProcessing(const ClassicSizes& z, const InklineClassic_paramsCalc& p,
                    const unsigned char* source, int sourceRowBytes, unsigned char* destination,
                    int destinationRowBytes, ClassicReport& rep)
{
    const Detail::PostProcessSettings settings{p.postBlur, p.blurSigma, p.postNoise, p.postContrast};
    Detail::PostStageTimes times;
    Detail::postProcess(z.w, z.h, settings, source, sourceRowBytes, destination,
                        destinationRowBytes, &times);
    rep.nanoseconds[ClassicReport::PPa] = times.allocate;
    rep.nanoseconds[ClassicReport::PPb] = times.load;
    rep.nanoseconds[ClassicReport::PPc] = times.blur;
    rep.nanoseconds[ClassicReport::PPd] = times.reload;
    rep.nanoseconds[ClassicReport::PPe] = times.apply;
}

} // namespace

const char* ClassicReport::stageName(int stage)
{
    static const char* const names[StageCount] = {
        "init", "fn_1", "rnd", "YUV", "rescale", "blur", "grads", "cond", "dir", "canvas", "ffN",
        "strokes", "out", "PP", "PP.a", "PP.b", "PP.c", "PP.d", "PP.e"};
    return stage >= 0 && stage < StageCount ? names[stage] : "";
}

bool FilterClassic(const Detail::SizeT<int>& size, int frameValue, const unsigned char* source,
                   int sourceRowBytes, unsigned char* destination, int destinationRowBytes,
                   int /*reserved*/, const InklineClassic_paramsCalc& p, float sizeFactor,
                   const Detail::PointT<int>& sampleStep, DataStorage::ProgressData* progress,
                   ClassicReport* report)
{
    ClassicReport localReport;
    ClassicReport& rep = report ? *report : localReport;
    rep = ClassicReport{};
    Detail::StageClock clock(rep.nanoseconds.data());
    DataStorage::StageProgress stages(progress, kWeightWithoutBlur + (p.preBlur ? kBlurWeight : 0.0));
    if (stages.cancelled())
        return false;

    const int w = size.width, h = size.height;
    if (w <= 0 || h <= 0)
        return true;
    if (int64_t(w) * int64_t(h) > int64_t(INT32_MAX))
        throw std::length_error("FilterClassic: frame too large");

    // "init"
    const ClassicSizes z = Detail::classicSizes(w, h, p.simplicity);
    const int seeds = seedsFor(z, p.seedCount);
    rep.seeds = seeds;
    ClassicPlanes planes(z, p.colored, std::size_t(seeds));
    clock.stamp(ClassicReport::Init);

    // The seed list is one random sequence, drawn on one thread while the
    // others load the frame and make its tone target and gradients, which
    // the seeds do not touch; the same thread then sorts the seeds by row
    // for their directions. "rnd" is the time the frame then still waits
    // for its seeds.
    std::vector<int> seedOrder;
    const auto drawSeeds = [&] {
        Detail::placeSeeds(z, seeds, p.grade, frameValue, planes.seeds);
        seedOrder = Detail::seedRowOrder(planes.seeds, seeds, z.ws, z.hs);
    };
    bool prepared = false;
    const auto prepareFrame = [&] {
        // The frame is read and split into Y, U and V in one pass: "YUV" is
        // part of "fn_1".
        if (stages.cancelled())
            return;
        stages.begin(1, 1);
        Detail::loadYuv(z, source, sourceRowBytes, planes);
        stages.end();
        clock.stamp(ClassicReport::Fn1);
        clock.stamp(ClassicReport::YUV);

        if (z.scaled && z.workingPixels() > 0)
            DataStorage::rescaleBicubic<float, 1>(planes.lum, z.ws, z.hs, planes.red, w, h, nullptr,
                                                  false, -1);
        clock.stamp(ClassicReport::Rescale);

        if (p.preBlur) {
            if (stages.cancelled())
                return;
            stages.begin(kBlurWeight, 1);
        }
        smoothLuminance(z, planes, p);
        if (p.preBlur)
            stages.end();
        clock.stamp(ClassicReport::Blur);

        if (stages.cancelled())
            return;
        stages.begin(1, 1);
        gradients(z, planes, sizeFactor);
        stages.end();
        clock.stamp(ClassicReport::Grads);
        prepared = true;
    };
    Detail::alongside(drawSeeds, prepareFrame);
    clock.stamp(ClassicReport::Rnd);
    if (!prepared)
        return false;

    const Detail::PointT<float> hatch = Detail::hatchDirection(p.hatchAngle);
    clock.stamp(ClassicReport::Cond);

    // The seeds' directions read the gradients, the canvas the smoothed
    // luminance and its own scratch planes: they are made side by side, the
    // one filling the processors the other leaves idle. "dir" is the time the
    // frame then still waits for the directions.
    const auto directions = [&] {
        Detail::seedDirections(z.ws, z.hs, planes.paper, planes.gradX, planes.gradY,
                               p.edgeAccuracy, hatch, planes.seeds, seedOrder);
    };
    bool canvasMade = false;
    const auto canvas = [&] {
        if (stages.cancelled())
            return;
        stages.begin(1, 1);
        MakeCanvas(z.ws, z.hs, p.edgeScale, sizeFactor, planes.target, planes.scratch1,
                   planes.scratch2);
        stages.end();
        clock.stamp(ClassicReport::Canvas);
        canvasMade = true;
    };
    Detail::alongside(directions, canvas);
    clock.stamp(ClassicReport::Dir);
    if (!canvasMade)
        return false;

    Detail::fillPaper(z, planes);
    planes.keepOnlyStrokes();
    clock.stamp(ClassicReport::Fills);

    if (stages.cancelled())
        return false;
    stages.begin(kStrokesWeight, seeds);
    Detail::HatchingCounts counts;
    const bool drawn = Detail::drawHatching(z, planes, seeds, p, sampleStep.y, progress, &counts);
    rep.strokes = counts.strokes;
    rep.rounds = counts.rounds;
    if (!drawn || stages.cancelled())
        return false;
    stages.end();
    clock.stamp(ClassicReport::Strokes);

    planes.keepOnlyDrawing();
    Detail::writeDrawing(z, planes, p.saturation, source, sourceRowBytes, destination,
                         destinationRowBytes);
    clock.stamp(ClassicReport::Out);

    if (p.postProcessing) {
        planes.keepNothing();
        postProcessing(z, p, source, sourceRowBytes, destination, destinationRowBytes, rep);
        clock.stamp(ClassicReport::PP);
    }
    rep.totalNanoseconds = clock.total();
    if (engineTimingEnabled())
        writeTimingLine(rep);
    return true;
}

} // namespace Norvo
