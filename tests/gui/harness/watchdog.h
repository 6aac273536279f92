#pragma once
// Ends the test program when a scope runs past its deadline, naming what ran
// last: a drawing that loops for ever fails the test instead of hanging it.
//
//   Watchdog watchdog(std::chrono::seconds(60));
//   watchdog.step("PE_Frame, no widget");  // before each call

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace Norvo::GuiTest {

class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // Names the call about to run (for the message).
    void step(std::string what);

private:
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    std::string step_;
    std::thread thread_;
};

} // namespace Norvo::GuiTest
