#include "process_activity.h"
#include "proc_stat.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>

namespace Norvo::Platform {
namespace {

// Run time, run-queue wait and the number of times on a processor, in the
// kernel's own count; false on a kernel that keeps none.
bool readSchedStat(const std::string& dir, std::chrono::nanoseconds& ran, std::chrono::nanoseconds& waited,
                   uint64_t& slices)
{
    char line[128];
    if (!Detail::readSmallFile(dir + "/schedstat", line, sizeof line))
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
                const auto stat = Detail::readStatLine(dir + "/stat");
                if (!stat)
                    continue; // ended meanwhile
                Thread t;
                t.state = stat->state;
                t.ran = stat->processorTime;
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
