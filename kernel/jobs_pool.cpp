#include "kernel/jobs_pool.h"

#include "kernel/spin_lock.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

namespace Norvo {
namespace {

constexpr int kRingSize = 16384;
constexpr int kGroupCount = 16384;
constexpr int kMaxWorkers = 16;
// How often a waiting caller looks for the end of its jobs before it sleeps.
constexpr int kWaitSpins = 2000;
// How long a worker that has just run out of jobs keeps looking for new ones
// before it sleeps: long enough to bridge the gap between one parallel loop
// and the next one of the same caller without a wake-up.
constexpr std::chrono::microseconds kLookAfterJob{100};

std::atomic<int> g_threadCap{0};

// The leading decimal integer of NORVO_OVERRIDE_THREADS, read the way
// std::stoi reads it; 0 when unset, unparsable, out of range or not positive.
int threadOverride()
{
    const char* value = std::getenv("NORVO_OVERRIDE_THREADS");
    if (!value)
        return 0;
    try {
        const int n = std::stoi(value);
        return n > 0 ? n : 0;
    } catch (const std::logic_error&) {
        return 0;
    }
}

} // namespace

int Detail::threadCapFor(unsigned hardwareThreads)
{
    return static_cast<int>(std::clamp(hardwareThreads, 1u, unsigned(kMaxWorkers)));
}

int threadCap()
{
    int cap = g_threadCap.load(std::memory_order_acquire);
    if (cap == 0) {
        const int computed = Detail::threadCapFor(std::thread::hardware_concurrency());
        if (g_threadCap.compare_exchange_strong(cap, computed, std::memory_order_acq_rel))
            cap = computed;
    }
    return cap;
}

void threadStartHook(void*) {}
void threadEndHook(void*) {}

class JobsPool::Impl {
public:
    explicit Impl(int requestedSize);
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // Claims a free group record for a call that is about to queue `pending`
    // jobs; while every record is taken, runs queued jobs or sleeps.
    int claimGroup(int pending);
    // Queues makeJob(0 .. n-1) for group g. While the ring is full the caller
    // runs queued jobs itself instead of spinning.
    template <typename MakeJob>
    void pushRange(int n, int g, MakeJob makeJob);
    // Runs the caller's own share; an exception is kept for the group.
    template <typename F>
    void runShare(int g, F&& share);
    // Waits until group g has no pending job, running queued jobs meanwhile;
    // frees the group and rethrows its first exception.
    void waitGroup(int g);
    // Stops the workers after their current job and joins them. Jobs still
    // queued are run by the callers waiting for them.
    void stop();

private:
    struct JobSlot {
        std::function<void()> job;
        int group = 0;
    };
    struct JobGroup {
        // Changed under the mutex only; read without it while a caller spins.
        std::atomic<int> pending{0};
        std::exception_ptr error;
        std::atomic<bool> busy{false};
    };

    // With the mutex held: moves the oldest queued job out, if any.
    bool takeJob(std::function<void()>& job, int& group);
    // With `lock` on the mutex: runs the oldest queued job, if any, with the
    // mutex released meanwhile; false when none was queued.
    bool runQueuedJob(std::unique_lock<std::mutex>& lock);
    // Without the mutex: runs a taken job and counts it done.
    void runJob(std::function<void()>& job, int group);
    void storeException(int g, std::exception_ptr error);
    void workerMain();
    // With `lock` not holding the mutex: looks for a queued job for up to
    // kLookAfterJob, and takes the mutex once one is there (true).
    bool lookForJob(std::unique_lock<std::mutex>& lock);
    // After `added` jobs were queued, with the mutex released: wakes as many
    // workers as there are jobs, out of the `sleeping` ones.
    void wakeWorkers(int added, int sleeping);
    int queued() const { return count_.load(std::memory_order_relaxed); }

    std::unique_ptr<JobSlot[]> ring_;
    std::unique_ptr<JobGroup[]> groups_;
    std::mutex mutex_;
    std::atomic<int> groupCursor_{0};
    // Records freed so far; changed under the mutex only.
    std::atomic<std::uint64_t> groupsFreed_{0};
    int head_ = 0;
    // Changed under the mutex only; a spinning caller peeks at it without it.
    std::atomic<int> count_{0};
    bool stopping_ = false;
    // Workers waiting on jobQueued_; changed under the mutex only.
    int sleeping_ = 0;
    std::condition_variable groupDone_;
    std::condition_variable jobQueued_;
    std::thread threads_[kMaxWorkers];
    int workerCount_ = 0;
};

JobsPool::Impl::Impl(int requestedSize)
    : ring_(new JobSlot[kRingSize]), groups_(new JobGroup[kGroupCount])
{
    const int cap = threadCap();
    int workers = requestedSize <= 0 ? cap : std::min(requestedSize, cap);
    if (const int override = threadOverride())
        workers = std::min(cap, override);

    for (int i = 0; i < workers; ++i) {
        try {
            threads_[i] = std::thread([this] { workerMain(); });
        } catch (const std::system_error&) {
            // Too few threads for the whole pool: go on with those that
            // started. Callers run queued jobs themselves, so work still
            // finishes even with no worker at all.
            break;
        }
        // Named here, so every worker carries its name once the pool exists.
        char name[16];
        std::snprintf(name, sizeof name, "JobsPool #%02u", static_cast<unsigned>(i) % 100u);
        pthread_setname_np(threads_[i].native_handle(), name);
        workerCount_ = i + 1;
    }
}

void JobsPool::Impl::workerMain()
{
    char marker = 0;
    threadStartHook(&marker);
    std::function<void()> job;
    int group = 0;
    bool ranJob = false;
    for (;;) {
        bool more = false;
        {
            // Parallel loops come in runs (the passes of a stage, one stage
            // after another): a worker that has just run a job looks for the
            // next one for a moment before it sleeps, so that the next loop
            // starts without wake-ups. An idle pool never looks.
            std::unique_lock<std::mutex> lock(mutex_, std::defer_lock);
            if (!(ranJob && lookForJob(lock)))
                lock.lock();
            if (queued() == 0 && !stopping_) {
                ++sleeping_;
                jobQueued_.wait(lock, [this] { return queued() > 0 || stopping_; });
                --sleeping_;
            }
            if (stopping_ || !takeJob(job, group))
                break;
            more = queued() > 0;
        }
        // Jobs left over: one more worker wakes, in case fewer were woken
        // than there are jobs (the queueing call woke only those asleep).
        if (more)
            jobQueued_.notify_one();
        runJob(job, group);
        ranJob = true;
    }
    threadEndHook(&marker);
}

bool JobsPool::Impl::lookForJob(std::unique_lock<std::mutex>& lock)
{
    const auto until = std::chrono::steady_clock::now() + kLookAfterJob;
    do {
        // On a busy machine the processor goes to whoever needs it.
        std::this_thread::yield();
        for (int i = 0; i < 64; ++i) {
            // Workers that see the same job do not queue up on the mutex:
            // those that miss it look on.
            if (queued() > 0 && lock.try_lock())
                return true;
            cpuRelax();
        }
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

void JobsPool::Impl::wakeWorkers(int added, int sleeping)
{
    // All at once when every sleeper gets a job, rather than one waking the
    // next.
    if (added >= sleeping) {
        if (sleeping > 0)
            jobQueued_.notify_all();
    } else {
        for (int i = 0; i < added; ++i)
            jobQueued_.notify_one();
    }
}

int JobsPool::Impl::claimGroup(int pending)
{
    for (;;) {
        const std::uint64_t seen = groupsFreed_.load(std::memory_order_acquire);
        // One sweep over the records, from the cursor on.
        for (int tries = 0; tries < kGroupCount; ++tries) {
            int g = groupCursor_.load(std::memory_order_relaxed);
            if (!groupCursor_.compare_exchange_weak(g, (g + 1) % kGroupCount,
                                                    std::memory_order_relaxed))
                continue;
            bool expected = false;
            if (groups_[g].busy.compare_exchange_strong(expected, true, std::memory_order_acquire)) {
                // Nobody else touches the record until its first job is queued
                // under the mutex.
                groups_[g].pending.store(pending, std::memory_order_relaxed);
                groups_[g].error = nullptr;
                return g;
            }
        }
        // Every record belongs to a call that waits for its jobs. Run queued
        // jobs meanwhile (they may be what those calls wait for) and sleep
        // while there are none, until a record is freed.
        std::unique_lock<std::mutex> lock(mutex_);
        while (groupsFreed_.load(std::memory_order_relaxed) == seen)
            if (!runQueuedJob(lock))
                groupDone_.wait(lock);
    }
}

bool JobsPool::Impl::runQueuedJob(std::unique_lock<std::mutex>& lock)
{
    std::function<void()> job;
    int group = 0;
    if (!takeJob(job, group))
        return false;
    lock.unlock();
    runJob(job, group);
    lock.lock();
    return true;
}

bool JobsPool::Impl::takeJob(std::function<void()>& job, int& group)
{
    const int count = queued();
    if (count == 0)
        return false;
    JobSlot& slot = ring_[head_];
    job = std::move(slot.job);
    slot.job = nullptr;
    group = slot.group;
    head_ = (head_ + 1) % kRingSize;
    count_.store(count - 1, std::memory_order_relaxed);
    return true;
}

void JobsPool::Impl::runJob(std::function<void()>& job, int group)
{
    try {
        job();
    } catch (...) {
        storeException(group, std::current_exception());
    }
    job = nullptr; // whatever the job holds goes before its caller may return
    {
        std::lock_guard<std::mutex> lock(mutex_);
        groups_[group].pending.fetch_sub(1, std::memory_order_release);
    }
    groupDone_.notify_all();
}

void JobsPool::Impl::storeException(int g, std::exception_ptr error)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!groups_[g].error)
        groups_[g].error = std::move(error);
}

template <typename MakeJob>
void JobsPool::Impl::pushRange(int n, int g, MakeJob makeJob)
{
    int next = 0;
    while (next < n) {
        std::function<void()> helped;
        int helpedGroup = 0;
        int added = 0;
        int sleeping = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            sleeping = sleeping_;
            while (next < n && queued() < kRingSize - 1) {
                JobSlot& slot = ring_[(head_ + queued()) % kRingSize];
                slot.job = makeJob(next);
                slot.group = g;
                count_.store(queued() + 1, std::memory_order_relaxed);
                ++next;
                ++added;
            }
            if (next < n)
                takeJob(helped, helpedGroup);
        }
        wakeWorkers(added, sleeping);
        if (helped)
            runJob(helped, helpedGroup);
    }
}

template <typename F>
void JobsPool::Impl::runShare(int g, F&& share)
{
    try {
        share();
    } catch (...) {
        storeException(g, std::current_exception());
    }
}

void JobsPool::Impl::waitGroup(int g)
{
    JobGroup& group = groups_[g];
    bool spun = false;
    std::unique_lock<std::mutex> lock(mutex_);
    while (group.pending.load(std::memory_order_relaxed) > 0) {
        if (runQueuedJob(lock))
            continue;
        // Every pending job of the group is running on another thread. Short
        // jobs end within microseconds: look again a few times before sleeping.
        if (!spun) {
            spun = true;
            lock.unlock();
            for (int i = 0; i < kWaitSpins && queued() == 0 &&
                            group.pending.load(std::memory_order_acquire) > 0;
                 ++i)
                cpuRelax();
            lock.lock();
            continue;
        }
        groupDone_.wait(lock);
    }
    std::exception_ptr error = std::move(group.error);
    group.error = nullptr;
    group.pending.store(0, std::memory_order_relaxed);
    group.busy.store(false, std::memory_order_release);
    groupsFreed_.fetch_add(1, std::memory_order_release);
    lock.unlock();
    // Wakes a call waiting for a free record (nothing to do without one).
    groupDone_.notify_all();
    if (error)
        std::rethrow_exception(error);
}

void JobsPool::Impl::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_)
            return;
        stopping_ = true;
    }
    jobQueued_.notify_all();
    groupDone_.notify_all();
    for (int i = 0; i < workerCount_; ++i) {
        if (threads_[i].get_id() == std::this_thread::get_id())
            threads_[i].detach(); // exit() called from inside a job
        else if (threads_[i].joinable())
            threads_[i].join();
    }
}

namespace {

// Guards the pool's creation and the thread cap it is created with.
SpinLock g_poolLock;
std::atomic<JobsPool::Impl*> g_pool{nullptr};

// At exit the workers finish their current job and are joined. The pool's
// memory stays: a thread still inside a call (a detached render thread) keeps
// a valid mutex and runs its remaining jobs itself.
struct StopAtExit {
    ~StopAtExit()
    {
        std::lock_guard<SpinLock> guard(g_poolLock);
        if (JobsPool::Impl* pool = g_pool.load(std::memory_order_acquire))
            pool->stop();
    }
} g_stopAtExit;

} // namespace

void JobsPool::start() { instance(); }

JobsPool::Impl& JobsPool::instance()
{
    if (Impl* pool = g_pool.load(std::memory_order_acquire))
        return *pool;
    std::lock_guard<SpinLock> guard(g_poolLock);
    Impl* pool = g_pool.load(std::memory_order_relaxed);
    if (!pool) {
        pool = new Impl(0);
        g_pool.store(pool, std::memory_order_release);
    }
    return *pool;
}

void JobsPool::setThreadCap(int cap)
{
    std::lock_guard<SpinLock> guard(g_poolLock);
    if (g_pool.load(std::memory_order_relaxed))
        throw std::logic_error("JobsPool::setThreadCap() called after the pool was created");
    g_threadCap.store(std::clamp(cap, 1, kMaxWorkers), std::memory_order_release);
}

void JobsPool::parallelFor(unsigned begin, unsigned end,
                           const std::function<void(unsigned int, unsigned int)>& body,
                           unsigned minChunk, unsigned maxThreads)
{
    const unsigned cap = static_cast<unsigned>(threadCap());
    const unsigned limit = maxThreads - 1 < cap ? maxThreads : cap;
    const unsigned step = std::max(minChunk, 1u);
    const unsigned n = end > begin ? end - begin : 0;
    if (step >= n) {
        body(begin, end);
        return;
    }
    const uint64_t chunks = std::min<uint64_t>(minChunk < 2 ? n : n / step, limit);
    const uint64_t len = std::max<uint64_t>((n + chunks - 1) / chunks, 1);
    const uint64_t m = (n + len - 1) / len;
    if (m == 1) {
        body(begin, end);
        return;
    }

    struct Range {
        const std::function<void(unsigned int, unsigned int)>* body;
        uint64_t len;
        uint64_t end;
    };
    const uint64_t t = begin + len * (m - 1);
    const Range range{&body, len, t};
    Impl& pool = instance();
    const int g = pool.claimGroup(static_cast<int>(m - 1));
    pool.pushRange(static_cast<int>(m - 1), g, [&range, begin](int i) {
        const uint64_t s = begin + range.len * static_cast<uint64_t>(i);
        return std::function<void()>([r = &range, s] {
            (*r->body)(static_cast<unsigned>(s), static_cast<unsigned>(std::min(s + r->len, r->end)));
        });
    });
    pool.runShare(g, [&] { body(static_cast<unsigned>(t), end); });
    pool.waitGroup(g);
}

void JobsPool::runOnThreads(int count, const std::function<void()>& job)
{
    const unsigned cap = static_cast<unsigned>(threadCap());
    unsigned n = count == 0 ? cap : static_cast<unsigned>(count);
    if (n > cap)
        n = cap;
    if (n == 1) {
        job();
        return;
    }
    Impl& pool = instance();
    const int g = pool.claimGroup(static_cast<int>(n - 1));
    pool.pushRange(static_cast<int>(n - 1), g, [&job](int) {
        return std::function<void()>([j = &job] { (*j)(); });
    });
    pool.runShare(g, job);
    pool.waitGroup(g);
}

void JobsPool::runTasks(const std::function<void()>* tasks, unsigned count)
{
    if (count == 0)
        return;
    if (count == 1) {
        tasks[0]();
        return;
    }
    Impl& pool = instance();
    const int g = pool.claimGroup(static_cast<int>(count - 1));
    pool.pushRange(static_cast<int>(count - 1), g, [tasks](int i) {
        return std::function<void()>([t = &tasks[i]] { (*t)(); });
    });
    pool.runShare(g, tasks[count - 1]);
    pool.waitGroup(g);
}

} // namespace Norvo
