#pragma once
// A process's or a thread's files in /proc: the state letter, processor
// time and faults of its stat file, and any of its files read whole.

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Norvo::Platform::Detail {

// The clock tick that the stat file counts processor time in.
std::chrono::nanoseconds clockTick();

struct StatLine {
    char state = 0;
    // Its user and system time, each cut to a whole clock tick.
    std::chrono::nanoseconds processorTime{0};
    // Its major faults (pages it waited for to be brought in from a file)
    // and minor ones (pages it found in memory, or that another's read
    // brought in).
    uint64_t faults = 0;
    uint64_t minorFaults = 0;
};

// Reads the stat file at `path` ("/proc/PID/stat", "/proc/PID/task/TID/stat");
// nothing when it cannot be read or holds no state (errno tells which:
// noSuchProcess, or 0 for a file that holds no state).
std::optional<StatLine> readStatLine(const std::string& path);

// Reads a /proc file whole into `text`, however long it is (a thread's
// status lists every group of its user: over 10 KB for a user in hundreds
// of groups); false when it cannot be read, errno saying why (ESRCH for an
// empty file: its process ended while it was read). `text` keeps its
// storage from one read to the next.
bool readProcFile(const std::string& path, std::string& text);

// One mount, as a process's mountinfo file lists it ("id parent
// major:minor root mount-point options [optional fields] - type source
// super-options"), its paths unescaped.
struct MountLine {
    uint64_t id = 0;
    std::string root; // the folder of its file system that is mounted
    std::string at;   // where, as the process sees it
    std::string type;
    std::string superOptions;
};

// Every mount that the mountinfo file at `path` ("/proc/PID/mountinfo")
// lists; nothing when it cannot be read.
std::optional<std::vector<MountLine>> readMountInfo(const std::string& path);

// Whether a failed read of a process's /proc files (its errno) means that
// the process or thread is gone. Any other failure (this process is out of
// descriptors, say) tells nothing about it.
inline bool noSuchProcess(int error) { return error == ENOENT || error == ESRCH; }

} // namespace Norvo::Platform::Detail
