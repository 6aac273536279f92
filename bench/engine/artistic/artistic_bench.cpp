// Time and memory of the artistic engine for one frame with the default
// parameters, per frame size and thread count, with a per-stage breakdown.
//
//   artistic_bench [--sizes 1920x1080,3840x2160] [--threads 1,8] [--frames 5]
//                  [--image assets/coffee.png] [--save prefix]
//
// Each size and thread count runs in a child process of its own, so that the
// pool is created with that thread count and the process's memory is that
// of one configuration. A run with T threads sets the pool's thread cap to T
// and binds the process to T processors. The sample picture is scaled to the
// frame size. The pool starts before the first frame, as in the filter
// application; the first frame of a process still draws the noise values
// for the frame size and meets fresh memory, and is reported apart
// ("first"), with the process's processor time and page faults of the first
// frame and of a later one (figures a loaded machine changes little).
//
// Memory: the peak resident size of the process while one frame is drawn
// (the peak mark is reset before each frame), and that peak less the
// resident size just before the frame (the frame's own planes; the frames,
// the noise table and the pool already exist then).
//
// With --save the noise table starts from a fixed seed, so that the saved
// drawings of one thread are the same to the byte in every run of a build:
// two builds' drawings can be compared with cmp.

#include "app/artistic/artistic_params.h"
#include "bench/engine/engine_bench.h"
#include "engine/artistic/filter_artistic.h"
#include "engine/common/noise_table.h"
#include "kernel/jobs_pool.h"
#include "tools/pictures/argb_frame.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Norvo::ArtisticReport;
using namespace Norvo::Bench;

double ms(int64_t ns) { return double(ns) / 1e6; }

// The process's processor time (ms) and minor page faults so far.
struct Usage {
    double cpuMs;
    long faults;
};
Usage usage()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto toMs = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return {toMs(u.ru_utime) + toMs(u.ru_stime), u.ru_minflt};
}
Usage usageOf(const std::function<void()>& run)
{
    const Usage before = usage();
    run();
    const Usage after = usage();
    return {after.cpuMs - before.cpuMs, after.faults - before.faults};
}

double runOne(const EngineBenchOptions& o, Size size, int threads)
{
    Norvo::JobsPool::setThreadCap(threads);
    const Norvo::Pictures::ArgbFrame source = Norvo::Pictures::loadArgbFrame(o.image, size.width, size.height);
    std::vector<unsigned char> destination(source.pixels.size());

    Norvo::Detail::SampledFrame frame;
    frame.width = size.width;
    frame.height = size.height;
    const Norvo::InklineArtistic_paramsCalc params =
        Norvo::makeArtisticParamsCalc(Norvo::Artistic::artisticDefaults(), frame);

    auto draw = [&](ArtisticReport& report) {
        Norvo::FilterArtistic({size.width, size.height}, source.data(), source.rowBytes(),
                              destination.data(), source.rowBytes(), 0, params, nullptr, &report);
    };
    Norvo::JobsPool::start();
    if (!o.save.empty())
        Norvo::NoiseTable::instance().seedForTesting(20240611);
    ArtisticReport first;
    const Usage firstUsage = usageOf([&] { draw(first); });

    std::vector<std::vector<double>> stages(ArtisticReport::StageCount);
    std::vector<double> totals;
    double peak = 0, peakAbove = 0;
    ArtisticReport report;
    std::vector<double> laterCpu, laterFaults;
    for (int i = 0; i < o.frames; ++i) {
        FrameMemory m;
        const Usage u = usageOf([&] { m = measureFrameMemory([&] { draw(report); }); });
        laterCpu.push_back(u.cpuMs);
        laterFaults.push_back(double(u.faults));
        peak = std::max(peak, m.peak);
        peakAbove = std::max(peakAbove, m.aboveBefore);
        totals.push_back(ms(report.totalNanoseconds));
        for (int s = 0; s < ArtisticReport::StageCount; ++s)
            stages[s].push_back(ms(report.nanoseconds[s]));
    }

    const double result = median(totals);
    std::printf("%dx%d, %d thread%s (cap %d): median %.1f ms, min %.1f ms, first %.1f ms; "
                "peak RSS %.0f MiB, %.0f MiB above the RSS before the frame; strokes %d+%d+%d; load %s\n",
                size.width, size.height, threads, threads == 1 ? "" : "s", Norvo::threadCap(),
                result, *std::min_element(totals.begin(), totals.end()),
                ms(first.totalNanoseconds), peak, peakAbove, report.edgeStrokes,
                report.shuffledStrokes, report.candidateStrokes, loadAverage().c_str());
    std::printf("    processor time: first %.1f ms, later %.1f ms; page faults: first %ld, later %.0f\n",
                firstUsage.cpuMs, median(laterCpu), firstUsage.faults, median(laterFaults));
    std::printf("   ");
    for (int s = 0; s < ArtisticReport::StageCount; ++s)
        std::printf(" %s %.1f%s", ArtisticReport::stageName(s), median(stages[s]),
                    s + 1 < ArtisticReport::StageCount ? "," : "\n");
    std::printf("    first frame:");
    for (int s = 0; s < ArtisticReport::StageCount; ++s)
        std::printf(" %s %.1f%s", ArtisticReport::stageName(s), ms(first.nanoseconds[s]),
                    s + 1 < ArtisticReport::StageCount ? "," : "\n");
    std::fflush(stdout);

    if (!o.save.empty()) {
        const std::string path = o.save + std::to_string(size.width) + "x"
                                 + std::to_string(size.height) + ".png";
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
    std::printf("artistic engine, default parameters, %ld processors online, load %s\n",
                sysconf(_SC_NPROCESSORS_ONLN), loadAverage().c_str());
    const int failures = runConfigurations(o, [&](Size size, int threads) { return runOne(o, size, threads); });
    return failures ? 1 : 0;
}
