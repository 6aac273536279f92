#pragma once
// Processes: the liveness test the bridge uses for its peer, and child
// processes started, watched, terminated and always reaped.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Norvo::Platform {

// True while a process with this id exists and has not exited. A zombie
// (exited, not yet reaped) counts as gone; an id of 0 or below is never alive.
// Only the system's "no such process" makes it false: a process whose files
// cannot be read for another reason is alive, unless it is a child of this
// process that has ended.
bool processAlive(int64_t pid);

// What a process is doing as far as its peers care: it runs (or sleeps), it
// was stopped by a signal and does nothing until continued, it is frozen
// with its control group (a container's pause) and does nothing until
// thawed, it is held by a debugger, it is gone (processAlive is false), or
// it exists but its state could not be read (this process is out of file
// descriptors, say).
enum class ProcessState { Running, Stopped, Frozen, Held, Gone, Unknown };
struct ProcessStatus {
    ProcessState state = ProcessState::Gone;
    // The processor time all its threads have used so far, user and system
    // (in the kernel's clock ticks, counted here in milliseconds); 0 when
    // the state is Unknown.
    std::chrono::milliseconds processorTime{0};
};
ProcessStatus processStatus(int64_t pid);
inline ProcessState processState(int64_t pid) { return processStatus(pid).state; }

// The calling process's id.
uint32_t currentProcessId();
// The calling thread's id as the kernel knows it (gettid).
uint64_t currentThreadId();

// Environment variables a started child never inherits: they would make it
// load the host's libraries or plug-ins instead of its own.
const std::vector<std::string>& strippedEnvironmentVariables();

// The name of the thread that reaps released children.
constexpr const char* kChildReaperThreadName = "child reaper";

// A child process started by absolute path with posix_spawn. It inherits only
// standard input, output and error, starts with default signal dispositions
// and an empty signal mask, and gets this process's environment without the
// variables above. It is watched through a process descriptor and reaped by
// whichever of running(), wait() and terminate() sees it end; the destructor
// terminates a child that still runs, so no zombie is left behind.
class ChildProcess {
public:
    ChildProcess() = default;
    // Throws std::runtime_error when the path is not absolute or the start fails.
    static ChildProcess start(const std::string& path, const std::vector<std::string>& args);
    // A child of this process that other code started (a loaded plug-in's),
    // taken over so that it can be ended and reaped here; the other code then
    // finds it gone. Throws std::runtime_error when `pid` is no child of
    // this process (any more).
    static ChildProcess adopt(int pid);

    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    bool valid() const { return pid_ > 0; }
    int pid() const { return pid_; }

    // Non-blocking: false once the child has ended (it is reaped here).
    bool running();
    // Waits up to `timeout` for the child to end; returns its status as the
    // shell shows it (exit code, or 128 + signal number) or nothing on time-out.
    std::optional<int> wait(std::chrono::milliseconds timeout);
    // The exit status once the child has been reaped.
    std::optional<int> exitStatus() const { return status_; }
    // SIGTERM (and SIGCONT, so that a stopped child hears it), up to `grace`
    // for the child to end, then SIGKILL, and a wait for it to end while it
    // gets on with its end; reaps it. A child that cannot end yet is let go
    // of (release) rather than waited for: one frozen with its control
    // group, which ends only once thawed, and one that has got no nearer to
    // its end for kKillWait (a thread of it waits for the answer of a
    // server that has read its request and hung, which the kernel waits for
    // through the kill).
    void terminate(std::chrono::milliseconds grace);
    static constexpr std::chrono::seconds kKillWait{3};
    // Sends a signal while the child runs.
    void signal(int sig);
    // Lets go of the child without ending it; it is still reaped when it
    // ends, by a thread that belongs to this code and ends with it (a host
    // unloading a plug-in), so that it never returns into code that is gone;
    // a child that outlives the code is left unreaped.
    void release();

private:
    // The child `pid` of this process, watched through a process descriptor.
    static ChildProcess watching(int pid);
    bool reap(bool block);
    void reset() noexcept;

    int pid_ = -1;
    int pidfd_ = -1;
    std::optional<int> status_;
};

} // namespace Norvo::Platform
