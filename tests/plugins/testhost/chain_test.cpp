// The plug-in's side of the connection driving the real artistic filter
// application, which lies in this test program's own bundle.

#include "plugins/master/connection.h"

#include "bridge/broker.h"
#include "bridge/log.h"
#include "bridge/params.h"

#include "platform/alert.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

using namespace Norvo;
using namespace std::chrono_literals;

namespace {

class Chain : public ::testing::Test {
protected:
    // All connection files and HOME go into the temporary folder, and Qt runs without a display.
    // Any alert raised on this side fails the test.
    void SetUp() override
    {
        ::setenv("NORVO_RPC_DIR", dir_.path().c_str(), 1);
        ::setenv("HOME", dir_.path().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        VRPC::setLogPaths(dir_.file("bridge.log"), "");
        VRPC::setLogSide('M');
        Master::setPluginIdentity({"com.norvo.linecastartistic.bundle", "LinecastArtisticMain"});
        Platform::setAlertHandler([](const std::string&, const std::string& text) {
            ADD_FAILURE() << "alert: " << text;
        });
    }
    // Runs even after a failed assertion, so the child process is always asked to end.
    void TearDown() override
    {
        Master::closeConnection();
        Platform::setAlertHandler({});
    }

    static VRPC::Message request(int32_t type, const std::vector<char>& payload)
    {
        VRPC::Message reply;
        VRPC::send_message_sync(VRPC::brokerHandle(), type, 0, payload.data(),
                                static_cast<int32_t>(payload.size()), &reply, 0);
        return reply;
    }

    Norvo::Test::TempDir dir_;
};

// A frame whose alpha channel spells out its own number, so that a reply
// can only match the request it answers.
std::vector<char> frame(int n, int width, int height)
{
    // Byte 0 is alpha, in the ARGB order the check reads. The n × 31 term shifts it per frame; for
    // example, at pixel 0, frame 1 has 31 and frame 2 has 62. Frame sizes also differ, from 96 ×
    // 64 for frame 0 to 208 × 120 for frame 7.
    std::vector<char> px(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        const auto p = i / 4;
        px[i] = static_cast<char>((p * 7 + static_cast<std::size_t>(n) * 31) % 256);
        px[i + 1] = static_cast<char>(p % 251);
        px[i + 2] = static_cast<char>((p / width) % 256);
        px[i + 3] = static_cast<char>(n * 20);
    }
    return px;
}

} // namespace

TEST_F(Chain, EightThreadsEachGetTheirOwnDrawing)
{
    ASSERT_TRUE(Master::initConnection());
    const int child = Master::childProcessId();
    const auto setup = request(VRPC::M2S_ParamsSetup, VRPC::makeInt32Payload(3));
    ASSERT_EQ(setup.type, VRPC::S2M_ParamStr);
    const VRPC::ParamTree description = VRPC::deserialize(VRPC::payloadText(setup.data));
    ASSERT_FALSE(description.empty());
    // Every render carries the same parameter text, built from the description the setup request
    // returned.
    const std::string text = VRPC::serialize(VRPC::valuesFromDescription(description));

    constexpr int kThreads = 8;
    std::vector<std::vector<char>> frames;
    std::vector<VRPC::Message> replies(kThreads);
    std::vector<std::thread> threads;
    // Frames are built before any thread starts, so threads only read them, and each thread writes
    // only its own replies slot.
    for (int n = 0; n < kThreads; ++n)
        frames.push_back(frame(n, 96 + 16 * n, 64 + 8 * n));
    for (int n = 0; n < kThreads; ++n)
        threads.emplace_back([&, n] {
            VRPC::RenderHeader h;
            h.width = 96 + 16 * n;
            h.height = 64 + 8 * n;
            replies[n] = request(VRPC::M2S_Render,
                                 VRPC::makeRenderRequest(h, text, frames[n].data(), frames[n].size()));
        });
    for (auto& t : threads)
        t.join();

    for (int n = 0; n < kThreads; ++n) {
        const auto& r = replies[n];
        ASSERT_EQ(r.type, VRPC::S2M_Rendered) << n;
        ASSERT_EQ(VRPC::renderReplyStatus(r.data), 0) << n;
        // A reply is its fixed head followed by exactly as many pixel bytes as were sent.
        ASSERT_EQ(r.data.size(), VRPC::kRenderReplyHeadSize + frames[n].size()) << n;
        const char* drawn = r.data.data() + VRPC::kRenderReplyHeadSize;
        std::size_t alphaMismatches = 0, colourChanges = 0;
        for (std::size_t i = 0; i < frames[n].size(); i += 4) {
            // Alpha must come back byte for byte, while the last byte must change somewhere, or
            // the frame was not drawn.
            alphaMismatches += drawn[i] != frames[n][i];
            colourChanges += drawn[i + 3] != frames[n][i + 3];
        }
        EXPECT_EQ(alphaMismatches, 0u) << "frame " << n << " came back with another frame's alpha";
        EXPECT_GT(colourChanges, 0u) << "frame " << n << " came back undrawn";
    }

    Master::closeConnection();
    // Polls for up to 1000 × 10 ms = 10 s for the child's /proc entry to disappear.
    for (int i = 0; i < 1000 && std::filesystem::exists("/proc/" + std::to_string(child)); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(child)));
    // rfind with position 0 tests for the "norvo-" prefix; no such file may be left in the folder.
    for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
        EXPECT_EQ(e.path().filename().string().rfind("norvo-", 0), std::string::npos) << e.path();
}
