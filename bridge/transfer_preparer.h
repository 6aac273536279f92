#pragma once
// Readies one end of the bridge for messages of a frame's size before the
// first of them travels. A frame's message is tens of megabytes; the first
// one to use the pump pages and a receive buffer pays for every fresh page
// (the system allocates, zeroes and maps each one on first touch), which
// costs far more than the copy itself. The preparer touches those pages on
// a thread of its own while the process waits for something else (the
// child's start, the drawing), so that the copies find them ready:
//  - the outgoing slot, held while it is touched, in steps that let
//    messages through in between;
//  - the incoming slot, only read;
//  - one receive buffer of the frame's size, which the receiver takes for
//    the next large message instead of a fresh one.
// Nothing is kept beyond one frame of the size in use: the slot pages are
// the ones the frame's messages use anyway, and the buffer goes with the
// message that takes it.
//
// A side that could not get ready ahead (the filter application learns a
// frame's size from its request) readies the pages when it reads the
// message's length, on several threads at once (readyToReceive).

#include "pump.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Norvo::VRPC {

// Readies the pages of a large message of `length` bytes before it is
// copied, when `buffer` cannot hold it yet and the room it gets (its
// contents are dropped) is fresh memory: those of the room, on large pages
// where the system offers them, and those of the slot at `from` (may be
// null), each read once, cut into slices readied side by side. Throws
// std::bad_alloc when there is no room.
void readyToReceive(const char* from, std::size_t length, std::vector<char>& buffer);

class TransferPreparer {
public:
    // Runs the step while this process holds the empty outgoing slot, so
    // that no writer of either side touches it meanwhile; false when the
    // slot could not be taken (the bridge shut).
    using WithOutgoingSlot = std::function<bool(const std::function<void()>& step)>;

    TransferPreparer(Pump& incoming, Pump& outgoing, WithOutgoingSlot withOutgoingSlot);
    ~TransferPreparer();
    TransferPreparer(const TransferPreparer&) = delete;
    TransferPreparer& operator=(const TransferPreparer&) = delete;

    // Asks for messages of up to `bytes` bytes in the directions named;
    // `buffer` also readies one receive buffer of that size. Returns at once.
    void prepare(std::size_t bytes, bool outgoing, bool incoming, bool buffer);

    // The buffer for an incoming message of `length` bytes: the ready one
    // when it fits and the message is large enough to be worth it (the
    // caller then copies into its storage), else an empty vector.
    std::vector<char> takeBuffer(std::size_t length);

    // Ends the work at once (a step in progress stops at its next page
    // group) and joins the thread. Also done by the destructor.
    void stop();

private:
    void run();
    void touchOutgoing(std::size_t from, std::size_t end);
    void touchIncoming(std::size_t end);
    bool stopping();

    Pump& incoming_;
    Pump& outgoing_;
    WithOutgoingSlot withOutgoingSlot_;

    std::mutex mutex_;
    std::condition_variable work_;
    std::thread thread_;
    bool stopping_ = false;
    // Bytes from the start of each pump file asked for and already ready.
    std::size_t wantOut_ = 0, readyOut_ = 0;
    std::size_t wantIn_ = 0, readyIn_ = 0;
    std::size_t wantBuffer_ = 0;
    std::vector<char> buffer_;
};

} // namespace Norvo::VRPC
