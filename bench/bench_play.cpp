// Active play: a frame of the arena fight (the autopilot against four enemies: walking,
// kicks, takes, throws, shots, hits, deaths, pick-ups) and its heap allocations after a
// warm-up. `bench_play --trace-allocations` plays the warm-up and then a minute, and prints
// the call stack of every allocation in the minute instead of benchmarking.
#include "bench/CountingAllocator.h"
#include "tests/perf/ActivePlay.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Half a minute of play first: the pools (bullets, particles, scheduled calls, Box2D's
// blocks) fill on the first shots and hits.
constexpr int kWarmUpFrames = 1800;

void BM_ActivePlayFrame(benchmark::State& state) {
    perf::ActivePlay play(1);
    if (!play.ready()) {
        state.SkipWithError("the arena or its fighters could not be loaded");
        return;
    }
    for (int i = 0; i < kWarmUpFrames; ++i)
        play.frame();
    const perf::PlayCounts start = play.counts();
    const std::uint64_t before = bench::allocationCount() - play.spawnAllocations();
    for (auto _ : state)
        play.frame();
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocations"] =
        static_cast<double>(bench::allocationCount() - play.spawnAllocations() - before) / frames;
    const perf::PlayCounts& end = play.counts();
    const double perMinute = perf::ActivePlay::kFramesPerMinute / frames;
    state.counters["kicks_per_min"] = static_cast<double>(end.kicks - start.kicks) * perMinute;
    state.counters["shots_per_min"] = static_cast<double>(end.shots - start.shots) * perMinute;
    state.counters["hits_per_min"] = static_cast<double>(end.hits - start.hits) * perMinute;
}

int traceMinute(std::uint64_t seed) {
    perf::ActivePlay play(seed);
    if (!play.ready()) {
        std::fprintf(stderr, "the arena or its fighters could not be loaded\n");
        return 1;
    }
    for (int i = 0; i < kWarmUpFrames; ++i)
        play.frame();
    const perf::PlayCounts start = play.counts();
    const std::uint64_t before = bench::allocationCount() - play.spawnAllocations();
    bench::traceAllocations(true);
    for (int i = 0; i < perf::ActivePlay::kFramesPerMinute; ++i)
        play.frame();
    bench::traceAllocations(false);
    const std::uint64_t made = bench::allocationCount() - play.spawnAllocations() - before;
    const perf::PlayCounts& c = play.counts();
    std::printf("a minute of play: %llu allocations; kicks %ld, takes %ld, throws %ld, shots %ld, "
                "hits %ld, deaths %ld, pick-ups %ld\n",
                static_cast<unsigned long long>(made), c.kicks - start.kicks, c.takes - start.takes,
                c.throws - start.throws, c.shots - start.shots, c.hits - start.hits,
                c.deaths - start.deaths, c.pickUps - start.pickUps);
    bench::printAllocationTraces(stdout, 40, 16);
    return 0;
}

} // namespace

BENCHMARK(BM_ActivePlayFrame)->Unit(benchmark::kMicrosecond)->Iterations(3600);

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--trace-allocations") == 0)
            return traceMinute(i + 1 < argc ? std::strtoull(argv[i + 1], nullptr, 10) : 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
