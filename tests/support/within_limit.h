#pragma once
// Runs a piece of a test that must end, such as a wait on a failing peer,
// with a generous limit: a wait without end fails the test at once instead
// of stalling the run.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>

namespace Norvo::Test {

// Runs `f` on another thread and returns its result; ends the test program
// with a failure when it has not finished within `limit` (quick_exit: what
// must not outlive it is undone by its handlers, and its guard ends the
// processes it started and removes its control groups once it has ended,
// tests/support/ends_with_the_program.cpp).
template <typename F>
auto withinLimit(F f, std::chrono::seconds limit = std::chrono::seconds(30))
{
    auto result = std::async(std::launch::async, std::move(f));
    if (result.wait_for(limit) != std::future_status::ready) {
        ADD_FAILURE() << "did not finish within " << limit.count() << " s";
        std::fflush(nullptr); // the failure, naming the case, is printed before the program ends
        std::quick_exit(99);
    }
    return result.get();
}

} // namespace Norvo::Test
