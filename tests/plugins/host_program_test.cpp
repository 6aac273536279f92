// What the test hosts share as programs, in a process of its own: a host
// that does not give itself back in time after a stop (also while it writes
// its drawing over the earlier one in place), a stop that comes while the
// drawing takes the earlier one's place, and before.

#include "tests/plugins/host_program.h"

#include "bridge/pump.h"
#include "plugins/master/connection_folder.h"

#include "tests/support/bound_file.h"
#include "tests/support/new_file_kinds.h"
#include "tests/support/noise_picture.h"
#include "tests/support/paused_bytes.h"
#include "tests/support/temp_dir.h"
#include "tools/pictures/picture_file.h"
#include "tools/pictures/replace_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include <unistd.h>

using namespace Norvo;
using namespace std::chrono_literals;

// Ended from its watch thread, the host takes its plug-in's connection with
// it (here one whose files its plug-in's own code made, their lock held as
// the plug-in holds it) and says what it was waiting for.
TEST(HostStopDeathTest, AHostThatStaysAwayLeavesNoConnectionBehind)
{
    const Norvo::Test::TempDir rpc;
    ::setenv("NORVO_RPC_DIR", rpc.path().c_str(), 1);
    EXPECT_EXIT(
        {
            Norvo::Test::HostStop stop("host", std::nullopt, 300ms);
            const Master::ConnectionFolder folder = Master::ConnectionFolder::create(rpc.path().string() + "/");
            for (const char* pump : {VRPC::kMasterToSlaveSuffix, VRPC::kSlaveToMasterSuffix})
                Norvo::Test::writeFile(folder.baseName() + pump, "pages of a pump");
            stop.waitingFor("its plug-in to draw the frame");
            ::kill(::getpid(), SIGINT);
            std::this_thread::sleep_for(60s); // never back
        },
        ::testing::ExitedWithCode(128 + SIGINT),
        "^host: interrupted; gave up waiting for its plug-in to draw the frame after 0.3 s\n$");
    EXPECT_TRUE(std::filesystem::is_empty(rpc.path()));
    ::unsetenv("NORVO_RPC_DIR");
}

namespace {

using Norvo::Test::kNewFileKinds;
using Norvo::Test::NewFileKind;

// Waits until a signal sent to this process has been taken by the thread
// that waits for it.
void waitUntilTaken(int sig)
{
    for (;;) {
        sigset_t pending;
        ::sigpending(&pending);
        if (!::sigismember(&pending, sig))
            return;
        std::this_thread::sleep_for(1ms);
    }
}

// A folder with an earlier drawing in it, to draw over.
struct EarlierDrawing {
    Norvo::Test::TempDir dir;
    const std::string path = dir.file("drawn.png");
    std::string before;
    EarlierDrawing()
    {
        Pictures::writePicture(Norvo::Test::noiseFrame(20, 10), path);
        before = Norvo::Test::readFile(path);
    }
    bool keptAsItWas() const
    {
        return Norvo::Test::namesIn(dir.path().string()) == std::set<std::string>{"drawn.png"} &&
               Norvo::Test::readFile(path) == before;
    }
};

const Pictures::ArgbFrame kDrawing = Norvo::Test::noiseFrame(64, 48);

} // namespace

// A stop while the drawing is put in place (synced and renamed) waits for
// it: the drawing is written, and the host ends as if it had not been
// stopped, saying nothing of a stop.
TEST(HostStopDeathTest, AStopWhileTheDrawingTakesItsPlaceWaitsForIt)
{
    const EarlierDrawing earlier;
    EXPECT_EXIT(
        {
            Norvo::Test::HostStop stop("host", std::nullopt);
            bool stoppedMeanwhile = false;
            Pictures::writePicture(kDrawing, earlier.path, [&](const std::function<void()>& step) {
                return stop.putDrawingInPlace([&] {
                    ::kill(::getpid(), SIGINT);
                    waitUntilTaken(SIGINT);
                    std::this_thread::sleep_for(300ms); // several looks of the stop's thread
                    stoppedMeanwhile = stop.stopped();
                    step();
                });
            });
            std::exit(stoppedMeanwhile ? 3 : stop.finish(0));
        },
        ::testing::ExitedWithCode(0), "^$");
    EXPECT_EQ(Pictures::readPicture(earlier.path).pixels, kDrawing.pixels);
}

// A stop while the drawing is put in place, which then fails, stops the host
// as soon as it fails: it says only why it stopped, and nothing of the
// drawing is left.
TEST(HostStopDeathTest, AStopWhileTheDrawingFailsToTakeItsPlaceStopsTheHost)
{
    const EarlierDrawing earlier;
    EXPECT_EXIT(
        {
            Norvo::Test::HostStop stop("host", std::nullopt);
            try {
                Pictures::writePicture(kDrawing, earlier.path, [&](const std::function<void()>& step) {
                    return stop.putDrawingInPlace([&] {
                        ::kill(::getpid(), SIGINT);
                        waitUntilTaken(SIGINT);
                        std::this_thread::sleep_for(300ms); // several looks of the stop's thread
                        // A folder where the drawing goes: the rename fails.
                        std::filesystem::remove(earlier.path);
                        std::filesystem::create_directory(earlier.path);
                        step();
                    });
                });
            } catch (const std::runtime_error&) {
                std::exit(stop.stopped() ? stop.finish(1) : 3);
            }
            std::exit(4);
        },
        ::testing::ExitedWithCode(128 + SIGINT), "^host: interrupted\n$");
    EXPECT_EQ(Norvo::Test::namesIn(earlier.dir.path().string()), std::set<std::string>{"drawn.png"});
}

// Stopped before its drawing is put in place, a host keeps the earlier
// drawing as it was, with nothing of the new one beside it, and says only
// why it stopped.
TEST(HostStopDeathTest, AStopBeforeTheDrawingTakesItsPlaceKeepsTheEarlierOne)
{
    for (const NewFileKind& kind : kNewFileKinds) {
        SCOPED_TRACE(kind.what);
        const EarlierDrawing earlier;
        if (kind.named)
            ::setenv("LINECAST_TEST_NO_TMPFILE", "1", 1);
        EXPECT_EXIT(
            {
                Norvo::Test::HostStop stop("host", std::nullopt);
                ::kill(::getpid(), SIGINT);
                while (!stop.stopped())
                    std::this_thread::sleep_for(1ms);
                const bool written = Norvo::Test::writeDrawing(stop, kDrawing.data(), kDrawing.width,
                                                               kDrawing.height, kDrawing.rowBytes(), earlier.path);
                std::exit(written ? 3 : stop.finish(1));
            },
            ::testing::ExitedWithCode(128 + SIGINT), "^host: interrupted\n$");
        ::unsetenv("LINECAST_TEST_NO_TMPFILE");
        EXPECT_TRUE(earlier.keptAsItWas());
    }
}

// A host that is not back in time because its drawing does not get into
// place leaves nothing of the new drawing beside the earlier one, nor the
// folders it named; it says what it was waiting for.
TEST(HostStopDeathTest, AHostThatStaysAwayPuttingItsDrawingInPlaceLeavesNothingOfIt)
{
    for (const NewFileKind& kind : kNewFileKinds) {
        SCOPED_TRACE(kind.what);
        const EarlierDrawing earlier;
        const Norvo::Test::TempDir homes;
        const std::string home = homes.file("home");
        std::filesystem::create_directory(home);
        Norvo::Test::writeFile(home + "/a log", "lines");
        if (kind.named)
            ::setenv("LINECAST_TEST_NO_TMPFILE", "1", 1);
        EXPECT_EXIT(
            {
                Norvo::Test::HostStop stop("host", std::nullopt, 300ms);
                stop.removeWhenLeaving(home);
                stop.waitingFor("the drawing to be written to " + earlier.path);
                Pictures::writePicture(kDrawing, earlier.path, [&](const std::function<void()>& step) {
                    return stop.putDrawingInPlace([&] {
                        ::kill(::getpid(), SIGINT);
                        std::this_thread::sleep_for(60s); // never back
                        step();
                    });
                });
                std::exit(3);
            },
            ::testing::ExitedWithCode(128 + SIGINT),
            "^host: interrupted; gave up waiting for the drawing to be written to " + earlier.path +
                " after 0.3 s\n$");
        ::unsetenv("LINECAST_TEST_NO_TMPFILE");
        EXPECT_FALSE(std::filesystem::exists(home));
        EXPECT_TRUE(earlier.keptAsItWas());
    }
}

// A host that is not back in time because its drawing, written over the
// earlier one in place (a file mounted at its path), is not finished leaves
// that file damaged, and its line says so rather than that it kept it.
TEST(HostStopDeathTest, AHostThatStaysAwayWritingOverItsDrawingInPlaceSaysItIsDamaged)
{
    const EarlierDrawing earlier;
    const Norvo::Test::TempDir elsewhere;
    const std::string path = elsewhere.file("drawn.png");
    Norvo::Test::writeFile(path, "");
    const Norvo::Test::BoundFile bound(earlier.path, path);
    if (!bound.mounted())
        GTEST_SKIP() << "no privilege to mount a file";
    EXPECT_EXIT(
        {
            Norvo::Test::HostStop stop("host", std::nullopt, 300ms);
            stop.waitingFor("the drawing to be written to " + path);
            Norvo::Test::PausedBytes bytes('a', 'b');
            Pictures::Detail::replaceFile(path, {bytes.front(), bytes.back()},
                                          [&](const std::function<void()>& step) {
                                              // The write in place waits at the second page for
                                              // ever; the stop comes once it waits there.
                                              if (!bytes.pause())
                                                  std::exit(3);
                                              return stop.putDrawingInPlace([&] {
                                                  std::thread([&] {
                                                      if (!bytes.readerWaits())
                                                          std::exit(5);
                                                      ::kill(::getpid(), SIGINT);
                                                  }).detach();
                                                  step();
                                              });
                                          });
            std::exit(4);
        },
        ::testing::ExitedWithCode(128 + SIGINT),
        "^host: interrupted; gave up waiting for the drawing to be written to " + path + " after 0.3 s; " + path +
            " is damaged: the drawing was written over it in part\n$");
    EXPECT_EQ(Norvo::Test::readFile(earlier.path).substr(0, 4), "aaaa");
}
