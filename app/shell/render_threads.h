#pragma once
// The detached render threads, counted so that shut-down can wait for them
// before it destroys what they use (broker, worker pool, logger).

#include <chrono>
#include <functional>

namespace Norvo::RenderThreads {

// Starts `job` on a new detached thread and counts it until it ends. Throws
// std::system_error when the thread cannot be started (nothing is counted
// then).
void start(std::function<void()> job);

// The threads started and not yet ended.
int running();

// Waits until no render thread runs or `limit` has passed, calling `idle`
// every few milliseconds meanwhile. Returns whether every thread ended.
bool waitAll(std::chrono::milliseconds limit, const std::function<void()>& idle = {});

} // namespace Norvo::RenderThreads
