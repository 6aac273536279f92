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
// frame size. The first frame of a process also creates the pool and draws
// the noise values for the frame size; it is reported apart ("first").
//
// Memory: the peak resident size of the process while one frame is drawn
// (the peak mark is reset before each frame), and that peak less the
// resident size just before the frame (the frame's own planes; the frames,
// the noise table and the pool already exist then).

#include "app/artistic/artistic_params.h"
#include "engine/artistic/filter_artistic.h"
#include "kernel/jobs_pool.h"
#include "tools/pictures/argb_frame.h"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Norvo::ArtisticReport;

struct Size {
    int width;
    int height;
};

struct Options {
    std::vector<Size> sizes{{1920, 1080}, {3840, 2160}};
    std::vector<int> threads{1, 8};
    int frames = 5;
    std::string image = LINECAST_SAMPLE_PICTURE;
    std::string save;
};

// A "VmRSS:"-style line of /proc/self/status, in MiB.
double statusMiB(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, n, key) == 0)
            return std::strtod(line.c_str() + n, nullptr) / 1024.0;
    return 0;
}

void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void bindToProcessors(int count)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int i = 0; i < count && i < CPU_SETSIZE; ++i)
        CPU_SET(i, &set);
    sched_setaffinity(0, sizeof set, &set);
}

double ms(int64_t ns) { return double(ns) / 1e6; }

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

int runOne(const Options& o, Size size, int threads)
{
    Norvo::JobsPool::setThreadCap(threads);
    bindToProcessors(threads);
    const Norvo::Pictures::ArgbFrame source = Norvo::Pictures::loadArgbFrame(o.image, size.width, size.height);
    std::vector<unsigned char> destination(source.pixels.size());

    Norvo::ArtisticFrame frame;
    frame.width = size.width;
    frame.height = size.height;
    const Norvo::InklineArtistic_paramsCalc params =
        Norvo::makeArtisticParamsCalc(Norvo::Artistic::artisticDefaults(), frame);

    auto draw = [&](ArtisticReport& report) {
        Norvo::FilterArtistic({size.width, size.height}, source.data(), source.rowBytes(),
                              destination.data(), source.rowBytes(), 0, params, nullptr, &report);
    };
    ArtisticReport first;
    draw(first);

    std::vector<std::vector<double>> stages(ArtisticReport::StageCount);
    std::vector<double> totals;
    double peak = 0, peakAbove = 0;
    ArtisticReport report;
    for (int i = 0; i < o.frames; ++i) {
        resetPeakMemory();
        const double before = statusMiB("VmRSS:");
        draw(report);
        const double hwm = statusMiB("VmHWM:");
        peak = std::max(peak, hwm);
        peakAbove = std::max(peakAbove, hwm - before);
        totals.push_back(ms(report.totalNanoseconds));
        for (int s = 0; s < ArtisticReport::StageCount; ++s)
            stages[s].push_back(ms(report.nanoseconds[s]));
    }

    std::printf("%dx%d, %d thread%s (cap %d): median %.1f ms, min %.1f ms, first %.1f ms; "
                "peak RSS %.0f MiB, %.0f MiB above the RSS before the frame; strokes %d+%d+%d\n",
                size.width, size.height, threads, threads == 1 ? "" : "s", Norvo::threadCap(),
                median(totals), *std::min_element(totals.begin(), totals.end()),
                ms(first.totalNanoseconds), peak, peakAbove, report.edgeStrokes,
                report.shuffledStrokes, report.candidateStrokes);
    std::printf("   ");
    for (int s = 0; s < ArtisticReport::StageCount; ++s)
        std::printf(" %s %.1f%s", ArtisticReport::stageName(s), median(stages[s]),
                    s + 1 < ArtisticReport::StageCount ? "," : "\n");
    std::fflush(stdout);

    if (!o.save.empty()) {
        const std::string path = o.save + std::to_string(size.width) + "x"
                                 + std::to_string(size.height) + ".png";
        Norvo::Pictures::imageFromArgb(destination.data(), size.width, size.height, source.rowBytes())
            .save(QString::fromStdString(path));
    }
    return 0;
}

template <class T, class Parse>
std::vector<T> parseList(const char* text, Parse parse)
{
    std::vector<T> out;
    std::string s(text);
    std::size_t at = 0;
    while (at <= s.size()) {
        const std::size_t comma = s.find(',', at);
        out.push_back(parse(s.substr(at, comma == std::string::npos ? std::string::npos : comma - at)));
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--sizes")
            o.sizes = parseList<Size>(argv[i + 1], [](const std::string& t) {
                Size s{0, 0};
                std::sscanf(t.c_str(), "%dx%d", &s.width, &s.height);
                return s;
            });
        else if (key == "--threads")
            o.threads = parseList<int>(argv[i + 1], [](const std::string& t) { return std::atoi(t.c_str()); });
        else if (key == "--frames")
            o.frames = std::max(1, std::atoi(argv[i + 1]));
        else if (key == "--image")
            o.image = argv[i + 1];
        else if (key == "--save")
            o.save = argv[i + 1];
        else {
            std::fprintf(stderr, "unknown option %s\n", key.c_str());
            return 2;
        }
    }
    std::printf("artistic engine, default parameters, %ld processors online\n",
                sysconf(_SC_NPROCESSORS_ONLN));
    std::fflush(stdout);
    int failures = 0;
    for (const Size& size : o.sizes)
        for (int threads : o.threads) {
            const pid_t child = fork();
            if (child == 0)
                _exit(runOne(o, size, threads));
            int status = 0;
            waitpid(child, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                std::fprintf(stderr, "%dx%d with %d threads failed\n", size.width, size.height, threads);
                ++failures;
            }
        }
    return failures ? 1 : 0;
}
