#pragma once
// What the engine benchmarks share: their options, one child process per
// frame size and thread count (so that the pool is made with that count and
// the process's memory is that of one configuration), the memory and load
// figures of a shared machine, and the speed-up of each size.
//
//   [--sizes 1920x1080,3840x2160] [--threads 1,8] [--frames 5] [--image PATH] [--save PREFIX]

#include <sched.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace Norvo::Bench {

struct Size {
    int width;
    int height;
};

struct EngineBenchOptions {
    std::vector<Size> sizes{{1920, 1080}, {3840, 2160}};
    std::vector<int> threads{1, 8};
    int frames = 5;
    std::string image;
    std::string save;
};

template <class T, class Parse>
std::vector<T> parseList(const std::string& s, Parse parse)
{
    std::vector<T> out;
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

// False, with a line on standard error, for an unknown option.
inline bool parseEngineBenchOptions(int argc, char** argv, EngineBenchOptions& o)
{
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
            return false;
        }
    }
    return true;
}

// A "VmRSS:"-style line of /proc/self/status, in MiB.
inline double statusMiB(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, n, key) == 0)
            return std::strtod(line.c_str() + n, nullptr) / 1024.0;
    return 0;
}

inline void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

inline void bindToProcessors(int count)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int i = 0; i < count && i < CPU_SETSIZE; ++i)
        CPU_SET(i, &set);
    sched_setaffinity(0, sizeof set, &set);
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The load averages of the last 1, 5 and 15 minutes.
inline std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// The peak resident size while `draw` runs once (the peak mark reset before),
// and that peak less the resident size just before.
struct FrameMemory {
    double peak = 0;
    double aboveBefore = 0;
};
inline FrameMemory measureFrameMemory(const std::function<void()>& draw)
{
    resetPeakMemory();
    const double before = statusMiB("VmRSS:");
    draw();
    const double hwm = statusMiB("VmHWM:");
    return {hwm, hwm - before};
}

// Runs `run(size, threads)` for every size and thread count, each in a child
// process bound to `threads` processors; `run` returns the median frame time
// in milliseconds (negative on failure). Then prints each size's speed-up
// from the fewest to the most threads. Returns the number of failures.
inline int runConfigurations(const EngineBenchOptions& o, const std::function<double(Size, int)>& run)
{
    const std::size_t count = o.sizes.size() * o.threads.size();
    auto* medians = static_cast<double*>(
        mmap(nullptr, sizeof(double) * count, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    int failures = 0;
    for (std::size_t s = 0; s < o.sizes.size(); ++s)
        for (std::size_t t = 0; t < o.threads.size(); ++t) {
            double* slot = medians + s * o.threads.size() + t;
            *slot = -1;
            std::fflush(stdout);
            const pid_t child = fork();
            if (child == 0) {
                bindToProcessors(o.threads[t]);
                *slot = run(o.sizes[s], o.threads[t]);
                std::fflush(stdout);
                _exit(*slot < 0 ? 1 : 0);
            }
            int status = 0;
            waitpid(child, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                std::fprintf(stderr, "%dx%d with %d threads failed\n", o.sizes[s].width, o.sizes[s].height,
                             o.threads[t]);
                ++failures;
            }
        }
    if (o.threads.size() > 1)
        for (std::size_t s = 0; s < o.sizes.size(); ++s) {
            const double* row = medians + s * o.threads.size();
            if (row[0] > 0 && row[o.threads.size() - 1] > 0)
                std::printf("%dx%d: speed-up %d -> %d threads %.2fx\n", o.sizes[s].width, o.sizes[s].height,
                            o.threads.front(), o.threads.back(), row[0] / row[o.threads.size() - 1]);
        }
    munmap(medians, sizeof(double) * count);
    return failures;
}

} // namespace Norvo::Bench
