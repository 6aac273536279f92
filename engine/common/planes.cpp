#include "engine/common/planes.h"

#include "engine/common/parallel.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
#include <sys/mman.h>
#define LINECAST_MAPPED_PLANES 1
#endif

namespace Norvo::Detail {

namespace {

#ifdef LINECAST_MAPPED_PLANES
// Planes from this size on get mappings of their own, in large pages.
constexpr std::size_t kLargePage = std::size_t(2) << 20;

std::size_t mappedBytes(std::size_t bytes) { return (bytes + kLargePage - 1) / kLargePage * kLargePage; }

// Released mappings, kept as address ranges for the planes to come, at
// most kKeptPlaneBytes and kMaxKept ranges of them. A released mapping is
// joined with the kept ranges next to it, and a plane takes the front of a
// larger range when none of its size is kept: a frame's planes that are
// released before its later, smaller ones are made (the drawing's before
// the post-processing's) lend them their memory, so that even the first
// frame touches fresh pages only for what it holds at once.
class KeptMappings {
public:
    // Kept memory of `mapped` bytes: the range of that size released last,
    // else (with `pieces`) the front of the smallest larger one; null when
    // none is kept.
    void* take(std::size_t mapped)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::size_t best = kNone;
        for (std::size_t i = 0; i < kept_.size(); ++i) {
            const Range& r = kept_[i];
            if (r.bytes < mapped || (r.bytes != mapped && !pieces_))
                continue;
            if (best == kNone) {
                best = i;
                continue;
            }
            const Range& b = kept_[best];
            const bool better = r.bytes == mapped ? b.bytes != mapped || r.released > b.released
                                                  : b.bytes != mapped && r.bytes < b.bytes;
            if (better)
                best = i;
        }
        if (best == kNone)
            return nullptr;
        Range& r = kept_[best];
        char* const data = r.data;
        if (r.bytes == mapped) {
            kept_.erase(kept_.begin() + std::ptrdiff_t(best));
        } else {
            r.data += mapped;
            r.bytes -= mapped;
        }
        bytes_ -= mapped;
        return data;
    }

    // Keeps the mapping, joined with its kept neighbours (with `pieces`), and
    // gives back to the system what was released first while more than
    // kKeptPlaneBytes or kMaxKept ranges are kept.
    void keep(void* data, std::size_t mapped)
    {
        Range dropped[kMaxKept + 2];
        std::size_t n = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            Range joined{static_cast<char*>(data), mapped, ++releases_};
            // Kept ranges are never adjacent to one another, so the mapping
            // joins at most one range before it and one after it.
            for (std::size_t i = pieces_ ? kept_.size() : 0; i-- > 0;) {
                const Range& r = kept_[i];
                if (r.data + r.bytes == joined.data) {
                    joined.data = r.data;
                    joined.bytes += r.bytes;
                } else if (joined.data + joined.bytes == r.data) {
                    joined.bytes += r.bytes;
                } else {
                    continue;
                }
                kept_.erase(kept_.begin() + std::ptrdiff_t(i));
            }
            kept_.push_back(joined); // within the reserved room
            bytes_ += mapped;
            if (kept_.size() > kMaxKept)
                dropped[n++] = dropOldest(kNone); // the whole range
            while (bytes_ > kKeptPlaneBytes)
                dropped[n++] = dropOldest(bytes_ - kKeptPlaneBytes);
        }
        for (std::size_t i = 0; i < n; ++i)
            munmap(dropped[i].data, dropped[i].bytes);
    }

    // With `pieces`, released mappings are joined and taken in pieces;
    // without, each is taken whole by a plane of its size.
    explicit KeptMappings(bool pieces) : pieces_(pieces) { kept_.reserve(kMaxKept + 1); } // keeping never allocates

private:
    static constexpr std::size_t kMaxKept = 64;
    static constexpr std::size_t kNone = ~std::size_t(0);
    struct Range {
        char* data = nullptr;
        std::size_t bytes = 0;
        std::uint64_t released = 0; // the count of releases when it was kept
    };

    // Takes up to `bytes` (whole large pages) off the end of the range
    // released first, the whole range when it holds no more; what it took.
    Range dropOldest(std::size_t bytes)
    {
        std::size_t oldest = 0;
        for (std::size_t i = 1; i < kept_.size(); ++i)
            if (kept_[i].released < kept_[oldest].released)
                oldest = i;
        Range& r = kept_[oldest];
        const std::size_t cut = std::min(r.bytes, bytes);
        const Range taken{r.data + (r.bytes - cut), cut, r.released};
        r.bytes -= cut;
        bytes_ -= cut;
        if (r.bytes == 0)
            kept_.erase(kept_.begin() + std::ptrdiff_t(oldest));
        return taken;
    }

    const bool pieces_;
    std::mutex mutex_;
    std::vector<Range> kept_;
    std::size_t bytes_ = 0;
    std::uint64_t releases_ = 0;
};

// The memory of frames' planes, and apart from it the memory threads hold
// beyond a frame (their scratch, taken whole): held memory taken in pieces
// out of the frames' memory would split it, and the next frame's planes
// would not find room in it again. Never destroyed: planes may be released
// while the process exits.
KeptMappings& keptMappings(bool held)
{
    static KeptMappings* const frames = new KeptMappings(true);
    static KeptMappings* const heldKept = new KeptMappings(false);
    return held ? *heldKept : *frames;
}
#endif

void* allocate(std::size_t bytes, bool* zeroed, bool held)
{
    if (zeroed)
        *zeroed = false;
#ifdef LINECAST_MAPPED_PLANES
    // (Under AddressSanitizer every plane comes from the heap, so that
    // overruns are caught.)
    if (bytes >= kLargePage) {
        const std::size_t mapped = mappedBytes(bytes);
        if (void* kept = keptMappings(held).take(mapped))
            return kept;
        void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        madvise(p, mapped, MADV_HUGEPAGE);
        if (zeroed)
            *zeroed = true; // a fresh mapping reads as zero
        return p;
    }
#endif
    (void)held;
    return ::operator new(bytes, std::align_val_t(kPlaneAlignment));
}

void release(void* data, std::size_t bytes, bool held)
{
    if (!data)
        return;
#ifdef LINECAST_MAPPED_PLANES
    if (bytes >= kLargePage) {
        keptMappings(held).keep(data, mappedBytes(bytes));
        return;
    }
#endif
    (void)bytes;
    (void)held;
    ::operator delete(data, std::align_val_t(kPlaneAlignment));
}

} // namespace

void* allocatePlaneBytes(std::size_t bytes, bool* zeroed) { return allocate(bytes, zeroed, false); }
void releasePlaneBytes(void* data, std::size_t bytes) { release(data, bytes, false); }

void* allocateHeldPlaneBytes(std::size_t bytes) { return allocate(bytes, nullptr, true); }
void releaseHeldPlaneBytes(void* data, std::size_t bytes) { release(data, bytes, true); }

void zeroFill(std::initializer_list<Span> spans)
{
    // Pieces of 1 MiB, so that every worker gets a share even of one plane.
    constexpr std::size_t kPiece = std::size_t(1) << 20;
    std::vector<Span> pieces;
    for (const Span& s : spans)
        for (std::size_t off = 0; s.data && !s.zeroed && off < s.bytes; off += kPiece)
            pieces.push_back({static_cast<char*>(s.data) + off, std::min(kPiece, s.bytes - off)});
    parallelRows(0, int(pieces.size()), [&](unsigned a, unsigned b) {
        for (unsigned i = a; i < b; ++i)
            std::memset(pieces[i].data, 0, pieces[i].bytes);
    });
}

void fillValue(float* plane, std::size_t count, float value)
{
    constexpr std::size_t kPiece = std::size_t(1) << 18;
    const int pieces = int((count + kPiece - 1) / kPiece);
    parallelRows(0, pieces, [&](unsigned a, unsigned b) {
        std::fill(plane + a * kPiece, plane + std::min(count, b * kPiece), value);
    });
}

} // namespace Norvo::Detail
