#pragma once
// A process let run for `running` of every `period` and held the rest of
// the time, over and over: stopped and continued, as a limiter of processor
// use does it, or frozen and thawed (tests/support/frozen.h).

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

namespace Norvo::Test {

class RunningPartOfTheTime {
public:
    // `hold(true)` holds the process, `hold(false)` lets it run.
    RunningPartOfTheTime(std::function<void(bool)> hold, std::chrono::milliseconds running,
                         std::chrono::milliseconds period)
        : thread_([this, hold = std::move(hold), running, period] {
              while (!done_.load()) {
                  hold(false);
                  std::this_thread::sleep_for(running);
                  hold(true);
                  std::this_thread::sleep_for(period - running);
              }
              hold(false);
          })
    {
    }
    // Leaves the process running.
    ~RunningPartOfTheTime()
    {
        done_ = true;
        thread_.join();
    }
    RunningPartOfTheTime(const RunningPartOfTheTime&) = delete;
    RunningPartOfTheTime& operator=(const RunningPartOfTheTime&) = delete;

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// Stopped and continued.
class Throttle : public RunningPartOfTheTime {
public:
    Throttle(int pid, std::chrono::milliseconds running, std::chrono::milliseconds period)
        : RunningPartOfTheTime([pid](bool held) { ::kill(pid, held ? SIGSTOP : SIGCONT); }, running, period)
    {
    }
};

} // namespace Norvo::Test
