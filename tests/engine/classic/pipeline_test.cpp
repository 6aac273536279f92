// FilterClassic as a whole: what it writes, cancelling, frames without
// seeds or working pixels, and its timing line.

#include "app/classic/classic_params.h"
#include "engine/classic/filter_classic.h"
#include "engine/common/progress_data.h"
#include "engine/common/stage_timing.h"
#include "tools/pictures/argb_frame.h"
#include "tests/support/param_texts.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <vector>

namespace {

using namespace Norvo;

// A w x h frame of colour ramps with a dark disc, and an alpha that differs
// from pixel to pixel.
Norvo::Pictures::ArgbFrame scene(int w, int h)
{
    // Byte 0 is alpha and varies with (7x + 13y) mod 256. Bytes 1 to 3 are colour ramps across and
    // down, except for a dark disc of radius h / 4 centred at (w / 3, h / 2).
    Norvo::Pictures::ArgbFrame f;
    f.width = w;
    f.height = h;
    f.pixels.resize(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = f.data() + 4 * (std::size_t(y) * w + x);
            const int dx = x - w / 3, dy = y - h / 2;
            const bool disc = dx * dx + dy * dy < (h / 4) * (h / 4);
            p[0] = static_cast<unsigned char>((x * 7 + y * 13) & 0xFF);
            p[1] = disc ? 30 : static_cast<unsigned char>(255 * x / w);
            p[2] = disc ? 20 : static_cast<unsigned char>(255 * y / h);
            p[3] = disc ? 60 : 180;
        }
    return f;
}

struct Drawn {
    bool result;
    std::vector<unsigned char> pixels;
    ClassicReport report;
};

// Draws at full resolution, with equal source and destination row strides. The destination is
// prefilled with fill, so bytes the filter leaves alone can be spotted.
Drawn draw(const Norvo::Pictures::ArgbFrame& source, const ClassicParamValues& values,
           DataStorage::ProgressData* progress = nullptr, unsigned char fill = 0x5A)
{
    Detail::SampledFrame frame;
    frame.width = source.width;
    frame.height = source.height;
    const ClassicEngineInput in = makeClassicParamsCalc(values, frame);
    Drawn d{false, std::vector<unsigned char>(source.pixels.size(), fill), {}};
    d.result = FilterClassic({source.width, source.height}, 3, source.data(), source.rowBytes(), d.pixels.data(),
                             source.rowBytes(), 0, in.params, in.sizeFactor, in.sampleStep, progress, &d.report);
    return d;
}

ClassicParamValues withoutPostProcessing()
{
    ClassicParamValues v = Classic::classicDefaults();
    v.postProcessing = false;
    return v;
}

// Cancels once it has been notified `limit` times.
class CancelAfter : public DataStorage::ProgressData {
public:
    explicit CancelAfter(int limit) : limit_(limit) {}
    // Counts every notification and cancels at the limit. The count is atomic, so calls from
    // several threads are each counted once.
    void notify() override
    {
        if (++calls_ >= limit_)
            cancel();
    }
    int calls() const { return calls_; }

private:
    int limit_;
    std::atomic<int> calls_{0};
};

TEST(FilterClassic, DrawsGreyHatchingWithTheSourcesAlpha)
{
    const auto source = scene(96, 64);
    const Drawn d = draw(source, withoutPostProcessing());
    ASSERT_TRUE(d.result);
    int dark = 0;
    // Alpha must pass through, and the three colour bytes must be equal: grey output.
    for (std::size_t i = 0; i < d.pixels.size(); i += 4) {
        ASSERT_EQ(d.pixels[i], source.pixels[i]) << "alpha of pixel " << i / 4;
        ASSERT_EQ(d.pixels[i + 1], d.pixels[i + 2]);
        ASSERT_EQ(d.pixels[i + 2], d.pixels[i + 3]);
        dark += d.pixels[i + 1] < 128;
    }
    EXPECT_GT(dark, 0);
    // trunc(96 * 64 * 0.09) = trunc(552.96) = 552 seeds.
    EXPECT_EQ(d.report.seeds, int(96 * 64 * 0.09f));
    EXPECT_GT(d.report.strokes, 0);
}

TEST(FilterClassic, CancelledFramesLeaveTheOutputUntouched)
{
    const auto source = scene(96, 64);
    for (const int limit : {1, 2, 5, 40}) { // before the first stage, in the stages, in the strokes
        SCOPED_TRACE(limit);
        CancelAfter progress(limit);
        // With a limit of 1 the cancel comes before any notification, so the filter sees it on
        // entry.
        if (limit == 1)
            progress.cancel();
        const Drawn d = draw(source, Classic::classicDefaults(), &progress);
        EXPECT_FALSE(d.result);
        // A cancelled frame must write no byte, not even alpha.
        for (unsigned char b : d.pixels)
            ASSERT_EQ(b, 0x5A);
    }
}

TEST(FilterClassic, WithoutSeedsThePaperStaysWhite)
{
    const auto source = scene(64, 48);
    ClassicParamValues none = withoutPostProcessing();
    none.number = 0;
    const Drawn d = draw(source, none);
    ASSERT_TRUE(d.result);
    EXPECT_EQ(d.report.seeds, 0);
    for (std::size_t i = 0; i < d.pixels.size(); ++i)
        ASSERT_EQ(d.pixels[i], i % 4 == 0 ? source.pixels[i] : 255) << i;
    none.colored = true;
    // With zero chroma the colour output is the paper value rounded, the same 255.
    EXPECT_EQ(draw(source, none).pixels, d.pixels) << "colour without chroma is white too";
}

TEST(FilterClassic, DegenerateSizes)
{
    ClassicParamValues values = Classic::classicDefaults();
    // These run with the defaults, post-processing included. Only alpha is checked, since the
    // colours of such frames are not pinned down.
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{1, 200}, std::pair{200, 1}, std::pair{2, 2}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const auto source = scene(w, h);
        const Drawn d = draw(source, values);
        EXPECT_TRUE(d.result);
        for (std::size_t i = 0; i < d.pixels.size(); i += 4)
            EXPECT_EQ(d.pixels[i], source.pixels[i]);
    }
    // Simplicity 100 leaves a 3 x 2 frame no working pixel: white paper.
    ClassicParamValues coarse = withoutPostProcessing();
    // s = 4 truncates 3 x 2 to a 0 x 0 working plane.
    coarse.simplicity = 100;
    const auto small = scene(3, 2);
    const Drawn d = draw(small, coarse);
    EXPECT_TRUE(d.result);
    for (std::size_t i = 0; i < d.pixels.size(); ++i)
        EXPECT_EQ(d.pixels[i], i % 4 == 0 ? small.pixels[i] : 255) << i;

    // Nothing to draw and nothing written for an empty frame; a frame of
    // more pixels than an int counts is refused before anything is made.
    const Detail::PointT<int> step{1, 1};
    const InklineClassic_paramsCalc p = makeClassicParamsCalc(values, {}).params;
    unsigned char untouched = 0x5A;
    // A width of 0 means no pixels, so the call succeeds without reading or writing the one-byte
    // buffers.
    EXPECT_TRUE(FilterClassic({0, 10}, 0, &untouched, 0, &untouched, 0, 0, p, 1.0f, step, nullptr));
    EXPECT_EQ(untouched, 0x5A);
    // 65536 * 65536 = 2^32 pixels exceeds INT_MAX, so the call must throw before it touches the
    // one-byte buffers.
    EXPECT_THROW(FilterClassic({1 << 16, 1 << 16}, 0, &untouched, 0, &untouched, 0, 0, p, 1.0f, step, nullptr),
                 std::length_error);
}

TEST(FilterClassic, ColouredDrawingCarriesTheSourcesChroma)
{
    const auto source = scene(96, 64);
    ClassicParamValues colour = withoutPostProcessing();
    colour.colored = true;
    const Drawn d = draw(source, colour);
    ASSERT_TRUE(d.result);
    int tinted = 0;
    for (std::size_t i = 0; i < d.pixels.size(); i += 4)
        tinted += !(d.pixels[i + 1] == d.pixels[i + 2] && d.pixels[i + 2] == d.pixels[i + 3]);
    EXPECT_GT(tinted, 0);

    // Drawn at a third of the size, the strokes are painted into the frame
    // as well.
    colour.simplicity = 67;
    EXPECT_TRUE(draw(source, colour).result);
}

TEST(FilterClassic, TimingLineListsEveryStage)
{
    Norvo::Test::MessageCapture capture;
    // The timing switch is global, so it is turned off again to keep later tests quiet.
    setEngineTiming(true);
    draw(scene(32, 24), Classic::classicDefaults());
    setEngineTiming(false);
    int lines = 0;
    for (const auto& m : capture.logged()) {
        if (m.text.rfind("FilterClassic: total ", 0) != 0)
            continue;
        ++lines;
        // Every stage label and each post-processing part must appear in the one line, and the
        // line must end with the closing bracket of the PP breakdown.
        for (const char* label : {"ms, init ", ", fn_1 ", ", rnd ", ", YUV ", ", rescale ", ", blur ", ", grads ",
                                   ", cond ", ", dir ", ", canvas ", ", ffN ", ", strokes ", ", out ", ", PP ",
                                   " (PP.a ", ", PP.b ", ", PP.c ", ", PP.d ", ", PP.e "})
            EXPECT_NE(m.text.find(label), std::string::npos) << label << " in " << m.text;
        EXPECT_EQ(m.text.back(), ')');
    }
    EXPECT_EQ(lines, 1);
}

} // namespace
