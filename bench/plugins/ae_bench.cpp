// One 1920 × 1080 frame through the After Effects plug-in in the test host
// (host world → bridge request → artistic filter application → host world)
// against the artistic engine alone in this process, on the same frame with
// the same (default) values, in the same run. Rounds alternate the two, so
// that a change of the shared machine's load hits both; the load average is
// printed before and after.
//
//   ae_bench [--bundle DIR] [--size 1920x1080] [--rounds 7] [--image picture]

#include "app/artistic/artistic_params.h"
#include "bench/plugins/plugin_bench.h"
#include "engine/artistic/filter_artistic.h"
#include "tests/plugins/ae/ae_host.h"
#include "tools/pictures/argb_frame.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace Norvo;
using namespace Norvo::Test::AE;
using Clock = std::chrono::steady_clock;
using Bench::loadAverage;
using Bench::median;
using Bench::millisecondsSince;
namespace fs = std::filesystem;


int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const auto [bundle, image, width, height, rounds] =
        Bench::parsePluginBenchOptions(argc, argv, LINECAST_AE_BUNDLE, LINECAST_SAMPLE_PICTURE);
    const Pictures::ArgbFrame source = Pictures::loadArgbFrame(image, width, height);

    // The plug-in's logs and the application's settings in a private home.
    std::string home = (fs::temp_directory_path() / "ae-bench-XXXXXX").string();
    if (!::mkdtemp(home.data()))
        return 1;
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_STATE_HOME", (home + "/.local/state").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);

    Host host(bundle);
    if (host.globalSetup() || host.paramsSetup()) {
        std::fprintf(stderr, "ae_bench: the plug-in did not start\n");
        return 1;
    }
    HostWorld input(width, height), output(width, height);
    for (int y = 0; y < height; ++y)
        std::memcpy(input.row(y), source.data() + static_cast<std::size_t>(y) * source.rowBytes(),
                    static_cast<std::size_t>(source.rowBytes()));

    Detail::SampledFrame frame;
    frame.width = width;
    frame.height = height;
    const auto params = makeArtisticParamsCalc(Artistic::artisticDefaults(), frame);
    std::vector<unsigned char> drawn(source.pixels.size());

    std::printf("load average before: %s\n", loadAverage().c_str());
    std::vector<double> engineMs, pluginMs;
    for (int round = 0; round <= rounds; ++round) {
        auto t0 = Clock::now();
        FilterArtistic({width, height}, source.data(), source.rowBytes(), drawn.data(), source.rowBytes(), 0, params,
                       nullptr);
        const double engine = millisecondsSince(t0);
        t0 = Clock::now();
        if (const PF_Err err = host.render(input, output)) {
            std::fprintf(stderr, "ae_bench: the plug-in answered error %d\n", err);
            return 1;
        }
        const double plugin = millisecondsSince(t0);
        if (round == 0) // the first round also starts the pools and fills the noise tables
            continue;
        engineMs.push_back(engine);
        pluginMs.push_back(plugin);
        std::printf("round %d: engine %8.1f ms, plug-in %8.1f ms\n", round, engine, plugin);
    }
    std::printf("load average after:  %s\n", loadAverage().c_str());
    host.globalSetdown();
    std::error_code ignored;
    fs::remove_all(home, ignored);

    const double engine = median(engineMs), plugin = median(pluginMs);
    const double engineBest = *std::min_element(engineMs.begin(), engineMs.end());
    const double pluginBest = *std::min_element(pluginMs.begin(), pluginMs.end());
    std::printf("%dx%d, default values, %d rounds after a first one\n", width, height, rounds);
    std::printf("engine alone : median %8.1f ms, best %8.1f ms\n", engine, engineBest);
    std::printf("plug-in      : median %8.1f ms, best %8.1f ms\n", plugin, pluginBest);
    std::printf("plug-in / engine: median %.3f, best %.3f (goal: at most 1.10)\n", plugin / engine,
                pluginBest / engineBest);
    return 0;
}
