// JobsPool costs: the overhead of one parallelFor over 1080 rows whose body
// does nothing, and the scaling of a compute-bound per-row loop over a
// 3840x2160 float plane with 1, 2, 4 and 8 chunks.
//
//   jobs_pool_bench --benchmark_counters_tabular=true

#include "kernel/jobs_pool.h"

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK_MAIN();
