#pragma once
// The engines' per-stage timing: the process-wide switch for their timing
// line (off unless a program turns it on) and the clock that times their
// stages.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace Norvo {

inline std::atomic<bool>& engineTimingSwitch()
{
    static std::atomic<bool> enabled{false};
    return enabled;
}

inline bool engineTimingEnabled() { return engineTimingSwitch().load(std::memory_order_relaxed); }
inline void setEngineTiming(bool on) { engineTimingSwitch().store(on, std::memory_order_relaxed); }

namespace Detail {

// Stage times of one engine call, stamp by stamp: a stamp adds the time
// since the previous stamp (or the start) to its stage's nanoseconds.
class StageClock {
public:
    using Clock = std::chrono::steady_clock;

    explicit StageClock(int64_t* nanoseconds) : nanoseconds_(nanoseconds), start_(Clock::now()), last_(start_) {}
    void stamp(int stage)
    {
        const Clock::time_point now = Clock::now();
        nanoseconds_[stage] += std::chrono::duration_cast<std::chrono::nanoseconds>(now - last_).count();
        last_ = now;
    }
    // Nanoseconds from the start to the last stamp.
    int64_t total() const { return std::chrono::duration_cast<std::chrono::nanoseconds>(last_ - start_).count(); }

private:
    int64_t* nanoseconds_;
    Clock::time_point start_;
    Clock::time_point last_;
};

} // namespace Detail
} // namespace Norvo
