#pragma once
// Readies one end of the bridge for messages of a frame's size before the
// first of them travels. A frame's message is tens of megabytes; the first
// one to use the pump pages and a receive buffer pays for every fresh page
// (the system allocates, zeroes and maps each one on first touch, and each
// process's mapping of a pump file maps its pages anew), which costs far
// more than the copy itself. The preparer touches those pages on a thread
// of its own while the process waits for something else (the child's start,
// the parameters, the drawing), so that the copies find them ready:
//  - the outgoing slot, written back as it is while this process's writers
//    are held off, in steps that let messages through in between; beyond a
//    message that waits in the slot for the peer (the handshake, while the
//    child starts), whose own pages its writer has touched already;
//  - the incoming slot, only read;
//  - one receive buffer of the frame's size, which the receiver takes for
//    the next large message instead of a fresh one.
// Nothing is kept beyond one frame of the size in use: the slot pages are
// the ones the frame's messages use anyway, and the buffer goes with the
// message that takes it.
//
// An end that does not know the frame's size (the filter application learns
// it from its request) follows the other end instead. The pump files are
// reserved on disk but hold no pages in memory until a message uses them or
// a preparer brings them in (exactly the range it readies, before it touches
// it; pump.cpp keeps faults from bringing in pages around them), so the
// pages in memory beyond the small messages are the ones the peer readied
// for its frames, and this end readies the same ones through its own mapping
// (followPeer). A message that arrives before its pages are ready readies
// the rest itself, on several threads at once (bufferFor).

#include "pump.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Norvo::VRPC {

class TransferPreparer {
public:
    // Runs the step while no writer of this process can write into the
    // outgoing slot (the peer only ever reads it), and tells it how many
    // bytes from the start of the pump file the peer may be reading: the
    // header and a message that waits in the slot. False when the bridge
    // shut first.
    using WithOutgoingWritersHeld = std::function<bool(const std::function<void(std::size_t inUse)>& step)>;

    // `incomingFirst`: this end's frames arrive (the slave) rather than
    // leave (the master), so their incoming pages are readied first.
    // `wakeReceiver` makes the receiver call makeRoom soon.
    TransferPreparer(Pump& incoming, Pump& outgoing, WithOutgoingWritersHeld withOutgoingWritersHeld,
                     bool incomingFirst,
                     std::function<void()> wakeReceiver);
    ~TransferPreparer();
    TransferPreparer(const TransferPreparer&) = delete;
    TransferPreparer& operator=(const TransferPreparer&) = delete;

    // Asks for messages of up to `bytes` bytes in the directions named;
    // `buffer` also readies one receive buffer of that size. Returns at once.
    void prepare(std::size_t bytes, bool outgoing, bool incoming, bool buffer);

    // Readies the pages of both pump files that the peer has readied, and
    // goes on as the peer readies more, until a large message arrives, the
    // peer has readied nothing more for a while, or the bridge shuts.
    // Called on the receiver's thread, between two messages: when what the
    // peer readied is whole already, the receive buffer's room is made here
    // (makeRoom). Returns soon.
    void followPeer();

    // The buffer for an incoming message of `length` bytes, to be copied out
    // of `slot`, its pages and the slot's ready for the copy: for a large
    // message the memory made ahead for it when it fits, however far its
    // readying got (it waits for a readying under way), else an empty vector
    // with room readied for it; an empty vector for a small message. The
    // caller copies into its storage. The slot pages
    // this preparer has not yet begun are readied here, so the message
    // waits for no readying and no page is read twice. Throws
    // std::bad_alloc when there is no room.
    std::vector<char> bufferFor(const char* slot, std::size_t length);

    // Called by the receiver on its own thread while it waits for a message.
    // A follower that has seen how large the peer's frames are asks the
    // receiver for the room of their receive buffer, so that the buffer
    // comes from the memory the receiver's own messages come from (the
    // allocator keeps memory apart per thread) and the frames after the
    // first find it again; the preparer then readies it. Cheap when nothing
    // is asked.
    void makeRoom();

    // Ends the work at once (a step in progress stops at its end) and joins
    // the thread. Also done by the destructor.
    void stop();

private:
    void run();
    // Raises the wanted extents to what the peer has in memory; true when
    // either grew. Called and returns with the lock held.
    bool lookAtPeer(std::unique_lock<std::mutex>& lock);
    void readyIncomingStep(std::size_t end);
    void readyBuffer(std::unique_lock<std::mutex>& lock);
    void touchOutgoing(std::size_t from, std::size_t end, std::size_t inUse);
    void start();

    Pump& incoming_;
    Pump& outgoing_;
    WithOutgoingWritersHeld withOutgoingWritersHeld_;
    const bool incomingFirst_;

    std::mutex mutex_;
    std::condition_variable work_;
    std::thread thread_;
    bool stopping_ = false;
    bool following_ = false;
    bool followed_ = false;     // asked to follow, and not yet caught up
    unsigned long largeMessages_ = 0; // arrived so far
    // Bytes from the start of each pump file asked for and already ready.
    std::size_t wantOut_ = 0, readyOut_ = 0;
    std::size_t wantIn_ = 0;
    // Bytes from the start of the incoming pump file whose pages are read
    // (or being read) by this preparer or by a receiver: each takes its part
    // from here, so that neither waits for the other.
    std::atomic<std::size_t> claimedIn_{0};
    std::size_t wantBuffer_ = 0;
    std::vector<char> buffer_; // its capacity, pages present, is the buffer
    // The capacity of the buffer being readied, 0 when none is; a message it
    // fits waits for it.
    std::size_t readying_ = 0;
    std::condition_variable readied_;
    // The receiver's room for a buffer, asked for once, then made and
    // handed over.
    std::function<void()> wakeReceiver_;
    bool roomAsked_ = false;
    std::chrono::steady_clock::time_point incomingGrew_; // last seen growing
    std::atomic<std::size_t> roomWanted_{0};
    std::vector<char> room_;
};

} // namespace Norvo::VRPC
