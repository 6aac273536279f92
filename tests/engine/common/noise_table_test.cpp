// The noise table: seeding, growth, statistics, growth while other threads
// read, and values drawn ahead (run under ThreadSanitizer and
// AddressSanitizer in CI).

#include "engine/common/noise_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

namespace {

using Norvo::NoiseTable;

std::vector<float> values(const float* p, std::uint64_t n) { return {p, p + n}; }

TEST(NoiseTable, SameSeedSameValuesAndGrowthKeepsThePrefix)
{
    NoiseTable a(1000), b(1000);
    a.seedForTesting(42);
    b.seedForTesting(42);
    const std::vector<float> small = values(a.ensure(100), 100);
    // Grown in one step or in two, the values are the same.
    EXPECT_EQ(values(a.ensure(700), 700), values(b.ensure(700), 700));
    EXPECT_EQ(values(a.data(), 100), small);

    b.seedForTesting(43);
    EXPECT_NE(values(b.ensure(100), 100), small);
}

TEST(NoiseTable, ValuesDoNotDependOnHowTheTableGrewAcrossBlocks)
{
    // Blocks are drawn on the pool's threads; steps that end inside a block,
    // on a block's end and past the reserved room give the values of one
    // big step.
    const std::uint64_t block = NoiseTable::kBlockValues;
    const std::uint64_t total = 5 * block + 17;
    NoiseTable stepwise(block), atOnce(total);
    stepwise.seedForTesting(5);
    atOnce.seedForTesting(5);
    for (std::uint64_t count : {std::uint64_t(10), block - 1, block, 2 * block + 3, total})
        stepwise.ensure(count);
    EXPECT_EQ(stepwise.size(), total);
    EXPECT_EQ(values(stepwise.data(), total), values(atOnce.ensure(total), total));
}

TEST(NoiseTable, AskingForNoMoreDrawsNothing)
{
    NoiseTable t(1000);
    t.seedForTesting(1);
    const float* p = t.ensure(500);
    const std::vector<float> before = values(p, 500);
    EXPECT_EQ(t.ensure(500), p);
    EXPECT_EQ(t.ensure(10), p);
    EXPECT_EQ(t.size(), 500u);
    EXPECT_EQ(values(t.data(), 500), before);
}

TEST(NoiseTable, NormalWithMeanZeroAndDeviationTwo)
{
    NoiseTable t(1u << 20);
    t.seedForTesting(7);
    const std::uint64_t n = 1u << 20;
    const float* p = t.ensure(n);
    double sum = 0, squares = 0;
    for (std::uint64_t i = 0; i < n; ++i) {
        sum += p[i];
        squares += double(p[i]) * p[i];
    }
    const double mean = sum / n;
    EXPECT_NEAR(mean, 0.0, 0.01);
    EXPECT_NEAR(std::sqrt(squares / n - mean * mean), 2.0, 0.01);
}

TEST(NoiseTable, GrowingPastTheReservedRoomKeepsOldValuesReadable)
{
    NoiseTable t(256);
    t.seedForTesting(3);
    const float* first = t.ensure(200);
    const std::vector<float> before = values(first, 200);
    const float* grown = t.ensure(10000);
    EXPECT_EQ(values(grown, 200), before);
    // The old block is still there for a reader that holds it.
    EXPECT_EQ(values(first, 200), before);
}

TEST(NoiseTable, ReadersSeeCompleteValuesWhileTheTableGrows)
{
    // Frames of growing size on several threads, the table much smaller than
    // they need: every reader reads all the values it asked for (the
    // sanitizers watch the reads) and they agree with a table grown at once.
    const std::uint64_t biggest = 60000;
    NoiseTable shared(512), reference(biggest);
    shared.seedForTesting(11);
    reference.seedForTesting(11);
    const std::vector<float> expected = values(reference.ensure(biggest), biggest);

    std::vector<std::thread> readers;
    std::vector<int> mismatches(6, 0);
    for (int t = 0; t < 6; ++t)
        readers.emplace_back([&, t] {
            for (std::uint64_t count = 300 + 100 * t; count <= biggest; count = count * 3 / 2) {
                const float* p = shared.ensure(count);
                for (std::uint64_t i = 0; i < count; ++i)
                    mismatches[t] += p[i] != expected[i];
                // A reader that looks at the published table sees as many
                // values as it claims.
                const std::uint64_t size = shared.size();
                const float* q = shared.data();
                mismatches[t] += q[size - 1] != expected[size - 1];
            }
        });
    for (auto& r : readers)
        r.join();
    for (int t = 0; t < 6; ++t)
        EXPECT_EQ(mismatches[t], 0) << "reader " << t;
}

TEST(NoiseTable, ValuesDrawnAheadAreTheValuesDrawnOnDemand)
{
    // prepare draws on a thread of its own while ensure may come at any
    // moment: at once (the pool's threads draw what the thread has not
    // begun), after a second prepare, past what was prepared, for less first,
    // after the seed changed under it, or never (the table goes while it
    // draws). The values readers get are those of a table that
    // never drew ahead.
    const std::uint64_t block = NoiseTable::kBlockValues;
    const std::uint64_t n = 9 * block + 5;
    NoiseTable reference(4 * n);
    reference.seedForTesting(21);
    const std::vector<float> expected = values(reference.ensure(3 * n), 3 * n);
    NoiseTable other(4 * n);
    other.seedForTesting(22);
    const std::vector<float> otherSeed = values(other.ensure(n), n);

    struct Case {
        const char* name;
        void (*steps)(NoiseTable& t, std::uint64_t n);
        std::uint64_t read; // values then compared
        std::uint32_t seed;
    } const cases[] = {
        {"ensure at once", [](NoiseTable& t, std::uint64_t n) { t.prepare(n); t.ensure(n); }, 0, 21},
        {"a second prepare, larger",
         [](NoiseTable& t, std::uint64_t n) {
             t.prepare(n);
             t.prepare(2 * n); // while the first draws, or after it
             t.ensure(2 * n);
         },
         2, 21},
        {"ensure past what was prepared", [](NoiseTable& t, std::uint64_t n) { t.prepare(n / 2); t.ensure(3 * n); },
         3, 21},
        {"a smaller ensure first",
         [](NoiseTable& t, std::uint64_t n) {
             t.prepare(2 * n);
             t.ensure(n / 3);
             t.ensure(2 * n);
         },
         2, 21},
        {"seed changed while drawing ahead",
         [](NoiseTable& t, std::uint64_t n) {
             t.prepare(3 * n);
             t.seedForTesting(22);
             t.ensure(n);
         },
         1, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoiseTable t(4 * n);
        t.seedForTesting(21);
        c.steps(t, n);
        const std::uint64_t read = c.read ? c.read * n : n;
        ASSERT_GE(t.size(), read);
        const std::vector<float>& want = c.seed == 21 ? expected : otherSeed;
        EXPECT_EQ(values(t.data(), std::min<std::uint64_t>(read, want.size())),
                  std::vector<float>(want.begin(), want.begin() + std::ptrdiff_t(std::min<std::uint64_t>(read, want.size()))));
    }
    {
        NoiseTable left(4 * n);
        left.prepare(3 * n); // gone while it draws: its thread is joined
    }
}

TEST(NoiseTable, TheProcessTableIsOne)
{
    NoiseTable& table = NoiseTable::instance();
    EXPECT_EQ(&table, &NoiseTable::instance());
    const float* p = table.ensure(3 * 64);
    EXPECT_GE(table.size(), 3u * 64);
    EXPECT_EQ(table.ensure(3 * 32), p); // a smaller frame shares the values
}

} // namespace
