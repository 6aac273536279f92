// Throughput of the image primitives on frame-sized planes, in megapixels of
// the source per second (counter "MP/s"):
//
//   imaging_bench --threads=1 --benchmark_counters_tabular=true
//   imaging_bench --threads=8 --benchmark_counters_tabular=true
//
// On a shared machine add --benchmark_repetitions=10
// --benchmark_report_aggregates_only=true and compare the times of the
// "_median" (or "_min") rows; their MP/s are aggregated separately.
//
// --threads fixes the pool's thread cap for the whole run (default: the
// machine's). "Copy" is the floor the guided filters are measured against:
// one multi-threaded copy of a float plane into another.

#include "engine/common/guided_filter.h"
#include "engine/common/rescale.h"
#include "engine/common/transcate.h"
#include "kernel/jobs_pool.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Norvo::JobsPool;

struct Size {
    int width, height;
};
constexpr Size kSizes[] = {{1920, 1080}, {3840, 2160}};

std::vector<float> noisePlane(std::size_t count, float lo, float hi)
{
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> dist(lo, hi);
    std::vector<float> v(count);
    for (float& x : v)
        x = dist(rng);
    return v;
}

void setRate(benchmark::State& state, const Size& s)
{
    state.counters["MP/s"] = benchmark::Counter(double(s.width) * s.height * 1e-6,
                                                benchmark::Counter::kIsIterationInvariantRate);
    state.counters["threads"] = Norvo::threadCap();
}

// Copies a plane into another on the pool, a band of rows per thread.
void parallelCopy(const std::vector<float>& from, std::vector<float>& to, const Size& s)
{
    const std::size_t w = std::size_t(s.width);
    JobsPool::parallelFor(
        0, unsigned(s.height),
        [&](unsigned y0, unsigned y1) {
            std::memcpy(to.data() + y0 * w, from.data() + y0 * w, (y1 - y0) * w * sizeof(float));
        },
        1, unsigned(Norvo::threadCap()));
}

void Copy(benchmark::State& state)
{
    const Size s = kSizes[state.range(0)];
    const std::vector<float> in = noisePlane(std::size_t(s.width) * s.height, 0.0f, 255.0f);
    std::vector<float> out(in.size());
    for (auto _ : state) {
        parallelCopy(in, out, s);
        benchmark::DoNotOptimize(out.data());
    }
    setRate(state, s);
}

void GuidedMono(benchmark::State& state)
{
    const Size s = kSizes[state.range(0)];
    const std::size_t n = std::size_t(s.width) * s.height;
    const std::vector<float> source = noisePlane(n, 0.0f, 255.0f);
    std::vector<float> in(n), out(n), s1(n), s2(n), s3(n);
    for (auto _ : state) {
        // The filter leaves its input divided by 255: fill it again, on the
        // pool as the engines fill their planes.
        state.PauseTiming();
        parallelCopy(source, in, s);
        state.ResumeTiming();
        Norvo::FastSmartBluringMono(s.width, s.height, 20, 0.05f, in.data(), out.data(),
                                    s1.data(), s2.data(), s3.data());
        benchmark::DoNotOptimize(out.data());
    }
    setRate(state, s);
}

void GuidedColour(benchmark::State& state)
{
    const Size s = kSizes[state.range(0)];
    const std::size_t n = std::size_t(s.width) * s.height;
    const std::vector<float> in = noisePlane(3 * n, 0.0f, 1.0f);
    std::vector<float> out(3 * n), guide(3 * n), s1(n), s2(n), s3(n), s4(n);
    for (auto _ : state) {
        Norvo::FastSmartBluring(s.width, s.height, 20, 0.05f, in.data(), out.data(),
                                guide.data(), s1.data(), s2.data(), s3.data(), s4.data());
        benchmark::DoNotOptimize(out.data());
    }
    setRate(state, s);
}

void Transcate(benchmark::State& state)
{
    const Size s = kSizes[state.range(0)];
    const std::size_t n = std::size_t(s.width) * s.height;
    std::vector<std::uint8_t> frame(4 * n);
    std::mt19937 rng(2);
    for (auto& b : frame)
        b = std::uint8_t(rng() % 48 + 100); // close colours: most neighbours take part
    std::vector<float> out(3 * n);
    std::vector<std::int32_t> scratch(3 * n);
    for (auto _ : state) {
        Norvo::FilterTranscate(5, 30, s.width, s.height, 1.0f, frame.data(), 4 * s.width,
                               out.data(), scratch.data());
        benchmark::DoNotOptimize(out.data());
    }
    setRate(state, s);
}

// Each rescaler path from a frame of three channels: the target size picks
// the path.
enum Path { Bicubic, Boxed, Summing, SummingThenBicubic };

void Rescale(benchmark::State& state)
{
    const Size s = kSizes[state.range(0)];
    const Path path = Path(state.range(1));
    Size d{};
    switch (path) {
    case Bicubic: d = {s.width * 3 / 4, s.height * 3 / 4}; break;           // gentle reduction
    case Boxed: d = {s.width / 2, s.height / 2}; break;                      // whole factor 2
    case Summing: d = {s.width * 2 / 5, s.height * 2 / 5}; break;            // factor 2.5
    case SummingThenBicubic: d = {s.width / 3, s.height * 5 / 4}; break;     // height grows
    }
    const std::vector<float> in = noisePlane(3 * std::size_t(s.width) * s.height, 0.0f, 1.0f);
    std::vector<float> out(3 * std::size_t(d.width) * d.height);
    for (auto _ : state) {
        Norvo::DataStorage::rescaleBicubic<float, 3>(out.data(), d.width, d.height, in.data(),
                                                     s.width, s.height, nullptr, false, -1);
        benchmark::DoNotOptimize(out.data());
    }
    setRate(state, s);
}

// The fastest of the repetitions is the least disturbed by other work on
// the machine.
double fastest(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}

void timed(benchmark::internal::Benchmark* b)
{
    b->UseRealTime()->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->ArgName("size")->DenseRange(0, 1);
    timed(b);
}

BENCHMARK(Copy)->Apply(sizes);
BENCHMARK(GuidedMono)->Apply(sizes);
BENCHMARK(GuidedColour)->Apply(sizes);
BENCHMARK(Transcate)->Apply(sizes);
BENCHMARK(Rescale)
    ->ArgNames({"size", "path"})
    ->ArgsProduct({{0, 1}, {Bicubic, Boxed, Summing, SummingThenBicubic}})
    ->Apply(timed);

} // namespace

int main(int argc, char** argv)
{
    // Our own option first: the pool's size is fixed when it is created.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--threads=", 0) == 0) {
            JobsPool::setThreadCap(std::atoi(arg.c_str() + 10));
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            break;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
