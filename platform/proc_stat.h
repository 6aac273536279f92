#pragma once
// A process's or a thread's stat file in /proc: its state letter and the
// processor time it has used, user and system.

#include <chrono>
#include <optional>
#include <string>

namespace Norvo::Platform::Detail {

struct StatLine {
    char state = 0;
    std::chrono::nanoseconds processorTime{0};
};

// Reads the stat file at `path` ("/proc/PID/stat", "/proc/PID/task/TID/stat");
// nothing when it is gone or holds no state.
std::optional<StatLine> readStatLine(const std::string& path);

// Reads a small /proc file whole into `buffer`, ended by a zero; false when
// it is gone or empty.
bool readSmallFile(const std::string& path, char* buffer, std::size_t size);

} // namespace Norvo::Platform::Detail
