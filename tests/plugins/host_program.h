#pragma once
// What the two plug-in test hosts (ae-harness and ofx-host) share as
// programs a user runs: how they stop when interrupted, terminated or out of
// time, and the checks of their picture and drawing made before any plug-in
// work.

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Norvo::Test {

// SIGINT, SIGTERM and the time limit of a test host. Made first in main,
// before any other thread starts: the two signals are then held for a thread
// of its own, which, when one comes or the time runs out, raises the host's
// abort and ends the host's child processes (its plug-in's filter
// application: continued, asked to end, killed after a grace), so that every
// wait of the plug-in ends. They are left for the plug-in to reap, which
// knows them by their process ids: reaped here, an id could go to another
// process meanwhile, which the plug-in would take for its application. The
// host then leaves its plug-in as it always does (set down, unloaded: the
// plug-in removes its connection's files) and calls finish(), which reaps
// whatever child is left. Once stopped, the host says only why it stopped:
// what it and its plug-in write to standard error meanwhile (the failures
// the stop brings about) goes nowhere. A stop that comes while the host puts
// its drawing in place waits for that, and once the drawing is in place the
// host's work is done: it ends as if it had not been stopped. A host that
// has not called finish() within `leaveBound` of the stop is ended from that
// thread, its children killed, its plug-in's connection folders removed,
// and so are the new file of a drawing it writes and the folders it named
// (see removeWhenLeaving), with a line that says what it was waiting for,
// and which file it leaves part written, should it be writing its drawing
// over one in place.
class HostStop {
public:
    // `program` heads the line that says why the host stopped.
    HostStop(std::string program, std::optional<std::chrono::milliseconds> limit,
             std::chrono::milliseconds leaveBound = std::chrono::seconds(20));
    ~HostStop();
    HostStop(const HostStop&) = delete;
    HostStop& operator=(const HostStop&) = delete;

    // Runs `abort` (which only raises the host's abort) when the host is
    // stopped, at once when it is stopped already, until the returned
    // registration goes.
    class Registration {
    public:
        explicit Registration(HostStop& stop) : stop_(stop) {}
        ~Registration();
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

    private:
        HostStop& stop_;
    };
    [[nodiscard]] Registration onStop(std::function<void()> abort);

    bool stopped() const { return reason_.load() != 0; }

    // What the host waits for from here on, in words ("its plug-in to draw
    // the frame"), for the line of a host ended from the watch thread.
    void waitingFor(std::string what);

    // A folder of the host's own (a temporary home), removed by the host
    // itself when it ends normally, and from the watch thread when it ends
    // the host.
    void removeWhenLeaving(std::string folder);

    // The file `path` was left damaged by a write of the drawing over it in
    // place that failed after the host was stopped: the line that says why
    // the host stopped says so too.
    void leftDamaged(std::string path);

    // Runs `step`, which puts the host's drawing in place of the earlier one
    // (it syncs and renames it), unless the host is stopped: a stop that
    // comes meanwhile waits for it. Once it has run, a stop changes nothing:
    // the drawing is written, and the host ends as it would unstopped. False
    // when it did not run it, the host being stopped.
    bool putDrawingInPlace(const std::function<void()>& step);

    // Ends the run. When the host was stopped: ends any child process still
    // there, writes "<program>: <why>" (and which file it left damaged) to
    // standard error and returns the stop's exit status (128 + the signal's
    // number; 124 for the time limit). Otherwise returns `status`.
    int finish(int status);

private:
    // A child being ended, reached through a descriptor of the process
    // itself (its id alone could name another process once it is reaped).
    struct Ending {
        int pidfd = -1;
        std::chrono::steady_clock::time_point killAt;
        bool killed = false;
    };

    void watch();
    // Standard error to nowhere; the host's own lines go to a copy of it.
    void silenceErrors();
    void restoreErrors();
    [[noreturn]] void leaveNow();
    // One look at the children: asks new ones to end, kills those past
    // their grace. Never waits.
    void endChildren();
    void closeEndings();
    std::string why() const;
    // What the host's last line says of the files it leaves damaged:
    // `partWritten` and those of leftDamaged().
    std::string damage(std::vector<std::string> partWritten);
    int stopStatus() const;

    const std::string program_;
    const std::optional<std::chrono::milliseconds> limit_;
    const std::chrono::milliseconds leaveBound_;
    std::atomic<int> reason_{0}; // the signal, or kTimeLimit
    std::atomic<bool> finished_{false};
    std::mutex abortMutex_;
    std::function<void()> abort_;
    std::map<int, Ending> ending_; // by process id; the watch thread's, then finish()'s
    std::mutex holdMutex_; // over reason_ being set, and these three
    int held_ = 0;         // a stop that waits while the drawing is put in place
    bool holding_ = false; // the host puts its drawing in place
    bool placed_ = false;  // the drawing is in place
    std::mutex waitingMutex_; // over these three
    std::string waitingFor_ = "its plug-in";
    std::vector<std::string> removedWhenLeaving_;
    std::vector<std::string> damaged_;
    int errors_ = -1; // standard error while it is silenced
    std::thread watcher_;
};

// The line a test host prints when a step of its plug-in failed: what
// failed, in the host's words ("the frame was not drawn"), and why, in the
// plug-in's message, said once: a message that begins with what failed says
// it only there. Without the message's final full stop.
std::string failureLine(const std::string& what, std::string why);

// Writes a test host's drawing, width x height pixels rows rowBytes apart,
// to `path` (see Pictures::writePicture), the stop held off while the
// drawing is put in place (see HostStop::putDrawingInPlace). False when the
// host was stopped before: the file at `path` is then as it was (unless its
// write over it in place failed meanwhile: see HostStop::leftDamaged). Throws
// std::runtime_error, with the reason, when the drawing cannot be written.
bool writeDrawing(HostStop& stop, const unsigned char* pixels, int width, int height, int rowBytes,
                  const std::string& path);

// What keeps a test host from drawing the picture `input` into `output`, in
// words, told before any plug-in work: a picture that is not a regular file
// or whose size (from its file's head) the bridge cannot carry, a drawing
// that cannot be written there. Empty when nothing does.
std::string whyCannotDraw(const std::string& input, const std::string& output);

} // namespace Norvo::Test
