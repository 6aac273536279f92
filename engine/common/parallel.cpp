#include "engine/common/parallel.h"

#include "kernel/jobs_pool.h"

namespace Norvo::Detail {

void parallelRows(int begin, int end, const std::function<void(unsigned, unsigned)>& body)
{
    if (end <= begin)
        return;
    JobsPool::parallelFor(unsigned(begin), unsigned(end), body, 1, unsigned(threadCap()));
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
