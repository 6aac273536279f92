// The drawing does not depend on the number of threads: the same frame drawn
// by a process with one worker and by one with eight matches in tone block
// by block (only the order in which overlapping strokes of different chunks
// meet differs). On one worker nothing is left to chance: a frame comes out
// the same to the byte in every process, and again within one process with
// its noise, and it is the drawing the formulas make (plain_classic.h).
// Each drawing is made in a child process of its own, whose pool is created
// with its thread count.

#include "plain_classic.h"

#include "app/classic/classic_params.h"
#include "engine/classic/filter_classic.h"
#include "kernel/jobs_pool.h"
#include "tools/pictures/argb_frame.h"
#include "tests/support/tone_compare.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>

namespace {

using namespace Norvo;

// Memory the children write their drawings into.
struct SharedBytes {
    explicit SharedBytes(std::size_t n) : size(n)
    {
        data = static_cast<unsigned char*>(mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    }
    ~SharedBytes() { munmap(data, size); }
    unsigned char* data;
    std::size_t size;
};

ClassicEngineInput recordFor(const Norvo::Pictures::ArgbFrame& source, const ClassicParamValues& values)
{
    Detail::SampledFrame frame;
    frame.width = source.width;
    frame.height = source.height;
    return makeClassicParamsCalc(values, frame);
}

// Runs `draw` in a child process whose pool has `threads` threads; true
// when it returned true there.
bool inChild(int threads, const std::function<bool()>& draw)
{
    const pid_t child = fork();
    if (child == 0) {
        JobsPool::setThreadCap(threads);
        _exit(draw() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Draws frame `frameValue` of `source` in a child process with `threads`
// pool threads into `out` and, when `again` is given, a second time into
// `again`; true when the child drew it.
bool drawInChild(const Norvo::Pictures::ArgbFrame& source, const ClassicParamValues& values, int threads,
                 unsigned char* out, int frameValue = 0, unsigned char* again = nullptr)
{
    return inChild(threads, [&] {
        const ClassicEngineInput in = recordFor(source, values);
        bool drawn = true;
        for (unsigned char* to : {out, again})
            if (to)
                drawn = drawn
                        && FilterClassic({source.width, source.height}, frameValue, source.data(),
                                         source.rowBytes(), to, source.rowBytes(), 0, in.params, in.sizeFactor,
                                         in.sampleStep, nullptr);
        return drawn;
    });
}

// 300 x 200 pixels from the middle of the sample picture (cut, not scaled:
// Qt scales on threads of its own, which a forked child must not inherit).
Norvo::Pictures::ArgbFrame middleOfTheSample()
{
    const Norvo::Pictures::ArgbFrame picture = Norvo::Pictures::loadArgbFrame(LINECAST_SAMPLE_PICTURE);
    Norvo::Pictures::ArgbFrame source;
    source.width = 300;
    source.height = 200;
    for (int y = 0; y < source.height; ++y) {
        const unsigned char* row = picture.data() + (std::size_t(y + 100) * picture.width + 150) * 4;
        source.pixels.insert(source.pixels.end(), row, row + source.rowBytes());
    }
    return source;
}

bool sameBytes(const SharedBytes& a, const SharedBytes& b) { return std::memcmp(a.data, b.data, a.size) == 0; }

// Whether frames `frameA` and `frameB` drawn on one thread by two processes
// come out the same to the byte.
bool alikeInTwoProcesses(const Norvo::Pictures::ArgbFrame& source, const ClassicParamValues& values, int frameA,
                         int frameB)
{
    SharedBytes a(source.pixels.size()), b(source.pixels.size());
    EXPECT_TRUE(drawInChild(source, values, 1, a.data, frameA));
    EXPECT_TRUE(drawInChild(source, values, 1, b.data, frameB));
    return sameBytes(a, b);
}

TEST(ClassicThreads, OneThreadDrawsAFrameAlikeEveryTime)
{
    const Norvo::Pictures::ArgbFrame source = middleOfTheSample();
    for (const bool scaled : {false, true}) {
        SCOPED_TRACE(scaled ? "working image a third of the frame" : "working image the frame");
        ClassicParamValues values = Classic::classicDefaults();
        values.simplicity = scaled ? 67 : 0;
        ASSERT_TRUE(values.postProcessing && values.postNoise > 0) << "the defaults draw with noise";

        // One process draws a frame twice: the same seeds, strokes and noise.
        SharedBytes first(source.pixels.size()), again(source.pixels.size());
        ASSERT_TRUE(drawInChild(source, values, 1, first.data, 5, again.data));
        EXPECT_TRUE(sameBytes(first, again)) << "a frame drawn twice by one process";

        // Another process draws other noise; without it, the same bytes.
        values.postProcessing = false;
        EXPECT_TRUE(alikeInTwoProcesses(source, values, 5, 5)) << "a frame drawn by two processes";

        // Grade 100 keeps every seed in its place from frame to frame: a
        // still picture gives still drawings. Grade 0 moves them all.
        values.grade = 100;
        EXPECT_TRUE(alikeInTwoProcesses(source, values, 5, 77)) << "frames 5 and 77 at grade 100";
        values.grade = 0;
        EXPECT_FALSE(alikeInTwoProcesses(source, values, 5, 77)) << "frames 5 and 77 at grade 0";
    }
}

TEST(ClassicThreads, OneAndEightThreadsDrawTheSameTones)
{
    const Norvo::Pictures::ArgbFrame source = middleOfTheSample();
    const std::size_t bytes = source.pixels.size();
    for (const bool scaled : {false, true}) {
        SCOPED_TRACE(scaled ? "working image a third of the frame" : "working image the frame");
        ClassicParamValues values = Classic::classicDefaults();
        values.postProcessing = false;
        values.simplicity = scaled ? 67 : 0;
        SharedBytes one(bytes), eight(bytes), eightAgain(bytes);
        ASSERT_TRUE(drawInChild(source, values, 1, one.data));
        ASSERT_TRUE(drawInChild(source, values, 8, eight.data));
        ASSERT_TRUE(drawInChild(source, values, 8, eightAgain.data));

        const int w = source.width, h = source.height;
        const double across = Norvo::Test::toneDifference(one.data, eight.data, w, h, 16);
        const double between = Norvo::Test::toneDifference(eight.data, eightAgain.data, w, h, 16);
        RecordProperty(scaled ? "scaled" : "full", std::to_string(across) + " vs " + std::to_string(between));
        EXPECT_LT(across, 3.0) << "mean tone difference of 16 x 16 blocks";
        // No further apart than two drawings on eight threads, give or take.
        EXPECT_LT(across, 2.0 * between + 1.0) << "between two runs on eight threads: " << between;
        // What one thread draws is what the formulas draw.
        SharedBytes formulas(bytes);
        ASSERT_TRUE(inChild(1, [&] {
            const ClassicEngineInput in = recordFor(source, values);
            Norvo::Test::plainFilterClassic(w, h, 0, source.data(), formulas.data, in.params, in.sizeFactor,
                                            in.sampleStep);
            return true;
        }));
        EXPECT_EQ(Norvo::Test::differingBytes(one.data, formulas.data, bytes), 0) << "bytes of " << bytes << " unlike the formulas' drawing";
    }
}

} // namespace
