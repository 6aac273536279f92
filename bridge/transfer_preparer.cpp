#include "transfer_preparer.h"

#include "platform/memory_pages.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace Norvo::VRPC {
namespace {

// The outgoing slot is held for this many bytes at a time: a message that
// waits for it meanwhile waits for one step only.
constexpr std::size_t kOutgoingStep = std::size_t(2) << 20;
// How often a long step looks whether it must stop.
constexpr std::size_t kStopCheckStep = std::size_t(1) << 20;
// Smaller messages take few enough fresh pages to find them on first touch.
constexpr std::size_t kReadyAbove = std::size_t(1) << 20;
// Fresh pages cost far more than the copy (each one is a fault, and on a
// virtual machine often an exit to its host as well); several cores take
// them side by side.
constexpr unsigned kReadyThreads = 4;

// Runs body(from, to) over [0, length) cut into up to kReadyThreads slices
// of whole large pages, all but the first on threads of their own; a slice
// that gets no thread runs on the caller.
template <class Body>
void inSlices(std::size_t length, const Body& body)
{
    const std::size_t large = Platform::kLargePageSize;
    const std::size_t count = std::min<std::size_t>(
        {kReadyThreads, std::max(1u, std::thread::hardware_concurrency()), (length + large - 1) / large});
    const std::size_t slice = (length / std::max<std::size_t>(count, 1) + large - 1) / large * large;
    std::vector<std::thread> threads;
    for (std::size_t from = slice; from < length; from += slice) {
        const std::size_t to = std::min(length, from + slice);
        try {
            threads.emplace_back([&body, from, to] { body(from, to); });
        } catch (const std::system_error&) {
            body(from, to);
        }
    }
    body(0, std::min(length, slice));
    for (std::thread& t : threads)
        t.join();
}

} // namespace

void readyToReceive(const char* from, std::size_t length, std::vector<char>& buffer)
{
    // A buffer readied ahead comes with its slot pages readied too.
    if (length < kReadyAbove || buffer.capacity() >= length)
        return;
    std::vector<char>().swap(buffer);
    buffer.reserve(length);
    char* to = buffer.data();
    // Memory the allocator had in use before (a later frame of the same
    // size) is ready as it is: threads would only cost their start.
    if (Platform::pagesPresent(to, length))
        return;
    // Fresh room on large pages costs one fault per large page. The slot's
    // pages have the system's own size, and only a first access through this
    // process's mapping readies one (populating the range does not, on a
    // virtual machine whose host maps the pages lazily), so each slice reads
    // one byte of each of its pages.
    Platform::adviseLargePages(to, length);
    const std::size_t page = Platform::pageSize();
    inSlices(length, [from, to, page](std::size_t begin, std::size_t end) {
        Platform::populateWritable(to + begin, end - begin);
        if (!from)
            return;
        const auto* source = reinterpret_cast<const volatile char*>(from);
        for (std::size_t at = begin; at < end; at += page)
            (void)source[at];
    });
}

TransferPreparer::TransferPreparer(Pump& incoming, Pump& outgoing, WithOutgoingSlot withOutgoingSlot)
    : incoming_(incoming), outgoing_(outgoing), withOutgoingSlot_(std::move(withOutgoingSlot))
{
}

TransferPreparer::~TransferPreparer() { stop(); }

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
    if (buffer && buffer_.size() < bytes)
        wantBuffer_ = std::max(wantBuffer_, bytes);
    if (!thread_.joinable()) {
        try {
            thread_ = std::thread(&TransferPreparer::run, this);
        } catch (const std::system_error&) {
            return; // the messages find the pages themselves
        }
    }
    work_.notify_all();
}

std::vector<char> TransferPreparer::takeBuffer(std::size_t length)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (buffer_.empty() || length > buffer_.size() || length < buffer_.size() / 2)
        return {};
    return std::move(buffer_);
}

void TransferPreparer::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        buffer_ = {};
    }
    work_.notify_all();
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

bool TransferPreparer::stopping()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return stopping_;
}

void TransferPreparer::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        work_.wait(lock, [this] {
            return stopping_ || wantOut_ > readyOut_ || wantIn_ > readyIn_ || wantBuffer_ > 0;
        });
        if (stopping_)
            return;
        // In the order the frame needs them: its request's pages, then its
        // reply's pages and buffer.
        if (wantOut_ > readyOut_) {
            const std::size_t from = readyOut_, end = wantOut_;
            lock.unlock();
            const std::size_t to = std::min(end, std::max(from, kPumpHeaderSize) + kOutgoingStep);
            const bool held = withOutgoingSlot_([&] { touchOutgoing(from, to); });
            lock.lock();
            if (held)
                readyOut_ = std::max(readyOut_, to);
            else
                wantOut_ = readyOut_; // the bridge shut: nothing more travels
            continue;
        }
        if (wantIn_ > readyIn_) {
            const std::size_t end = wantIn_;
            lock.unlock();
            touchIncoming(end);
            lock.lock();
            readyIn_ = std::max(readyIn_, end);
            continue;
        }
        if (const std::size_t bytes = std::exchange(wantBuffer_, 0); bytes > buffer_.size()) {
            lock.unlock();
            std::vector<char> fresh;
            try {
                readyToReceive(nullptr, bytes, fresh);
                fresh.assign(bytes, 0); // every page written once
            } catch (const std::bad_alloc&) {
                fresh = {};
            }
            lock.lock();
            if (fresh.size() > buffer_.size() && !stopping_)
                buffer_ = std::move(fresh);
        }
    }
}

// Writes one byte of every page back as it is, while this process holds the
// empty slot: neither its own writers nor the peer's reader use the slot
// then. The page holding the header is always in use and never touched
// here (its counters change under the peer's hands).
void TransferPreparer::touchOutgoing(std::size_t from, std::size_t end)
{
    const std::size_t page = Platform::pageSize();
    auto* base = reinterpret_cast<volatile char*>(outgoing_.header());
    for (std::size_t at = std::max(page, from / page * page); at < end; at += page)
        base[at] = base[at];
}

// Reads one byte of every page. The peer may be writing the slot meanwhile:
// what is read is thrown away.
void TransferPreparer::touchIncoming(std::size_t end)
{
    const std::size_t page = Platform::pageSize();
    const auto* base = reinterpret_cast<const volatile char*>(incoming_.header());
    for (std::size_t at = page; at < end; at += page) {
        (void)base[at];
        if (at % kStopCheckStep == 0 && stopping())
            return;
    }
}

} // namespace Norvo::VRPC
