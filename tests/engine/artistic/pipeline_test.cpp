// The drawing pipeline on the worker pool: what holds for every frame and
// setting, frames without a working pixel, degenerate settings that must
// still end, and several frames drawn at once.

#include "test_frames.h"

#include "engine/common/geometry.h"
#include "engine/common/noise_table.h"
#include "engine/common/progress_data.h"
#include "engine/common/stage_timing.h"

#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>

namespace {

using namespace Norvo;
using Norvo::Test::Frame;

// A named change applied to the default values. Captureless lambdas convert to the plain function
// pointer in apply.
struct Setting {
    const char* name;
    void (*apply)(ArtisticParamValues&);
};

// Each entry pushes one stage to an extreme: colour mode, working size, pre-blur, the grade split,
// the edge mask, stroke geometry and post-processing.
const Setting kSettings[] = {
    {"defaults", [](ArtisticParamValues&) {}},
    {"black and white", [](ArtisticParamValues& s) { s.blackWhite = true; }},
    {"black and white, no post-processing", [](ArtisticParamValues& s) { s.blackWhite = true; s.postProcessing = false; }},
    {"simplicity 0", [](ArtisticParamValues& s) { s.simplicity = 0; }},
    {"simplicity 100", [](ArtisticParamValues& s) { s.simplicity = 100; }},
    {"no pre-blur", [](ArtisticParamValues& s) { s.preBlur = false; }},
    {"grade 0", [](ArtisticParamValues& s) { s.grade = 0; }},
    {"grade 100", [](ArtisticParamValues& s) { s.grade = 100; }},
    {"every pixel an edge", [](ArtisticParamValues& s) { s.edgeLevel = 0; s.edgeStrokeCount = 100; }},
    {"long wide strokes", [](ArtisticParamValues& s) { s.maxStrokeLength = 150; s.strokeWidth = 100; s.edgeWidth = 100; }},
    {"strong contrast", [](ArtisticParamValues& s) { s.postContrast = 100; s.postNoise = 50; }},
};

// True when every source pixel keeps its byte 0 in the output and has 255 in bytes 1 to 3. The
// output must be at least as large as the source.
bool whiteWithSourceAlpha(const Frame& source, const Frame& out)
{
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x) {
            const unsigned char* d = out.pixel(x, y);
            if (d[0] != source.pixel(x, y)[0] || d[1] != 255 || d[2] != 255 || d[3] != 255)
                return false;
        }
    return true;
}

// For each setting, the test checks that byte 0 is copied from the source, that the three colour
// bytes are equal in black and white, that row padding is untouched, and that some dark marks
// appear.
TEST(ArtisticPipeline, InvariantsOverSettings)
{
    const Frame source = Norvo::Test::sceneFrame(97, 61, 12);
    for (const Setting& setting : kSettings) {
        SCOPED_TRACE(setting.name);
        ArtisticParamValues s = Norvo::Test::defaultValues();
        // Set before apply, so a setting may still override the stroke count.
        s.strokeCount = 100; // enough strokes for a frame this small
        setting.apply(s);
        const auto p = Norvo::Test::recordFor(s, source.width, source.height);
        const Frame out = Norvo::Test::drawFrame(source, p, nullptr, 20, 0x5A);

        int drawn = 0;
        for (int y = 0; y < source.height; ++y) {
            for (int x = 0; x < source.width; ++x) {
                const unsigned char* d = out.pixel(x, y);
                ASSERT_EQ(d[0], source.pixel(x, y)[0]) << "alpha at " << x << "," << y;
                if (s.blackWhite) {
                    ASSERT_EQ(d[1], d[2]) << x << "," << y;
                    ASSERT_EQ(d[2], d[3]) << x << "," << y;
                }
                // Counts a pixel as drawn when any colour byte is below 200.
                drawn += d[1] < 200 || d[2] < 200 || d[3] < 200;
            }
            // Bytes past the 4 × width pixel bytes of each row must still hold 0x5A: the drawing
            // may write pixel bytes only.
            for (int b = 4 * source.width; b < out.rowBytes; ++b)
                ASSERT_EQ(out.bytes[std::size_t(y) * out.rowBytes + b], 0x5A) << "padding of row " << y;
        }
        EXPECT_GT(drawn, 50) << "the dark disc is drawn";
    }
}

// Without post-processing, which shades even these frames (see
// plain_artistic_test.cpp).
TEST(ArtisticPipeline, FramesWithoutAWorkingPixelStayWhite)
{
    // At s 2.5, 1x1, 2x500 and 500x2 all have an empty working image, as does 3x3 at s 4. 1x1 at
    // Simplicity 0 keeps one working pixel and takes the other branch.
    struct Case {
        int w, h, simplicity;
    } const cases[] = {{1, 1, 50}, {2, 500, 50}, {500, 2, 50}, {3, 3, 100}, {1, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const Frame source = Norvo::Test::sceneFrame(c.w, c.h);
        ArtisticParamValues s = Norvo::Test::defaultValues();
        s.simplicity = c.simplicity;
        s.postProcessing = false;
        const auto p = Norvo::Test::recordFor(s, c.w, c.h);
        const auto [ws, hs] = Norvo::Detail::workingSize(c.w, c.h, p.simplicity);
        const Frame out = Norvo::Test::drawFrame(source, p);
        // An empty working image must come out all white. Otherwise only the alpha of the first
        // pixel is checked, because post-processing is off and the strokes vary.
        if (ws * hs == 0)
            EXPECT_TRUE(whiteWithSourceAlpha(source, out));
        else
            EXPECT_EQ(out.pixel(0, 0)[0], source.pixel(0, 0)[0]);
    }
}

TEST(ArtisticPipeline, EmptyFrameDrawsNothing)
{
    InklineArtistic_paramsCalc p = Norvo::Test::recordFor(Norvo::Test::defaultValues(), 0, 0);
    // A zero or negative size must return true with null buffers, so the call must return before
    // touching any pointer.
    EXPECT_TRUE(FilterArtistic({0, 0}, nullptr, 0, nullptr, 0, 0, p, nullptr));
    EXPECT_TRUE(FilterArtistic({-3, 5}, nullptr, 0, nullptr, 0, 0, p, nullptr));
}

// Settings that end every stage early or leave it nothing to do: each frame
// must still be drawn.
TEST(ArtisticPipeline, DegenerateSettingsEnd)
{
    // uniform replaces the scene with one flat colour, so the frame has no gradients and no edges.
    struct Case {
        const char* name;
        int w, h;
        void (*apply)(ArtisticParamValues&);
        bool uniform;
    } const cases[] = {
        {"stroke length 0", 40, 30, [](ArtisticParamValues& s) { s.maxStrokeLength = 0; s.strokeCount = 100; }, false},
        {"stroke length 0, all best-of-candidates", 40, 30,
         [](ArtisticParamValues& s) { s.maxStrokeLength = 0; s.grade = 0; s.strokeCount = 100; }, false},
        {"stroke length 0 on a tiny frame", 3, 2, [](ArtisticParamValues& s) { s.maxStrokeLength = 0; s.simplicity = 0; s.grade = 0; }, false},
        {"tiny frame", 4, 3, [](ArtisticParamValues& s) { s.strokeCount = 100; s.edgeStrokeCount = 100; }, false},
        {"one working pixel", 3, 3, [](ArtisticParamValues& s) { s.simplicity = 50; s.grade = 0; s.strokeCount = 100; }, false},
        {"one working row", 300, 3, [](ArtisticParamValues& s) { s.simplicity = 0; s.edgeLevel = 0; s.edgeStrokeCount = 100; }, false},
        {"uniform frame", 50, 40, [](ArtisticParamValues& s) { s.strokeCount = 100; }, true},
        {"uniform frame, edge level 0", 50, 40, [](ArtisticParamValues& s) { s.edgeLevel = 0; s.edgeStrokeCount = 100; }, true},
        {"negative lengths and widths", 40, 30,
         [](ArtisticParamValues& s) { s.maxStrokeLength = -50; s.strokeWidth = -20; s.edgeWidth = -20; s.preBlurRadius = -3; }, false},
        {"negative counts", 40, 30, [](ArtisticParamValues& s) { s.strokeCount = -10; s.edgeStrokeCount = -10; }, false},
        {"accuracy 0", 40, 30, [](ArtisticParamValues& s) { s.accuracy = 0; s.edgeAccuracy = 0; s.grade = 0; s.strokeCount = 100; }, false},
        {"post-blur beyond the frame", 40, 30, [](ArtisticParamValues& s) { s.postBlur = 500; }, false},
        {"post-blur 0, contrast 100", 40, 30, [](ArtisticParamValues& s) { s.postBlur = 0; s.postContrast = 100; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Frame source = Norvo::Test::sceneFrame(c.w, c.h);
        // Byte 0 is 255 and every colour byte is 90.
        if (c.uniform)
            for (std::size_t i = 0; i < source.bytes.size(); ++i)
                source.bytes[i] = i % 4 == 0 ? 255 : 90;
        ArtisticParamValues s = Norvo::Test::defaultValues();
        c.apply(s);
        const auto p = Norvo::Test::recordFor(s, c.w, c.h);
        // These settings target the loops that could run without end, so the drawing runs under a
        // 60-second watchdog.
        Norvo::Test::withWatchdog(std::chrono::seconds(60), [&] {
            const Frame out = Norvo::Test::drawFrame(source, p);
            // Checking the last pixel shows the output was written through to its end.
            EXPECT_EQ(out.pixel(c.w - 1, c.h - 1)[0], source.pixel(c.w - 1, c.h - 1)[0]);
        });
    }
}

// With post-processing off, every stage from PP to PPDo must record zero time. The nonzero nume
// and grade sum shows the report was filled at all.
TEST(ArtisticPipeline, PostProcessingOffTakesNoTime)
{
    const Frame source = Norvo::Test::sceneFrame(64, 48);
    ArtisticParamValues s = Norvo::Test::defaultValues();
    s.postProcessing = false;
    ArtisticReport report;
    Norvo::Test::drawFrame(source, Norvo::Test::recordFor(s, 64, 48), &report);
    for (int stage = ArtisticReport::PP; stage <= ArtisticReport::PPDo; ++stage)
        EXPECT_EQ(report.nanoseconds[stage], 0) << ArtisticReport::stageName(stage);
    EXPECT_GT(report.nanoseconds[ArtisticReport::Nume] + report.nanoseconds[ArtisticReport::Grade], 0);
}

// Global because a Qt message handler is a plain function pointer and cannot capture.
std::vector<std::string> g_debugLines;
// Keeps only debug-level messages, which is where the timing line is expected.
void captureDebug(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtDebugMsg)
        g_debugLines.push_back(text.toStdString());
}

TEST(ArtisticPipeline, TimingLineOnlyWhileTheSwitchIsOn)
{
    const Frame source = Norvo::Test::sceneFrame(64, 48);
    const auto p = Norvo::Test::recordFor(Norvo::Test::defaultValues(), 64, 48);
    // The previous handler is restored before the ASSERT below, since a failing ASSERT returns at
    // once and would leave captureDebug installed for later tests.
    const QtMessageHandler previous = qInstallMessageHandler(captureDebug);
    g_debugLines.clear();
    Norvo::Test::drawFrame(source, p);
    EXPECT_TRUE(g_debugLines.empty()) << "off by default";
    setEngineTiming(true);
    Norvo::Test::drawFrame(source, p);
    setEngineTiming(false);
    qInstallMessageHandler(previous);
    ASSERT_EQ(g_debugLines.size(), 1u);
    const std::string& line = g_debugLines[0];
    EXPECT_EQ(line.rfind("FilterArtistic: total ", 0), 0u) << line;
    // Every digit becomes '#' and runs collapse to one, so "total 12ms" and "fill_1" compare as
    // "total #ms" and "fill_#". The labels and their order are then fixed while the times vary.
    std::string shape = line;
    for (char& c : shape)
        if (c >= '0' && c <= '9')
            c = '#';
    while (shape.find("##") != std::string::npos)
        shape.replace(shape.find("##"), 2, "#");
    EXPECT_EQ(shape, "FilterArtistic: total #ms, init #, transcat #, rescale #, lum #, blur #, grads #, "
                     "fill_# #, cond #, mask #, shuffle #, nume #, grade #, ungrade #, out #, PP # "
                     "(PP.init #, PP.blur #, PP.init# #, PP.do #)");
}

// side is chosen so that 3 × side² exceeds the table's current size: sqrt(size/3) + 16 squared,
// times 3, is larger than size. A draw that needs three values per pixel must therefore grow the
// table.
TEST(ArtisticPipeline, NoiseOnlyWhenAsked)
{
    NoiseTable& table = NoiseTable::instance();
    const int side = int(std::sqrt(double(table.size()) / 3.0)) + 16;
    const Frame source = Norvo::Test::sceneFrame(side, side);
    ArtisticParamValues s = Norvo::Test::defaultValues();
    s.postNoise = 0;
    const uint64_t before = table.size();
    Norvo::Test::drawFrame(source, Norvo::Test::recordFor(s, side, side));
    EXPECT_EQ(table.size(), before) << "Post-Noise 0 draws no noise";
    s.postNoise = 10;
    Norvo::Test::drawFrame(source, Norvo::Test::recordFor(s, side, side));
    EXPECT_GE(table.size(), 3u * side * side);
}

// Cancels on the given notification. The counter is atomic so that notifications from more than
// one thread each count once.
class CancelAfter : public DataStorage::ProgressData {
public:
    explicit CancelAfter(int notifications) : left_(notifications) {}
    void notify() override
    {
        // Uses <= rather than ==, so a count of 0 cancels on the first notification, and every
        // later notification cancels again.
        if (--left_ <= 0)
            cancel();
    }

private:
    std::atomic<int> left_;
};

TEST(ArtisticPipeline, ACancelledRecordEndsTheDrawing)
{
    const Frame source = Norvo::Test::sceneFrame(64, 48);
    Frame out(64, 48);
    const auto p = Norvo::Test::recordFor(Norvo::Test::defaultValues(), 64, 48);
    // Cancelling after 1, 3 or 20 notifications must each make FilterArtistic return false.
    for (int after : {1, 3, 20}) {
        CancelAfter progress(after);
        EXPECT_FALSE(FilterArtistic({64, 48}, source.bytes.data(), source.rowBytes, out.bytes.data(),
                                    out.rowBytes, 0, p, &progress, nullptr))
            << after;
    }
    // Cancelled before the call, so the drawing must report failure even if it never notifies.
    CancelAfter cancelled(0);
    cancelled.cancel();
    EXPECT_FALSE(FilterArtistic({64, 48}, source.bytes.data(), source.rowBytes, out.bytes.data(),
                                out.rowBytes, 0, p, &cancelled, nullptr));
}

// Render threads share the pool, the noise table and nothing else.
TEST(ArtisticPipeline, SeveralFramesAtOnce)
{
    struct Job {
        int w, h;
        bool blackWhite;
    } const jobs[] = {{97, 61, false}, {150, 90, true}, {64, 200, false}};
    // Each result starts as a 1x1 frame and is replaced by its thread's drawing. The width check
    // below catches a result that was never stored.
    Frame results[3] = {Frame(1, 1), Frame(1, 1), Frame(1, 1)};
    const Frame sources[3] = {Norvo::Test::sceneFrame(97, 61), Norvo::Test::sceneFrame(150, 90), Norvo::Test::sceneFrame(64, 200)};
    std::thread threads[3];
    for (int i = 0; i < 3; ++i)
        threads[i] = std::thread([&, i] {
            ArtisticParamValues s = Norvo::Test::defaultValues();
            s.strokeCount = 100;
            s.blackWhite = jobs[i].blackWhite;
            results[i] = Norvo::Test::drawFrame(sources[i], Norvo::Test::recordFor(s, jobs[i].w, jobs[i].h));
        });
    // All threads are joined before any result is read.
    for (auto& t : threads)
        t.join();
    for (int i = 0; i < 3; ++i) {
        const Frame& out = results[i];
        ASSERT_EQ(out.width, jobs[i].w);
        int dark = 0;
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                ASSERT_EQ(out.pixel(x, y)[0], sources[i].pixel(x, y)[0]);
                // Counts pixels whose byte 1 is below 128.
                dark += out.pixel(x, y)[1] < 128;
            }
        EXPECT_GT(dark, 20) << "frame " << i;
    }
}

} // namespace
