// The OpenFX test host as a user runs it (the README's job): a real process
// that loads the plug-in's bundle and draws a picture, refuses what it
// cannot use before any plug-in work, and, interrupted, terminated or out of
// time, leaves no process and no connection files behind.

#include "tools/pictures/argb_frame.h"
#include "tools/pictures/picture_file.h"

#include "tests/support/count_of.h"
#include "tests/support/host_process.h"
#include "tests/support/host_program_cases.h"
#include "tests/support/one_bit_picture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

using namespace Norvo::Test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// The host's runs of one test: its connection folder, the picture it draws.
class OfxHostProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directory(rpc());
        ::setenv("NORVO_RPC_DIR", rpc().c_str(), 1);
    }
    void TearDown() override
    {
        for (const char* name : {"NORVO_RPC_DIR", "FAKE_CLASSIC_MODE", "FAKE_CLASSIC_MARK", "FAKE_CLASSIC_RENDERS",
                                 "FAKE_CLASSIC_WORK_MS"})
            ::unsetenv(name);
    }

    std::string rpc() const { return dir_.file("rpc"); }
    HostProcess start(const std::vector<std::string>& args, const std::string& limits = "")
    {
        return HostProcess(dir_, OFX_HOST, args, limits);
    }
    static std::vector<std::string> ownLines(const std::string& errors)
    {
        return Norvo::Test::ownLines(errors, "ofx-host");
    }
    // This host with the stand-in plug-in, for the cases both hosts share.
    TestHost testHost()
    {
        return {"ofx-host", rpc(),
                [this](const std::string& picture, const std::string& drawing, const std::string& limits) {
                    return start({"--bundle", OFX_FAKE_BUNDLE, picture, drawing}, limits);
                }};
    }

    TempDir dir_;
};

TEST_F(OfxHostProgram, DrawsAPictureFile)
{
    const std::string out = dir_.file("drawn.png");
    HostProcess host = start({"--preset", "NORVO Charcoal Drawing [B&W]", LINECAST_SAMPLE_PICTURE, out});
    ASSERT_EQ(host.wait(), 0) << host.errors();
    const auto source = Norvo::Pictures::loadArgbFrame(LINECAST_SAMPLE_PICTURE);
    const auto drawn = Norvo::Pictures::loadArgbFrame(out);
    ASSERT_EQ(drawn.width, source.width);
    ASSERT_EQ(drawn.height, source.height);
    std::size_t changed = 0;
    for (std::size_t i = 0; i < drawn.pixels.size(); i += 4) {
        // A black-and-white look: every pixel is a grey.
        ASSERT_EQ(drawn.pixels[i + 1], drawn.pixels[i + 2]) << "pixel " << i / 4;
        ASSERT_EQ(drawn.pixels[i + 2], drawn.pixels[i + 3]) << "pixel " << i / 4;
        changed += drawn.pixels[i + 1] != source.pixels[i + 1];
    }
    EXPECT_GT(changed, drawn.pixels.size() / 8) << "the photograph came back";
    EXPECT_EQ(leftBehind(rpc(), 10s), "");
}

TEST_F(OfxHostProgram, RefusesWhatItCannotUseBeforeDrawing)
{
    // One bit a pixel keeps these small on disk: one the bridge cannot
    // carry, one it can but this host's memory limit cannot.
    const std::string huge = dir_.file("huge.png");
    const std::string large = dir_.file("large.png");
    const std::string hugeJpeg = dir_.file("huge.jpg");
    ASSERT_TRUE(saveOneBitPicture(huge, 7000, 6000));
    ASSERT_TRUE(saveOneBitPicture(hugeJpeg, 7000, 6000));
    ASSERT_TRUE(saveOneBitPicture(large, 6000, 6000));
    const std::string pipe = dir_.file("pipe.png");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string sample = LINECAST_SAMPLE_PICTURE;
    const std::string jpeg = dir_.file("whole.jpg"), cutJpeg = dir_.file("cut.jpg");
    Norvo::Pictures::writePicture(Norvo::Pictures::readPicture(sample), jpeg);
    const std::string jpegBytes = readFile(jpeg);
    writeFile(cutJpeg, jpegBytes.substr(0, jpegBytes.size() / 2));
    const std::string out = dir_.file("out.png");
    const std::vector<std::string> fake = {"--bundle", OFX_FAKE_BUNDLE};
    const auto withFake = [&](std::vector<std::string> args) {
        args.insert(args.begin(), fake.begin(), fake.end());
        return args;
    };
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string message; // the host's line, after "ofx-host: "
        std::string limits = "";
    };
    const Case cases[] = {
        {"no arguments", {}, 2, "give one picture to draw and one file to write the drawing to"},
        {"a value that is no number", {"--set", "12=abc", sample, out}, 2,
         "--set 12=abc: the value is neither a number nor true or false"},
        {"a value that is not a number", {"--set", "12=nan", sample, out}, 2,
         "--set 12=nan: the value is neither a number nor true or false"},
        {"no parameter number", {"--set", "gain=3", sample, out}, 2,
         "--set gain=3: give a parameter's number, \"=\" and its value"},
        // Below a millisecond, or beyond what the clock holds, a limit would
        // stop the host at once.
        {"no time", {"--time-limit", "0", sample, out}, 2,
         "--time-limit 0: give a number of seconds from 0.001 to 9.22337e+09"},
        {"less than a millisecond", {"--time-limit", "0.0004", sample, out}, 2,
         "--time-limit 0.0004: give a number of seconds from 0.001 to 9.22337e+09"},
        {"more time than the clock holds", {"--time-limit", "1e16", sample, out}, 2,
         "--time-limit 1e16: give a number of seconds from 0.001 to 9.22337e+09"},
        {"a device", {"/dev/zero", out}, 1, "cannot read the picture /dev/zero: it is not a regular file"},
        {"a pipe", {pipe, out}, 1, "cannot read the picture " + pipe + ": it is not a regular file"},
        {"no picture", {dir_.file("missing.png"), out}, 1,
         "cannot read the picture " + dir_.file("missing.png") + ": No such file or directory"},
        {"a JPEG cut short", {cutJpeg, out}, 1, "cannot read the picture " + cutJpeg + ": Premature end of JPEG file"},
        // (150568576 bytes of slot - 40 of header) / 4 bytes a pixel
        {"a picture the bridge cannot carry", {huge, out}, 1,
         "the picture is larger than the bridge can carry: 7000×6000, at most 37642134 pixels"},
        // Its head is read, not its pixels: they would not fit in the
        // memory this host is given.
        {"a JPEG the bridge cannot carry", {hugeJpeg, out}, 1,
         "the picture is larger than the bridge can carry: 7000×6000, at most 37642134 pixels", "ulimit -v 150000"},
        {"a drawing that cannot be written", {sample, dir_.file("no/folder/d.png")}, 1,
         "cannot write the drawing to " + dir_.file("no/folder/d.png") + ": the folder " + dir_.file("no/folder") +
             ": No such file or directory"},
        // Opened, it would wait for a reader.
        {"a pipe to write the drawing to", {sample, pipe}, 1,
         "cannot write the drawing to " + pipe + ": it is not a regular file"},
        {"a choice beyond the list", withFake({"--set", "1=4", sample, out}), 1,
         "parameter 1 is a choice of 1 to 3, not 4"},
        {"a choice below the list", withFake({"--set", "1=0", sample, out}), 1,
         "parameter 1 is a choice of 1 to 3, not 0"},
        {"a slider given true", withFake({"--set", "3=true", sample, out}), 1,
         "parameter 3 takes a number from 0 to 200, not true"},
        {"a slider above its range", withFake({"--set", "3=200.5", sample, out}), 1,
         "parameter 3 takes a number from 0 to 200, not 200.5"},
        {"a slider below its range", withFake({"--set", "3=-50", sample, out}), 1,
         "parameter 3 takes a number from 0 to 200, not -50"},
        {"a slider given infinity", withFake({"--set", "3=inf", sample, out}), 1,
         "parameter 3 takes a number from 0 to 200, not inf"},
        {"a slider given minus infinity", withFake({"--set", "3=-inf", sample, out}), 1,
         "parameter 3 takes a number from 0 to 200, not -inf"},
        {"a slider given a number beyond any", withFake({"--set", "3=1e999", sample, out}), 1,
         "parameter 3 takes a number from 0 to 200, not 1e999"},
        {"an angle beyond its range", withFake({"--set", "5=1000", sample, out}), 1,
         "parameter 5 takes a number from -180 to 180, not 1000"},
        {"a checkbox given a number", withFake({"--set", "4=5", sample, out}), 1,
         "parameter 4 is a checkbox: give true or false"},
        {"a group", withFake({"--set", "2=1", sample, out}), 1, "there is no parameter 2 to set"},
        {"no such parameter", withFake({"--set", "99=1", sample, out}), 1, "there is no parameter 99 to set"},
        {"no such preset", withFake({"--preset", "Light", sample, out}), 1, "no preset named \"Light\""},
        // Two frames of floats for 36 million pixels need more than a
        // gigabyte beside the picture.
        {"a picture that fits the bridge but not the memory", withFake({"--depth", "float", large, out}), 1,
         "not enough memory for the frames of a 6000×6000 picture", "ulimit -v 1300000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostProcess host = start(c.args, c.limits);
        EXPECT_EQ(host.wait(), c.status);
        const std::string errors = host.errors();
        const auto lines = ownLines(errors);
        ASSERT_FALSE(lines.empty()) << errors;
        EXPECT_EQ(lines.front(), "ofx-host: " + c.message) << errors;
        EXPECT_FALSE(fs::exists(out));
        EXPECT_EQ(leftBehind(rpc(), 10s), "");
    }
}

TEST_F(OfxHostProgram, SaysWhenTheConnectionsFilesFindNoRoom)
{
    const SmallFolder small(dir_, 100);
    if (!small.mounted())
        GTEST_SKIP() << "no privilege to mount a small folder";
    ::setenv("NORVO_RPC_DIR", small.path().c_str(), 1);
    HostProcess host = start({"--bundle", OFX_FAKE_BUNDLE, LINECAST_SAMPLE_PICTURE, dir_.file("out.png")});
    EXPECT_EQ(host.wait(), 1);
    EXPECT_EQ(ownLines(host.errors()),
              std::vector<std::string>{"ofx-host: the plug-in did not load: no space left for the connection's "
                                       "files in " + small.path() + "/ (they take 301 MB)"})
        << host.errors();
    EXPECT_TRUE(fs::is_empty(small.path()));
}

// The ends of a parameter's range are in it, and so is a number too small
// for a double (it is a zero).
TEST_F(OfxHostProgram, TakesValuesAtTheEndsOfTheirRanges)
{
    const std::vector<std::string> cases[] = {
        {"--set", "3=200", "--set", "5=-180", "--set", "10=0"},
        {"--set", "5=-1e-999", "--set", "3=1e-999"},
    };
    for (const auto& values : cases) {
        SCOPED_TRACE(values[1]);
        const std::string out = dir_.file("drawn.png");
        fs::remove(out);
        std::vector<std::string> args = {"--bundle", OFX_FAKE_BUNDLE};
        args.insert(args.end(), values.begin(), values.end());
        args.insert(args.end(), {LINECAST_SAMPLE_PICTURE, out});
        HostProcess host = start(args);
        EXPECT_EQ(host.wait(), 0) << host.errors();
        EXPECT_TRUE(fs::exists(out));
    }
}

// Why the plug-in failed is said once, in its words.
TEST_F(OfxHostProgram, SaysOnceWhyAFrameWasNotDrawn)
{
    ::setenv("FAKE_CLASSIC_MODE", "die-once", 1);
    ::setenv("FAKE_CLASSIC_MARK", dir_.file("mark").c_str(), 1);
    const std::string out = dir_.file("out.png");
    HostProcess host = start({"--bundle", OFX_FAKE_BUNDLE, LINECAST_SAMPLE_PICTURE, out});
    EXPECT_EQ(host.wait(), 1);
    EXPECT_EQ(ownLines(host.errors()),
              std::vector<std::string>{"ofx-host: the frame was not drawn: the filter application ended unexpectedly"})
        << host.errors();
    EXPECT_EQ(countOf(host.errors(), "ended unexpectedly"), 1) << "the plug-in said it too: " << host.errors();
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(leftBehind(rpc(), 10s), "");
}

TEST_F(OfxHostProgram, DrawsAJpegWithAllItsRowsAndSaysOnceWhyNot)
{
    expectJpegsJudgedByTheirRows(dir_, testHost(), LINECAST_SAMPLE_PICTURE);
}

TEST_F(OfxHostProgram, WritesTheDrawingWhereARenameAloneWouldNot)
{
    const std::string missing = expectDrawingsWhereARenameAloneWouldNot(dir_, testHost(), LINECAST_SAMPLE_PICTURE);
    if (!missing.empty())
        GTEST_SKIP() << missing << "those paths were not tried";
}

TEST_F(OfxHostProgram, KeepsTheEarlierDrawingOnAFullDisk)
{
    if (const std::string missing = expectTheEarlierDrawingKeptOnAFullDisk(dir_, testHost(), LINECAST_SAMPLE_PICTURE);
        !missing.empty())
        GTEST_SKIP() << missing;
}

TEST_F(OfxHostProgram, WritesAWholeDrawingWhereStandardOutputGoes)
{
    expectAWholeDrawingWhereStandardOutputGoes(dir_, testHost(), LINECAST_SAMPLE_PICTURE);
}

TEST_F(OfxHostProgram, RefusesLinksAsTheSystemRefusesThem)
{
    if (const std::string missing = expectLinksRefusedAsTheSystemRefusesThem(dir_, testHost(), LINECAST_SAMPLE_PICTURE);
        !missing.empty())
        GTEST_SKIP() << missing;
}

// Stopped at any point, the host ends its plug-in's filter application and
// removes the connection's files, and says why in one line of its own.
TEST_F(OfxHostProgram, StopsCleanlyWhenInterruptedTerminatedOrOutOfTime)
{
    const std::string renders = dir_.file("renders");
    ::setenv("FAKE_CLASSIC_RENDERS", renders.c_str(), 1);
    enum class Await {
        Frame,                  // a frame is sent
        Application,            // the application runs
        StoppedApplication,     // the application runs; then it is stopped (SIGSTOP)
    };
    struct Case {
        const char* what;
        const char* mode; // of the fake application
        Await await;
        int signal; // sent then, or 0
        std::vector<std::string> options;
        int status;
        const char* line;
    };
    const Case cases[] = {
        // It ignores SIGTERM: killed after the grace.
        {"interrupted while a frame waits", "hang", Await::Frame, SIGINT, {}, 128 + SIGINT, "ofx-host: interrupted"},
        {"terminated while the application starts", "", Await::StoppedApplication, SIGTERM, {}, 128 + SIGTERM,
         "ofx-host: terminated"},
        // The plug-in's load fails: it is not said.
        {"interrupted while the application starts", "hang-at-start", Await::Application, SIGINT, {}, 128 + SIGINT,
         "ofx-host: interrupted"},
        {"out of time while a frame waits", "hang", Await::Frame, 0, {"--time-limit", "3"}, 124,
         "ofx-host: stopped at its time limit of 3 s"},
        {"out of time while the application starts", "hang-at-start", Await::Application, 0, {"--time-limit", "3"},
         124, "ofx-host: stopped at its time limit of 3 s"},
        // The plug-in gives up on an application that stays stopped.
        {"the application stopped while it starts", "", Await::StoppedApplication, 0, {}, 1,
         "ofx-host: the plug-in did not load: The filter application LinecastClassicMain could not be started: "
         "the filter application was stopped during its start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::setenv("FAKE_CLASSIC_MODE", c.mode, 1);
        fs::remove(renders);
        const std::string out = dir_.file("never.png");
        std::vector<std::string> args = {"--bundle", OFX_FAKE_BUNDLE};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {LINECAST_SAMPLE_PICTURE, out});
        HostProcess host = start(args);
        if (c.await == Await::Frame) {
            ASSERT_TRUE(waitForText(renders, "render")) << "no frame was sent";
        } else {
            const auto application = firstChildOf(host.pid(), 10s);
            ASSERT_TRUE(application);
            if (c.await == Await::StoppedApplication) {
                ASSERT_TRUE(stopProcess(*application));
            }
        }
        const std::size_t saidBefore = host.errors().size();
        if (c.signal)
            host.signal(c.signal);
        EXPECT_EQ(host.wait(60s), c.status);
        EXPECT_EQ(ownLines(host.errors()), std::vector<std::string>{c.line}) << host.errors();
        // From the signal on it says nothing else: neither the failures the
        // stop brings about in the plug-in nor the plug-in's own lines.
        if (c.signal) {
            EXPECT_EQ(host.errors().substr(saidBefore), std::string(c.line) + "\n");
        }
        EXPECT_FALSE(fs::exists(out));
        EXPECT_EQ(leftBehind(rpc(), 10s), "");
    }
}

// The whole job paused (host and application stopped together, as a
// shell's job control does) for longer than the plug-in's idle grace of
// 10 s, then continued, goes on as if nothing had happened.
TEST_F(OfxHostProgram, DrawsOnAfterTheWholeJobWasPaused)
{
    const std::string renders = dir_.file("renders");
    ::setenv("FAKE_CLASSIC_RENDERS", renders.c_str(), 1);
    ::setenv("FAKE_CLASSIC_WORK_MS", "3000", 1); // still at work when continued
    const std::string out = dir_.file("drawn.png");
    HostProcess host = start({"--bundle", OFX_FAKE_BUNDLE, LINECAST_SAMPLE_PICTURE, out});
    ASSERT_TRUE(waitForText(renders, "render")) << "no frame was sent";
    const auto application = firstChildOf(host.pid(), 10s);
    ASSERT_TRUE(application);
    std::this_thread::sleep_for(300ms); // the host watches it at work for a while
    ASSERT_TRUE(stopProcess(host.pid()));
    ASSERT_TRUE(stopProcess(*application));
    std::this_thread::sleep_for(12s);
    ::kill(*application, SIGCONT);
    ::kill(host.pid(), SIGCONT);
    EXPECT_EQ(host.wait(60s), 0) << host.errors();
    EXPECT_EQ(ownLines(host.errors()), std::vector<std::string>{}) << host.errors();
    EXPECT_TRUE(fs::exists(out));
    EXPECT_EQ(leftBehind(rpc(), 10s), "");
}

} // namespace
