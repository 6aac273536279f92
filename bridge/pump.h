#pragma once
// One direction of the bridge: a shared file holding a 56-byte header and
// exactly one message slot. The master creates (and later removes) the file;
// the slave opens it.

#include "platform/shared_file.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace Norvo::VRPC {

// A connection's two pumps are its base name plus one of these suffixes.
constexpr const char* kMasterToSlaveSuffix = "_m2s";
constexpr const char* kSlaveToMasterSuffix = "_s2m";

constexpr int32_t kPumpCapacity = 150568608;
constexpr std::size_t kPumpFileSize = static_cast<std::size_t>(kPumpCapacity) + 24;
constexpr std::size_t kPumpHeaderSize = 56;
constexpr int32_t kDataLimit = static_cast<int32_t>(kPumpFileSize - kPumpHeaderSize);

// The head of a pump file. Little-endian, read and written in place.
struct PumpHeader {
    uint32_t s_empty;        // free slots (semaphore count)
    uint32_t s_full;         // filled slots (semaphore count)
    int32_t capacity;
    uint8_t shutdown;        // 0 running, 1 shut; never reset
    uint8_t reserved0[3];
    uint64_t writerPid;      // the process that writes into this pump
    // The slot head: copied out whole by the reader.
    uint64_t replyWaiter;
    uint64_t requestWaiter;
    int32_t length;
    uint32_t reserved1;
    int32_t type;
    uint32_t reserved2;
    char* data() { return reinterpret_cast<char*>(this) + kPumpHeaderSize; }
    const char* data() const { return reinterpret_cast<const char*>(this) + kPumpHeaderSize; }
};
static_assert(sizeof(PumpHeader) == kPumpHeaderSize);
static_assert(offsetof(PumpHeader, shutdown) == 12);
static_assert(offsetof(PumpHeader, writerPid) == 16);
static_assert(offsetof(PumpHeader, replyWaiter) == 24);
static_assert(offsetof(PumpHeader, length) == 40);
static_assert(offsetof(PumpHeader, type) == 48);

// A counting semaphore that is a bare 32-bit counter in the shared file.
// Waiters sleep on the counter word (a futex shared between processes) in
// bounded slices, so a post from a peer that does not wake, or a wake that
// changes no count, costs at most one slice; deadlines run on the monotonic
// clock.
class PumpSemaphore {
public:
    enum class WaitResult { Acquired, TimedOut, Cancelled };
    using Clock = std::chrono::steady_clock;

    explicit PumpSemaphore(uint32_t* counter) : counter_(counter) {}

    void post();
    bool tryWait();
    // Takes one count before `deadline`; `cancelled`, when given, is asked
    // after every slice (the bridge's wait slice, or `slice` when given) and
    // ends the wait early.
    WaitResult timedWait(Clock::time_point deadline, const std::function<bool()>& cancelled = {},
                         Clock::duration slice = Clock::duration::zero());
    // Wakes every sleeper so that it re-checks its conditions.
    void wakeAll();

    uint32_t value() const;
    void set(uint32_t v);

private:
    uint32_t* counter_;
};

// A creator whose file cannot be removed when the pump goes hands the
// removal to an eraser thread that retries for a while. Those threads
// belong to the bridge's code, not to the pump: when the code is unloaded or
// the process ends, each one still retrying ends at once and is joined.
// Waits at most `limit` until every eraser has ended; true when none runs.
bool waitPumpErasers(std::chrono::milliseconds limit);
// The name an eraser thread carries.
constexpr const char* kPumpEraserThreadName = "pump eraser";

class Pump {
public:
    // Creates (creator) or opens the file "path", maps it and, as creator,
    // initialises the header. Throws std::runtime_error.
    Pump(const std::string& path, int32_t capacity, bool creator);
    ~Pump();
    Pump(const Pump&) = delete;
    Pump& operator=(const Pump&) = delete;

    PumpHeader* header() const { return header_; }
    PumpSemaphore empty() const { return PumpSemaphore(&header_->s_empty); }
    PumpSemaphore full() const { return PumpSemaphore(&header_->s_full); }
    const std::string& path() const { return path_; }

    bool isShut() const;
    // Marks the pump shut (never undone) and posts both semaphores, so that
    // every waiter on either side wakes and sees it.
    void shutDown();

private:
    std::string path_;
    int32_t capacity_;
    bool creator_;
    Platform::SharedFile file_;
    PumpHeader* header_ = nullptr;
};

} // namespace Norvo::VRPC
