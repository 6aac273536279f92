// What the test hosts share as programs, in a process of its own: a host
// that does not give itself back in time after a stop.

#include "tests/plugins/host_program.h"

#include "bridge/pump.h"
#include "plugins/master/connection_folder.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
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
