#pragma once
// The process-wide table of normally distributed noise values.

#include "engine/common/planes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Norvo {

// Normally distributed floats (mean 0, standard deviation 2), drawn from a
// random seed once per table and only ever appended to, so every frame of
// one process sees the same noise at the same index. Pixel i of a frame uses
// the values 3i, 3i+1 and 3i+2.
//
// The values come in blocks of kBlockValues, block b drawn from a generator
// of its own seeded with the table's seed and b, so that growth fills its
// blocks on all the pool's threads: the first frame of a process does not
// wait for one thread to draw a whole frame's noise. A block is drawn whole;
// the values are the same however the table grew.
//
// Readers index the values without a lock. The values a reader was promised
// never move and are never freed while the table lives: growth within the
// reserved capacity appends in place, and growth past it copies the values
// into a larger block while the old block stays allocated for late readers.
class NoiseTable {
public:
    // Enough for frames of 37,380,000 pixels.
    static constexpr std::uint64_t kReservedValues = 112140000;
    static constexpr std::uint64_t kBlockValues = std::uint64_t(1) << 16;

    // A table seeded from the system's random device, with room reserved for
    // `reservedValues` values (the address space only; pages are touched as
    // values are drawn). The values live in plane memory, in large pages
    // where the system offers them: the first frame touches a whole frame's
    // noise, and in small pages it paid a fault for every 4 KiB of it.
    explicit NoiseTable(std::uint64_t reservedValues = kReservedValues);
    NoiseTable(const NoiseTable&) = delete;
    NoiseTable& operator=(const NoiseTable&) = delete;
    ~NoiseTable();

    // The table both engines draw from.
    static NoiseTable& instance();

    // Makes the table hold at least `count` values and returns the first
    // one; values 0 .. count-1 stay valid at that address for the life of the
    // table. Safe to call from any thread while others read.
    const float* ensure(std::uint64_t count);

    // Starts drawing the values up to `count` that are not drawn yet on a
    // thread of its own, so that they are drawn, or some of them, by the
    // time ensure(count) asks for them: a frame can have them drawn while its
    // workers wait on one another, and ensure draws only what is left, on
    // all the pool's threads (waiting for at most the block the thread is
    // drawing). Does nothing
    // when they are drawn or being drawn already, or would not fit in the
    // reserved room. Safe to call from any thread while others read.
    void prepare(std::uint64_t count);

    // The values drawn so far and their number, as published to readers.
    const float* data() const { return data_.load(std::memory_order_acquire); }
    std::uint64_t size() const { return size_.load(std::memory_order_acquire); }

    // Test seam: forgets the values and starts again from `seed`, so that
    // runs can be compared value for value. Only while no frame reads the
    // table.
    void seedForTesting(std::uint32_t seed);

private:
    struct Ahead; // blocks drawn ahead by prepare

    void grow(std::uint64_t count);
    void drawBlocks(float* values, std::uint64_t first, std::uint64_t end) const;
    void drawBlock(float* values, std::uint64_t block) const;
    // With mutex_ held: the blocks drawn ahead all drawn, those not begun
    // yet on all the pool's threads (`help`) or not at all; their thread
    // joined.
    void finishAhead(bool help);

    std::mutex mutex_;
    std::uint32_t seed_;
    std::vector<Detail::Plane<float>> blocks_; // the last one is current
    std::uint64_t capacity_ = 0;                   // of the current block, whole blocks
    std::uint64_t drawn_ = 0;                      // values drawn: whole blocks
    std::atomic<const float*> data_{nullptr};
    std::atomic<std::uint64_t> size_{0};
    std::unique_ptr<Ahead> ahead_;
};

} // namespace Norvo
