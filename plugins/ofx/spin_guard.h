#pragma once
// A busy-wait flag taken for a scope: the holder gives it back on every way
// out, exceptions included.

#include <atomic>
#include <thread>

namespace Norvo::OFX {

class SpinGuard {
public:
    explicit SpinGuard(std::atomic<bool>& flag) : flag_(flag)
    {
        while (flag_.exchange(true, std::memory_order_acquire)) {
            while (flag_.load(std::memory_order_relaxed))
                std::this_thread::yield();
        }
    }
    ~SpinGuard() { flag_.store(false, std::memory_order_release); }
    SpinGuard(const SpinGuard&) = delete;
    SpinGuard& operator=(const SpinGuard&) = delete;

private:
    std::atomic<bool>& flag_;
};

} // namespace Norvo::OFX
