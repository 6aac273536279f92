/*
 * Spreads row loops and tasks over JobsPool. parallelRows hands the pool fixed chunks. dealtRows
 * cuts the range into bands, which threads claim from a shared atomic counter inside onAllThreads.
 * alongside runs two jobs as pool tasks. Empty ranges return before the pool is touched.
 */
#include "engine/common/parallel.h"

#include "kernel/jobs_pool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace Norvo::Detail {

void parallelRows(int begin, int end, const std::function<void(unsigned, unsigned)>& body)
{
    if (end <= begin)
        return;
    JobsPool::parallelFor(unsigned(begin), unsigned(end), body, 1, unsigned(threadCap()));
}

void dealtRows(int begin, int end, const std::function<void(unsigned, unsigned)>& body)
{
    if (end <= begin)
        return;
    constexpr int kBandsPerThread = 4;
    const int64_t n = int64_t(end) - begin;
    const int threads = threadCap();
    const int64_t bands = threads == 1 ? 1 : std::min<int64_t>(n, int64_t(kBandsPerThread) * threads);
    if (bands == 1) {
        body(unsigned(begin), unsigned(end));
        return;
    }
    // Band b starts at begin + n*b/bands in 64 bits, so band sizes differ by at most one row: 10
    // rows in 8 bands start at 0, 1, 2, 3, 5, 6, 7, 8.
    const auto bandBegin = [&](int64_t b) { return unsigned(begin + n * b / bands); };
    std::atomic<int64_t> next{0};
    onAllThreads([&] {
        for (int64_t b = next++; b < bands; b = next++)
            body(bandBegin(b), bandBegin(b + 1));
    });
}

void onAllThreads(const std::function<void()>& job)
{
    JobsPool::runOnThreads(0, job);
}

void alongside(const std::function<void()>& side, const std::function<void()>& main)
{
    if (threadCap() == 1) {
        main();
        side();
        return;
    }
    const std::function<void()> tasks[2] = {side, main};
    JobsPool::runTasks(tasks, 2);
}

} // namespace Norvo::Detail
