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
// sleep), and the child ends after `length`. The child stands for a disk: it
// answers at normal priority on any processor, however the thread itself is
// starved. Only system calls run in the child, no library code that a
// sanitizer watches.
inline void waitInTheKernelFor(std::chrono::milliseconds length)
{
    alignas(16) static char stack[64 * 1024];
    // The child has a copy of this thread's memory: it reads its own copy.
    timespec slept{static_cast<time_t>(length.count() / 1000), static_cast<long>(length.count() % 1000) * 1000000};
    const pid_t child = ::clone(
        [](void* slept) -> int {
            sched_param normal{};
            ::syscall(SYS_sched_setscheduler, 0, SCHED_OTHER, &normal);
            ::syscall(SYS_setpriority, PRIO_PROCESS, 0, 0);
            cpu_set_t all;
            CPU_ZERO(&all);
            for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
                CPU_SET(cpu, &all);
            ::syscall(SYS_sched_setaffinity, 0, sizeof all, &all);
            ::syscall(SYS_nanosleep, slept, nullptr);
            ::syscall(SYS_exit_group, 0);
            return 0;
        },
        stack + sizeof stack, CLONE_VFORK | SIGCHLD, &slept);
    if (child > 0)
        ::waitpid(child, nullptr, 0);
}

} // namespace Norvo::Test
