#include "engine/common/noise_table.h"

#include <algorithm>
#include <cstring>

namespace Norvo {

NoiseTable::NoiseTable(std::uint64_t reservedValues)
    : device_("/dev/urandom"), engine_(device_()), distribution_(0.0f, 2.0f)
{
    capacity_ = std::max<std::uint64_t>(reservedValues, 1);
    blocks_.emplace_back(new float[capacity_]);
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
    if (count > capacity_) {
        // Readers may still hold the current block: copy into a larger one
        // and keep the old one alive until the table goes.
        const std::uint64_t capacity = std::max(count, capacity_ * 2);
        std::unique_ptr<float[]> block(new float[capacity]);
        std::memcpy(block.get(), values, size * sizeof(float));
        values = block.get();
        blocks_.push_back(std::move(block));
        capacity_ = capacity;
    }
    for (std::uint64_t i = size; i < count; ++i)
        values[i] = distribution_(engine_);
    // The block first, then the size: a reader that sees the new size also
    // sees a block that holds that many values.
    data_.store(values, std::memory_order_release);
    size_.store(count, std::memory_order_release);
}

void NoiseTable::seedForTesting(std::uint32_t seed)
{
    std::lock_guard<std::mutex> lock(mutex_);
    engine_.seed(seed);
    distribution_.reset();
    size_.store(0, std::memory_order_release);
}

} // namespace Norvo
