// The README's main job as a user runs it, timed as whole processes: the
// test host draws a photograph through the artistic filter application and
// writes the drawing, beside OpenCV's pencil sketch and G'MIC's pencil
// filter on the same picture, in the same run. The host's run is split into
// stages from the marks both of its processes leave (bridge/stage_trace.h);
// the handshake overlaps the decoding and counts only what outlasts it.
//
//   main_job_bench [--runs N] [--sizes 1920x1080,3840x2160] [--frames N] [--linecast-only]
//                  [--samples DIR] [--quick]
//
// The frames are cut from the shared sample photographs (never copied into
// the project; ../shared/samples beside the source tree, or --samples DIR): 1920x1080 from storm.jpg, 3840x2160 from ladybird.jpg scaled
// by 1.5. --quick (the CI's smoke run) draws the project's sample picture
// once at 320x180 and needs no sample folder. --frames N has the host draw
// the picture N times in one process, to set the first frame against later
// ones. The comparison programs are optional: the bench says which one is
// missing and how to install it, and goes on without it.

#include "bench/plugins/plugin_bench.h"

#include "platform/process.h"

#include <algorithm>
#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

using namespace Norvo;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

struct Size {
    int width, height;
};

struct Options {
    int runs = 3;
    int frames = 1;
    bool quick = false;
    bool linecastOnly = false;
    std::string samples = LINECAST_SAMPLES_DIR;
    std::vector<Size> sizes{{1920, 1080}, {3840, 2160}};
};

std::optional<Options> parseOptions(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--runs" && hasValue) {
            o.runs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--frames" && hasValue) {
            o.frames = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--samples" && hasValue) {
            o.samples = argv[++i];
        } else if (a == "--linecast-only") {
            o.linecastOnly = true;
        } else if (a == "--quick") {
            o.quick = true;
            o.runs = 1;
            o.sizes = {{320, 180}};
        } else if (a == "--sizes" && hasValue) {
            o.sizes.clear();
            std::stringstream list(argv[++i]);
            for (std::string item; std::getline(list, item, ',');) {
                Size s{};
                if (std::sscanf(item.c_str(), "%dx%d", &s.width, &s.height) != 2 || s.width <= 0 || s.height <= 0)
                    return std::nullopt;
                o.sizes.push_back(s);
            }
        } else {
            return std::nullopt;
        }
    }
    return o;
}

int64_t monotonicNanoseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

std::optional<std::string> onPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const fs::path candidate = fs::path(dir) / program;
        if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return std::nullopt;
}

// Runs a program to its end; the wall time in milliseconds, or nothing when
// it failed.
std::optional<double> timedRun(const std::string& program, const std::vector<std::string>& args, int64_t* started)
{
    *started = monotonicNanoseconds();
    auto child = Platform::ChildProcess::start(program, args);
    const auto status = child.wait(30min);
    const double ms = double(monotonicNanoseconds() - *started) / 1e6;
    if (!status || *status != 0) {
        std::fprintf(stderr, "main_job_bench: %s ended with status %d\n", program.c_str(), status ? *status : -1);
        return std::nullopt;
    }
    return ms;
}

// ---- the frames ------------------------------------------------------------------------

// A size x size frame cut from the middle of `photo`, scaled first when it
// is too small to hold the frame.
QImage frameFrom(const std::string& photo, Size size)
{
    QImage image(QString::fromStdString(photo));
    if (image.isNull())
        return image;
    const double scale = std::max({1.0, double(size.width) / image.width(), double(size.height) / image.height()});
    if (scale > 1.0)
        image = image.scaled(int(std::ceil(image.width() * scale)), int(std::ceil(image.height() * scale)),
                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image.copy((image.width() - size.width) / 2, (image.height() - size.height) / 2, size.width, size.height);
}

std::string photoFor(const Options& o, Size size)
{
    if (o.quick)
        return LINECAST_SAMPLE_PICTURE;
    return o.samples + (size.width > 1920 ? "/ladybird.jpg" : "/storm.jpg");
}

// ---- Linecast's stages ----------------------------------------------------------------

const char* const kStages[] = {"start", "decode", "handshake", "request", "request transfer",
                               "render", "reply transfer", "encode", "exit"};
constexpr int kStageCount = sizeof kStages / sizeof kStages[0];

struct Marks {
    std::vector<std::pair<int64_t, std::string>> lines;
    // The time of the n-th mark of this name (from 0), or -1.
    int64_t at(const std::string& name, int n = 0) const
    {
        for (const auto& [t, what] : lines)
            if (what == name && n-- == 0)
                return t;
        return -1;
    }
};

Marks readMarks(const std::string& path)
{
    Marks marks;
    std::ifstream in(path);
    long long t;
    int pid;
    for (std::string rest; in >> t >> pid && std::getline(in, rest);)
        marks.lines.emplace_back(t, rest.substr(rest.find_first_not_of(' ')));
    return marks;
}

struct LinecastRun {
    double stages[kStageCount];
    double wall;
    std::vector<double> renders, requestTransfers, replyTransfers; // per frame
};

std::optional<LinecastRun> runLinecast(const std::string& input, const std::string& output, const std::string& trace,
                                       int frames)
{
    fs::remove(trace);
    ::setenv("LINECAST_STAGE_TRACE", trace.c_str(), 1);
    int64_t started = 0;
    const auto wall = timedRun(LINECAST_HOST, {"--frames", std::to_string(frames), input, output}, &started);
    const int64_t ended = monotonicNanoseconds();
    ::unsetenv("LINECAST_STAGE_TRACE");
    if (!wall)
        return std::nullopt;
    const Marks m = readMarks(trace);
    LinecastRun run{};
    run.wall = *wall;
    for (int f = 0; f < frames; ++f) {
        const int64_t w = m.at("request write", f), r = m.at("request read", f), rw = m.at("reply write", f),
                      rr = m.at("reply read", f);
        if (w < 0 || r < 0 || rw < 0 || rr < 0) {
            std::fprintf(stderr, "main_job_bench: the stage marks of frame %d are missing in %s\n", f + 1,
                         trace.c_str());
            return std::nullopt;
        }
        run.requestTransfers.push_back(double(r - w) / 1e6);
        run.renders.push_back(double(rw - r) / 1e6);
        run.replyTransfers.push_back(double(rr - rw) / 1e6);
    }
    // The stages of the first frame; later frames (with --frames) fall
    // between its reply and the encoding.
    const int64_t points[kStageCount + 1] = {started,
                                             m.at("host started"),
                                             m.at("decoded"),
                                             m.at("connected"),
                                             m.at("request write"),
                                             m.at("request read"),
                                             m.at("reply write"),
                                             m.at("reply read", frames - 1),
                                             m.at("written"),
                                             ended};
    // The host decodes the picture while the filter application starts: a
    // stage counts only the time it outlasts the stages before it.
    int64_t reached = points[0];
    for (int s = 0; s < kStageCount; ++s) {
        if (points[s + 1] < 0) {
            std::fprintf(stderr, "main_job_bench: the mark after stage \"%s\" is missing\n", kStages[s]);
            return std::nullopt;
        }
        run.stages[s] = double(std::max<int64_t>(0, points[s + 1] - reached)) / 1e6;
        reached = std::max(reached, points[s + 1]);
    }
    if (frames > 1) // the frames after the first are not a stage of the job
        run.stages[6] = run.replyTransfers[0];
    return run;
}

// ---- the comparisons --------------------------------------------------------------------

struct Comparison {
    const char* name;
    std::optional<std::string> program;
    std::string missing; // why it does not run
    std::vector<std::string> (*args)(const std::string& in, const std::string& out);
};

std::vector<std::string> openCvArgs(const std::string& in, const std::string& out)
{
    return {"-c",
            "import cv2, sys\n"
            "img = cv2.imread(sys.argv[1])\n"
            "grey, colour = cv2.pencilSketch(img, sigma_s=60, sigma_r=0.07, shade_factor=0.05)\n"
            "sys.exit(0 if cv2.imwrite(sys.argv[2], grey) else 1)\n",
            in, out};
}

std::vector<std::string> gmicArgs(const std::string& in, const std::string& out)
{
    return {"-v", "-", in, "-pencilbw", "0.3,60", "-o", out};
}

std::vector<Comparison> comparisons()
{
    Comparison openCv{"OpenCV pencilSketch", std::nullopt, "", &openCvArgs};
    // Debian's OpenCV is for Debian's own interpreter.
    const std::string python = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : onPath("python3").value_or("");
    if (python.empty()) {
        openCv.missing = "no python3";
    } else {
        auto probe = Platform::ChildProcess::start(python, {"-c", "import cv2"});
        const auto status = probe.wait(60s);
        if (status && *status == 0)
            openCv.program = python;
        else
            openCv.missing = "python3-opencv is not installed (apt-get install python3-opencv)";
    }
    Comparison gmic{"G'MIC -pencilbw", onPath("gmic"), "", &gmicArgs};
    if (!gmic.program)
        gmic.missing = "gmic is not installed (apt-get install gmic)";
    return {openCv, gmic};
}

double medianOf(const std::vector<double>& v) { return v.empty() ? 0 : Bench::median(v); }

} // namespace

int main(int argc, char** argv)
{
    const auto options = parseOptions(argc, argv);
    if (!options) {
        std::fputs("usage: main_job_bench [--runs N] [--sizes WxH,...] [--frames N] [--linecast-only] [--samples DIR] [--quick]\n", stderr);
        return 2;
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    if (!work.isValid()) {
        std::fputs("main_job_bench: no temporary folder\n", stderr);
        return 1;
    }
    const std::string dir = work.path().toStdString();
    // The host's logs and connection files stay in the temporary folder.
    ::setenv("HOME", dir.c_str(), 1);
    ::setenv("XDG_STATE_HOME", (dir + "/state").c_str(), 1);
    ::setenv("TMPDIR", dir.c_str(), 1);

    const auto others = options->linecastOnly ? std::vector<Comparison>{} : comparisons();
    std::printf("The README's main job, whole processes, median of %d run(s); machine load %s\n", options->runs,
                Bench::loadAverage().c_str());
    for (const auto& c : others)
        if (!c.program)
            std::printf("NOTE: %s is not compared: %s\n", c.name, c.missing.c_str());
    std::fflush(stdout);

    int failures = 0;
    for (const Size size : options->sizes) {
        const std::string photo = photoFor(*options, size);
        const QImage frame = frameFrom(photo, size);
        if (frame.isNull()) {
            std::printf("%dx%d: SKIPPED, the photograph %s cannot be read\n", size.width, size.height, photo.c_str());
            continue;
        }
        const std::string input = dir + "/frame.png";
        if (!frame.save(QString::fromStdString(input))) {
            std::printf("%dx%d: SKIPPED, cannot write %s\n", size.width, size.height, input.c_str());
            continue;
        }

        std::vector<std::vector<double>> stages(kStageCount);
        std::vector<double> walls, firstRenders, laterRenders, firstTransfers, laterTransfers;
        std::vector<double> firstRequests, laterRequests, firstReplies, laterReplies;
        for (int r = 0; r < options->runs; ++r) {
            const auto run = runLinecast(input, dir + "/linecast.png", dir + "/stages.txt", options->frames);
            if (!run) {
                ++failures;
                break;
            }
            for (int s = 0; s < kStageCount; ++s)
                stages[s].push_back(run->stages[s]);
            walls.push_back(run->wall);
            firstRenders.push_back(run->renders.front());
            firstTransfers.push_back(run->requestTransfers.front() + run->replyTransfers.front());
            firstRequests.push_back(run->requestTransfers.front());
            firstReplies.push_back(run->replyTransfers.front());
            for (std::size_t f = 1; f < run->renders.size(); ++f) {
                laterRenders.push_back(run->renders[f]);
                laterTransfers.push_back(run->requestTransfers[f] + run->replyTransfers[f]);
                laterRequests.push_back(run->requestTransfers[f]);
                laterReplies.push_back(run->replyTransfers[f]);
            }
        }
        if (walls.empty())
            continue;
        std::fflush(stdout);
        std::printf("\n%dx%d (%s)\n", size.width, size.height, fs::path(photo).filename().c_str());
        std::printf("  %-28s %9s\n", "Linecast stage", "ms");
        for (int s = 0; s < kStageCount; ++s)
            std::printf("  %-28s %9.1f\n", kStages[s], medianOf(stages[s]));
        const double linecast = medianOf(walls);
        std::printf("  %-28s %9.1f\n", "whole process", linecast);
        if (!laterRenders.empty()) {
            std::printf("  first frame render %.1f ms, later frames %.1f ms (first/later %.2f)\n",
                        medianOf(firstRenders), medianOf(laterRenders), medianOf(firstRenders) / medianOf(laterRenders));
            std::printf("  first frame transfers %.1f ms, later frames %.1f ms (first/later %.2f)\n",
                        medianOf(firstTransfers), medianOf(laterTransfers),
                        medianOf(firstTransfers) / medianOf(laterTransfers));
            std::printf("    request: first %.1f ms, later %.1f ms; reply: first %.1f ms, later %.1f ms\n",
                        medianOf(firstRequests), medianOf(laterRequests), medianOf(firstReplies),
                        medianOf(laterReplies));
        }
        for (const auto& c : others) {
            if (!c.program) {
                std::printf("  %-28s   not run (%s)\n", c.name, c.missing.c_str());
                continue;
            }
            std::vector<double> times;
            for (int r = 0; r < options->runs; ++r) {
                int64_t started;
                const auto ms = timedRun(*c.program, c.args(input, dir + "/other.png"), &started);
                if (!ms)
                    break;
                times.push_back(*ms);
            }
            if (times.empty()) {
                std::printf("  %-28s   FAILED\n", c.name);
                continue;
            }
            const double other = medianOf(times);
            std::printf("  %-28s %9.1f   Linecast/this %.2f (goal at most 0.40)\n", c.name, other, linecast / other);
        }
    }
    std::printf("\nmachine load at the end %s\n", Bench::loadAverage().c_str());
    return failures ? 1 : 0;
}
