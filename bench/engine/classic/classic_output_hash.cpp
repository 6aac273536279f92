// Fingerprints of the classic engine's drawings, for checking that a change
// meant to make the engine faster leaves every drawing as it was.
//
//   classic_output_hash [--threads N] [--image PATH]... [--sizes 1920x1080,97x61]
//                       [--save DIR] [--against DIR]
//
// Draws every picture at every size in a few parameter variants (the
// defaults; colour at a reduced working size; a sample ratio of 1/2 that
// shifts the frame-size strokes by rows), with a fixed noise seed, on a pool
// of N threads, and prints one line per drawing with a 64-bit FNV-1a hash of
// its bytes. On one thread a drawing is the same to the byte in every
// process, so the lines of two builds can be compared with diff. With more
// threads the order in which overlapping strokes of different chunks meet
// varies from run to run: --save DIR keeps the drawings' bytes, and
// --against DIR prints, per drawing, how many bytes differ from the kept
// ones and by how much on average (compare a run against a run of the same
// build to see the spread).

#include "app/classic/classic_params.h"
#include "engine/classic/filter_classic.h"
#include "engine/common/noise_table.h"
#include "kernel/jobs_pool.h"
#include "tools/pictures/argb_frame.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace Norvo;

struct Variant {
    const char* name;
    void (*apply)(ClassicParamValues&, Detail::SampledFrame&);
};

const Variant kVariants[] = {
    {"default", [](ClassicParamValues&, Detail::SampledFrame&) {}},
    {"colour-s40",
     [](ClassicParamValues& v, Detail::SampledFrame&) {
         v.colored = true;
         v.simplicity = 40;
     }},
    {"ratio-1/2-s20",
     [](ClassicParamValues& v, Detail::SampledFrame& f) {
         v.simplicity = 20;
         f.scaleYDen = 2;
     }},
};

uint64_t fnv1a(const std::vector<unsigned char>& bytes)
{
    uint64_t h = 1469598103934665603ull;
    for (unsigned char b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    return h;
}

std::string baseName(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::vector<std::string> splitCommas(const std::string& s)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    for (;;) {
        const std::size_t comma = s.find(',', at);
        out.push_back(s.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos)
            return out;
        at = comma + 1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    int threads = 1;
    std::vector<std::string> images;
    std::string sizes = "1920x1080,641x359,97x61,3x2";
    std::string save, against;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--threads")
            threads = std::atoi(argv[i + 1]);
        else if (key == "--image")
            images.push_back(argv[i + 1]);
        else if (key == "--sizes")
            sizes = argv[i + 1];
        else if (key == "--save")
            save = argv[i + 1];
        else if (key == "--against")
            against = argv[i + 1];
        else {
            std::fprintf(stderr, "unknown option %s\n", key.c_str());
            return 2;
        }
    }
    if (images.empty())
        images.push_back(LINECAST_SAMPLE_PICTURE);
    JobsPool::setThreadCap(threads);

    int failures = 0;
    for (const std::string& image : images)
        for (const std::string& sizeText : splitCommas(sizes)) {
            int w = 0, h = 0;
            if (std::sscanf(sizeText.c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) {
                std::fprintf(stderr, "bad size %s\n", sizeText.c_str());
                return 2;
            }
            const Pictures::ArgbFrame source = Pictures::loadArgbFrame(image, w, h);
            for (const Variant& variant : kVariants) {
                ClassicParamValues values = Classic::classicDefaults();
                Detail::SampledFrame frame;
                frame.width = w;
                frame.height = h;
                variant.apply(values, frame);
                const ClassicEngineInput in = makeClassicParamsCalc(values, frame);
                NoiseTable::instance().seedForTesting(1234);
                std::vector<unsigned char> out(source.pixels.size());
                const bool drawn = FilterClassic({w, h}, 7, source.data(), source.rowBytes(), out.data(),
                                                 source.rowBytes(), 0, in.params, in.sizeFactor, in.sampleStep,
                                                 nullptr);
                if (!drawn)
                    ++failures;
                std::string name = baseName(image) + "-" + sizeText + "-" + variant.name;
                for (char& c : name)
                    if (c == '/')
                        c = '_';
                std::printf("%-44s %d thread%s %s %016" PRIx64, name.c_str(), threads, threads == 1 ? " " : "s",
                            drawn ? "drawn" : "FAILED", fnv1a(out));
                if (!save.empty())
                    std::ofstream(save + "/" + name + ".raw", std::ios::binary)
                        .write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
                if (!against.empty()) {
                    std::ifstream in(against + "/" + name + ".raw", std::ios::binary);
                    const std::vector<unsigned char> kept{std::istreambuf_iterator<char>(in),
                                                          std::istreambuf_iterator<char>()};
                    if (kept.size() != out.size()) {
                        std::printf("  no kept drawing of this size");
                    } else {
                        std::size_t differing = 0;
                        double sum = 0;
                        for (std::size_t i = 0; i < out.size(); ++i)
                            if (out[i] != kept[i]) {
                                ++differing;
                                sum += std::abs(int(out[i]) - int(kept[i]));
                            }
                        std::printf("  %zu bytes differ (%.4f%%), mean difference %.5f", differing,
                                    100.0 * double(differing) / double(out.size()), sum / double(out.size()));
                    }
                }
                std::printf("\n");
                std::fflush(stdout);
            }
        }
    return failures ? 1 : 0;
}
