// What a test program starts and makes ends with it, however it ends, and
// nothing else does (tests/support/ends_with_the_program.cpp): run on
// guarded_program, a program guarded as every test program is, started as
// a runner, a shell or a pipeline starts one.

#include "tests/support/temp_dir.h"
#include "tests/support/within_limit.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <linux/nsfs.h>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Norvo::Test::readFile;
using Norvo::Test::TempDir;
using Norvo::Test::withinLimit;
using Norvo::Test::writeFile;

// The kernel's own id of a mount namespace (never given to another one),
// and the listing of a namespace's mounts by that id; newer than the
// headers of some machines.
#ifndef NS_GET_MNTNS_ID
#define NS_GET_MNTNS_ID _IOR(0xb7, 0x5, uint64_t)
#endif
constexpr long kListMount = 458;
struct MountListRequest {
    uint32_t size;
    uint32_t spare;
    uint64_t mountId;
    uint64_t param;
    uint64_t namespaceId;
};
constexpr uint64_t kListFromRoot = ~0ULL;

// The id of the mount namespace of the process `pid`; 0 where the kernel
// does not tell it.
uint64_t mountNamespaceOf(pid_t pid)
{
    const int fd = ::open(("/proc/" + std::to_string(pid) + "/ns/mnt").c_str(), O_RDONLY | O_CLOEXEC);
    uint64_t id = 0;
    if (fd >= 0 && ::ioctl(fd, NS_GET_MNTNS_ID, &id) != 0)
        id = 0;
    if (fd >= 0)
        ::close(fd); // held, it would keep the namespace
    return id;
}

// Whether the mounts of the namespace `id` can be listed: false once it is
// gone (ENOENT), or where the kernel cannot list them by namespace.
bool mountNamespaceListed(uint64_t id)
{
    MountListRequest request{sizeof request, 0, kListFromRoot, 0, id};
    uint64_t mounts[64];
    return ::syscall(kListMount, &request, mounts, 64, 0) >= 0;
}

// The numbered entries of the folder `folder` (pids in /proc, descriptors
// in a process's fd folder), read as they are while processes come and go.
std::vector<int> numbersIn(const std::string& folder)
{
    std::vector<int> numbers;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            char* end = nullptr;
            const long number = std::strtol(entry->d_name, &end, 10);
            if (end != entry->d_name && *end == '\0')
                numbers.push_back(static_cast<int>(number));
        }
        ::closedir(dir);
    }
    return numbers;
}

// The text of a file of /proc, empty once its process has gone (a read of
// a file whose process ends as it is read fails).
std::string readProc(const std::string& path)
{
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return text;
}

int pidfdOf(pid_t pid)
{
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

bool ended(int pidfd)
{
    pollfd p{pidfd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

// Waits for the process of `pidfd` to end (it fails the test when it does
// not).
void awaitEnd(int pidfd)
{
    withinLimit([pidfd] {
        pollfd p{pidfd, POLLIN, 0};
        while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
        }
        return 0;
    });
}

// Where each descriptor of the process `pid` leads.
std::map<int, std::string> descriptorsOf(pid_t pid)
{
    std::map<int, std::string> found;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    for (const int fd : numbersIn(folder)) {
        char target[4096];
        const ssize_t n = ::readlink((folder + "/" + std::to_string(fd)).c_str(), target, sizeof target);
        if (n > 0)
            found[fd] = std::string(target, static_cast<std::size_t>(n));
    }
    return found;
}

bool isPidfdOf(pid_t holder, int fd, pid_t pid)
{
    const std::string info = "\n" + readProc("/proc/" + std::to_string(holder) + "/fdinfo/" + std::to_string(fd));
    return info.find("\nPid:\t" + std::to_string(pid) + "\n") != std::string::npos;
}

// The processes, other than this one, that hold a pidfd of `pid`: its guard.
std::vector<pid_t> holdersOfAPidfdOf(pid_t pid)
{
    std::vector<pid_t> holders;
    for (const pid_t holder : numbersIn("/proc")) {
        if (holder == ::getpid())
            continue;
        for (const auto& [fd, target] : descriptorsOf(holder))
            if (target.find("pidfd") != std::string::npos && isPidfdOf(holder, fd, pid))
                holders.push_back(holder);
    }
    return holders;
}

// Whether the guard `guard` of `program` holds /dev/null on 0-2 and a pidfd
// of the program above them, and nothing else.
bool holdsOnlyItsPidfd(pid_t guard, pid_t program)
{
    const std::map<int, std::string> held = descriptorsOf(guard);
    if (held.size() != 4)
        return false;
    for (const auto& [fd, target] : held)
        if (fd < 3 ? target != "/dev/null" : !isPidfdOf(guard, fd, program))
            return false;
    return true;
}

// The mount points of every control group hierarchy.
std::vector<std::string> hierarchies()
{
    std::vector<std::string> found;
    std::istringstream lines(readProc("/proc/self/mountinfo"));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::vector<std::string> f;
        for (std::string field; in >> field;)
            f.push_back(field);
        std::size_t dash = 6;
        while (dash < f.size() && f[dash] != "-")
            ++dash;
        if (dash + 1 < f.size() && f[3] == "/" && (f[dash + 1] == "cgroup" || f[dash + 1] == "cgroup2"))
            found.push_back(f[4]);
    }
    return found;
}

// What the program `pid` made that the system keeps for it: the control
// groups of its tests and its temporary folders.
std::vector<std::string> madeBy(pid_t pid)
{
    const std::string prefix = "linecast-test-" + std::to_string(pid) + "-";
    std::vector<std::string> made;
    std::vector<std::string> folders = hierarchies();
    folders.push_back(std::filesystem::temp_directory_path().string());
    for (const std::string& folder : folders) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            if (entry.path().filename().string().rfind(prefix, 0) == 0)
                made.push_back(entry.path().string());
    }
    return made;
}

// The folder of the program `pid`'s own group in the unified hierarchy,
// from its cgroup file and this process's mounts; empty when not found.
std::string unifiedGroupOf(pid_t pid)
{
    std::string unified;
    std::istringstream lines(readProc("/proc/self/mountinfo"));
    for (std::string line; std::getline(lines, line) && unified.empty();) {
        const std::size_t dash = line.find(" - cgroup2 ");
        std::istringstream in(line);
        std::string id, parent, device, root, at;
        if (dash != std::string::npos && in >> id >> parent >> device >> root >> at && root == "/")
            unified = at;
    }
    std::istringstream groups(readProc("/proc/" + std::to_string(pid) + "/cgroup"));
    for (std::string line; std::getline(groups, line);)
        if (!unified.empty() && line.rfind("0::/", 0) == 0)
            return unified + line.substr(3);
    return {};
}

// One run of guarded_program: its report folder and the pipe that tells it
// how to end.
class Guarded {
public:
    Guarded()
    {
        if (::mkfifo(dir_.file("go").c_str(), 0600) != 0)
            throw std::runtime_error("mkfifo failed");
        // Held open for reading too, so that the program's open does not
        // wait for the test, nor the test's word for the program.
        go_ = ::open(dir_.file("go").c_str(), O_RDWR | O_CLOEXEC);
    }
    ~Guarded()
    {
        if (go_ >= 0)
            ::close(go_);
        for (const int fd : pidfds_)
            ::close(fd);
    }
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;

    // The program's command line, making `what` (see guarded_program.cpp).
    std::vector<std::string> command(const std::vector<std::string>& what) const
    {
        std::vector<std::string> line = {GUARDED_PROGRAM_PATH, dir_.path().string()};
        line.insert(line.end(), what.begin(), what.end());
        return line;
    }

    // Starts `line`, with the descriptors `closed` closed and, when
    // `ownGroup`, as the leader of a process group of its own.
    pid_t start(const std::vector<std::string>& line, const std::vector<int>& closed = {}, bool ownGroup = false)
    {
        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        for (const int fd : closed)
            posix_spawn_file_actions_addclose(&actions, fd);
        if (ownGroup) {
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
            posix_spawnattr_setpgroup(&attributes, 0);
        }
        std::vector<char*> argv;
        for (const std::string& word : line)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        started_ = pid;
        return pid;
    }

    // Waits until the program has made what it was asked to, or until what
    // was started has ended; true in the first case, with its pid, the
    // pidfds of its processes and its guard.
    bool ready()
    {
        const std::string report = dir_.file("ready");
        withinLimit([&] {
            while (!std::filesystem::exists(report) && !reaped_) {
                reaped_ = ::waitpid(started_, &status_, WNOHANG) == started_;
                std::this_thread::sleep_for(1ms);
            }
            return 0;
        });
        if (!std::filesystem::exists(report))
            return false;
        program_ = std::stoi(readFile(report));
        programFd_ = pidfdOf(program_);
        std::istringstream pids(readFile(dir_.file("pids")));
        for (pid_t pid; pids >> pid;)
            pidfds_.push_back(pidfdOf(pid));
        pidfds_.push_back(programFd_);
        // The guard, once it has closed what it inherited (or the program
        // has ended).
        withinLimit([&] {
            while (!ended(programFd_)) {
                const std::vector<pid_t> holders = holdersOfAPidfdOf(program_);
                if (holders.size() == 1 && holdsOnlyItsPidfd(holders.front(), program_)) {
                    guard_ = holders.front();
                    break;
                }
                std::this_thread::sleep_for(1ms);
            }
            return 0;
        });
        if (guard_ > 0)
            pidfds_.push_back(pidfdOf(guard_));
        return !ended(programFd_);
    }

    pid_t program() const { return program_; }
    pid_t guard() const { return guard_; }
    // The pidfds of the processes it started, of itself and of its guard;
    // -1 for one that had ended already.
    const std::vector<int>& pidfds() const { return pidfds_; }
    std::vector<std::string> mounts() const
    {
        std::vector<std::string> paths;
        std::istringstream lines(readFile(dir_.file("mounts")));
        for (std::string line; std::getline(lines, line);)
            paths.push_back(line);
        return paths;
    }
    const TempDir& dir() const { return dir_; }

    void tell(const std::string& word) const
    {
        const std::string line = word + "\n";
        ASSERT_EQ(::write(go_, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    }

    // The wait status of what was started, once it has ended.
    int status()
    {
        withinLimit([&] {
            while (started_ > 0 && !reaped_)
                reaped_ = ::waitpid(started_, &status_, 0) == started_ || errno != EINTR;
            return 0;
        });
        return status_;
    }

    // Waits for the program, each process it started and its guard to end.
    void awaitTheEnd() const
    {
        for (const int fd : pidfds_)
            if (fd >= 0)
                awaitEnd(fd);
    }

private:
    TempDir dir_;
    int go_ = -1;
    pid_t started_ = -1;
    bool reaped_ = false;
    int status_ = -1;
    pid_t program_ = -1;
    int programFd_ = -1;
    pid_t guard_ = -1;
    std::vector<int> pidfds_;
};

// Every process the program started was there to end, and has.
void expectEverythingEnded(const Guarded& run)
{
    for (const int fd : run.pidfds())
        EXPECT_GE(fd, 0) << "a process ended before the program did";
    run.awaitTheEnd();
}

TEST(EndsWithTheProgram, TheGuardHoldsOnlyItsPidfdWhateverDescriptorsTheProgramIsGiven)
{
    const struct {
        const char* name;
        std::vector<int> closed;
    } cases[] = {
        {"standard input closed", {0}},
        {"standard input, output and error closed", {0, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Guarded run;
        run.start(run.command({"child"}), c.closed);
        ASSERT_TRUE(run.ready()) << "ended before it was told to";
        ASSERT_GT(run.guard(), 0) << "no guard holding only /dev/null and a pidfd of the program";
        run.tell("pass");
        const int status = run.status();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
        expectEverythingEnded(run);
    }
}

TEST(EndsWithTheProgram, ASignalToItsCallersGroupEndsItAndWhatItStarted)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signal));
        Guarded run;
        // A shell that leads a group of its own runs the program, as a
        // runner or a terminal's job does.
        std::vector<std::string> line = {"/bin/sh", "-c", "\"$@\"; exit $?", "sh"};
        for (const std::string& word : run.command({"child", "orphan"}))
            line.push_back(word);
        const pid_t caller = run.start(line, {}, true);
        ASSERT_TRUE(run.ready());
        ASSERT_EQ(::getpgid(run.program()), caller) << "left its caller's group";
        ASSERT_GT(run.guard(), 0);
        EXPECT_NE(::getpgid(run.guard()), caller);
        ASSERT_EQ(::kill(-caller, signal), 0);
        const int status = run.status();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "wait status " << status;
        expectEverythingEnded(run);
        EXPECT_EQ(madeBy(run.program()), std::vector<std::string>{});
    }
}

TEST(EndsWithTheProgram, APipelinePartnerOfAProgramThatLeadsItsGroupLivesOn)
{
    // A job-control shell makes the program, first in the pipeline, lead the
    // pipeline's group; the partner's own child waits for this test to write
    // to it after the program and its guard have ended.
    Guarded run;
    const std::string partnerInput = run.dir().file("partner-input");
    const std::string log = run.dir().file("log");
    ASSERT_EQ(::mkfifo(partnerInput.c_str(), 0600), 0);
    std::vector<std::string> line = {"/bin/bash", "-c", "set -m; \"${@:3}\" | { cat \"$1\"; echo done; } > \"$2\"",
                                     "bash", partnerInput, log};
    for (const std::string& word : run.command({"child"}))
        line.push_back(word);
    run.start(line);
    ASSERT_TRUE(run.ready());
    ASSERT_EQ(::getpgid(run.program()), run.program()) << "not the leader of the pipeline's group";
    // The partner's reader is in the pipeline's group before the program ends.
    withinLimit([&] {
        const std::string reader = std::string("cat") + '\0' + partnerInput + '\0';
        for (bool found = false; !found; std::this_thread::sleep_for(1ms))
            for (const pid_t pid : numbersIn("/proc"))
                if (readProc("/proc/" + std::to_string(pid) + "/cmdline") == reader &&
                    ::getpgid(pid) == run.program())
                    found = true;
        return 0;
    });
    run.tell("pass");
    expectEverythingEnded(run);
    const int input = ::open(partnerInput.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(input, 0) << "the partner's reader is gone: " << std::strerror(errno);
    EXPECT_EQ(::write(input, "written\n", 8), 8);
    ::close(input);
    const int status = run.status();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    EXPECT_EQ(readFile(log), "written\ndone\n");
}

TEST(EndsWithTheProgram, NothingItStartedOrMadeOutlivesItHoweverItEnds)
{
    enum class End { Pass, Fail, QuickExit, Killed };
    const struct {
        const char* name;
        End end;
    } cases[] = {
        {"passed", End::Pass},
        {"failed", End::Fail},
        {"ended at once", End::QuickExit},
        {"killed", End::Killed},
    };
    const std::string ownGroup = unifiedGroupOf(::getpid());
    const bool namespacesListed = mountNamespaceListed(mountNamespaceOf(::getpid()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Guarded run;
        run.start(run.command({"child", "orphan", "mounts", "frozen"}));
        ASSERT_TRUE(run.ready());
        ASSERT_GT(run.guard(), 0);
        const pid_t program = run.program();

        // Its mounts reach no one else, and the processes it started are in
        // a group of its own.
        const uint64_t mountNamespace = mountNamespaceOf(program);
        EXPECT_NE(mountNamespace, mountNamespaceOf(::getpid())) << "no mount namespace of its own";
        const std::string mountsHere = readProc("/proc/self/mountinfo");
        for (const std::string& path : run.mounts()) {
            EXPECT_NE(readProc("/proc/" + std::to_string(program) + "/mountinfo").find(" " + path + " "),
                      std::string::npos);
            EXPECT_EQ(mountsHere.find(" " + path + " "), std::string::npos) << path << " reached this program";
        }
        const std::string group = unifiedGroupOf(program);
        if (!ownGroup.empty()) {
            EXPECT_EQ(group, ownGroup + "/linecast-program-" + std::to_string(program));
        }
        const std::vector<std::string> made = madeBy(program);
        EXPECT_FALSE(made.empty()) << "not even a temporary folder";

        switch (c.end) {
        case End::Pass:
            run.tell("pass");
            break;
        case End::Fail:
            run.tell("fail");
            break;
        case End::QuickExit:
            run.tell("quick-exit");
            break;
        case End::Killed:
            ASSERT_EQ(::kill(program, SIGKILL), 0);
            break;
        }
        const int status = run.status();
        const int expected[] = {0, 1, 99};
        if (c.end == End::Killed)
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "wait status " << status;
        else
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == expected[static_cast<int>(c.end)])
                << "wait status " << status;
        expectEverythingEnded(run);

        // Once its guard has ended, nothing of it is left: no group, no
        // temporary folder, no mount.
        EXPECT_EQ(madeBy(program), std::vector<std::string>{}) << "made " << made.size();
        if (!group.empty() && group != ownGroup) {
            EXPECT_FALSE(std::filesystem::exists(group)) << group;
        }
        if (namespacesListed) {
            EXPECT_FALSE(mountNamespaceListed(mountNamespace)) << "its mount namespace, with its mounts, is left";
        }
    }
}

} // namespace
