#pragma once
// A bound on a piece of work that must end.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

namespace Norvo::Test {

// Runs `work` and fails the test, ending the program, when it does not end
// within `limit`: a hung stage must not hang the test run.
inline void withWatchdog(std::chrono::seconds limit, const std::function<void()>& work)
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (!done.wait_for(lock, limit, [&] { return finished; })) {
            ADD_FAILURE() << "did not end within " << limit.count() << " s";
            std::fflush(nullptr);
            std::_Exit(3);
        }
    });
    work();
    {
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
    }
    done.notify_all();
    watchdog.join();
}

} // namespace Norvo::Test
