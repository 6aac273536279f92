#include "render_threads.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace Norvo::RenderThreads {
namespace {

struct Registry {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
};

// Never destroyed: a thread still running when the process ends must not
// find it gone.
Registry& registry()
{
    static Registry* r = new Registry;
    return *r;
}

void leave()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    --r.running;
    r.ended.notify_all();
}

} // namespace

void start(std::function<void()> job)
{
    Registry& r = registry();
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        ++r.running;
    }
    try {
        std::thread([job = std::move(job)] {
            struct Leave {
                ~Leave() { leave(); }
            } guard;
            try {
                job();
            } catch (...) {
                // The job reports its own failures; nothing may leave a
                // detached thread.
            }
        }).detach();
    } catch (...) {
        leave();
        throw;
    }
}

int running()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.running;
}

bool waitAll(std::chrono::milliseconds limit, const std::function<void()>& idle)
{
    Registry& r = registry();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::unique_lock<std::mutex> lock(r.mutex);
    for (;;) {
        if (r.running == 0)
            return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        r.ended.wait_until(lock, std::min(deadline, now + std::chrono::milliseconds(10)));
        if (idle && r.running != 0) {
            lock.unlock();
            idle();
            lock.lock();
        }
    }
}

} // namespace Norvo::RenderThreads
