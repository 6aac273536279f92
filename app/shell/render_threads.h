#pragma once
// The detached render threads, counted so that shut-down can wait for them
// before it destroys what they use (broker, worker pool, logger). Each has a
// progress record of its own for its engine to report to, through which
// shut-down cancels what is still drawing.

#include "engine/common/progress_data.h"

#include <chrono>
#include <functional>

namespace Norvo::RenderThreads {

using Job = std::function<void(DataStorage::ProgressData& progress)>;

// Starts `job` on a new detached thread with a fresh progress record and
// counts it until it ends. Throws std::system_error when the thread cannot
// be started (nothing is counted then).
void start(Job job);

// Cancels the progress record of every running render: each engine stops at
// its next check. Renders started later are not affected.
void cancelAll();

// The threads started and not yet ended.
int running();

// Waits until no render thread runs or `limit` has passed, calling `idle`
// every few milliseconds meanwhile. Returns whether every thread ended.
bool waitAll(std::chrono::milliseconds limit, const std::function<void()>& idle = {});

} // namespace Norvo::RenderThreads
