#include "engine/common/box_means.h"

#include <new>
#include <utility>

namespace Norvo::Detail {

namespace {

void* allocate(std::size_t bytes)
{
    return ::operator new(bytes, std::align_val_t(ScratchBlock::kAlignment));
}

void release(void* p)
{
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
            release(b.second);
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
        data_ = allocate(bytes);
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
        release(data_);
    }
}

} // namespace Norvo::Detail
