#pragma once
// A process on a busy machine: next to no processor time reaches it. The
// test starves a stand-in when it chooses, as a user puts a job at low
// priority: every thread of it runs on one processor only, at the lowest
// priority there is (SCHED_IDLE) or at nice 19, and the test keeps that
// processor busy meanwhile at normal priority (BusyProcessor). The
// stand-in's threads can always run and get a few thousandths of the
// processor (SCHED_IDLE) or a few hundredths (nice 19).
//
// On a machine busy with many programs, threads that wake now and then
// share that processor too, and each one woken takes it at once from a
// thread at the lowest priority: that thread's slices are cut short, to
// microseconds. BusyProcessor's LowestPriorityAmongWakeUps adds such a
// thread, which wakes every 100 microseconds.

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <sched.h>
#include <set>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace Norvo::Test {

// How a stand-in is starved: the priority it runs at, and what shares its
// processor.
enum class Starvation { LowestPriority, LowestPriorityAmongWakeUps, Nice19 };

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

// Works (spins) until `length` of time has passed, starved or not.
inline void workFor(std::chrono::steady_clock::duration length)
{
    const auto until = std::chrono::steady_clock::now() + length;
    volatile unsigned long n = 0;
    while (std::chrono::steady_clock::now() < until)
        n = n + 1;
}

// Works (spins) until this thread has used `work` of processor time: on a
// busy machine, or stopped now and then, it takes longer.
inline void workForProcessorTime(std::chrono::nanoseconds work)
{
    const auto used = [] {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
    };
    const auto until = used() + work;
    volatile unsigned long n = 0;
    while (used() < until)
        n = n + 1;
}

// Starves a process on a processor, which it keeps busy at normal priority
// from two threads, until it goes; the process stays where it was put.
class BusyProcessor {
public:
    explicit BusyProcessor(Starvation how = Starvation::LowestPriority, int cpu = starvedProcessor())
        : how_(how), cpu_(cpu)
    {
    }
    ~BusyProcessor()
    {
        done_ = true;
        for (auto& t : threads_)
            t.join();
    }
    BusyProcessor(const BusyProcessor&) = delete;
    BusyProcessor& operator=(const BusyProcessor&) = delete;

    // From now on: every thread of `pid` (and those it makes later, which
    // inherit it) runs on the processor alone at the priority asked for,
    // and the processor is busy.
    void start(int pid)
    {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cpu_, &set);
        for (int i = 0; i < 2; ++i)
            threads_.emplace_back([this, set] {
                ::sched_setaffinity(0, sizeof set, &set);
                while (!done_.load(std::memory_order_relaxed)) {
                }
            });
        if (how_ == Starvation::LowestPriorityAmongWakeUps)
            threads_.emplace_back([this, set] {
                ::sched_setaffinity(0, sizeof set, &set);
                while (!done_.load(std::memory_order_relaxed))
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
            });
        // Until no thread is new: one made meanwhile by a thread not yet
        // moved would not inherit it.
        const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
        std::set<int> moved;
        for (bool more = true; more;) {
            more = false;
            DIR* d = ::opendir(tasks.c_str());
            if (!d)
                return;
            while (const dirent* e = ::readdir(d)) {
                const int tid = std::atoi(e->d_name);
                if (tid <= 0 || !moved.insert(tid).second)
                    continue;
                more = true;
                ::sched_setaffinity(tid, sizeof set, &set);
                sched_param lowest{};
                if (how_ == Starvation::Nice19 || ::sched_setscheduler(tid, SCHED_IDLE, &lowest) != 0)
                    ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), 19); // nearly as low
            }
            ::closedir(d);
        }
    }

private:
    const Starvation how_;
    const int cpu_;
    std::atomic<bool> done_{false};
    std::vector<std::thread> threads_;
};

} // namespace Norvo::Test
