#include "kernel/spin_lock.h"

namespace Norvo {

namespace {

// Looks at the lock with the pause hint before the waiter starts yielding:
// a dab holds its bands for a few hundred nanoseconds, which this covers
// several times over on the processors the engines run on.
constexpr int kPauseLooks = 64;

} // namespace

void SpinLock::waitAndLock()
{
    int looks = 0;
    do {
        while (held_.load(std::memory_order_relaxed)) {
            if (looks < kPauseLooks) {
                ++looks;
                cpuRelax();
            } else {
                std::this_thread::yield();
            }
        }
    } while (held_.exchange(true, std::memory_order_acquire));
}

} // namespace Norvo
