/*
 * Tests that Norvo::Detail::dealtRows splits a half-open row range into bands handed to a callback
 * and passes a callback's exception on to the caller. dealtBands collects the bands, and the test
 * checks their count, order, coverage and evenness. When threadCap is 1, one band is expected;
 * otherwise, min(rows, 4 * threads) bands.
 */
#include "engine/common/parallel.h"
#include "kernel/jobs_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

using Band = std::pair<unsigned, unsigned>;

std::vector<Band> dealtBands(int begin, int end)
{
    // The lambda takes this lock because band callbacks may append from more than one thread at
    // once.
    std::mutex m;
    std::vector<Band> bands;
    Norvo::Detail::dealtRows(begin, end, [&](unsigned b, unsigned e) {
        std::lock_guard<std::mutex> lock(m);
        bands.emplace_back(b, e);
    });
    // Bands arrive in no fixed order; sorting by start lets the test walk them as consecutive
    // tiles.
    std::sort(bands.begin(), bands.end());
    return bands;
}

// The bands tile the range in order, none empty, and differ in length by
// one row at most; a range of fewer rows than bands gets a band a row.
TEST(DealtRows, BandsCoverTheRangeOnceAndEvenly)
{
    const int threads = Norvo::threadCap();
    // With 2 threads, [0, 7) expects 7 one-row bands, and [0, 9) expects 8 bands of one or two
    // rows.
    const std::pair<int, int> ranges[] = {{0, 1080}, {0, 1}, {0, 3}, {7, 40}, {0, 4 * threads - 1},
                                          {0, 4 * threads + 1}, {3, 2161}};
    for (const auto& [begin, end] : ranges) {
        SCOPED_TRACE(testing::Message() << "[" << begin << ", " << end << ") on " << threads << " threads");
        const std::vector<Band> bands = dealtBands(begin, end);
        const int rows = end - begin;
        ASSERT_EQ(int(bands.size()), threads == 1 ? 1 : std::min(rows, 4 * threads));
        // shortest starts at rows because no band can be longer.
        unsigned at = unsigned(begin), shortest = unsigned(rows), longest = 0;
        for (const Band& b : bands) {
            EXPECT_EQ(b.first, at);
            EXPECT_LT(b.first, b.second);
            shortest = std::min(shortest, b.second - b.first);
            longest = std::max(longest, b.second - b.first);
            at = b.second;
        }
        EXPECT_EQ(at, unsigned(end));
        EXPECT_LE(longest - shortest, 1u);
    }
    // An empty range and a reversed range call the callback for no band.
    EXPECT_TRUE(dealtBands(5, 5).empty());
    EXPECT_TRUE(dealtBands(9, 2).empty());
}

TEST(DealtRows, PassesOnAnException)
{
    // The band starting at row 0 throws.
    EXPECT_THROW(Norvo::Detail::dealtRows(0, 1000, [](unsigned b, unsigned) {
                     if (b == 0)
                         throw std::runtime_error("band");
                 }),
                 std::runtime_error);
}

} // namespace
