// What a test program starts and makes ends with it, however it ends, and
// nothing else does (tests/support/ends_with_the_program.cpp): run on
// guarded_program, a program guarded as every test program is, started as
// a runner, a shell or a pipeline starts one, by this user or (from root)
// by a user with no privilege.

#include "tests/support/as_user.h"
#include "tests/support/program_mark.h"
#include "tests/support/temp_dir.h"
#include "tests/support/within_limit.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <filesystem>
#include <algorithm>
#include <map>
#include <optional>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Norvo::Test::asUser;
using Norvo::Test::kNobody;
using Norvo::Test::markOf;
using Norvo::Test::readFile;
using Norvo::Test::TempDir;
using Norvo::Test::withinLimit;
using Norvo::Test::writeFile;

// A namespace as every kernel names it while it lives: the device and inode
// of its file in /proc/PID/ns (an inode number a namespace made once it is
// gone may take).
struct Namespace {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Namespace& other) const { return device == other.device && inode == other.inode; }
    bool operator!=(const Namespace& other) const { return !(*this == other); }
};

// The namespace of `kind` ("mnt", "user") of the process `pid`; nothing once
// it has gone.
std::optional<Namespace> namespaceOf(pid_t pid, const std::string& kind)
{
    struct stat st{};
    if (::stat(("/proc/" + std::to_string(pid) + "/ns/" + kind).c_str(), &st) != 0)
        return std::nullopt;
    return Namespace{st.st_dev, st.st_ino};
}

// The kernel's own id of a mount namespace (never given to another one),
// and the listing of a namespace's mounts by that id: a newer kernel's
// (6.8 and on), and newer than the headers of some machines.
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
uint64_t mountNamespaceIdOf(pid_t pid)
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
// gone (ENOENT).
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

// The process the descriptor `fd` of `holder` is a pidfd of; 0 when it is
// none.
pid_t pidfdTarget(pid_t holder, int fd)
{
    const std::string info = readProc("/proc/" + std::to_string(holder) + "/fdinfo/" + std::to_string(fd));
    const std::size_t at = info.find("\nPid:\t");
    return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
}

bool isPidfdOf(pid_t holder, int fd, pid_t pid)
{
    return pidfdTarget(holder, fd) == pid;
}

// The processes, other than this one, that hold a pidfd of `pid`: its guard
// (and this program's own, when it follows this program's tree).
std::vector<pid_t> holdersOfAPidfdOf(pid_t pid)
{
    std::vector<pid_t> holders;
    for (const pid_t holder : numbersIn("/proc")) {
        if (holder == ::getpid())
            continue;
        for (const auto& [fd, target] : descriptorsOf(holder))
            if (target.find("pidfd") != std::string::npos && isPidfdOf(holder, fd, pid)) {
                holders.push_back(holder);
                break;
            }
    }
    return holders;
}

// The guard of the program `pid`: the one process that holds a pidfd of it
// but is not this program's guard; 0 when there is none or several.
pid_t guardOf(pid_t pid)
{
    std::vector<pid_t> holders = holdersOfAPidfdOf(pid);
    const std::vector<pid_t> ownGuard = holdersOfAPidfdOf(::getpid());
    holders.erase(std::remove_if(holders.begin(), holders.end(),
                                 [&](pid_t holder) {
                                     return std::find(ownGuard.begin(), ownGuard.end(), holder) != ownGuard.end();
                                 }),
                  holders.end());
    return holders.size() == 1 ? holders.front() : 0;
}

// Where the link of the namespace of `kind` of the process `pid` leads
// ("mnt:[4026531841]").
std::string namespaceLink(pid_t pid, const std::string& kind)
{
    char target[256];
    const ssize_t n =
        ::readlink(("/proc/" + std::to_string(pid) + "/ns/" + kind).c_str(), target, sizeof target);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

// Whether the process `pid` descends from `ancestor`.
bool descendsFrom(pid_t pid, pid_t ancestor)
{
    for (int depth = 0; pid > 1 && depth < 64; ++depth) {
        const std::string stat = readProc("/proc/" + std::to_string(pid) + "/stat");
        const std::size_t close = stat.rfind(')');
        pid = close == std::string::npos ? 0 : std::atoi(stat.c_str() + close + 4);
        if (pid == ancestor)
            return true;
    }
    return false;
}

// Whether the guard `guard` of `program` holds /dev/null on 0-2, a pidfd of
// the program above them and, once the program told it, what marks the
// program's processes (the namespace they are in, or pidfds of each), and
// nothing else.
bool holdsOnlyWhatMarksItsProgram(pid_t guard, pid_t program)
{
    const std::map<int, std::string> held = descriptorsOf(guard);
    int pidfds = 0;
    for (const auto& [fd, target] : held) {
        if (fd < 3) {
            if (target != "/dev/null")
                return false;
            continue;
        }
        const pid_t of = pidfdTarget(guard, fd);
        if (of == program)
            ++pidfds;
        else if (!(of > 0 && descendsFrom(of, program)) && target != namespaceLink(program, "mnt") &&
                 target != namespaceLink(program, "user"))
            return false;
    }
    return pidfds == 1;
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

// The mount point of the unified hierarchy; empty when there is none.
std::string unifiedHierarchy()
{
    std::istringstream lines(readProc("/proc/self/mountinfo"));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t dash = line.find(" - cgroup2 ");
        std::istringstream in(line);
        std::string id, parent, device, root, at;
        if (dash != std::string::npos && in >> id >> parent >> device >> root >> at && root == "/")
            return at;
    }
    return {};
}

// The folder of the program `pid`'s own group in the unified hierarchy,
// from its cgroup file and this process's mounts; empty when not found.
std::string unifiedGroupOf(pid_t pid)
{
    const std::string unified = unifiedHierarchy();
    std::istringstream groups(readProc("/proc/" + std::to_string(pid) + "/cgroup"));
    for (std::string line; std::getline(groups, line);)
        if (!unified.empty() && line.rfind("0::/", 0) == 0)
            return unified + line.substr(3);
    return {};
}

// What carries the mark `mark` in `folders`: the control groups of a
// program's tests and its temporary folders.
std::vector<std::string> markedIn(const std::vector<std::string>& folders, const std::string& mark)
{
    const std::string prefix = "linecast-test-" + mark + "-";
    std::vector<std::string> made;
    for (const std::string& folder : folders) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            if (entry.path().filename().string().rfind(prefix, 0) == 0)
                made.push_back(entry.path().string());
    }
    return made;
}

// The live processes in the namespace `ns` of `kind`, each held by a pidfd
// opened while it was found there.
std::vector<int> membersOf(const Namespace& ns, const std::string& kind)
{
    std::vector<int> members;
    for (const pid_t pid : numbersIn("/proc")) {
        if (namespaceOf(pid, kind) != ns)
            continue;
        const int fd = pidfdOf(pid);
        if (fd >= 0 && namespaceOf(pid, kind) == ns && !ended(fd))
            members.push_back(fd);
        else if (fd >= 0)
            ::close(fd);
    }
    return members;
}

// Runs `work` in a child process, as the user `user` when one is given;
// what it returns, or -1.
int inAChild(std::optional<uid_t> user, const std::function<int()>& work)
{
    if (user)
        return asUser(*user, work);
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(work());
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The kind of namespace the guard marks a program's processes with, as it
// chooses it for a program of `user` (this one's when none is given): a
// mount namespace where the user may make one, else (but for root) a user
// namespace; nothing where neither may be made.
std::string markingNamespace(std::optional<uid_t> user)
{
    const auto mayMake = [&](int kind) { return inAChild(user, [kind] { return ::unshare(kind) == 0 ? 0 : 1; }) == 0; };
    if (mayMake(CLONE_NEWNS))
        return "mnt";
    if (user.value_or(::geteuid()) != 0 && mayMake(CLONE_NEWUSER))
        return "user";
    return {};
}

// Who runs the guarded program, and where.
enum class User {
    This, // the user this program runs as
    // A user with no privilege, who may make no control group nor mount:
    // nobody, from root; this user, from any other.
    Unprivileged,
    // Such a user in a container whose filter of system calls refuses
    // every namespace (as a container's runtime does by default).
    UnprivilegedInAContainer,
};

// Makes the system call unshare fail with EPERM for this process and all it
// starts: no namespace can be made. For a child about to run a program: it
// calls nothing that is not safe in a child of a program with threads.
bool refuseNamespaces()
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_unshare, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}

// One run of guarded_program: its report folder and the pipe that tells it
// how to end.
class Guarded {
public:
    explicit Guarded(User user = User::This)
        : runAs_(user != User::This && ::geteuid() == 0 ? std::optional<uid_t>(kNobody) : std::nullopt),
          refusesNamespaces_(user == User::UnprivilegedInAContainer),
          reports_(dir_.path().string()), tempFolder_(std::filesystem::temp_directory_path())
    {
        if (runAs_) {
            // Its reports, its temporary folders and a copy of the program
            // in folders of this one's that it may reach (this program's own
            // may be root's alone); those it writes to are its.
            reports_ = dir_.file("reports");
            tempFolder_ = dir_.file("tmp");
            programPath_ = dir_.file("guarded_program");
            std::filesystem::copy_file(GUARDED_PROGRAM_PATH, programPath_);
            for (const std::string& path : {reports_, tempFolder_})
                if (!std::filesystem::create_directory(path) || ::chown(path.c_str(), *runAs_, *runAs_) != 0)
                    throw std::runtime_error("cannot make " + path + " the user's");
            ::chmod(programPath_.c_str(), 0755);
            ::chmod(dir_.path().c_str(), 0755);
        }
        if (::mkfifo(report("go").c_str(), 0600) != 0 ||
            (runAs_ && ::chown(report("go").c_str(), *runAs_, *runAs_) != 0))
            throw std::runtime_error("mkfifo failed");
        // Held open for reading too, so that the program's open does not
        // wait for the test, nor the test's word for the program.
        go_ = ::open(report("go").c_str(), O_RDWR | O_CLOEXEC);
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

    // Who runs the program: the user it is run as, none for this one.
    std::optional<uid_t> runAs() const { return runAs_; }
    bool refusesNamespaces() const { return refusesNamespaces_; }

    // Why such a run cannot be had here; empty when it can.
    std::string unavailable() const
    {
        if (!runAs_)
            return {};
        if (::access(kSetpriv, X_OK) != 0)
            return std::string(kSetpriv) + " is missing";
        if (asUser(*runAs_, [this] { return ::access(programPath_.c_str(), X_OK) == 0 ? 0 : 1; }) != 0)
            return "nobody cannot reach " + dir_.path().string();
        return {};
    }

    // The program's command line, making `what` (see guarded_program.cpp).
    std::vector<std::string> command(const std::vector<std::string>& what) const
    {
        std::vector<std::string> line;
        if (runAs_)
            line = {kSetpriv, "--reuid=" + std::to_string(*runAs_), "--regid=" + std::to_string(*runAs_),
                    "--clear-groups", "--"};
        line.push_back(programPath_);
        line.push_back(reports_);
        line.insert(line.end(), what.begin(), what.end());
        return line;
    }

    // Starts `line`, with the descriptors `closed` closed and, when
    // `ownGroup`, as the leader of a process group of its own. The signals
    // the tests send are as their defaults there and not blocked, however
    // this program was started (a runner's nohup, a script's background
    // job, ignore some of them in all they start).
    pid_t start(const std::vector<std::string>& line, const std::vector<int>& closed = {}, bool ownGroup = false)
    {
        std::vector<char*> argv;
        for (const std::string& word : line)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        // Its temporary folders where this test looks for them.
        std::vector<std::string> variables = {"TMPDIR=" + tempFolder_};
        for (char** variable = environ; *variable; ++variable)
            if (std::strncmp(*variable, "TMPDIR=", 7) != 0)
                variables.push_back(*variable);
        std::vector<char*> envp;
        for (const std::string& variable : variables)
            envp.push_back(const_cast<char*>(variable.c_str()));
        envp.push_back(nullptr);
        struct sigaction defaults{};
        defaults.sa_handler = SIG_DFL;
        sigset_t none;
        sigemptyset(&none);
        started_ = ::fork();
        if (started_ == 0) {
            for (const int signal : {SIGTERM, SIGINT, SIGHUP})
                ::sigaction(signal, &defaults, nullptr);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            for (const int fd : closed)
                ::close(fd);
            if ((ownGroup && ::setpgid(0, 0) != 0) || (refusesNamespaces_ && !refuseNamespaces()))
                ::_exit(127);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        return started_;
    }

    // Waits until the program has made what it was asked to, or until what
    // was started has ended; true in the first case, with its pid, the
    // pidfds of its processes and its guard.
    bool ready()
    {
        const std::string readied = report("ready");
        withinLimit([&] {
            while (!std::filesystem::exists(readied) && !reaped_) {
                reaped_ = ::waitpid(started_, &status_, WNOHANG) == started_;
                std::this_thread::sleep_for(1ms);
            }
            return 0;
        });
        if (!std::filesystem::exists(readied))
            return false;
        program_ = std::stoi(readFile(readied));
        programFd_ = pidfdOf(program_);
        mark_ = markOf(std::to_string(program_));
        std::istringstream pids(readFile(report("pids")));
        for (pid_t pid; pids >> pid;) {
            children_.push_back(pid);
            pidfds_.push_back(pidfdOf(pid));
        }
        pidfds_.push_back(programFd_);
        // The guard, once it has closed what it inherited (or the program
        // has ended).
        withinLimit([&] {
            while (!ended(programFd_)) {
                const pid_t guard = guardOf(program_);
                if (guard > 0 && holdsOnlyWhatMarksItsProgram(guard, program_)) {
                    guard_ = guard;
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
    // Waits until its guard holds a pidfd of each process it started, as a
    // guard that follows its tree does once it has looked at it.
    void awaitTheGuardsLook() const
    {
        withinLimit([&] {
            for (bool seen = false; !seen; std::this_thread::sleep_for(1ms)) {
                std::vector<pid_t> held;
                for (const auto& [fd, target] : descriptorsOf(guard_))
                    held.push_back(pidfdTarget(guard_, fd));
                seen = std::all_of(children_.begin(), children_.end(), [&](pid_t pid) {
                    return std::find(held.begin(), held.end(), pid) != held.end();
                });
            }
            return 0;
        });
    }
    // The mark the program's names carry.
    const std::string& mark() const { return mark_; }
    pid_t guard() const { return guard_; }
    // The pidfds of the processes it started, of itself and of its guard;
    // -1 for one that had ended already.
    const std::vector<int>& pidfds() const { return pidfds_; }
    std::vector<std::string> mounts() const
    {
        std::vector<std::string> paths;
        std::istringstream lines(readFile(report("mounts")));
        for (std::string line; std::getline(lines, line);)
            paths.push_back(line);
        return paths;
    }
    // What the program made that the system keeps for it: the control
    // groups of its tests and its temporary folders.
    std::vector<std::string> made() const
    {
        std::vector<std::string> folders = hierarchies();
        folders.push_back(tempFolder_);
        return markedIn(folders, mark_);
    }
    const TempDir& dir() const { return dir_; }
    // The file `name` of its reports.
    std::string report(const std::string& name) const { return reports_ + "/" + name; }
    const std::string& tempFolder() const { return tempFolder_; }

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
    static constexpr const char* kSetpriv = "/usr/bin/setpriv";

    TempDir dir_;
    const std::optional<uid_t> runAs_;
    const bool refusesNamespaces_;
    std::string reports_;
    std::string tempFolder_;
    std::string programPath_ = GUARDED_PROGRAM_PATH;
    int go_ = -1;
    pid_t started_ = -1;
    bool reaped_ = false;
    int status_ = -1;
    pid_t program_ = -1;
    std::vector<pid_t> children_;
    std::string mark_;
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

// A signal ignored in this program while it lives, as a runner under nohup
// or a script's background job leaves it in all it starts.
class Ignored {
public:
    explicit Ignored(int signal) : signal_(signal) { ::sigaction(signal, &ignore(), &before_); }
    ~Ignored() { ::sigaction(signal_, &before_, nullptr); }
    Ignored(const Ignored&) = delete;
    Ignored& operator=(const Ignored&) = delete;

private:
    static const struct sigaction& ignore()
    {
        static struct sigaction action = [] {
            struct sigaction a{};
            a.sa_handler = SIG_IGN;
            return a;
        }();
        return action;
    }
    const int signal_;
    struct sigaction before_{};
};

TEST(EndsWithTheProgram, TheGuardHoldsOnlyWhatMarksItsProgramWhateverDescriptorsTheProgramIsGiven)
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
        ASSERT_GT(run.guard(), 0) << "no guard holding only /dev/null, a pidfd of the program and its namespace";
        run.tell("pass");
        const int status = run.status();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
        expectEverythingEnded(run);
    }
}

TEST(EndsWithTheProgram, ASignalToItsCallersGroupEndsItAndWhatItStarted)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        for (const bool ignoredHere : {false, true}) {
            SCOPED_TRACE(std::string(::strsignal(signal)) +
                         (ignoredHere ? ", ignored where the tests were started" : ""));
            std::optional<Ignored> ignored;
            if (ignoredHere)
                ignored.emplace(signal);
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
            EXPECT_EQ(run.made(), std::vector<std::string>{});
        }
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
        User user;
    } cases[] = {
        {"passed", End::Pass, User::This},
        {"failed", End::Fail, User::This},
        {"ended at once", End::QuickExit, User::This},
        {"killed", End::Killed, User::This},
        {"passed, run by a user with no privilege", End::Pass, User::Unprivileged},
        {"killed, run by a user with no privilege", End::Killed, User::Unprivileged},
        {"passed, run by a user with no privilege in a container", End::Pass, User::UnprivilegedInAContainer},
        {"ended at once, run by a user with no privilege in a container", End::QuickExit,
         User::UnprivilegedInAContainer},
        {"killed, run by a user with no privilege in a container", End::Killed, User::UnprivilegedInAContainer},
    };
    const std::string ownGroup = unifiedGroupOf(::getpid());
    std::string skipped;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Guarded run(c.user);
        if (const std::string why = run.unavailable(); !why.empty()) {
            skipped += std::string(c.name) + ": " + why + "; ";
            continue;
        }
        // What marks the program's processes: the namespace it is to be in,
        // or none, when the guard follows its tree; its control group.
        const std::string marking = run.refusesNamespaces() ? std::string() : markingNamespace(run.runAs());
        const bool grouped = !ownGroup.empty() && ::access(ownGroup.c_str(), W_OK) == 0 && c.user == User::This;
        run.start(run.command({"child", "orphan", "mounts", "frozen"}));
        ASSERT_TRUE(run.ready());
        ASSERT_GT(run.guard(), 0);
        const pid_t program = run.program();

        // Its processes are marked with a namespace of its own; its mounts
        // reach no one else; the processes it started are in a group of its
        // own.
        std::optional<Namespace> marker;
        if (!marking.empty()) {
            marker = namespaceOf(program, marking);
            ASSERT_TRUE(marker);
            EXPECT_NE(marker, namespaceOf(::getpid(), marking)) << "no " << marking << " namespace of its own";
        }
        const std::string mountsHere = readProc("/proc/self/mountinfo");
        for (const std::string& path : run.mounts()) {
            EXPECT_NE(readProc("/proc/" + std::to_string(program) + "/mountinfo").find(" " + path + " "),
                      std::string::npos);
            EXPECT_EQ(mountsHere.find(" " + path + " "), std::string::npos) << path << " reached this program";
        }
        const std::string group = unifiedGroupOf(program);
        if (grouped) {
            EXPECT_EQ(group, ownGroup + "/linecast-program-" + run.mark());
        }
        const std::vector<std::string> made = run.made();
        EXPECT_FALSE(made.empty()) << "not even a temporary folder";
        // What is in its namespace as it ends, whether it said it started
        // it or not.
        std::vector<int> members;
        if (marker)
            members = membersOf(*marker, marking);
        const uint64_t mountNamespaceId = marking == "mnt" ? mountNamespaceIdOf(program) : 0;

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
            // A guard that follows the program's tree ends what it saw: what
            // the program started since its last look is lost to it.
            if (marking.empty() && !grouped)
                run.awaitTheGuardsLook();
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
        // temporary folder, no process in its namespace (which with the
        // guard's hold was all that kept it, and its mounts).
        EXPECT_EQ(run.made(), std::vector<std::string>{}) << "made " << made.size();
        if (!group.empty() && group != ownGroup) {
            EXPECT_FALSE(std::filesystem::exists(group)) << group;
        }
        EXPECT_FALSE(marker && members.empty()) << "not even the program was in its namespace";
        for (const int member : members) {
            EXPECT_TRUE(ended(member)) << "a process of its " << marking << " namespace is left";
            ::close(member);
        }
        if (mountNamespaceId != 0) { // where the kernel lists a namespace's mounts by its id
            EXPECT_FALSE(mountNamespaceListed(mountNamespaceId)) << "its mount namespace, with its mounts, is left";
        }
    }
    if (!skipped.empty())
        GTEST_SKIP() << skipped;
}

// Only what the program made is removed or killed, not what carries a name
// like its own: another user's folder of its mark, planted in the temporary
// folder as the program runs (the mark is there for all to see); this
// user's folder and control group of a later program of the same pid; a
// link of its mark to a folder of another.
TEST(EndsWithTheProgram, TheGuardRemovesAndKillsOnlyWhatItsProgramMade)
{
    Guarded run;
    run.start(run.command({"child"}));
    ASSERT_TRUE(run.ready());
    ASSERT_GT(run.guard(), 0);
    const std::string temp = run.tempFolder();
    const std::string pid = std::to_string(run.program());
    const std::string laterMark = pid + "-" + std::to_string(std::stoull(run.mark().substr(pid.size() + 1)) + 1);

    TempDir elsewhere;
    writeFile(elsewhere.file("kept"), "kept");
    struct Planted {
        std::string path;
        std::string why;
    };
    std::vector<Planted> planted;
    std::string skipped;
    const auto plantFolder = [&](const std::string& path, const std::string& why) {
        ASSERT_TRUE(std::filesystem::create_directory(path)) << path;
        writeFile(path + "/kept", "kept");
        planted.push_back({path, why});
    };
    plantFolder(temp + "/linecast-test-" + laterMark + "-later", "a later program's folder");
    const std::string link = temp + "/linecast-test-" + run.mark() + "-link";
    std::filesystem::create_directory_symlink(elsewhere.path(), link);
    planted.push_back({elsewhere.file("kept"), "what a link of its mark leads to"});
    if (::geteuid() == 0) {
        const std::string another = temp + "/linecast-test-" + run.mark() + "-planted";
        plantFolder(another, "another user's folder of its mark");
        ASSERT_EQ(::chown(another.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chown((another + "/kept").c_str(), kNobody, kNobody), 0);
    } else {
        skipped += "another user's folder: only root may give a folder to another user; ";
    }
    // A later program's control group, with a process in it.
    std::optional<std::string> laterGroup;
    pid_t inLaterGroup = -1;
    const std::string unified = unifiedHierarchy();
    if (!unified.empty() && ::mkdir((unified + "/linecast-test-" + laterMark + "-0").c_str(), 0755) == 0) {
        laterGroup = unified + "/linecast-test-" + laterMark + "-0";
        inLaterGroup = ::fork();
        if (inLaterGroup == 0) {
            for (;;)
                ::pause();
        }
        writeFile(*laterGroup + "/cgroup.procs", std::to_string(inLaterGroup));
        ASSERT_NE(readFile(*laterGroup + "/cgroup.procs").find(std::to_string(inLaterGroup)), std::string::npos);
    } else {
        skipped += "a later program's control group: this user may not make one; ";
    }

    run.tell("pass");
    expectEverythingEnded(run);

    for (const Planted& p : planted) {
        EXPECT_TRUE(std::filesystem::exists(p.path + (std::filesystem::is_directory(p.path) ? "/kept" : "")))
            << p.why << " was removed: " << p.path;
        if (p.path.rfind(temp, 0) == 0)
            std::filesystem::remove_all(p.path);
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link))) << "the link itself was left";
    std::filesystem::remove(link);
    if (laterGroup) {
        EXPECT_TRUE(std::filesystem::exists(*laterGroup)) << "a later program's control group was removed";
        const int alive = pidfdOf(inLaterGroup);
        EXPECT_FALSE(alive < 0 || ended(alive)) << "the process in a later program's control group was killed";
        ::kill(inLaterGroup, SIGKILL);
        ::waitpid(inLaterGroup, nullptr, 0);
        if (alive >= 0)
            ::close(alive);
        ::rmdir(laterGroup->c_str());
    }
    if (!skipped.empty())
        GTEST_SKIP() << skipped;
}

// A program ended as it starts, a moment after its caller started it (a
// Ctrl-C to the caller's group, a runner's kill), leaves nothing: what it
// makes as it starts, its group and its home and runtime folders, is made
// once its guard is there to remove it. A program that may catch the
// request and one that may not (SIGKILL).
TEST(EndsWithTheProgram, AProgramEndedAsItStartsLeavesNothing)
{
    for (const int signal : {SIGINT, SIGKILL}) {
        SCOPED_TRACE(::strsignal(signal));
        Guarded run;
        const int events = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(events, 0);
        ASSERT_GE(::inotify_add_watch(events, run.tempFolder().c_str(), IN_CREATE), 0);
        const pid_t program = run.start(run.command({"child"}));
        ASSERT_GT(program, 0);
        // Ended the moment the first folder of its mark is there.
        const std::string named = "linecast-test-";
        const std::string prefix = named + std::to_string(program) + "-";
        std::string first;
        withinLimit([&] {
            alignas(inotify_event) char buffer[4096];
            while (first.empty()) {
                const ssize_t n = ::read(events, buffer, sizeof buffer);
                for (ssize_t at = 0; at < n;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                    const bool ours = event->len > 0 && std::strncmp(event->name, prefix.c_str(), prefix.size()) == 0;
                    if (first.empty() && ours)
                        first = event->name;
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                }
            }
            return 0;
        });
        ::kill(program, signal);
        ::close(events);
        run.status();
        // Its mark: the folder's name is linecast-test-<mark>-<what>.
        const std::string mark = first.substr(named.size(), first.rfind('-') - named.size());
        std::vector<std::string> folders = hierarchies();
        folders.push_back(run.tempFolder());
        const std::string parent = unifiedGroupOf(::getpid());
        const std::string group = parent.empty() ? std::string() : parent + "/linecast-program-" + mark;
        const auto left = [&] {
            std::vector<std::string> made = markedIn(folders, mark);
            if (!group.empty() && std::filesystem::exists(group))
                made.push_back(group);
            return made;
        };
        // The guard's clean-up takes 30 s at most.
        for (const auto until = std::chrono::steady_clock::now() + 40s;
             !left().empty() && std::chrono::steady_clock::now() < until;)
            std::this_thread::sleep_for(10ms);
        for (const std::string& path : left()) {
            ADD_FAILURE() << "left: " << path;
            std::error_code error;
            std::filesystem::remove_all(path, error);
            ::rmdir(path.c_str()); // a control group, whose files are not removed
        }
    }
}

// A folder of the program's swapped for a link while the guard removes what
// it holds leads the guard nowhere else: it names each entry relative to
// the folder it opened, not by a path that now runs through the link.
TEST(EndsWithTheProgram, TheGuardFollowsNoLinkSwappedInWhileItRemoves)
{
    Guarded run;
    run.start(run.command({"tree"}));
    ASSERT_TRUE(run.ready());
    ASSERT_GT(run.guard(), 0);
    const std::string tree = readFile(run.report("tree"));
    ASSERT_FALSE(tree.empty());
    // Another folder, holding what the tree's folder "a" holds.
    TempDir victim;
    for (int i = 0; i < 20000; ++i)
        writeFile(victim.file(std::to_string(i)), "");

    const int events = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(events, 0);
    ASSERT_GE(::inotify_add_watch(events, (tree + "/a").c_str(), IN_DELETE), 0);
    ASSERT_EQ(::kill(run.program(), SIGKILL), 0);
    // Once the guard has removed the first file of "a", "a" is moved away
    // and a link to the other folder put in its place.
    withinLimit([&] {
        alignas(inotify_event) char buffer[4096];
        while (::read(events, buffer, sizeof buffer) < 0 && errno == EINTR) {
        }
        return 0;
    });
    ASSERT_EQ(::rename((tree + "/a").c_str(), (tree + "/a-moved").c_str()), 0);
    ASSERT_EQ(::symlink(victim.path().c_str(), (tree + "/a").c_str()), 0);
    ::close(events);
    expectEverythingEnded(run);

    EXPECT_EQ(Norvo::Test::namesIn(victim.path().string()).size(), 20000u) << "files were removed through the link";
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(tree)))
        << "the program's folder, its moved folder and the link in it were left";
    std::error_code error;
    std::filesystem::remove_all(tree, error);
}

} // namespace
