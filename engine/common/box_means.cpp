#include "engine/common/box_means.h"

#include <utility>

namespace Norvo::Detail {

namespace {

// Blocks a thread released, kept for its next call.
struct ScratchCache {
    static constexpr std::size_t kMaxBlocks = 8;
    static constexpr std::size_t kMaxFloats = std::size_t(8) << 20; // 32 MB in all
    std::vector<std::pair<std::size_t, std::unique_ptr<float[]>>> blocks;
    std::size_t floats = 0;
};

thread_local ScratchCache cache;

} // namespace

ScratchBlock::ScratchBlock(std::size_t count) : size_(count)
{
    // The smallest cached block that is large enough.
    auto best = cache.blocks.end();
    for (auto it = cache.blocks.begin(); it != cache.blocks.end(); ++it)
        if (it->first >= count && (best == cache.blocks.end() || it->first < best->first))
            best = it;
    if (best != cache.blocks.end()) {
        size_ = best->first;
        data_ = std::move(best->second);
        cache.floats -= size_;
        cache.blocks.erase(best);
    } else {
        data_.reset(new float[count]);
    }
}

ScratchBlock::~ScratchBlock()
{
    if (!data_)
        return;
    if (cache.blocks.size() < ScratchCache::kMaxBlocks
        && cache.floats + size_ <= ScratchCache::kMaxFloats) {
        cache.floats += size_;
        cache.blocks.emplace_back(size_, std::move(data_));
    }
}

} // namespace Norvo::Detail
