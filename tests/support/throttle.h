#pragma once
// A process stopped and continued over and over, as a limiter of processor
// use does it: it runs for `running` of every `period`.

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

namespace Norvo::Test {

class Throttle {
public:
    Throttle(int pid, std::chrono::milliseconds running, std::chrono::milliseconds period)
        : thread_([this, pid, running, period] {
              while (!done_.load()) {
                  ::kill(pid, SIGCONT);
                  std::this_thread::sleep_for(running);
                  ::kill(pid, SIGSTOP);
                  std::this_thread::sleep_for(period - running);
              }
              ::kill(pid, SIGCONT);
          })
    {
    }
    // Leaves the process running.
    ~Throttle()
    {
        done_ = true;
        thread_.join();
    }
    Throttle(const Throttle&) = delete;
    Throttle& operator=(const Throttle&) = delete;

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

} // namespace Norvo::Test
