// The After Effects plug-in's entry point, command dispatch, global data,
// connection and log files, driven by the test host with a stand-in filter
// application.

#include "tests/plugins/ae/fake_fixture.h"

#include <cstring>
#include <future>

using namespace Norvo;
using namespace Norvo::Test;
using namespace Norvo::Test::AE;
using namespace std::chrono_literals;

namespace {

const char kTwoSliders[] = R"(param
{
    id 11
    name First
    type slider
    def 5
    value 7
}
param
{
    id 12
    name Second
    type slider
    def 5
    value 9
}
)";

// Reads a native-endian int32 at byte offset at. memcpy avoids a misaligned read. The caller must
// keep at + 4 within the vector.
int32_t readInt(const std::vector<unsigned char>& bytes, std::size_t at)
{
    int32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// A copy of the plug-in's bundle at `root` without the filter application.
std::string bundleWithoutApplication(const fs::path& root)
{
    // The copy holds only the module and Info.plist, so the filter application cannot be found
    // when the plug-in starts.
    const fs::path code = root / "Contents/Linux-x86-64";
    fs::create_directories(code);
    fs::copy_file(fs::path(LINECAST_AE_FAKE_BUNDLE) / "Contents/Linux-x86-64/LinecastArtistic.so",
                  code / "LinecastArtistic.so");
    fs::copy_file(fs::path(LINECAST_AE_FAKE_BUNDLE) / "Contents/Info.plist", root / "Contents/Info.plist");
    return root.string();
}

} // namespace

TEST_F(FakePlugin, CommandTable)
{
    Host& h = host();
    std::string message;
    EXPECT_EQ(h.about(&message), PF_Err_NONE); // connects: the child is not running yet
    // A carriage return separates the product name from the version.
    EXPECT_EQ(message, "NORVO Linecast\rv6.1.422.28371");
    ASSERT_EQ(started().size(), 1u);

    ASSERT_EQ(h.globalSetup(), PF_Err_NONE);
    const PF_OutData setup = h.lastOutData();
    EXPECT_EQ(setup.my_version, 0x309A60u);
    EXPECT_EQ(setup.out_flags, PF_OutFlag_I_DO_DIALOG);
    EXPECT_EQ(started().size(), 1u) << "a running child is kept";

    // Commands without a handler touch neither the bridge nor the host.
    const int before = commandRequests();
    // Commands with no handler, including the out-of-range 99 and -1, return no error and send no
    // request.
    for (PF_Cmd cmd : std::vector<PF_Cmd>{PF_Cmd_UNUSED_0, PF_Cmd_SEQUENCE_SETUP, PF_Cmd_FRAME_SETUP, PF_Cmd_SMART_RENDER, 99, -1})
        EXPECT_EQ(h.command(cmd), PF_Err_NONE) << cmd;
    EXPECT_EQ(commandRequests(), before);

    EXPECT_EQ(h.doDialog(), PF_Err_NONE);
    const auto dialogs = requests(VRPC::M2S_DoDialog);
    ASSERT_EQ(dialogs.size(), 1u);
    // The dialog request has an empty payload.
    EXPECT_TRUE(dialogs[0].data.empty());

    EXPECT_EQ(h.globalSetdown(), PF_Err_NONE);
    // gtest builds the streamed message only when the check fails, so front() is called only on a
    // non-empty list.
    EXPECT_TRUE(h.leaks().empty()) << h.leaks().front();
    expectNothingLeft();
}

TEST_F(FakePlugin, GlobalDataAndRegistrationPerHost)
{
    struct Case {
        const char* what;
        HostOptions options;
        bool registered;
    };
    const Case cases[] = {
        {"After Effects 13", {fourCharCode("FXTC"), {13, 28}, "", true}, true},
        {"After Effects 12", {fourCharCode("FXTC"), {12, 99}, "", true}, false},
        {"Premiere Pro", {fourCharCode("PrMr"), {13, 28}, "", true}, false},
        {"global data not handed back", {fourCharCode("FXTC"), {13, 28}, "", false}, true},
    };
    // All cases in one process and one plug-in, one after the other: setup
    // and setdown work again and again.
    for (const Case& k : cases) {
        Host& h = host(k.options);
        // Each case keeps the same loaded plug-in, so its setup and setdown must run again from
        // scratch.
        keepPluginLoaded();
        ASSERT_EQ(h.globalSetup(), PF_Err_NONE) << k.what;
        const auto bytes = h.globalDataBytes();
        // The global record is 16 bytes. Byte 0 is 1 when registered, bytes 4 to 7 hold 1001 when
        // registered, and bytes 8 to 15 stay zero. Only the After Effects 13 cases register.
        ASSERT_EQ(bytes.size(), 16u) << k.what;
        EXPECT_EQ(bytes[0], k.registered ? 1 : 0) << k.what;
        EXPECT_EQ(readInt(bytes, 4), k.registered ? 1001 : 0) << k.what;
        for (std::size_t i = 8; i < 16; ++i)
            EXPECT_EQ(bytes[i], 0) << k.what;
        EXPECT_EQ(h.registrations(), k.registered ? std::vector<std::string>{"NORVO Linecast Artistic"}
                                                  : std::vector<std::string>{})
            << k.what;
        // Later commands find the same record, handed back or not.
        EXPECT_EQ(h.paramsSetup(), PF_Err_NONE) << k.what;
        EXPECT_EQ(h.updateParamsUI(), PF_Err_NONE) << k.what;
        // Later commands must find the same record byte for byte.
        EXPECT_EQ(h.globalDataBytes(), bytes) << k.what;
        EXPECT_EQ(h.globalSetdown(), PF_Err_NONE) << k.what;
        EXPECT_EQ(h.globalData(), nullptr) << k.what;
        EXPECT_TRUE(h.leaks().empty()) << k.what << ": " << h.leaks().front();
    }
    expectNothingLeft();
    // One child per case, four in all.
    EXPECT_EQ(started().size(), std::size(cases)) << "one child per setup";
}

TEST_F(FakePlugin, MissingSuiteIsTheCommandsError)
{
    struct Case {
        const char* suite;
        PF_Cmd cmd;
    };
    const Case cases[] = {
        {kPFANSISuite, PF_Cmd_ABOUT},
        {kPFHandleSuite, PF_Cmd_GLOBAL_SETUP},
        {kAEGPUtilitySuite, PF_Cmd_GLOBAL_SETUP},
    };
    for (const Case& c : cases) {
        Host& h = host({fourCharCode("FXTC"), {13, 28}, c.suite, true});
        // Each case removes one suite. The command fails with a bad-callback error and does not
        // ask the host to show a message.
        EXPECT_EQ(h.command(c.cmd), PF_Err_BAD_CALLBACK_PARAM) << c.suite;
        EXPECT_EQ(h.lastOutData().out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE, 0) << c.suite;
        h.globalSetdown();
    }
}

TEST_F(FakePlugin, AFailedHandshakeFailsTheSetupWith512AndLeavesNothing)
{
    writeFile((fake() / "handshake").string(), "refuse");
    Host& h = host();
    // A refused handshake fails the setup with 512 (PF_Err_INTERNAL_STRUCT_DAMAGED).
    EXPECT_EQ(h.globalSetup(), PF_Err_INTERNAL_STRUCT_DAMAGED);
    // The handshake is tried only once.
    EXPECT_EQ(requests(VRPC::M2S_Handshake).size(), 1u);
    EXPECT_NE(thunkLog().find("Handshake failed"), std::string::npos) << thunkLog();
    ASSERT_EQ(started().size(), 1u);
    expectNothingLeft();
}

TEST_F(FakePlugin, ExceptionBecomesAnErrorAndAMessageCutToTheField)
{
    // A bundle path long enough for a message of more than 255 characters.
    fs::path root = dir_.path();
    // Three folder names of 100 letters each put the bundle path past 300 characters, so the
    // message runs past 255.
    for (int i = 0; i < 3; ++i)
        root /= std::string(100, static_cast<char>('a' + i));
    const std::string bundle = bundleWithoutApplication(root / "LinecastArtistic.plugin");
    host_.emplace(bundle);
    EXPECT_EQ(host_->globalSetup(), PF_Interrupt_CANCEL);
    const PF_OutData out = host_->lastOutData();
    EXPECT_NE(out.out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE, 0);
    const std::string message = out.return_msg;
    // return_msg holds 256 characters, so the message is cut to 255 plus its terminator.
    EXPECT_EQ(message.size(), 255u);
    EXPECT_EQ(message, ("Exception caught: Main module '" + bundle).substr(0, 255));
    EXPECT_NE(thunkLog().find("LinecastArtistic Exception caught: Main module '"), std::string::npos);

    // A later command tries again and fails the same way.
    EXPECT_EQ(host_->command(PF_Cmd_RENDER), PF_Interrupt_CANCEL);
    // With no application in the bundle, no child is ever started.
    EXPECT_TRUE(started().empty());
}

TEST_F(FakePlugin, LogFilesAndTheChildsStartArguments)
{
    fs::create_directories(logs());
    for (const char* name : {"Norvo_6.log", "NorvoRPC_6.log", "Norvo_3.txt"})
        writeFile((logs() / name).string(), "old\n");
    Host& h = host({1, {13, 28}, "", true}); // an unknown host application
    ASSERT_EQ(h.globalSetup(), PF_Err_NONE);
    EXPECT_EQ(h.paramsSetup(), PF_Err_NONE);

    const auto setups = requests(VRPC::M2S_ParamsSetup);
    ASSERT_EQ(setups.size(), 1u);
    // The unknown host gets code 0.
    EXPECT_EQ(setups[0].data, VRPC::makeInt32Payload(0));
    const std::string thunk = readFile((logs() / "NorvoRPC_7.log").string());
    // This id is logged in hex rather than as four characters.
    EXPECT_NE(thunk.find("[M]: Unknown Host ID: 0x00000001\n"), std::string::npos) << thunk;

    const auto children = started();
    ASSERT_EQ(children.size(), 1u);
    const std::string& args = children[0].second;
    // The first line of the start arguments begins with the connection folder followed by
    // "/norvo-". The next lines are the thunk log path and then the application log path, each
    // ending in a newline.
    const std::string base = rpc().string() + "/norvo-";
    EXPECT_EQ(args.substr(0, base.size()), base) << args;
    EXPECT_EQ(args.substr(args.find('\n') + 1),
              (logs() / "NorvoRPC_7.log").string() + "\n" + (logs() / "Norvo_7.log").string() + "\n");
}

TEST_F(FakePlugin, FirstCommandsOnSeveralThreadsStartOneChildAndChooseOneLogNumber)
{
    Host& h = host();
    std::vector<std::future<PF_Err>> about;
    // Eight first commands race: only one child may start, and only one log number may be chosen.
    for (int i = 0; i < 8; ++i)
        about.push_back(std::async(std::launch::async, [&] { return h.about(); }));
    for (auto& a : about)
        EXPECT_EQ(a.get(), PF_Err_NONE);
    EXPECT_EQ(started().size(), 1u);
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(logs()))
        files.push_back(e.path().filename().string());
    for (const auto& f : files)
        EXPECT_TRUE(f == "NorvoRPC_1.log" || f == "Norvo_1.log") << f;
}

TEST_F(FakePlugin, ChildThatDiedIsStartedAgainAtTheNextCommand)
{
    renderMode("die-once");
    Host& h = readyHost(kTwoSliders);
    HostWorld input(8, 4), output(8, 4);
    input.fill(0x11);
    EXPECT_NE(h.render(input, output), PF_Err_NONE) << "the child died while drawing";
    // The output is still all zero bytes.
    EXPECT_EQ(output.packed(), std::vector<unsigned char>(8 * 4 * 4, 0)) << "output touched";
    ASSERT_EQ(started().size(), 1u);

    EXPECT_EQ(h.render(input, output), PF_Err_NONE);
    // The restarted child draws: ~0x11 = 0xEE.
    EXPECT_EQ(output.packed(), std::vector<unsigned char>(8 * 4 * 4, 0xEE));
    const auto children = started();
    ASSERT_EQ(children.size(), 2u);
    int running = 0; // the dead child is reaped, the new one draws
    for (const auto& [pid, args] : children)
        running += !vanishes(pid, 1s);
    EXPECT_EQ(running, 1);
    // Command 11 is PF_Cmd_RENDER.
    EXPECT_NE(thunkLog().find("Called cmd: 11, child is not running."), std::string::npos);

    EXPECT_EQ(h.globalSetdown(), PF_Err_NONE);
    expectNothingLeft();
}
