#pragma once
// One end of the bridge: the two pumps of this end, the receiver thread that
// hands every incoming message to its waiting request or to the dispatcher,
// and in the slave the watch on the master's process. A process holds at
// most one broker at a time, reached through one process-wide handle.

#include "message.h"
#include "pump.h"
#include "transfer_preparer.h"

#include "platform/process_activity.h"

#include <boost/function.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>

namespace Norvo::VRPC {

using Dispatcher = boost::function<void(Message&)>;

// Asked by a waiting send at every slice of its waits (for a free slot and
// for the reply); true ends the send with an empty reply. A host's own
// abort (the user cancelled the render, the host is quitting) plugs in here.
// Called on the sending thread, with no bridge lock held.
using AbortCheck = std::function<bool()>;

// How a waiting send ended. Every end but Replied leaves the reply cleared.
enum class SendEnd {
    Replied,     // the answer came (one refused on arrival comes empty)
    Shut,        // the bridge was shut, or is now
    Aborted,     // the abort check said so; the bridge stays up
    TimedOut,    // no answer within the wait's bound: the bridge is stopped
    PeerGone,    // the peer's process ended: the bridge is stopped
    PeerStopped, // the peer's process stayed stopped by a signal, or frozen
                 // with its control group, past the grace: the bridge is
                 // stopped
    PeerIdle,    // the peer's process wanted no processor for the idle grace
                 // while a bounded send waited for its answer: the bridge is
                 // stopped
};

// What the seconds of a bounded send count.
enum class BoundClock {
    Elapsed, // the time that passes, shared among the bounded sends that wait
             // at once
    PeerRun, // the time the peer's process worked, at most the time that
             // passes: the time its threads ran, and their waits in the
             // kernel that brought them something (a slow disk's data). On a
             // busy machine the bound of a starved peer stretches: its waits
             // for a processor do not count.
};

// What the peer's process has worked so far, as its clock counts it.
struct PeerWork {
    std::chrono::milliseconds ran{0};     // its processor time
    std::chrono::nanoseconds inKernel{0}; // its waits in the kernel that brought something, as seen
    uint64_t watchStarts = 0;             // how often the watch on it started afresh
};

class BrokerBase {
public:
    using Clock = std::chrono::steady_clock;

    // Creates (master) or opens (slave) both pumps and starts the threads.
    // A slave whose process cannot answer yet opens with `holdMessages`:
    // its messages wait in their slot until takeMessages(), and meanwhile it
    // readies what the master readied for its frames (see
    // transfer_preparer.h). Throws std::runtime_error when a pump cannot be
    // made or opened.
    BrokerBase(const std::string& baseName, bool isMaster, Dispatcher dispatcher, bool holdMessages = false);
    ~BrokerBase();
    BrokerBase(const BrokerBase&) = delete;
    BrokerBase& operator=(const BrokerBase&) = delete;

    // Writes one message without waiting for an answer. `value` is the reply
    // waiter token: the request's token for a reply, 0 otherwise. A message
    // sent after shut-down is dropped.
    void send_message_async(int32_t type, uint64_t value, const void* data, int32_t length);

    // As send_message_async, but gives up quietly when the slot is not free
    // within `slotWait` (a peer that no longer reads); false then.
    bool try_send_message_async(int32_t type, uint64_t value, const void* data, int32_t length,
                                std::chrono::milliseconds slotWait);

    // Sends a request and waits for its reply, which lands in `reply` (left
    // cleared, type Msg_None, when none came); returns how the wait ended.
    // seconds > 0 bounds the wait and stops the bridge when it runs out; 0
    // waits until the reply comes or the bridge shuts. A bounded wait counts
    // its time on `clock`, in shares: while n bounded requests of this end
    // wait for their replies at once, the peer works on n of them, and each
    // moment counts 1/n; and it ends early when the peer's process wants no
    // processor for the idle grace meanwhile. Every wait of a send (for this
    // process's turn, for the slot, for the reply) also ends when `abort`
    // says so, which leaves the bridge running, and when the peer's process
    // is gone or has stayed stopped past the grace (asked at every slice),
    // which stops the bridge for every send with that end.
    SendEnd send_message_sync(int32_t type, uint64_t value, const void* data, int32_t length,
                              Message* reply, int seconds, const AbortCheck& abort = {},
                              BoundClock clock = BoundClock::Elapsed);

    // Readies this end for messages of up to `bytes` bytes in both
    // directions, on a thread of the broker, and returns at once (see
    // transfer_preparer.h). A master that knows its frames' size calls it
    // before the first frame; a frame's request readies the rest itself.
    void prepareTransfers(int64_t bytes);

    // Ends the hold of a broker opened with `holdMessages`: the receiver
    // takes and dispatches messages from now on.
    void takeMessages();

    // Shuts the bridge without destroying the broker; wakes every waiter.
    void stop();
    // The same because the peer failed: every send still waiting, and every
    // later one, ends with `cause` (unless an earlier stop gave one).
    void stop(SendEnd cause);

    // Waits until the peer has taken the last message written into the
    // outgoing pump, the bridge shuts, or `limit` passes; true when it was
    // taken. A stop right after a final answer would otherwise shut the pump
    // before the peer's receiver takes the answer, which it then drops.
    bool waitOutgoingTaken(std::chrono::milliseconds limit);

    // The process at the other end; a waiting send gives up when it is gone
    // or stays stopped.
    void setPeerProcess(int64_t pid) { peerPid_.store(pid); }
    int64_t peerProcess() const { return peerPid_.load(); }
    // Why the bridge was stopped: the peer's failure a send found, else Shut.
    SendEnd stopCause() const { return stopCause_.load(); }

    bool isMaster() const { return isMaster_; }
    const std::string& baseName() const { return baseName_; }
    Pump& incomingPump() { return *incoming_; }
    Pump& outgoingPump() { return *outgoing_; }

    // Keeps the broker alive while a sender is inside it; taken only while
    // the broker is reachable through the process-wide handle.
    class Lease {
    public:
        explicit Lease(BrokerBase* b);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        BrokerBase* operator->() const { return broker_; }

    private:
        BrokerBase* broker_;
    };

private:
    struct Waiter;
    class WaiterRegistry;

    void receiver();
    // The receiver's wait while messages are held: it makes the receive
    // buffer's room when the preparer asks (wakeReceiver).
    void holdMessages();
    void wakeReceiver();
    void peerWatch();
    bool shutdownRequested() const;
    void markShutdown();
    // A moment of the watch on the peer: when, and how long the looks had
    // found the peer stopped by then.
    struct WatchPoint {
        Clock::time_point at;
        Clock::duration stopped{0};
    };
    WatchPoint watchPoint();
    // The peer's process as a waiting send sees it at a slice: nothing while
    // it can still answer, else why it cannot. A send that is owed something
    // since `owedSince` (a bounded send its answer, a send on the peer's
    // clock the slot) also finds a peer that has done no work, for the idle
    // grace of the time it was free to run since then (the time the looks
    // found it stopped or frozen does not count). The peer's work so far
    // goes to `work` when given; nothing when it could not be read.
    std::optional<SendEnd> peerFailure(const std::optional<WatchPoint>& owedSince = std::nullopt,
                                       std::optional<PeerWork>* work = nullptr);
    // The peer's work so far, as peerFailure gives it; nothing when it could
    // not be read.
    std::optional<PeerWork> peerWork();
    // Stops the bridge because of `cause`, which every send then reports.
    void stopFor(SendEnd cause, int32_t type, int seconds);
    // Waits for the outgoing slot for `limit`, counted on `clock`. On the
    // peer's clock the peer owes the slot: the wait also ends when the peer
    // does no work for the idle grace. Ends early when the bridge shuts,
    // `abort` says so or the peer fails (then in `failure`; a slot freed
    // as the peer was judged is still Acquired).
    PumpSemaphore::WaitResult waitForFreeSlot(Clock::duration limit, BoundClock clock = BoundClock::Elapsed,
                                              const AbortCheck& abort = {},
                                              std::optional<SendEnd>* failure = nullptr);
    // The one writer of this process at a time, in s_empty's order. A
    // writer waits for its turn in slices, so that it can give up.
    class WriterGate {
    public:
        // Enters when free, before `deadline`; `stop` is asked every `slice`
        // and ends the wait. True when entered.
        bool enter(PumpSemaphore::Clock::time_point deadline, const std::function<bool()>& stop,
                   PumpSemaphore::Clock::duration slice);
        void leave();

    private:
        std::mutex mutex_;
        std::condition_variable free_;
        bool taken_ = false;
    };
    // A writer's turn at the gate, left at the latest when it goes.
    class WriterTurn {
    public:
        explicit WriterTurn(WriterGate& gate) : gate_(gate) {}
        ~WriterTurn() { leave(); }
        WriterTurn(const WriterTurn&) = delete;
        WriterTurn& operator=(const WriterTurn&) = delete;
        bool enter(PumpSemaphore::Clock::time_point deadline, const std::function<bool()>& stop);
        void leave();

    private:
        WriterGate& gate_;
        bool entered_ = false;
    };

    enum class SlotTaken { Yes, Shut, Aborted };
    // Takes this process's writer turn and the outgoing slot, whose wait
    // counts its time on `clock`; on Yes the caller holds both. Nothing is
    // taken otherwise: Shut when the bridge is (or is now) shut, Aborted
    // when `abort` said so. A peer that fails meanwhile stops the bridge.
    // `who` names the caller in log lines.
    SlotTaken takeOutgoingSlot(WriterTurn& turn, const char* who, int32_t type, const AbortCheck& abort = {},
                               BoundClock clock = BoundClock::Elapsed);
    // Runs `step` while no writer of this process can write into the
    // outgoing slot (TransferPreparer::WithOutgoingWritersHeld); false when
    // the bridge shut first.
    bool withOutgoingWritersHeld(const std::function<void(std::size_t)>& step);
    void writeSlot(int32_t type, uint64_t value, uint64_t requestToken, const void* data, int32_t length);
    void deliverReply(Message&& msg);
    void joinReceiver();

    const bool isMaster_;
    std::string baseName_;
    std::unique_ptr<Pump> incoming_;
    std::unique_ptr<Pump> outgoing_;
    Dispatcher dispatcher_;
    std::unique_ptr<WaiterRegistry> waiters_;
    std::atomic<bool> stopped_{false};
    std::atomic<int64_t> peerPid_{0};
    std::atomic<SendEnd> stopCause_{SendEnd::Shut};
    // What the sends have seen of the peer, look by look; guarded by
    // peerLookMutex_. When the last look was; how long the looks have found
    // it stopped (or frozen) in all, and when a look first found it stopped
    // (and it has not run since); when it last did more than crumbs of
    // work, and how much it has done since; its waits in the kernel that
    // brought it something, in all.
    std::mutex peerLookMutex_;
    Platform::ActivityWatch peerActivity_;
    Clock::time_point peerLookAt_{};
    Clock::duration peerStoppedFor_{0};
    std::optional<Clock::time_point> peerStoppedSince_;
    WatchPoint peerWorkedAt_{};
    std::chrono::nanoseconds peerDemand_{0};
    std::chrono::nanoseconds peerInKernel_{0};
    uint64_t peerWatchStarts_ = 0; // the watch started afresh (after a long while unwatched, a debugger's hold)
    std::atomic<int> boundedWaits_{0}; // bounded sends waiting for their replies
    WriterGate writers_;
    int32_t lastWritten_ = 0; // the last message's length; a writer's turn guards it
    std::unique_ptr<TransferPreparer> preparer_;

    std::thread receiver_;
    std::thread::id receiverId_;
    std::mutex holdMutex_;
    std::condition_variable holdCv_;
    bool holding_ = false;
    unsigned long receiverWakes_ = 0; // under holdMutex_
    std::thread peerWatch_;
    std::mutex joinMutex_;
    std::mutex watchMutex_;
    std::condition_variable watchCv_;

    std::mutex leaseMutex_;
    std::condition_variable leaseCv_;
    int leases_ = 0;
};

// The process-wide handle: a slot holding the broker, or null.
struct BrokerHandle {
    BrokerBase* p = nullptr;
};

// Guards the handle; plug-ins also hold it across connect and disconnect.
std::recursive_mutex& brokerMutex();
// The handle while a broker exists, else null.
BrokerHandle* brokerHandle();
// Builds the process's broker and publishes it through the handle; writes
// this process's id into the outgoing pump and, in the slave, adopts the
// master's id from the incoming one. A slave that opens its bridge before it
// can answer (to get ready for the master's frames while it starts) holds
// its messages until takeMessages. Throws what the broker's constructor throws.
BrokerHandle* createBroker(const std::string& baseName, bool isMaster, Dispatcher dispatcher,
                           bool holdMessages = false);
// Ends the hold of the broker the handle holds (BrokerBase::takeMessages).
void takeMessages(BrokerHandle* handle);
// Stops and destroys the broker the handle holds and clears the handle.
void destroyBroker(BrokerHandle* handle);

// What the senders below throw for a null handle or a handle without broker.
struct NoBroker : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The senders every part of a program uses: they check the handle, keep the
// broker alive while they are inside it, and throw NoBroker for a null
// handle or a handle without broker.
void send_message_async(BrokerHandle* handle, int32_t type, uint64_t value, const void* data,
                        int32_t length);
SendEnd send_message_sync(BrokerHandle* handle, int32_t type, uint64_t value, const void* data,
                          int32_t length, Message* reply, int seconds, const AbortCheck& abort = {},
                          BoundClock clock = BoundClock::Elapsed);

// Readies the broker for frames of `bytes` bytes (BrokerBase::prepareTransfers);
// nothing when the handle holds no broker.
void prepareTransfers(BrokerHandle* handle, int64_t bytes);

// The process-wide shut-down flag: set by any stop, cleared by a new broker.
bool bridgeShutdown();
// Called on the stopping thread whenever the flag goes from clear to set;
// it must return quickly and must not call into the broker. An empty
// function removes it.
void setShutdownListener(std::function<void()> listener);
// The master's process id as the slave knows it (0 until known).
uint64_t masterPid();
void setMasterPid(uint64_t pid);

} // namespace Norvo::VRPC
