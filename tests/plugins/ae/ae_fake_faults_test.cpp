// The After Effects plug-in when its filter application stops, dies with
// frames in flight or fails to start, when a frame is too large for the
// bridge, and when the host's handle suite fails at setdown: the host gets
// its command back with the cause in its return message, and a later
// command finds a working application again.

#include "tests/plugins/ae/fake_fixture.h"

#include "tests/support/proc_stat.h"
#include "tests/support/within_limit.h"

#include <csignal>
#include <fstream>
#include <future>

using namespace Norvo;
using namespace Norvo::Test;
using namespace Norvo::Test::AE;
using namespace std::chrono_literals;

namespace {

const char kSlider[] = R"(param
{
    id 11
    name First
    type slider
    def 5
    value 7
}
)";

// A "Vm...:" line of /proc/self/status, in bytes.
long long statusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stoll(line.substr(std::strlen(field))) * 1024;
    return -1;
}

std::string message(const Host& h) { return h.lastOutData().return_msg; }

} // namespace

TEST_F(FakePlugin, StoppedApplicationFailsTheFrameAndANewOneDrawsTheNext)
{
    Host& h = readyHost(kSlider);
    HostWorld input(8, 4), output(8, 4);
    input.fill(0x11);
    ASSERT_EQ(h.render(input, output), PF_Err_NONE);
    const auto first = started();
    ASSERT_EQ(first.size(), 1u);
    ASSERT_TRUE(stopProcess(first[0].first));

    // No abort from the host: only the stop itself ends the wait.
    output.fill(0);
    // A failure, not the user's cancel: a render queue stops as failed.
    EXPECT_EQ(withinLimit([&] { return h.render(input, output); }), PF_Err_INTERNAL_STRUCT_DAMAGED);
    EXPECT_EQ(message(h), "The frame was not drawn: the filter application was stopped and did not go on.");
    EXPECT_NE(h.lastOutData().out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE, 0);
    EXPECT_EQ(output.packed(), std::vector<unsigned char>(8 * 4 * 4, 0)) << "output touched";

    ASSERT_EQ(h.render(input, output), PF_Err_NONE);
    EXPECT_EQ(output.packed(), std::vector<unsigned char>(8 * 4 * 4, 0xEE));
    EXPECT_TRUE(vanishes(first[0].first)) << "the stopped application is left";
    EXPECT_EQ(started().size(), 2u);
    EXPECT_EQ(h.globalSetdown(), PF_Err_NONE);
    expectNothingLeft();
}

TEST_F(FakePlugin, FramesInFlightFailWhenTheApplicationDiesAndTheNextDraws)
{
    renderMode("slow 600000"); // the first frame holds the application; the others queue for it
    Host& h = readyHost(kSlider);
    const int app = started().at(0).first;
    constexpr int kFrames = 4;
    std::vector<HostWorld> inputs(kFrames, HostWorld(16, 8)), outputs(kFrames, HostWorld(16, 8));
    std::vector<std::future<PF_Err>> renders;
    for (int i = 0; i < kFrames; ++i)
        renders.push_back(std::async(std::launch::async, [&, i] { return h.render(inputs[i], outputs[i]); }));
    for (int i = 0; i < 1000 && requests(VRPC::M2S_Render).empty(); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(requests(VRPC::M2S_Render).size(), 1u);
    std::this_thread::sleep_for(200ms);
    ::kill(app, SIGKILL);
    for (auto& r : renders)
        EXPECT_EQ(withinLimit([&] { return r.get(); }), PF_Err_INTERNAL_STRUCT_DAMAGED);
    EXPECT_EQ(message(h), "The frame was not drawn: the filter application ended unexpectedly.");
    EXPECT_NE(h.lastOutData().out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE, 0);

    renderMode("invert");
    HostWorld input(8, 4), output(8, 4);
    input.fill(0x11);
    ASSERT_EQ(h.render(input, output), PF_Err_NONE);
    EXPECT_EQ(output.packed(), std::vector<unsigned char>(8 * 4 * 4, 0xEE));
    EXPECT_EQ(started().size(), 2u);
    EXPECT_EQ(h.globalSetdown(), PF_Err_NONE);
    expectNothingLeft();
}

// A start that fails is not final: each command says what failed, and one
// a few seconds later starts the application again.
TEST_F(FakePlugin, FailedStartIsTriedAgainAtALaterCommand)
{
    writeFile((fake() / "handshake").string(), "die-once");
    describe(kSlider);
    Host& h = host();
    EXPECT_EQ(h.globalSetup(), PF_Err_INTERNAL_STRUCT_DAMAGED);
    const auto failedAt = std::chrono::steady_clock::now();
    const char kFailure[] = "the filter application ended during its start (exit status 3)";
    EXPECT_EQ(message(h), std::string("The filter application could not be started: ") + kFailure);
    EXPECT_NE(h.lastOutData().out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE, 0);

    // At once: the failure stands, and nothing is started.
    EXPECT_EQ(h.paramsSetup(), PF_Interrupt_CANCEL);
    EXPECT_EQ(message(h), std::string("Exception caught: Re-init connection failed: ") + kFailure);
    EXPECT_EQ(started().size(), 1u);

    // A few seconds on, the next command starts it again and goes through.
    std::this_thread::sleep_until(failedAt + 5s);
    EXPECT_EQ(h.paramsSetup(), PF_Err_NONE);
    EXPECT_EQ(started().size(), 2u);
    HostWorld input(8, 4), output(8, 4);
    input.fill(0x11);
    EXPECT_EQ(h.render(input, output), PF_Err_NONE);
    EXPECT_EQ(h.globalSetdown(), PF_Err_NONE);
    expectNothingLeft();
}

// A frame larger than the bridge carries is refused, with its size and the
// limit, before any memory is taken for it: the host's world here claims
// the size but holds a few pixels, which the plug-in must not read.
TEST_F(FakePlugin, OversizedFrameIsRefusedBeforeMemoryIsTaken)
{
    Host& h = readyHost(kSlider);
    struct Case {
        int width, height;
        const char* said;
    };
    const Case cases[] = {
        {7000, 7000, "The frame of 7000 x 7000 pixels is too large: the filter application takes frames of at most "
                     "37.6 million pixels (151 MB), this one has 49.0 million."},
        {20000, 20000, "The frame of 20000 x 20000 pixels is too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        HostWorld input(4, 4), output(4, 4);
        input.def().width = output.def().width = c.width;
        input.def().height = output.def().height = c.height;
        const long long before = statusBytes("VmRSS:");
        std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts from here
        EXPECT_EQ(h.render(input, output), PF_Err_INTERNAL_STRUCT_DAMAGED);
        EXPECT_LT(statusBytes("VmHWM:") - before, 64ll << 20) << "memory was taken for the frame";
        EXPECT_EQ(message(h).rfind(c.said, 0), 0u) << message(h);
    }
    EXPECT_TRUE(requests(VRPC::M2S_Render).empty());
    // The session goes on.
    HostWorld input(8, 4), output(8, 4);
    EXPECT_EQ(h.render(input, output), PF_Err_NONE);
}

TEST_F(FakePlugin, SetdownWithAFailingHandleSuiteStillEndsTheApplication)
{
    Host& h = readyHost(kSlider);
    const int app = started().at(0).first;
    h.setFailingSuite(kPFHandleSuite);
    EXPECT_EQ(h.globalSetdown(), PF_Err_BAD_CALLBACK_PARAM); // the missing suite
    EXPECT_TRUE(vanishes(app)) << "the application runs on after setdown";
    for (const auto& e : fs::directory_iterator(rpc()))
        ADD_FAILURE() << "left behind: " << e.path();
    h.setFailingSuite("");
}
