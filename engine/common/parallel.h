#pragma once
// How the image primitives spread their loops over the worker pool.

#include <functional>

namespace Norvo::Detail {

// Calls `body` over chunks of [begin, end) on the worker pool, the smallest
// chunk one row and at most one chunk per pool thread; returns when every
// chunk has run and passes on the first exception.
void parallelRows(int begin, int end, const std::function<void(unsigned, unsigned)>& body);

// Calls `body` over bands of [begin, end), about four a pool thread, which
// the threads take one after another as they come free, so that a thread
// that starts late or is busy elsewhere holds no share back: for loops whose
// bands cost nothing to start. One call with (begin, end) on a pool of one
// thread. Returns when every band has run and passes on the first exception.
void dealtRows(int begin, int end, const std::function<void(unsigned, unsigned)>& body);

// Runs `job` on every pool thread at once, the caller included; a job takes
// its share of the work from shared state.
void onAllThreads(const std::function<void()>& job);

// Runs `side` on a pool thread while the caller runs `main` (which may use
// the pool itself); on a pool of one thread, `main` first, then `side`.
// Returns when both have finished and passes on the first exception.
void alongside(const std::function<void()>& side, const std::function<void()>& main);

} // namespace Norvo::Detail
