#include "engine/common/planes.h"

#include "engine/common/parallel.h"

#include <algorithm>
#include <cstring>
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
#endif

} // namespace

void* allocatePlaneBytes(std::size_t bytes)
{
#ifdef LINECAST_MAPPED_PLANES
    // (Under AddressSanitizer every plane comes from the heap, so that
    // overruns are caught.)
    if (bytes >= kLargePage) {
        void* p = mmap(nullptr, mappedBytes(bytes), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        madvise(p, mappedBytes(bytes), MADV_HUGEPAGE);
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
        munmap(data, mappedBytes(bytes));
        return;
    }
#endif
    (void)bytes;
    ::operator delete(data, std::align_val_t(kPlaneAlignment));
}

bool planeStartsZeroed(std::size_t bytes)
{
#ifdef LINECAST_MAPPED_PLANES
    return bytes >= kLargePage; // a fresh mapping reads as zero
#else
    (void)bytes;
    return false;
#endif
}

void zeroFill(std::initializer_list<Span> spans)
{
    // Pieces of 1 MiB, so that every worker gets a share even of one plane.
    constexpr std::size_t kPiece = std::size_t(1) << 20;
    std::vector<Span> pieces;
    for (const Span& s : spans)
        for (std::size_t off = 0; s.data && !planeStartsZeroed(s.bytes) && off < s.bytes; off += kPiece)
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
