#pragma once
// A process that works on a busy machine: it never sleeps, but next to no
// processor time reaches it. A stand-in program asked to (by the variable
// below) runs on one processor only, at the lowest priority there is
// (SCHED_IDLE), and the test keeps that processor busy meanwhile at normal
// priority (BusyProcessor): the stand-in's threads can always run and get a
// few thousandths of the processor.

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace Norvo::Test {

// Names the processor a stand-in is to starve on.
constexpr const char* kStarveVariable = "LINECAST_TEST_STARVE_ON";

// The processor to starve on: the last one this process may use.
inline int starvedProcessor()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0)
        return 0;
    for (int cpu = CPU_SETSIZE - 1; cpu > 0; --cpu)
        if (CPU_ISSET(cpu, &set))
            return cpu;
    return 0;
}

// Called by a stand-in at its start, before it makes any thread (they keep
// both settings): when the variable names a processor, runs on it alone, at
// the lowest priority.
inline void starveWhenAsked()
{
    const char* value = std::getenv(kStarveVariable);
    if (!value || !*value)
        return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(std::atoi(value), &set);
    ::sched_setaffinity(0, sizeof set, &set);
    sched_param lowest{};
    if (::sched_setscheduler(0, SCHED_IDLE, &lowest) != 0)
        ::setpriority(PRIO_PROCESS, 0, 19); // nearly as low
}

// Works (spins) until `length` of time has passed, starved or not.
inline void workFor(std::chrono::steady_clock::duration length)
{
    const auto until = std::chrono::steady_clock::now() + length;
    volatile unsigned long n = 0;
    while (std::chrono::steady_clock::now() < until)
        n = n + 1;
}

// Has the stand-ins started while it lives starve on a processor, which it
// keeps busy at normal priority from two threads once started: a stand-in
// gets to its work at full speed first.
class BusyProcessor {
public:
    explicit BusyProcessor(int cpu = starvedProcessor()) : cpu_(cpu)
    {
        ::setenv(kStarveVariable, std::to_string(cpu).c_str(), 1);
    }
    ~BusyProcessor()
    {
        ::unsetenv(kStarveVariable);
        done_ = true;
        for (auto& t : threads_)
            t.join();
    }
    BusyProcessor(const BusyProcessor&) = delete;
    BusyProcessor& operator=(const BusyProcessor&) = delete;

    void start()
    {
        for (int i = 0; i < 2; ++i)
            threads_.emplace_back([this] {
                cpu_set_t set;
                CPU_ZERO(&set);
                CPU_SET(cpu_, &set);
                ::sched_setaffinity(0, sizeof set, &set);
                while (!done_.load(std::memory_order_relaxed)) {
                }
            });
    }

private:
    const int cpu_;
    std::atomic<bool> done_{false};
    std::vector<std::thread> threads_;
};

} // namespace Norvo::Test
