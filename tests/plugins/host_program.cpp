/*
 * Implements the stop of a test host. The constructor blocks SIGINT and SIGTERM and starts a watch
 * thread that takes them with sigtimedwait or notes the time limit, sets reason_, runs the
 * registered abort and keeps ending child processes until finish() joins it or the leave bound
 * passes. putDrawingInPlace and the watch loop share holdMutex_: a stop that comes while the
 * drawing is being placed waits in held_. leaveNow ends the host from the watch thread with one
 * line and _Exit, while finish() turns a stop into an exit status.
 */
#include "tests/plugins/host_program.h"

#include "bridge/message.h"
#include "platform/process.h"
#include "plugins/master/connection_folder.h"
#include "tools/pictures/picture_file.h"
#include "tools/time_limit.h"

#include "tests/support/proc_stat.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Norvo::Test {
namespace {

// Marks the time limit in reason_ and held_; being negative it can be no signal number, and
// stopStatus maps it to 124.
constexpr int kTimeLimit = -1;
// How long a child process has to end on request before it is killed.
constexpr std::chrono::milliseconds kGrace{2000};
// How often the watch thread looks for a signal, the time and children.
constexpr std::chrono::milliseconds kSlice{50};

// Returns -1 when no descriptor could be opened; callers then fall back to the bare process id.
int pidfdOpen(int pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

void sendSignal(int pid, int pidfd, int sig)
{
    // A pidfd reaches the very process it was opened for even if its id has been reused; without
    // one, kill by id is all there is.
    if (pidfd >= 0)
        ::syscall(SYS_pidfd_send_signal, pidfd, sig, nullptr, 0);
    else
        ::kill(pid, sig);
}

bool exited(int pid, int pidfd)
{
    if (pidfd < 0)
        return !Platform::processAlive(pid);
    // A pidfd becomes readable once its process has exited; the zero timeout makes poll a check
    // that never blocks.
    pollfd p{pidfd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

// The connection folders of the plug-in in this process, removed as its
// unload would have: the locks their name files hold here are let go (the
// process ends at once), and the folders, stale now, go with the plug-in's
// own clean-up.
void removeConnectionFolders()
{
    namespace fs = std::filesystem;
    // An empty parent means the current folder; canonical resolves it so it compares equal to the
    // resolved targets of the descriptors.
    const std::string parent = Master::sharedFolderParent([](const char* name) { return std::getenv(name); });
    std::error_code error;
    const fs::path folders = fs::canonical(parent.empty() ? "." : parent, error);
    if (error)
        return;
    // A descriptor's number is its file name in /proc/self/fd; each one linking to a name file two
    // levels below the parent is closed before the stale folders are removed.
    for (const auto& entry : fs::directory_iterator("/proc/self/fd", error)) {
        const fs::path file = fs::read_symlink(entry.path(), error);
        if (!error && file.filename() == Master::kNameFile && file.parent_path().parent_path() == folders)
            ::close(std::stoi(entry.path().filename().string()));
    }
    Master::removeStaleFolders(parent);
}

sigset_t stopSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

} // namespace

HostStop::HostStop(std::string program, std::optional<std::chrono::milliseconds> limit,
                   std::chrono::milliseconds leaveBound)
    : program_(std::move(program)), limit_(limit), leaveBound_(leaveBound)
{
    // Threads made later inherit this mask, so the two signals wait for sigtimedwait in the watch
    // thread rather than ending the process.
    const sigset_t signals = stopSignals();
    ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    watcher_ = std::thread([this] { watch(); });
}

HostStop::~HostStop()
{
    // finished_ ends either loop of watch within about one kSlice; joining first keeps ending_
    // from changing while it is closed.
    finished_ = true;
    if (watcher_.joinable())
        watcher_.join();
    closeEndings();
    restoreErrors();
}

HostStop::Registration::~Registration()
{
    // With abort_ cleared under the lock, the watch thread cannot run an abort whose registration
    // is gone.
    std::lock_guard<std::mutex> lock(stop_.abortMutex_);
    stop_.abort_ = nullptr;
}

HostStop::Registration HostStop::onStop(std::function<void()> abort)
{
    std::lock_guard<std::mutex> lock(abortMutex_);
    abort_ = std::move(abort);
    // A stop that came before the registration runs the abort here at once, under the lock the
    // watch thread takes too.
    if (stopped() && abort_)
        abort_();
    return Registration(*this);
}

void HostStop::watch()
{
    using Clock = std::chrono::steady_clock;
    const sigset_t signals = stopSignals();
    const auto start = Clock::now();
    const timespec slice{0, std::chrono::nanoseconds(kSlice).count()};
    Clock::time_point stoppedAt;
    while (!finished_ && !stopped()) {
        int stop = 0;
        // sigtimedwait waits at most one kSlice (50 ms) and returns -1 on timeout, so finished_
        // and the limit are looked at that often.
        const int sig = ::sigtimedwait(&signals, nullptr, &slice);
        if (sig > 0)
            stop = sig;
        else if (limit_ && Clock::now() - start >= *limit_)
            stop = kTimeLimit;
        std::unique_lock<std::mutex> lock(holdMutex_);
        if (placed_)
            continue; // the host's work is done
        // Only the first stop is kept, and its time starts the leave bound: SIGINT at 3 s with the
        // default bound of 20 s lets the host be ended from here at 23 s.
        if (stop && !held_) {
            held_ = stop;
            stoppedAt = Clock::now();
        }
        if (!held_)
            continue;
        // Outside putDrawingInPlace the stop takes effect at once and ends the loop; while the
        // drawing is being placed it waits in held_ until the bound passes.
        if (!holding_) {
            reason_ = held_;
        } else if (Clock::now() - stoppedAt >= leaveBound_) {
            reason_ = held_;
            lock.unlock();
            leaveNow();
        }
    }
    // Reached without a stop only when finish() set finished_ first.
    if (!stopped())
        return;
    // Silenced before the abort runs, so the failures it brings about print nothing.
    silenceErrors();
    {
        std::lock_guard<std::mutex> lock(abortMutex_);
        if (abort_)
            abort_();
    }
    // Children are ended as long as the host is inside its plug-in: one the
    // plug-in starts meanwhile too.
    const auto bound = stoppedAt + leaveBound_;
    // The bound counts from the stop, not from here, so the time spent holding is taken off the
    // time children are ended.
    while (!finished_ && Clock::now() < bound) {
        endChildren();
        std::this_thread::sleep_for(kSlice);
    }
    if (!finished_)
        leaveNow();
}

void HostStop::leaveNow()
{
    // A child not yet in ending_ is killed by id; count is checked first so the lookup adds no
    // entry.
    for (const int pid : childrenOf(static_cast<int>(::getpid())))
        sendSignal(pid, ending_.count(pid) ? ending_[pid].pidfd : -1, SIGKILL);
    removeConnectionFolders();
    Pictures::removeUnfinishedFiles();
    // Computed before waitingMutex_ is taken below, since damage takes that lock itself.
    const std::string damaged = damage(Pictures::filesPartWritten());
    std::string waited;
    {
        std::lock_guard<std::mutex> lock(waitingMutex_);
        waited = waitingFor_;
        for (const std::string& folder : removedWhenLeaving_) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }
    // _Exit flushes no streams and runs no destructors, so output is flushed here, and the watch
    // thread is never joined on itself.
    std::fflush(nullptr);
    restoreErrors();
    std::fprintf(stderr, "%s: %s; gave up waiting for %s after %s s%s\n", program_.c_str(), why().c_str(),
                 waited.c_str(), Tools::secondsText(leaveBound_).c_str(), damaged.c_str());
    std::_Exit(stopStatus());
}

void HostStop::waitingFor(std::string what)
{
    std::lock_guard<std::mutex> lock(waitingMutex_);
    waitingFor_ = std::move(what);
}

void HostStop::removeWhenLeaving(std::string folder)
{
    std::lock_guard<std::mutex> lock(waitingMutex_);
    removedWhenLeaving_.push_back(std::move(folder));
}

void HostStop::leftDamaged(std::string path)
{
    std::lock_guard<std::mutex> lock(waitingMutex_);
    damaged_.push_back(std::move(path));
}

// Each path adds a "; <path> is damaged..." part; no paths give an empty text.
std::string HostStop::damage(std::vector<std::string> partWritten)
{
    {
        std::lock_guard<std::mutex> lock(waitingMutex_);
        partWritten.insert(partWritten.end(), damaged_.begin(), damaged_.end());
    }
    std::string text;
    for (const std::string& file : partWritten)
        text += "; " + file + " is damaged: the drawing was written over it in part";
    return text;
}

bool HostStop::putDrawingInPlace(const std::function<void()>& step)
{
    {
        std::lock_guard<std::mutex> lock(holdMutex_);
        // A stop already taken means the step never runs and the caller learns the drawing was not
        // placed.
        if (stopped())
            return false;
        holding_ = true;
    }
    try {
        step();
    } catch (...) {
        // Not in place: a stop that came meanwhile stops the host now.
        std::lock_guard<std::mutex> lock(holdMutex_);
        holding_ = false;
        // The held stop becomes reason_ now, so the watch loop goes on to the abort and the
        // endings of children.
        if (held_)
            reason_ = held_;
        throw;
    }
    std::lock_guard<std::mutex> lock(holdMutex_);
    holding_ = false;
    // With placed_ set the watch loop ignores any held stop, so reason_ stays as it was and
    // finish() returns the host's own status.
    placed_ = true;
    return true;
}

void HostStop::silenceErrors()
{
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // The copy gets a number of at least 3 and close-on-exec, so children do not inherit it; if
    // /dev/null cannot be opened, errors_ stays -1 and nothing changes.
    errors_ = nowhere >= 0 ? ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3) : -1;
    if (errors_ >= 0)
        ::dup2(nowhere, STDERR_FILENO);
    if (nowhere >= 0)
        ::close(nowhere);
}

void HostStop::restoreErrors()
{
    // The destructor, finish and leaveNow all call this; after the first call errors_ is -1 and it
    // does nothing.
    if (errors_ < 0)
        return;
    ::dup2(errors_, STDERR_FILENO);
    ::close(errors_);
    errors_ = -1;
}

void HostStop::endChildren()
{
    const auto now = std::chrono::steady_clock::now();
    for (const int pid : childrenOf(static_cast<int>(::getpid()))) {
        // Each child gets SIGTERM and SIGCONT once when first seen, then SIGKILL once if it still
        // runs kGrace later: seen at t, killed at t + 2 s.
        const auto [it, fresh] = ending_.try_emplace(pid);
        Ending& e = it->second;
        if (fresh) {
            e.pidfd = pidfdOpen(pid);
            sendSignal(pid, e.pidfd, SIGTERM);
            sendSignal(pid, e.pidfd, SIGCONT); // a stopped child hears the request only once continued
            e.killAt = now + kGrace;
        } else if (!e.killed && now >= e.killAt && !exited(pid, e.pidfd)) {
            sendSignal(pid, e.pidfd, SIGKILL);
            e.killed = true;
        }
    }
}

void HostStop::closeEndings()
{
    // Only after the watch thread is joined, since ending_ is that thread's until then.
    for (auto& [pid, e] : ending_)
        if (e.pidfd >= 0)
            ::close(e.pidfd);
    ending_.clear();
}

int HostStop::finish(int status)
{
    finished_ = true;
    if (watcher_.joinable())
        watcher_.join();
    closeEndings();
    restoreErrors();
    if (!stopped())
        return status;
    // The plug-in is gone: what child is left is this process's to end and reap.
    for (const int pid : childrenOf(static_cast<int>(::getpid()))) {
        try {
            // Ends and reaps the child; a runtime_error means it was gone already.
            Platform::ChildProcess::adopt(pid).terminate(kGrace);
        } catch (const std::runtime_error&) {
            // Reaped meanwhile.
        }
    }
    std::fprintf(stderr, "%s: %s%s\n", program_.c_str(), why().c_str(), damage({}).c_str());
    return stopStatus();
}

std::string HostStop::why() const
{
    switch (reason_.load()) {
    case SIGINT: return "interrupted";
    case SIGTERM: return "terminated";
    default:
        return "stopped at its time limit of " + Tools::secondsText(limit_.value_or(std::chrono::milliseconds(0))) +
               " s";
    }
}

int HostStop::stopStatus() const
{
    const int reason = reason_.load();
    // SIGINT (2) gives 130, SIGTERM (15) gives 143, the time limit 124.
    return reason == kTimeLimit ? 124 : 128 + reason;
}

std::string failureLine(const std::string& what, std::string why)
{
    if (!why.empty() && why.back() == '.')
        why.pop_back();
    const std::string head = what + ": ";
    // what "the frame was not drawn", why "The frame was not drawn: no memory." gives "the frame
    // was not drawn: no memory"; a message no longer than the head is kept whole.
    if (why.size() > head.size() && ::strncasecmp(why.c_str(), head.c_str(), head.size()) == 0)
        why.erase(0, head.size());
    return head + why;
}

bool writeDrawing(HostStop& stop, const unsigned char* pixels, int width, int height, int rowBytes,
                  const std::string& path)
{
    // leaveNow prints this should the host be ended during the write.
    stop.waitingFor("the drawing to be written to " + path);
    try {
        Pictures::writePicture(pixels, width, height, rowBytes, path,
                               [&stop](const std::function<void()>& step) { return stop.putDrawingInPlace(step); });
    } catch (const Pictures::FileDamaged&) {
        // Damage from a write that failed without a stop is the caller's error; after a stop it is
        // only reported in the last line.
        if (!stop.stopped())
            throw;
        stop.leftDamaged(path);
        return false;
    } catch (const std::runtime_error&) {
        if (stop.stopped())
            return false;
        throw;
    }
    return true;
}

std::string whyCannotDraw(const std::string& input, const std::string& output)
{
    if (const std::string why = Pictures::whyNotWritable(output); !why.empty())
        return "cannot write the drawing to " + output + ": " + why;
    struct stat status{};
    if (::stat(input.c_str(), &status) != 0)
        return "cannot read the picture " + input + ": " + std::strerror(errno);
    // A device or a pipe could be read without end.
    if (!S_ISREG(status.st_mode))
        return "cannot read the picture " + input + ": it is not a regular file";
    // An invalid size from the file's head skips the check; the product is taken in 64 bits, since
    // 50000 × 50000 overflows int.
    const QSize size = Pictures::pictureSize(input);
    const int64_t limit = VRPC::renderPixelLimit(0);
    if (size.isValid() && int64_t(size.width()) * size.height() > limit)
        return "the picture is larger than the bridge can carry: " + std::to_string(size.width()) + "×" +
               std::to_string(size.height()) + ", at most " + std::to_string(limit) + " pixels";
    return {};
}

} // namespace Norvo::Test
