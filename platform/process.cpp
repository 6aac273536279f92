#include "process.h"
#include "cgroup_freezer.h"
#include "proc_stat.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace Norvo::Platform {

namespace {

// Whether an answer of waitid's reports the end of the child: a child this
// process traces also reports its stops, even to a wait for ends.
bool reportsAnEnd(const siginfo_t& info)
{
    return info.si_code == CLD_EXITED || info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED;
}

// The state as the process's stat file has it; Running for any state of a
// live process that is not stopped or held.
ProcessStatus statStatus(int64_t pid)
{
    ProcessStatus status;
    if (pid <= 0 || pid > INT32_MAX)
        return status;
    const auto stat = Detail::readStatLine("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) {
        // Only "no such process" means gone. Asked without a file, the
        // system still tells: of a child of this process whether it has
        // ended (it is left to be reaped), of any other process whether it
        // exists, ended or not.
        if (Detail::noSuchProcess(errno))
            return status;
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0) {
            if (info.si_pid != pid || !reportsAnEnd(info))
                status.state = ProcessState::Unknown;
        } else if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) {
            status.state = ProcessState::Unknown;
        }
        return status;
    }
    switch (stat->state) {
    case 'Z':
    case 'X':
    case 'x':
        return status;
    case 'T':
        status.state = ProcessState::Stopped;
        break;
    case 't':
        status.state = ProcessState::Held;
        break;
    default:
        status.state = ProcessState::Running;
        break;
    }
    status.processorTime = std::chrono::duration_cast<std::chrono::milliseconds>(stat->processorTime);
    return status;
}

} // namespace

ProcessStatus processStatus(int64_t pid)
{
    ProcessStatus status = statStatus(pid);
    if (status.state == ProcessState::Running && Detail::cgroupFrozen(pid))
        status.state = ProcessState::Frozen;
    return status;
}

bool processAlive(int64_t pid) { return statStatus(pid).state != ProcessState::Gone; }

uint32_t currentProcessId() { return static_cast<uint32_t>(::getpid()); }

uint64_t currentThreadId() { return static_cast<uint64_t>(::syscall(SYS_gettid)); }

const std::vector<std::string>& strippedEnvironmentVariables()
{
    static const std::vector<std::string> names = {
        "LD_LIBRARY_PATH", "LD_PRELOAD", "LD_AUDIT", "LD_ORIGIN_PATH",
        "QT_PLUGIN_PATH", "QT_QPA_PLATFORM_PLUGIN_PATH", "QML_IMPORT_PATH",
        "QML2_IMPORT_PATH", "QT_CONF_PATH",
    };
    return names;
}

namespace {

bool stripped(const char* entry)
{
    const char* eq = std::strchr(entry, '=');
    const std::size_t len = eq ? static_cast<std::size_t>(eq - entry) : std::strlen(entry);
    const auto& names = strippedEnvironmentVariables();
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) {
        return n.size() == len && n.compare(0, len, entry, len) == 0;
    });
}

int pidfdOpen(int pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

// Children let go of (ChildProcess::release), reaped as they end. The thread
// that reaps them belongs to this object, which lives as long as this code:
// when the code goes (a host unloading a plug-in, the process ending) the
// thread ends and is joined, so that it never returns into code that is gone.
class Reaper {
public:
    ~Reaper()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
        lock.unlock();
        if (thread_.joinable())
            thread_.join();
    }

    void add(int pid)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_)
            return;
        pids_.push_back(pid);
        if (running_)
            return;
        if (thread_.joinable())
            thread_.join(); // ended with nothing left to reap
        thread_ = std::thread(&Reaper::run, this);
        ::pthread_setname_np(thread_.native_handle(), kChildReaperThreadName);
        running_ = true;
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stopping_) {
            pids_.erase(std::remove_if(pids_.begin(), pids_.end(),
                                       [](int pid) {
                                           int status;
                                           pid_t r;
                                           do {
                                               r = ::waitpid(pid, &status, WNOHANG);
                                           } while (r < 0 && errno == EINTR);
                                           return r == pid || (r < 0 && errno == ECHILD);
                                       }),
                        pids_.end());
            if (pids_.empty())
                break;
            changed_.wait_for(lock, std::chrono::milliseconds(50), [this] { return stopping_; });
        }
        running_ = false;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int> pids_;
    std::thread thread_;
    bool running_ = false;
    bool stopping_ = false;
};

Reaper& reaper()
{
    static Reaper r;
    return r;
}

// How far a killed process has got with its end: how many threads it has
// left, the processor time they have used, and whether one of them wants a
// processor (it gets on with its end once it has one).
struct Ending {
    std::size_t threads = 0;
    std::chrono::nanoseconds processorTime{0};
    bool runnable = false;

    bool operator!=(const Ending& other) const
    {
        return threads != other.threads || processorTime != other.processorTime;
    }
};

Ending endingOf(int pid)
{
    Ending ending;
    const std::string taskDir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = ::opendir(taskDir.c_str());
    if (!d)
        return ending;
    while (const dirent* e = ::readdir(d)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9')
            continue;
        const auto stat = Detail::readStatLine(taskDir + "/" + e->d_name + "/stat");
        if (!stat)
            continue;
        ++ending.threads;
        ending.processorTime += stat->processorTime;
        ending.runnable = ending.runnable || stat->state == 'R';
    }
    ::closedir(d);
    return ending;
}

int shellStatus(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

} // namespace

ChildProcess ChildProcess::start(const std::string& path, const std::vector<std::string>& args)
{
    if (path.empty() || path.front() != '/')
        throw std::runtime_error("child program path must be absolute: \"" + path + "\"");

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    std::vector<char*> envp;
    for (char** e = environ; e && *e; ++e)
        if (!stripped(*e))
            envp.push_back(*e);
    envp.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    pid_t pid = -1;
    const int err = ::posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (err != 0)
        throw std::runtime_error("cannot start \"" + path + "\": " + std::strerror(err));

    return watching(pid);
}

ChildProcess ChildProcess::adopt(int pid)
{
    // Asks without reaping: a child that has ended stays to be reaped here.
    siginfo_t info{};
    if (pid <= 0 || ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        throw std::runtime_error("process " + std::to_string(pid) + " is no child of this process");
    return watching(pid);
}

ChildProcess ChildProcess::watching(int pid)
{
    ChildProcess child;
    child.pid_ = pid;
    child.pidfd_ = pidfdOpen(pid);
    if (child.pidfd_ >= 0)
        ::fcntl(child.pidfd_, F_SETFD, FD_CLOEXEC);
    return child;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      pidfd_(std::exchange(other.pidfd_, -1)),
      status_(std::exchange(other.status_, std::nullopt))
{
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept
{
    if (this != &other) {
        if (valid() && !status_)
            terminate(std::chrono::milliseconds(2000));
        reset();
        pid_ = std::exchange(other.pid_, -1);
        pidfd_ = std::exchange(other.pidfd_, -1);
        status_ = std::exchange(other.status_, std::nullopt);
    }
    return *this;
}

ChildProcess::~ChildProcess()
{
    if (valid() && !status_)
        terminate(std::chrono::milliseconds(2000));
    reset();
}

void ChildProcess::reset() noexcept
{
    if (pidfd_ >= 0)
        ::close(pidfd_);
    pidfd_ = -1;
}

bool ChildProcess::reap(bool block)
{
    if (status_)
        return true;
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == pid_) {
        status_ = shellStatus(status);
        return true;
    }
    if (r < 0 && errno == ECHILD) {
        // Reaped elsewhere (SIGCHLD ignored by the host): it is gone.
        status_ = -1;
        return true;
    }
    return false;
}

bool ChildProcess::running()
{
    if (!valid())
        return false;
    // A child whose main thread has ended is ending: its other threads may
    // still be torn down, and until then waitpid does not report it, but its
    // peers already take it for gone (processAlive).
    return !reap(false) && processAlive(pid_);
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout)
{
    if (!valid())
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!reap(false)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        if (pidfd_ >= 0) {
            pollfd p{pidfd_, POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
        } else {
            std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(10)));
        }
    }
    return status_;
}

void ChildProcess::signal(int sig)
{
    if (!valid() || status_)
        return;
    ::kill(pid_, sig);
}

void ChildProcess::release()
{
    if (!valid() || reap(false)) {
        reset();
        pid_ = -1;
        return;
    }
    reaper().add(pid_);
    reset();
    pid_ = -1;
}

void ChildProcess::terminate(std::chrono::milliseconds grace)
{
    if (!valid() || reap(false))
        return;
    ::kill(pid_, SIGTERM);
    // A stopped child would hold the request until it is continued.
    ::kill(pid_, SIGCONT);
    if (wait(grace))
        return;
    ::kill(pid_, SIGKILL);
    // A killed child ends once each of its threads has left the kernel's
    // wait it was in and had a processor, however long a busy machine makes
    // it wait for one. A frozen one ends once thawed, and one whose thread
    // waits for a hung server's answer once the server answers, if ever:
    // those are reaped by the reaper when they end.
    auto ending = endingOf(pid_);
    auto movedAt = std::chrono::steady_clock::now();
    while (!wait(std::chrono::milliseconds(100))) {
        if (Detail::cgroupFrozen(pid_)) {
            release();
            return;
        }
        const auto now = endingOf(pid_);
        if (now.runnable || now != ending) {
            ending = now;
            movedAt = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - movedAt >= kKillWait) {
            release();
            return;
        }
    }
}

} // namespace Norvo::Platform
