#include "engine/common/planes.h"

#include "engine/common/parallel.h"

#include <algorithm>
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

// Released mappings, the last released at the back, at most
// kKeptPlaneBytes of them.
class KeptMappings {
public:
    // A kept mapping of `mapped` bytes, the last released first; null when
    // none is kept.
    void* take(std::size_t mapped)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (std::size_t i = kept_.size(); i-- > 0;)
            if (kept_[i].bytes == mapped) {
                void* data = kept_[i].data;
                kept_.erase(kept_.begin() + std::ptrdiff_t(i));
                bytes_ -= mapped;
                return data;
            }
        return nullptr;
    }

    // Keeps the mapping, and unmaps those released first while more than
    // kKeptPlaneBytes or kMaxKept mappings are kept.
    void keep(void* data, std::size_t mapped)
    {
        Mapping dropped[kMaxKept + 1];
        std::size_t n = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (kept_.size() == kMaxKept) {
                dropped[n++] = kept_.front();
                bytes_ -= kept_.front().bytes;
                kept_.erase(kept_.begin());
            }
            kept_.push_back({data, mapped}); // within the reserved room
            bytes_ += mapped;
            while (bytes_ > kKeptPlaneBytes) {
                dropped[n++] = kept_.front();
                bytes_ -= kept_.front().bytes;
                kept_.erase(kept_.begin());
            }
        }
        for (std::size_t i = 0; i < n; ++i)
            munmap(dropped[i].data, dropped[i].bytes);
    }

    KeptMappings() { kept_.reserve(kMaxKept); } // keeping never allocates

private:
    static constexpr std::size_t kMaxKept = 64;
    struct Mapping {
        void* data = nullptr;
        std::size_t bytes = 0;
    };
    std::mutex mutex_;
    std::vector<Mapping> kept_;
    std::size_t bytes_ = 0;
};

// Never destroyed: planes may be released while the process exits.
KeptMappings& keptMappings()
{
    static KeptMappings* const kept = new KeptMappings;
    return *kept;
}
#endif

} // namespace

void* allocatePlaneBytes(std::size_t bytes, bool* zeroed)
{
    if (zeroed)
        *zeroed = false;
#ifdef LINECAST_MAPPED_PLANES
    // (Under AddressSanitizer every plane comes from the heap, so that
    // overruns are caught.)
    if (bytes >= kLargePage) {
        const std::size_t mapped = mappedBytes(bytes);
        if (void* kept = keptMappings().take(mapped))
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
    return ::operator new(bytes, std::align_val_t(kPlaneAlignment));
}

void releasePlaneBytes(void* data, std::size_t bytes)
{
    if (!data)
        return;
#ifdef LINECAST_MAPPED_PLANES
    if (bytes >= kLargePage) {
        keptMappings().keep(data, mappedBytes(bytes));
        return;
    }
#endif
    (void)bytes;
    ::operator delete(data, std::align_val_t(kPlaneAlignment));
}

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
