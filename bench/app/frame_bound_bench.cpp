// The slowest frame a style draws within its parameters' ranges, through
// its render job as the filter application draws a frame: the measure
// behind the plug-ins' bound on a frame's wait (plugins/master/requests.h).
//
//   frame_bound_bench [--style artistic|classic] [--size 3840x2160] [--threads N]
//                     [--image PATH] [--frames N] [--values ID=V,ID=V...]
//
// For each parameter with a range (sliders and angles) and each checkbox:
// one frame with the defaults and that parameter at its minimum, one at its
// maximum (a checkbox off and on). Then the defaults with every parameter
// at whichever end took more, --frames times. Each frame's figure is the
// processor time the process spent on it (all threads together: what one
// processor alone would take; a loaded machine changes it less than the
// wall time), with the wall time and the load beside it; then the slowest
// frame found.
// The picture is scaled to the size. With --values: only --frames frames
// with the defaults changed as listed (a checkbox 0 or 1).

#include "app/artistic/artistic_params.h"
#include "app/artistic/render_job.h"
#include "app/classic/classic_params.h"
#include "app/classic/render_job.h"
#include "bench/engine/engine_bench.h"
#include "bridge/message.h"
#include "kernel/jobs_pool.h"
#include "tests/support/param_texts.h"
#include "tools/pictures/argb_frame.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <time.h>
#include <vector>

namespace {

using namespace Norvo;
using Clock = std::chrono::steady_clock;

struct Options {
    std::string style = "artistic";
    int width = 3840, height = 2160;
    int threads = 0; // 0: the pool's own cap
    int frames = 1;
    std::string image = LINECAST_SAMPLE_PICTURE;
    std::string values; // ID=V,ID=V...
};

template <class Values>
struct Style {
    const Params::ParamSet<Values>& set;
    const Values& defaults;
    Render::RenderReply (*render)(const std::vector<char>&, DataStorage::ProgressData*);
};

double processorSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double g_lastWall = 0; // the wall time of the last frame

// The processor time of one frame drawn with `values`.
template <class Values>
double drawSeconds(const Style<Values>& style, const Values& values, const Pictures::ArgbFrame& picture)
{
    VRPC::RenderHeader header;
    header.width = picture.width;
    header.height = picture.height;
    const std::string text = Test::valuesText(style.set, values, 1); // "Custom"
    const auto request = VRPC::makeRenderRequest(header, text, reinterpret_cast<const char*>(picture.data()),
                                                 picture.pixels.size());
    const auto start = Clock::now();
    const double processorStart = processorSeconds();
    const auto reply = style.render(request, nullptr);
    const double seconds = processorSeconds() - processorStart;
    g_lastWall = std::chrono::duration<double>(Clock::now() - start).count();
    if (reply.status() != 0) {
        std::fprintf(stderr, "the frame was refused (status %d)\n", reply.status());
        std::exit(1);
    }
    return seconds;
}

template <class Values>
int run(const Options& o, const Style<Values>& style)
{
    const Pictures::ArgbFrame picture = Pictures::loadArgbFrame(o.image, o.width, o.height);
    const Params::ParamTable& table = style.set.table();
    std::printf("%s, %dx%d, %d threads, load %s\n", o.style.c_str(), o.width, o.height, threadCap(),
                Bench::loadAverage().c_str());
    drawSeconds(style, style.defaults, picture); // also starts the pool and the noise table
    std::printf("  processor time (wall time) per frame\n  defaults: %.2f s (%.2f s)\n",
                drawSeconds(style, style.defaults, picture), g_lastWall);

    Values chosen = style.defaults; // the values of the last frames
    double worst = 0;
    for (std::size_t at = 0; at < o.values.size();) {
        int id = 0, value = 0;
        std::sscanf(o.values.c_str() + at, "%d=%d", &id, &value);
        if (const auto* slot = Params::findSlot(style.set.slotTable(), id)) {
            if (slot->flag)
                chosen.*slot->flag = value != 0;
            else
                chosen.*slot->number = value;
        }
        const auto comma = o.values.find(',', at);
        at = comma == std::string::npos ? o.values.size() : comma + 1;
    }
    for (std::size_t i = 0; i < table.rowCount && o.values.empty(); ++i) {
        const Params::ParamSpec& row = table.rows[i];
        const auto* slot = Params::findSlot(style.set.slotTable(), row.id);
        if (!slot || row.id == table.presetId)
            continue;
        const bool flag = slot->flag != nullptr;
        const int32_t ends[2] = {flag ? 0 : row.min, flag ? 1 : row.max};
        double seconds[2], wall[2];
        for (int e = 0; e < 2; ++e) {
            Values v = style.defaults;
            if (flag)
                v.*slot->flag = ends[e] != 0;
            else
                v.*slot->number = ends[e];
            seconds[e] = drawSeconds(style, v, picture);
            wall[e] = g_lastWall;
        }
        const int slower = seconds[1] > seconds[0] ? 1 : 0;
        if (flag)
            chosen.*slot->flag = ends[slower] != 0;
        else
            chosen.*slot->number = ends[slower];
        worst = std::max(worst, seconds[slower]);
        std::printf("  %-24s %4d: %6.2f s (%5.2f s)  %4d: %6.2f s (%5.2f s)  load %s\n",
                    Params::paramLabelUtf8(table, row.id).c_str(), ends[0], seconds[0], wall[0], ends[1], seconds[1],
                    wall[1], Bench::loadAverage().c_str());
        std::fflush(stdout);
    }
    const char* what = o.values.empty() ? "every parameter at its slower end" : o.values.c_str();
    std::vector<double> combined;
    for (int i = 0; i < o.frames; ++i) {
        combined.push_back(drawSeconds(style, chosen, picture));
        std::printf("  %s: %.2f s (%.2f s)  load %s\n", what, combined.back(), g_lastWall,
                    Bench::loadAverage().c_str());
        std::fflush(stdout);
    }
    const double slowestCombined = *std::max_element(combined.begin(), combined.end());
    std::printf("  %s: median %.2f s, slowest %.2f s\n", what, Bench::median(combined),
                slowestCombined);
    std::printf("slowest frame found: %.2f s of processor time\n", std::max(worst, slowestCombined));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const char* value = argv[i + 1];
        if (key == "--style")
            o.style = value;
        else if (key == "--size")
            std::sscanf(value, "%dx%d", &o.width, &o.height);
        else if (key == "--threads")
            o.threads = std::atoi(value);
        else if (key == "--frames")
            o.frames = std::max(1, std::atoi(value));
        else if (key == "--image")
            o.image = value;
        else if (key == "--values")
            o.values = value;
        else {
            std::fprintf(stderr, "unknown option %s\n", key.c_str());
            return 2;
        }
    }
    if (o.threads > 0)
        JobsPool::setThreadCap(o.threads);
    if (o.style == "artistic")
        return run(o, Style<ArtisticParamValues>{Artistic::artisticParams(), Artistic::artisticDefaults(),
                                                 &Artistic::renderReply});
    if (o.style == "classic")
        return run(o, Style<ClassicParamValues>{Classic::classicParams(), Classic::classicDefaults(),
                                                &Classic::renderReply});
    std::fprintf(stderr, "--style artistic or classic\n");
    return 2;
}
