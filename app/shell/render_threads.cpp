#include "render_threads.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace Norvo::RenderThreads {
namespace {

// A render's record: it counts nothing, it only carries the cancel flag.
class RenderProgress final : public DataStorage::ProgressData {
public:
    void notify() override {}
};

struct Registry {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
    std::set<RenderProgress*> progress; // of the renders that run
};

// Never destroyed: a thread still running when the process ends must not
// find it gone.
Registry& registry()
{
    static Registry* r = new Registry;
    return *r;
}

void leave(RenderProgress* progress)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.progress.erase(progress);
    --r.running;
    r.ended.notify_all();
}

} // namespace

void start(Job job)
{
    Registry& r = registry();
    auto progress = std::make_unique<RenderProgress>();
    RenderProgress* record = progress.get();
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        ++r.running;
        r.progress.insert(record);
    }
    try {
        std::thread([job = std::move(job), progress = std::move(progress)] {
            struct Leave {
                RenderProgress* record;
                ~Leave() { leave(record); }
            } guard{progress.get()};
            try {
                job(*progress);
            } catch (...) {
                // The job reports its own failures; nothing may leave a
                // detached thread.
            }
        }).detach();
    } catch (...) {
        leave(record);
        throw;
    }
}

void cancelAll()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (RenderProgress* p : r.progress)
        p->cancel();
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
