#include "engine/common/box_means.h"

#include "engine/common/planes.h"

#include <new>
#include <utility>

namespace Norvo::Detail {

namespace {

// Blocks from this size on are whole 2 MiB pieces of plane memory (in large
// pages): a thread's first blocks paid a page fault per 4 KiB, several
// milliseconds of a process's first frame.
constexpr std::size_t kPlaneMemoryFrom = std::size_t(256) << 10;
constexpr std::size_t kLargePiece = std::size_t(2) << 20;

// The size a block of `bytes` bytes is given.
std::size_t blockBytes(std::size_t bytes)
{
    return bytes < kPlaneMemoryFrom ? bytes : (bytes + kLargePiece - 1) / kLargePiece * kLargePiece;
}

static_assert(kPlaneAlignment >= ScratchBlock::kAlignment);

void* allocate(std::size_t bytes)
{
    if (bytes >= kPlaneMemoryFrom)
        return allocateHeldPlaneBytes(bytes);
    return ::operator new(bytes, std::align_val_t(ScratchBlock::kAlignment));
}

void release(void* p, std::size_t bytes)
{
    if (bytes >= kPlaneMemoryFrom)
        releaseHeldPlaneBytes(p, bytes);
    else
        ::operator delete(p, std::align_val_t(ScratchBlock::kAlignment));
}

// Blocks a thread released, kept for its next call.
struct ScratchCache {
    static constexpr std::size_t kMaxBlocks = 8;
    static constexpr std::size_t kMaxBytes = std::size_t(32) << 20;
    std::vector<std::pair<std::size_t, void*>> blocks;
    std::size_t bytes = 0;
    ScratchCache() { blocks.reserve(kMaxBlocks); } // releasing never allocates
    ~ScratchCache()
    {
        for (auto& b : blocks)
            release(b.second, b.first);
    }
};

thread_local ScratchCache cache;

} // namespace

ScratchBlock::ScratchBlock(std::size_t bytes) : data_(nullptr), size_(bytes)
{
    // The smallest cached block that is large enough.
    auto best = cache.blocks.end();
    for (auto it = cache.blocks.begin(); it != cache.blocks.end(); ++it)
        if (it->first >= bytes && (best == cache.blocks.end() || it->first < best->first))
            best = it;
    if (best != cache.blocks.end()) {
        size_ = best->first;
        data_ = best->second;
        cache.bytes -= size_;
        cache.blocks.erase(best);
    } else {
        size_ = blockBytes(bytes);
        data_ = allocate(size_);
    }
}

ScratchBlock::~ScratchBlock()
{
    if (!data_)
        return;
    if (cache.blocks.size() < ScratchCache::kMaxBlocks
        && cache.bytes + size_ <= ScratchCache::kMaxBytes) {
        cache.bytes += size_;
        cache.blocks.emplace_back(size_, data_);
    } else {
        release(data_, size_);
    }
}

} // namespace Norvo::Detail
