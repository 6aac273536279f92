/*
 * A thread sleeps until the deadline or until the destructor sets done_; past the deadline it
 * prints the last step and ends the process.
 */
#include "watchdog.h"

#include <cstdio>
#include <cstdlib>

namespace Norvo::GuiTest {

Watchdog::Watchdog(std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    thread_ = std::thread([this, deadline, limit] {
        std::unique_lock<std::mutex> lock(mutex_);
        // wait_until returns the predicate, true when the destructor finished first.
        if (finished_.wait_until(lock, deadline, [this] { return done_; }))
            return;
        std::fprintf(stderr, "Watchdog: still running after %lld s: %s\n", static_cast<long long>(limit.count()),
                     step_.c_str());
        std::fflush(stderr);
        // _Exit ends at once without destructors or atexit handlers; code 3 is what the test
        // expects.
        std::_Exit(3);
    });
}

Watchdog::~Watchdog()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
    }
    finished_.notify_one();
    thread_.join();
}

void Watchdog::step(std::string what)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    step_ = std::move(what);
}

} // namespace Norvo::GuiTest
