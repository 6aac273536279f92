// The harness program: a whole session played as each host, its switches,
// drawing a picture file, and the plug-in's log numbering as it shows in a
// real process.

#include "tests/plugins/ae/fake_fixture.h"
#include "tools/pictures/argb_frame.h"
#include "tools/pictures/picture_file.h"
#include "tests/support/count_of.h"
#include "tests/support/host_process.h"
#include "tests/support/host_program_cases.h"
#include "tests/support/one_bit_picture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

using namespace Norvo::Test;
using namespace std::chrono_literals;
using Norvo::Pictures::ArgbFrame;
using Norvo::Test::AE::FakePlugin;
using Norvo::Pictures::loadArgbFrame;
namespace fs = std::filesystem;

namespace {

// status stays -1 when popen fails or the harness does not exit normally.
struct HarnessRun {
    int status = -1;
    std::string output; // standard output and error
};

HarnessRun harness(const std::string& arguments)
{
    HarnessRun run;
    // The arguments pass through the shell as given, so callers quote any argument with spaces;
    // 2>&1 merges standard error into the captured output.
    FILE* pipe = ::popen((std::string(LINECAST_AE_HARNESS) + " " + arguments + " 2>&1").c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, n);
    const int status = ::pclose(pipe);
    // Only a normal exit gives a status; a death by signal leaves -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The harness's runs of one test, as processes: its connection folder and
// the folder of the stand-in filter application.
class AeHarnessProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets fresh connection and fake folders, which the environment variables point
        // the harness and the fake application at. setenv overwrites any earlier value.
        fs::create_directory(rpc());
        fs::create_directory(fake());
        ::setenv("NORVO_RPC_DIR", rpc().c_str(), 1);
        ::setenv("AE_FAKE_DIR", fake().c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("NORVO_RPC_DIR");
        ::unsetenv("AE_FAKE_DIR");
    }

    std::string rpc() const { return dir_.file("rpc"); }
    std::string fake() const { return dir_.file("fake"); }
    HostProcess start(const std::vector<std::string>& args, const std::string& limits = "")
    {
        // --temp-home always comes first, ahead of the caller's arguments.
        std::vector<std::string> all = {"--temp-home"};
        all.insert(all.end(), args.begin(), args.end());
        return HostProcess(dir_, LINECAST_AE_HARNESS, all, limits);
    }
    static std::vector<std::string> ownLines(const std::string& errors)
    {
        return Norvo::Test::ownLines(errors, "ae-harness");
    }
    // This host with the stand-in plug-in, for the cases both hosts share.
    TestHost testHost()
    {
        return {"ae-harness", rpc(),
                [this](const std::string& picture, const std::string& drawing, const std::string& limits) {
                    // The shared host-program cases call back here with a picture, a drawing path
                    // and limits; each run uses the fake bundle.
                    return start({"--bundle", LINECAST_AE_FAKE_BUNDLE, picture, drawing}, limits);
                }};
    }
    // Whether the stand-in has received a frame.
    bool frameReceived() const
    {
        const fs::path requests = fs::path(fake()) / "requests";
        // Until the fake application has recorded any request, the requests folder may not exist,
        // which counts as no frame.
        if (fs::exists(requests))
            for (const auto& e : fs::directory_iterator(requests))
                if (e.path().filename().string().find("-5") != std::string::npos)
                    return true;
        return false;
    }

    TempDir dir_;
};

} // namespace

TEST(AeHarness, PlaysAWholeSessionAsEachHost)
{
    for (const char* host : {"--host FXTC", "--host PrMr", "--host FXTC --no-global-data-back",
                             "--host FXTC --version 12.0", "--host 1"}) {
        // Every host goes through a whole session on three threads at 96 × 64, with leak checking;
        // "--host 1" is an unknown host.
        const HarnessRun run = harness(std::string(host) + " --play --leak-check --temp-home --threads 3 --size 96x64");
        EXPECT_EQ(run.status, 0) << host << "\n" << run.output;
        EXPECT_EQ(run.output.find("FAIL"), std::string::npos) << host;
        for (const char* step : {"ok   global setup", "ok   render 2", "ok   user edit", "ok   about",
                                 "ok   global setdown", "ok   leak check"})
            EXPECT_NE(run.output.find(step), std::string::npos) << host << ": " << step;
    }
}

TEST(AeHarness, FailingSuiteFailsItsStep)
{
    // Removing the ANSI suite makes the about step fail with 516 (PF_Err_BAD_CALLBACK_PARAM), and
    // the harness exits with 1.
    const HarnessRun run = harness("--fail-suite \"PF ANSI Suite\" --play --temp-home --threads 1 --size 32x32");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("FAIL about: error 516"), std::string::npos) << run.output;
}

TEST(AeHarness, DrawsAPictureFile)
{
    TempDir dir;
    const std::string out = dir.file("drawn.png");
    const HarnessRun run = harness("--temp-home " + std::string(LINECAST_SAMPLE_PICTURE) + " " + out);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Artistic drawing (After Effects plug-in) written to " + out), std::string::npos)
        << run.output;
    const ArgbFrame source = loadArgbFrame(LINECAST_SAMPLE_PICTURE);
    const ArgbFrame drawn = loadArgbFrame(out);
    EXPECT_EQ(drawn.width, source.width);
    EXPECT_EQ(drawn.height, source.height);
    // The drawing keeps the picture's size but not its pixels.
    EXPECT_NE(drawn.pixels, source.pixels);

    // No arguments exit with 2; an unknown preset exits with 1.
    EXPECT_EQ(harness("").status, 2);
    EXPECT_EQ(harness("--temp-home --preset \"No Such Preset\" " + std::string(LINECAST_SAMPLE_PICTURE) + " " + out)
                  .status,
              1);
}

// The harness with the stand-in application, which records every request.
TEST_F(FakePlugin, HarnessSendsTheFramesSizeWithAUserChange)
{
    describe(R"(param
{
    id 31
    type combobox
    values "Custom|Default|Sketch"
    def 2
    value 2
    supervise true
}
)");
    Norvo::Pictures::ArgbFrame picture;
    picture.width = 720;
    picture.height = 40;
    // A white 720 × 40 picture, 4 bytes a pixel.
    picture.pixels.assign(std::size_t(picture.width) * picture.height * 4, 255);
    const std::string in = (rpc() / "in.png").string(), out = (rpc() / "out.png").string();
    Norvo::Pictures::writePicture(picture, in);
    const std::string bundle = "--bundle " + std::string(LINECAST_AE_FAKE_BUNDLE) + " ";
    struct Case {
        std::string arguments;
        int width, height;
    };
    // Drawing a picture must send the picture's size with the change; a session must send the
    // --size it was given.
    const Case cases[] = {
        {bundle + "--preset Sketch " + in + " " + out, 720, 40},
        {bundle + "--play --threads 1 --size 96x64", 96, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // Clearing the records makes requests() see only this run.
        fs::remove_all(fake() / "requests");
        const HarnessRun run = harness(c.arguments);
        const auto sent = requests(Norvo::VRPC::M2S_ParamChanged);
        ASSERT_EQ(sent.size(), 1u) << run.output;
        const auto request = Norvo::VRPC::parseParamChanged(sent[0].data);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->id, 31);
        EXPECT_EQ(request->width, c.width);
        EXPECT_EQ(request->height, c.height);
    }
}

TEST(AeHarness, LogFilesAreNumberedAndRotated)
{
    std::vector<std::string> sixty;
    for (int n = 1; n <= 30; ++n) {
        sixty.push_back("Norvo_" + std::to_string(n) + ".log");
        sixty.push_back("NorvoRPC_" + std::to_string(n) + ".log");
    }
    const std::vector<std::string> others = {"notes.txt", "Norvo_.log", "NorvoRPC_x.log", "Norvo_3.log.old"};
    std::vector<std::string> sixtyAndOthers = sixty;
    sixtyAndOthers.insert(sixtyAndOthers.end(), others.begin(), others.end());
    // The eleven lowest entries, by number and then by name.
    std::set<std::string> removed = {"NorvoRPC_6.log"};
    for (int n = 1; n <= 5; ++n)
        removed.insert({"Norvo_" + std::to_string(n) + ".log", "NorvoRPC_" + std::to_string(n) + ".log"});

    struct Case {
        const char* what;
        std::vector<std::string> files;
        long number;
        std::set<std::string> removed;
    };
    // The number is the highest counted one plus 1: 7 gives 8 and 30 gives 31. Norvo_3.txt counts,
    // so the fourth case gives 4, while Norvo_9.log.old, with more than four characters after the
    // number, does not count and is not removed.
    const Case cases[] = {
        {"an empty folder", {}, 1, {}},
        {"a pair numbered 7", {"Norvo_7.log", "NorvoRPC_7.log"}, 8, {}},
        {"sixty numbered files and four others", sixtyAndOthers, 31, removed},
        {"any four characters after the number", {"Norvo_3.txt", "Norvo_9.log.old"}, 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir home;
        const fs::path logs = home.path() / ".local/state/NORVO/Logs";
        fs::create_directories(logs);
        for (const auto& name : c.files)
            writeFile((logs / name).string(), "old\n");

        const HarnessRun run = harness("--bundle " + std::string(LINECAST_AE_FAKE_BUNDLE) + " --home " +
                                home.path().string() + " --play --threads 1 --size 16x16");
        std::smatch m;
        // The regex captures the log folder and the number, which may be negative.
        ASSERT_TRUE(std::regex_search(run.output, m, std::regex("Thunk log: (.*)/NorvoRPC_(-?[0-9]+)\\.log\n")))
            << run.output;
        EXPECT_EQ(m[1].str(), logs.string());
        EXPECT_EQ(std::stol(m[2].str()), c.number);
        EXPECT_NE(run.output.find("AppLog: " + logs.string() + "/Norvo_" + std::to_string(c.number) + ".log\n"),
                  std::string::npos);
        for (const auto& name : c.files)
            EXPECT_EQ(fs::exists(logs / name), c.removed.count(name) == 0) << name;
    }
}

TEST(AeHarness, ModuleExportsOnlyTheEntryPoint)
{
    const std::string module = std::string(LINECAST_AE_BUNDLE) + "/Contents/Linux-x86-64/LinecastArtistic.so";
    // nm lists only defined dynamic symbols, one per line with the name first in POSIX format.
    FILE* pipe = ::popen(("nm -D --defined-only --format=posix '" + module + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> exported;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string symbol = line;
        exported.push_back(symbol.substr(0, symbol.find(' ')));
    }
    // A zero status means nm itself succeeded, so an empty list is not mistaken for success.
    ASSERT_EQ(::pclose(pipe), 0);
    EXPECT_EQ(exported, std::vector<std::string>{"EntryPointFunc"});
}

TEST_F(AeHarnessProgram, RefusesWhatItCannotUseBeforeDrawing)
{
    const std::string huge = dir_.file("huge.png");
    const std::string large = dir_.file("large.png");
    const std::string hugeJpeg = dir_.file("huge.jpg");
    // 7000 × 6000 = 42 million pixels, more than the 37642134 the bridge carries; 6000 × 6000 = 36
    // million fits.
    ASSERT_TRUE(saveOneBitPicture(huge, 7000, 6000));
    ASSERT_TRUE(saveOneBitPicture(hugeJpeg, 7000, 6000));
    ASSERT_TRUE(saveOneBitPicture(large, 6000, 6000));
    const std::string pipe = dir_.file("pipe.png");
    // A FIFO to write the drawing into; opening it would block until a reader comes.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string sample = LINECAST_SAMPLE_PICTURE;
    const std::string out = dir_.file("out.png");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string message; // the harness's first line, after "ae-harness: "
        // Shell limits for the harness's process, such as ulimit -v.
        std::string limits = "";
    };
    const Case cases[] = {
        {"no time", {"--time-limit", "soon", sample, out}, 2,
         "--time-limit soon: give a number of seconds from 0.001 to 9.22337e+09"},
        // Below a millisecond, or beyond what the clock holds, a limit would
        // stop the harness at once.
        {"less than a millisecond", {"--time-limit", "0.0004", sample, out}, 2,
         "--time-limit 0.0004: give a number of seconds from 0.001 to 9.22337e+09"},
        {"more time than the clock holds", {"--time-limit", "1e16", sample, out}, 2,
         "--time-limit 1e16: give a number of seconds from 0.001 to 9.22337e+09"},
        {"a device", {"/dev/zero", out}, 1, "cannot read the picture /dev/zero: it is not a regular file"},
        // (150568576 bytes of slot - 40 of header) / 4 bytes a pixel
        {"a picture the bridge cannot carry", {huge, out}, 1,
         "the picture is larger than the bridge can carry: 7000×6000, at most 37642134 pixels"},
        // Its head is read, not its pixels: they would not fit in the
        // memory this host is given.
        {"a JPEG the bridge cannot carry", {hugeJpeg, out}, 1,
         "the picture is larger than the bridge can carry: 7000×6000, at most 37642134 pixels", "ulimit -v 150000"},
        {"a drawing that cannot be written", {sample, dir_.file("d.txt")}, 1,
         "cannot write the drawing to " + dir_.file("d.txt") + ": pictures of type \"txt\" cannot be written"},
        // Opened, it would wait for a reader.
        {"a pipe to write the drawing to", {sample, pipe}, 1,
         "cannot write the drawing to " + pipe + ": it is not a regular file"},
        // The host's two frames of 36 million pixels do not fit beside the
        // picture in this host's address space.
        {"a picture that fits the bridge but not the memory", {large, out}, 1,
         "not enough memory for the frames of a 6000×6000 picture", "ulimit -v 350000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"--bundle", LINECAST_AE_FAKE_BUNDLE};
        args.insert(args.end(), c.args.begin(), c.args.end());
        HostProcess host = start(args, c.limits);
        EXPECT_EQ(host.wait(), c.status);
        const auto lines = ownLines(host.errors());
        ASSERT_FALSE(lines.empty()) << host.errors();
        EXPECT_EQ(lines.front(), "ae-harness: " + c.message) << host.errors();
        EXPECT_FALSE(fs::exists(out));
        // Nothing may remain in the connection folder within 10 seconds.
        EXPECT_EQ(leftBehind(rpc(), 10s), "");
    }
}

TEST_F(AeHarnessProgram, SaysWhenTheConnectionsFilesFindNoRoom)
{
    const SmallFolder small(dir_, 100);
    // Mounting the small folder needs privilege; without it the test is skipped rather than
    // failed.
    if (!small.mounted())
        GTEST_SKIP() << "no privilege to mount a small folder";
    ::setenv("NORVO_RPC_DIR", small.path().c_str(), 1);
    HostProcess host =
        start({"--bundle", LINECAST_AE_FAKE_BUNDLE, LINECAST_SAMPLE_PICTURE, dir_.file("out.png")});
    EXPECT_EQ(host.wait(), 1);
    EXPECT_EQ(ownLines(host.errors()),
              std::vector<std::string>{"ae-harness: the plug-in did not start: no space left for the connection's "
                                       "files in " + small.path() + "/ (they take 301 MB)"})
        << host.errors();
    // The failed start leaves no files in the small folder.
    EXPECT_TRUE(fs::is_empty(small.path()));
}

// Why the plug-in failed is said once, in its words.
TEST_F(AeHarnessProgram, SaysOnceWhyAFrameWasNotDrawn)
{
    writeFile((fs::path(fake()) / "render").string(), "die");
    const std::string out = dir_.file("out.png");
    HostProcess host = start({"--bundle", LINECAST_AE_FAKE_BUNDLE, LINECAST_SAMPLE_PICTURE, out});
    EXPECT_EQ(host.wait(), 1);
    EXPECT_EQ(ownLines(host.errors()), std::vector<std::string>{"ae-harness: the frame was not drawn: the filter "
                                                                "application ended unexpectedly"})
        << host.errors();
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(leftBehind(rpc(), 10s), "");
}

// A connection folder that cannot be made is said once, by the harness, in
// the plug-in's words.
TEST_F(AeHarnessProgram, SaysOnceWhyItsConnectionCannotBeMade)
{
    ::setenv("NORVO_RPC_DIR", "/nonexistent/", 1);
    HostProcess host = start({"--bundle", LINECAST_AE_FAKE_BUNDLE, LINECAST_SAMPLE_PICTURE, dir_.file("out.png")});
    EXPECT_EQ(host.wait(), 1);
    const std::string why = "cannot make a folder for the connection in \"/nonexistent/\": No such file or directory";
    EXPECT_EQ(ownLines(host.errors()), std::vector<std::string>{"ae-harness: the plug-in did not start: " + why})
        << host.errors();
    // The reason appears once in all of standard error, not repeated by the plug-in.
    EXPECT_EQ(countOf(host.errors(), why), 1) << host.errors();
    EXPECT_FALSE(fs::exists(dir_.file("out.png")));
}

TEST_F(AeHarnessProgram, DrawsAJpegWithAllItsRowsAndSaysOnceWhyNot)
{
    expectJpegsJudgedByTheirRows(dir_, testHost(), LINECAST_SAMPLE_PICTURE);
}

TEST_F(AeHarnessProgram, WritesTheDrawingWhereARenameAloneWouldNot)
{
    const std::string missing = expectDrawingsWhereARenameAloneWouldNot(dir_, testHost(), LINECAST_SAMPLE_PICTURE);
    // A non-empty result names the paths that could not be set up; the test is then skipped, not
    // failed.
    if (!missing.empty())
        GTEST_SKIP() << missing << "those paths were not tried";
}

TEST_F(AeHarnessProgram, KeepsTheEarlierDrawingOnAFullDisk)
{
    if (const std::string missing = expectTheEarlierDrawingKeptOnAFullDisk(dir_, testHost(), LINECAST_SAMPLE_PICTURE);
        !missing.empty())
        GTEST_SKIP() << missing;
}

TEST_F(AeHarnessProgram, WritesAWholeDrawingWhereStandardOutputGoes)
{
    expectAWholeDrawingWhereStandardOutputGoes(dir_, testHost(), LINECAST_SAMPLE_PICTURE);
}

TEST_F(AeHarnessProgram, RefusesLinksAsTheSystemRefusesThem)
{
    if (const std::string missing = expectLinksRefusedAsTheSystemRefusesThem(dir_, testHost(), LINECAST_SAMPLE_PICTURE);
        !missing.empty())
        GTEST_SKIP() << missing;
}

// Stopped at any point, the harness ends its plug-in's filter application
// and the connection's files go, and it says why in one line of its own.
TEST_F(AeHarnessProgram, StopsCleanlyWhenInterruptedTerminatedOrOutOfTime)
{
    struct Case {
        const char* what;
        bool stopTheApplication; // stopped (SIGSTOP) as soon as it runs
        int signal;              // sent once a frame waits, or 0
        std::vector<std::string> args;
        int status;
        const char* line;
    };
    const std::string out = dir_.file("never.png");
    const Case cases[] = {
        {"interrupted while a frame waits", false, SIGINT, {LINECAST_SAMPLE_PICTURE, out}, 128 + SIGINT,
         "ae-harness: interrupted"},
        {"terminated while the application starts", true, SIGTERM, {LINECAST_SAMPLE_PICTURE, out},
         128 + SIGTERM, "ae-harness: terminated"},
        {"out of time while frames of a session wait", false, 0,
         {"--time-limit", "3", "--play", "--threads", "2", "--size", "64x48"}, 124,
         "ae-harness: stopped at its time limit of 3 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(fs::path(fake()) / "requests");
        // Each frame is drawn slowly, so frames are still waiting when the signal or the time
        // limit comes.
        writeFile((fs::path(fake()) / "render").string(), "slow 600000");
        std::vector<std::string> args = {"--bundle", LINECAST_AE_FAKE_BUNDLE};
        args.insert(args.end(), c.args.begin(), c.args.end());
        HostProcess host = start(args);
        if (c.stopTheApplication) {
            // The first child of the harness is the filter application; stopping it holds the
            // harness while the application starts.
            const auto application = firstChildOf(host.pid(), 10s);
            ASSERT_TRUE(application);
            ASSERT_TRUE(stopProcess(*application));
        } else {
            // Polls up to 2000 × 5 ms = 10 s for the first frame.
            for (int i = 0; i < 2000 && !frameReceived(); ++i)
                std::this_thread::sleep_for(5ms);
            ASSERT_TRUE(frameReceived()) << "no frame was sent";
        }
        // The length of standard error so far, so that what the harness writes after the signal
        // can be checked alone.
        const std::size_t saidBefore = host.errors().size();
        if (c.signal)
            host.signal(c.signal);
        // A signal gives 128 plus its number; the time limit gives 124.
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
