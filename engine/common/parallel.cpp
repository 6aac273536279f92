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

} // namespace Norvo::Detail
