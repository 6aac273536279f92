#include "kernel/jobs_pool.h"

#include "platform/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using Norvo::JobsPool;

namespace {

// Every case of this program sees a cap of 8, whatever the machine has.
constexpr int kCap = 8;

class FixedCap : public ::testing::Environment {
public:
    void SetUp() override { JobsPool::setThreadCap(kCap); }
};
[[maybe_unused]] const auto* const g_fixedCap = ::testing::AddGlobalTestEnvironment(new FixedCap);

// Runs `work`; a call that never returns (a lost wake-up, a deadlock)
// ends the program with a message instead of hanging the test run.
void finishesOrDies(const char* what, const std::function<void()>& work)
{
    auto done = std::async(std::launch::async, work);
    if (done.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
        std::fprintf(stderr, "watchdog: %s did not finish\n", what);
        std::_Exit(1);
    }
    done.get();
}

using Chunk = std::pair<unsigned, unsigned>;

struct ChunkCase {
    unsigned begin, end, minChunk, maxThreads;
    std::vector<Chunk> expected; // in order; the last one runs on the caller
};

std::vector<Chunk> evenChunks(unsigned begin, unsigned end, unsigned len)
{
    std::vector<Chunk> chunks;
    for (unsigned s = begin; s < end; s += len)
        chunks.emplace_back(s, std::min(s + len, end));
    return chunks;
}

TEST(JobsPoolParallelFor, ChunkTable)
{
    const ChunkCase cases[] = {
        {0, 1080, 1, 8, evenChunks(0, 1080, 135)},
        {0, 1080, 1, 0, evenChunks(0, 1080, 135)},   // 0 means the cap
        {0, 1080, 1, 100, evenChunks(0, 1080, 135)}, // above the cap
        {0, 1080, 1, 3, evenChunks(0, 1080, 360)},
        {0, 1080, 1, 1, {{0, 1080}}},
        {0, 1080, 200, 8, evenChunks(0, 1080, 216)}, // 1080 / 200 = 5 chunks
        {0, 10, 4, 8, {{0, 5}, {5, 10}}},
        {0, 9, 1, 8, evenChunks(0, 9, 2)}, // 8 chunks asked, 5 of 2 rows made
        {100, 117, 1, 4, {{100, 105}, {105, 110}, {110, 115}, {115, 117}}},
        {0, 3, 1, 8, {{0, 1}, {1, 2}, {2, 3}}},
        {5, 5, 1, 8, {{5, 5}}},   // empty range: one inline call
        {0, 3, 4, 8, {{0, 3}}},   // not longer than the smallest chunk
        {0, 4, 4, 8, {{0, 4}}},
        {10, 5, 1, 8, {{10, 5}}}, // reversed range counts as empty
        {UINT_MAX - 10, UINT_MAX, 1, 8, evenChunks(UINT_MAX - 10, UINT_MAX, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.begin << ", " << c.end << ") minChunk "
                                        << c.minChunk << " maxThreads " << c.maxThreads);
        std::mutex m;
        std::vector<Chunk> seen;
        // The caller runs its own chunk first; while it waits it may run others.
        std::vector<Chunk> onCaller;
        const auto caller = std::this_thread::get_id();
        JobsPool::parallelFor(c.begin, c.end, [&](unsigned b, unsigned e) {
            std::lock_guard<std::mutex> lock(m);
            seen.emplace_back(b, e);
            if (std::this_thread::get_id() == caller)
                onCaller.emplace_back(b, e);
        }, c.minChunk, c.maxThreads);
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, c.expected);
        EXPECT_LE(seen.size(), static_cast<size_t>(kCap));
        ASSERT_FALSE(onCaller.empty());
        EXPECT_EQ(onCaller.front(), c.expected.back()) << "the last chunk runs on the caller first";
    }
}

TEST(JobsPoolRunOnThreads, RunCountTable)
{
    const std::pair<int, int> cases[] = {{0, kCap}, {-3, kCap}, {100, kCap}, {3, 3}, {2, 2}, {1, 1}};
    for (const auto& [count, runs] : cases) {
        SCOPED_TRACE(count);
        std::atomic<int> n{0};
        JobsPool::runOnThreads(count, [&] { ++n; });
        EXPECT_EQ(n.load(), runs);
    }
}

TEST(JobsPoolRunOnThreads, SingleRunIsInline)
{
    std::thread::id ran;
    JobsPool::runOnThreads(1, [&] { ran = std::this_thread::get_id(); });
    EXPECT_EQ(ran, std::this_thread::get_id());
}

TEST(JobsPoolRunTasks, EachTaskOnceLastOnCaller)
{
    for (unsigned count : {0u, 1u, 2u, 5u, 40u}) {
        SCOPED_TRACE(count);
        std::vector<std::atomic<int>> runs(count);
        std::vector<std::thread::id> where(count);
        std::vector<std::function<void()>> tasks;
        for (unsigned i = 0; i < count; ++i)
            tasks.emplace_back([&, i] {
                ++runs[i];
                where[i] = std::this_thread::get_id();
            });
        JobsPool::runTasks(tasks.data(), count);
        for (unsigned i = 0; i < count; ++i)
            EXPECT_EQ(runs[i].load(), 1) << "task " << i;
        if (count > 0) {
            EXPECT_EQ(where.back(), std::this_thread::get_id());
        }
    }
}

// Chunk 0 throws at once; every other chunk waits until it has thrown and
// then takes a little longer. The caller must see the exception only after
// all of them have finished.
TEST(JobsPoolErrors, ExceptionAfterAllChunksFinished)
{
    std::atomic<bool> thrown{false};
    std::atomic<int> finished{0};
    try {
        JobsPool::parallelFor(0, 8, [&](unsigned b, unsigned) {
            if (b == 0) {
                thrown = true;
                throw std::runtime_error("chunk 0");
            }
            while (!thrown)
                std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ++finished;
        }, 1, kCap);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "chunk 0");
        EXPECT_EQ(finished.load(), kCap - 1);
    }
}

TEST(JobsPoolErrors, FirstExceptionOnlyAndPoolStaysUsable)
{
    // Every copy throws its own number; exactly one of them arrives.
    std::atomic<int> next{0};
    try {
        JobsPool::runOnThreads(0, [&] { throw next++; });
        FAIL() << "no exception";
    } catch (int n) {
        EXPECT_GE(n, 0);
        EXPECT_LT(n, kCap);
    }
    EXPECT_EQ(next.load(), kCap);

    // An empty task is a bad_function_call, whether queued or the caller's own.
    std::vector<std::function<void()>> tasks(3);
    tasks[2] = [] {};
    EXPECT_THROW(JobsPool::runTasks(tasks.data(), 3), std::bad_function_call);
    tasks[0] = [] {};
    tasks[1] = [] {};
    tasks[2] = nullptr;
    EXPECT_THROW(JobsPool::runTasks(tasks.data(), 3), std::bad_function_call);

    std::atomic<unsigned> rows{0};
    JobsPool::parallelFor(0, 1000, [&](unsigned b, unsigned e) { rows += e - b; }, 1, 0);
    EXPECT_EQ(rows.load(), 1000u);
}

// Nested calls of all three operations from several threads at once, with
// more simultaneous waiters than workers. A deadlock trips the watchdog.
TEST(JobsPoolNesting, NestedCallsFromSeveralThreadsFinish)
{
    constexpr int kThreads = 6;
    constexpr int kRounds = 10;
    constexpr unsigned kRows = 64;
    std::atomic<long> cells{0};
    std::atomic<long> copies{0};

    auto work = [&] {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&] {
                for (int round = 0; round < kRounds; ++round) {
                    std::function<void()> tasks[3];
                    for (auto& task : tasks)
                        task = [&] {
                            JobsPool::parallelFor(0, kRows, [&](unsigned b, unsigned e) {
                                for (unsigned r = b; r < e; ++r) {
                                    JobsPool::parallelFor(0, 16, [&](unsigned cb, unsigned ce) {
                                        cells += ce - cb;
                                    }, 1, 0);
                                }
                                JobsPool::runOnThreads(0, [&] { ++copies; });
                            }, 1, 0);
                        };
                    JobsPool::runTasks(tasks, 3);
                }
            });
        for (auto& t : threads)
            t.join();
    };

    finishesOrDies("nested JobsPool calls", work);
    const long calls = long(kThreads) * kRounds * 3;
    EXPECT_EQ(cells.load(), calls * kRows * 16);
    EXPECT_EQ(copies.load(), calls * kCap * kCap);
}

// Calls one after another with gaps around the time a worker that has just
// run a job keeps looking for the next: jobs are queued while workers look,
// as they give up and while they sleep. Every row runs exactly once and no
// call is left waiting.
TEST(JobsPoolLooking, CallsAtEveryGapRunEachRowOnce)
{
    using std::chrono::microseconds;
    const microseconds gaps[] = {microseconds(0), microseconds(30), microseconds(90),
                                 microseconds(120), microseconds(400), microseconds(3000)};
    constexpr int kRounds = 60;
    constexpr unsigned kRows = 64;
    for (const microseconds gap : gaps) {
        SCOPED_TRACE(gap.count());
        std::vector<std::atomic<int>> rows(kRows);
        std::atomic<int> tasksRun{0};
        finishesOrDies("calls with gaps", [&] {
            for (int round = 0; round < kRounds; ++round) {
                JobsPool::parallelFor(0, kRows, [&](unsigned b, unsigned e) {
                    for (unsigned r = b; r < e; ++r)
                        ++rows[r];
                }, 1, 0);
                std::function<void()> tasks[3];
                for (auto& task : tasks)
                    task = [&] { ++tasksRun; };
                JobsPool::runTasks(tasks, 3);
                std::this_thread::sleep_for(gap);
            }
        });
        EXPECT_EQ(std::count(rows.begin(), rows.end(), kRounds), long(kRows));
        EXPECT_EQ(tasksRun.load(), 3 * kRounds);
    }
}

// Copies that each wait until all of them run at once: they finish only if
// every queued copy gets a worker of its own, whether the workers slept
// (the pool idle for a while) or were still looking after the last call,
// and whether the call queues as many copies as there are workers or fewer.
TEST(JobsPoolLooking, EveryQueuedJobGetsAWorkerOfItsOwn)
{
    for (const int copies : {kCap, 3, 2}) {
        for (const bool idleFirst : {true, false}) {
            SCOPED_TRACE(testing::Message() << copies << " copies, idle first " << idleFirst);
            // Set once a copy gave up waiting for the others; the rest then
            // stop waiting too.
            std::atomic<bool> gaveUp{false};
            finishesOrDies("copies waiting for each other", [&] {
                for (int round = 0; round < 10 && !gaveUp; ++round) {
                    if (idleFirst)
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    std::atomic<int> arrived{0};
                    JobsPool::runOnThreads(copies, [&] {
                        ++arrived;
                        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                        while (arrived.load() < copies && !gaveUp)
                            if (std::chrono::steady_clock::now() > until)
                                gaveUp = true;
                    });
                }
            });
            EXPECT_FALSE(gaveUp.load());
        }
    }
}

TEST(JobsPoolCap, CapTable)
{
    const std::pair<unsigned, int> cases[] = {{0, 1}, {1, 1}, {2, 2}, {12, 12}, {16, 16}, {32, 16}};
    for (const auto& [hardware, cap] : cases)
        EXPECT_EQ(Norvo::Detail::threadCapFor(hardware), cap) << hardware;
}

TEST(JobsPoolCap, CapIsFixedOncePoolExists)
{
    JobsPool::runOnThreads(2, [] {});
    EXPECT_EQ(Norvo::threadCap(), kCap);
    EXPECT_THROW(JobsPool::setThreadCap(1), std::logic_error);
}

// The probe runs in a process of its own with a cap of 12 and reports how
// many workers its pool started.
int probe(const char* overrideValue, const char* cap, const char* mode)
{
    if (overrideValue)
        ::setenv("NORVO_OVERRIDE_THREADS", overrideValue, 1);
    else
        ::unsetenv("NORVO_OVERRIDE_THREADS");
    auto child = Norvo::Platform::ChildProcess::start(JOBS_POOL_PROBE, {cap, mode});
    ::unsetenv("NORVO_OVERRIDE_THREADS");
    const auto status = child.wait(std::chrono::seconds(60));
    return status ? *status : -1;
}

TEST(JobsPoolWorkers, WorkerCountPerOverrideValue)
{
    const std::pair<const char*, int> cases[] = {
        {nullptr, 12}, {"4", 4},  {"64", 12}, {"0", 12},          {"-3", 12},
        {"abc", 12},   {"1", 1},  {" 7x", 7}, {"99999999999", 12}, {"", 12},
    };
    for (const auto& [value, workers] : cases)
        EXPECT_EQ(probe(value, "12", "workers"), workers) << (value ? value : "(unset)");
}

TEST(JobsPoolWorkers, StartCreatesEveryWorkerBeforeAnyCall)
{
    EXPECT_EQ(probe(nullptr, "12", "start"), 12);
    EXPECT_EQ(probe("3", "12", "start"), 3);
}

TEST(JobsPoolWorkers, InlineCallsCreateNoPool)
{
    EXPECT_EQ(probe(nullptr, "12", "inline"), 0);
}

// The workers stop at exit while another thread is still inside a call: the
// call finishes its rows itself and the process ends normally.
TEST(JobsPoolWorkers, ExitWhileACallRuns)
{
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(probe(nullptr, "4", "exit"), 0);
}

// The process ends right after its calls, while the workers still look for
// jobs: they stop and are joined.
TEST(JobsPoolWorkers, ExitWhileWorkersLookForJobs)
{
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(probe(nullptr, "8", "looking"), 0);
}

// More tasks than the job ring holds, from several threads at once: a
// caller that finds the ring full runs queued jobs instead of waiting.
TEST(JobsPoolRunTasks, MoreTasksThanTheRingHolds)
{
    constexpr unsigned kTasks = 40000;
    std::vector<std::atomic<int>> runs(3 * kTasks);
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 3; ++t)
        threads.emplace_back([&, t] {
            std::vector<std::function<void()>> tasks;
            for (unsigned i = 0; i < kTasks; ++i)
                tasks.emplace_back([&runs, k = t * kTasks + i] { ++runs[k]; });
            JobsPool::runTasks(tasks.data(), kTasks);
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(std::count(runs.begin(), runs.end(), 1), long(runs.size()));
}

} // namespace
