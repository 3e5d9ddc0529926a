/*
 * Builds a course lane from a plan, admits it into a course world and can copy the world's tables
 * into guest memory. The runs become polygons first; normals and grid are then derived from the
 * finished polygon list, and the block is written last from all of it. The fixture keeps the built
 * lane beside the world that accepted its block, so tests can compare query results with the
 * source geometry. Bad plans, refused blocks and overfull tables are reported by exceptions.
 */
#include "tests/support/course_builder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>

namespace velora::test_support {

namespace {

int grid_axis(float v) {
    const float sum = v + 3072.0f;
    // The negated test also catches NaN, and it keeps the int cast within range, where it would
    // otherwise be undefined. Such values land in cell 0, even huge positive ones. In range, -6
    // gives 3066 / 24 = 127 and 6 gives 3078 / 24 = 128.
    if (!(sum >= -2147483648.0f && sum < 2147483648.0f)) return 0;
    const int q = static_cast<int>(sum) / 24;
    return std::clamp(q, 0, 255);
}

struct Vertex {
    double x, y, z;
};

Vertex vertex(const ColiPolygon& p, int v) {
    return {p.vertices[3 * v], p.vertices[3 * v + 1], p.vertices[3 * v + 2]};
}

// The face normal, pointing up: the cross product of the diagonals (for a
// triangle, of two edges).
Vertex face_normal(const ColiPolygon& p) {
    // Bit 0 of the attribute marks a triangle, whose fourth vertex is never read here.
    const bool triangle = (p.attribute & 1) != 0;
    const Vertex v0 = vertex(p, 0), v1 = vertex(p, 1), v2 = vertex(p, 2), v3 = vertex(p, triangle ? 0 : 3);
    const Vertex a{v2.x - v0.x, v2.y - v0.y, v2.z - v0.z};
    const Vertex b = triangle ? Vertex{v1.x - v0.x, v1.y - v0.y, v1.z - v0.z}
                              : Vertex{v3.x - v1.x, v3.y - v1.y, v3.z - v1.z};
    Vertex n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    // Makes the result independent of winding. A flat 4 by 4 quad as build_course_lane orders it
    // yields y = -32 and is flipped; with a rise of 0.4 the normal becomes about (0, 0.995,
    // 0.0995), leaning back down the road.
    if (n.y < 0) n = {-n.x, -n.y, -n.z};
    const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // A polygon without area counts as level ground instead of dividing by zero.
    if (len == 0) return {0, 1, 0};
    return {n.x / len, n.y / len, n.z / len};
}

}  // namespace

CourseLanePlan flat_and_sloped_lane() {
    CourseLanePlan layout;
    CourseRunPlan flat;
    CourseRunPlan slope;
    slope.rise = 0.4f;
    layout.runs = {flat, flat, slope, slope, slope, flat};
    return layout;
}

std::uint32_t course_grid_cell(float x, float z) {
    // The point (-6, 0) has column 127 and row 128, so cell 127 + 128 * 256 = 32895.
    return static_cast<std::uint32_t>(grid_axis(x)) | static_cast<std::uint32_t>(grid_axis(z)) << 8;
}

void fill_course_grid(ColiPlan& plan) {
    // Only the cells some polygon covers, in cell order.
    std::map<std::uint32_t, std::vector<std::uint16_t>> cells;
    // Polygons are visited in index order, so each cell's list is ascending and cells covered by
    // the same polygons hold equal vectors, which the sharing below relies on.
    for (std::size_t j = 0; j < plan.polygons.size(); ++j) {
        const ColiPolygon& p = plan.polygons[j];
        float x0 = p.vertices[0], x1 = p.vertices[0], z0 = p.vertices[2], z1 = p.vertices[2];
        for (int v = 1; v < 4; ++v) {
            x0 = std::min(x0, p.vertices[3 * v]);
            x1 = std::max(x1, p.vertices[3 * v]);
            z0 = std::min(z0, p.vertices[3 * v + 2]);
            z1 = std::max(z1, p.vertices[3 * v + 2]);
        }
        // The cells come from the bounding box in x and z, so a slanted polygon is also listed in
        // cells its box covers but its surface does not reach.
        const std::uint32_t lo = course_grid_cell(x0, z0), hi = course_grid_cell(x1, z1);
        for (std::uint32_t row = lo >> 8; row <= (hi >> 8); ++row)
            for (std::uint32_t column = lo & 0xFF; column <= (hi & 0xFF); ++column)
                cells[column | row << 8].push_back(static_cast<std::uint16_t>(j));
    }
    // The single 0 is a list of length zero; grid cells that no polygon covers keep offset 0 and
    // so read as empty.
    plan.area_lists.assign(1, 0);
    plan.grid.assign(65536, 0);
    std::map<std::vector<std::uint16_t>, std::uint16_t> placed;
    for (const auto& [c, list] : cells) {
        auto found = placed.find(list);
        if (found == placed.end()) {
            if (plan.area_lists.size() + list.size() + 1 > 0xFFFF)
                throw std::length_error("course area lists outgrow 16-bit offsets");
            const auto at = static_cast<std::uint16_t>(plan.area_lists.size());
            // A list is its length followed by its polygon indices. If the first cell lists 0, 1
            // and 2, the words become 0, 3, 0, 1, 2: that list sits at offset 1 and the next
            // distinct one at 5.
            plan.area_lists.push_back(static_cast<std::uint16_t>(list.size()));
            plan.area_lists.insert(plan.area_lists.end(), list.begin(), list.end());
            found = placed.emplace(list, at).first;
        }
        plan.grid[c] = found->second;
    }
}

void fill_vertex_normals(ColiPlan& plan) {
    std::map<std::array<float, 3>, Vertex> sums;
    std::vector<Vertex> faces;
    for (const ColiPolygon& p : plan.polygons) {
        faces.push_back(face_normal(p));
        for (int v = 0; v < 4; ++v) {
            Vertex& s = sums[{p.vertices[3 * v], p.vertices[3 * v + 1], p.vertices[3 * v + 2]}];
            // Face normals have unit length, so a large polygon weighs no more than a small one.
            // Where a flat run meets a 0.4 rise, the sum (0, 1.995, 0.0995) normalises to about
            // (0, 0.999, 0.050).
            s.x += faces.back().x;
            s.y += faces.back().y;
            s.z += faces.back().z;
        }
    }
    // Needs a second pass, because a vertex sum is complete only after every polygon has been
    // added.
    for (ColiPolygon& p : plan.polygons) {
        for (int v = 0; v < 4; ++v) {
            const Vertex s = sums[{p.vertices[3 * v], p.vertices[3 * v + 1], p.vertices[3 * v + 2]}];
            const double len = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
            p.normal[3 * v] = static_cast<float>(s.x / len);
            p.normal[3 * v + 1] = static_cast<float>(s.y / len);
            p.normal[3 * v + 2] = static_cast<float>(s.z / len);
        }
    }
}

BuiltCourseLane build_course_lane(const CourseLanePlan& layout) {
    BuiltCourseLane out;
    float back_z = layout.start_z;
    float back_y = layout.start_y;
    int key = layout.first_key;
    for (std::size_t r = 0; r < layout.runs.size(); ++r) {
        const CourseRunPlan& run = layout.runs[r];
        if (run.quads < 1) throw std::invalid_argument("a course run needs a quad");
        if (r > 0) key += run.key_step;
        // The key is held as an int so that a negative or too large step is caught before
        // narrowing to 16 bits.
        if (key < 0 || key > 0xFFFF) throw std::invalid_argument("course key outside 16 bits");
        CourseRunPlace place;
        place.key = static_cast<std::uint16_t>(key);
        place.back_z = back_z;
        place.front_z = back_z - run.length;
        place.back_y = back_y;
        place.front_y = back_y + run.rise;
        place.first = static_cast<std::uint32_t>(out.plan.polygons.size());
        for (int q = 0; q < run.quads; ++q) {
            const float xl = layout.left_x + layout.quad_width * static_cast<float>(q);
            // Uses the same expression as the next quad's left edge, so neighbours get
            // bit-identical corners, which the exact match in fill_vertex_normals needs.
            const float xr = layout.left_x + layout.quad_width * static_cast<float>(q + 1);
            ColiPolygon p;
            const float corners[4][3] = {{xl, place.front_y, place.front_z},
                                         {xr, place.front_y, place.front_z},
                                         {xr, place.back_y, place.back_z},
                                         {xl, place.back_y, place.back_z}};
            for (int v = 0; v < 4; ++v)
                for (int c = 0; c < 3; ++c) p.vertices[3 * v + c] = corners[v][c];
            p.centre_x = (xl + xr) * 0.5f;
            p.centre_z = (place.front_z + place.back_z) * 0.5f;
            p.kind = run.kind;
            p.attribute = run.flags;
            p.direction = run.direction;
            out.plan.polygons.push_back(p);
            // Lengths run parallel to the polygons: one entry each, holding the run's key.
            out.plan.lengths.push_back(place.key);
        }
        // Inclusive index. In the standard lane the third run has polygons 6 to 8, between z -8
        // and -12.
        place.last = static_cast<std::uint32_t>(out.plan.polygons.size() - 1);
        out.runs.push_back(place);
        // The next run starts from the very values this one ended on, so the shared edge matches
        // exactly and its normals are blended.
        back_z = place.front_z;
        back_y = place.front_y;
    }
    out.plan.primary_count = static_cast<std::uint32_t>(out.plan.polygons.size());
    for (const ColiPolygon& p : layout.extra) {
        out.plan.polygons.push_back(p);
        out.plan.lengths.push_back(0);
    }
    if (out.plan.polygons.empty()) throw std::invalid_argument("a course lane needs a polygon");
    // Both fills read the whole polygon list, extras included, and must come before the block is
    // written from the plan.
    fill_vertex_normals(out.plan);
    fill_course_grid(out.plan);
    out.block = write_coli0200(out.plan);
    return out;
}

CourseWorldFixture::CourseWorldFixture() : arena(16 * 64, 0) {
    transforms[0] = transforms[1] = platform::course_world_identity_transform();
    const float one = 1.0f;
    // Every fifth float of a 4 by 4 matrix is on its diagonal, at bytes 0, 20, 40 and 60.
    for (int i = 0; i < 4; ++i) std::memcpy(arena.data() + 4 * (5 * i), &one, 4);
    // The stack is given the arena's address, so the arena must not be resized while the stack is
    // in use.
    stack = driving::PcMatrixStack{arena.data(), arena.size(), 0, 0, 16};
}

const BuiltCourseLane& CourseWorldFixture::admit(std::uint32_t lane, const CourseLanePlan& layout) {
    BuiltCourseLane built = build_course_lane(layout);
    admit_block(lane, built.block);
    // Stored only after admission: if that throws, the previous entry for the lane stays. Calling
    // admit_block directly leaves this entry unchanged.
    lanes.at(lane) = std::move(built);
    return lanes[lane];
}

void CourseWorldFixture::admit_block(std::uint32_t lane, const std::vector<std::uint8_t>& block) {
    std::string error;
    if (!world.admit_lane(lane, block.data(), block.size(), platform::CourseWorldSourceIdentity{}, &error))
        throw std::runtime_error(error);
    // Lane 0 uses group 0; lanes 1 to 3 share group 1.
    set_transform(lane == 0 ? 0 : 1, transforms[lane == 0 ? 0 : 1]);
}

void CourseWorldFixture::set_transform(std::uint32_t group, const std::array<float, 16>& matrix) {
    std::string error;
    if (!world.set_transform(group, matrix, &error)) throw std::runtime_error(error);
    // Remembered only once the world has accepted it, so a refused matrix is not applied again by
    // a later admission.
    transforms.at(group) = matrix;
}

void lay_course_in_guest(const driving::CourseWorldTables& tables, platform::PcRaceMemory& memory, std::uint32_t base) {
    for (std::uint32_t lane = 0; lane < 4; ++lane) {
        const driving::CourseCollisionTables& l = tables.lanes[lane];
        const bool loaded = tables.valid[lane] != 0 && l.polygon_table.size != 0;
        std::uint32_t at = base + kGuestCourseLaneBytes * lane;
        // Each copy takes the next free place in the lane's window and stores its address in the
        // lane's slot of the given pointer table.
        const auto copy = [&](std::uint32_t table, const driving::Bytes& b) {
            if (!loaded) {
                memory.put32(table + 4 * lane, 0);
                return;
            }
            const auto n = static_cast<std::uint32_t>(b.size);
            if (at + n > base + kGuestCourseLaneBytes * (lane + 1)) throw std::length_error("a course lane too big to lay");
            std::memcpy(memory.bytes(at, n).data, b.data, n);
            memory.put32(table + 4 * lane, at);
            // Rounds up to a multiple of 16, so a 36-byte table advances the position by 48.
            at += (n + 15) & ~15u;
        };
        copy(0x780100, l.kind_table);
        copy(0x780110, l.polygon_table);
        copy(0x780120, l.normal_table);
        copy(0x780140, l.header);
        copy(0x780228, l.length_table);
        copy(0x7801F8, l.area_lists);
        copy(0x7801E8, tables.grids[lane]);
        // The section run table only where the lane has one, as the race's
        // own course windows lend it.
        if (l.run_flag_b != 0) {
            copy(0x780218, l.run_table);
        } else {
            memory.put32(0x780218 + 4 * lane, 0);
        }
    }
    // Lane 0's run table flag and length index count, which the run
    // lookups clamp a placement's length index by.
    memory.put8(0x780190, tables.lanes[0].run_flag_a);
    memory.put32(0x780238, tables.lanes[0].run_count);
}

}  // namespace velora::test_support
