// The drawing with one thread, where it is reproducible: exact stroke
// counts, row lengths that do not change the pixels, and a regression
// picture. The whole program runs with a thread cap of 1.

#include "test_frames.h"

#include "engine/common/noise_table.h"
#include "kernel/jobs_pool.h"
#include "tools/pictures/argb_frame.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace Norvo;
using Norvo::Test::Frame;

const bool kOneThread = (JobsPool::setThreadCap(1), true);

Frame fromArgb(const Norvo::Pictures::ArgbFrame& a)
{
    Frame f(a.width, a.height);
    f.bytes = a.pixels;
    return f;
}

Frame samplePicture() { return fromArgb(Norvo::Pictures::loadArgbFrame(LINECAST_SAMPLE_PICTURE)); }

TEST(OneThread, DrawsExactlyTheStrokeTargets)
{
    ASSERT_TRUE(kOneThread);
    const Frame source = samplePicture();
    for (int grade : {90, 0, 100}) {
        ArtisticParamValues s = Norvo::Test::defaultValues();
        s.grade = grade;
        const auto p = Norvo::Test::recordFor(s, source.width, source.height);
        ArtisticReport report;
        Norvo::Test::drawFrame(source, p, &report);
        EXPECT_EQ(report.edgeStrokes, p.edgeStrokeCount) << grade;
        EXPECT_EQ(report.shuffledStrokes, Detail::truncToInt(p.grade * float(p.strokeCount))) << grade;
        EXPECT_EQ(report.candidateStrokes, Detail::truncToInt((1.0f - p.grade) * float(p.strokeCount))) << grade;
    }
}

TEST(OneThread, RowLengthsDoNotChangeThePixels)
{
    const Frame packed = Norvo::Test::sceneFrame(83, 57);
    Frame padded = Norvo::Test::sceneFrame(83, 57, 28);
    for (const bool post : {false, true}) {
        ArtisticParamValues s = Norvo::Test::defaultValues();
        s.postProcessing = post;
        s.strokeCount = 100;
        const auto p = Norvo::Test::recordFor(s, 83, 57);
        const Frame a = Norvo::Test::drawFrame(packed, p, nullptr, 0);
        const Frame b = Norvo::Test::drawFrame(padded, p, nullptr, 36, 0x33);
        for (int y = 0; y < 57; ++y) {
            ASSERT_EQ(std::memcmp(a.pixel(0, y), b.pixel(0, y), 4 * 83), 0) << "row " << y << ", post " << post;
            for (int i = 4 * 83; i < b.rowBytes; ++i)
                ASSERT_EQ(b.bytes[std::size_t(y) * b.rowBytes + i], 0x33);
        }
    }
}

// The sample picture with the default settings, one thread and a seeded
// noise table, against the picture kept with the tests. The tolerance
// allows for the last bits of the maths library's functions, which can move
// a stroke by a pixel; a changed stage changes far more.
// LINECAST_WRITE_REGRESSION=1 writes the picture instead.
TEST(OneThread, RegressionPicture)
{
    const Frame source = samplePicture();
    NoiseTable::instance().seedForTesting(20240611);
    const auto p = Norvo::Test::recordFor(Norvo::Test::defaultValues(), source.width, source.height);
    const Frame out = Norvo::Test::drawFrame(source, p);
    const QImage drawn = Norvo::Pictures::imageFromArgb(out.bytes.data(), out.width, out.height, out.rowBytes);
    const QString path = QStringLiteral(LINECAST_TEST_DATA "/coffee_default.png");
    if (const char* write = std::getenv("LINECAST_WRITE_REGRESSION"); write && *write == '1') {
        ASSERT_TRUE(drawn.save(path));
        GTEST_SKIP() << "written";
    }
    const Norvo::Pictures::ArgbFrame expected = Norvo::Pictures::argbFromImage(QImage(path));
    ASSERT_EQ(expected.width, out.width);
    ASSERT_EQ(expected.height, out.height);
    double sum = 0;
    int far = 0, values = 0;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 4; ++c) {
                const int d = std::abs(int(out.pixel(x, y)[c]) - int(expected.pixels[4 * (std::size_t(y) * out.width + x) + c]));
                sum += d;
                far += d > 24;
                ++values;
            }
    EXPECT_LT(sum / values, 1.0) << "mean difference";
    EXPECT_LT(double(far) / values, 0.01) << "share of values more than 24 apart";
}

TEST(OneThread, TheSameFrameDrawsTheSame)
{
    const Frame source = Norvo::Test::sceneFrame(120, 80);
    const auto p = Norvo::Test::recordFor(Norvo::Test::defaultValues(), 120, 80);
    EXPECT_EQ(Norvo::Test::drawFrame(source, p).bytes, Norvo::Test::drawFrame(source, p).bytes);
}

} // namespace
