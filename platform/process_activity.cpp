#include "process_activity.h"
#include "proc_stat.h"

#include <algorithm>
#include <bitset>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <iterator>
#include <string>
#include <string_view>
#include <sys/syscall.h>
#include <unistd.h>

namespace Norvo::Platform {
namespace {

using std::chrono::nanoseconds;

// The text after `key` in `text`, or null.
const char* after(const char* text, const char* key)
{
    const char* at = std::strstr(text, key);
    return at ? at + std::strlen(key) : nullptr;
}

// A thread's state and the switches it asked for and did not, from its
// status file; false when it cannot be read (errno says why). `text` is the
// caller's buffer.
bool readStatus(const std::string& dir, std::string& text, char& state, uint64_t& yielded, uint64_t& preempted)
{
    if (!Detail::readProcFile(dir + "/status", text))
        return false;
    const char* s = after(text.c_str(), "\nState:\t");
    const char* v = after(text.c_str(), "\nvoluntary_ctxt_switches:\t");
    const char* n = after(text.c_str(), "\nnonvoluntary_ctxt_switches:\t");
    if (!s || !v || !n) {
        errno = 0;
        return false;
    }
    state = *s;
    yielded = std::strtoull(v, nullptr, 10);
    preempted = std::strtoull(n, nullptr, 10);
    return true;
}

// Run time, run-queue wait and the number of times on a processor, in the
// kernel's own count; false on a kernel that keeps none.
bool readSchedStat(const std::string& dir, std::string& text, nanoseconds& ran, nanoseconds& waited,
                   uint64_t& slices)
{
    if (!Detail::readProcFile(dir + "/schedstat", text))
        return false;
    unsigned long long r = 0, w = 0, s = 0;
    if (std::sscanf(text.c_str(), "%llu %llu %llu", &r, &w, &s) != 3)
        return false;
    ran = nanoseconds(r);
    waited = nanoseconds(w);
    slices = s;
    return true;
}

// What a thread's io file (named `file`) counts of its reads and writes:
// the bytes they moved so far as one count (those its calls read and wrote,
// and those it asked a disk for and dirtied), and of those the bytes it
// asked a disk for. Nothing when they cannot be read (another user's
// thread, a kernel that keeps no count); errno says why.
struct IoCounts {
    uint64_t moved = 0;
    uint64_t asked = 0;
};
std::optional<IoCounts> readIo(const std::string& dir, const std::string& file, std::string& text)
{
    if (!Detail::readProcFile(dir + "/" + file, text))
        return std::nullopt;
    const char* const keys[] = {"rchar: ", "wchar: ", "\nread_bytes: ", "\nwrite_bytes: "};
    uint64_t count[std::size(keys)] = {};
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        const char* value = after(text.c_str(), keys[i]);
        if (!value) {
            errno = 0;
            return std::nullopt;
        }
        count[i] = std::strtoull(value, nullptr, 10);
    }
    return IoCounts{count[0] + count[1] + count[2] + count[3], count[2]};
}

// The mounts of the process looked at, as its mountinfo lists them: read at
// most once a look, and only when a thread of it waits in a call on a
// descriptor with a path.
class Mounts {
public:
    explicit Mounts(std::string file) : file_(std::move(file)) {}

    // The mount with the id `id`; null when it is not listed (an internal
    // one, such as a memory file's) or the list cannot be read.
    const Detail::MountLine* find(uint64_t id)
    {
        if (!lines_)
            lines_ = Detail::readMountInfo(file_).value_or(std::vector<Detail::MountLine>{});
        const auto at = std::find_if(lines_->begin(), lines_->end(), [id](const auto& m) { return m.id == id; });
        return at == lines_->end() ? nullptr : &*at;
    }

private:
    const std::string file_;
    std::optional<std::vector<Detail::MountLine>> lines_;
};

// Whether the files of a mount are a file system's: not devices, which a
// container's runtime may also make on a memory file system at /dev, nor the
// kernel's own files, whose waits are for an event.
bool holdsFiles(const Detail::MountLine& mount)
{
    static constexpr std::string_view kernelsOwn[] = {
        "devtmpfs", "devpts",     "mqueue",   "proc", "sysfs",  "cgroup",   "cgroup2",     "debugfs",
        "tracefs",  "securityfs", "configfs", "bpf",  "pstore", "efivarfs", "binfmt_misc", "fusectl",
        "rpc_pipefs"};
    const bool kernels = std::find(std::begin(kernelsOwn), std::end(kernelsOwn), mount.type) != std::end(kernelsOwn);
    return !kernels && mount.at != "/dev" && mount.at.compare(0, 5, "/dev/") != 0;
}

// Whether the descriptor `fd` of the thread whose folder is `dir` is a file
// of a file system: one whose name is a path (a pipe's, a socket's or
// another kernel object's is not), on a mount that holds files. Told from
// the thread's process files alone, the name its link reads as and the
// mount its fdinfo names: nothing is asked of the file's own file system,
// whose server may have hung. A named pipe on a disk passes for a file.
bool isFile(const std::string& dir, uint64_t fd, std::string& text, Mounts& mounts)
{
    const std::string number = std::to_string(fd);
    char first = 0;
    if (::readlink((dir + "/fd/" + number).c_str(), &first, 1) != 1 || first != '/')
        return false;
    if (!Detail::readProcFile(dir + "/fdinfo/" + number, text))
        return false;
    const char* id = after(text.c_str(), "\nmnt_id:\t");
    const Detail::MountLine* mount = id ? mounts.find(std::strtoull(id, nullptr, 10)) : nullptr;
    return mount && holdsFiles(*mount);
}

// What a thread that sleeps or waits for a disk waits in, from its syscall
// file: a fault (no system call), a read or write of a file (not of a pipe,
// a socket or a device, whose waits are for another program), or something
// else. Something else too when that cannot be read.
enum class WaitsIn { Fault, FileCall, Other };
WaitsIn waitsIn(const std::string& dir, std::string& text, Mounts& mounts)
{
    if (!Detail::readProcFile(dir + "/syscall", text))
        return WaitsIn::Other;
    long call = 0;
    unsigned long long fd = 0;
    const int read = std::sscanf(text.c_str(), "%ld 0x%llx", &call, &fd);
    if (read >= 1 && call == -1)
        return WaitsIn::Fault;
    if (read != 2)
        return WaitsIn::Other;
    switch (call) {
    case SYS_read:
    case SYS_write:
    case SYS_pread64:
    case SYS_pwrite64:
    case SYS_readv:
    case SYS_writev:
    case SYS_preadv:
    case SYS_pwritev:
    case SYS_preadv2:
    case SYS_pwritev2:
        return isFile(dir, fd, text, mounts) ? WaitsIn::FileCall : WaitsIn::Other;
    default:
        return WaitsIn::Other;
    }
}

} // namespace

bool ActivityWatch::workingSliceTaken(const Counts& before, const Counts& now)
{
    const uint64_t slices = now.slices - std::min(before.slices, now.slices);
    const auto ran = now.ran - std::min(before.ran, now.ran);
    return now.preempted > before.preempted &&
           ran >= static_cast<int64_t>(std::max<uint64_t>(slices, 1)) * nanoseconds(kWorkingSlice);
}

bool ActivityWatch::readThreads(int64_t pid, Threads& threads) const
{
    const std::string taskDir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = ::opendir(taskDir.c_str());
    if (!d)
        return Detail::noSuchProcess(errno); // gone meanwhile: no threads
    bool read = true;
    std::string text;
    Mounts mounts("/proc/" + std::to_string(pid) + "/mountinfo");
    while (const dirent* e = ::readdir(d)) {
        char* end = nullptr;
        const unsigned long long tid = std::strtoull(e->d_name, &end, 10);
        if (end == e->d_name || *end != '\0')
            continue;
        const std::string dir = taskDir + "/" + e->d_name;
        Thread t;
        Counts& c = t.counts;
        bool found = readStatus(dir, text, t.state, c.yielded, c.preempted);
        nanoseconds ticks{0};
        if (found) {
            const auto stat = Detail::readStatLine(dir + "/stat");
            found = stat.has_value();
            if (stat) {
                ticks = stat->processorTime;
                t.brought.pages = stat->faults;
                t.brought.faults = stat->faults + stat->minorFaults;
            }
        }
        // Without the kernel's count the processor time in clock ticks
        // stands in for it and no wait is known.
        if (found && !readSchedStat(dir, text, c.ran, c.waited, c.slices))
            c.ran = ticks;
        if (found) {
            const auto io = readIo(dir, ioFile_, text);
            if (io) {
                t.brought.bytes = io->moved;
                t.brought.asked = io->asked;
            }
            // A kernel without the counts (or a sandbox) has no io file for a
            // thread whose other files are there: its counts are unknown.
            found = io || !Detail::noSuchProcess(errno) ||
                    (errno == ENOENT && ::access((dir + "/stat").c_str(), F_OK) == 0);
        }
        if (found && (t.state == 'S' || t.state == 'D')) {
            const WaitsIn in = waitsIn(dir, text, mounts);
            t.inFileCall = in == WaitsIn::FileCall;
            t.inFault = in == WaitsIn::Fault;
        }
        if (!found) {
            if (Detail::noSuchProcess(errno))
                continue; // ended meanwhile
            read = false;
            break;
        }
        threads.emplace(tid, t);
    }
    ::closedir(d);
    return read;
}

ActivityWatch::Look ActivityWatch::look(int64_t pid, Clock::duration threadsEvery)
{
    Look look;
    look.status = processStatus(pid);
    const auto at = Clock::now();
    const bool first = pid != pid_;
    if (!first) {
        look.sinceLast = at - lastAt_;
        if (look.status.state == ProcessState::Unknown ||
            (*look.sinceLast < threadsEvery && look.status.state != ProcessState::Gone))
            return look;
    } else if (look.status.state == ProcessState::Unknown) {
        return look;
    }

    Threads now;
    if (look.status.state != ProcessState::Gone && !readThreads(pid, now)) {
        look.status.state = ProcessState::Unknown;
        look.status.processorTime = {};
        return look;
    }

    // Stopped, frozen or held, a thread's wait in the kernel ends when the
    // process is let go, whatever the wait brought: no wait is followed.
    const bool followsWaits = look.status.state == ProcessState::Running;
    const nanoseconds processTime = look.status.processorTime;
    if (first) {
        processTimeAtFirst_ = processTime;
        threadTime_ = nanoseconds(0);
        endedTime_ = nanoseconds(0);
    }
    for (auto& [tid, t] : now) {
        const Counts& c = t.counts;
        if (first) {
            // What a thread did before the watch began tells little of what
            // it does now (the receiver of an idle peer copied frames once):
            // it is judged from the next look on.
            t.switched = c;
            if ((t.state == 'D' || t.inFileCall || t.inFault) && followsWaits) {
                t.inKernelSince = at;
                t.broughtBefore = t.brought;
                t.waitInFault = t.inFault;
            }
            continue;
        }
        const auto was = threads_.find(tid);
        const bool seen = was != threads_.end();
        // One that started since the last look is judged by its life.
        const Thread before = seen ? was->second : Thread{};
        t.switched = before.switched;
        t.taken = before.taken;
        t.switches = before.switches;
        t.cut = before.cut;
        const bool gaveBack = c.yielded != before.counts.yielded;
        // A wait that began and ended between two looks is not seen. One that
        // gave a processor back meanwhile, wants one now, and was brought a
        // disk's bytes or a file's pages meanwhile waited for them: it is at
        // work on what it was brought.
        const bool backFromAnUnseenWait =
            followsWaits && gaveBack && t.state == 'R' && broughtFromFiles(before.brought, t.brought);
        t.onWhatItWasBrought = (before.onWhatItWasBrought && !gaveBack) || backFromAnUnseenWait;
        const bool switched = gaveBack || c.preempted != before.counts.preempted;
        if (switched) {
            t.taken = (before.taken << 1 | (workingSliceTaken(before.switched, c) ? 1 : 0)) & 0xF;
            t.switches = std::min(before.switches + 1, 4);
            t.switched = c;
            t.cut = seen && before.state == 'R' && t.state == 'R' && c.yielded == before.counts.yielded;
        }
        const bool ran = c.slices != before.counts.slices || c.ran != before.counts.ran;
        t.ranAt = ran ? at : before.ranAt;
        const auto ranFor = std::max(c.ran - before.counts.ran, nanoseconds(0));
        const auto queuedFor = std::max(c.waited - before.counts.waited, nanoseconds(0));
        threadTime_ += ranFor;
        // A thread back from a wait in the kernel that brought it something
        // (a slow disk's data, say): the wait was its work, and so was its
        // wait for a processor to go on with what it brought, from the look
        // that first found it waiting to this one; but for the time it ran,
        // and waited for a processor while at work, which count on their own.
        // One in a read or write of a file is back once the call has
        // brought something or it is found out of it; runnable, it may
        // still be in it.
        const bool brought = before.inKernelSince && grew(before.broughtBefore, t.brought, before.waitInFault);
        const bool inCall = before.inKernelSince && before.inFileCall && !brought &&
                            (t.inFileCall || t.state == 'R');
        t.inFileCall = t.inFileCall || inCall;
        const bool back = (ran || switched) && !inCall;
        // The wait for a processor that the kernel counted since the last
        // look ended before any processor given back meanwhile: one on what
        // a wait brought it waited for a processor to go on with it.
        const bool atWork = t.atWork() || before.onWhatItWasBrought;
        const auto ranMeanwhile = ranFor + (atWork ? queuedFor : nanoseconds(0));
        if (followsWaits && back && brought) {
            const auto waited = (at - *before.inKernelSince) - before.ranInWait - ranMeanwhile;
            look.inKernel += std::max<nanoseconds>(waited, nanoseconds(0));
            // It went to sleep before the look that found it waiting: a
            // processor given back since was given back after the wait.
            t.onWhatItWasBrought = !gaveBack || backFromAnUnseenWait;
        }
        const bool waits = t.state == 'D' || t.inFileCall || t.inFault;
        if (followsWaits && waits && (back || !before.inKernelSince)) {
            t.inKernelSince = at; // a new wait
            t.broughtBefore = seen ? before.brought : Brought{0, 0, 0, 0};
            t.waitInFault = t.inFault;
        } else if (followsWaits && (waits || !back)) {
            // still waiting, or back and not yet on a processor
            t.inKernelSince = before.inKernelSince;
            t.broughtBefore = before.broughtBefore;
            t.waitInFault = before.waitInFault;
            t.ranInWait = before.ranInWait + ranMeanwhile;
        }
        t.waiting = t.state == 'R' && (!seen || before.state == 'R');
        t.onProcessor = seen && ran && !switched && t.state == 'R';
        if (!seen || ran)
            look.ran = true;
        look.demand += ranFor;
        if (atWork)
            look.demand += queuedFor;
    }
    look.demand += look.inKernel;
    if (!first && now.size() != threads_.size()) // some thread ended
        look.ran = true;
    // Threads that ended since the last look, or started and ended between two
    // looks, worked for what the process's time grew by beyond what its live
    // threads used: counted over the whole watch, a thread's time read before
    // or after the process's evens out. Its threads' time is the kernel's
    // exact count, where it keeps one; the process's is its user and system
    // time, each cut to a whole clock tick, so that its growth may be up to
    // two ticks more than the time that passed on a processor (as much as was
    // cut at the first look, then nothing): only what lies beyond those is an
    // ended thread's. (Were its live threads' times cut to ticks too, up to
    // two ticks of each one's work would count again as an ended thread's.)
    const nanoseconds ended = (processTime - processTimeAtFirst_) - threadTime_ - 2 * Detail::clockTick();
    if (!first && look.status.state != ProcessState::Gone && ended > endedTime_) {
        look.demand += ended - endedTime_;
        look.ran = true;
        endedTime_ = ended;
    }
    pid_ = pid;
    threads_ = std::move(now);
    lastAt_ = at;
    return look;
}

void ActivityWatch::startAfresh()
{
    for (auto& [tid, t] : threads_) {
        if (!t.inKernelSince)
            continue;
        t.inKernelSince = lastAt_;
        t.broughtBefore = t.brought;
        t.ranInWait = nanoseconds(0);
    }
}

bool ActivityWatch::heldUp(Clock::time_point since) const
{
    return std::any_of(threads_.begin(), threads_.end(), [since](const auto& entry) {
        const Thread& t = entry.second;
        return t.onProcessor || (t.waiting && (t.mayWork() || t.ranAt < since || t.waitBrought()));
    });
}

} // namespace Norvo::Platform
