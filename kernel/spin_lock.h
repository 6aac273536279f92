#pragma once
// The lock for sections of well under a microsecond that many workers take
// at once: a dab blended into a band of canvas rows, the next start taken
// from a shuffled order, the pool's creation. A waiter first spins on the
// processor's pause hint; then it yields its time slice on every look, so
// that on a loaded machine a holder that was pre-empted gets the processor
// back instead of watching its waiters burn their slices. No Qt.

#include <atomic>
#include <thread>

namespace Norvo {

// Tells the processor that this thread is spinning on a shared value.
inline void cpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Meets the standard's Lockable requirements (std::lock_guard,
// std::unique_lock). Not recursive; constant-initialised, so a lock of
// static storage may be taken before any dynamic initialisation has run.
class SpinLock {
public:
    constexpr SpinLock() = default;
    SpinLock(const SpinLock&) = delete;
    SpinLock& operator=(const SpinLock&) = delete;

    bool try_lock()
    {
        return !held_.load(std::memory_order_relaxed) && !held_.exchange(true, std::memory_order_acquire);
    }
    void lock()
    {
        if (!try_lock())
            waitAndLock();
    }
    void unlock() { held_.store(false, std::memory_order_release); }

private:
    void waitAndLock();

    std::atomic<bool> held_{false};
};

} // namespace Norvo
