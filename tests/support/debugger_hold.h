#pragma once
// A process held by a debugger, as `gdb -p` holds it: every thread of it is
// attached and stopped (the kernel shows them traced, 't') until the hold
// ends, when they are let go and run on. The thread that holds it must be
// the one that lets it go.

#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <vector>

namespace Norvo::Test {

class DebuggerHold {
public:
    explicit DebuggerHold(int pid)
    {
        const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
        DIR* d = ::opendir(tasks.c_str());
        if (!d)
            return;
        while (const dirent* e = ::readdir(d)) {
            const int tid = std::atoi(e->d_name);
            if (tid > 0 && ::ptrace(PTRACE_SEIZE, tid, nullptr, nullptr) == 0)
                threads_.push_back(tid);
        }
        ::closedir(d);
        for (int tid : threads_) {
            ::ptrace(PTRACE_INTERRUPT, tid, nullptr, nullptr);
            int status = 0;
            ::waitpid(tid, &status, __WALL);
        }
    }
    ~DebuggerHold()
    {
        for (int tid : threads_)
            ::ptrace(PTRACE_DETACH, tid, nullptr, nullptr);
    }
    DebuggerHold(const DebuggerHold&) = delete;
    DebuggerHold& operator=(const DebuggerHold&) = delete;

    // Whether it holds some thread.
    bool holds() const { return !threads_.empty(); }

private:
    std::vector<int> threads_;
};

} // namespace Norvo::Test
