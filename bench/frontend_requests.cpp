// The requests screen's display, once per frame: every stage graded, the
// four category rows of the stage under the cursor, and either the map's
// description in the text widget or the three request captions of a
// category read from the course's category file.
#include <benchmark/benchmark.h>

#include <memory>

#include "frontend/frontend_requests.h"
#include "tests/frontend/request_fixture.h"

namespace {

using namespace velora::platform;
using velora::request_fixture::Requests;
using velora::request_fixture::Screen;

std::unique_ptr<Screen> graded_screen(bool category_mode) {
    auto s = std::make_unique<Screen>();
    for (std::uint32_t i = 0; i < 15; ++i) {
        s->put(request_guest::kStageCounts + 4 * i, 4);
        for (std::uint32_t k = 0; k < 4; ++k) s->grade(30 + i, k, (i + k) % 7);
    }
    s->position(5);  // stage 4, course 34
    Requests requests;
    requests[2] = {{16, 3}, {5, 2}, {11, 1}};
    s->files[34] = velora::request_fixture::request_file(requests);
    frontend_requests_init_4ea330(s->state, s->s);
    if (category_mode) {
        s->state.object[request_screen::kMode] = 1;
        s->state.object[request_screen::kCursor] = 2;
    }
    return s;
}

void display_frames(benchmark::State& state, bool category_mode) {
    auto s = graded_screen(category_mode);
    for (auto _ : state) {
        s->glyphs.clear();
        if (!frontend_requests_display_4ea610(s->state, s->s)) {
            state.SkipWithError("the display refused");
            break;
        }
        benchmark::DoNotOptimize(s->glyphs.data());
    }
}

void BM_RequestsDisplayMap(benchmark::State& state) { display_frames(state, false); }
void BM_RequestsDisplayCategory(benchmark::State& state) { display_frames(state, true); }
BENCHMARK(BM_RequestsDisplayMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RequestsDisplayCategory)->Unit(benchmark::kMicrosecond);

}  // namespace
