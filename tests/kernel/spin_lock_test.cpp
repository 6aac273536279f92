// The spin lock: one holder at a time, also with more threads than
// processors (waiters then yield to the holder), and try_lock never waits.

#include "kernel/spin_lock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Norvo::SpinLock;

TEST(SpinLock, OneHolderAtATime)
{
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    for (const unsigned threadCount : {2u, 4 * hardware}) {
        SCOPED_TRACE(threadCount);
        constexpr int kRounds = 5000;
        SpinLock lock;
        long counter = 0; // written only under the lock
        int inside = 0;
        bool overlapped = false;
        std::vector<std::thread> threads;
        for (unsigned t = 0; t < threadCount; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < kRounds; ++i) {
                    std::lock_guard<SpinLock> hold(lock);
                    overlapped = overlapped || ++inside != 1;
                    ++counter;
                    --inside;
                }
            });
        for (std::thread& t : threads)
            t.join();
        EXPECT_EQ(counter, long(threadCount) * kRounds);
        EXPECT_FALSE(overlapped);
    }
}

TEST(SpinLock, TryLockFailsWhileHeld)
{
    SpinLock lock;
    ASSERT_TRUE(lock.try_lock());
    bool otherGotIt = true;
    std::thread([&] { otherGotIt = lock.try_lock(); }).join();
    EXPECT_FALSE(otherGotIt);
    lock.unlock();
    std::thread([&] { otherGotIt = lock.try_lock(); }).join();
    EXPECT_TRUE(otherGotIt);
    lock.unlock();
}

} // namespace
