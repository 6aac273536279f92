// Time and memory of the classic engine for one frame with the default
// parameters, per frame size and thread count, with a per-stage breakdown.
//
//   classic_bench [--sizes 1920x1080,3840x2160] [--threads 1,8] [--frames 5]
//                 [--image assets/coffee.png] [--save prefix]
//
// Each size and thread count runs in a child process of its own (see
// engine_bench.h), with the pool's thread cap set to the thread count. The
// picture is scaled to the frame size; use real photographs of that size
// for figures that stand for real footage. The first frame of a process
// also creates the pool and draws the noise values for the frame size; it
// is reported apart ("first"). Memory: the peak resident size while one
// frame is drawn, and that peak less the resident size just before (the
// frame's own planes).

#include "app/classic/classic_params.h"
#include "bench/engine/engine_bench.h"
#include "engine/classic/filter_classic.h"
#include "kernel/jobs_pool.h"
#include "tools/pictures/argb_frame.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Norvo::ClassicReport;
using namespace Norvo::Bench;

double ms(int64_t ns) { return double(ns) / 1e6; }

double runOne(const EngineBenchOptions& o, Size size, int threads)
{
    Norvo::JobsPool::setThreadCap(threads);
    const Norvo::Pictures::ArgbFrame source = Norvo::Pictures::loadArgbFrame(o.image, size.width, size.height);
    std::vector<unsigned char> destination(source.pixels.size());

    Norvo::Detail::SampledFrame frame;
    frame.width = size.width;
    frame.height = size.height;
    const Norvo::ClassicEngineInput in = Norvo::makeClassicParamsCalc(Norvo::Classic::classicDefaults(), frame);

    auto draw = [&](ClassicReport& report) {
        Norvo::FilterClassic({size.width, size.height}, 0, source.data(), source.rowBytes(), destination.data(),
                             source.rowBytes(), 0, in.params, in.sizeFactor, in.sampleStep, nullptr, &report);
    };
    ClassicReport first;
    draw(first);

    std::vector<std::vector<double>> stages(ClassicReport::StageCount);
    std::vector<double> totals;
    FrameMemory memory;
    ClassicReport report;
    for (int i = 0; i < o.frames; ++i) {
        const FrameMemory m = measureFrameMemory([&] { draw(report); });
        memory.peak = std::max(memory.peak, m.peak);
        memory.aboveBefore = std::max(memory.aboveBefore, m.aboveBefore);
        totals.push_back(ms(report.totalNanoseconds));
        for (int s = 0; s < ClassicReport::StageCount; ++s)
            stages[s].push_back(ms(report.nanoseconds[std::size_t(s)]));
    }

    const double result = median(totals);
    std::printf("%dx%d, %d thread%s (cap %d): median %.1f ms, min %.1f ms, first %.1f ms; "
                "peak RSS %.0f MiB, %.0f MiB above the RSS before the frame; seeds %d, strokes %d, "
                "%d passes; load %s\n",
                size.width, size.height, threads, threads == 1 ? "" : "s", Norvo::threadCap(), result,
                *std::min_element(totals.begin(), totals.end()), ms(first.totalNanoseconds), memory.peak,
                memory.aboveBefore, report.seeds, report.strokes, report.rounds, loadAverage().c_str());
    std::printf("   ");
    for (int s = 0; s < ClassicReport::StageCount; ++s)
        std::printf(" %s %.1f%s", ClassicReport::stageName(s), median(stages[s]),
                    s + 1 < ClassicReport::StageCount ? "," : "\n");
    std::printf("    first frame:");
    for (int s = 0; s < ClassicReport::StageCount; ++s)
        std::printf(" %s %.1f%s", ClassicReport::stageName(s), ms(first.nanoseconds[std::size_t(s)]),
                    s + 1 < ClassicReport::StageCount ? "," : "\n");
    if (!o.save.empty()) {
        const std::string path =
            o.save + std::to_string(size.width) + "x" + std::to_string(size.height) + ".png";
        Norvo::Pictures::imageFromArgb(destination.data(), size.width, size.height, source.rowBytes())
            .save(QString::fromStdString(path));
    }
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    EngineBenchOptions o;
    o.image = LINECAST_SAMPLE_PICTURE;
    if (!parseEngineBenchOptions(argc, argv, o))
        return 2;
    std::printf("classic engine, default parameters, %ld processors online, load %s, picture %s\n",
                sysconf(_SC_NPROCESSORS_ONLN), loadAverage().c_str(), o.image.c_str());
    const int failures = runConfigurations(o, [&](Size size, int threads) { return runOne(o, size, threads); });
    std::printf("load at the end %s\n", loadAverage().c_str());
    return failures ? 1 : 0;
}
