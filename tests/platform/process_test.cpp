// Child processes and the liveness test, with real processes.

#include "platform/process.h"
#include "platform/proc_stat.h"
#include "platform/process_activity.h"

#include "tests/support/descriptors_used_up.h"
#include "tests/support/frozen.h"
#include "tests/support/mapped_file.h"
#include "tests/support/path_calls.h"
#include "tests/support/proc_stat.h"
#include "tests/support/slow_disk.h"
#include "tests/support/slow_share.h"
#include "tests/support/starved.h"
#include "tests/support/temp_dir.h"
#include "tests/support/threads_named.h"
#include "tests/support/within_limit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <dlfcn.h>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace Norvo::Platform;
using namespace std::chrono_literals;

extern char** environ;

namespace {

struct Report {
    std::vector<std::string> env;
    std::vector<int> fds;
    std::string blocked, ignored;
};

Report readReport(const std::string& path)
{
    Report r;
    std::istringstream in(Norvo::Test::readFile(path));
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("env ", 0) == 0)
            r.env.push_back(line.substr(4));
        else if (line.rfind("fd ", 0) == 0)
            r.fds.push_back(std::stoi(line.substr(3)));
        else if (line.rfind("SigBlk:", 0) == 0)
            r.blocked = line.substr(line.find_first_not_of(" \t", 7));
        else if (line.rfind("SigIgn:", 0) == 0)
            r.ignored = line.substr(line.find_first_not_of(" \t", 7));
    }
    return r;
}

// Waits until `done`; ends the test program with a failure past `limit`.
void waitFor(const std::function<bool()>& done, std::chrono::seconds limit = 30s)
{
    Norvo::Test::withinLimit(
        [&] {
            while (!done())
                std::this_thread::sleep_for(1ms);
            return 0;
        },
        limit);
}

bool hasVariable(const Report& r, const std::string& name)
{
    for (const auto& e : r.env)
        if (e.rfind(name + "=", 0) == 0)
            return true;
    return false;
}

// What the kernel counts of the main thread of a process: its state, the
// switches it asked for (one at each sleep) and the times it was put on a
// processor, the bytes it asked a disk for and those its read calls
// returned, the pages brought in from a file for it, and the time it ran
// and waited for a processor.
struct ThreadCounts {
    char state = '?';
    uint64_t yielded = 0;
    uint64_t slices = 0;
    uint64_t asked = 0;
    uint64_t returned = 0;
    uint64_t pages = 0;
    std::chrono::nanoseconds ran{0};
    std::chrono::nanoseconds queued{0};
};

ThreadCounts mainThreadCounts(int pid)
{
    const std::string dir = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/";
    ThreadCounts c;
    std::string line;
    {
        // The state follows the command name, which is in parentheses and
        // may itself hold blanks and parentheses; the major faults are the
        // tenth field from the state on.
        std::ifstream stat(dir + "stat");
        std::getline(stat, line);
        const auto close = line.rfind(')');
        if (close != std::string::npos) {
            std::istringstream fields(line.substr(close + 1));
            std::string skipped;
            fields >> c.state;
            for (int i = 0; i < 8; ++i)
                fields >> skipped;
            fields >> c.pages;
        }
    }
    std::ifstream status(dir + "status");
    while (std::getline(status, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
            c.yielded = std::stoull(line.substr(line.find(':') + 1));
    std::ifstream io(dir + "io");
    for (std::string key; io >> key;) {
        uint64_t value = 0;
        io >> value;
        if (key == "rchar:")
            c.returned = value;
        else if (key == "read_bytes:")
            c.asked = value;
    }
    std::ifstream schedstat(dir + "schedstat");
    long long ran = 0, queued = 0;
    schedstat >> ran >> queued >> c.slices;
    c.ran = std::chrono::nanoseconds(ran);
    c.queued = std::chrono::nanoseconds(queued);
    return c;
}

std::string describe(const ThreadCounts& c)
{
    std::ostringstream out;
    out << c.state << ", " << c.yielded << " sleeps, " << c.slices << " slices, asked a disk for " << c.asked
        << " B, its calls returned " << c.returned << " B, " << c.pages << " pages brought in, ran "
        << c.ran.count() / 1000 << " us, waited for a processor " << c.queued.count() / 1000 << " us";
    return out.str();
}

} // namespace

TEST(ChildProcess, StartsWithACleanInheritance)
{
    Norvo::Test::TempDir dir;
    const std::string out = dir.file("report");
    // What a host might have set up in its own process.
    ::setenv("LD_PRELOAD", "/host/libhook.so", 1);
    ::setenv("LD_LIBRARY_PATH", "/host/lib", 1);
    ::setenv("QT_PLUGIN_PATH", "/host/qt/plugins", 1);
    ::setenv("QT_QPA_PLATFORM_PLUGIN_PATH", "/host/qt/platforms", 1);
    ::setenv("LINECAST_KEPT", "yes", 1);
    // The standard descriptors this program was given (all three, unless
    // its caller closed one): the child has those and no other.
    std::vector<int> standard;
    for (int fd = 0; fd < 3; ++fd)
        if (::fcntl(fd, F_GETFD) >= 0)
            standard.push_back(fd);
    // No close-on-exec, and above the standard descriptors even where one
    // of them is closed.
    const int opened = ::open("/dev/null", O_RDONLY);
    const int leaked = ::fcntl(opened, F_DUPFD, 3);
    ::close(opened);
    ASSERT_GE(leaked, 3);
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &block, &old);
    auto oldHandler = std::signal(SIGUSR2, SIG_IGN);

    auto child = ChildProcess::start(PROCESS_PROBE_PATH, {"report", out});
    const auto status = child.wait(10s);

    std::signal(SIGUSR2, oldHandler);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    ::close(leaked);
    for (const char* v : {"LD_PRELOAD", "LD_LIBRARY_PATH", "QT_PLUGIN_PATH", "QT_QPA_PLATFORM_PLUGIN_PATH", "LINECAST_KEPT"})
        ::unsetenv(v);

    ASSERT_EQ(status, 0);
    const Report r = readReport(out);
    for (const auto& name : strippedEnvironmentVariables())
        EXPECT_FALSE(hasVariable(r, name)) << name;
    EXPECT_TRUE(hasVariable(r, "LINECAST_KEPT"));
    EXPECT_EQ(r.fds, standard);
    EXPECT_EQ(r.blocked, "0000000000000000");
    // The C library ignores its two internal signals (32 and 33) across every
    // spawn and installs its own handlers at start; all others are default.
    EXPECT_EQ(std::stoull(r.ignored, nullptr, 16) & ~0x180000000ull, 0u) << r.ignored;
}

TEST(ChildProcess, RefusesARelativePath)
{
    EXPECT_THROW(ChildProcess::start("process_probe", {"exit", "0"}), std::runtime_error);
    EXPECT_THROW(ChildProcess::start("", {}), std::runtime_error);
    EXPECT_THROW(ChildProcess::start("/nonexistent/program", {}), std::runtime_error);
}

TEST(ChildProcess, ReportsExitStatusAndIsReaped)
{
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    const Case cases[] = {{{"exit", "0"}, 0}, {{"exit", "7"}, 7}};
    for (const auto& c : cases) {
        auto child = ChildProcess::start(PROCESS_PROBE_PATH, c.args);
        const int pid = child.pid();
        EXPECT_EQ(child.wait(10s), c.status);
        EXPECT_FALSE(child.running());
        // Reaped: the id no longer names a child of ours.
        EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
        EXPECT_FALSE(processAlive(pid));
    }
}

TEST(ChildProcess, TerminateEndsEvenAChildThatIgnoresTheRequest)
{
    auto polite = ChildProcess::start(PROCESS_PROBE_PATH, {"sleep"});
    polite.terminate(5s);
    EXPECT_EQ(polite.exitStatus(), 128 + SIGTERM);

    Norvo::Test::TempDir dir;
    const std::string ready = dir.file("ready");
    auto stubborn = ChildProcess::start(PROCESS_PROBE_PATH, {"ignore-term", ready});
    for (int i = 0; i < 1000 && !std::filesystem::exists(ready); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(std::filesystem::exists(ready));
    stubborn.terminate(300ms);
    EXPECT_EQ(stubborn.exitStatus(), 128 + SIGKILL);
    EXPECT_FALSE(processAlive(stubborn.pid()));
}

TEST(ChildProcess, TerminateReachesAStoppedChild)
{
    // A child that ends itself on the request: while stopped, it cannot.
    Norvo::Test::TempDir dir;
    const std::string ready = dir.file("ready");
    auto child = ChildProcess::start(PROCESS_PROBE_PATH, {"handle-term", ready});
    for (int i = 0; i < 1000 && !std::filesystem::exists(ready); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(std::filesystem::exists(ready));
    child.signal(SIGSTOP);
    // Ended by its own handler, not by the kill after the grace.
    child.terminate(20s);
    EXPECT_EQ(child.exitStatus(), 7);
}

// A child that a kill cannot end yet is let go of: one frozen with its
// control group (a container's pause), which ends once thawed, and one
// whose thread waits for the answer of a share's server that took its
// request and hung, which ends once the share is gone. terminate does not
// wait for it past kKillWait, and it is reaped once it ends.
TEST(ChildProcess, TerminateLetsGoOfAChildAKillCannotEnd)
{
    enum class Held { Frozen, OnAHungShare };
    struct Case {
        const char* name;
        Held held;
    };
    const Case cases[] = {
        {"frozen", Held::Frozen},
        {"waiting for a share that never answers", Held::OnAHungShare},
    };
    std::string skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Norvo::Test::SlowShare> share;
        std::vector<std::string> args = {"sleep"};
        if (c.held == Held::OnAHungShare) {
            share.emplace(1 << 20, Norvo::Test::SlowShare::Reads::Direct, 1 << 30, 0);
            if (!share->ready()) {
                skipped += std::string(c.name) + ": no privilege to mount a file system of its own; ";
                continue;
            }
            args = {"share-reads", share->file(), "calls"};
        }
        auto child = ChildProcess::start(PROCESS_PROBE_PATH, args);
        const int pid = child.pid();
        std::optional<Norvo::Test::FrozenGroup> group;
        if (c.held == Held::Frozen) {
            group.emplace(pid, Norvo::Test::FrozenGroup::Version::First);
            if (!group->holds()) {
                skipped += std::string(c.name) + ": no first version's freezer here, or no privilege to freeze a "
                                                 "control group; ";
                continue;
            }
            group->freeze(true);
            ASSERT_EQ(processState(pid), ProcessState::Frozen);
        } else {
            Norvo::Test::withinLimit([&] {
                while (share->unanswered() == 0)
                    std::this_thread::sleep_for(1ms);
                return 0;
            });
        }
        Norvo::Test::withinLimit([&] {
            child.terminate(200ms);
            return 0;
        });
        EXPECT_FALSE(child.valid()) << "let go of";
        EXPECT_EQ(Norvo::Test::procStat(pid).state, 'D') << "held, not ended";
        group.reset(); // thawed: the kill ends it
        share.reset(); // gone: the wait for its answer ends, and the kill ends it
        for (int i = 0; i < 1000 && std::filesystem::exists("/proc/" + std::to_string(pid)); ++i)
            std::this_thread::sleep_for(10ms);
        EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(pid))) << "left a zombie";
    }
    if (!skipped.empty())
        GTEST_SKIP() << skipped;
}

TEST(ChildProcess, DestructionLeavesNoZombie)
{
    int pid;
    {
        auto child = ChildProcess::start(PROCESS_PROBE_PATH, {"sleep"});
        pid = child.pid();
        ASSERT_TRUE(processAlive(pid));
    }
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
    EXPECT_FALSE(processAlive(pid));
}

TEST(ChildProcess, AChildWhoseMainThreadEndedIsNotRunning)
{
    // Its main thread is a zombie while another thread lives on, so waitpid
    // does not report it yet; its peers already take it for gone, and so
    // must the one who started it.
    Norvo::Test::TempDir dir;
    const std::string ready = dir.file("ready");
    auto child = ChildProcess::start(PROCESS_PROBE_PATH, {"main-ends", ready});
    for (int i = 0; i < 1000 && (!std::filesystem::exists(ready) || processAlive(child.pid())); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_FALSE(processAlive(child.pid()));
    EXPECT_EQ(::waitpid(child.pid(), nullptr, WNOHANG), 0) << "the process is still there";
    EXPECT_FALSE(child.running());
    child.terminate(5s);
    EXPECT_EQ(::waitpid(child.pid(), nullptr, WNOHANG), -1) << "reaped";
}

TEST(ChildProcess, AChildStartedElsewhereIsAdoptedEndedAndReaped)
{
    // Started behind ChildProcess's back, as a loaded plug-in's code would;
    // the request to end it as its default, however this program was
    // started (a runner that ignores SIGTERM leaves it ignored in all it
    // starts).
    char* argv[] = {const_cast<char*>(PROCESS_PROBE_PATH), const_cast<char*>("sleep"), nullptr};
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t request;
    sigemptyset(&request);
    sigaddset(&request, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &request);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, PROCESS_PROBE_PATH, nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    ASSERT_EQ(spawned, 0);
    auto child = ChildProcess::adopt(pid);
    EXPECT_TRUE(child.running());
    child.terminate(5s);
    EXPECT_EQ(child.exitStatus(), 128 + SIGTERM);
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1) << "not reaped";

    // One that has ended already, not reaped yet: reaped with its status.
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(4);
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(ended), &info, WEXITED | WNOWAIT), 0);
    auto late = ChildProcess::adopt(ended);
    late.terminate(5s);
    EXPECT_EQ(late.exitStatus(), 4);

    // Only this process's children.
    for (int other : {static_cast<int>(::getpid()), 1, 0, -1, static_cast<int>(ended)})
        EXPECT_THROW(ChildProcess::adopt(other), std::runtime_error) << other;
}

// A released child is no longer ours to end, but is still reaped once it
// ends: no zombie stays behind.
TEST(ChildProcess, ReleasedChildIsReapedWhenItEnds)
{
    auto child = ChildProcess::start(PROCESS_PROBE_PATH, {"sleep"});
    const int pid = child.pid();
    child.release();
    EXPECT_FALSE(child.valid());
    EXPECT_TRUE(processAlive(pid)) << "released, not ended";
    ::kill(pid, SIGKILL);
    for (int i = 0; i < 1000 && std::filesystem::exists("/proc/" + std::to_string(pid)); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(pid))) << "left a zombie";
}

// A host unloads a plug-in while a child it let go of still runs: the
// thread that waits to reap it must end with the code, not return into it.
TEST(ChildProcess, ReaperEndsWhenTheCodeItRunsIsUnloaded)
{
    void* module = ::dlopen(RELEASE_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << ::dlerror();
    const auto release = reinterpret_cast<int (*)(const char*)>(::dlsym(module, "releaseRunningChild"));
    ASSERT_NE(release, nullptr);
    const int pid = release(PROCESS_PROBE_PATH);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(Norvo::Test::threadsNamed(kChildReaperThreadName), 1u) << "nobody waits to reap it";
    ASSERT_EQ(::dlclose(module), 0);
    ASSERT_FALSE(Norvo::Test::mappedInThisProcess(RELEASE_MODULE_PATH)) << "the module stays loaded: nothing is shown";
    EXPECT_EQ(Norvo::Test::threadsNamed(kChildReaperThreadName), 0u) << "the reaper outlived the code it runs";
    // Still this process's child: ended and reaped here.
    EXPECT_TRUE(processAlive(pid));
    ::kill(pid, SIGKILL);
    EXPECT_EQ(::waitpid(pid, nullptr, 0), pid);
}

TEST(ProcessState, StoppedRunningAndGone)
{
    auto child = ChildProcess::start(PROCESS_PROBE_PATH, {"sleep"});
    EXPECT_EQ(processState(child.pid()), ProcessState::Running); // asleep counts as running
    ASSERT_TRUE(Norvo::Test::stopProcess(child.pid()));
    EXPECT_EQ(processState(child.pid()), ProcessState::Stopped);
    EXPECT_TRUE(processAlive(child.pid())) << "a stopped process is alive";
    child.signal(SIGCONT);
    for (int i = 0; i < 1000 && processState(child.pid()) != ProcessState::Running; ++i)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(processState(child.pid()), ProcessState::Running);
    const int pid = child.pid();
    child.terminate(5s);
    EXPECT_EQ(processState(pid), ProcessState::Gone);
    EXPECT_EQ(processState(0), ProcessState::Gone);
}

// A process frozen with its control group is frozen, under either
// version's freezer, whatever its threads show (waiting in the kernel under
// the first, asleep under the second); thawed, it runs.
TEST(ProcessState, FrozenWithItsControlGroup)
{
    using Version = Norvo::Test::FrozenGroup::Version;
    std::string skipped;
    for (const Version version : {Version::First, Version::Second}) {
        const char* name = version == Version::First ? "first version" : "second version";
        SCOPED_TRACE(name);
        if (!Norvo::Test::FrozenGroup::available(version)) {
            skipped += std::string(name) + ": no such freezer here, or no privilege to freeze a control group; ";
            continue;
        }
        auto child = ChildProcess::start(PROCESS_PROBE_PATH, {"sleep"});
        Norvo::Test::FrozenGroup group(child.pid(), version);
        ASSERT_TRUE(group.holds());
        EXPECT_EQ(processState(child.pid()), ProcessState::Running);
        group.freeze(true);
        EXPECT_EQ(processState(child.pid()), ProcessState::Frozen);
        EXPECT_TRUE(processAlive(child.pid()));
        group.freeze(false);
        EXPECT_EQ(processState(child.pid()), ProcessState::Running);
        child.terminate(5s);
    }
    if (!skipped.empty())
        GTEST_SKIP() << skipped;
}

// The processor time of a process grows while it works and stands still
// while it sleeps.
TEST(ProcessState, ProcessorTimeCountsWorkOnly)
{
    const auto spent = [] { return processStatus(::getpid()).processorTime; };
    const auto before = spent();
    const auto until = std::chrono::steady_clock::now() + 300ms;
    volatile unsigned long n = 0;
    while (std::chrono::steady_clock::now() < until)
        n = n + 1;
    EXPECT_GT(spent(), before) << "300 ms of work";

    Norvo::Test::TempDir dir;
    const std::string ready = dir.file("ready");
    auto sleeper = ChildProcess::start(PROCESS_PROBE_PATH, {"handle-term", ready}); // then waits for the signal
    for (int i = 0; i < 1000 && !std::filesystem::exists(ready); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(std::filesystem::exists(ready));
    // From the file written to the wait it runs a little more, later on a
    // busy machine: over 300 ms a sleeper runs next to nothing, while one at
    // work would run most of them.
    const auto asleep = processStatus(sleeper.pid()).processorTime;
    std::this_thread::sleep_for(300ms);
    EXPECT_LT(processStatus(sleeper.pid()).processorTime - asleep, 30ms);
}

// A process works whether or not a busy machine gives it a processor: the
// watch counts the time its threads ran and, for a thread at work, the time
// it waited for one, and tells when such a thread is held up. One that
// sleeps does next to no work, even when its idle loop wakes every
// millisecond and waits for a processor at each wake, or when it is frozen
// and thawed over and over (its threads then wait in the kernel at every
// freeze); so does one that waits in the kernel for ever, or over and over
// for nothing. One that waits in the kernel for what answers (a slow disk)
// works. Of a working one the watch counts nearly all the time, but of one
// whose waits are shorter than the time between two looks it counts only
// the waits it saw: a look that finds the thread between two waits misses
// the next, more often on a busy machine, where the thread waits for a
// processor after each. Half is still five times what a peer must show to
// be waited for.
TEST(ActivityWatch, CountsTheWorkOfAProcess)
{
    using Norvo::Test::Starvation;
    // What the test does around the process: it reads a slow disk, or is
    // frozen and thawed over and over.
    enum class Around { Nothing, SlowDisk, FrozenAndThawed };
    struct Case {
        const char* name;
        const char* mode;
        std::optional<Starvation> starved;
        // For a working one, the least share of the time the watch counts
        // as work; none for one that does no work.
        std::optional<double> counted;
        Around around = Around::Nothing;
        const char* ioFile = "io"; // the thread's file of counts of reads and writes the watch reads
    };
    const Case cases[] = {
        {"asleep", "sleep", {}, {}},
        {"asleep, its idle loop starved at the lowest priority", "ticking", Starvation::LowestPriority, {}},
        {"asleep, its idle loop starved at nice 19", "ticking", Starvation::Nice19, {}},
        {"asleep, its idle loop starved at the lowest priority among wake-ups", "ticking",
         Starvation::LowestPriorityAmongWakeUps, {}},
        {"waiting in the kernel", "stuck", {}, {}},
        {"waiting in the kernel for nothing, over and over", "empty-waits", {}, {}},
        // Each wait brings it a byte, of a pipe: a wait for another program.
        {"asleep, woken now and then by a pipe's data", "pipe-reads", {}, {}},
        {"at work", "spin", {}, 0.8},
        {"at work, then starved at the lowest priority", "spin", Starvation::LowestPriority, 0.8},
        {"at work, then starved at nice 19", "spin", Starvation::Nice19, 0.8},
        {"at work, then starved at the lowest priority among wake-ups", "spin",
         Starvation::LowestPriorityAmongWakeUps, 0.8},
        {"at work on short-lived threads", "short-threads", {}, 0.8},
        // As on a kernel that keeps no counts of a thread's reads and writes.
        {"asleep, its threads' counts of reads and writes unknown", "ticking", {}, {}, Around::Nothing,
         "no-such-io"},
        {"at work, its threads' counts of reads and writes unknown", "spin", {}, 0.8, Around::Nothing,
         "no-such-io"},
        // Last, as they need privileges.
        {"asleep, its watch reading now and then, frozen and thawed over and over", "watching", {}, {},
         Around::FrozenAndThawed},
        {"at work, reading a slow disk", "disk-reads", {}, 0.5, Around::SlowDisk},
    };
    std::string skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.around == Around::FrozenAndThawed &&
            !Norvo::Test::FrozenGroup::available(Norvo::Test::FrozenGroup::Version::First)) {
            skipped += std::string(c.name) + ": no first version's freezer here, or no privilege to freeze a "
                                             "control group; ";
            continue;
        }
        std::optional<Norvo::Test::SlowDisk> disk;
        std::vector<std::string> args = {c.mode};
        if (c.around == Around::SlowDisk) {
            disk.emplace(200 * 1024);
            if (!disk->ready())
                GTEST_SKIP() << skipped << c.name << ": no privilege to hold a disk to a rate";
            args.push_back(disk->file());
        }
        std::optional<Norvo::Test::BusyProcessor> busy;
        if (c.starved)
            busy.emplace(*c.starved);
        auto child = ChildProcess::start(PROCESS_PROBE_PATH, args);
        if (disk) {
            ASSERT_TRUE(disk->add(child.pid()));
        }
        std::optional<Norvo::Test::FrozenGroup> frozen;
        if (c.around == Around::FrozenAndThawed) {
            frozen.emplace(child.pid(), Norvo::Test::FrozenGroup::Version::First);
            ASSERT_TRUE(frozen->holds());
        }
        const bool works = c.counted.has_value();
        if (works) {
            std::this_thread::sleep_for(200ms); // started and at it
        } else {
            // Started (its start is work, and slow under a sanitizer) and
            // gone to sleep: its processor time stands still for a while.
            for (int i = 0; i < 100; ++i) {
                const auto before = processStatus(child.pid()).processorTime;
                std::this_thread::sleep_for(100ms);
                if (processStatus(child.pid()).processorTime == before)
                    break;
            }
            if (busy)
                busy->start(child.pid());
        }
        if (std::string(c.mode) == "stuck") {
            ASSERT_EQ(Norvo::Test::procStat(child.pid()).state, 'D');
        }
        std::optional<Norvo::Test::FreezingOverAndOver> freezing;
        if (frozen)
            freezing.emplace(*frozen, 50ms, 200ms);
        ActivityWatch watch(c.ioFile);
        const auto first = watch.look(child.pid());
        EXPECT_NE(first.status.state, ProcessState::Gone);
        EXPECT_FALSE(first.sinceLast);
        EXPECT_EQ(first.demand.count(), 0);
        // A process at work is starved once the watch has seen it at work,
        // as a user's job put at low priority is.
        if (busy && works) {
            for (int i = 0; i < 1000 && watch.look(child.pid()).demand.count() == 0; ++i)
                std::this_thread::sleep_for(10ms);
            busy->start(child.pid());
        }
        const auto ranBefore = processStatus(child.pid()).processorTime;
        std::chrono::nanoseconds worked{0}, wanted{0}, inKernel{0};
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 10; ++i) {
            std::this_thread::sleep_for(50ms);
            const auto look = watch.look(child.pid());
            ASSERT_TRUE(look.sinceLast);
            worked += look.demand;
            inKernel += look.inKernel;
            wanted += std::max<std::chrono::nanoseconds>(look.demand, watch.heldUp(start) ? *look.sinceLast : 0ns);
        }
        const auto ran = processStatus(child.pid()).processorTime - ranBefore;
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (works) {
            EXPECT_GT(wanted.count(), *c.counted * std::chrono::nanoseconds(elapsed).count());
        } else { // below what the broker waits for: work of a tenth of the time
            EXPECT_LT(worked, elapsed / 10);
        }
        EXPECT_LE(worked, elapsed * 12 / 10) << "each stretch of time counted once";
        if (disk) { // its work is its waits (each counted from the look that saw it), not its processor time
            EXPECT_GT(inKernel, elapsed / 4);
        }
        if (c.starved && works) { // it got little processor time all the same
            EXPECT_LT(ran, elapsed / 10);
        }
        freezing.reset();
        busy.reset(); // a starved process would end only once it gets a processor
        child.terminate(2s);
    }
    if (!skipped.empty())
        GTEST_SKIP() << skipped;
}

// A wait in the kernel that brought the thread something counts from the
// look that found the thread waiting to the one that finds it back, less
// what it ran and waited for a processor meanwhile, which count on their
// own: each stretch of time once.
TEST(ActivityWatch, CountsAWaitInTheKernelOnce)
{
    Norvo::Test::SlowDisk disk(4096); // a block a second
    if (!disk.ready())
        GTEST_SKIP() << "no privilege to hold a disk to a rate";
    // Each read is followed by 300 ms of work.
    auto child = ChildProcess::start(PROCESS_PROBE_PATH, {"disk-reads", disk.file(), "300"});
    const int pid = child.pid();
    if (!Norvo::Test::timeRan(pid))
        GTEST_SKIP() << "the kernel keeps no exact count of a thread's time";
    // The time it ran, as the kernel counts it exactly (the process's time,
    // in whole clock ticks, may grow by two ticks more than it ran).
    const auto ran = [&] { return Norvo::Test::timeRan(pid).value_or(0ns); };
    // Put on the slow disk once at work (it read a block and worked on it):
    // the pages of its program, which it may have to read in from the disk
    // as it starts (the kernel may have let them go since it last ran),
    // would come a block a second too.
    waitFor([&] { return ran() >= 300ms; });
    ASSERT_TRUE(disk.add(pid));
    ActivityWatch watch;
    // The reader's counts before and after each look, for a failure's
    // message.
    std::string looks;
    ThreadCounts before, after;
    const auto lookAt = [&](const char* which) {
        before = mainThreadCounts(pid);
        const auto look = watch.look(pid);
        after = mainThreadCounts(pid);
        looks += std::string(which) + ": before it " + describe(before) + "; after it " + describe(after) + "\n";
        return look;
    };
    const auto returnedSince = [&](uint64_t returned) { return mainThreadCounts(pid).returned > returned; };
    lookAt("the first look");
    // A look that finds it waiting for the disk, in a read call that no look
    // saw before: one that began once a call had returned since the last
    // look. It waits from before the look to after it: asleep both times,
    // and neither asleep anew nor put on a processor in between. A call may
    // wait more than once, first for its block to be written out (the slow
    // disk's file was just written), then for the disk, and is runnable in
    // between for as long as a busy machine keeps it from a processor: a
    // look made then finds it runnable, though it waits before and after.
    for (int tries = 0;; ++tries) {
        ASSERT_LT(tries, 20) << "no look found the reader waiting for the disk\n" << looks;
        const uint64_t returned = after.returned;
        waitFor([&] { return returnedSince(returned); });
        waitFor([&] { return mainThreadCounts(pid).state == 'D'; });
        lookAt("a look at it waiting");
        if (before.state == 'D' && after.state == 'D' && after.yielded == before.yielded &&
            after.slices == before.slices)
            break;
    }
    // Back: the call returned, and it has worked 150 ms since.
    const uint64_t returned = after.returned;
    waitFor([&] { return returnedSince(returned); });
    const auto back = ran();
    waitFor([&] { return ran() - back >= 150ms; });
    const auto look = lookAt("a look at it back");
    ASSERT_TRUE(look.sinceLast);
    EXPECT_GT(look.inKernel.count(), 0) << "the wait brought it a block\n" << looks;
    EXPECT_LE(look.demand, *look.sinceLast * 105 / 100 + 1ms) << "the time after the wait was counted twice\n"
                                                              << looks;
    EXPECT_GE(look.demand, 150ms) << looks;
    child.terminate(2s);
}

// The time a live thread ran counts once, however little of a clock tick
// it is: here each of 16 threads works 7 ms, less than the tick that their
// own processor times count in, between two looks; the process's own count
// then grew by ten ticks, which are not the work of threads that ended.
TEST(ActivityWatch, CountsTheTimeOfLiveThreadsOnce)
{
    constexpr int kThreads = 16;
    auto child = ChildProcess::start(PROCESS_PROBE_PATH, {"bursts", std::to_string(kThreads), "7"});
    const int pid = child.pid();
    // The time the process's threads ran so far, as the kernel counts it.
    const auto ran = [&] { return Norvo::Test::timeRan(pid).value_or(0ns); };
    waitFor([&] { // all started and waiting
        return std::distance(std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task"),
                             std::filesystem::directory_iterator()) >= kThreads + 1 &&
               Norvo::Test::noThreadRuns(pid);
    });
    if (!Norvo::Test::timeRan(pid))
        GTEST_SKIP() << "the kernel keeps no exact count of a thread's time";
    ActivityWatch watch;
    const auto before = ran();
    watch.look(pid);
    const auto started = ran();
    ASSERT_EQ(::kill(pid, SIGUSR1), 0);
    // All done: each thread's work is in, and none runs (the program's own
    // threads, a sanitizer's among them, ran meanwhile too).
    waitFor([&] { return ran() - before >= kThreads * 7ms && Norvo::Test::noThreadRuns(pid); });
    const auto done = ran();
    const auto look = watch.look(pid);
    // What the threads ran from before the first look to after the second,
    // and between the two: the looks read the threads at some time within
    // them (a thread of a sanitizer's may run while a look reads).
    const auto around = ran() - before;
    const auto between = done - started;
    EXPECT_LE(look.demand, around + 1ms) << "a live thread's time was counted again";
    EXPECT_GE(look.demand, between * 9 / 10);
    child.terminate(2s);
}

// A wait for a disk that begins and ends between two looks is not seen. A
// reader starved at the lowest priority waits for a processor long after
// each read: a look finds it runnable, and so does the next, though it gave
// its processor back to wait for the disk in between and was brought a
// block. It is at work on what it was brought, and held up, as one whose
// wait a look saw.
TEST(ActivityWatch, AThreadBackFromAWaitNoLookSawIsAtWork)
{
    Norvo::Test::SlowDisk disk(400 * 1024); // a block in 10 ms
    if (!disk.ready())
        GTEST_SKIP() << "no privilege to hold a disk to a rate";
    // No work after a read: its slices are too short to show work.
    auto child = ChildProcess::start(PROCESS_PROBE_PATH, {"disk-reads", disk.file(), "0"});
    const int pid = child.pid();
    ASSERT_TRUE(disk.add(pid));
    std::optional<Norvo::Test::BusyProcessor> busy(Norvo::Test::Starvation::LowestPriority);
    busy->start(pid);
    const auto runnable = [&] { return Norvo::Test::procStat(pid).state == 'R'; };
    // At the lowest priority beside a busy machine, it may get a processor
    // only once in seconds.
    constexpr auto kLimit = 120s;
    ActivityWatch watch;
    int judged = 0;
    for (int tries = 0; judged < 3; ++tries) {
        ASSERT_LT(tries, 60) << "no two looks found the reader runnable with a read between them";
        waitFor(runnable, kLimit);
        const auto since = std::chrono::steady_clock::now();
        watch.look(pid);
        const auto asked = Norvo::Test::SlowDisk::bytesAskedFor(pid);
        if (!runnable())
            continue; // it may have run into a wait that the look saw
        waitFor([&] { return Norvo::Test::SlowDisk::bytesAskedFor(pid) > asked && runnable(); }, kLimit);
        watch.look(pid);
        if (!runnable())
            continue;
        ++judged;
        EXPECT_TRUE(watch.heldUp(since)) << "a reader back from a disk's wait was judged idle";
    }
    busy.reset(); // it ends only once it gets a processor
    child.terminate(2s);
}

// A look reads the kernel's files of the process and of the control
// groups alone: it follows no link of the process's (a descriptor, its
// current or root folder) to what it leads to, however the process waits.
// The file system of a file that a thread of it waits on may be a share
// whose server has hung, and would never answer: here the share has taken
// a read of the thread's and answers nothing more.
TEST(ActivityWatch, AsksNothingOfTheFilesOfTheProcess)
{
    std::optional<Norvo::Test::SlowShare> share;
    share.emplace(64 << 20, Norvo::Test::SlowShare::Reads::Direct, 1 << 30, 1 << 20);
    if (!share->ready())
        GTEST_SKIP() << "no privilege to mount a file system of its own";
    auto child = ChildProcess::start(PROCESS_PROBE_PATH, {"share-reads", share->file(), "calls"});
    const int pid = child.pid();
    Norvo::Test::withinLimit([&] {
        while (share->unanswered() == 0 || Norvo::Test::procStat(pid).state == 'R')
            std::this_thread::sleep_for(1ms);
        return 0;
    });
    const auto calls = Norvo::Test::withinLimit([&] {
        return Norvo::Test::pathCallsOf([&] {
            ActivityWatch watch;
            for (int i = 0; i < 3; ++i) {
                watch.look(pid);
                std::this_thread::sleep_for(20ms);
            }
        });
    });
    share.reset(); // gone: the read fails, and the probe ends
    if (!calls)
        GTEST_SKIP() << "the kernel cannot hold a thread's calls";

    // Where the kernel's files of the control groups are.
    std::vector<std::string> kernelsFiles = {"/proc/"};
    for (const auto& mount : Detail::readMountInfo("/proc/self/mountinfo").value_or(std::vector<Detail::MountLine>{}))
        if (mount.type == "cgroup" || mount.type == "cgroup2")
            kernelsFiles.push_back(mount.at + "/");
    // A link of a process's: followed unless the call reads the link itself.
    const std::regex link(R"(/proc/[0-9]+(/task/[0-9]+)?/(fd/[0-9]+|cwd|root|exe|map_files/[^/]+)(/.*)?)");
    const std::string waiting = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/syscall";
    bool sawTheWait = false;
    for (const auto& call : *calls) {
        SCOPED_TRACE("call " + std::to_string(call.call) + " of " + call.path);
        sawTheWait = sawTheWait || call.path == waiting;
        EXPECT_TRUE(std::any_of(kernelsFiles.begin(), kernelsFiles.end(),
                                [&](const std::string& folder) { return call.path.rfind(folder, 0) == 0; }));
        std::smatch parts;
        if (std::regex_match(call.path, parts, link)) {
            EXPECT_TRUE((call.call == SYS_readlink || call.call == SYS_readlinkat) && !parts[3].matched)
                << "followed a link of the process's";
        }
    }
    EXPECT_TRUE(sawTheWait) << "no look read what the waiting thread waits in";
}

// Between two looks at a stopped process the watch tells whether it ran
// meanwhile: continued and stopped again, even a process whose threads all
// sleep ran.
TEST(ActivityWatch, TellsWhetherAStoppedProcessRanBetweenTwoLooks)
{
    auto child = ChildProcess::start(PROCESS_PROBE_PATH, {"sleep"});
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(Norvo::Test::stopProcess(child.pid()));
    ActivityWatch watch;
    EXPECT_EQ(watch.look(child.pid()).status.state, ProcessState::Stopped);
    std::this_thread::sleep_for(100ms);
    const auto still = watch.look(child.pid());
    EXPECT_EQ(still.status.state, ProcessState::Stopped);
    EXPECT_FALSE(still.ran);
    EXPECT_EQ(still.demand.count(), 0);

    child.signal(SIGCONT);
    for (int i = 0; i < 1000 && Norvo::Test::procStat(child.pid()).state == 'T'; ++i)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(Norvo::Test::stopProcess(child.pid()));
    const auto again = watch.look(child.pid());
    EXPECT_EQ(again.status.state, ProcessState::Stopped);
    EXPECT_TRUE(again.ran);

    // A look at another process starts afresh.
    const auto other = watch.look(::getpid());
    EXPECT_FALSE(other.sinceLast);
    EXPECT_FALSE(other.ran);
    child.terminate(2s);
}

// Only "no such process" means gone: a process whose files this process
// cannot open (it has no descriptor left) is alive, its state unknown, and
// a look at it judges nothing, also a child of this process that it traces
// and whose stop it has not collected (the system reports such a stop as
// its child's change); one that ended is still gone, and so is a child of
// this process that ended and is not reaped yet.
TEST(ProcessState, AFailedReadOtherThanNoSuchProcessIsNotGone)
{
    auto child = ChildProcess::start(PROCESS_PROBE_PATH, {"sleep"});
    auto traced = ChildProcess::start(PROCESS_PROBE_PATH, {"sleep"});
    ASSERT_EQ(::ptrace(PTRACE_SEIZE, traced.pid(), nullptr, nullptr), 0);
    ASSERT_EQ(::ptrace(PTRACE_INTERRUPT, traced.pid(), nullptr, nullptr), 0);
    for (int i = 0; i < 1000 && Norvo::Test::procStat(traced.pid()).state != 't'; ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(Norvo::Test::procStat(traced.pid()).state, 't');
    auto ended = ChildProcess::start(PROCESS_PROBE_PATH, {"exit", "0"});
    ASSERT_EQ(ended.wait(10s), 0);
    auto zombie = ChildProcess::start(PROCESS_PROBE_PATH, {"exit", "0"});
    for (int i = 0; i < 1000 && Norvo::Test::procStat(zombie.pid()).state != 'Z'; ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(Norvo::Test::procStat(zombie.pid()).state, 'Z');
    ActivityWatch watch;
    ASSERT_EQ(watch.look(child.pid()).status.state, ProcessState::Running);
    {
        Norvo::Test::DescriptorsUsedUp full;
        ASSERT_TRUE(full.full());
        EXPECT_EQ(processState(child.pid()), ProcessState::Unknown);
        EXPECT_TRUE(processAlive(child.pid()));
        EXPECT_EQ(processState(traced.pid()), ProcessState::Unknown);
        EXPECT_TRUE(processAlive(traced.pid()));
        EXPECT_EQ(processState(ended.pid()), ProcessState::Gone);
        EXPECT_EQ(processState(zombie.pid()), ProcessState::Gone);
        const auto look = watch.look(child.pid());
        EXPECT_EQ(look.status.state, ProcessState::Unknown);
        EXPECT_EQ(look.demand.count(), 0);
        EXPECT_FALSE(look.ran);
    }
    EXPECT_EQ(processState(child.pid()), ProcessState::Running);
    EXPECT_TRUE(watch.look(child.pid()).sinceLast) << "the watch goes on from its last look";
    EXPECT_EQ(zombie.wait(1s), 0) << "it is left to be reaped";
    EXPECT_EQ(::ptrace(PTRACE_DETACH, traced.pid(), nullptr, nullptr), 0);
    traced.terminate(2s);
    EXPECT_EQ(traced.exitStatus(), 128 + SIGTERM);
    child.terminate(2s);
}

TEST(ProcessAlive, ZombiesAndImpossibleIdsAreNotAlive)
{
    EXPECT_TRUE(processAlive(::getpid()));
    EXPECT_TRUE(processAlive(1));
    for (long long id : {0LL, -1LL, -12345LL, 1LL << 31, 1LL << 40})
        EXPECT_FALSE(processAlive(id)) << id;

    // An exited child that nobody reaped yet.
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
    EXPECT_FALSE(processAlive(pid));
    ::waitpid(pid, nullptr, 0);
}
