#include "process_activity.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace Norvo::Platform {
namespace {

// Reads a small /proc file whole; false when it is gone.
bool readSmall(const std::string& path, char* buffer, std::size_t size)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ssize_t n;
    do {
        n = ::read(fd, buffer, size - 1);
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n <= 0)
        return false;
    buffer[n] = '\0';
    return true;
}

// The state letter and processor time of one thread from its stat line;
// the command name before them is in parentheses and may hold anything.
bool readThreadStat(const std::string& dir, char& state, std::chrono::nanoseconds& ran)
{
    char line[1024];
    if (!readSmall(dir + "/stat", line, sizeof line))
        return false;
    const char* close = std::strrchr(line, ')');
    if (!close || close[1] != ' ')
        return false;
    unsigned long long user = 0, system = 0;
    if (std::sscanf(close + 2, "%c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &state, &user, &system) < 3)
        return false;
    static const long ticksPerSecond = std::max(::sysconf(_SC_CLK_TCK), 1L);
    ran = std::chrono::nanoseconds((user + system) * 1000000000ULL / static_cast<unsigned long long>(ticksPerSecond));
    return true;
}

// Run time, run-queue wait and the number of times on a processor, in the
// kernel's own count; false on a kernel that keeps none.
bool readSchedStat(const std::string& dir, std::chrono::nanoseconds& ran, std::chrono::nanoseconds& waited,
                   uint64_t& slices)
{
    char line[128];
    if (!readSmall(dir + "/schedstat", line, sizeof line))
        return false;
    unsigned long long r = 0, w = 0, s = 0;
    if (std::sscanf(line, "%llu %llu %llu", &r, &w, &s) != 3)
        return false;
    ran = std::chrono::nanoseconds(r);
    waited = std::chrono::nanoseconds(w);
    slices = s;
    return true;
}

// Runnable, or waiting in the kernel for the machine (a disk, a page):
// either way it waits for no one but the machine.
bool wantsToRun(char state) { return state == 'R' || state == 'D'; }

} // namespace

ActivityWatch::Look ActivityWatch::look(int64_t pid, Clock::duration threadsEvery)
{
    Look look;
    look.status = processStatus(pid);
    const auto at = Clock::now();
    const bool first = pid != pid_;
    if (!first) {
        look.sinceLast = at - lastAt_;
        if (*look.sinceLast < threadsEvery && look.status.state != ProcessState::Gone)
            return look;
    }

    Threads now;
    if (look.status.state != ProcessState::Gone) {
        const std::string taskDir = "/proc/" + std::to_string(pid) + "/task";
        if (DIR* d = ::opendir(taskDir.c_str())) {
            while (const dirent* e = ::readdir(d)) {
                char* end = nullptr;
                const unsigned long long tid = std::strtoull(e->d_name, &end, 10);
                if (end == e->d_name || *end != '\0')
                    continue;
                const std::string dir = taskDir + "/" + e->d_name;
                Thread t;
                if (!readThreadStat(dir, t.state, t.ran))
                    continue; // ended meanwhile
                // Without the kernel's count the processor time (in clock
                // ticks) stands in for it and no wait is known.
                readSchedStat(dir, t.ran, t.waited, t.slices);
                now.emplace(tid, t);
            }
            ::closedir(d);
        }
    }

    if (!first) {
        for (const auto& [tid, t] : now) {
            const auto was = threads_.find(tid);
            if (was == threads_.end()) {
                // Started since the last look: all it did, it did since.
                look.demand += t.ran + t.waited;
                look.ran = true;
                continue;
            }
            const Thread& before = was->second;
            look.demand += std::max(t.ran - before.ran, std::chrono::nanoseconds(0)) +
                           std::max(t.waited - before.waited, std::chrono::nanoseconds(0));
            if (t.slices != before.slices || t.ran != before.ran)
                look.ran = true;
            if (wantsToRun(t.state) && wantsToRun(before.state))
                look.demand += *look.sinceLast;
        }
        if (now.size() != threads_.size()) // some thread ended
            look.ran = true;
    }
    pid_ = pid;
    threads_ = std::move(now);
    lastAt_ = at;
    return look;
}

} // namespace Norvo::Platform
