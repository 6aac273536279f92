#pragma once
// The process-wide switch for the engines' per-stage timing line. Off unless
// a program turns it on.

#include <atomic>

namespace Norvo {

inline std::atomic<bool>& engineTimingSwitch()
{
    static std::atomic<bool> enabled{false};
    return enabled;
}

inline bool engineTimingEnabled() { return engineTimingSwitch().load(std::memory_order_relaxed); }
inline void setEngineTiming(bool on) { engineTimingSwitch().store(on, std::memory_order_relaxed); }

} // namespace Norvo
