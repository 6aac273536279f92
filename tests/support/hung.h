#pragma once
// What a hung program does while it never answers: its idle loops and
// timers wake now and then and do nothing, or a thread of it waits in the
// kernel for something that never comes (a hung mount, a stuck driver).
// And what a working one does that looks alike: a thread of it waits in the
// kernel for something that answers (a slow disk).

#include <chrono>
#include <csignal>
#include <ctime>
#include <sched.h>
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

// Waits in the kernel for `length`, as the calling thread: it starts a child
// that it must wait for until the child ends (vfork's wait, a thread in disk
// sleep), and the child ends after `length`. The child stands for a disk,
// which a busy machine does not starve: a thread put at low priority
// (tests/support/starved.h) makes it at normal priority on any processor,
// and the child puts the thread back as it was before it waits. Only system
// calls run in the child, no library code that a sanitizer watches.
inline void waitInTheKernelFor(std::chrono::milliseconds length)
{
    alignas(16) static char stack[64 * 1024];
    // The child has a copy of this thread's memory: it reads its own copy.
    struct Wait {
        timespec length;
        pid_t thread;
        int policy;
        sched_param priority;
        int nice;
        cpu_set_t processors;
        bool starved;
    } wait{};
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
    const pid_t child = ::clone(
        [](void* data) -> int {
            const Wait& w = *static_cast<const Wait*>(data);
            if (w.starved) {
                ::syscall(SYS_sched_setaffinity, w.thread, sizeof w.processors, &w.processors);
                ::syscall(SYS_sched_setscheduler, w.thread, w.policy, &w.priority);
                ::syscall(SYS_setpriority, PRIO_PROCESS, w.thread, w.nice);
            }
            ::syscall(SYS_nanosleep, &w.length, nullptr);
            ::syscall(SYS_exit_group, 0);
            return 0;
        },
        stack + sizeof stack, CLONE_VFORK | SIGCHLD, &wait);
    if (child > 0)
        ::waitpid(child, nullptr, 0);
}

} // namespace Norvo::Test
