// Picture files: PNG and JPEG written and read in the bridge's pixel layout,
// checked against Qt's own readers and writers.

#include "tools/pictures/picture_file.h"

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

using namespace Norvo::Pictures;

namespace {

// A frame of `width` x `height` with varied colours and, unless `opaque`,
// varied alpha; rows `padding` bytes longer than the pixels (the padding
// holds a marker that must never reach a file).
struct TestFrame {
    int width, height, rowBytes;
    std::vector<unsigned char> bytes;
    TestFrame(int w, int h, bool opaque, int padding = 0) : width(w), height(h), rowBytes(w * 4 + padding)
    {
        bytes.assign(std::size_t(rowBytes) * std::size_t(h), 0xab);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                unsigned char* p = bytes.data() + std::size_t(y) * std::size_t(rowBytes) + 4 * x;
                p[0] = opaque ? 255 : static_cast<unsigned char>((x * 7 + y * 3) % 256);
                p[1] = static_cast<unsigned char>((x * 255) / w);
                p[2] = static_cast<unsigned char>((y * 255) / h);
                p[3] = static_cast<unsigned char>(((x / 8 + y / 8) % 2) * 200 + (x * y) % 37);
            }
    }
    const unsigned char* pixel(int x, int y) const { return bytes.data() + std::size_t(y) * std::size_t(rowBytes) + 4 * x; }
};

// The largest difference of any channel between a frame and a file's pixels.
int largestDifference(const TestFrame& f, const ArgbFrame& read)
{
    int largest = 0;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            for (int c = 0; c < 4; ++c)
                largest = std::max(largest, std::abs(int(f.pixel(x, y)[c]) - int(read.data()[(std::size_t(y) * f.width + x) * 4 + c])));
    return largest;
}

class PictureFileTest : public ::testing::Test {
protected:
    std::string file(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }
    QTemporaryDir dir;
};

TEST_F(PictureFileTest, PngKeepsEveryPixelAndQtReadsTheSame)
{
    struct Case {
        const char* what;
        int width, height;
        bool opaque;
        int padding;
    };
    // One row, fewer rows than a band, several bands with a short last one,
    // alpha kept, padded rows.
    const Case cases[] = {
        {"one row", 33, 1, true, 0},         {"within one band", 40, 63, true, 0},
        {"several bands", 57, 200, true, 0}, {"alpha", 45, 130, false, 0},
        {"padded rows", 31, 129, false, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TestFrame frame(c.width, c.height, c.opaque, c.padding);
        const std::string path = file(std::string(c.what) + ".png");
        writePicture(frame.bytes.data(), frame.width, frame.height, frame.rowBytes, path);

        const ArgbFrame read = readPicture(path);
        ASSERT_EQ(read.width, c.width);
        ASSERT_EQ(read.height, c.height);
        EXPECT_EQ(largestDifference(frame, read), 0);

        // An independent reader sees the same pixels.
        const QImage qt(QString::fromStdString(path));
        ASSERT_FALSE(qt.isNull());
        EXPECT_EQ(qt.hasAlphaChannel(), !c.opaque);
        EXPECT_EQ(largestDifference(frame, argbFromImage(qt)), 0);
    }
}

TEST_F(PictureFileTest, PngOfEveryKindReadsAsQtReadsIt)
{
    const TestFrame frame(50, 70, false);
    const QImage source = imageFromArgb(frame.bytes.data(), frame.width, frame.height, frame.rowBytes);
    const QImage::Format formats[] = {QImage::Format_Grayscale8, QImage::Format_Indexed8, QImage::Format_RGB888,
                                      QImage::Format_ARGB32, QImage::Format_RGBA64, QImage::Format_Mono};
    for (const QImage::Format format : formats) {
        SCOPED_TRACE(int(format));
        const QImage image = source.convertToFormat(format);
        const std::string path = file("kind" + std::to_string(int(format)) + ".png");
        ASSERT_TRUE(image.save(QString::fromStdString(path)));
        const ArgbFrame expected = argbFromImage(QImage(QString::fromStdString(path)));
        const ArgbFrame read = readPicture(path);
        ASSERT_EQ(read.width, expected.width);
        ASSERT_EQ(read.height, expected.height);
        EXPECT_EQ(read.pixels, expected.pixels);
    }
}

TEST_F(PictureFileTest, JpegReadsAsQtReadsItAndWritesCloseToTheFrame)
{
    const TestFrame frame(96, 80, true);
    const std::string byQt = file("qt.jpg");
    ASSERT_TRUE(imageFromArgb(frame.bytes.data(), frame.width, frame.height, frame.rowBytes).save(QString::fromStdString(byQt), nullptr, 95));
    const ArgbFrame read = readPicture(byQt);
    const ArgbFrame expected = argbFromImage(QImage(QString::fromStdString(byQt)));
    ASSERT_EQ(read.width, 96);
    EXPECT_EQ(read.pixels, expected.pixels);

    for (const char* name : {"ours.jpg", "ours.JPEG"}) {
        const std::string path = file(name);
        writePicture(frame.bytes.data(), frame.width, frame.height, frame.rowBytes, path);
        const QImage qt(QString::fromStdString(path));
        ASSERT_FALSE(qt.isNull()) << name;
        const ArgbFrame back = readPicture(path);
        ASSERT_EQ(back.height, 80);
        // Lossy, but the smooth parts stay near: compare the mean difference.
        long sum = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 96; ++x)
                for (int c = 1; c < 4; ++c)
                    sum += std::abs(int(frame.pixel(x, y)[c]) - int(back.data()[(std::size_t(y) * 96 + x) * 4 + c]));
        EXPECT_LT(double(sum) / (96 * 80 * 3), 12.0) << name;
        EXPECT_EQ(back.data()[0], 255) << "decoded JPEG pixels are opaque";
    }
}

TEST_F(PictureFileTest, OtherFormatsGoThroughQt)
{
    const TestFrame frame(20, 10, true);
    const std::string path = file("picture.bmp");
    writePicture(frame.bytes.data(), frame.width, frame.height, frame.rowBytes, path);
    EXPECT_EQ(QImage(QString::fromStdString(path)).width(), 20);
    EXPECT_EQ(largestDifference(frame, readPicture(path)), 0);
}

TEST_F(PictureFileTest, UnreadableAndUnwritableFilesThrow)
{
    EXPECT_THROW(readPicture(file("missing.png")), std::runtime_error);
    {
        std::ofstream garbage(file("garbage.png"), std::ios::binary);
        garbage << "not a picture at all";
    }
    EXPECT_THROW(readPicture(file("garbage.png")), std::runtime_error);
    // A PNG cut short after its head.
    const TestFrame frame(64, 64, true);
    writePicture(frame.bytes.data(), 64, 64, frame.rowBytes, file("whole.png"));
    {
        std::ifstream whole(file("whole.png"), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
        std::ofstream cut(file("cut.png"), std::ios::binary);
        cut << bytes.substr(0, 60);
    }
    EXPECT_THROW(readPicture(file("cut.png")), std::runtime_error);
    EXPECT_THROW(writePicture(frame.bytes.data(), 64, 64, frame.rowBytes, file("no-such-folder/out.png")),
                 std::runtime_error);
    EXPECT_THROW(writePicture(frame.bytes.data(), 64, 64, frame.rowBytes, file("no-such-folder/out.jpg")),
                 std::runtime_error);
}

} // namespace

int main(int argc, char** argv)
{
    // Qt finds its picture plug-ins (JPEG) through the application object.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
