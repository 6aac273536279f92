#pragma once
// The process-wide pool of worker threads behind every parallel loop of the
// engines. Each operation queues work, does a share of it on the calling
// thread, waits until all of it is done (running other queued jobs while it
// waits, so nested calls never block each other) and rethrows the first
// exception of its jobs once every one of them has finished.
//
// No Qt: engines, benchmarks and plug-in side code use it without an
// application object.

#include <functional>

namespace Norvo {

// min(hardware threads, 16): the pool's size limit and the engines' chunk
// limit. Fixed on first use (a system reporting no thread count counts as one).
int threadCap();

namespace Detail {
// The cap for a system that reports `hardwareThreads` threads.
int threadCapFor(unsigned hardwareThreads);
} // namespace Detail

class JobsPool {
public:
    // Calls `body` with half-open chunks that together cover [begin, end)
    // exactly once: equal chunks and a last one no longer than the others,
    // at most min(maxThreads, threadCap) of them (0 means threadCap) and at
    // most (end - begin) / minChunk. The last chunk runs on the calling
    // thread. A range not longer than minChunk is one inline call with
    // (begin, end); so is an empty or reversed range (end <= begin).
    static void parallelFor(unsigned begin, unsigned end,
                            const std::function<void(unsigned int, unsigned int)>& body,
                            unsigned minChunk, unsigned maxThreads);

    // Runs `job` count times at once, the caller taking part (0, a negative
    // count or one above threadCap means threadCap). Any thread may run
    // several copies one after another: a job takes its share of the work
    // from shared state.
    static void runOnThreads(int count, const std::function<void()>& job);

    // Runs tasks[0 .. count-1] at once, the last one on the calling thread.
    // A count of 0 does nothing.
    static void runTasks(const std::function<void()>* tasks, unsigned count);

    // Creates the pool and its workers now rather than at the first parallel
    // call, so a process's first frame does not pay for them. Does nothing
    // once the pool exists.
    static void start();

    // For tests and benchmarks: fixes threadCap (clamped to 1 .. 16) before
    // the pool exists, e.g. 1 for single-threaded runs. Throws
    // std::logic_error once the pool has been created.
    static void setThreadCap(int cap);

    class Impl;

private:
    static Impl& instance();
};

// Called by every worker thread with a pointer into its own stack before its
// first job and after its last; the slave dispatcher calls them around each
// request. They do nothing.
void threadStartHook(void* stackMarker);
void threadEndHook(void* stackMarker);

} // namespace Norvo
