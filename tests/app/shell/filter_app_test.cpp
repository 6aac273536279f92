// The filter application as a real process: this test starts it like a
// plug-in does and talks to it through the bridge as its master.

#include "bridge/broker.h"
#include "bridge/message.h"
#include "bridge/params.h"
#include "kernel/jobs_pool.h"
#include "platform/process.h"
#include "master.h"
#include "test_environment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <future>
#include <set>
#include <sstream>
#include <thread>

namespace Norvo {
namespace {

using namespace std::chrono_literals;
using AppTest::Master;
using AppTest::TestHome;
using VRPC::Message;

// The message's payload bytes read as text.
std::string text(const Message& m) { return std::string(m.data.begin(), m.data.end()); }

// ---- early options and start without the bridge ------------------------------------

TEST(EarlyOptions, VersionPrintsOnlyTheFullVersionAndCreatesNothing)
{
    // The version is printed wherever --version stands, whether before or after other options or
    // after what would be the bridge base.
    const std::vector<std::vector<std::string>> calls = {
        {"--version"},
        {"--console", "--version"},
        {"base", "--version", "--locations"},
        {"--locations", "x", "--version"},
    };
    for (const auto& args : calls) {
        TestHome home;
        const auto r = AppTest::runProgram(ARTISTIC_APP, args);
        EXPECT_EQ(r.status, 0);
        // Exactly one line on standard output, with nothing else printed.
        EXPECT_EQ(r.out, "6.1.422.28371 plugin\n");
        // The private home stays empty: asking for the version creates no folders or files.
        EXPECT_EQ(home.listing(), "") << "nothing is created";
    }
}

TEST(EarlyOptions, LocationsListEveryKind)
{
    TestHome home;
    const auto r = AppTest::runProgram(ARTISTIC_APP, {"--locations"});
    EXPECT_EQ(r.status, 0);
    std::istringstream lines(r.out);
    std::set<std::string> kinds;
    bool inList = false;
    // Top lines read "Dir::<Kind> = <value>". A value of "[" opens a list whose lines are indented
    // by two spaces up to a closing "]". For example, "Dir::Log = [", then "  /a", then "]".
    for (std::string line; std::getline(lines, line);) {
        if (inList) {
            if (line == "]")
                inList = false;
            else
                EXPECT_EQ(line.rfind("  ", 0), 0u) << line;
            continue;
        }
        ASSERT_EQ(line.rfind("Dir::", 0), 0u) << line;
        const auto eq = line.find(" = ");
        ASSERT_NE(eq, std::string::npos) << line;
        // Offset 5 skips "Dir::", and eq - 5 is the kind's length. A kind listed twice counts once
        // in the set.
        kinds.insert(line.substr(5, eq - 5));
        inList = line.substr(eq + 3) == "[";
    }
    EXPECT_FALSE(inList);
    // 23 distinct kinds, checked against five names that must be among them.
    EXPECT_EQ(kinds.size(), 23u);
    for (const char* kind : {"InstalledData", "UserData", "Log", "Presets", "UserDownloads"})
        EXPECT_EQ(kinds.count(kind), 1u) << kind;
}

TEST(EarlyOptions, QtListsItsFifteenLibraryPaths)
{
    TestHome home;
    const auto r = AppTest::runProgram(ARTISTIC_APP, {"--qt"});
    EXPECT_EQ(r.status, 0);
    std::istringstream lines(r.out);
    std::string line;
    // A header line first. Every later line has the form "name => path", and there must be 15 of
    // them.
    std::getline(lines, line);
    EXPECT_EQ(line, "QLibraryInfo paths:");
    int paths = 0;
    while (std::getline(lines, line)) {
        EXPECT_NE(line.find(" => "), std::string::npos) << line;
        ++paths;
    }
    EXPECT_EQ(paths, 15);
}

TEST(StartUp, TooFewArgumentsEndWithOne)
{
    // No arguments, two arguments, and three with --console among them all count as too few, and
    // each ends with status 1.
    for (const auto& args : std::vector<std::vector<std::string>>{{}, {"base", "rpc.log"}, {"base", "--console", "x"}}) {
        TestHome home;
        EXPECT_EQ(AppTest::runProgram(ARTISTIC_APP, args).status, 1);
    }
}

TEST(StartUp, MissingPumpFilesEndWithFailureAtOnce)
{
    TestHome home;
    // The bridge base does not exist, the log path is real and the third argument is empty. The
    // run ends with 2 within the 10 s limit and writes "not opened" to the given log.
    const auto r = AppTest::runProgram(ARTISTIC_APP, {home.file("no-such-bridge"), home.file("rpc.log"), ""}, 10s);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(AppTest::readFile(home.file("rpc.log")).find("not opened"), std::string::npos);
}

// ---- the slave over the bridge ----------------------------------------------------------

class Slave : public ::testing::Test {
protected:
    Master& startApp(const char* app = FIXTURE_APP)
    {
        // Replacing master_ destroys the previous Master first, so a loop can start one
        // application after another.
        master_ = std::make_unique<Master>(app, home_.path());
        return *master_;
    }
    void TearDown() override { master_.reset(); }

    Message handshake(Master& m)
    {
        // The payload is this test process's pid as an int32. The application watches the process
        // named here, as TheMasterNamedByTheHandshakeIsWatched shows.
        return m.request(VRPC::M2S_Handshake, VRPC::makeInt32Payload(static_cast<int32_t>(getpid())));
    }
    void expectEndsWith(int status, std::chrono::milliseconds limit = 5s)
    {
        // An empty optional means the limit passed with the child still running.
        const auto ended = master_->child().wait(limit);
        ASSERT_TRUE(ended.has_value()) << "the application did not end";
        EXPECT_EQ(*ended, status);
    }

    TestHome home_;
    std::unique_ptr<Master> master_;
};

Message renderRequest(Master& m, int32_t width, int32_t height, int32_t delayMs, char fill, int seconds = 10)
{
    VRPC::RenderHeader h;
    h.width = width;
    h.height = height;
    h.time = delayMs;
    // Four bytes a pixel. The width is widened to size_t before multiplying, so large sizes do not
    // overflow int.
    std::vector<char> pixels(static_cast<std::size_t>(width) * height * 4, fill);
    return m.request(VRPC::M2S_Render, VRPC::makeRenderRequest(h, "", pixels.data(), pixels.size()), seconds);
}

void expectDrawn(const Message& reply, std::size_t pixelBytes, char fill)
{
    ASSERT_EQ(reply.type, VRPC::S2M_Rendered);
    // An 8-byte head with status 0, then exactly the frame's bytes.
    ASSERT_EQ(reply.data.size(), 8 + pixelBytes);
    EXPECT_EQ(VRPC::renderReplyStatus(reply.data), 0);
    for (std::size_t i = 8; i < reply.data.size(); ++i)
        ASSERT_EQ(reply.data[i], static_cast<char>(~static_cast<unsigned char>(fill))) << "byte " << i;
}

void expectRefused(const Message& reply)
{
    ASSERT_EQ(reply.type, VRPC::S2M_Rendered);
    ASSERT_EQ(reply.data.size(), 8u);
    // A refusal is only the 8-byte head, with a nonzero status and no pixels.
    EXPECT_NE(VRPC::renderReplyStatus(reply.data), 0);
}

TEST_F(Slave, HandshakeAnswersTheApplicationsPid)
{
    for (const char* app : {FIXTURE_APP, ARTISTIC_APP}) {
        Master& m = startApp(app);
        const Message reply = handshake(m);
        ASSERT_EQ(reply.type, VRPC::S2M_Started) << app;
        ASSERT_EQ(reply.data.size(), 8u);
        // The answer is 8 bytes holding the application's pid as uint64, compared to the pid the
        // Master started.
        EXPECT_EQ(VRPC::readUInt64(reply.data.data()), static_cast<uint64_t>(m.child().pid()));
        // Ends this application before the next one is started in the same home.
        master_.reset();
    }
}

TEST_F(Slave, ArtisticApplicationAnswersWithItsParameterSet)
{
    Master& m = startApp(ARTISTIC_APP);
    const Message desc = m.request(VRPC::M2S_ParamsSetup, VRPC::makeInt32Payload(1));
    ASSERT_EQ(desc.type, VRPC::S2M_ParamStr);
    const auto tree = VRPC::deserialize(text(desc));
    ASSERT_GE(tree.size(), 20u) << text(desc);
    // The preset choice, id 31, is the first entry and is a combobox.
    EXPECT_EQ(tree.front().second.get<std::string>("id"), "31") << "the preset choice comes first";
    EXPECT_EQ(tree.front().second.get<std::string>("type"), "combobox");

    const Message ui = m.request(VRPC::M2S_UpdateUI, std::string("param { id 1 value 2 }"));
    ASSERT_EQ(ui.type, VRPC::S2M_ParamChanges);
    // The artistic application answers an interface update with an empty change text.
    EXPECT_EQ(ui.data.size(), 0u);
}

TEST_F(Slave, QuitIsAnsweredAndTheApplicationEndsWithZero)
{
    ::setenv("NORVO_RPC_LOG", "1", 1);
    Master& m = startApp(ARTISTIC_APP);
    ASSERT_EQ(handshake(m).type, VRPC::S2M_Started);
    // post does not wait for a reply. S2M_Exiting then arrives as an unsolicited message before
    // the process ends with 0.
    m.post(VRPC::M2S_Quit);
    const auto answer = m.unsolicited(5s);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->type, VRPC::S2M_Exiting);
    EXPECT_EQ(answer->data.size(), 0u);
    expectEndsWith(0);

    const std::string log = AppTest::readFile(m.bridgeLog());
    // The bridge log must show start, the quit and finish in that order.
    EXPECT_NE(log.find("[S]: System info:\n\tLinux "), std::string::npos) << log;
    const auto start = log.find("[S]: [VMain] Start\n");
    const auto quit = log.find("[S]: M2S_Quit\n");
    const auto finish = log.find("[S]: [VMain] Finish\n");
    ASSERT_NE(start, std::string::npos) << log;
    ASSERT_NE(quit, std::string::npos) << log;
    ASSERT_NE(finish, std::string::npos) << log;
    EXPECT_LT(start, quit);
    EXPECT_LT(quit, finish);
}

TEST_F(Slave, KilledMasterEndsTheApplication)
{
    // The fake master runs as its own process so it can be killed with SIGKILL. Its arguments make
    // it start the fixture and write app.pid.
    auto master = Platform::ChildProcess::start(FAKE_MASTER, {FIXTURE_APP, home_.path()});
    const std::string pidFile = home_.file("app.pid");
    // Polls every 10 ms, up to 1000 times (about 10 s), for the pid file.
    for (int i = 0; i < 1000 && !AppTest::fileExists(pidFile); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(AppTest::fileExists(pidFile)) << "the fake master did not start the application";
    const int64_t app = std::stoll(AppTest::readFile(pidFile));
    ASSERT_TRUE(Platform::processAlive(app));

    master.signal(SIGKILL);
    ASSERT_TRUE(master.wait(5s).has_value());
    // If the application is still alive after 5 s it is killed here, so it does not outlive the
    // test, and the expectation below fails.
    const bool gone = AppTest::waitGone(app, 5s);
    if (!gone)
        ::kill(static_cast<pid_t>(app), SIGKILL);
    EXPECT_TRUE(gone) << "the application outlived its master";
}

// A master killed while a frame is drawn: the drawing is cancelled and the
// application ends at once instead of drawing on.
TEST_F(Slave, KilledMasterCancelsTheDrawingAndTheApplicationEnds)
{
    ::setenv("FIXTURE_MARK_DIR", home_.path().c_str(), 1);
    // "render" makes the fake master send a render request with time -2, the fixture's endless
    // kind, without waiting for the reply.
    auto master = Platform::ChildProcess::start(FAKE_MASTER, {FIXTURE_APP, home_.path(), "render"});
    const std::string pidFile = home_.file("app.pid");
    // Waits for both the pid file and the "rendering" mark the fixture writes in FIXTURE_MARK_DIR
    // once drawing begins.
    for (int i = 0; i < 1000 && !(AppTest::fileExists(pidFile) && AppTest::fileExists(home_.file("rendering"))); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(AppTest::fileExists(home_.file("rendering"))) << "no drawing started";
    const int64_t app = std::stoll(AppTest::readFile(pidFile));

    master.signal(SIGKILL);
    ASSERT_TRUE(master.wait(5s).has_value());
    // Without the cancel the application waits ten seconds for the drawing.
    const bool gone = AppTest::waitGone(app, 5s);
    if (!gone)
        ::kill(static_cast<pid_t>(app), SIGKILL);
    EXPECT_TRUE(gone) << "the application drew on after its master was gone";
    // "render-0" exists only if the drawing ended on its own path. A process killed mid-drawing
    // would leave it missing.
    EXPECT_TRUE(AppTest::fileExists(home_.file("render-0"))) << "the drawing was cut off, not cancelled";
}

TEST_F(Slave, RequestsAreAnsweredWhileADialogIsOpen)
{
    ::setenv("FIXTURE_MARK_DIR", home_.path().c_str(), 1);
    Master& m = startApp();
    ASSERT_EQ(handshake(m).type, VRPC::S2M_Started);

    // The dialog request runs on its own thread with a 30 s limit. Its reply comes only when the
    // dialog closes.
    auto dialog = std::async(std::launch::async, [&] { return m.request(VRPC::M2S_DoDialog, std::string(), 30); });
    for (int i = 0; i < 1000 && !AppTest::fileExists(home_.file("dialog-open")); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(AppTest::fileExists(home_.file("dialog-open")));

    // With the dialog still open, parameter setup, a render and a parameter change must each be
    // answered within 5 s.
    const Message desc = m.request(VRPC::M2S_ParamsSetup, VRPC::makeInt32Payload(3), 5);
    ASSERT_EQ(desc.type, VRPC::S2M_ParamStr);
    EXPECT_EQ(VRPC::deserialize(text(desc)).front().second.get<std::string>("name"), "fixture");
    expectDrawn(renderRequest(m, 4, 3, 0, 0x21, 5), 4 * 3 * 4, 0x21);
    const Message changes = m.request(VRPC::M2S_ParamChanged, VRPC::makeParamChanged(7, 1920, 1080, ""), 5);
    EXPECT_EQ(changes.type, VRPC::S2M_ParamChanges);
    // wait_for(0s) checks the dialog's reply without waiting: it must still be pending.
    EXPECT_EQ(dialog.wait_for(0s), std::future_status::timeout) << "answered before the dialog closed";

    // The fixture closes its dialog when "dialog-close" appears in the mark folder.
    std::ofstream(home_.file("dialog-close")).put('x');
    ASSERT_EQ(dialog.wait_for(5s), std::future_status::ready);
    const Message ok = dialog.get();
    EXPECT_EQ(ok.type, VRPC::S2M_Ok);
    EXPECT_EQ(ok.data.size(), 0u);
}

TEST_F(Slave, OpenDialogDoesNotKeepTheApplicationFromEnding)
{
    Master& m = startApp(ARTISTIC_APP);
    ASSERT_EQ(handshake(m).type, VRPC::S2M_Started);
    auto dialog = std::async(std::launch::async, [&] { return m.request(VRPC::M2S_DoDialog, std::string(), 30); });
    // Answered although the dialog was requested first and nobody closes it.
    EXPECT_EQ(handshake(m).type, VRPC::S2M_Started);
    // Gives the main loop time to take up the dialog, so the quit below arrives while it is open.
    std::this_thread::sleep_for(100ms); // the main loop picks the dialog up
    m.post(VRPC::M2S_Quit);
    expectEndsWith(0);
    // The pending dialog request completes within 5 s, well before its 30 s limit, once the
    // application has ended.
    EXPECT_EQ(dialog.wait_for(5s), std::future_status::ready);
}

TEST_F(Slave, ParameterRequestsGetTheStylesAnswers)
{
    Master& m = startApp();
    struct Case {
        int32_t width, height;
        int sizeClass;
    } cases[] = {{0, 0, 2}, {1920, 1080, 1}, {1280, 720, 1}, {1279, 720, 2}, {3840, 2160, 0}};
    for (const Case& c : cases) {
        // Parameter 12 is reported as changed. The first entry of the answer must be id 12,
        // carrying the size class for that frame.
        const Message reply = m.request(VRPC::M2S_ParamChanged, VRPC::makeParamChanged(12, c.width, c.height, "param { id 12 value 1 }"));
        ASSERT_EQ(reply.type, VRPC::S2M_ParamChanges);
        const auto tree = VRPC::deserialize(text(reply));
        EXPECT_EQ(tree.front().second.get<std::string>("id"), "12");
        EXPECT_EQ(tree.front().second.get<std::string>("value"), std::to_string(c.sizeClass)) << c.width << "x" << c.height;
    }
    const std::string values = "param\n{\n    id 3\n    value 0.5\n}\n";
    const Message ui = m.request(VRPC::M2S_UpdateUI, values);
    ASSERT_EQ(ui.type, VRPC::S2M_ParamChanges);
    // The fixture's interface update returns the values text unchanged, byte for byte.
    EXPECT_EQ(text(ui), values);
}

TEST_F(Slave, CallsQueuedToTheGuiThreadAreServedByTheMainLoop)
{
    Master& m = startApp();
    // "gui?" makes the fixture answer through a call queued to the GUI thread. A "gui" reply
    // within 5 s shows the main loop ran it.
    const Message reply = m.request(VRPC::M2S_UpdateUI, std::string("gui?"), 5);
    ASSERT_EQ(reply.type, VRPC::S2M_ParamChanges) << "the call on the GUI thread hung";
    EXPECT_EQ(text(reply), "gui");
}

TEST_F(Slave, ErrorLinesNameTheApplicationsOwnBundle)
{
    Master& m = startApp();
    const Message reply = m.request(VRPC::M2S_UpdateUI, std::string("version?"));
    // The product line names the fixture's own bundle, followed by the full version.
    EXPECT_EQ(text(reply), "[M] Product: \tLinecastFixtureMain\nVersion: \t\t6.1.422.28371\n");
}

TEST_F(Slave, TwoRendersInFlightEachGetTheirOwnReply)
{
    Master& m = startApp();
    // The first render asks for a 300 ms delay and the second for none. Each reply must carry the
    // size and inverted fill of its own request.
    auto first = std::async(std::launch::async, [&] { return renderRequest(m, 8, 8, 300, 0x10); });
    auto second = std::async(std::launch::async, [&] { return renderRequest(m, 5, 2, 0, 0x55); });
    expectDrawn(second.get(), 5 * 2 * 4, 0x55);
    expectDrawn(first.get(), 8 * 8 * 4, 0x10);
}

TEST_F(Slave, MalformedRequestsGetEmptyOrFailureAnswers)
{
    Master& m = startApp();
    const auto pid = static_cast<uint64_t>(m.child().pid());
    VRPC::RenderHeader h;
    h.width = 4;
    h.height = 4;
    // Builds a request from a header and a pixel byte count. 4 × 4 × 4 = 64 bytes matches h.
    auto render = [&](VRPC::RenderHeader header, std::size_t pixelBytes) {
        std::vector<char> pixels(pixelBytes, 1);
        return VRPC::makeRenderRequest(header, "", pixels.data(), pixels.size());
    };
    auto with = [&](auto change) {
        VRPC::RenderHeader c = h;
        change(c);
        return c;
    };
    // Drops n trailing bytes, so the payload is shorter than its header announces.
    auto shortBy = [](std::vector<char> v, std::size_t n) {
        v.resize(v.size() - n);
        return v;
    };
    // Overwrites the int32 at offset. The case below writes -5 at byte 32, the field its label
    // calls the text length.
    auto patched = [](std::vector<char> v, std::size_t offset, int32_t value) {
        VRPC::writeInt32(v.data() + offset, value);
        return v;
    };

    struct Case {
        const char* what;
        int32_t type;
        std::vector<char> payload;
        int32_t answer;
        std::function<void(const Message&)> check;
    };
    auto emptyText = [](const Message& r) { EXPECT_EQ(r.data.size(), 0u); };
    auto startedWithPid = [pid](const Message& r) {
        ASSERT_EQ(r.data.size(), 8u);
        EXPECT_EQ(VRPC::readUInt64(r.data.data()), pid);
    };
    auto description = [](const Message& r) { EXPECT_NE(std::string(r.data.begin(), r.data.end()).find("fixture"), std::string::npos); };
    // Every malformed payload gets the reply type usual for its request, and the application must
    // keep running after each.
    const std::vector<Case> cases = {
        {"handshake without payload", VRPC::M2S_Handshake, {}, VRPC::S2M_Started, startedWithPid},
        {"handshake of 3 bytes", VRPC::M2S_Handshake, {1, 2, 3}, VRPC::S2M_Started, startedWithPid},
        {"handshake with pid 0", VRPC::M2S_Handshake, VRPC::makeInt32Payload(0), VRPC::S2M_Started, startedWithPid},
        {"handshake with negative pid", VRPC::M2S_Handshake, VRPC::makeInt32Payload(-7), VRPC::S2M_Started, startedWithPid},
        {"parameter setup without payload", VRPC::M2S_ParamsSetup, {}, VRPC::S2M_ParamStr, description},
        {"parameter setup of 2 bytes", VRPC::M2S_ParamsSetup, {1, 0}, VRPC::S2M_ParamStr, description},
        {"change without payload", VRPC::M2S_ParamChanged, {}, VRPC::S2M_ParamChanges, emptyText},
        {"change of 5 bytes", VRPC::M2S_ParamChanged, {1, 0, 0, 0, 9}, VRPC::S2M_ParamChanges, emptyText},
        {"change of 11 bytes", VRPC::M2S_ParamChanged, std::vector<char>(11, 0), VRPC::S2M_ParamChanges, emptyText},
        {"change handler that throws", VRPC::M2S_ParamChanged, VRPC::makeParamChanged(-1, 0, 0, ""), VRPC::S2M_ParamChanges, emptyText},
        {"interface update with garbage", VRPC::M2S_UpdateUI, {'{', '}', '{'}, VRPC::S2M_ParamChanges, [](const Message& r) { EXPECT_EQ(r.data.size(), 3u); }},
        {"render without payload", VRPC::M2S_Render, {}, VRPC::S2M_Rendered, expectRefused},
        {"render of 39 bytes", VRPC::M2S_Render, std::vector<char>(39, 0), VRPC::S2M_Rendered, expectRefused},
        {"render shorter than its header says", VRPC::M2S_Render, shortBy(render(h, 64), 1), VRPC::S2M_Rendered, expectRefused},
        {"render with negative text length", VRPC::M2S_Render, patched(render(h, 64), 32, -5), VRPC::S2M_Rendered, expectRefused},
        {"render of width 0", VRPC::M2S_Render, render(with([](auto& c) { c.width = 0; }), 64), VRPC::S2M_Rendered, expectRefused},
        {"render of huge size", VRPC::M2S_Render, render(with([](auto& c) { c.width = 1 << 30; c.height = 1 << 30; }), 64), VRPC::S2M_Rendered, expectRefused},
        {"render of two bytes a channel", VRPC::M2S_Render, render(with([](auto& c) { c.bytesPerChannel = 2; }), 128), VRPC::S2M_Rendered, expectRefused},
        {"render job that throws", VRPC::M2S_Render, render(with([](auto& c) { c.time = -1; }), 64), VRPC::S2M_Rendered, expectRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case is limited to 5 s, so a request that goes unanswered fails that case instead
        // of hanging.
        const Message reply = m.request(c.type, c.payload, 5);
        ASSERT_EQ(reply.type, c.answer) << c.what;
        c.check(reply);
        // Checked after every case, so the first payload that ends the application is the one
        // named.
        ASSERT_TRUE(m.child().running()) << c.what;
    }
    // Still the same living application, answering normally.
    const Message reply = handshake(m);
    ASSERT_EQ(reply.type, VRPC::S2M_Started);
    // Lets several main-loop rounds pass with the pid just given, and the process must still be
    // running afterwards.
    std::this_thread::sleep_for(100ms); // several main-loop rounds with the pid learnt above
    EXPECT_TRUE(m.child().running());
}

TEST_F(Slave, BothApplicationsStartWithTheLibraryStyleAtTheStoredScale)
{
    // The user's settings of the product, where the style's scale is kept.
    const std::string settings = home_.file("home") + "/.config/NORVO";
    std::filesystem::create_directories(settings);
    std::ofstream(settings + "/Linecast.conf") << "[General]\nUIScale=0.75\n";
    ::setenv("NORVO_LOG_RULES", "lib.gui=debug", 1);
    for (const char* app : {ARTISTIC_APP, CLASSIC_APP}) {
        // The log is removed before each start, so the check below sees only that application's
        // lines.
        std::filesystem::remove(home_.file("app.log")); // each application's own lines
        Master& m = startApp(app);
        ASSERT_EQ(handshake(m).type, VRPC::S2M_Started) << app;
        m.post(VRPC::M2S_Quit);
        expectEndsWith(0);
        const std::string log = AppTest::readFile(m.appLog());
        EXPECT_NE(log.find("[lib.gui] setStyleScaled: style NorvoStyle installed at scale 0.75\n"), std::string::npos)
            << app << "\n" << log;
        master_.reset();
    }
}

TEST_F(Slave, UnexpectedMessageStopsTheBridgeAndTheApplicationEndsNormally)
{
    Master& m = startApp();
    ASSERT_EQ(handshake(m).type, VRPC::S2M_Started);
    // A slave-to-master type sent to the slave. It is logged as fatal "unexpected message 259",
    // and the application still ends with 0.
    m.post(VRPC::S2M_Ok);
    expectEndsWith(0);
    const std::string log = AppTest::readFile(m.appLog());
    EXPECT_NE(log.find("[fatal] [default] vrpc_dispatcher() : unexpected message 259\n"), std::string::npos) << log;
}

TEST_F(Slave, QuitWaitsForARenderStillDrawing)
{
    ::setenv("FIXTURE_MARK_DIR", home_.path().c_str(), 1);
    Master& m = startApp();
    VRPC::RenderHeader h;
    h.width = 2;
    h.height = 2;
    h.time = 400;
    std::vector<char> pixels(16, 3);
    // The render (400 ms) and the quit are posted back to back without waiting. "render-0" proves
    // the quit waited for the drawing.
    m.post(VRPC::M2S_Render, VRPC::makeRenderRequest(h, "", pixels.data(), pixels.size()));
    m.post(VRPC::M2S_Quit);
    expectEndsWith(0);
    EXPECT_TRUE(AppTest::fileExists(home_.file("render-0"))) << "the render thread was cut off";
}

// ---- the main loop sleeps until something needs it ----------------------------------

// The names of the application's threads, from /proc.
std::multiset<std::string> threadNames(int pid)
{
    std::multiset<std::string> names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        // Pool threads named "JobsPool #n" are counted under one name.
        names.insert(name.rfind("JobsPool #", 0) == 0 ? "JobsPool" : name);
    }
    return names;
}

TEST_F(Slave, WorkersAreReadyBeforeTheFirstRequest)
{
    ::unsetenv("NORVO_OVERRIDE_THREADS");
    Master& m = startApp(ARTISTIC_APP);
    ASSERT_EQ(handshake(m).type, VRPC::S2M_Started);
    // Right after the handshake the pool already holds threadCap() threads, with the override
    // variable removed.
    EXPECT_EQ(threadNames(m.child().pid()).count("JobsPool"), static_cast<std::size_t>(threadCap()));
}

TEST_F(Slave, TheMasterNamedByTheHandshakeIsWatched)
{
    // The handshake names another process as the master: when it ends, the
    // application ends, with nothing asked of it in between.
    auto other = Platform::ChildProcess::start("/bin/sleep", {"600"});
    Master& m = startApp();
    // The handshake names the sleep process's pid instead of this test's.
    const Message started = m.request(VRPC::M2S_Handshake, VRPC::makeInt32Payload(other.pid()));
    ASSERT_EQ(started.type, VRPC::S2M_Started);
    EXPECT_EQ(m.request(VRPC::M2S_UpdateUI, std::string("gui?"), 5).type, VRPC::S2M_ParamChanges);
    // Ending the named process is enough: the application ends with 0 within 10 s, with no further
    // request.
    other.terminate(1s);
    expectEndsWith(0, 10s);
}

TEST_F(Slave, AnIdleApplicationAnswersEveryKindOfWork)
{
    // Each request finds the main loop asleep: one at a time, with the
    // answer awaited before the next.
    ::setenv("FIXTURE_MARK_DIR", home_.path().c_str(), 1);
    Master& m = startApp();
    ASSERT_EQ(handshake(m).type, VRPC::S2M_Started);
    // Three rounds, each of a GUI-thread call, a render and a dialog, every answer awaited before
    // the next request.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const Message gui = m.request(VRPC::M2S_UpdateUI, std::string("gui?"), 5);
        EXPECT_EQ(text(gui), "gui") << "a call queued to the GUI thread";
        expectDrawn(renderRequest(m, 3, 2, 0, 0x11, 5), 3 * 2 * 4, 0x11);
        auto dialog = std::async(std::launch::async, [&] { return m.request(VRPC::M2S_DoDialog, std::string(), 30); });
        for (int i = 0; i < 1000 && !AppTest::fileExists(home_.file("dialog-open")); ++i)
            std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(AppTest::fileExists(home_.file("dialog-open"))) << "the dialog was not shown";
        // Both marks are removed, so the next round waits for a fresh "dialog-open" and the next
        // dialog does not close at once.
        std::filesystem::remove(home_.file("dialog-open"));
        std::ofstream(home_.file("dialog-close")).put('x');
        ASSERT_EQ(dialog.wait_for(5s), std::future_status::ready);
        EXPECT_EQ(dialog.get().type, VRPC::S2M_Ok);
        std::filesystem::remove(home_.file("dialog-close"));
    }
    m.post(VRPC::M2S_Quit);
    expectEndsWith(0);
}

} // namespace
} // namespace Norvo
