#pragma once
// Whether another process wants to run, look by look. Processor time alone
// cannot tell a starved process from an idle one: on a busy machine a
// process at low priority that works all the time gets little of it. But a
// thread that can run and gets no processor waits on a run queue, and the
// kernel counts that wait; only a process whose threads all sleep shows
// next to nothing of either.

#include "platform/process.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <unordered_map>

namespace Norvo::Platform {

class ActivityWatch {
public:
    using Clock = std::chrono::steady_clock;

    struct Look {
        // The process's state and processor time (processStatus).
        ProcessStatus status;
        // How long its threads ran or waited on a run queue since the last
        // look; a thread found runnable at this look and the last counts the
        // whole time between them, whether or not the kernel has counted its
        // wait yet. Nothing at the first look.
        std::chrono::nanoseconds demand{0};
        // Some thread of it was put on a processor since the last look, or a
        // thread came or went: it ran meanwhile. False at the first look.
        bool ran = false;
        // The time since the last look; nothing at the first.
        std::optional<Clock::duration> sinceLast;
    };

    // Looks at `pid`. A look at another process than the last one is a
    // first look. Its threads are read (a few hundred microseconds for the
    // filter application's) only when the last look that read them is at
    // least `threadsEvery` ago; a look in between has the process's status
    // only, no demand, and `ran` false: the next look that reads the
    // threads counts what happened meanwhile.
    Look look(int64_t pid, Clock::duration threadsEvery = Clock::duration::zero());

private:
    struct Thread {
        char state = 0;
        std::chrono::nanoseconds ran{0};
        std::chrono::nanoseconds waited{0};
        uint64_t slices = 0;
    };
    using Threads = std::unordered_map<uint64_t, Thread>;

    int64_t pid_ = 0;
    Threads threads_;
    Clock::time_point lastAt_{};
};

} // namespace Norvo::Platform
