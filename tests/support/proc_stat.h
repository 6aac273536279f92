#pragma once
// Other processes as the kernel lists them in /proc: their state and their
// parent, for tests that stop, kill and find processes.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <signal.h>
#include <string>
#include <thread>
#include <vector>

namespace Norvo::Test {

struct ProcStat {
    char state = '?'; // 'T' once stopped; '?' when there is no such process
    int parent = 0;
};

// The state and parent in a stat file ("/proc/PID/stat",
// "/proc/PID/task/TID/stat").
inline ProcStat statIn(const std::string& file)
{
    std::string line;
    try {
        std::ifstream stat(file);
        std::getline(stat, line);
    } catch (const std::ios_base::failure&) {
        return {}; // it ended while its file was read
    }
    // The state follows the command name, which is in parentheses and may
    // itself hold blanks and parentheses.
    const auto close = line.rfind(')');
    ProcStat s;
    if (close == std::string::npos || close + 2 >= line.size())
        return s;
    std::sscanf(line.c_str() + close + 2, "%c %d", &s.state, &s.parent);
    return s;
}

inline ProcStat procStat(int pid)
{
    return statIn("/proc/" + std::to_string(pid) + "/stat");
}

// Whether no thread of the process `pid` is running or wants to run.
inline bool noThreadRuns(int pid)
{
    std::error_code error; // a thread may end while they are listed
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error))
        if (statIn((task.path() / "stat").string()).state == 'R')
            return false;
    return true;
}

// The time the threads of the process `pid` have run so far, as the kernel
// counts it exactly (their schedstat files); nothing on a kernel that keeps
// no such count.
inline std::optional<std::chrono::nanoseconds> timeRan(int pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    if (!std::ifstream(tasks + "/" + std::to_string(pid) + "/schedstat"))
        return std::nullopt;
    std::chrono::nanoseconds sum{0};
    std::error_code error; // a thread may end while they are listed
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream in(task.path() / "schedstat");
        long long ran = 0;
        in >> ran;
        sum += std::chrono::nanoseconds(ran);
    }
    return sum;
}

// The processes whose parent is `pid`.
inline std::vector<int> childrenOf(int pid)
{
    std::vector<int> children;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        if (procStat(std::stoi(name)).parent == pid)
            children.push_back(std::stoi(name));
    }
    return children;
}

// Stops a process and waits until it is stopped: the signal takes effect
// only when the process next runs. False when it did not stop in `limit`.
inline bool stopProcess(int pid, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    ::kill(pid, SIGSTOP);
    const auto end = std::chrono::steady_clock::now() + limit;
    while (procStat(pid).state != 'T') {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace Norvo::Test
