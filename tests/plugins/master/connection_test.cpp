// The plug-in's connection to a (fake) filter application started from the
// test program's own bundle.

#include "plugins/master/connection.h"
#include "plugins/master/requests.h"

#include "bridge/broker.h"
#include "bridge/config.h"
#include "bridge/log.h"

#include "platform/alert.h"
#include "platform/process.h"

#include "tests/support/proc_stat.h"
#include "tests/support/small_folder.h"
#include "tests/support/starved.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <optional>
#include <csignal>
#include <cstring>
#include <pwd.h>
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
        VRPC::bridgeTimeouts().stoppedGrace = 300ms;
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
        ::unsetenv("FAKE_CHILD_MARK");
        ::unsetenv("NORVO_RPC_DIR");
        VRPC::bridgeTimeouts() = VRPC::BridgeTimeouts{};
        connectionTimeouts() = ConnectionTimeouts{};
        answerBounds() = AnswerBounds{};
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
        ConnectionFolder made = ConnectionFolder::create(sharedFolderParent([&](const char* var) -> const char* {
            const auto it = c.env.find(var);
            return it == c.env.end() ? nullptr : it->second.c_str();
        }));
        const std::string folder = made.folder();
        ASSERT_EQ(folder.size(), c.folder.size() + 6) << folder;
        EXPECT_EQ(folder.substr(0, c.folder.size()), c.folder);
        EXPECT_NE(folder.substr(c.folder.size()), "XXXXXX") << "not made unique";
        EXPECT_EQ(made.baseName(), folder + "/norvo");
        struct stat st{};
        ASSERT_EQ(::lstat(folder.c_str(), &st), 0) << folder;
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u) << "only its owner may put anything in it";
        ASSERT_EQ(::lstat(made.baseName().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        made.remove();
        EXPECT_FALSE(fs::exists(folder));
    }
    fs::current_path(cwd);
}

TEST_F(Connection, ConnectsToTheChildInsideTheBundleAndClosesCleanly)
{
    ASSERT_TRUE(initConnection());
    const int pid = childProcessId();
    EXPECT_GT(pid, 0);
    EXPECT_TRUE(childIsRunning());
    // One folder with the name file and both pumps in it.
    const auto folders = leftovers();
    ASSERT_EQ(folders.size(), 1u);
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(dir_.path() / folders[0]))
        files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"norvo", "norvo_m2s", "norvo_s2m"}));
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

// Another local user cannot block a connection: whatever they plant in the
// shared folder is left alone, and they cannot put anything into the
// connection's own folder.
TEST_F(Connection, AnotherUsersPlantedNamesCannotBlockAConnection)
{
    constexpr int kOtherUser = 42421; // an id no account has: no user is created
    if (::geteuid() != 0 || !fs::exists("/usr/bin/setpriv"))
        GTEST_SKIP() << "needs root to act as a second user";
    ASSERT_EQ(::getpwuid(kOtherUser), nullptr) << "the id belongs to an account";
    // A shared folder as /tmp is: anybody may create, only owners remove.
    const fs::path shared = dir_.path() / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0711), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    ::setenv("NORVO_RPC_DIR", shared.c_str(), 1);
    const auto asOtherUser = [&](const std::string& script) {
        auto p = Platform::ChildProcess::start(
            "/usr/bin/setpriv", {"--reuid=" + std::to_string(kOtherUser), "--regid=" + std::to_string(kOtherUser),
                                 "--clear-groups", "/bin/sh", "-c", script});
        return p.wait(30s).value_or(-1);
    };
    // Look-alikes of connection folders, a stale one among them, and a link
    // that leads into a folder of ours.
    fs::create_directory(dir_.path() / "ours");
    Norvo::Test::writeFile((dir_.path() / "ours" / "norvo").string(), "mine");
    ASSERT_EQ(asOtherUser("cd '" + shared.string() + "' && "
                          "mkdir -m 777 norvo-AAAAAA && touch norvo-AAAAAA/norvo norvo-AAAAAA/norvo_m2s norvo-AAAAAA/norvo_s2m && "
                          "mkdir norvo-BBBBBB && touch norvo-CCCCCC norvo-CCCCCC_m2s norvo-CCCCCC_s2m && "
                          "ln -s '" + (dir_.path() / "ours").string() + "' norvo-DDDDDD"),
              0);
    const auto planted = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(shared))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const auto before = planted();

    ASSERT_TRUE(initConnection());
    const std::string base = sharedName();
    const fs::path folder = fs::path(base).parent_path();
    EXPECT_EQ(folder.parent_path(), shared);
    EXPECT_EQ(request({'o', 'k'}).data, (std::vector<char>{'o', 'k'}));
    for (const char* suffix : {"_m2s", "_s2m", "_x"}) {
        const std::string name = base + suffix;
        EXPECT_NE(asOtherUser("{ touch '" + name + "' || ln -s /etc '" + name + "'; } 2>/dev/null"), 0) << name;
    }
    for (const auto& e : fs::directory_iterator(folder)) {
        struct stat st{};
        ASSERT_EQ(::lstat(e.path().c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, ::geteuid()) << e.path();
        EXPECT_NE(e.path().filename(), fs::path(base + "_x").filename()) << "planted in the connection's folder";
    }

    closeConnection();
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(planted(), before) << "another user's entries were touched";
    EXPECT_TRUE(fs::exists(dir_.path() / "ours" / "norvo")) << "followed the planted link";
}

// Pumps that do not fit on the file system fail the connection; nothing of
// it is left there.
TEST_F(Connection, FullFileSystemFailsTheConnectionAndLeavesNothing)
{
    const Norvo::Test::SmallFolder small(dir_, 16);
    if (!small.mounted())
        GTEST_SKIP() << "no privilege to mount a small folder";
    ::setenv("NORVO_RPC_DIR", small.path().c_str(), 1);
    try {
        initConnection();
        ADD_FAILURE() << "connected on a full file system";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "no space left for the connection's files in " + small.path() + "/ (they take 301 MB)");
    }
    EXPECT_TRUE(fs::is_empty(small.path()));
    EXPECT_EQ(childProcessId(), 0) << "the child starts only after the bridge exists";
    EXPECT_EQ(VRPC::brokerHandle(), nullptr);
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

TEST_F(Connection, SilentChildFailsItsStartAndLeavesNothingBehind)
{
    mode("silent");
    VRPC::bridgeTimeouts().idleGrace = 500ms;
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
    EXPECT_FALSE(fs::exists(fs::path(firstBase).parent_path())) << "the dead connection's folder stays";
    EXPECT_EQ(leftovers().size(), 1u) << "one connection folder";
    const std::vector<char> payload = {'o', 'k'};
    EXPECT_EQ(request(payload).data, payload);
    EXPECT_TRUE(connectionForRequest());
    EXPECT_EQ(childProcessId(), second) << "started again without a death";
    EXPECT_TRUE(vanishes(first));
}

// A start and a request are judged by the application's own work. One
// that works on a busy machine, starved of processor time, is waited for
// past the bound, which counts only the time it ran; one that works without
// end is given up on once it has worked for the bound (for a request: see
// HungChildIsEndedAndReplacedAtTheNextRequest). One that sleeps is given up
// on after the idle grace (see the test below).
TEST_F(Connection, StartAndRequestsAreBoundByTheApplicationsOwnWork)
{
    // Far less than the 3 s the stand-in works, more than it works at full
    // speed before the test starves it on a loaded machine.
    connectionTimeouts().handshakeSeconds = 2;
    answerBounds().answerSeconds = 2;
    VRPC::bridgeTimeouts().idleGrace = 1s;
    const std::string mark = dir_.file("working");
    ::setenv("FAKE_CHILD_MARK", mark.c_str(), 1);
    struct Case {
        const char* mode;
        bool starved;
        const char* failure; // of the start
    };
    const Case cases[] = {
        {"spin-start", true, ""}, // 3 s of work before it answers its start
        {"spin", true, ""},       // 3 s of work before it answers each request
        {"spin-hang-start", false, "the filter application did not answer its start within 2 s of work"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.starved ? ", starved" : ""));
        mode(c.mode);
        fs::remove(mark);
        std::optional<Norvo::Test::BusyProcessor> busy;
        if (c.starved)
            busy.emplace();
        const auto starveOnceAtWork = [&] {
            if (!busy)
                return;
            for (int i = 0; i < 3000 && !fs::exists(mark); ++i)
                std::this_thread::sleep_for(10ms);
            // Found as this process's child: the plug-in's record of it is
            // locked while it starts.
            const auto children = Norvo::Test::childrenOf(::getpid());
            ASSERT_EQ(children.size(), 1u);
            const int child = children.front();
            // Once it has got to its work at full speed.
            const auto before = Platform::processStatus(child).processorTime;
            for (int i = 0; i < 3000 && Platform::processStatus(child).processorTime - before < 50ms; ++i)
                std::this_thread::sleep_for(1ms);
            busy->start(child);
        };
        const bool startWorks = std::string(c.mode) != "spin";
        auto connected = std::async(std::launch::async, [] { return initConnection(); });
        if (startWorks)
            starveOnceAtWork();
        ASSERT_EQ(connected.wait_for(60s), std::future_status::ready);
        EXPECT_EQ(connected.get(), *c.failure == '\0');
        EXPECT_EQ(connectionFailure(), c.failure);
        if (startWorks) {
            busy.reset();
        } else {
            VRPC::Message reply;
            const char byte = 'w';
            auto requested = std::async(std::launch::async,
                                        [&] { return Master::request(VRPC::M2S_UpdateUI, &byte, 1, &reply); });
            starveOnceAtWork();
            ASSERT_EQ(requested.wait_for(60s), std::future_status::ready);
            EXPECT_EQ(requested.get(), VRPC::SendEnd::Replied);
            EXPECT_EQ(reply.data, std::vector<char>{'w'});
            busy.reset();
        }
        closeConnection();
    }
}

// A failed start is tried again by a later request, but not before the
// retry interval has passed; each failure says what failed.
TEST_F(Connection, RequestAfterAFailedConnectTriesAgainOnlyAfterTheInterval)
{
    struct Case {
        const char* mode;
        const char* failure;
    };
    const Case cases[] = {
        {"silent", "the filter application stopped working during its start"},
        {"die-at-handshake", "the filter application ended during its start (exit status 3)"},
        {"exit", "the filter application ended during its start (exit status 1)"},
    };
    connectionTimeouts().retryInterval = 1s;
    VRPC::bridgeTimeouts().idleGrace = 500ms;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        mode(c.mode);
        EXPECT_FALSE(connectionForRequest());
        EXPECT_EQ(connectionFailure(), c.failure);
        const auto failedAt = std::chrono::steady_clock::now();
        mode("pid8");
        // Too soon: the failure stands, nothing is started.
        EXPECT_FALSE(connectionForRequest());
        EXPECT_EQ(connectionFailure(), c.failure);
        EXPECT_EQ(childProcessId(), 0);
        EXPECT_EQ(VRPC::brokerHandle(), nullptr);
        EXPECT_TRUE(Norvo::Test::childrenOf(::getpid()).empty());
        std::this_thread::sleep_until(failedAt + connectionTimeouts().retryInterval);
        ASSERT_TRUE(connectionForRequest());
        EXPECT_EQ(connectionFailure(), "");
        EXPECT_EQ(request({'o', 'k'}).data, (std::vector<char>{'o', 'k'}));
        closeConnection();
    }
}

// A child that takes a request and never answers it (and ignores the
// request to end) holds a request only until it has worked for the
// request's bound, or until it has wanted no processor for the idle grace. The next request ends that child and
// starts a new one with a new bridge.
TEST_F(Connection, HungChildIsEndedAndReplacedAtTheNextRequest)
{
    struct Case {
        const char* mode; // works without end, or sleeps
        int bound;
        std::chrono::milliseconds idleGrace;
        VRPC::SendEnd end;
    };
    const Case cases[] = {{"spin-hang", 1, 600s, VRPC::SendEnd::TimedOut},
                          {"hang", 600, 500ms, VRPC::SendEnd::PeerIdle}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        mode(c.mode);
        answerBounds().answerSeconds = c.bound;
        VRPC::bridgeTimeouts().idleGrace = c.idleGrace;
        ASSERT_TRUE(connectionForRequest());
        const int hung = childProcessId();
        const std::string hungBase = VRPC::brokerHandle()->p->baseName();
        VRPC::Message reply;
        const char byte = 'h';
        EXPECT_EQ(Master::request(VRPC::M2S_UpdateUI, &byte, 1, &reply), c.end);
        EXPECT_EQ(reply.type, VRPC::Msg_None);
        EXPECT_FALSE(connectionAnswers());
        EXPECT_EQ(failureText(c.end), "the filter application stopped answering");

        mode("pid8");
        ASSERT_TRUE(connectionForRequest());
        EXPECT_TRUE(vanishes(hung)) << "the hung child is left";
        EXPECT_NE(childProcessId(), hung);
        EXPECT_NE(VRPC::brokerHandle()->p->baseName(), hungBase);
        EXPECT_EQ(Master::request(VRPC::M2S_UpdateUI, &byte, 1, &reply), VRPC::SendEnd::Replied);
        EXPECT_EQ(reply.data, std::vector<char>{'h'});
        EXPECT_EQ(leftovers().size(), 1u) << "one connection folder";
        closeConnection();
    }
}

// Requests on one thread while another replaces the connection of a child
// that died: each ends plainly, or waits for the new connection and is
// answered there; none finds the connection half made.
TEST_F(Connection, RequestsWhileTheConnectionIsReplacedEndPlainlyOrReachTheNewOne)
{
    ASSERT_TRUE(connectionForRequest());
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const int dead = childProcessId();
        ::kill(dead, SIGKILL);
        while (Norvo::Test::procStat(dead).state != 'Z') // ended, not reaped yet
            std::this_thread::sleep_for(1ms);
        std::atomic<bool> replaced{false};
        auto replacing = std::async(std::launch::async, [&] {
            const bool made = connectionForRequest();
            replaced = true;
            return made;
        });
        int answered = 0;
        while (!replaced.load() || answered == 0) {
            VRPC::Message reply;
            const char byte = 'q';
            VRPC::SendEnd end = VRPC::SendEnd::Shut;
            ASSERT_NO_THROW(end = Master::request(VRPC::M2S_UpdateUI, &byte, 1, &reply));
            if (end == VRPC::SendEnd::Replied) {
                EXPECT_EQ(reply.data, std::vector<char>{'q'});
                ++answered;
            } else {
                EXPECT_FALSE(failureText(end).empty());
            }
        }
        EXPECT_TRUE(replacing.get());
    }
}

// A child stopped by a signal holds a request without bound or abort check
// only for the grace. The next request continues and ends it, and starts a
// new one.
TEST_F(Connection, StoppedChildEndsAWaitWithoutBoundAndIsReplaced)
{
    ASSERT_TRUE(connectionForRequest());
    const int stopped = childProcessId();
    ASSERT_TRUE(Norvo::Test::stopProcess(stopped));
    auto stuck = std::async(std::launch::async, [&] {
        VRPC::Message reply;
        const char byte = 's';
        const auto end = VRPC::send_message_sync(VRPC::brokerHandle(), VRPC::M2S_UpdateUI, 0, &byte, 1, &reply, 0);
        EXPECT_EQ(reply.type, VRPC::Msg_None);
        return end;
    });
    ASSERT_EQ(stuck.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(stuck.get(), VRPC::SendEnd::PeerStopped);
    EXPECT_FALSE(connectionAnswers());

    ASSERT_TRUE(connectionForRequest());
    EXPECT_TRUE(vanishes(stopped)) << "the stopped child is left";
    EXPECT_EQ(request({'o', 'k'}).data, (std::vector<char>{'o', 'k'}));
}

// Requests of several threads, one waiting for its answer and the others
// for the slot and their turn, all end when the child dies; the next
// request gets a new child.
TEST_F(Connection, RequestsInFlightAllEndWhenTheChildDies)
{
    mode("hang"); // takes the first request and reads nothing more
    ASSERT_TRUE(connectionForRequest());
    const int first = childProcessId();
    std::vector<std::future<VRPC::SendEnd>> waiting;
    for (int i = 0; i < 4; ++i) {
        waiting.push_back(std::async(std::launch::async, [] {
            VRPC::Message reply;
            const char byte = 'w';
            return VRPC::send_message_sync(VRPC::brokerHandle(), VRPC::M2S_UpdateUI, 0, &byte, 1, &reply, 0);
        }));
        std::this_thread::sleep_for(50ms);
    }
    ::kill(first, SIGKILL);
    for (auto& w : waiting) {
        ASSERT_EQ(w.wait_for(30s), std::future_status::ready);
        EXPECT_EQ(w.get(), VRPC::SendEnd::PeerGone);
    }
    mode("pid8");
    ASSERT_TRUE(connectionForRequest());
    EXPECT_NE(childProcessId(), first);
    EXPECT_EQ(request({'o', 'k'}).data, (std::vector<char>{'o', 'k'}));
}

TEST(AnswerBounds, FramesGrowWithTheirPixelsAndTheDialogHasNone)
{
    const auto frame = [](int width, int height) {
        VRPC::RenderHeader header;
        header.width = width;
        header.height = height;
        return answerBoundSeconds(VRPC::M2S_Render, &header, sizeof header);
    };
    const AnswerBounds& b = answerBounds();
    EXPECT_EQ(frame(0, 0), b.frameSeconds);
    EXPECT_GT(frame(3840, 2160), frame(1920, 1080));
    EXPECT_EQ(frame(3840, 2160),
              static_cast<int>(std::ceil(b.frameSeconds + b.frameSecondsPerMegapixel * 3840 * 2160 / 1e6)));
    EXPECT_EQ(frame(-5, 100), b.frameSeconds) << "a nonsense size gets the least";
    EXPECT_EQ(answerBoundSeconds(VRPC::M2S_Render, "x", 1), b.frameSeconds);
    EXPECT_EQ(answerBoundSeconds(VRPC::M2S_DoDialog, nullptr, 0), 0);
    EXPECT_EQ(answerBoundSeconds(VRPC::M2S_ParamChanged, "x", 1), b.answerSeconds);
}

TEST(FrameSize, FramesBeyondTheBridgeAreRefusedInTheUsersWords)
{
    // The bridge carries its data limit: header, text and pixels together.
    const int64_t most = (VRPC::kDataLimit - VRPC::kRenderHeaderSize) / 4; // pixels
    EXPECT_TRUE(frameFits(most, 1, 4, 0));
    EXPECT_FALSE(frameFits(most, 1, 4, 1)) << "the text counts";
    EXPECT_FALSE(frameFits(most + 1, 1, 4, 0));
    EXPECT_TRUE(frameFits(3840, 2160, 4, 4096));
    EXPECT_TRUE(frameFits(3840, 2160, 8, 4096));
    EXPECT_FALSE(frameFits(7000, 7000, 4, 0));
    EXPECT_FALSE(frameFits(20000, 20000, 4, 0));
    EXPECT_FALSE(frameFits(1LL << 40, 1LL << 40, 4, 0)) << "no overflow";
    EXPECT_TRUE(frameFits(0, 1 << 30, 4, 0));
    EXPECT_EQ(frameTooLargeText(7000, 7000, 4),
              "The frame of 7000 x 7000 pixels is too large: the filter application takes frames of at most "
              "37.6 million pixels (151 MB), this one has 49.0 million.");
}
