// A small synthetic course for the surface, ground and contact tests: rows of
// quads ("runs") laid across the road, one course key per run, written as a
// COLI0200 block per lane and admitted into a course world.
//
// Road layout in lane space: a run is a row of `quads` quads of equal width
// side by side along +x, starting at the lane's left x. The road advances
// toward -z, one run after another, so each run's front edge (V0-V1) lies at
// the lower z and coincides with the back edge (V3-V2) of the run after it;
// V0 -> V1 points to the right neighbour. Heights follow each run's rise,
// gained along the road from its back edge to its front edge.
//
// The grid cells and area lists are filled from the quads' outlines, and the
// vertex normals are the normalised sums of the face normals that meet at a
// vertex, so a spline over them matches the geometry.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "bridge/bytes.h"
#include "bridge/pc_matrix_stack.h"
#include "bridge/pc_race_memory.h"
#include "install/course_world.h"
#include "tests/support/pack_writers_world.h"

namespace velora::test_support {

struct CourseRunPlan {
    std::uint8_t kind = 1;        // polygon kind of each quad (1, 20..23 are run kinds)
    int quads = 3;                // across the road
    float length = 4.0f;          // along the road
    float rise = 0.0f;            // height gained over the run, along the road
    std::uint16_t flags = 0;      // polygon flags of each quad
    std::int16_t direction = 0;   // the quads' direction offset
    int key_step = 1;             // key minus the previous run's key (ignored for the first run)
};

struct CourseLanePlan {
    float left_x = -6.0f;         // x of the road's left edge
    float start_z = 0.0f;         // z of the first run's back edge
    float start_y = 0.0f;         // height of the first run's back edge
    float quad_width = 4.0f;
    std::uint16_t first_key = 0;
    std::vector<CourseRunPlan> runs;
    // Polygons written after the keyed runs, outside the key order (the
    // primary count stops before them). Grid and normals cover them too.
    std::vector<ColiPolygon> extra;
};

// Where one run landed in the polygon table.
struct CourseRunPlace {
    std::uint16_t key = 0;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    float back_z = 0, front_z = 0;  // front_z < back_z
    float back_y = 0, front_y = 0;
};

struct BuiltCourseLane {
    ColiPlan plan;
    std::vector<CourseRunPlace> runs;
    std::vector<std::uint8_t> block;  // the COLI0200 block
};

// The course's standard lane: two flat runs at height 0, then three runs
// climbing 1 in 10 (0.4 over each 4-unit run), then a flat run at the top;
// three quads of kind 1 across, 4 units square, keys 0..5.
CourseLanePlan flat_and_sloped_lane();

// Lays out the quads and keys, fills grid, area lists and vertex normals and
// writes the block.
BuiltCourseLane build_course_lane(const CourseLanePlan& layout);

// The cell of a lane-space point, with the grid's own truncation (24-unit
// cells from -3072, clamped to 0..255): column | row << 8.
std::uint32_t course_grid_cell(float x, float z);
// Fills plan.grid and plan.area_lists from the polygons' outlines; identical
// lists share one place. Offset 0 stays the empty list.
void fill_course_grid(ColiPlan& plan);
// Fills every polygon's four vertex normals from the face normals of the
// polygons that share the vertex position (exact coordinate match).
void fill_vertex_normals(ColiPlan& plan);

// A course world with one block per lane and a matrix stack to query it
// with. Group transforms start as the identity.
class CourseWorldFixture {
public:
    CourseWorldFixture();
    // Admits the lane's block; throws std::runtime_error with the reader's
    // message when it is refused. Sets the lane's group transform again.
    const BuiltCourseLane& admit(std::uint32_t lane, const CourseLanePlan& layout);
    void admit_block(std::uint32_t lane, const std::vector<std::uint8_t>& block);
    void set_transform(std::uint32_t group, const std::array<float, 16>& matrix);

    driving::CourseWorldTables tables() const { return world.tables(); }
    const BuiltCourseLane& lane(std::uint32_t i) const { return lanes.at(i); }

    platform::CourseWorldRuntime world;
    std::array<BuiltCourseLane, 4> lanes;
    std::array<std::array<float, 16>, 2> transforms;
    std::vector<std::uint8_t> arena;  // 16 matrix slots, the first the identity
    driving::PcMatrixStack stack;
};

// The course laid into guest memory where the game keeps its lanes' tables:
// each loaded lane's kinds, polygons, normals, header, section numbers, area
// lists and grid copied to `base` + kGuestCourseLaneBytes x lane (the caller
// maps 4 x that), the lane tables (kinds 0x780100, polygons 0x780110,
// normals 0x780120, headers 0x780140, grids 0x7801E8, area lists 0x7801F8,
// sections 0x780228) pointed at them; a lane not loaded gets null pointers.
inline constexpr std::uint32_t kGuestCourseLaneBytes = 0x80000;
void lay_course_in_guest(const driving::CourseWorldTables& tables, platform::PcRaceMemory& memory, std::uint32_t base);

}  // namespace velora::test_support
