#include "engine/common/noise_table.h"

#include "engine/common/parallel.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <system_error>
#include <thread>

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

// Blocks first .. end-1 of `values`, drawn by whoever claims them first:
// the thread of prepare, or the pool's threads once ensure needs them.
struct NoiseTable::Ahead {
    float* values;
    std::uint64_t end;
    std::atomic<std::uint64_t> next; // the first block not claimed
    std::atomic<bool> finished{false}; // the thread has drawn its last block
    std::thread thread;

    Ahead(float* v, std::uint64_t first, std::uint64_t e) : values(v), end(e), next(first) {}

    // Draws blocks of `table` until none is left to claim.
    void claim(const NoiseTable& table)
    {
        for (std::uint64_t block; (block = next.fetch_add(1, std::memory_order_relaxed)) < end;)
            table.drawBlock(values, block);
    }
};

NoiseTable::NoiseTable(std::uint64_t reservedValues) : seed_(std::random_device("/dev/urandom")())
{
    capacity_ = wholeBlocks(std::max<std::uint64_t>(reservedValues, 1));
    blocks_.push_back(Detail::newPlane<float>(capacity_));
    data_.store(blocks_.back().get(), std::memory_order_release);
}

NoiseTable::~NoiseTable()
{
    std::lock_guard<std::mutex> lock(mutex_);
    finishAhead(false);
}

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

void NoiseTable::prepare(std::uint64_t count)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (size_.load(std::memory_order_relaxed) >= count)
        return;
    if (ahead_) {
        if (!ahead_->finished.load(std::memory_order_acquire))
            return; // being drawn
        finishAhead(false);
    }
    const std::uint64_t drawTo = std::max(drawn_, wholeBlocks(count));
    if (drawTo == drawn_ || drawTo > capacity_)
        return;
    ahead_ = std::make_unique<Ahead>(blocks_.back().get(), drawn_ / kBlockValues, drawTo / kBlockValues);
    Ahead* const ahead = ahead_.get();
    try {
        // At the ordinary priority: a thread that runs only when nothing
        // else wants the processor could hold a block half drawn for long
        // on a busy machine, and ensure waits for that block.
        ahead->thread = std::thread([this, ahead] {
            ahead->claim(*this);
            ahead->finished.store(true, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        ahead_.reset(); // no thread to spare: ensure draws them all
    }
}

void NoiseTable::finishAhead(bool help)
{
    if (!ahead_)
        return;
    Ahead& ahead = *ahead_;
    // Every block is drawn once the thread is joined when every block was
    // claimed; blocks left unclaimed stay undrawn.
    bool whole = true;
    if (help)
        Detail::onAllThreads([&] { ahead.claim(*this); });
    else
        whole = ahead.next.exchange(ahead.end, std::memory_order_relaxed) >= ahead.end;
    ahead.thread.join();
    if (whole)
        drawn_ = std::max(drawn_, ahead.end * kBlockValues);
    ahead_.reset();
}

void NoiseTable::grow(std::uint64_t count)
{
    finishAhead(true);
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
        for (std::uint64_t block = first + a; block < first + b; ++block)
            drawBlock(values, block);
    });
}

void NoiseTable::drawBlock(float* values, std::uint64_t block) const
{
    std::seed_seq seeds{seed_, std::uint32_t(block), std::uint32_t(block >> 32)};
    Twister32 engine(seeds);
    std::normal_distribution<float> distribution(0.0f, 2.0f);
    float* out = values + block * kBlockValues;
    for (std::uint64_t i = 0; i < kBlockValues; ++i)
        out[i] = distribution(engine);
}

void NoiseTable::seedForTesting(std::uint32_t seed)
{
    std::lock_guard<std::mutex> lock(mutex_);
    finishAhead(false);
    seed_ = seed;
    drawn_ = 0;
    size_.store(0, std::memory_order_release);
}

} // namespace Norvo
