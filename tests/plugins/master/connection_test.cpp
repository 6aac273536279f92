// The plug-in's connection to a (fake) filter application started from the
// test program's own bundle.

#include "plugins/master/connection.h"

#include "bridge/broker.h"
#include "bridge/config.h"
#include "bridge/log.h"

#include "platform/alert.h"

#include "tests/support/proc_stat.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <csignal>
#include <sys/stat.h>
#include <thread>

using namespace Norvo;
using namespace Norvo::Master;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// True once no process of that id exists any more, not even as a zombie.
bool vanishes(int pid, std::chrono::seconds limit = 10s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (fs::exists("/proc/" + std::to_string(pid))) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

class Connection : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("NORVO_RPC_DIR", dir_.path().c_str(), 1);
        VRPC::setLogPaths(dir_.file("thunk.log"), "");
        VRPC::setLogSide('M');
        VRPC::bridgeTimeouts().replySlice = 200ms;
        connectionTimeouts().handshakeSeconds = 5;
        connectionTimeouts().terminateGrace = 300ms;
        setPluginIdentity({"com.norvo.test.plugin", "FakeChild"});
        Platform::setAlertHandler([this](const std::string&, const std::string& text) {
            std::lock_guard<std::mutex> lock(mutex_);
            alerts_.push_back(text);
        });
    }

    void TearDown() override
    {
        closeConnection();
        Platform::setAlertHandler({});
        ::unsetenv("FAKE_CHILD_MODE");
        ::unsetenv("NORVO_RPC_DIR");
        VRPC::bridgeTimeouts() = VRPC::BridgeTimeouts{};
        connectionTimeouts() = ConnectionTimeouts{};
    }

    void mode(const char* m) { ::setenv("FAKE_CHILD_MODE", m, 1); }

    // Files this connection left in the base-name folder.
    std::vector<std::string> leftovers() const
    {
        std::vector<std::string> files;
        for (const auto& e : fs::directory_iterator(dir_.path()))
            if (e.path().filename().string().rfind("norvo-", 0) == 0)
                files.push_back(e.path().filename().string());
        return files;
    }

    std::vector<std::string> alerts()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return alerts_;
    }

    VRPC::Message request(const std::vector<char>& payload)
    {
        VRPC::Message reply;
        VRPC::send_message_sync(VRPC::brokerHandle(), VRPC::M2S_UpdateUI, 0, payload.data(),
                                static_cast<int32_t>(payload.size()), &reply, 0);
        return reply;
    }

    Norvo::Test::TempDir dir_;
    std::mutex mutex_;
    std::vector<std::string> alerts_;
};

} // namespace

TEST(SharedName, FolderComesFromTheFirstVariableSet)
{
    Norvo::Test::TempDir dir;
    const std::string d = dir.path().string();
    const auto cwd = fs::current_path();
    fs::current_path(dir.path()); // where an empty folder name puts the file
    struct Case {
        std::map<std::string, std::string> env;
        std::string folder; // the expected name without its six unique characters
    };
    const Case cases[] = {
        {{{"NORVO_RPC_DIR", d}, {"TMPDIR", "/nonexistent"}}, d + "/norvo-"},
        {{{"TMPDIR", d + "/"}}, d + "/norvo-"},
        {{{"TMP", d}}, d + "/norvo-"},
        {{{"TEMP", d}}, d + "/norvo-"},
        {{}, "/tmp/norvo-"},
        {{{"NORVO_RPC_DIR", ""}, {"TMPDIR", d}}, "norvo-"},
        {{{"NORVO_RPC_DIR", d + "\\"}}, d + "\\norvo-"},
        {{{"NORVO_RPC_DIR", std::string(2000, 'x')}}, "/tmp/norvo-"},
    };
    for (const auto& c : cases) {
        const std::string name = makeSharedName([&](const char* var) -> const char* {
            const auto it = c.env.find(var);
            return it == c.env.end() ? nullptr : it->second.c_str();
        });
        ASSERT_EQ(name.size(), c.folder.size() + 6) << name;
        EXPECT_EQ(name.substr(0, c.folder.size()), c.folder);
        EXPECT_NE(name.substr(c.folder.size()), "XXXXXX") << "not made unique";
        struct stat st{};
        ASSERT_EQ(::stat(name.c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        fs::remove(name);
    }
    fs::current_path(cwd);
}

TEST_F(Connection, ConnectsToTheChildInsideTheBundleAndClosesCleanly)
{
    ASSERT_TRUE(initConnection());
    const int pid = childProcessId();
    EXPECT_GT(pid, 0);
    EXPECT_TRUE(childIsRunning());
    EXPECT_EQ(leftovers().size(), 3u); // the name file and both pumps
    const std::vector<char> payload = {'p', 'i', 'n', 'g'};
    EXPECT_EQ(request(payload).data, payload);
    // A second connect returns the first result without a new child.
    EXPECT_TRUE(initConnection());
    EXPECT_EQ(childProcessId(), pid);

    closeConnection();
    closeConnection();
    EXPECT_TRUE(vanishes(pid));
    EXPECT_TRUE(leftovers().empty());
    EXPECT_TRUE(alerts().empty()) << alerts().front();
}

TEST_F(Connection, HandshakeAnswers)
{
    struct Case {
        const char* mode;
        bool adopted; // the reported pid replaces the started child's handle
    };
    const Case cases[] = {{"pid8", false}, {"pid4", false}, {"zero", false}, {"foreign", true}};
    for (const auto& c : cases) {
        mode(c.mode);
        ASSERT_TRUE(initConnection()) << c.mode;
        if (c.adopted) {
            // The handle is gone, but the child still answers and is still reaped.
            EXPECT_EQ(childProcessId(), 0) << c.mode;
            EXPECT_EQ(VRPC::brokerHandle()->p->peerProcess(), 1) << c.mode;
        } else {
            EXPECT_GT(childProcessId(), 0) << c.mode;
        }
        EXPECT_EQ(request({'a'}).type, VRPC::S2M_ParamStr) << c.mode;
        closeConnection();
        EXPECT_TRUE(leftovers().empty()) << c.mode;
    }
}

TEST_F(Connection, ForeignPidChildIsStillReaped)
{
    mode("foreign");
    ASSERT_TRUE(initConnection());
    EXPECT_EQ(childProcessId(), 0);
    closeConnection();
    // Find the child by its parent: it is ours even without a handle.
    for (const int child : Norvo::Test::childrenOf(::getpid()))
        EXPECT_TRUE(vanishes(child)) << "child " << child << " left behind";
}

TEST_F(Connection, SilentChildTimesOutAndLeavesNothingBehind)
{
    mode("silent");
    connectionTimeouts().handshakeSeconds = 1;
    EXPECT_FALSE(initConnection());
    EXPECT_FALSE(initConnection()); // the failure is remembered
    const auto shown = alerts();
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.back().find("Handshake failed"), std::string::npos);
    EXPECT_EQ(childProcessId(), 0);
    EXPECT_TRUE(leftovers().empty());
    EXPECT_EQ(VRPC::brokerHandle(), nullptr);
}

TEST_F(Connection, ChildDyingDuringARequestEndsItWithinASlice)
{
    mode("die");
    ASSERT_TRUE(initConnection());
    auto reply = std::async(std::launch::async, [&] { return request({'r'}); });
    ASSERT_EQ(reply.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(reply.get().type, VRPC::Msg_None);
}

// A child that is gone before it answers the handshake fails the connection
// at the next slice of the handshake's wait, not after its whole time.
TEST_F(Connection, ChildEndingBeforeTheHandshakeFailsTheConnectionAtOnce)
{
    connectionTimeouts().handshakeSeconds = 600;
    for (const char* m : {"exit", "die-at-handshake"}) {
        mode(m);
        auto connected = std::async(std::launch::async, [] { return initConnection(); });
        ASSERT_EQ(connected.wait_for(60s), std::future_status::ready) << m;
        EXPECT_FALSE(connected.get()) << m;
        closeConnection();
        EXPECT_TRUE(leftovers().empty()) << m;
    }
    // Only the child that ran into the handshake makes it fail; the other
    // was seen not running right after its start, or during the handshake.
    const auto shown = alerts();
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.back().find("Handshake failed"), std::string::npos);
}

// A stopped child holds the host's thread only until the host's abort check
// says so; closing then ends the child and removes every file.
TEST_F(Connection, StoppedChildIsLeftByTheAbortCheckAndEndedAtClose)
{
    ASSERT_TRUE(initConnection());
    const int pid = childProcessId();
    ASSERT_TRUE(Norvo::Test::stopProcess(pid));
    std::atomic<bool> abortNow{false};
    auto stuck = std::async(std::launch::async, [&] {
        VRPC::Message reply;
        const char byte = 'x';
        VRPC::send_message_sync(VRPC::brokerHandle(), VRPC::M2S_UpdateUI, 0, &byte, 1, &reply, 0,
                                [&] { return abortNow.load(); });
        return reply;
    });
    EXPECT_EQ(stuck.wait_for(300ms), std::future_status::timeout) << "ended before the abort";
    abortNow = true;
    ASSERT_EQ(stuck.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(stuck.get().type, VRPC::Msg_None);
    closeConnection();
    EXPECT_TRUE(vanishes(pid));
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(Connection, HungChildIsKilledAtClose)
{
    mode("hang");
    ASSERT_TRUE(initConnection());
    const int pid = childProcessId();
    // The child stops reading: this request never gets its answer.
    auto stuck = std::async(std::launch::async, [&] { return request({'h'}); });
    std::this_thread::sleep_for(100ms);
    auto closing = std::async(std::launch::async, [] { closeConnection(); });
    ASSERT_EQ(closing.wait_for(30s), std::future_status::ready);
    EXPECT_TRUE(vanishes(pid));
    ASSERT_EQ(stuck.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(stuck.get().type, VRPC::Msg_None);
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(Connection, MissingChildApplicationIsNamedInTheError)
{
    setPluginIdentity({"com.norvo.test.plugin", "Renamed"});
    try {
        initConnection();
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        const std::string text = e.what();
        EXPECT_EQ(text.rfind("Main module '", 0), 0u) << text;
        EXPECT_NE(text.find("/Contents/Resources/Renamed.app' not found!"), std::string::npos) << text;
    }
    EXPECT_TRUE(leftovers().empty());
    // Not remembered as tried: with the application back, the next attempt connects.
    setPluginIdentity({"com.norvo.test.plugin", "FakeChild"});
    EXPECT_TRUE(initConnection());
}

TEST_F(Connection, RequestAfterTheChildDiedStartsANewOneOnce)
{
    EXPECT_TRUE(connectionForRequest()); // no attempt yet: connects
    const int first = childProcessId();
    ASSERT_GT(first, 0);
    const std::string firstBase = VRPC::brokerHandle()->p->baseName();
    EXPECT_TRUE(connectionForRequest()); // the child runs: nothing changes
    EXPECT_EQ(childProcessId(), first);

    ::kill(first, SIGKILL);
    for (int i = 0; i < 1000 && childIsRunning(); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_FALSE(childIsRunning());
    EXPECT_TRUE(connectionForRequest());
    const int second = childProcessId();
    EXPECT_GT(second, 0);
    EXPECT_NE(second, first);
    EXPECT_NE(VRPC::brokerHandle()->p->baseName(), firstBase);
    EXPECT_FALSE(fs::exists(firstBase + "_m2s")) << "the dead connection's files stay";
    EXPECT_EQ(leftovers().size(), 3u);
    const std::vector<char> payload = {'o', 'k'};
    EXPECT_EQ(request(payload).data, payload);
    EXPECT_TRUE(connectionForRequest());
    EXPECT_EQ(childProcessId(), second) << "started again without a death";
    EXPECT_TRUE(vanishes(first));
}

TEST_F(Connection, RequestAfterAFailedConnectDoesNotTryAgain)
{
    mode("silent");
    connectionTimeouts().handshakeSeconds = 1;
    EXPECT_FALSE(initConnection());
    mode("pid8");
    EXPECT_FALSE(connectionForRequest());
    EXPECT_EQ(childProcessId(), 0);
    EXPECT_EQ(VRPC::brokerHandle(), nullptr);
}
