#include "transfer_preparer.h"

#include "stage_trace.h"

#include "platform/memory_pages.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>

namespace Norvo::VRPC {
namespace {

// The outgoing slot is written back this many bytes at a time: a message
// that waits for it meanwhile waits for one step only.
constexpr std::size_t kOutgoingStep = std::size_t(512) << 10;
// The incoming slot is read this many bytes at a time; a message that
// arrives meanwhile takes the rest.
constexpr std::size_t kIncomingStep = std::size_t(2) << 20;
// Smaller messages take few enough fresh pages to find them on first touch.
constexpr std::size_t kReadyAbove = std::size_t(1) << 20;
// Fresh pages cost far more than the copy (each one is a fault, and on a
// virtual machine often an exit to its host as well); several cores take
// them side by side.
constexpr unsigned kReadyThreads = 4;
// How often a follower looks whether the peer readied more, and how long it
// goes on looking after the peer last did.
constexpr auto kFollowLook = std::chrono::milliseconds(5);
constexpr auto kFollowQuiet = std::chrono::milliseconds(250);
// The peer readies its frames' pages in one go: when they have not grown
// for this long, they are whole.
constexpr auto kIncomingSettled = std::chrono::milliseconds(15);

// Runs body(begin, end) over [from, length) cut into up to kReadyThreads
// slices of whole large pages, all but the first on threads of their own; a
// slice that gets no thread runs on the caller.
template <class Body>
void inSlices(std::size_t from, std::size_t length, const Body& body)
{
    const std::size_t large = Platform::kLargePageSize;
    const std::size_t span = length - from;
    const std::size_t count = std::min<std::size_t>(
        {kReadyThreads, std::max(1u, std::thread::hardware_concurrency()), (span + large - 1) / large});
    const std::size_t slice = (span / std::max<std::size_t>(count, 1) + large - 1) / large * large;
    std::vector<std::thread> threads;
    for (std::size_t begin = from + slice; begin < length; begin += slice) {
        const std::size_t end = std::min(length, begin + slice);
        try {
            threads.emplace_back([&body, begin, end] { body(begin, end); });
        } catch (const std::system_error&) {
            body(begin, end);
        }
    }
    body(from, std::min(length, from + slice));
    for (std::thread& t : threads)
        t.join();
}

// Readies a large message of `length` bytes before it is copied: room in
// `buffer` (its contents are dropped when it has too little), whose pages
// are made present when they are not yet, on large pages where the system
// offers them, and then written once each; and the pages of the slot at
// `slot` (may be null) from byte `slotReady` on, each read once. Throws
// std::bad_alloc when there is no room.
void readyRoomAndSlot(const char* slot, std::size_t slotReady, std::size_t length, std::vector<char>& buffer)
{
    if (length < kReadyAbove)
        return;
    if (buffer.capacity() < length) {
        std::vector<char>().swap(buffer);
        buffer.reserve(length);
    }
    // Memory the allocator had in use before (a later frame of the same
    // size) is ready as it is.
    const bool fresh = !Platform::pagesPresent(buffer.data(), length);
    if (!slot)
        slotReady = length;
    if (!fresh && slotReady >= length)
        return;
    // Fresh room on large pages costs one fault per large page. But only a
    // first access through this process's mapping readies a page of the
    // system's own size (populating a range does not, on a virtual machine
    // whose host maps the pages lazily; the first copy into populated room
    // took ten times a later one), so each slice writes one byte of each of
    // its room's pages and reads one of each of its slot's pages.
    char* to = buffer.data();
    if (fresh)
        Platform::adviseLargePages(to, length);
    const std::size_t page = Platform::pageSize();
    inSlices(fresh ? 0 : slotReady, length, [slot, slotReady, fresh, to, page](std::size_t begin, std::size_t end) {
        if (fresh) {
            Platform::populateWritable(to + begin, end - begin);
            auto* room = reinterpret_cast<volatile char*>(to);
            for (std::size_t at = begin; at < end; at += page)
                room[at] = 0;
            room[end - 1] = 0;
        }
        if (!slot || end <= slotReady)
            return;
        const auto* source = reinterpret_cast<const volatile char*>(slot);
        const std::size_t first = begin + (std::max(begin, slotReady) - begin + page - 1) / page * page;
        for (std::size_t at = first; at < end; at += page)
            (void)source[at];
    });
}

// Gives the vector's memory back (assigning {} would keep it).
void release(std::vector<char>& v) { std::vector<char>().swap(v); }

// Whether a buffer of `capacity` bytes serves a message of `length` bytes
// (a much smaller one would hold most of a frame's memory for nothing).
bool fits(std::size_t capacity, std::size_t length) { return length <= capacity && length >= capacity / 2; }

} // namespace

TransferPreparer::TransferPreparer(Pump& incoming, Pump& outgoing, WithOutgoingWritersHeld withOutgoingWritersHeld,
                                   bool incomingFirst, std::function<void()> wakeReceiver)
    : incoming_(incoming), outgoing_(outgoing), withOutgoingWritersHeld_(std::move(withOutgoingWritersHeld)),
      incomingFirst_(incomingFirst), wakeReceiver_(std::move(wakeReceiver))
{
}

TransferPreparer::~TransferPreparer() { stop(); }

void TransferPreparer::start()
{
    if (thread_.joinable())
        return;
    try {
        thread_ = std::thread(&TransferPreparer::run, this);
    } catch (const std::system_error&) {
        // the messages find the pages themselves
    }
}

void TransferPreparer::prepare(std::size_t bytes, bool outgoing, bool incoming, bool buffer)
{
    // The pump files end where their data does.
    const std::size_t end = std::min(kPumpHeaderSize + bytes, kPumpFileSize);
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_)
        return;
    if (outgoing)
        wantOut_ = std::max(wantOut_, end);
    if (incoming)
        wantIn_ = std::max(wantIn_, end);
    if (buffer && buffer_.capacity() < bytes)
        wantBuffer_ = std::max(wantBuffer_, bytes);
    start();
    work_.notify_all();
}

void TransferPreparer::followPeer()
{
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (stopping_)
            return;
        following_ = true;
        followed_ = true;
        // What the peer readied while this end started is seen at once: the
        // receive buffer's room is made before the next message is taken.
        lookAtPeer(lock);
        start();
        work_.notify_all();
    }
    makeRoom();
}

std::vector<char> TransferPreparer::bufferFor(const char* slot, std::size_t length)
{
    std::vector<char> buffer;
    if (length < kReadyAbove)
        return buffer;
    bool ahead = false;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // The peer's frames are here: what it readied was for them.
        following_ = false;
        // The memory made ahead for this message serves it however far its
        // readying got: half readied is nearer ready than fresh memory.
        readied_.wait(lock, [&] { return !fits(readying_, length); });
        ++largeMessages_;
        // A ready buffer serves the next large message or none: idle, it
        // would hold a frame's memory nobody asked for.
        if (fits(buffer_.capacity(), length))
            buffer = std::move(buffer_);
        else if (fits(room_.capacity(), length))
            buffer = std::move(room_);
        ahead = buffer.capacity() > 0;
        release(buffer_);
        release(room_);
        roomWanted_.store(0);
    }
    if (ahead)
        stageMark("buffer readied ahead taken");
    // The pages this preparer has begun are its own; the rest are this
    // message's.
    const std::size_t end = std::min(kPumpHeaderSize + length, kPumpFileSize);
    std::size_t claimed = claimedIn_.load();
    while (claimed < end && !claimedIn_.compare_exchange_weak(claimed, end)) {
    }
    const std::size_t slotReady = claimed > kPumpHeaderSize ? claimed - kPumpHeaderSize : 0;
    readyRoomAndSlot(slot, slotReady, length, buffer);
    return buffer;
}

void TransferPreparer::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        following_ = false;
        release(buffer_);
        release(room_);
    }
    work_.notify_all();
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

bool TransferPreparer::lookAtPeer(std::unique_lock<std::mutex>& lock)
{
    // The header's page is always in memory; the data pages start after it.
    const std::size_t page = Platform::pageSize();
    const std::size_t inFrom = std::max({wantIn_, claimedIn_.load(), page});
    const std::size_t outFrom = std::max({wantOut_, readyOut_, page});
    lock.unlock();
    const auto present = [](const Pump& pump, std::size_t from) {
        if (from >= kPumpFileSize)
            return from;
        return from + Platform::presentLength(reinterpret_cast<const char*>(pump.header()) + from,
                                              kPumpFileSize - from);
    };
    const std::size_t inEnd = present(incoming_, inFrom);
    const std::size_t outEnd = present(outgoing_, outFrom);
    const bool shut = incoming_.isShut() || outgoing_.isShut();
    lock.lock();
    if (shut || !following_) {
        following_ = false;
        return false;
    }
    wantIn_ = std::max(wantIn_, inEnd);
    wantOut_ = std::max(wantOut_, outEnd);
    // The peer readies the pages its frames leave by before those its
    // replies come back by: once more of the latter are in memory than small
    // messages use, or the former have not grown for a while, the former are
    // whole, and so is the size of the buffer a frame is received into.
    const auto now = std::chrono::steady_clock::now();
    if (inEnd > inFrom)
        incomingGrew_ = now;
    const bool incomingWhole = outEnd >= kPumpHeaderSize + kReadyAbove || now - incomingGrew_ >= kIncomingSettled;
    if (incomingWhole && !roomAsked_ && largeMessages_ == 0 && wantIn_ >= kPumpHeaderSize + kReadyAbove &&
        wakeReceiver_) {
        roomAsked_ = true;
        roomWanted_.store(wantIn_ - kPumpHeaderSize);
        wakeReceiver_();
    }
    return inEnd > inFrom || outEnd > outFrom;
}

void TransferPreparer::run()
{
    using Clock = std::chrono::steady_clock;
    std::unique_lock<std::mutex> lock(mutex_);
    auto lastGrowth = Clock::now();
    bool wasFollowing = false;
    for (;;) {
        if (stopping_)
            return;
        if (following_) {
            if (!wasFollowing)
                lastGrowth = Clock::now();
            if (lookAtPeer(lock))
                lastGrowth = Clock::now();
            else if (Clock::now() - lastGrowth >= kFollowQuiet)
                following_ = false;
            if (stopping_)
                return;
        }
        wasFollowing = following_;
        // In the order a frame needs them: the pages it comes by, the buffer
        // it is copied into, the pages its reply leaves by; at the master,
        // its request's pages, then its reply's pages and buffer.
        const bool incoming = wantIn_ > claimedIn_.load();
        const bool outgoing = wantOut_ > readyOut_;
        const bool buffer = wantBuffer_ > buffer_.capacity() || room_.capacity() > 0;
        if (incoming && (incomingFirst_ || !outgoing)) {
            const std::size_t end = wantIn_;
            lock.unlock();
            readyIncomingStep(end);
            lock.lock();
        } else if (buffer && (incomingFirst_ || !outgoing)) {
            readyBuffer(lock);
        } else if (outgoing) {
            const std::size_t from = readyOut_, end = wantOut_;
            lock.unlock();
            const std::size_t to = std::min(end, std::max(from, kPumpHeaderSize) + kOutgoingStep);
            const bool held = withOutgoingWritersHeld_([&](std::size_t inUse) { touchOutgoing(from, to, inUse); });
            lock.lock();
            if (held) {
                readyOut_ = std::max(readyOut_, to);
            } else { // the bridge shut: nothing more travels
                wantOut_ = readyOut_;
                following_ = false;
            }
        } else {
            wantBuffer_ = 0;
            // Caught up with the peer before its first frame came: both
            // directions of a frame are ready for it.
            if (followed_ && largeMessages_ == 0 && wantIn_ >= kReadyAbove && wantOut_ >= kReadyAbove) {
                followed_ = false;
                stageMark("transfers readied after the peer");
            }
            if (following_)
                work_.wait_for(lock, kFollowLook);
            else
                work_.wait(lock);
        }
    }
}

// Makes the receive buffer asked for, every page written once, in the room
// the receiver made for it or else in room of its own; the buffer is its
// capacity (the message is copied into it). The lock is held
// on entry and on return, not meanwhile. A large message that arrives
// meanwhile waits for it if it fits, else makes its own room: this buffer
// then goes, unused.
void TransferPreparer::readyBuffer(std::unique_lock<std::mutex>& lock)
{
    std::vector<char> fresh = std::move(room_);
    release(room_);
    const std::size_t wanted = std::exchange(wantBuffer_, 0);
    const std::size_t bytes = fresh.capacity() > 0 ? fresh.capacity() : wanted;
    const unsigned long generation = largeMessages_;
    release(buffer_); // never two at once
    readying_ = bytes;
    lock.unlock();
    try {
        readyRoomAndSlot(nullptr, 0, bytes, fresh);
    } catch (const std::bad_alloc&) {
        release(fresh);
    }
    lock.lock();
    readying_ = 0;
    readied_.notify_all();
    if (!stopping_ && generation == largeMessages_)
        buffer_ = std::move(fresh);
    else if (fresh.capacity() > 0) {
        lock.unlock();
        release(fresh);
        lock.lock();
    }
}

void TransferPreparer::makeRoom()
{
    const std::size_t bytes = roomWanted_.exchange(0);
    if (bytes == 0)
        return;
    std::vector<char> room; // goes after the lock when it is not handed over
    try {
        room.reserve(bytes);
    } catch (const std::bad_alloc&) {
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_ || largeMessages_ > 0)
        return;
    room_ = std::move(room);
    work_.notify_all();
}

// Reads one byte of each page of the next step of the incoming slot not yet
// claimed, below `end`. The peer may be writing the slot meanwhile: what is
// read is thrown away.
void TransferPreparer::readyIncomingStep(std::size_t end)
{
    const std::size_t page = Platform::pageSize();
    std::size_t from = claimedIn_.load(), to;
    do {
        if (from >= end)
            return;
        to = std::min(end, std::max(from, page) + kIncomingStep);
    } while (!claimedIn_.compare_exchange_weak(from, to));
    char* base = reinterpret_cast<char*>(incoming_.header());
    const std::size_t first = std::max(page, (from + page - 1) / page * page);
    if (first >= to)
        return;
    Platform::readAhead(base + first, to - first);
    const auto* bytes = reinterpret_cast<const volatile char*>(base);
    for (std::size_t at = first; at < to; at += page)
        (void)bytes[at];
}

// Writes one byte of every page back as it is, while no writer of this
// process can write into the slot; the pages the peer may be reading
// (below `inUse`) are left alone. The page holding the header is always in
// use and never touched here (its counters change under the peer's hands);
// the pages of a message waiting in the slot were touched by its writer.
// The pages come in all at once first, then each is mapped by its touch.
void TransferPreparer::touchOutgoing(std::size_t from, std::size_t end, std::size_t inUse)
{
    const std::size_t page = Platform::pageSize();
    char* header = reinterpret_cast<char*>(outgoing_.header());
    const std::size_t first = std::max((inUse + page - 1) / page * page, from / page * page);
    if (first >= end)
        return;
    Platform::readAhead(header + first, end - first);
    auto* base = reinterpret_cast<volatile char*>(header);
    for (std::size_t at = first; at < end; at += page)
        base[at] = base[at];
}

} // namespace Norvo::VRPC
