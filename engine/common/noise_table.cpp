#include "engine/common/noise_table.h"

#include "engine/common/parallel.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace Norvo {

namespace {

std::uint64_t wholeBlocks(std::uint64_t values)
{
    return (values + NoiseTable::kBlockValues - 1) / NoiseTable::kBlockValues * NoiseTable::kBlockValues;
}

// The Mersenne twister of std::mt19937 on 32-bit state words. std::mt19937
// keeps its state in 64-bit words on this platform and draws about a third
// slower; the parameters, the seeding and hence every value drawn are the
// same.
using Twister32 = std::mersenne_twister_engine<std::uint32_t, 32, 624, 397, 31, 0x9908b0dfu, 11, 0xffffffffu, 7,
                                               0x9d2c5680u, 15, 0xefc60000u, 18, 1812433253u>;

} // namespace

NoiseTable::NoiseTable(std::uint64_t reservedValues) : seed_(std::random_device("/dev/urandom")())
{
    capacity_ = wholeBlocks(std::max<std::uint64_t>(reservedValues, 1));
    blocks_.push_back(Detail::newPlane<float>(capacity_));
    data_.store(blocks_.back().get(), std::memory_order_release);
}

NoiseTable::~NoiseTable() = default;

NoiseTable& NoiseTable::instance()
{
    static NoiseTable table;
    return table;
}

const float* NoiseTable::ensure(std::uint64_t count)
{
    if (size_.load(std::memory_order_acquire) < count) {
        std::lock_guard<std::mutex> lock(mutex_);
        grow(count);
    }
    return data_.load(std::memory_order_acquire);
}

void NoiseTable::grow(std::uint64_t count)
{
    const std::uint64_t size = size_.load(std::memory_order_relaxed);
    if (size >= count)
        return;
    float* values = blocks_.back().get();
    const std::uint64_t drawTo = std::max(drawn_, wholeBlocks(count));
    if (drawTo > capacity_) {
        // Readers may still hold the current block: copy into a larger one
        // and keep the old one alive until the table goes.
        const std::uint64_t capacity = std::max(drawTo, capacity_ * 2);
        Detail::Plane<float> block = Detail::newPlane<float>(capacity);
        std::memcpy(block.get(), values, drawn_ * sizeof(float));
        values = block.get();
        blocks_.push_back(std::move(block));
        capacity_ = capacity;
    }
    drawBlocks(values, drawn_ / kBlockValues, drawTo / kBlockValues);
    drawn_ = drawTo;
    // The block first, then the size: a reader that sees the new size also
    // sees a block that holds that many values.
    data_.store(values, std::memory_order_release);
    size_.store(count, std::memory_order_release);
}

void NoiseTable::drawBlocks(float* values, std::uint64_t first, std::uint64_t end) const
{
    Detail::parallelRows(0, int(end - first), [&](unsigned a, unsigned b) {
        for (std::uint64_t block = first + a; block < first + b; ++block) {
            std::seed_seq seeds{seed_, std::uint32_t(block), std::uint32_t(block >> 32)};
            Twister32 engine(seeds);
            std::normal_distribution<float> distribution(0.0f, 2.0f);
            float* out = values + block * kBlockValues;
            for (std::uint64_t i = 0; i < kBlockValues; ++i)
                out[i] = distribution(engine);
        }
    });
}

void NoiseTable::seedForTesting(std::uint32_t seed)
{
    std::lock_guard<std::mutex> lock(mutex_);
    seed_ = seed;
    drawn_ = 0;
    size_.store(0, std::memory_order_release);
}

} // namespace Norvo
