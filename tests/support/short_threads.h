#pragma once
// A program that works on short-lived threads: each piece of its work on a
// thread of its own, which ends with the piece, as a pool that starts a
// thread per task does.

#include "tests/support/starved.h"

#include <chrono>
#include <thread>

namespace Norvo::Test {

// Works until `until`, in pieces of `piece` of processor time, each on a
// new thread that ends with it.
inline void workOnShortThreads(std::chrono::steady_clock::time_point until, std::chrono::milliseconds piece)
{
    while (std::chrono::steady_clock::now() < until)
        std::thread([piece] { workForProcessorTime(piece); }).join();
}

} // namespace Norvo::Test
