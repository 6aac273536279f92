// JobsPool costs: the overhead of one parallelFor over 1080 rows whose body
// does nothing, the scaling of a compute-bound per-row loop over a
// 3840x2160 float plane with 1, 2, 4 and 8 chunks, and passes of short
// items run back to back on every thread, each pass waiting for the last
// (the shape of the classic strokes: 64 items a pass taken from a shared
// counter).
//
//   jobs_pool_bench --benchmark_counters_tabular=true

#include "kernel/jobs_pool.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <vector>

namespace {

using Norvo::JobsPool;

void EmptyParallelFor(benchmark::State& state)
{
    const std::function<void(unsigned, unsigned)> body = [](unsigned b, unsigned e) {
        benchmark::DoNotOptimize(b + e);
    };
    JobsPool::parallelFor(0, 1080, body, 1, 0); // the pool exists before timing
    for (auto _ : state)
        JobsPool::parallelFor(0, 1080, body, 1, Norvo::threadCap());
    state.counters["threadCap"] = Norvo::threadCap();
}
BENCHMARK(EmptyParallelFor)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A few dozen flops per pixel for every 8 bytes moved: the loop is bound by
// arithmetic, not by memory bandwidth.
void RowLoop(benchmark::State& state)
{
    constexpr unsigned kWidth = 3840, kHeight = 2160;
    std::vector<float> in(size_t(kWidth) * kHeight), out(in.size());
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = float(i % 1000) / 1000.0f;
    const unsigned threads = static_cast<unsigned>(state.range(0));
    const std::function<void(unsigned, unsigned)> body = [&](unsigned b, unsigned e) {
        for (unsigned y = b; y < e; ++y) {
            const float* src = &in[size_t(y) * kWidth];
            float* dst = &out[size_t(y) * kWidth];
            for (unsigned x = 0; x < kWidth; ++x) {
                float v = src[x];
                for (int k = 0; k < 8; ++k)
                    v = std::sqrt(v * v * 0.75f + 0.25f) * 0.999f + 0.0001f * k;
                dst[x] = v;
            }
        }
    };
    JobsPool::parallelFor(0, kHeight, body, 1, 0);
    for (auto _ : state) {
        JobsPool::parallelFor(0, kHeight, body, 1, threads);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["chunks"] = threads;
}
BENCHMARK(RowLoop)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

// One pass: every pool thread takes items from a shared counter, each item
// busy for `state.range(0)` microseconds. "ideal" is the pass's work spread
// evenly over threadCap threads with no cost of starting or waiting.
void Passes(benchmark::State& state)
{
    constexpr int kItems = 64;
    const auto itemTime = std::chrono::microseconds(state.range(0));
    JobsPool::runOnThreads(0, [] {}); // the pool exists before timing
    for (auto _ : state) {
        std::atomic<int> next{0};
        JobsPool::runOnThreads(0, [&] {
            while (next++ < kItems) {
                const auto until = std::chrono::steady_clock::now() + itemTime;
                while (std::chrono::steady_clock::now() < until) {
                }
            }
        });
    }
    state.counters["ideal_us"] = double(kItems * state.range(0)) / Norvo::threadCap();
}
BENCHMARK(Passes)->Arg(2)->Arg(20)->Arg(200)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
