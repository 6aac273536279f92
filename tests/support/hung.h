#pragma once
// What a hung program does while it never answers: its idle loops and
// timers wake now and then and do nothing, or a thread of it waits in the
// kernel for something that never comes (a hung mount, a stuck driver), or
// for what the kernel ends over and over with nothing brought (a write held
// back while a dead server keeps the dirty pages, a driver that polls). And
// what a working one does that looks alike: a thread of it waits in the
// kernel for something that answers (a slow disk).

#include "tests/support/starved.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace Norvo::Test {

// Starts a thread that wakes every `every` for the rest of the program's
// life and does nothing.
inline void startIdleLoop(std::chrono::milliseconds every)
{
    std::thread([every] {
        for (;;)
            std::this_thread::sleep_for(every);
    }).detach();
}

// Starts a thread that wakes every `every` for the rest of the program's
// life and reads a small file of /proc, as a hung program's watch on
// another process still does: its reads grow, while it does no work.
inline void startWatchLoop(std::chrono::milliseconds every)
{
    std::thread([every] {
        for (char text[512];;) {
            std::this_thread::sleep_for(every);
            const int fd = ::open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                [[maybe_unused]] const ssize_t n = ::read(fd, text, sizeof text);
                ::close(fd);
            }
        }
    }).detach();
}

// Waits in the kernel for ever, as the calling thread: it starts a child
// that it must wait for until the child ends or runs a program (vfork's
// wait, a thread in disk sleep), and the child stops itself. The child is
// killed when the thread ends.
inline void waitInTheKernel()
{
    alignas(16) static char stack[64 * 1024];
    ::clone(
        [](void*) -> int {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::kill(::getpid(), SIGSTOP);
            return 0;
        },
        stack + sizeof stack, CLONE_VFORK | SIGCHLD, nullptr);
}

namespace Detail {

// What a wait's child needs of the thread that waits for it.
struct Wait {
    timespec length;
    pid_t thread;
    int policy;
    sched_param priority;
    int nice;
    cpu_set_t processors;
    bool starved;
};

// The child of waitInTheKernelFor. It shares the memory of the thread that
// waits for it, on a stack of that thread's own, and runs system calls
// alone: no library code that keeps state of the thread's (errno, which the
// caller keeps), nothing a sanitizer watches.
__attribute__((no_sanitize("address", "thread", "undefined"))) inline int emptyWait(void* data)
{
    const Wait& w = *static_cast<const Wait*>(data);
    if (w.starved) {
        ::syscall(SYS_sched_setaffinity, w.thread, sizeof w.processors, &w.processors);
        ::syscall(SYS_sched_setscheduler, w.thread, w.policy, &w.priority);
        ::syscall(SYS_setpriority, PRIO_PROCESS, w.thread, w.nice);
    }
    ::syscall(SYS_nanosleep, &w.length, nullptr);
    ::syscall(SYS_exit_group, 0);
    return 0;
}

// A stack for the children of one thread's waits, one at a time: the thread
// is suspended while its child runs.
class WaitStack {
public:
    static constexpr std::size_t kSize = 64 * 1024;
    WaitStack()
        : base_(::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0))
    {
    }
    ~WaitStack()
    {
        if (base_ != MAP_FAILED)
            ::munmap(base_, kSize);
    }
    WaitStack(const WaitStack&) = delete;
    WaitStack& operator=(const WaitStack&) = delete;
    // Its top, where a stack that grows down starts; null when none was made.
    void* top() const { return base_ == MAP_FAILED ? nullptr : static_cast<char*>(base_) + kSize; }

private:
    void* base_;
};

} // namespace Detail

// Waits in the kernel for `length`, as the calling thread, and brings
// nothing: it starts a child that shares its memory (a true vfork, so that
// nothing is copied) and that it must wait for until the child ends (a
// thread in disk sleep), and the child ends after `length`. The child
// stands for the kernel's timer, which a busy machine does not starve: a
// thread put at low priority (tests/support/starved.h) makes it at normal
// priority on any processor, and the child puts the thread back as it was
// before it waits.
inline void waitInTheKernelFor(std::chrono::milliseconds length)
{
    thread_local Detail::WaitStack stack;
    if (!stack.top())
        std::abort();
    Detail::Wait wait{};
    wait.length = {static_cast<time_t>(length.count() / 1000), static_cast<long>(length.count() % 1000) * 1000000};
    wait.thread = static_cast<pid_t>(::syscall(SYS_gettid));
    wait.policy = ::sched_getscheduler(0);
    ::sched_getparam(0, &wait.priority);
    wait.nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(wait.thread));
    ::sched_getaffinity(0, sizeof wait.processors, &wait.processors);
    wait.starved = wait.policy == SCHED_IDLE || wait.nice > 0;
    if (wait.starved) {
        const sched_param normal{};
        ::sched_setscheduler(0, SCHED_OTHER, &normal);
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(wait.thread), 0);
        cpu_set_t all;
        CPU_ZERO(&all);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            CPU_SET(cpu, &all);
        ::sched_setaffinity(0, sizeof all, &all);
    }
    const int savedErrno = errno;
    const pid_t child = ::clone(Detail::emptyWait, stack.top(), CLONE_VM | CLONE_VFORK | SIGCHLD, &wait);
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    errno = savedErrno;
}

// Reads the file at `path` (tests/support/slow_disk.h), a block at a time
// past the page cache, so that each read waits in the kernel for the disk,
// and works `work` of processor time after each, until `until`. Ends the
// program with 6 when the file cannot be read so. The disk serves the
// calling thread as it serves most programs (best effort, at the middle
// level): put at the lowest processor priority, its reads would otherwise
// be served only while the disk has nothing else to do, so that each read
// would last as long as every other program's use of the disk.
inline void readTheDisk(const std::string& path, std::chrono::steady_clock::time_point until,
                        std::chrono::nanoseconds work)
{
    constexpr int kBestEffort = 2 << 13 | 4; // class 2 (best effort), level 4
    ::syscall(SYS_ioprio_set, 1 /* one thread */, 0 /* this one */, kBestEffort);
    constexpr std::size_t kBlock = 4096;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECT | O_CLOEXEC);
    void* block = nullptr;
    if (fd < 0 || ::posix_memalign(&block, kBlock, kBlock) != 0)
        std::_Exit(6);
    const off_t size = ::lseek(fd, 0, SEEK_END);
    for (off_t at = 0; std::chrono::steady_clock::now() < until; at = (at + off_t(kBlock)) % size) {
        if (::pread(fd, block, kBlock, at) != off_t(kBlock))
            std::_Exit(6);
        workForProcessorTime(work);
    }
    std::free(block);
    ::close(fd);
}

} // namespace Norvo::Test
