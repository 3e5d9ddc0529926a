// The course contexts every driving pass reads, all over the course
// fixture's one matrix stack: one lane admitted as course 0, every course
// end on one header, and no stage descriptors beyond the fallback.
#pragma once

#include "tests/support/course_builder.h"
#include "vehicle/course_surface.h"
#include "vehicle/display_matrix.h"
#include "vehicle/road_info.h"
#include "vehicle/stage_routes.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velora::test_vehicle {

struct Buffer {
    std::vector<std::uint8_t> bytes;
    explicit Buffer(std::size_t n) : bytes(n, 0) {}
    driving::Bytes view() { return driving::Bytes(bytes.data(), bytes.size()); }
};

struct CourseContexts {
    test_support::CourseWorldFixture f;
    driving::CourseWorldTables tables;
    driving::EasyLctPredictionState prediction;
    driving::CourseWorldQuery query{tables, f.stack, prediction};
    driving::PcRoadInfoContext road{&tables, &f.stack, 0.0f, 0.0f};
    driving::PcDispMatrixContext display{&f.stack, 1.0f, 0};
    Buffer header{16}, keys{2}, cache{8}, fallback{4};
    std::array<driving::PcCourseEndView, 4> ends;
    driving::PcStageViews stages;
    Buffer words{56}, links{52}, records{872};
    driving::PcRouteContext route{words.view(), links.view(), records.view(), 0, 0, 0, {0, 0, 0}};
    driving::PcCourseAdvanceContext advance;

    // Admits `lane` as course 0; every end's header holds one key, `first_key`.
    void admit(const test_support::CourseLanePlan& lane, std::uint8_t first_key) {
        f.admit(0, lane);
        tables = f.tables();
        header.view().puti(12, 1);
        keys.view().data[0] = first_key;
        for (driving::PcCourseEndView& e : ends) e = driving::PcCourseEndView{header.view(), true, keys.view()};
        stages.default_descriptor = fallback.view();
        advance = driving::PcCourseAdvanceContext{&ends, &stages, cache.view(), &route, 0, 0, 0};
    }
};

}  // namespace velora::test_vehicle
