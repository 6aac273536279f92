// The plug-in when its filter application misbehaves or is missing: nothing
// holds up the host, nothing is left behind, and a failure the user must
// know of is said through the host.

#include "tests/plugins/ofx/ofx_test_support.h"

#include "tests/support/proc_stat.h"
#include "tests/support/temp_dir.h"
#include "tests/support/within_limit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <vector>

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

// The render's failure as the host shows it to the user.
std::string lastMessage(const TestHost& host)
{
    const auto messages = host.messages();
    return messages.empty() ? std::string() : messages.back().text;
}

// Renders of 8 x 4 pixels, each on a thread of its own as hosts do.
std::vector<std::future<OfxStatus>> rendersInFlight(TestHost& host, int count, std::vector<TestImage>& images)
{
    images.clear();
    for (int i = 0; i < 2 * count; ++i)
        images.push_back(pattern({0, 0, 8, 4}));
    std::vector<std::future<OfxStatus>> renders;
    for (int i = 0; i < count; ++i)
        renders.push_back(std::async(std::launch::async, [&host, &images, i] {
            return host.render(0, {0, 0, 8, 4}, images[2 * i], images[2 * i + 1]);
        }));
    return renders;
}

// The image the fake draws with its defaults (Gain 100): the source itself.
void expectDrawn(TestHost& host)
{
    TestImage in = pattern({0, 0, 8, 4});
    TestImage out = TestImage::make(BitDepthByte, true, {0, 0, 8, 4});
    ASSERT_EQ(host.render(0, {0, 0, 8, 4}, in, out), StatOK);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(out.get(x, y, c), in.get(x, y, c)) << x << "," << y;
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
    expectDrawn(host);
    const auto children = childProcesses();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_NE(children.front().pid, first);
    EXPECT_TRUE(host.unloadBinary());
    EXPECT_TRUE(childProcesses().empty());
    EXPECT_FALSE(bridgeFilesLeft());
}

// An application that stops for good, takes frames and never answers them
// (nor a request to end), or dies with frames in flight holds no render for
// long, even without the host's abort: each fails with the cause, and the
// next render draws with a new application.
TEST_F(OfxFaults, AFailingApplicationFailsItsFramesAndANewOneDrawsTheNext)
{
    enum class Fault { StopBefore, None, KillInFlight };
    struct Case {
        const char* what;
        const char* mode; // of the first application
        int frames;
        Fault fault;
        const char* said;
    };
    const Case cases[] = {
        {"stopped", "", 1, Fault::StopBefore,
         "The frame was not drawn: the filter application was stopped and did not go on."},
        {"hung", "hang-once", 1, Fault::None, "The frame was not drawn: the filter application stopped answering."},
        {"killed", "hang-once", 4, Fault::KillInFlight,
         "The frame was not drawn: the filter application ended unexpectedly."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mode(c.mode);
        Norvo::Test::TempDir markDir;
        ::setenv("FAKE_CLASSIC_MARK", markDir.file("hung").c_str(), 1);
        TestHost host;
        startEffect(host);
        const int first = childProcesses().front().pid;
        if (c.fault == Fault::StopBefore) {
            ASSERT_TRUE(Norvo::Test::stopProcess(first));
        }
        std::vector<TestImage> images;
        auto renders = rendersInFlight(host, c.frames, images);
        if (c.fault == Fault::KillInFlight) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            ASSERT_EQ(::kill(first, SIGKILL), 0);
        }
        for (auto& r : renders)
            EXPECT_EQ(Norvo::Test::withinLimit([&] { return r.get(); }, std::chrono::seconds(60)), StatFailed);
        EXPECT_EQ(lastMessage(host), c.said);
        EXPECT_EQ(host.imagesHeld(), 0);
        expectDrawn(host);
        const auto children = childProcesses();
        ASSERT_EQ(children.size(), 1u) << "the failed application is left";
        EXPECT_NE(children.front().pid, first);
        EXPECT_TRUE(host.unloadBinary());
        EXPECT_TRUE(childProcesses().empty());
        EXPECT_FALSE(bridgeFilesLeft());
    }
}

// A start that fails is not final: what failed is said, and a later action
// a few seconds on starts the application again.
TEST_F(OfxFaults, AFailedStartIsTriedAgainAtALaterAction)
{
    mode("die-once-at-start");
    Norvo::Test::TempDir markDir;
    ::setenv("FAKE_CLASSIC_MARK", markDir.file("died").c_str(), 1);
    TestHost host;
    std::string why;
    ASSERT_TRUE(host.loadBinary(OFX_FAKE_BUNDLE, &why)) << why;
    EXPECT_EQ(host.load(), StatFailed);
    const auto failedAt = Clock::now();
    EXPECT_EQ(lastMessage(host), "The filter application LinecastClassicMain could not be started: the filter "
                                 "application ended during its start (exit status 3)");
    ASSERT_EQ(host.describe(), StatOK);
    // At once: the failure stands, and is said.
    EXPECT_EQ(host.describeInContext(), StatFailed);
    EXPECT_EQ(lastMessage(host), "The filter application LinecastClassicMain cannot describe the effect's "
                                 "parameters: the filter application ended during its start (exit status 3)");
    EXPECT_TRUE(childProcesses().empty());
    // A few seconds on it starts again.
    std::this_thread::sleep_until(failedAt + std::chrono::seconds(5));
    ASSERT_EQ(host.describeInContext(), StatOK);
    ASSERT_EQ(host.createInstance(), StatOK);
    expectDrawn(host);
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
