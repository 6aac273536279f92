// The plug-in when its filter application misbehaves or is missing: nothing
// holds up the host, nothing is left behind, and a failure the user must
// know of is said through the host.

#include "tests/plugins/ofx/ofx_test_support.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace Norvo::OfxTest;
using namespace Norvo::OFX::Api;
using Clock = std::chrono::steady_clock;

namespace {

// Each case gets its own folder for the bridge's files and its own mode of
// the fake application.
class OfxFaults : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("NORVO_RPC_DIR", dir_.path().c_str(), 1); }
    void TearDown() override
    {
        ::unsetenv("NORVO_RPC_DIR");
        ::unsetenv("FAKE_CLASSIC_MODE");
        ::unsetenv("FAKE_CLASSIC_MARK");
    }
    static void mode(const char* m) { ::setenv("FAKE_CLASSIC_MODE", m, 1); }
    bool bridgeFilesLeft() const { return !std::filesystem::is_empty(dir_.path()); }

    Norvo::Test::TempDir dir_;
};

TestImage pattern(OfxRectI bounds)
{
    TestImage t = TestImage::make(BitDepthByte, true, bounds);
    for (int y = bounds.y1; y < bounds.y2; ++y)
        for (int x = bounds.x1; x < bounds.x2; ++x)
            for (int c = 0; c < 4; ++c)
                t.set(x, y, c, (x * 5 + y * 3 + c * 40) % 256);
    return t;
}

TEST_F(OfxFaults, UnloadLeavesNoChildZombieOrFile)
{
    {
        TestHost host;
        startEffect(host);
        TestImage in = pattern({0, 0, 16, 8});
        TestImage out = TestImage::make(BitDepthByte, true, {0, 0, 16, 8});
        ASSERT_EQ(host.render(0, {0, 0, 16, 8}, in, out), StatOK);
        ASSERT_EQ(childProcesses().size(), 1u);
        EXPECT_TRUE(bridgeFilesLeft());
        EXPECT_EQ(host.destroyInstance(), StatOK);
        EXPECT_EQ(host.unload(), StatOK);
        EXPECT_TRUE(host.unloadBinary());
    }
    EXPECT_TRUE(childProcesses().empty());
    EXPECT_FALSE(bridgeFilesLeft());
}

TEST_F(OfxFaults, AHungApplicationDoesNotHoldUpUnload)
{
    TestHost host;
    startEffect(host);
    const auto children = childProcesses();
    ASSERT_EQ(children.size(), 1u);
    // Stopped, the application answers nothing and ignores termination.
    ASSERT_EQ(::kill(children.front().pid, SIGSTOP), 0);
    const auto start = Clock::now();
    EXPECT_EQ(host.destroyInstance(), StatOK);
    EXPECT_EQ(host.unload(), StatOK);
    EXPECT_TRUE(host.unloadBinary());
    // A bounded grace, then the kill: well under the limit hosts tolerate.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    EXPECT_TRUE(childProcesses().empty());
    EXPECT_FALSE(bridgeFilesLeft());
}

// The host process exits with the plug-in still loaded and its application
// hung: the exit ends the application and finishes promptly.
TEST_F(OfxFaults, ExitWithAHungApplicationEndsPromptly)
{
    GTEST_FLAG_SET(death_test_style, "fast"); // this process has no thread yet
    Norvo::Test::TempDir pidDir;
    const std::string pidFile = pidDir.file("pid");
    const auto start = Clock::now();
    EXPECT_EXIT(
        {
            auto* host = new TestHost; // left loaded on purpose
            std::string why;
            if (!host->loadBinary(OFX_FAKE_BUNDLE, &why) || host->load() != StatOK)
                std::exit(2);
            const auto children = childProcesses();
            if (children.size() != 1)
                std::exit(3);
            std::ofstream(pidFile) << children.front().pid;
            ::kill(children.front().pid, SIGSTOP);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(15));
    const std::string pid = Norvo::Test::readFile(pidFile);
    ASSERT_FALSE(pid.empty());
    EXPECT_FALSE(std::filesystem::exists("/proc/" + pid)) << "the application outlived its host";
    EXPECT_FALSE(bridgeFilesLeft());
}

TEST_F(OfxFaults, NoDescriptionFailsDescribeInContextWithAMessage)
{
    mode("no-description");
    TestHost host;
    std::string why;
    ASSERT_TRUE(host.loadBinary(OFX_FAKE_BUNDLE, &why)) << why;
    ASSERT_EQ(host.load(), StatOK);
    ASSERT_EQ(host.describe(), StatOK);
    EXPECT_EQ(host.describeInContext(), StatFailed);
    // Not even the "about" button: a host must not keep an effect without
    // its parameters.
    EXPECT_TRUE(host.contextDescriptor().params.params.empty());
    const auto messages = host.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.front().type, MessageError);
    EXPECT_NE(messages.front().text.find("LinecastClassicMain"), std::string::npos) << messages.front().text;
    // Asked again, it asks the application again.
    EXPECT_EQ(host.describeInContext(), StatFailed);
    EXPECT_EQ(host.messages().size(), 2u);
}

TEST_F(OfxFaults, NoApplicationInTheBundle)
{
    TestHost host;
    std::string why;
    ASSERT_TRUE(host.loadBinary(OFX_EMPTY_BUNDLE, &why)) << why;
    EXPECT_EQ(host.load(), StatErrUnknown);
    EXPECT_EQ(host.describe(), StatOK);
    EXPECT_EQ(host.describeInContext(), StatFailed);
    // Both failures are told through the host, naming what is missing.
    const auto messages = host.messages();
    ASSERT_EQ(messages.size(), 2u);
    const std::string missing =
        "Main module '" + std::string(OFX_EMPTY_BUNDLE) + "/Contents/Resources/LinecastClassicMain.app' not found!";
    EXPECT_EQ(messages[0].text, missing);
    EXPECT_NE(messages[1].text.find(missing), std::string::npos) << messages[1].text;
    for (const auto& m : messages)
        EXPECT_EQ(m.type, MessageError);
    EXPECT_TRUE(host.unloadBinary());
    EXPECT_TRUE(childProcesses().empty());
    EXPECT_FALSE(bridgeFilesLeft());
}

TEST_F(OfxFaults, AnApplicationThatDiedIsStartedAgainAtTheNextRequest)
{
    mode("die-once");
    Norvo::Test::TempDir markDir;
    const std::string mark = markDir.file("died");
    ::setenv("FAKE_CLASSIC_MARK", mark.c_str(), 1);
    TestHost host;
    startEffect(host);
    const int first = childProcesses().front().pid;
    TestImage in = pattern({0, 0, 8, 4});
    TestImage out = TestImage::make(BitDepthByte, true, {0, 0, 8, 4});
    EXPECT_EQ(host.render(0, {0, 0, 8, 4}, in, out), StatFailed); // the application ends during it
    ASSERT_EQ(host.render(0, {0, 0, 8, 4}, in, out), StatOK);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(out.get(x, y, c), in.get(x, y, c)) << x << "," << y; // Gain 100: unchanged
    const auto children = childProcesses();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_NE(children.front().pid, first);
    EXPECT_TRUE(host.unloadBinary());
    EXPECT_TRUE(childProcesses().empty());
    EXPECT_FALSE(bridgeFilesLeft());
}

TEST_F(OfxFaults, TheHostsAbortEndsARenderTheApplicationNeverAnswers)
{
    mode("hang");
    TestHost host;
    startEffect(host);
    TestImage in = pattern({0, 0, 8, 4});
    TestImage out = TestImage::make(BitDepthByte, true, {0, 0, 8, 4});
    std::thread user([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        host.setAbort(true); // the user cancels
    });
    const auto start = Clock::now();
    EXPECT_EQ(host.render(0, {0, 0, 8, 4}, in, out), StatFailed);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    user.join();
    EXPECT_EQ(host.imagesHeld(), 0);
    EXPECT_TRUE(host.unloadBinary());
    EXPECT_TRUE(childProcesses().empty());
}

TEST_F(OfxFaults, AReplyWithAFailureStatusLeavesTheOutputAlone)
{
    mode("status3");
    TestHost host;
    startEffect(host);
    TestImage in = pattern({0, 0, 8, 4});
    TestImage out = TestImage::make(BitDepthByte, true, {0, 0, 8, 4});
    EXPECT_EQ(host.render(0, {0, 0, 8, 4}, in, out), StatFailed);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(out.get(x, y, c), 0);
    EXPECT_EQ(host.imagesHeld(), 0);
}

} // namespace
