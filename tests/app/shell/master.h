#pragma once
// The test's side of the bridge: the master broker of this process and the
// filter application it starts, like a plug-in does.

#include "bridge/broker.h"
#include "platform/process.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Norvo::AppTest {

// A finished program's exit status and standard output.
struct RunResult {
    int status = -1;
    std::string out;
};
// Runs a program to its end (at most `limit`) and captures its output.
RunResult runProgram(const std::string& path, const std::vector<std::string>& args,
                     std::chrono::milliseconds limit = std::chrono::seconds(20));

class Master {
public:
    // Creates the pumps in `dir`, starts `app` with the three arguments and
    // keeps its bridge log and application log in `dir`.
    Master(const std::string& app, const std::string& dir);
    ~Master();
    Master(const Master&) = delete;
    Master& operator=(const Master&) = delete;

    // A request and its reply (type Msg_None when none came in `seconds`).
    VRPC::Message request(int32_t type, const std::vector<char>& payload, int seconds = 10);
    VRPC::Message request(int32_t type, const std::string& payload, int seconds = 10);
    // A message that waits for nothing.
    void post(int32_t type, const std::vector<char>& payload = {});
    // The next message that answered no request (e.g. S2M_Exiting).
    std::optional<VRPC::Message> unsolicited(std::chrono::milliseconds limit);

    Platform::ChildProcess& child() { return child_; }
    std::string bridgeLog() const { return dir_ + "/bridge.log"; }
    std::string appLog() const { return dir_ + "/app.log"; }

private:
    std::string dir_;
    Platform::ChildProcess child_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<VRPC::Message> unsolicited_;
};

// Waits until the process is gone; false when it still runs after `limit`.
bool waitGone(int64_t pid, std::chrono::milliseconds limit);

} // namespace Norvo::AppTest
