// One frame through the OpenFX plug-in in the OpenFX test host (host image
// → bridge frame → filter application → host image) against the drawing
// alone in this process, on the same frame, in the same run. Rounds
// alternate the two, so that a change of the shared machine's load hits
// both; the load average is printed before and after.
//
//   ofx_bench [--bundle DIR] [--size 1920x1080] [--rounds 7] [--image picture]

#include "bench/plugins/ofx_bench_reference.h"
#include "bench/plugins/plugin_bench.h"

#include "tests/plugins/ofx/host/ofx_host.h"
#include "tools/pictures/argb_frame.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Norvo;
using namespace Norvo::OfxTest;
using namespace Norvo::OFX::Api;
using Clock = std::chrono::steady_clock;
using Bench::loadAverage;
using Bench::median;
using Bench::millisecondsSince;

namespace {

// The picture in a host image of the given depth, rows bottom-up.
TestImage hostImage(const Pictures::ArgbFrame& picture, const char* depth)
{
    TestImage t = TestImage::make(depth, true, {0, 0, picture.width, picture.height});
    const double scale = t.channelBytes() == 1 ? 1 : t.channelBytes() == 2 ? 257 : 1 / 255.0;
    for (int y = 0; y < picture.height; ++y) {
        const unsigned char* row = picture.data() + std::size_t(picture.height - 1 - y) * picture.rowBytes();
        for (int x = 0; x < picture.width; ++x) {
            for (int c = 0; c < 3; ++c)
                t.set(x, y, c, row[4 * x + 1 + c] * scale);
            t.set(x, y, 3, row[4 * x] * scale);
        }
    }
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const auto [bundle, image, width, height, rounds] =
        Bench::parsePluginBenchOptions(argc, argv, OFX_BUNDLE, LINECAST_SAMPLE_PICTURE);
    const Pictures::ArgbFrame picture = Pictures::loadArgbFrame(image, width, height);
    const std::string loadBefore = loadAverage();

    TestHost host;
    std::string why;
    if (!host.loadBinary(bundle, &why) || host.load() != StatOK || host.describe() != StatOK ||
        host.describeInContext() != StatOK || host.createInstance() != StatOK) {
        std::fprintf(stderr, "ofx_bench: the plug-in in %s did not start: %s\n", bundle.c_str(), why.c_str());
        return 1;
    }
    Bench::ReferenceDrawing reference(picture);
    std::vector<unsigned char> drawn(picture.pixels.size());

    std::printf("%dx%d, default parameters, %d rounds after a first one, both in each round; %s\n", width, height, rounds,
                Bench::ReferenceDrawing::name());
    const OfxRectI bounds{0, 0, width, height};
    for (const char* depth : {BitDepthByte, BitDepthFloat}) {
        TestImage in = hostImage(picture, depth);
        TestImage out = TestImage::make(depth, true, bounds);
        std::vector<double> alone, plugin;
        for (int r = 0; r <= rounds; ++r) {
            auto t0 = Clock::now();
            if (!reference.draw(drawn.data(), r))
                return 1;
            const double a = millisecondsSince(t0);
            t0 = Clock::now();
            if (host.render(r, bounds, in, out) != StatOK) {
                std::fprintf(stderr, "ofx_bench: a frame was not drawn\n");
                return 1;
            }
            const double p = millisecondsSince(t0);
            if (r > 0) { // the first round also starts pools and tables
                alone.push_back(a);
                plugin.push_back(p);
            }
        }
        const double ma = median(alone), mp = median(plugin);
        std::printf("%-5s drawing alone: median %8.1f ms (min %8.1f)   through the plug-in: median %8.1f ms "
                    "(min %8.1f)   ratio %.3f\n",
                    depth == BitDepthByte ? "8-bit" : "float", ma, *std::min_element(alone.begin(), alone.end()),
                    mp, *std::min_element(plugin.begin(), plugin.end()), mp / ma);
    }
    std::printf("goal: ratio at most 1.10 (8-bit) and 1.15 (float)\n");
    std::printf("load average before: %s, after: %s (%ld processors)\n", loadBefore.c_str(), loadAverage().c_str(),
                sysconf(_SC_NPROCESSORS_ONLN));
    host.destroyInstance();
    host.unload();
    return host.unloadBinary() ? 0 : 1;
}
