// The course world's ground answer on the test course: a point found at the
// first try, and one just off the road's left edge that only the retry
// nudged 0.001 along x finds. The counter "share_8_cars_x5_60hz" is the
// fraction of a 60 Hz frame that eight cars' ground queries take, five a
// car (the body and four wheels): 40 t / 16.67 ms.
#include <benchmark/benchmark.h>

#include "tests/support/course_builder.h"

namespace {

using velora::platform::CourseWorldGroundSample;

void ground_at(benchmark::State& state, float x, float z) {
    velora::test_support::CourseWorldFixture course;
    course.admit(0, velora::test_support::flat_and_sloped_lane());
    CourseWorldGroundSample sample;
    if (!course.world.ground_at(x, z, 1.0f, sample)) {
        state.SkipWithError("the point has no ground");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(course.world.ground_at(x, z, 1.0f, sample));
        benchmark::ClobberMemory();
    }
    state.counters["share_8_cars_x5_60hz"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 0.0166667 / 40.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Over the middle of the sloped runs: the spline with neighbours on all
// sides.
void BM_CourseGroundAtFirstTry(benchmark::State& state) { ground_at(state, 0.5f, -10.0f); }
BENCHMARK(BM_CourseGroundAtFirstTry);

// 0.0005 left of the road: the first query finds nothing, the second does.
void BM_CourseGroundAtRetry(benchmark::State& state) { ground_at(state, -6.0005f, -10.0f); }
BENCHMARK(BM_CourseGroundAtRetry);

}  // namespace
