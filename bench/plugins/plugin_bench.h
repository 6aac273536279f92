#pragma once
// What the benchmarks of a frame through a plug-in share: their options,
// the clock and the figures of a shared machine.
//
//   [--bundle DIR] [--size 1920x1080] [--rounds 7] [--image picture]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace Norvo::Bench {

struct PluginBenchOptions {
    std::string bundle;
    std::string image;
    int width = 1920;
    int height = 1080;
    int rounds = 7;
};

inline PluginBenchOptions parsePluginBenchOptions(int argc, char** argv, std::string bundle, std::string image)
{
    PluginBenchOptions o{std::move(bundle), std::move(image)};
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--bundle")
            o.bundle = argv[i + 1];
        else if (a == "--size")
            std::sscanf(argv[i + 1], "%dx%d", &o.width, &o.height);
        else if (a == "--rounds")
            o.rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--image")
            o.image = argv[i + 1];
    }
    return o;
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The load averages of the last 1, 5 and 15 minutes.
inline std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

inline double millisecondsSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace Norvo::Bench
