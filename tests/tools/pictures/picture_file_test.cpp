// Picture files: PNG and JPEG written and read in the bridge's pixel layout,
// checked against Qt's own readers and writers.

#include "tools/pictures/argb_frame.h"
#include "tools/pictures/picture_file.h"

#include "tests/support/as_user.h"
#include "tests/support/bound_file.h"
#include "tests/support/damaged_jpeg.h"
#include "tests/support/new_file_kinds.h"
#include "tests/support/noise_picture.h"
#include "tests/support/small_folder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/thrown_by.h"

#include <QCoreApplication>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include <sys/stat.h>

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

    // Pixels that do not compress.
    static TestFrame noise(int w, int h)
    {
        TestFrame frame(w, h, false);
        frame.bytes = Norvo::Test::noiseFrame(w, h).pixels;
        return frame;
    }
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

// A PNG written with libpng itself, in forms Qt's writer does not make:
// Adam7 interlacing, 16-bit grey with alpha, RGB with a transparent colour.
// The samples come from `frame`: grey from its green, 16-bit samples as
// the 8-bit value in both bytes.
void writeWithLibpng(const std::string& path, const TestFrame& frame, int colourType, int bitDepth, bool interlaced,
                     bool transparentColour = false)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(frame.width), png_uint_32(frame.height), bitDepth, colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (transparentColour) {
        const unsigned char* p = frame.pixel(0, 0);
        png_color_16 colour{};
        colour.red = p[1];
        colour.green = p[2];
        colour.blue = p[3];
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    png_write_info(png, info);
    const int channels = png_get_channels(png, info), bytes = bitDepth / 8;
    std::vector<unsigned char> row(std::size_t(frame.width) * channels * bytes);
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x) {
                const unsigned char* p = frame.pixel(x, y);
                const unsigned char grey[] = {p[2], p[0]}, colour[] = {p[1], p[2], p[3], p[0]};
                for (int c = 0; c < channels; ++c)
                    for (int b = 0; b < bytes; ++b)
                        row[(std::size_t(x) * channels + c) * bytes + b] = channels <= 2 ? grey[c] : colour[c];
            }
            png_write_row(png, row.data());
        }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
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

// The pixels a file written by writeWithLibpng holds, in the frame layout.
std::vector<unsigned char> expectedPixels(const TestFrame& frame, int colourType, bool transparentColour)
{
    const unsigned char* first = frame.pixel(0, 0);
    std::vector<unsigned char> out;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const unsigned char* p = frame.pixel(x, y);
            unsigned char argb[4] = {255, p[1], p[2], p[3]};
            if (!(colourType & PNG_COLOR_MASK_COLOR))
                argb[1] = argb[3] = p[2];
            if (colourType & PNG_COLOR_MASK_ALPHA)
                argb[0] = p[0];
            else if (transparentColour && std::equal(p + 1, p + 4, first + 1))
                argb[0] = 0;
            out.insert(out.end(), argb, argb + 4);
        }
    return out;
}

// Reading into given room writes every byte of it, whatever was there
// before: interlaced pictures, whose passes each fill a part of every row,
// most of all; other kinds read into it as into a fresh frame.
TEST_F(PictureFileTest, ReadingIntoGivenRoomFillsEveryByte)
{
    const TestFrame frame(37, 29, false);
    struct Case {
        const char* name;
        int colourType, bitDepth;
        bool interlaced, transparentColour;
    };
    const Case cases[] = {
        {"rgba-interlaced.png", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false},
        {"rgb-interlaced.png", PNG_COLOR_TYPE_RGB, 8, true, false},
        {"rgb16-transparent-colour.png", PNG_COLOR_TYPE_RGB, 16, false, true},
        {"grey-alpha16-interlaced.png", PNG_COLOR_TYPE_GRAY_ALPHA, 16, true, false},
        {"grey-interlaced.png", PNG_COLOR_TYPE_GRAY, 8, true, false},
    };
    const auto readIntoDirtyRoom = [&frame](const std::string& path) {
        std::vector<unsigned char> room;
        int calls = 0;
        readPicture(path, [&](int width, int height) {
            ++calls;
            EXPECT_EQ(width, frame.width);
            EXPECT_EQ(height, frame.height);
            room.assign(std::size_t(width) * std::size_t(height) * 4, 0xcd);
            return room.data();
        });
        EXPECT_EQ(calls, 1);
        return room;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = file(c.name);
        writeWithLibpng(path, frame, c.colourType, c.bitDepth, c.interlaced, c.transparentColour);
        const std::vector<unsigned char> expected = expectedPixels(frame, c.colourType, c.transparentColour);
        EXPECT_EQ(readIntoDirtyRoom(path), expected);
        EXPECT_EQ(readPicture(path).pixels, expected);
    }
    for (const char* name : {"qt.jpg", "qt.bmp"}) {
        SCOPED_TRACE(name);
        const std::string path = file(name);
        ASSERT_TRUE(imageFromArgb(frame.bytes.data(), frame.width, frame.height, frame.rowBytes)
                        .save(QString::fromStdString(path)));
        EXPECT_EQ(readIntoDirtyRoom(path), readPicture(path).pixels);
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

TEST_F(PictureFileTest, SizeFromTheHeadAndTypesWritten)
{
    const TestFrame frame(45, 31, true);
    for (const char* name : {"a.png", "a.jpg", "a.bmp"}) {
        SCOPED_TRACE(name);
        writePicture(frame.bytes.data(), frame.width, frame.height, frame.rowBytes, file(name));
        EXPECT_EQ(pictureSize(file(name)), QSize(45, 31));
    }
    // A head cut short, a file that is no picture, none at all.
    {
        std::ifstream whole(file("a.png"), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
        std::ofstream(file("cut.png"), std::ios::binary) << bytes.substr(0, 20);
        std::ofstream(file("text.png"), std::ios::binary) << "not a picture at all, but long enough";
        Norvo::Test::writeFile(file("cut.jpg"), Norvo::Test::cutInItsHead(Norvo::Test::readFile(file("a.jpg"))));
    }
    // A pipe would give its head only once (and waits for a writer first),
    // a folder has none.
    ASSERT_EQ(::mkfifo(file("pipe.png").c_str(), 0600), 0);
    std::filesystem::create_directory(file("folder.png"));
    for (const char* name : {"cut.png", "cut.jpg", "text.png", "missing.png", "pipe.png", "folder.png"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(pictureSize(file(name)).isValid());
    }
    for (const char* type : {"png", "jpg", "jpeg", "bmp"})
        EXPECT_TRUE(writesType(type)) << type;
    for (const char* type : {"txt", ""})
        EXPECT_FALSE(writesType(type)) << type;
}

// A file whose size is not known before it ends (a pipe) is read whole,
// however long it is.
TEST_F(PictureFileTest, ReadsAPictureFromAPipe)
{
    const TestFrame frame = TestFrame::noise(300, 200);
    const std::string path = file("picture.png");
    writePicture(frame.bytes.data(), frame.width, frame.height, frame.rowBytes, path);
    ASSERT_GT(std::filesystem::file_size(path), 3u << 16) << "more than the first reads' room";
    const std::string pipe = file("pipe.png");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::thread writer([&] {
        std::ifstream in(path, std::ios::binary);
        std::ofstream(pipe, std::ios::binary) << in.rdbuf();
    });
    const ArgbFrame read = readPicture(pipe);
    writer.join();
    EXPECT_EQ(read.width, 300);
    EXPECT_EQ(largestDifference(frame, read), 0);
}

using Norvo::Test::thrownBy;

using Norvo::Test::kNewFileKinds;
using Norvo::Test::NewFileKind;
using Norvo::Test::NewFilesOfKind;

// What cannot be read throws, with the reason when the format's library
// gives one: above all a picture cut short, whose decoder would fill up the
// rest.
TEST_F(PictureFileTest, UnreadableFilesThrow)
{
    const TestFrame frame(64, 64, true);
    std::ofstream(file("garbage.png"), std::ios::binary) << "not a picture at all";
    const auto cutShort = [&](const std::string& name, double part) {
        writePicture(frame.bytes.data(), 64, 64, frame.rowBytes, file(name));
        const std::string whole = Norvo::Test::readFile(file(name));
        Norvo::Test::writeFile(file("cut-" + name), whole.substr(0, std::size_t(double(whole.size()) * part)));
        return file("cut-" + name);
    };
    const std::string cutPng = cutShort("a.png", 0.3), cutJpeg = cutShort("a.jpg", 0.5);
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {file("missing.png"), "cannot read the picture " + file("missing.png")},
        {file("garbage.png"), "cannot read the picture " + file("garbage.png")},
        {cutPng, "cannot read the picture " + cutPng + ": file ends early"},
        {cutJpeg, "cannot read the picture " + cutJpeg + ": Premature end of JPEG file"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(thrownBy([&] { readPicture(c.path); }), c.message);
}

// A JPEG is read when every row of it is there, and refused, with libjpeg's
// reason, when libjpeg would make rows up (grey) where its data is missing:
// whatever it warned about before, in a progressive file too, and in one
// that sends a component at a time, whose missing last component would be
// made up.
TEST_F(PictureFileTest, JpegIsReadWithAllItsRowsAndRefusedWithRowsMadeUp)
{
    using namespace Norvo::Test;
    const TestFrame frame = TestFrame::noise(160, 96);
    writePicture(frame.bytes.data(), frame.width, frame.height, frame.rowBytes, file("whole.jpg"));
    QImageWriter progressiveWriter(QString::fromStdString(file("progressive.jpg")));
    progressiveWriter.setProgressiveScanWrite(true);
    ASSERT_TRUE(progressiveWriter.write(imageFromArgb(frame.bytes.data(), frame.width, frame.height, frame.rowBytes)));
    const std::string whole = readFile(file("whole.jpg")), progressive = readFile(file("progressive.jpg"));
    const std::string perComponent = scanPerComponent(whole);
    for (const std::string* several : {&progressive, &perComponent})
        ASSERT_GT(several->rfind("\xff\xda"), several->find("\xff\xda")) << "a file of several scans";
    const std::string premature = "Premature end of JPEG file";
    struct Case {
        const char* what;
        std::string bytes;
        std::string as;     // the file whose pixels it reads as
        std::string reason; // or, refused, why
    };
    const Case cases[] = {
        {"whole", whole, whole, ""},
        {"with a harmless warning", withStrayBytes(whole), whole, ""},
        {"without its end marker", withoutEndMarker(whole), whole, ""},
        {"progressive, without its end marker", withoutEndMarker(progressive), progressive, ""},
        {"cut in half", cutShort(whole, 0.5), "", premature},
        {"cut in half behind a harmless warning", cutShort(withStrayBytes(whole), 0.5), "", premature},
        {"without its last hundredth", cutShort(whole, 0.99), "", premature},
        {"cut in its head", cutInItsHead(whole), "", premature},
        {"with its end marker early", cutShort(whole, 0.5) + "\xff\xd9", "",
         "Corrupt JPEG data: premature end of data segment"},
        {"progressive, cut in half", cutShort(progressive, 0.5), "", premature},
        {"progressive, cut before its last scan", beforeItsLastScan(progressive), "", premature},
        {"a component at a time", perComponent, whole, ""},
        {"a component at a time, without its end marker", withoutEndMarker(perComponent), whole, ""},
        {"a component at a time, cut before its last", beforeItsLastScan(perComponent), "", premature},
        {"a component at a time, cut in its last", cutShort(perComponent, 0.9), "", premature},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = file("damaged.jpg");
        writeFile(path, c.bytes);
        if (c.reason.empty()) {
            writeFile(file("expected.jpg"), c.as);
            EXPECT_EQ(readPicture(path).pixels, readPicture(file("expected.jpg")).pixels);
        } else {
            EXPECT_EQ(thrownBy([&] { readPicture(path); }), "cannot read the picture " + path + ": " + c.reason);
        }
    }
}

// What cannot be written throws with the reason, before anything is opened:
// a pipe would wait for a reader.
TEST_F(PictureFileTest, UnwritableFilesThrow)
{
    const TestFrame frame(64, 64, true);
    ASSERT_EQ(::mkfifo(file("pipe.png").c_str(), 0600), 0);
    const struct {
        const char* name;
        const char* why;
    } cases[] = {
        {"no-such-folder/out.png", "No such file or directory"},
        {"no-such-folder/out.jpg", "No such file or directory"},
        {"no-such-folder/out.bmp", "No such file or directory"},
        {"pipe.png", "it is not a regular file"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(thrownBy([&] { writePicture(frame.bytes.data(), 64, 64, frame.rowBytes, file(c.name)); }),
                  "cannot write " + file(c.name) + ": " + c.why);
}

unsigned modeOf(const std::string& path)
{
    struct stat status{};
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// A drawing takes the place of the file at its path whole, with that file's
// mode, also where a link leads to it; a new one has the mode the file mask
// allows; nothing else is left beside it, whichever kind of new file it is
// written to first.
TEST_F(PictureFileTest, WritingReplacesTheFileAtItsPath)
{
    const TestFrame earlier(20, 10, true), drawing(45, 31, false);
    const ::mode_t mask = ::umask(022);
    for (const NewFileKind& kind : kNewFileKinds) {
        for (const char* name : {"d.png", "d.jpg", "d.bmp"}) {
            SCOPED_TRACE(std::string(kind.what) + ", " + name);
            const NewFilesOfKind newFiles(kind);
            const QTemporaryDir folder;
            const std::string path = folder.filePath(name).toStdString();
            const std::string link = folder.filePath(QString("link-") + name).toStdString();
            writePicture(drawing.bytes.data(), drawing.width, drawing.height, drawing.rowBytes, path);
            EXPECT_EQ(modeOf(path), 0644u);
            ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
            writePicture(earlier.bytes.data(), earlier.width, earlier.height, earlier.rowBytes, path);
            EXPECT_EQ(readPicture(path).width, earlier.width);
            EXPECT_EQ(modeOf(path), 0640u);

            std::filesystem::create_symlink(path, link);
            writePicture(drawing.bytes.data(), drawing.width, drawing.height, drawing.rowBytes, link);
            EXPECT_TRUE(std::filesystem::is_symlink(link));
            EXPECT_EQ(readPicture(path).width, drawing.width);
            EXPECT_EQ(modeOf(path), 0640u);
            EXPECT_EQ(Norvo::Test::namesIn(folder.path().toStdString()),
                      (std::set<std::string>{name, "link-" + std::string(name)}));
        }
    }
    ::umask(mask);
}

// On a full disk a drawing fails with the system's reason, and leaves the
// file at its path as it was and nothing of itself.
TEST(PictureFileOnAFullDisk, KeepsTheEarlierFile)
{
    const Norvo::Test::TempDir dir;
    const Norvo::Test::SmallFolder small(dir, 1);
    if (!small.mounted())
        GTEST_SKIP() << "no privilege to mount a small folder";
    const TestFrame earlier(20, 10, true);
    const TestFrame drawing = TestFrame::noise(2000, 1000); // more than a megabyte in each type
    for (const NewFileKind& kind : kNewFileKinds) {
        for (const char* name : {"d.png", "d.jpg", "d.bmp"}) {
            SCOPED_TRACE(std::string(kind.what) + ", " + name);
            const NewFilesOfKind newFiles(kind);
            const std::string path = small.path() + "/" + name;
            writePicture(earlier.bytes.data(), earlier.width, earlier.height, earlier.rowBytes, path);
            const std::string before = Norvo::Test::readFile(path);
            EXPECT_EQ(thrownBy([&] {
                          writePicture(drawing.bytes.data(), drawing.width, drawing.height, drawing.rowBytes, path);
                      }),
                      "cannot write " + path + ": No space left on device");
            EXPECT_TRUE(Norvo::Test::readFile(path) == before) << "the earlier file changed";
            EXPECT_EQ(Norvo::Test::namesIn(small.path()), std::set<std::string>{name});
            std::filesystem::remove(path);
        }
    }
}

// The step that puts a written drawing in place goes through the caller,
// which may hold off meanwhile whatever would end the process, or decline
// it: the earlier file then stays as it was, with nothing of the drawing
// beside it. Until the step, the new file has a name beside the earlier one
// only where it cannot be made without (the test seam's kind).
TEST_F(PictureFileTest, PuttingTheDrawingInPlaceGoesThroughTheCaller)
{
    const TestFrame earlier(20, 10, true), drawing(45, 31, false);
    for (const NewFileKind& kind : kNewFileKinds) {
        for (const bool declined : {false, true}) {
            SCOPED_TRACE(std::string(kind.what) + (declined ? ", declined" : ", taken"));
            const NewFilesOfKind newFiles(kind);
            const QTemporaryDir folder;
            const std::string path = folder.filePath("d.png").toStdString();
            writePicture(earlier.bytes.data(), earlier.width, earlier.height, earlier.rowBytes, path);
            const std::string before = Norvo::Test::readFile(path);
            std::size_t namesBefore = 0, namesAfter = 0;
            int steps = 0;
            const std::string thrown = thrownBy([&] {
                writePicture(drawing.bytes.data(), drawing.width, drawing.height, drawing.rowBytes, path,
                             [&](const std::function<void()>& step) {
                                 ++steps;
                                 namesBefore = Norvo::Test::namesIn(folder.path().toStdString()).size();
                                 EXPECT_TRUE(Norvo::Test::readFile(path) == before) << "in place before the step";
                                 if (declined)
                                     return false;
                                 step();
                                 namesAfter = Norvo::Test::namesIn(folder.path().toStdString()).size();
                                 return true;
                             });
            });
            EXPECT_EQ(steps, 1);
            EXPECT_EQ(namesBefore, kind.named ? 2u : 1u);
            EXPECT_EQ(Norvo::Test::namesIn(folder.path().toStdString()), std::set<std::string>{"d.png"});
            if (declined) {
                EXPECT_EQ(thrown, "cannot write " + path + ": the write was called off");
                EXPECT_TRUE(Norvo::Test::readFile(path) == before) << "the earlier file changed";
            } else {
                EXPECT_EQ(thrown, "");
                EXPECT_EQ(namesAfter, 1u) << "the drawing is in place once the step returns";
                EXPECT_EQ(readPicture(path).width, drawing.width);
            }
        }
    }
}

// A name as long as a name may be, or nearly, is written and replaced, with
// nothing left beside it: the new file's name beside it is no longer.
TEST_F(PictureFileTest, WritesNamesOfAnyLegalLength)
{
    const TestFrame earlier(20, 10, true), drawing(45, 31, false);
    for (const NewFileKind& kind : kNewFileKinds) {
        for (const std::size_t length : {246, 247, 250, 255}) {
            SCOPED_TRACE(std::string(kind.what) + ", " + std::to_string(length) + " bytes");
            const NewFilesOfKind newFiles(kind);
            const QTemporaryDir folder;
            const std::string name = std::string(length - 4, 'n') + ".png";
            const std::string path = folder.filePath(QString::fromStdString(name)).toStdString();
            writePicture(earlier.bytes.data(), earlier.width, earlier.height, earlier.rowBytes, path);
            writePicture(drawing.bytes.data(), drawing.width, drawing.height, drawing.rowBytes, path);
            EXPECT_EQ(readPicture(path).width, drawing.width);
            EXPECT_EQ(Norvo::Test::namesIn(folder.path().toStdString()), std::set<std::string>{name});
        }
    }
}

// A link that leads to no file yet is written through: the file it leads to
// is made, and the link stays as it was.
TEST_F(PictureFileTest, WritesThroughALinkToAMissingFile)
{
    const TestFrame drawing(45, 31, false);
    for (const NewFileKind& kind : kNewFileKinds) {
        SCOPED_TRACE(kind.what);
        const NewFilesOfKind newFiles(kind);
        const QTemporaryDir folder;
        const std::string root = folder.path().toStdString();
        std::filesystem::create_directory(root + "/sub");
        std::filesystem::create_directory(root + "/real");
        std::filesystem::create_directory_symlink("real", root + "/linked");
        struct Case {
            const char* what;
            std::string link, to; // the link, what it holds
            std::string made;     // the file the drawing is to be in
        };
        const Case cases[] = {
            {"relative", root + "/out.png", "sub/missing.png", root + "/sub/missing.png"},
            {"absolute", root + "/absolute.png", root + "/sub/absolute.png", root + "/sub/absolute.png"},
            {"to a link to a missing file", root + "/chain.png", "out2.png", root + "/sub/chained.png"},
            {"up from a linked folder", root + "/linked/up.png", "../sub/up.png", root + "/sub/up.png"},
        };
        std::filesystem::create_symlink("sub/chained.png", root + "/out2.png");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            std::filesystem::create_symlink(c.to, c.link);
            writePicture(drawing.bytes.data(), drawing.width, drawing.height, drawing.rowBytes, c.link);
            EXPECT_TRUE(std::filesystem::is_symlink(c.link));
            EXPECT_EQ(std::filesystem::read_symlink(c.link).string(), c.to);
            EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(c.made)));
            EXPECT_EQ(readPicture(c.made).width, drawing.width);
        }
        EXPECT_EQ(Norvo::Test::namesIn(root),
                  (std::set<std::string>{"sub", "real", "linked", "out.png", "absolute.png", "chain.png", "out2.png"}));
        EXPECT_EQ(Norvo::Test::namesIn(root + "/sub"),
                  (std::set<std::string>{"missing.png", "absolute.png", "chained.png", "up.png"}));
        EXPECT_EQ(Norvo::Test::namesIn(root + "/real"), std::set<std::string>{"up.png"});
    }
}

// The file a drawing replaces keeps its owner where this process may give
// it: root redrawing another user's file leaves it that user's, with its
// mode, set-group-id bit and all.
TEST_F(PictureFileTest, KeepsTheOwnerOfTheFileItReplaces)
{
    const TestFrame earlier(20, 10, true), drawing(45, 31, false);
    using Norvo::Test::kNobody;
    for (const NewFileKind& kind : kNewFileKinds) {
        SCOPED_TRACE(kind.what);
        const NewFilesOfKind newFiles(kind);
        const std::string path = file(std::string(kind.named ? "named" : "unnamed") + ".png");
        writePicture(earlier.bytes.data(), earlier.width, earlier.height, earlier.rowBytes, path);
        if (::chown(path.c_str(), kNobody, kNobody) != 0)
            GTEST_SKIP() << "no privilege to give a file to another user";
        ASSERT_EQ(::chmod(path.c_str(), 02664), 0);
        writePicture(drawing.bytes.data(), drawing.width, drawing.height, drawing.rowBytes, path);
        struct stat status{};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, kNobody);
        EXPECT_EQ(status.st_gid, kNobody);
        EXPECT_EQ(status.st_mode & 07777, 02664u);
        EXPECT_EQ(readPicture(path).width, drawing.width);
    }
}

// A single file mounted at the drawing's path (as a container's volume is)
// cannot be replaced by a rename: the drawing is written into it instead,
// and nothing is left beside it.
TEST_F(PictureFileTest, WritesIntoAFileMountedAtItsPath)
{
    const TestFrame earlier(20, 10, true), drawing(45, 31, false);
    for (const NewFileKind& kind : kNewFileKinds) {
        for (const char* name : {"d.png", "d.jpg", "d.bmp"}) {
            SCOPED_TRACE(std::string(kind.what) + ", " + name);
            const NewFilesOfKind newFiles(kind);
            const QTemporaryDir volume, folder;
            const std::string source = volume.filePath(name).toStdString();
            const std::string path = folder.filePath(name).toStdString();
            writePicture(earlier.bytes.data(), earlier.width, earlier.height, earlier.rowBytes, source);
            Norvo::Test::writeFile(path, "");
            const Norvo::Test::BoundFile bound(source, path);
            if (!bound.mounted())
                GTEST_SKIP() << "no privilege to mount a file";
            writePicture(drawing.bytes.data(), drawing.width, drawing.height, drawing.rowBytes, path);
            EXPECT_EQ(readPicture(path).width, drawing.width);
            EXPECT_EQ(readPicture(source).width, drawing.width) << "not written into the mounted file";
            EXPECT_EQ(Norvo::Test::namesIn(folder.path().toStdString()), std::set<std::string>{name});
            EXPECT_EQ(Norvo::Test::namesIn(volume.path().toStdString()), std::set<std::string>{name});
        }
    }
}

TEST_F(PictureFileTest, WhatKeepsADrawingFromBeingWrittenIsToldBeforehand)
{
    std::ofstream(file("old.png")) << "an earlier drawing";
    std::filesystem::create_directory(file("drawings"));
    ASSERT_EQ(::mkfifo(file("pipe.png").c_str(), 0600), 0);
    std::filesystem::create_symlink("drawings/missing.png", file("to-missing.png"));
    std::filesystem::create_symlink("no/such/missing.png", file("to-missing-folder.png"));
    const struct {
        std::string path;
        std::string why;
    } cases[] = {
        {file("new.png"), ""},
        {file("new.JPG"), ""},
        {file("old.png"), ""},
        {file("drawings"), "it is a folder"},
        {file("pipe.png"), "it is not a regular file"},
        {file("drawing"), "name it with the type of picture to write, such as .png"},
        {file("drawings.d/drawing"), "name it with the type of picture to write, such as .png"},
        {file("drawing.txt"), "pictures of type \"txt\" cannot be written"},
        {file("no/such/folder/d.png"), "the folder " + file("no/such/folder") + ": No such file or directory"},
        {file(std::string(251, 'n') + ".png"), ""},
        {file("to-missing.png"), ""},
        {file("to-missing-folder.png"), "the folder " + file("no/such") + ": No such file or directory"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(whyNotWritable(c.path), c.why) << c.path;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt finds its picture plug-ins (JPEG) through the application object.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
