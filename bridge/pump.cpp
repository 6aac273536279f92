#include "pump.h"

#include "config.h"
#include "log.h"

#include "platform/futex.h"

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
                                                   const std::function<bool()>& cancelled)
{
    const auto slice = bridgeTimeouts().waitSlice;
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

void eraserThread(std::string path)
{
    const auto deadline = std::chrono::steady_clock::now() + bridgeTimeouts().eraserDeadline;
    for (;;) {
        if (Platform::removeFile(path) == 0) {
            traceLog("Eraser thread: successfully removed %s\n", path.c_str());
            return;
        }
        std::this_thread::sleep_for(bridgeTimeouts().eraserRetry);
        if (std::chrono::steady_clock::now() >= deadline)
            break;
    }
    warnLog("Eraser thread ERROR: can't remove %s after delayed retries\n", path.c_str());
}

} // namespace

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
        std::thread(eraserThread, removal).detach();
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
