#include "engine/common/parallel.h"

namespace Norvo::Detail {

void parallelRows(int begin, int end, const std::function<void(unsigned, unsigned)>& body)
{
    if (end <= begin)
        return;
    body(unsigned(begin), unsigned(end));
}

void onAllThreads(const std::function<void()>& job)
{
    job();
}

} // namespace Norvo::Detail
