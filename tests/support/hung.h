#pragma once
// What a hung program does while it never answers: its idle loops and
// timers wake now and then and do nothing, or a thread of it waits in the
// kernel for something that never comes (a hung mount, a stuck driver).

#include <chrono>
#include <csignal>
#include <sched.h>
#include <sys/prctl.h>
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

} // namespace Norvo::Test
