#include "pump.h"

#include "config.h"
#include "log.h"

#include "platform/futex.h"
#include "platform/memory_pages.h"

#include <algorithm>
#include <condition_variable>
#include <list>
#include <mutex>
#include <pthread.h>
#include <stdexcept>
#include <system_error>
#include <unistd.h>
#include <thread>

namespace Norvo::VRPC {

// ---- PumpSemaphore -------------------------------------------------------

void PumpSemaphore::post()
{
    __atomic_fetch_add(counter_, 1u, __ATOMIC_SEQ_CST);
    Platform::futexWake(counter_, 1);
}

bool PumpSemaphore::tryWait()
{
    uint32_t v = __atomic_load_n(counter_, __ATOMIC_SEQ_CST);
    while (v > 0) {
        if (__atomic_compare_exchange_n(counter_, &v, v - 1, false, __ATOMIC_SEQ_CST,
                                        __ATOMIC_SEQ_CST))
            return true;
    }
    return false;
}

PumpSemaphore::WaitResult PumpSemaphore::timedWait(Clock::time_point deadline,
                                                   const std::function<bool()>& cancelled, Clock::duration slice)
{
    if (slice <= Clock::duration::zero())
        slice = bridgeTimeouts().waitSlice;
    for (;;) {
        if (tryWait())
            return WaitResult::Acquired;
        const auto now = Clock::now();
        if (now >= deadline)
            return tryWait() ? WaitResult::Acquired : WaitResult::TimedOut;
        if (cancelled && cancelled())
            return tryWait() ? WaitResult::Acquired : WaitResult::Cancelled;
        Platform::futexWait(counter_, 0, std::min<Clock::duration>(deadline - now, slice));
    }
}

void PumpSemaphore::wakeAll() { Platform::futexWake(counter_, INT32_MAX); }

uint32_t PumpSemaphore::value() const { return __atomic_load_n(counter_, __ATOMIC_SEQ_CST); }

void PumpSemaphore::set(uint32_t v)
{
    __atomic_exchange_n(counter_, v, __ATOMIC_SEQ_CST);
}

// ---- Pump -----------------------------------------------------------------

namespace {

// Removals that failed at a pump's end, retried for a while on threads of
// their own. The threads belong to this object, not to the pump: it lives
// as long as the bridge's code, and when that code goes (a host unloading a
// plug-in, the process ending) every retry still running ends at once and
// its thread is joined, so that no thread returns into code that is gone.
class Erasers {
public:
    ~Erasers() { stop(); }

    void start(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        joinEnded();
        auto& eraser = erasers_.emplace_back();
        try {
            eraser.thread = std::thread(&Erasers::run, this, path, &eraser);
            ::pthread_setname_np(eraser.thread.native_handle(), kPumpEraserThreadName);
        } catch (const std::system_error&) {
            erasers_.pop_back();
            throw;
        }
    }

    bool waitEnded(std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        const bool ended = changed_.wait_for(lock, limit, [this] {
            return std::all_of(erasers_.begin(), erasers_.end(), [](const Eraser& e) { return e.ended; });
        });
        joinEnded();
        return ended;
    }

private:
    struct Eraser {
        std::thread thread;
        bool ended = false;
    };

    void run(std::string path, Eraser* self)
    {
        const auto deadline = std::chrono::steady_clock::now() + bridgeTimeouts().eraserDeadline;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            lock.unlock();
            const bool removed = Platform::removeFile(path) == 0;
            if (removed)
                traceLog("Eraser thread: successfully removed %s\n", path.c_str());
            lock.lock();
            if (removed)
                break;
            // A stop (the code going away) ends the retries without a word:
            // the log may already be gone.
            if (changed_.wait_for(lock, bridgeTimeouts().eraserRetry, [this] { return stopping_; }))
                break;
            if (std::chrono::steady_clock::now() >= deadline) {
                lock.unlock();
                warnLog("Eraser thread ERROR: can't remove %s after delayed retries\n", path.c_str());
                lock.lock();
                break;
            }
        }
        self->ended = true;
        changed_.notify_all();
    }

    // Joins the threads that ended; the caller holds the mutex.
    void joinEnded()
    {
        for (auto it = erasers_.begin(); it != erasers_.end();) {
            if (!it->ended) {
                ++it;
                continue;
            }
            it->thread.join();
            it = erasers_.erase(it);
        }
    }

    void stop()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
        std::list<Eraser> all = std::move(erasers_);
        lock.unlock();
        for (Eraser& e : all)
            e.thread.join();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    std::list<Eraser> erasers_;
};

Erasers& erasers()
{
    static Erasers e;
    return e;
}

} // namespace

bool waitPumpErasers(std::chrono::milliseconds limit) { return erasers().waitEnded(limit); }

Pump::Pump(const std::string& path, int32_t capacity, bool creator)
    : path_(path), capacity_(capacity), creator_(creator)
{
    traceLog("Pump : %s\n", path_.c_str());
    const std::size_t fileSize = static_cast<std::size_t>(capacity) + 24;
    try {
        if (creator_) {
            Platform::removeFile(path_);
            file_ = Platform::SharedFile::create(path_, fileSize);
        } else {
            if (::access(path_.c_str(), F_OK) != 0)
                warnLog("Pump ctor: \"%s\" not exists\n", path_.c_str());
            file_ = Platform::SharedFile::open(path_);
        }
    } catch (const Platform::SharedFileError& e) {
        throw std::runtime_error(e.what());
    }
    if (file_.size() != fileSize)
        throw std::runtime_error("Pump: size mismatch");
    try {
        file_.map();
    } catch (const Platform::SharedFileError& e) {
        throw std::runtime_error(e.what());
    }
    // A fault brings in its own page only: the pages of a pump in memory
    // are the ones its messages used and the ones either end readied for a
    // frame, which the other end sees and follows (transfer_preparer.h).
    Platform::adviseRandomAccess(file_.data(), fileSize);
    header_ = static_cast<PumpHeader*>(file_.data());
    if (creator_) {
        empty().set(1);
        full().set(0);
        header_->capacity = capacity_;
        __atomic_store_n(&header_->shutdown, 0, __ATOMIC_SEQ_CST);
        __atomic_store_n(&header_->writerPid, 0, __ATOMIC_SEQ_CST);
    }
}

Pump::~Pump()
{
    std::string removal;
    if (creator_)
        removal = std::move(path_);
    file_.close();
    header_ = nullptr;
    if (removal.empty())
        return;
    if (Platform::removeFile(removal) == 0) {
        traceLog("Successfully removed %s\n", removal.c_str());
        return;
    }
    traceLog("Can't remove %s, use eraser thread\n", removal.c_str());
    try {
        erasers().start(removal);
    } catch (const std::system_error&) {
        warnLog("Eraser thread ERROR: can't remove %s after delayed retries\n", removal.c_str());
    }
}

bool Pump::isShut() const { return __atomic_load_n(&header_->shutdown, __ATOMIC_SEQ_CST) != 0; }

void Pump::shutDown()
{
    __atomic_store_n(&header_->shutdown, 1, __ATOMIC_SEQ_CST);
    full().post();
    empty().post();
    full().wakeAll();
    empty().wakeAll();
}

} // namespace Norvo::VRPC
