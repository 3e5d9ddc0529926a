// The spline ground query with its retries on the test course: a point
// found at the first try, and one just off the road's left edge that only
// the retry nudged 0.001 along x finds. The counter "share_8_cars_x5_60hz"
// is the fraction of a 60 Hz frame that eight cars' queries take, five a car
// (the body and four wheels): 40 t / 16.67 ms.
#include <benchmark/benchmark.h>

#include "tests/support/course_builder.h"
#include "vehicle/course_surface.h"

namespace {

using namespace velora::driving;

void spline_query(benchmark::State& state, float x, float z) {
    velora::test_support::CourseWorldFixture course;
    course.admit(0, velora::test_support::flat_and_sloped_lane());
    const CourseWorldTables tables = course.tables();
    EasyLctPredictionState prediction;
    CourseWorldQuery query{tables, course.stack, prediction};
    std::uint32_t polygon = 0, run = 0, mask = 0;
    CourseProbe probe{x, 0.0f, z};
    get_y_position_spl_chk(query, probe, &polygon, &run, &mask);
    if (mask & 1) {
        state.SkipWithError("the point has no ground");
        return;
    }
    for (auto _ : state) {
        CourseProbe p{x, 0.0f, z};
        benchmark::DoNotOptimize(get_y_position_spl_chk(query, p, &polygon, &run, &mask));
        benchmark::DoNotOptimize(p);
    }
    state.counters["share_8_cars_x5_60hz"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 0.0166667 / 40.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Over the middle of the sloped runs: neighbours on every side.
void BM_CourseSplineQueryFirstTry(benchmark::State& state) { spline_query(state, 0.5f, -14.0f); }
BENCHMARK(BM_CourseSplineQueryFirstTry);

// 0.0005 left of the road: the first query finds nothing, the second does.
void BM_CourseSplineQueryRetry(benchmark::State& state) { spline_query(state, -6.0005f, -14.0f); }
BENCHMARK(BM_CourseSplineQueryRetry);

}  // namespace
