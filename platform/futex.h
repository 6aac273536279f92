#pragma once
// Futex waits on 32-bit words that may live in memory shared between
// processes (so never the process-private flavour).

#include <chrono>
#include <cstdint>

namespace Norvo::Platform {

// Sleeps while *word still holds `expected`, for at most `timeout`. Returns
// early on a wake, a signal or a changed value; the caller re-checks.
void futexWait(const uint32_t* word, uint32_t expected, std::chrono::nanoseconds timeout);

// Wakes up to `count` threads sleeping on `word`, in any process.
void futexWake(const uint32_t* word, int count);

} // namespace Norvo::Platform
