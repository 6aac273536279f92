// Creates (or deliberately does not create) the worker pool in a fresh
// process and exits with the number of threads named like pool workers.
// Usage: jobs_pool_probe <threadCap> workers|start|inline|exit|looking
// Exit status 100: the workers' names are not "JobsPool #00" .. in order.
// In "exit" mode a detached thread keeps running parallel loops while the
// process exits; status 101 means a loop returned with rows not done. In
// "looking" mode the process exits 0 straight after parallel loops, while
// the workers still look for jobs.

#include "kernel/jobs_pool.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

std::set<std::string> workerNames()
{
    std::set<std::string> names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind("JobsPool #", 0) == 0)
            names.insert(name);
    }
    return names;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 99;
    Norvo::JobsPool::setThreadCap(std::atoi(argv[1]));
    const std::string mode = argv[2];
    const auto noop = [] {};
    if (mode == "exit") {
        std::thread([] {
            for (;;) {
                std::vector<std::atomic<int>> rows(1000);
                Norvo::JobsPool::parallelFor(0, 1000, [&](unsigned b, unsigned e) {
                    for (unsigned r = b; r < e; ++r)
                        ++rows[r];
                }, 1, 0);
                for (const auto& r : rows)
                    if (r != 1)
                        std::_Exit(101);
            }
        }).detach();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return 0;
    }
    if (mode == "looking") {
        std::atomic<unsigned> rows{0};
        for (int i = 0; i < 100; ++i)
            Norvo::JobsPool::parallelFor(0, 64, [&](unsigned b, unsigned e) { rows += e - b; }, 1, 0);
        return rows == 6400u ? 0 : 101;
    }
    if (mode == "workers") {
        Norvo::JobsPool::runOnThreads(2, noop);
    } else if (mode == "start") {
        Norvo::JobsPool::start();
        Norvo::JobsPool::start(); // a second start changes nothing
    } else {
        // Calls that do all their work on the calling thread.
        const auto body = [](unsigned, unsigned) {};
        Norvo::JobsPool::parallelFor(0, 0, body, 1, 0);
        Norvo::JobsPool::parallelFor(0, 4, body, 4, 0);
        Norvo::JobsPool::parallelFor(0, 1000, body, 1, 1);
        Norvo::JobsPool::runOnThreads(1, noop);
        const std::function<void()> task = noop;
        Norvo::JobsPool::runTasks(&task, 1);
    }
    const auto names = workerNames();
    unsigned index = 0;
    for (const auto& name : names) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "JobsPool #%02u", index++);
        if (name != expected)
            return 100;
    }
    return static_cast<int>(names.size());
}
