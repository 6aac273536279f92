#include "broker.h"

#include "config.h"
#include "log.h"
#include "stage_trace.h"

#include "platform/process.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace Norvo::VRPC {
namespace {

std::atomic<uint8_t> g_shutdown{0};
std::atomic<uint64_t> g_masterPid{0};
BrokerHandle g_handleSlot;
BrokerHandle* g_handle = nullptr;

using Clock = std::chrono::steady_clock;

Clock::time_point semaphoreDeadline() { return Clock::now() + bridgeTimeouts().semaphoreWait; }

int nameLength(int32_t type) { return static_cast<int>(messageName(type).size()); }
const char* nameText(int32_t type) { return messageName(type).data() ? messageName(type).data() : ""; }

// Marks a frame's request and reply as they enter and leave a pump.
void markFrameTransfer(const char* step, int32_t type)
{
    if (type == M2S_Render)
        stageMark(*step == 'w' ? "request write" : "request read");
    else if (type == S2M_Rendered)
        stageMark(*step == 'w' ? "reply write" : "reply read");
}

// Counts a wait's time on its clock: all the time that passes, or on the
// peer's clock only as much of it as the peer worked meanwhile. A step in
// which the peer's work could not be read counts whole. A wait in the
// kernel is known as work only once it ends, all of it at once: it counts
// in the steps that follow, each at most as long as the step, until the
// watch on the peer starts afresh (what it saw before is judged no more).
class WaitClock {
public:
    WaitClock(BoundClock clock, int64_t peer, const std::optional<PeerWork>& work)
        : peerRun_(clock == BoundClock::PeerRun && peer != 0), known_(work), work_(work.value_or(PeerWork{}))
    {
    }

    // The part of `elapsed` that counts, the peer's work so far being `work`
    // at its end.
    Clock::duration count(Clock::duration elapsed, const std::optional<PeerWork>& work)
    {
        if (!peerRun_ || !work)
            return elapsed;
        const PeerWork before = known_ ? work_ : *work;
        known_ = true;
        work_.ran = std::max(work->ran, before.ran);
        work_.inKernel = std::max(work->inKernel, before.inKernel);
        const Clock::duration ran = std::min<Clock::duration>(elapsed, work_.ran - before.ran);
        if (work->watchStarts != before.watchStarts)
            inKernelOwed_ = {};
        work_.watchStarts = work->watchStarts;
        inKernelOwed_ += work_.inKernel - before.inKernel;
        const Clock::duration inKernel = std::min<Clock::duration>(elapsed - ran, inKernelOwed_);
        inKernelOwed_ -= inKernel;
        return ran + inKernel;
    }

private:
    const bool peerRun_;
    bool known_;
    PeerWork work_;
    Clock::duration inKernelOwed_{0};
};

} // namespace

BridgeTimeouts& bridgeTimeouts()
{
    static BridgeTimeouts t;
    return t;
}

bool bridgeShutdown() { return g_shutdown.load() != 0; }

namespace {

std::mutex& listenerMutex()
{
    static std::mutex m;
    return m;
}

std::function<void()>& shutdownListener()
{
    static std::function<void()> listener;
    return listener;
}

// Sets the process-wide flag; the listener hears only the first of several
// stops.
void setShutdownFlag()
{
    if (g_shutdown.exchange(1) != 0)
        return;
    std::lock_guard<std::mutex> lock(listenerMutex());
    if (shutdownListener())
        shutdownListener()();
}

} // namespace

void setShutdownListener(std::function<void()> listener)
{
    std::lock_guard<std::mutex> lock(listenerMutex());
    shutdownListener() = std::move(listener);
}
uint64_t masterPid() { return g_masterPid.load(); }
void setMasterPid(uint64_t pid) { g_masterPid.store(pid); }

// ---- waiting requests -------------------------------------------------------

// A request that waits for its reply. Lives on the waiting thread's stack.
struct BrokerBase::Waiter {
    SlotHead head;
    std::vector<char> data;
    std::condition_variable cv;
    bool done = false;
};

// The live waiters of this broker by token. A reply reaches a waiter only
// through this table, so a token from the peer is never used as an address.
class BrokerBase::WaiterRegistry {
public:
    uint64_t add(Waiter* w)
    {
        static std::atomic<uint64_t> nextToken{1};
        const uint64_t token = nextToken.fetch_add(1);
        std::lock_guard<std::mutex> lock(mutex);
        waiters.emplace(token, w);
        return token;
    }
    void remove(uint64_t token)
    {
        std::lock_guard<std::mutex> lock(mutex);
        waiters.erase(token);
    }
    // Hands the reply to its waiter; false when the token names none.
    bool deliver(uint64_t token, SlotHead head, std::vector<char>&& data)
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto it = waiters.find(token);
        if (it == waiters.end())
            return false;
        Waiter* w = it->second;
        w->head = head;
        w->data = std::move(data);
        w->done = true;
        w->cv.notify_one();
        return true;
    }
    void wakeAll()
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto& entry : waiters)
            entry.second->cv.notify_all();
    }

    std::mutex mutex; // guards the table and every waiter's fields
    std::unordered_map<uint64_t, Waiter*> waiters;
};

// ---- lease --------------------------------------------------------------------

BrokerBase::Lease::Lease(BrokerBase* b) : broker_(b)
{
    std::lock_guard<std::mutex> lock(broker_->leaseMutex_);
    ++broker_->leases_;
}

BrokerBase::Lease::~Lease()
{
    std::lock_guard<std::mutex> lock(broker_->leaseMutex_);
    if (--broker_->leases_ == 0)
        broker_->leaseCv_.notify_all();
}

// ---- construction and destruction ------------------------------------------------

BrokerBase::BrokerBase(const std::string& baseName, bool isMaster, Dispatcher dispatcher, bool holdMessages)
    : isMaster_(isMaster), baseName_(baseName), waiters_(std::make_unique<WaiterRegistry>()),
      holding_(holdMessages && !isMaster)
{
    const std::string toSlave = baseName + kMasterToSlaveSuffix;
    const std::string toMaster = baseName + kSlaveToMasterSuffix;
    incoming_ = std::make_unique<Pump>(isMaster ? toMaster : toSlave, kPumpCapacity, isMaster);
    outgoing_ = std::make_unique<Pump>(isMaster ? toSlave : toMaster, kPumpCapacity, isMaster);
    dispatcher_ = std::move(dispatcher);
    preparer_ = std::make_unique<TransferPreparer>(
        *incoming_, *outgoing_,
        [this](const std::function<void(std::size_t)>& step) { return withOutgoingWritersHeld(step); },
        !isMaster, [this] { wakeReceiver(); });
    g_shutdown.store(0);
    try {
        receiver_ = std::thread(&BrokerBase::receiver, this);
        receiverId_ = receiver_.get_id();
        traceLog("BrokerBase ctor, [%s] basename = %s\n", isMaster ? "Master" : "Slave", baseName_.c_str());
        if (!isMaster)
            peerWatch_ = std::thread(&BrokerBase::peerWatch, this);
    } catch (const std::system_error&) {
        stop();
        joinReceiver();
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                "thread constructor failed");
    }
}

BrokerBase::~BrokerBase()
{
    stop();
    {
        // Senders still inside were woken by the stop and leave at once.
        std::unique_lock<std::mutex> lock(leaseMutex_);
        leaseCv_.wait(lock, [this] { return leases_ == 0; });
    }
    joinReceiver();
    if (peerWatch_.joinable() && peerWatch_.get_id() != std::this_thread::get_id())
        peerWatch_.join();
    preparer_->stop();
    dispatcher_.clear();
    outgoing_.reset();
    incoming_.reset();
}

bool BrokerBase::shutdownRequested() const { return g_shutdown.load() != 0 || stopped_.load(); }

void BrokerBase::markShutdown()
{
    setShutdownFlag();
    waiters_->wakeAll();
}

void BrokerBase::stop()
{
    traceLog("BrokerBase dtor, basename = %s\n", baseName_.c_str());
    stopped_.store(true);
    markShutdown();
    incoming_->shutDown();
    outgoing_->shutDown();
    wakeReceiver();
    {
        std::lock_guard<std::mutex> lock(watchMutex_);
        watchCv_.notify_all();
    }
    joinReceiver();
}

bool BrokerBase::waitOutgoingTaken(std::chrono::milliseconds limit)
{
    // The slot is free again once the peer's receiver has copied the message
    // out; taking and returning it at once proves that.
    WriterTurn turn(writers_);
    turn.enter(Clock::time_point::max(), {});
    const auto r = waitForFreeSlot(limit);
    if (r != PumpSemaphore::WaitResult::Acquired)
        return false;
    outgoing_->empty().post();
    return true;
}

void BrokerBase::joinReceiver()
{
    // The receiver itself stops the bridge on a quit request; it then ends on
    // its own and a later stop or the destructor joins it.
    if (std::this_thread::get_id() == receiverId_)
        return;
    std::lock_guard<std::mutex> lock(joinMutex_);
    if (receiver_.joinable())
        receiver_.join();
}

// ---- sending -----------------------------------------------------------------------

BrokerBase::WatchPoint BrokerBase::watchPoint()
{
    std::lock_guard<std::mutex> lock(peerLookMutex_);
    return {Clock::now(), peerStoppedFor_};
}

std::optional<PeerWork> BrokerBase::peerWork()
{
    const int64_t peer = peerPid_.load();
    const auto status = Platform::processStatus(peer);
    if (status.state == Platform::ProcessState::Unknown)
        return std::nullopt;
    std::lock_guard<std::mutex> lock(peerLookMutex_);
    return PeerWork{status.processorTime, peerInKernel_, peerWatchStarts_};
}

std::optional<SendEnd> BrokerBase::peerFailure(const std::optional<WatchPoint>& owedSince,
                                               std::optional<PeerWork>* work)
{
    const int64_t peer = peerPid_.load();
    if (peer == 0)
        return std::nullopt;
    const BridgeTimeouts& t = bridgeTimeouts();
    std::lock_guard<std::mutex> lock(peerLookMutex_);
    // Several sends waiting at once read the peer's threads once a slice
    // between them.
    const Platform::ActivityWatch::Look look = peerActivity_.look(peer, t.waitSlice);
    const auto at = Clock::now();
    switch (look.status.state) {
    case Platform::ProcessState::Unknown: // nothing could be read: judge nothing, count nothing
        return std::nullopt;
    case Platform::ProcessState::Gone:
        return SendEnd::PeerGone;
    case Platform::ProcessState::Held: // a debugger holds it: judge nothing, its clock stands still
        ++peerWatchStarts_;
        if (work)
            *work = PeerWork{look.status.processorTime, peerInKernel_, peerWatchStarts_};
        peerLookAt_ = at;
        peerStoppedSince_.reset();
        peerWorkedAt_ = {at, peerStoppedFor_};
        peerDemand_ = {};
        return std::nullopt;
    case Platform::ProcessState::Stopped:
    case Platform::ProcessState::Frozen:
    case Platform::ProcessState::Running:
        break;
    }
    // After a long while without a look (no send waited, or this process was
    // stopped or starved itself) what the peer did meanwhile is not judged:
    // the watch starts afresh, and so does a wait in the kernel in progress,
    // whose time so far no look watched.
    const bool unwatched = !look.sinceLast || at - peerLookAt_ > t.idleGrace / 2;
    if (unwatched) {
        peerActivity_.startAfresh();
        ++peerWatchStarts_;
    } else {
        peerInKernel_ += look.inKernel;
    }
    if (work)
        *work = PeerWork{look.status.processorTime, peerInKernel_, peerWatchStarts_};
    // Frozen with its control group, it does nothing until thawed, as if
    // stopped by a signal.
    const bool stopped = look.status.state != Platform::ProcessState::Running;
    if (stopped && !unwatched)
        peerStoppedFor_ += at - peerLookAt_;
    peerLookAt_ = at;
    // A peer stopped and continued over and over (throttled) works while it
    // runs: the work is counted whatever the look finds.
    peerDemand_ += look.demand;
    if (unwatched || peerDemand_ >= t.idleGrace / 10) {
        peerWorkedAt_ = {at, peerStoppedFor_};
        peerDemand_ = {};
    }
    if (stopped) {
        // Timed from the first look that found it stopped. One that ran
        // since the last look was continued and stopped again meanwhile.
        if (!peerStoppedSince_ || look.ran || !look.sinceLast)
            peerStoppedSince_ = at;
        if (at - *peerStoppedSince_ < t.stoppedGrace)
            return std::nullopt;
        return SendEnd::PeerStopped;
    }
    peerStoppedSince_.reset();
    // A thread held up at its work may be about to show it: nothing is
    // judged until it has had its processor.
    if (!owedSince || peerActivity_.heldUp(owedSince->at))
        return std::nullopt;
    const WatchPoint& from = owedSince->at > peerWorkedAt_.at ? *owedSince : peerWorkedAt_;
    const auto freeToRun = (at - from.at) - (peerStoppedFor_ - from.stopped);
    if (freeToRun < t.idleGrace)
        return std::nullopt;
    return SendEnd::PeerIdle;
}

void BrokerBase::stop(SendEnd cause)
{
    // Recorded before the stop wakes the waiting sends, which report it.
    SendEnd plain = SendEnd::Shut;
    if (!shutdownRequested())
        stopCause_.compare_exchange_strong(plain, cause);
    stop();
}

void BrokerBase::stopFor(SendEnd cause, int32_t type, int seconds)
{
    SendEnd plain = SendEnd::Shut;
    if (shutdownRequested() || !stopCause_.compare_exchange_strong(plain, cause)) {
        stop(); // stopped already, or a failure found by another send
        return;
    }
    const long long peer = static_cast<long long>(peerPid_.load());
    switch (cause) {
    case SendEnd::TimedOut:
        errorLog("send_message_sync() timeout (%d seconds), msg %d", seconds, type);
        break;
    case SendEnd::PeerGone:
        warnLog("send_message_sync() : peer process %lld is gone, msg %d\n", peer, type);
        break;
    case SendEnd::PeerStopped:
        warnLog("send_message_sync() : peer process %lld has stayed stopped, msg %d\n", peer, type);
        break;
    case SendEnd::PeerIdle:
        warnLog("send_message_sync() : peer process %lld has done no work while it owes an answer, msg %d\n", peer,
                type);
        break;
    default:
        break;
    }
    stop();
}

PumpSemaphore::WaitResult BrokerBase::waitForFreeSlot(Clock::duration limit, BoundClock clock,
                                                      const AbortCheck& abort, std::optional<SendEnd>* failure)
{
    // A free slot, as it mostly is, needs no look at the peer.
    if (outgoing_->empty().tryWait())
        return PumpSemaphore::WaitResult::Acquired;
    const int64_t peer = peerPid_.load();
    const bool owed = clock == BoundClock::PeerRun && peer != 0;
    const auto owedSince = owed ? std::optional<WatchPoint>(watchPoint()) : std::nullopt;
    WaitClock counter(clock, peer, owed ? peerWork() : std::nullopt);
    Clock::duration counted{0};
    auto last = Clock::now();
    bool ranOut = false;
    // On the time that passes the deadline is exact; on the peer's clock the
    // time is counted slice by slice.
    const auto deadline = owed ? Clock::time_point::max() : last + limit;
    const auto r = outgoing_->empty().timedWait(deadline, [&] {
        if (shutdownRequested() || outgoing_->isShut() || (abort && abort()))
            return true;
        std::optional<PeerWork> work;
        const auto peerEnd = peerFailure(owedSince, &work);
        if (peerEnd) {
            if (failure)
                *failure = peerEnd;
            return true;
        }
        const auto now = Clock::now();
        counted += counter.count(now - last, work);
        last = now;
        ranOut = counted >= limit;
        return ranOut;
    });
    return r == PumpSemaphore::WaitResult::Cancelled && ranOut ? PumpSemaphore::WaitResult::TimedOut : r;
}

// ---- writers' turns -------------------------------------------------------------------

bool BrokerBase::WriterGate::enter(PumpSemaphore::Clock::time_point deadline, const std::function<bool()>& stop,
                                   PumpSemaphore::Clock::duration slice)
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (taken_) {
        const auto now = Clock::now();
        if (now >= deadline)
            return false;
        if (stop) {
            lock.unlock();
            const bool stopped = stop();
            lock.lock();
            if (stopped)
                return false;
            if (!taken_)
                break;
        }
        free_.wait_until(lock, std::min(deadline, now + slice));
    }
    taken_ = true;
    return true;
}

void BrokerBase::WriterGate::leave()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        taken_ = false;
    }
    free_.notify_all();
}

bool BrokerBase::WriterTurn::enter(PumpSemaphore::Clock::time_point deadline, const std::function<bool()>& stop)
{
    entered_ = gate_.enter(deadline, stop, bridgeTimeouts().waitSlice);
    return entered_;
}

void BrokerBase::WriterTurn::leave()
{
    if (entered_)
        gate_.leave();
    entered_ = false;
}

BrokerBase::SlotTaken BrokerBase::takeOutgoingSlot(WriterTurn& turn, const char* who, int32_t type,
                                                   const AbortCheck& abort, BoundClock clock)
{
    // Another writer of this process holds its turn for as long as the peer
    // does not read the slot: the wait for the turn hears the abort check
    // and watches the peer too.
    std::optional<SendEnd> failure;
    const bool entered = turn.enter(Clock::time_point::max(), [&] {
        if (shutdownRequested() || (abort && abort()))
            return true;
        failure = peerFailure();
        return failure.has_value();
    });
    if (failure)
        stopFor(*failure, type, 0);
    if (!entered) {
        if (shutdownRequested()) {
            traceLog("BrokerBase::%s() : shutdown\n", who);
            return SlotTaken::Shut;
        }
        warnLog("BrokerBase::%s() : aborted by the caller before sending\n", who);
        return SlotTaken::Aborted;
    }
    const auto waited = waitForFreeSlot(bridgeTimeouts().semaphoreWait, clock, abort, &failure);
    // A peer judged as it freed the slot (a starved one that shows its work
    // only once it has done it) has answered: the slot is taken, the send
    // goes on, as a reply that comes while the peer is judged ends a wait.
    if (failure && waited != PumpSemaphore::WaitResult::Acquired)
        stopFor(*failure, type, 0);
    if (waited == PumpSemaphore::WaitResult::TimedOut) {
        errorLog("Writer: s_empty.timed_wait() failed");
        outgoing_->shutDown();
    }
    if (outgoing_->isShut())
        markShutdown();
    if (waited == PumpSemaphore::WaitResult::Cancelled && !shutdownRequested()) {
        // Only the abort check ends the wait this way: the bridge stays up.
        warnLog("BrokerBase::%s() : aborted by the caller before sending\n", who);
        turn.leave();
        return SlotTaken::Aborted;
    }
    if (waited != PumpSemaphore::WaitResult::Acquired || shutdownRequested()) {
        traceLog("BrokerBase::%s() : shutdown\n", who);
        // Nothing is written: mark the pump shut as well, so the peer's
        // receiver never takes the old slot contents for a new message.
        outgoing_->shutDown();
        turn.leave();
        return SlotTaken::Shut;
    }
    return SlotTaken::Yes;
}

bool BrokerBase::withOutgoingWritersHeld(const std::function<void(std::size_t)>& step)
{
    // Short waits only, so that this never stands in a writer's way for long.
    // The slot itself is not waited for: a message this process wrote may
    // sit in it, unread, for as long as the peer takes to start.
    while (!shutdownRequested() && !outgoing_->isShut()) {
        WriterTurn turn(writers_);
        if (!turn.enter(Clock::now() + bridgeTimeouts().waitSlice, [this] { return shutdownRequested(); }))
            continue;
        if (shutdownRequested() || outgoing_->isShut())
            break;
        // With this process's writers held off, a taken slot holds the last
        // message written here (the peer frees the slot once it has read
        // it); a free one holds nothing the peer reads.
        std::size_t inUse = kPumpHeaderSize;
        if (outgoing_->empty().value() == 0)
            inUse += static_cast<std::size_t>(lastWritten_);
        step(inUse);
        return !shutdownRequested();
    }
    return false;
}

void BrokerBase::prepareTransfers(int64_t bytes)
{
    if (bytes <= 0)
        return;
    const auto size = static_cast<std::size_t>(std::min<int64_t>(bytes, kDataLimit));
    stageMark("transfers readied");
    preparer_->prepare(size, true, true, isMaster_);
}

void BrokerBase::writeSlot(int32_t type, uint64_t value, uint64_t requestToken, const void* data,
                           int32_t length)
{
    markFrameTransfer("write", type);
    lastWritten_ = std::max(length, 0);
    PumpHeader* h = outgoing_->header();
    h->type = type;
    h->replyWaiter = value;
    h->length = length;
    h->requestWaiter = requestToken;
    if (length > 0)
        std::memcpy(h->data(), data, static_cast<std::size_t>(length));
    outgoing_->full().post();
}

void BrokerBase::send_message_async(int32_t type, uint64_t value, const void* data, int32_t length)
{
    traceLog("BrokerBase::send_message_async() : type = %d [%.*s] (%d bytes), %s\n", type,
             nameLength(type), nameText(type), length, value ? "[waiter]" : "[none]");
    if (length > kDataLimit)
        throw std::runtime_error("send_message_async -- too big data");
    WriterTurn turn(writers_);
    if (takeOutgoingSlot(turn, "send_message_async", type) != SlotTaken::Yes)
        return;
    if (!data && length > 0) {
        warnLog("send_message_async( %d ) - extra is NULL, xlen = %d\n", type, length);
        outgoing_->empty().post();
        throw std::runtime_error("send_message_async() - extra is NULL");
    }
    writeSlot(type, value, 0, data, length);
}

bool BrokerBase::try_send_message_async(int32_t type, uint64_t value, const void* data, int32_t length,
                                        std::chrono::milliseconds slotWait)
{
    traceLog("BrokerBase::try_send_message_async() : type = %d [%.*s] (%d bytes)\n", type,
             nameLength(type), nameText(type), length);
    if (length > kDataLimit || (!data && length > 0))
        return false;
    WriterTurn turn(writers_);
    if (!turn.enter(Clock::now() + slotWait, [this] { return shutdownRequested(); }))
        return false;
    const auto waited = waitForFreeSlot(slotWait);
    if (waited != PumpSemaphore::WaitResult::Acquired)
        return false;
    if (shutdownRequested() || outgoing_->isShut()) {
        outgoing_->shutDown();
        return false;
    }
    writeSlot(type, value, 0, data, length);
    return true;
}

SendEnd BrokerBase::send_message_sync(int32_t type, uint64_t value, const void* data, int32_t length,
                                      Message* reply, int seconds, const AbortCheck& abort, BoundClock clock)
{
    traceLog("BrokerBase::send_message_sync() : type = %d [%.*s] (%d bytes), %s\n", type,
             nameLength(type), nameText(type), length, value ? "[waiter]" : "[none]");
    if (length > kDataLimit)
        throw std::runtime_error("send_message_sync -- too big data");

    Waiter waiter;
    const uint64_t token = waiters_->add(&waiter);
    struct Unregister {
        WaiterRegistry* registry;
        uint64_t token;
        ~Unregister() { registry->remove(token); }
    } unregister{waiters_.get(), token};

    {
        WriterTurn turn(writers_);
        switch (takeOutgoingSlot(turn, "send_message_sync", type, abort, clock)) {
        case SlotTaken::Yes:
            break;
        case SlotTaken::Aborted:
            return SendEnd::Aborted;
        case SlotTaken::Shut:
            return stopCause();
        }
        if (!data && length > 0) {
            warnLog("send_message_sync( %d ) - extra is NULL, xlen = %d\n", type, length);
            outgoing_->empty().post();
            throw std::runtime_error("send_message_sync() - extra is NULL");
        }
        writeSlot(type, value, token, data, length);
    }
    // The reply to a frame is as large as the frame: its pages and its
    // buffer get ready while the peer draws.
    if (type == M2S_Render && isMaster_)
        preparer_->prepare(static_cast<std::size_t>(length), false, true, true);

    // The wait goes in slices; after each the abort check and the peer's
    // process are asked. A wait with neither bound nor abort check uses the
    // long slice: only the peer's failure can end it early.
    const BridgeTimeouts& t = bridgeTimeouts();
    const bool bounded = seconds != 0;
    const auto slice = bounded || abort ? std::min(t.waitSlice, t.replySlice) : t.replySlice;
    const std::chrono::duration<double> bound(std::max(seconds, 0));
    std::chrono::duration<double> counted(0); // this wait's share of the time so far
    struct BoundedWait {
        std::atomic<int>* waits;
        explicit BoundedWait(std::atomic<int>* w) : waits(w) { if (waits) ++*waits; }
        ~BoundedWait() { if (waits) --*waits; }
    } sharing(bounded ? &boundedWaits_ : nullptr);
    const bool onPeersClock = bounded && clock == BoundClock::PeerRun;
    WaitClock onClock(bounded ? clock : BoundClock::Elapsed, peerPid_.load(),
                      onPeersClock ? peerWork() : std::nullopt);
    const auto owedSince = bounded ? std::optional<WatchPoint>(watchPoint()) : std::nullopt;
    SendEnd end;
    std::unique_lock<std::mutex> lock(waiters_->mutex);
    auto last = Clock::now();
    for (;;) {
        if (waiter.done) {
            end = SendEnd::Replied;
            break;
        }
        if (shutdownRequested()) {
            end = stopCause();
            break;
        }
        if (seconds < 0 || (bounded && counted >= bound)) {
            end = SendEnd::TimedOut;
            break;
        }
        // A share is at most the whole: the bound is never passed unseen.
        const auto left = bounded ? std::chrono::duration_cast<Clock::duration>(bound - counted) : slice;
        waiter.cv.wait_until(lock, last + std::min<Clock::duration>(slice, left));
        const auto now = Clock::now();
        const auto elapsed = now - last;
        last = now;
        if (waiter.done || shutdownRequested())
            continue;
        // The host's check and the look at the peer may take their time: the
        // receiver must be able to deliver meanwhile.
        lock.unlock();
        const bool aborted = abort && abort();
        std::optional<PeerWork> work;
        const auto failure = aborted ? std::nullopt : peerFailure(owedSince, &work);
        if (bounded)
            counted += std::chrono::duration<double>(onClock.count(elapsed, work)) / std::max(1, boundedWaits_.load());
        lock.lock();
        if (waiter.done)
            continue;
        if (aborted) {
            end = SendEnd::Aborted;
            break;
        }
        if (failure) {
            end = *failure;
            break;
        }
    }

    if (end == SendEnd::Replied && reply) {
        static_cast<SlotHead&>(*reply) = waiter.head;
        reply->data = std::move(waiter.data);
    }
    lock.unlock();

    switch (end) {
    case SendEnd::TimedOut:
    case SendEnd::PeerGone:
    case SendEnd::PeerStopped:
    case SendEnd::PeerIdle:
        // The receiver may be about to deliver to this very waiter: stop with
        // the registry unlocked.
        stopFor(end, type, seconds);
        break;
    case SendEnd::Aborted:
        warnLog("send_message_sync() : msg %d aborted by the caller\n", type);
        break;
    case SendEnd::Replied:
    case SendEnd::Shut:
        break;
    }
    return end;
}

// ---- receiving ------------------------------------------------------------------------

void BrokerBase::deliverReply(Message&& msg)
{
    const SlotHead head = msg;
    if (waiters_->deliver(msg.replyWaiter, head, std::move(msg.data)))
        traceLog("BrokerBase::receiver() : reply received\n");
    else
        warnLog("BrokerBase::receiver() : reply of type %d for no waiting request dropped\n", msg.type);
}

void BrokerBase::wakeReceiver()
{
    {
        std::lock_guard<std::mutex> lock(holdMutex_);
        ++receiverWakes_;
    }
    holdCv_.notify_all();
    incoming_->full().wakeAll();
}

void BrokerBase::takeMessages()
{
    {
        std::lock_guard<std::mutex> lock(holdMutex_);
        holding_ = false;
    }
    holdCv_.notify_all();
}

void BrokerBase::holdMessages()
{
    std::unique_lock<std::mutex> lock(holdMutex_);
    if (!holding_)
        return;
    // What the master readied while this process started gets ready on this
    // side too, while it goes on starting.
    lock.unlock();
    preparer_->followPeer();
    lock.lock();
    Pump& in = *incoming_;
    while (holding_ && !shutdownRequested() && !in.isShut()) {
        const unsigned long wakes = receiverWakes_;
        lock.unlock();
        preparer_->makeRoom();
        lock.lock();
        holdCv_.wait_for(lock, bridgeTimeouts().waitSlice, [&] {
            return !holding_ || receiverWakes_ != wakes || shutdownRequested();
        });
    }
}

void BrokerBase::receiver()
{
    if (g_shutdown.load())
        return;
    Pump& in = *incoming_;
    holdMessages();
    for (;;) {
        bool taken = false;
        while (!shutdownRequested() && !in.isShut()) {
            // Asleep until a message, a shut-down or a request for room
            // wakes it.
            const auto r = in.full().timedWait(
                semaphoreDeadline(),
                [&] {
                    preparer_->makeRoom();
                    return shutdownRequested() || in.isShut();
                },
                bridgeTimeouts().receiverSlice);
            if (r == PumpSemaphore::WaitResult::Acquired) {
                taken = true;
                break;
            }
        }
        if (in.isShut()) {
            traceLog("Pump::Reader(): shutdown encountered\n");
            markShutdown();
        }
        if (!taken || shutdownRequested()) {
            traceLog("BrokerBase::receiver() : shutdown\n");
            in.empty().post();
            waiters_->wakeAll();
            return;
        }

        // Copy the head out of shared memory before looking at it: the peer
        // may write anything there.
        Message msg;
        std::memcpy(static_cast<void*>(static_cast<SlotHead*>(&msg)), &in.header()->replyWaiter, sizeof(SlotHead));
        const char* refusal = nullptr;
        if (msg.length < 0 || msg.length > kDataLimit)
            refusal = "length out of range";
        else if (!isKnownMessageType(msg.type))
            refusal = "unknown type";
        else if (msg.length < minimumPayload(msg.type) && (msg.replyWaiter || !msg.requestWaiter))
            refusal = "payload too short for its type";

        if (refusal) {
            warnLog("BrokerBase::receiver() : refused message: %s (type = %d, %d bytes)\n", refusal,
                    msg.type, msg.length);
            if (msg.replyWaiter) {
                // Wake the request it answers with an empty reply rather than
                // leaving it to wait.
                waiters_->deliver(msg.replyWaiter, SlotHead{}, {});
            }
        } else {
            if (msg.length > 0) {
                const auto length = static_cast<std::size_t>(msg.length);
                msg.data = preparer_->bufferFor(in.header()->data(), length);
                msg.data.assign(in.header()->data(), in.header()->data() + msg.length);
            }
            markFrameTransfer("read", msg.type);
            // A frame's reply is as large as the frame: the outgoing pages
            // get ready while it is drawn.
            if (msg.type == M2S_Render && !isMaster_)
                preparer_->prepare(static_cast<std::size_t>(msg.length), true, false, false);
            traceLog("BrokerBase::receiver() : type = %d [%.*s] (%d bytes), %s\n", msg.type,
                     nameLength(msg.type), nameText(msg.type), msg.length,
                     msg.replyWaiter ? "[waiter]" : "[none]");
            if (msg.replyWaiter) {
                deliverReply(std::move(msg));
            } else {
                traceLog("BrokerBase::receiver() : dispatching...\n");
                try {
                    dispatcher_(msg);
                } catch (const std::exception& e) {
                    warnLog("BrokerBase::receiver() : dispatcher failed: %s\n", e.what());
                } catch (...) {
                    warnLog("BrokerBase::receiver() : dispatcher failed\n");
                }
                // Answered: what the master readied for its frames while
                // this process started gets ready on this side too, before
                // the first frame comes (followed already by a slave that
                // held its messages while it started; the master may have
                // readied more since).
                if (msg.type == M2S_Handshake && !isMaster_)
                    preparer_->followPeer();
            }
        }
        in.empty().post();
        if (shutdownRequested()) {
            waiters_->wakeAll();
            return;
        }
    }
}

void BrokerBase::peerWatch()
{
    std::unique_lock<std::mutex> lock(watchMutex_);
    while (!shutdownRequested()) {
        watchCv_.wait_for(lock, bridgeTimeouts().peerWatch);
        if (shutdownRequested())
            break;
        if (!Platform::processAlive(static_cast<int64_t>(g_masterPid.load()))) {
            lock.unlock();
            stop();
            return;
        }
    }
}

// ---- the process-wide handle -------------------------------------------------------------

std::recursive_mutex& brokerMutex()
{
    static std::recursive_mutex m;
    return m;
}

BrokerHandle* brokerHandle()
{
    std::lock_guard<std::recursive_mutex> lock(brokerMutex());
    return g_handle;
}

BrokerHandle* createBroker(const std::string& baseName, bool isMaster, Dispatcher dispatcher, bool holdMessages)
{
    std::lock_guard<std::recursive_mutex> lock(brokerMutex());
    auto broker = std::make_unique<BrokerBase>(baseName, isMaster, std::move(dispatcher), holdMessages);
    __atomic_store_n(&broker->outgoingPump().header()->writerPid,
                     static_cast<uint64_t>(Platform::currentProcessId()), __ATOMIC_SEQ_CST);
    if (!isMaster) {
        // The receiver already runs and may have taken the handshake, whose
        // pid must stay: the pump's writer is adopted only while none is known.
        uint64_t unknown = 0;
        g_masterPid.compare_exchange_strong(
            unknown, __atomic_load_n(&broker->incomingPump().header()->writerPid, __ATOMIC_SEQ_CST));
    }
    g_handleSlot.p = broker.release();
    g_handle = &g_handleSlot;
    return g_handle;
}

void destroyBroker(BrokerHandle* handle)
{
    if (!handle)
        return;
    BrokerBase* broker;
    {
        std::lock_guard<std::recursive_mutex> lock(brokerMutex());
        broker = handle->p;
        handle->p = nullptr;
        if (handle == g_handle)
            g_handle = nullptr;
    }
    delete broker;
}

namespace {

BrokerBase* leaseTarget(BrokerHandle* handle, const char* fn, int32_t type, uint64_t value,
                        const void* data, int32_t length)
{
    if (!handle) {
        warnLog("%s( %d, %d, %p, %d ) - this is NULL\n", fn, type, static_cast<int>(value), data, length);
        throw NoBroker(std::string(fn) + "() - this is NULL");
    }
    if (!handle->p) {
        warnLog("%s( %d, %d, %p, %d ) - p is NULL\n", fn, type, static_cast<int>(value), data, length);
        throw NoBroker(std::string(fn) + "() - p is NULL");
    }
    return handle->p;
}

// Hooks around every render request; nothing to do in this system.
void renderBegins(BrokerBase*) {}
void renderEnds(BrokerBase*) {}

} // namespace

void send_message_async(BrokerHandle* handle, int32_t type, uint64_t value, const void* data,
                        int32_t length)
{
    std::unique_lock<std::recursive_mutex> lock(brokerMutex());
    BrokerBase::Lease broker(leaseTarget(handle, "send_message_async", type, value, data, length));
    lock.unlock();
    broker->send_message_async(type, value, data, length);
}

void takeMessages(BrokerHandle* handle)
{
    std::unique_lock<std::recursive_mutex> lock(brokerMutex());
    if (!handle || !handle->p)
        return;
    BrokerBase::Lease broker(handle->p);
    lock.unlock();
    broker->takeMessages();
}

void prepareTransfers(BrokerHandle* handle, int64_t bytes)
{
    std::unique_lock<std::recursive_mutex> lock(brokerMutex());
    if (!handle || !handle->p)
        return;
    BrokerBase::Lease broker(handle->p);
    lock.unlock();
    broker->prepareTransfers(bytes);
}

SendEnd send_message_sync(BrokerHandle* handle, int32_t type, uint64_t value, const void* data,
                          int32_t length, Message* reply, int seconds, const AbortCheck& abort, BoundClock clock)
{
    std::unique_lock<std::recursive_mutex> lock(brokerMutex());
    BrokerBase::Lease broker(leaseTarget(handle, "send_message_sync", type, value, data, length));
    lock.unlock();
    BrokerBase* b = broker.operator->();
    if (type != M2S_Render)
        return b->send_message_sync(type, value, data, length, reply, seconds, abort, clock);
    renderBegins(b);
    SendEnd end;
    try {
        end = b->send_message_sync(type, value, data, length, reply, seconds, abort, clock);
    } catch (...) {
        renderEnds(b);
        throw;
    }
    renderEnds(b);
    return end;
}

} // namespace Norvo::VRPC
