// The test host as a user runs it: a real process that starts the filter
// application from its bundle and draws a picture.

#include "platform/process.h"

#include "tools/pictures/argb_frame.h"
#include "tests/support/as_user.h"
#include "tests/support/full_disk_drawing.h"
#include "tests/support/host_program_cases.h"
#include "tests/support/host_process.h"
#include "tests/support/one_bit_picture.h"
#include "tests/support/proc_stat.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <thread>

using namespace Norvo;
using namespace std::chrono_literals;
using Norvo::Test::waitForText;
using Norvo::Test::waitUnused;
namespace fs = std::filesystem;

namespace {

int runHost(const std::vector<std::string>& args)
{
    auto host = Platform::ChildProcess::start(LINECAST_HOST, args);
    const auto status = host.wait(120s);
    return status ? *status : -1;
}

// This test's host, started as HostProcess starts a program.
class Host : public Norvo::Test::HostProcess {
public:
    Host(const Norvo::Test::TempDir& dir, const std::vector<std::string>& args, const std::string& limits = "")
        : HostProcess(dir, LINECAST_HOST, args, limits)
    {
    }
};

// A picture that takes a good while to draw with the most strokes (made
// once; uncompressed, so it is quickly written and read).
const std::string& slowPicture()
{
    static Norvo::Test::TempDir dir;
    static const std::string path = [] {
        const std::string file = dir.file("large.bmp");
        Norvo::Pictures::imageFromArgb(Norvo::Pictures::loadArgbFrame(LINECAST_SAMPLE_PICTURE, 1500, 1000))
            .save(QString::fromStdString(file));
        return file;
    }();
    return path;
}

// The host's arguments that draw the slow picture into `output`.
std::vector<std::string> slowDrawing(std::vector<std::string> args, const std::string& output)
{
    args.insert(args.end(), {"--set", "10=100", "--set", "19=100", slowPicture(), output});
    return args;
}

// The connection folder of the test, set as the hosts' temporary folder.
std::string connectionFolder(const Norvo::Test::TempDir& dir)
{
    const std::string rpc = dir.file("rpc");
    fs::create_directory(rpc);
    ::setenv("NORVO_RPC_DIR", rpc.c_str(), 1);
    return rpc;
}

} // namespace

TEST(TestHost, DrawsTheSamplePictureInPencil)
{
    Norvo::Test::TempDir dir;
    const std::string out = dir.file("drawing.png");
    ASSERT_EQ(runHost({"--log", dir.file("bridge.log"), "--preset", "NORVO Charcoal [B&W]",
                       LINECAST_SAMPLE_PICTURE, out}), 0);
    const Norvo::Pictures::ArgbFrame source = Norvo::Pictures::loadArgbFrame(LINECAST_SAMPLE_PICTURE);
    const Norvo::Pictures::ArgbFrame drawn = Norvo::Pictures::loadArgbFrame(out);
    ASSERT_EQ(drawn.width, source.width);
    ASSERT_EQ(drawn.height, source.height);
    std::size_t changed = 0;
    for (std::size_t i = 0; i < drawn.pixels.size(); i += 4) {
        ASSERT_EQ(drawn.pixels[i], source.pixels[i]) << "alpha of pixel " << i / 4;
        // A black-and-white look: every pixel is a grey.
        ASSERT_EQ(drawn.pixels[i + 1], drawn.pixels[i + 2]) << "pixel " << i / 4;
        ASSERT_EQ(drawn.pixels[i + 2], drawn.pixels[i + 3]) << "pixel " << i / 4;
        changed += drawn.pixels[i + 1] != source.pixels[i + 1];
    }
    EXPECT_GT(changed, drawn.pixels.size() / 8) << "the photograph came back";
    // Nothing of the connection is left behind.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().rfind("norvo-", 0), std::string::npos) << e.path();
}

TEST(TestHost, RefusesWhatItCannotUse)
{
    Norvo::Test::TempDir dir;
    const std::string rpc = connectionFolder(dir);
    ::setenv("NORVO_RPC_LOG", "1", 1);
    // Pictures the bridge cannot carry, or that need more memory than the
    // host may have; one bit per pixel keeps them small until converted.
    const std::string huge = dir.file("huge.png");
    const std::string tall = dir.file("tall.png");
    ASSERT_TRUE(Norvo::Test::saveOneBitPicture(huge, 7000, 6000));
    ASSERT_TRUE(Norvo::Test::saveOneBitPicture(tall, 6000, 6000));
    const std::string sample = LINECAST_SAMPLE_PICTURE;
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string message; // on standard error after "linecast-host: "
        std::string limits = "";
    };
    // A link another user planted in a folder that is sticky and writable by
    // all (as /tmp), to a drawing of this user's.
    const std::string planted = Norvo::Test::plantedLink(dir.file("sticky"), dir.file("b.png"));
    std::vector<Case> cases = {
        {"no arguments", {}, 2, "give one picture to draw and one file to write the drawing to\n"},
        {"unknown option", {"--colour", sample, dir.file("a.png")}, 2, "unknown option --colour\n"},
        {"non-numeric id", {"--set", "radius=3", sample, dir.file("a.png")}, 2,
         "--set radius=3: give a parameter's number, \"=\" and its value\n"},
        {"non-numeric value", {"--set", "3=big", sample, dir.file("a.png")}, 2,
         "--set 3=big: the value is neither a number nor true or false\n"},
        {"no time", {"--time-limit", "soon", sample, dir.file("a.png")}, 2,
         "--time-limit soon: give a number of seconds from 0.001 to 9.22337e+09\n"},
        {"less than a millisecond", {"--time-limit", "0.0004", sample, dir.file("a.png")}, 2,
         "--time-limit 0.0004: give a number of seconds from 0.001 to 9.22337e+09\n"},
        {"more time than the clock holds", {"--time-limit", "1e16", sample, dir.file("a.png")}, 2,
         "--time-limit 1e16: give a number of seconds from 0.001 to 9.22337e+09\n"},
        {"unreadable picture", {dir.file("missing.png"), dir.file("b.png")}, 1,
         "cannot read the picture " + dir.file("missing.png") + "\n"},
        {"unknown preset", {"--preset", "No Such Look", sample, dir.file("c.png")}, 1,
         "no preset named \"No Such Look\"\n"},
        {"unknown parameter", {"--set", "99=5", sample, dir.file("c.png")}, 1, "there is no parameter 99 to set\n"},
        {"a group is no parameter", {"--set", "1=5", sample, dir.file("c.png")}, 1, "there is no parameter 1 to set\n"},
        {"checkbox given a number", {"--set", "6=5", sample, dir.file("c.png")}, 1,
         "parameter 6 is a checkbox: give true or false\n"},
        {"slider given true", {"--set", "10=true", sample, dir.file("c.png")}, 1,
         "parameter 10 takes a number, not true\n"},
        {"unwritable drawing", {sample, dir.file("no/such/folder/d.png")}, 1,
         "cannot write the drawing to " + dir.file("no/such/folder/d.png") + ": the folder " +
             dir.file("no/such/folder") + ": No such file or directory\n"},
        {"drawing of no picture type", {sample, dir.file("d.txt")}, 1,
         "cannot write the drawing to " + dir.file("d.txt") + ": pictures of type \"txt\" cannot be written\n"},
        {"drawing onto a folder", {sample, dir.path().string()}, 1,
         "cannot write the drawing to " + dir.path().string() + ": it is a folder\n"},
        // (150568576 bytes of slot - 40 of header) / 4 bytes a pixel
        {"picture too large for the bridge", {huge, dir.file("e.png")}, 1,
         "the picture is larger than the bridge can carry: 7000×6000, at most 37642134 pixels\n"},
        {"no memory to convert the picture", {tall, dir.file("f.png")}, 1,
         "not enough memory to read the picture " + tall + "\n", "ulimit -d 65536"},
    };
    if (!planted.empty())
        cases.push_back({"a link another user planted", {sample, planted}, 1,
                         "cannot write the drawing to " + planted + ": Permission denied\n"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string log = dir.file("bridge.log");
        fs::remove(log);
        std::vector<std::string> args = {"--log", log};
        if (!c.args.empty())
            args.insert(args.end(), c.args.begin(), c.args.end());
        else
            args.clear();
        Host host(dir, args, c.limits);
        EXPECT_EQ(host.wait(), c.status);
        // The host's own line; the filter application, which starts while
        // the picture is decoded, may have written its own before it (under
        // the memory limit it cannot open its log).
        const std::string errors = host.errors();
        const auto own = errors.find("linecast-host: ");
        ASSERT_NE(own, std::string::npos) << errors;
        EXPECT_EQ(errors.substr(own, errors.find('\n', own) + 1 - own), "linecast-host: " + c.message);
        EXPECT_FALSE(fs::exists(dir.file("b.png")));
        // Refused before anything was drawn, and nothing left behind.
        EXPECT_EQ(Norvo::Test::readFile(log).find("M2S_Render"), std::string::npos);
        EXPECT_TRUE(fs::is_empty(rpc));
    }
    ::unsetenv("NORVO_RPC_LOG");
}

// SIGINT (a user's Ctrl-C) and SIGTERM end the host while it waits for a
// drawing that never comes (the filter application is stopped): the host
// ends its filter application and removes the connection's files.
TEST(TestHost, EndsCleanlyOnInterruptAndTermination)
{
    Norvo::Test::TempDir dir;
    const std::string rpc = connectionFolder(dir);
    ::setenv("NORVO_RPC_LOG", "1", 1);
    for (const int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        const std::string log = dir.file("bridge-" + std::to_string(sig) + ".log");
        Host host(dir, slowDrawing({"--log", log}, dir.file("never.png")));
        ASSERT_TRUE(waitForText(log, "send_message_sync() : type = 5 [M2S_Render]")) << "no render sent";
        const auto children = Norvo::Test::childrenOf(host.pid());
        ASSERT_EQ(children.size(), 1u);
        ASSERT_TRUE(Norvo::Test::stopProcess(children[0]));
        host.signal(sig);
        EXPECT_EQ(host.wait(30s), 128 + sig);
        EXPECT_EQ(host.errors(), std::string("linecast-host: ") + (sig == SIGINT ? "interrupted" : "terminated") + "\n");
        EXPECT_TRUE(waitUnused(rpc, 10s)) << "the filter application still runs";
        EXPECT_TRUE(fs::is_empty(rpc)) << "files left behind";
        EXPECT_FALSE(fs::exists(dir.file("never.png")));
    }
    ::unsetenv("NORVO_RPC_LOG");
}

// A render time limit gives up a drawing that takes longer, as cleanly; no
// log was asked for, so nothing about a log appears.
TEST(TestHost, GivesUpADrawingThatTakesLongerThanItsTimeLimit)
{
    Norvo::Test::TempDir dir;
    const std::string rpc = connectionFolder(dir);
    Host host(dir, slowDrawing({"--time-limit", "0.001"}, dir.file("never.png")));
    EXPECT_EQ(host.wait(), 1);
    EXPECT_EQ(host.errors(), "linecast-host: the drawing took longer than 0.001 s; given up\n");
    EXPECT_TRUE(waitUnused(rpc, 10s)) << "the filter application still runs";
    EXPECT_TRUE(fs::is_empty(rpc)) << "files left behind";
}

// A host killed while its picture is drawn cleans nothing up. Its filter
// application stops drawing and ends at once, and the next connection
// removes the killed host's files.
TEST(TestHost, KilledHostLeavesNothingOnceTheNextConnectionStarts)
{
    Norvo::Test::TempDir dir;
    const std::string rpc = connectionFolder(dir);
    ::setenv("NORVO_RPC_LOG", "1", 1);
    const std::string log = dir.file("bridge.log");
    Host host(dir, slowDrawing({"--log", log}, dir.file("never.png")));
    ASSERT_TRUE(waitForText(log, "send_message_sync() : type = 5 [M2S_Render]")) << "no render sent";
    ::unsetenv("NORVO_RPC_LOG");
    ASSERT_TRUE(waitForText(log, "[S]: M2S_Render")) << "the application took no render";
    ASSERT_EQ(Norvo::Test::childrenOf(host.pid()).size(), 1u);
    host.signal(SIGKILL);
    EXPECT_EQ(host.wait(10s), 128 + SIGKILL);
    EXPECT_TRUE(waitUnused(rpc, 2s)) << "the filter application drew on after its host was gone";
    ASSERT_EQ(std::distance(fs::directory_iterator(rpc), fs::directory_iterator()), 1) << "the killed host's folder";

    EXPECT_EQ(runHost({LINECAST_SAMPLE_PICTURE, dir.file("next.png")}), 0);
    EXPECT_TRUE(fs::exists(dir.file("next.png")));
    EXPECT_TRUE(fs::is_empty(rpc)) << "files left behind";
}

// A drawing to the file standard output is, opened anew or to append to, is
// a whole picture there: the host says where it went on standard error.
TEST(TestHost, WritesAWholeDrawingWhereStandardOutputGoes)
{
    Norvo::Test::TempDir dir;
    const Norvo::Test::TestHost host{
        "linecast-host", connectionFolder(dir),
        [&dir](const std::string& picture, const std::string& drawing, const std::string& limits) {
            return Norvo::Test::HostProcess(dir, LINECAST_HOST, {picture, drawing}, limits);
        }};
    Norvo::Test::expectAWholeDrawingWhereStandardOutputGoes(dir, host, LINECAST_SAMPLE_PICTURE);
}

// A drawing that finds no room fails with the system's reason, in its folder
// and mounted at its path (where it is written over in place), and leaves
// the earlier drawing as it was.
TEST(TestHost, SaysWhyTheDrawingCannotBeWrittenOnAFullDisk)
{
    Norvo::Test::TempDir dir;
    const std::string rpc = connectionFolder(dir);
    const Norvo::Test::FullDiskDrawing disk(dir, LINECAST_SAMPLE_PICTURE);
    if (!disk.mounted())
        GTEST_SKIP() << "no privilege to mount a small folder";
    for (const std::string& drawing : {disk.drawing(), disk.mountedDrawing()}) {
        if (drawing.empty())
            GTEST_SKIP() << "no privilege to mount a file";
        SCOPED_TRACE(drawing);
        Host host(dir, {disk.picture(), drawing});
        EXPECT_EQ(host.wait(), 1);
        EXPECT_EQ(host.errors(),
                  "linecast-host: cannot write the drawing to " + drawing + ": No space left on device\n");
        EXPECT_TRUE(disk.keptAsItWas());
        EXPECT_TRUE(waitUnused(rpc, 10s)) << "the filter application still runs";
        EXPECT_TRUE(fs::is_empty(rpc)) << "files left behind";
    }
}
