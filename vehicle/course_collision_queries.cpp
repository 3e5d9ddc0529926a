// Course collision tables: grid cells, run searches, run corners, the course
// end, per-polygon accessors, polygon neighbours, world normals and the road
// condition search of a grid cell.
#include "vehicle/course_surface.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "bridge/checked_convert.h"

namespace velora::driving {

namespace {
namespace VLR_UNITY_ID {

constexpr std::uint64_t kPolygonBytes = 64;
constexpr std::uint64_t kNormalBytes = 48;

[[noreturn]] void negative_polygon() { throw std::out_of_range("negative course polygon index"); }

void check_course_type(const CourseCollisionTables& t) {
    if (t.lane > 3) throw std::out_of_range("course load type outside four selected tables");
}

std::uint8_t byte_at(Bytes view, std::uint64_t offset) { return view.sub(offset, 1).data[0]; }

void put16(Bytes view, std::uint64_t offset, std::uint16_t value) {
    const Bytes two = view.sub(offset, 2);
    two.data[0] = static_cast<std::uint8_t>(value);
    two.data[1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint16_t key_of(const CourseRunTables& t, std::int64_t polygon) {
    return t.length_table.u16(2 * static_cast<std::uint64_t>(polygon));
}

std::uint16_t flags_of(const CourseCollisionTables& t, std::int64_t polygon) {
    return t.polygon_table.u16(kPolygonBytes * static_cast<std::uint64_t>(polygon) + 60);
}

std::uint32_t kind_mask_of(const CourseCollisionTables& t, std::int64_t polygon) {
    return 1u << (byte_at(t.kind_table, static_cast<std::uint64_t>(polygon)) & 31);
}

std::int32_t keyed_count(const CourseRunTables& t) { return t.header.i32(12); }

CourseVec3 vec_at(Bytes view, std::uint64_t offset) {
    return {view.f32(offset), view.f32(offset + 4), view.f32(offset + 8)};
}

void put_vec(Bytes view, std::uint64_t offset, const CourseVec3& v) {
    view.putf(offset, v.x);
    view.putf(offset + 4, v.y);
    view.putf(offset + 8, v.z);
}

// The first polygon from i on that closes a block, or k when none does.
std::int64_t block_end(const CourseCollisionTables& t, std::int64_t i, std::int64_t k) {
    while (i < k && (flags_of(t, i) & kPolygonBlockClose) == 0) ++i;
    return i;
}

// A lane's own run search: primary around the hint for type 0, secondary in
// mode 0 for the others.
int lane_run(const CourseCollisionTables& t, short key, int hint, int& first, int& last) {
    if (t.lane == 0) return find_primary_course_run(t, key, hint, first, last);
    return find_secondary_course_run(t, key, 0, first, last);
}

short key_step(short key, int by) {
    return static_cast<short>(static_cast<std::uint16_t>(static_cast<std::uint16_t>(key) + by));
}

// Refused only by a distance past one half, as the game compares: a NaN
// distance (a corner of NaN) compares false and meets.
bool edges_meet(const CourseQuad& a, int ia, int ib, const CourseQuad& b, int ja, int jb) {
    return !(course_vec3_distance_x87(a[ia], b[ja]) > X87(0.5f)) && !(course_vec3_distance_x87(a[ib], b[jb]) > X87(0.5f));
}

// Steps 1 to 3 of the run routines: clamp the selector's key to the course
// end, clear the centre, search and store the bounds. Answers the count
// when the polygon part is there, else 0.
int run_search_for_record(const CourseCollisionTables& lane, Bytes selector, Bytes run, int hint, int& first,
                          int& last) {
    selector.require(10);
    run.require(88);
    std::int32_t end = 0;
    if (lane.run_flag_b == 1) {
        const std::int32_t k = keyed_count(lane);
        if (k < 0) throw std::out_of_range("negative course count");
        end = k == 0 ? 0 : key_of(lane, k - 1);
    }
    if (selector.i16(8) > end) put16(selector, 8, static_cast<std::uint16_t>(end));
    const short key = selector.i16(8);
    int count;
    if (selector.u32(0) != 0)
        count = find_secondary_course_run(lane, key, selector.i32(4), first, last);
    else
        count = find_primary_course_run(lane, key, hint, first, last);
    // Cleared only once the search has passed its checks: a refused search
    // leaves the record as it was.
    for (std::uint64_t o : {8u, 12u, 16u}) run.putf(o, 0.0f);
    if (count != 0) {
        run.puti(0, first);
        run.puti(4, last);
    }
    if ((lane.valid & 1) == 0 || count == 0) return 0;
    if (first < 0 || last < 0) throw std::out_of_range("negative environment course index");
    return count;
}

}  // namespace VLR_UNITY_ID
}  // namespace

// 0x43CB40: the area cell, outside positions in the border cells.
std::uint32_t calc_collision_area(float x, float z) {
    auto axis = [](float v) -> std::uint32_t {
        const float sum = v + 3072.0f;
        const std::int32_t q = truncate_or(sum, 0) / 24;
        return static_cast<std::uint32_t>(q < 0 ? 0 : q > 255 ? 255 : q);
    };
    return axis(x) | axis(z) << 8;
}

// 0x43D4D0: the lane-0 run of a key, from the run table or by a search out
// from the hint polygon.
int find_primary_course_run(const CourseRunTables& t, short key, int hint, int& first, int& last) {
    using namespace VLR_UNITY_ID;
    if (t.run_flag_b != 1) return 0;
    // The count is the game's signed length index count: one with its top
    // bit set is no domain either (the game's clamp would go negative).
    const std::int32_t runs = static_cast<std::int32_t>(t.run_count);
    if (runs < 1) throw std::out_of_range("course length domain is empty");
    const std::int32_t k = keyed_count(t);
    int wanted = key;
    if (wanted > runs - 1) wanted = runs - 1;
    if (t.run_flag_a == 0) {
        if (hint < -1) throw std::out_of_range("invalid negative course hint");
        if (k < 0) throw std::out_of_range("negative course polygon count");
        if (hint >= 0 && hint < k) {
            const int at = key_of(t, hint);
            std::int64_t lo, hi;
            if (at == wanted) {
                lo = hi = hint;
                while (lo > 0 && key_of(t, lo - 1) == wanted) --lo;
                while (hi < k - 1 && key_of(t, hi + 1) == wanted) ++hi;
            } else if (at < wanted) {
                std::int64_t i = std::int64_t{hint} + 1;
                while (i < k && key_of(t, i) != wanted) ++i;
                if (i >= k) return 0;
                lo = hi = i;
                while (hi < k - 1 && key_of(t, hi + 1) == wanted) ++hi;
            } else {
                std::int64_t i = hint;
                while (i >= 0 && key_of(t, i) != wanted) --i;
                if (i < 0) return 0;
                lo = hi = i;
                while (lo > 0 && key_of(t, lo - 1) == wanted) --lo;
            }
            first = static_cast<int>(lo);
            last = static_cast<int>(hi);
            return last - first + 1;
        }
    }
    if (wanted < 0) throw std::out_of_range("negative course range index");
    const std::uint64_t entry = 4 * static_cast<std::uint64_t>(wanted);
    const int lo = t.run_table.u16(entry), hi = t.run_table.u16(entry + 2);
    first = lo;
    last = hi;
    return hi - lo + 1;
}

// 0x43D6E0: the run of a key on a branch lane, scanned from the table's
// start.
int find_secondary_course_run(const CourseCollisionTables& t, short key, int mode, int& first, int& last) {
    using namespace VLR_UNITY_ID;
    check_course_type(t);
    if (t.run_flag_b != 1) return 0;
    const std::int64_t k = keyed_count(t);
    if (k < 0) throw std::out_of_range("negative course record count");
    const int wanted = key;
    std::int64_t i = 0, j;
    if (mode == 101 || mode == 103) {
        // A block that never closes runs to k; nothing past k - 1 is read.
        // A lane without its polygon part has no flags: nothing is stepped
        // over, as the game's lookup does without a polygon table.
        const bool blocks = (t.valid & 1) != 0;
        for (; i < k; ++i) {
            if (blocks && (flags_of(t, i) & kPolygonBlockOpen)) i = block_end(t, i, k);
            if (i >= k || key_of(t, i) == wanted) break;
        }
        j = i;
        while (j < k - 1) {
            if (blocks && (flags_of(t, j) & kPolygonBlockOpen)) j = block_end(t, j, k);
            if (j + 1 >= k || key_of(t, j + 1) != wanted) break;
            ++j;
        }
    } else {
        while (i < k && key_of(t, i) != wanted) ++i;
        j = i;
        if (i < k)
            while (j < k - 1 && key_of(t, j + 1) == wanted) ++j;
    }
    first = static_cast<int>(i);
    last = static_cast<int>(j);
    return static_cast<int>(j - i + 1);
}

int find_selected_course_run(const CourseWorldTables& world, Bytes selector, int hint, int& first, int& last) {
    const std::uint32_t type = selector.u32(0);
    if (type > 3 || world.lanes[type].lane != type)
        throw std::invalid_argument("ground collision course selector/view mismatch");
    const short key = selector.i16(8);
    if (type != 0) return find_secondary_course_run(world.lanes[type], key, selector.i32(4), first, last);
    return find_primary_course_run(world.lanes[0], key, hint, first, last);
}

int course_run_geometry_43e570(const CourseCollisionTables& lane, Bytes selector, Bytes run, int hint) {
    using namespace VLR_UNITY_ID;
    int first = 0, last = 0;
    if (run_search_for_record(lane, selector, run, hint, first, last) == 0) return 0;
    const CourseQuad p = course_quad_from(course_quad_vertices(lane, first));
    const CourseQuad q = course_quad_from(course_quad_vertices(lane, last));
    put_vec(run, 36, p[0]);
    put_vec(run, 48, q[1]);
    put_vec(run, 60, p[3]);
    put_vec(run, 72, q[2]);
    auto centre = [](float a, float b, float c, float d) {
        return ((((X87(0.0f) + X87(a)) + X87(b)) + X87(c)) + X87(d)) * X87(0.25f);
    };
    run.putf(8, centre(p[0].x, q[1].x, q[2].x, p[3].x).stored());
    run.putf(12, centre(p[0].y, q[1].y, q[2].y, p[3].y).stored());
    run.putf(16, centre(p[0].z, q[1].z, q[2].z, p[3].z).stored());
    run.putf(84, course_vec3_distance(p[3], q[2]));
    return 1;
}

int course_run_length_43e6c0(const CourseCollisionTables& lane, Bytes selector, Bytes run, int hint) {
    using namespace VLR_UNITY_ID;
    int first = 0, last = 0;
    if (run_search_for_record(lane, selector, run, hint, first, last) == 0) return 0;
    run.putf(84, course_vec3_distance(vec_at(run, 60), vec_at(run, 72)));
    return 1;
}

// 0x401810: a polygon's length index.
std::uint16_t course_length(Bytes keys, int polygon, bool present) {
    using namespace VLR_UNITY_ID;
    if (polygon == -1 || !present) return 0;
    if (polygon < 0) negative_polygon();
    return keys.u16(2 * static_cast<std::uint64_t>(polygon));
}

std::uint16_t course_collision_ext_flags(Bytes geometry, int polygon, bool present) {
    using namespace VLR_UNITY_ID;
    if (polygon == -1 || !present) return 0;
    if (polygon < 0) negative_polygon();
    return geometry.u16(kPolygonBytes * static_cast<std::uint64_t>(polygon) + 60);
}

// 0x43D340: a polygon's direction in angle units, its area's yaw (given in
// radians) truncated plus the polygon's own word; 0 without a table.
std::int32_t course_collision_offset_direction(Bytes geometry, unsigned polygon, float angle, bool present) {
    using namespace VLR_UNITY_ID;
    if (!present) return 0;
    const float units = std::bit_cast<float>(0x4622F983u);  // 65,536 / 2 pi
    const float product = angle * units;
    const std::int32_t turned = truncate_or(product);
    const std::int16_t offset = geometry.i16(kPolygonBytes * std::uint64_t{polygon} + 62);
    // The sum wraps in the game's 32-bit register.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(turned) + static_cast<std::uint32_t>(offset));
}

std::uint16_t pc_course_end_position(const PcCourseEndView& view) {
    if (!view.present) return 0;
    const std::int32_t k = view.header.i32(12);
    if (k == 0) return 0;
    if (k < 0) throw std::out_of_range("negative course count");
    return view.keys.u16(2 * (static_cast<std::uint64_t>(k) - 1));
}

Bytes course_quad_vertices(const CourseCollisionTables& lane, int polygon) {
    using namespace VLR_UNITY_ID;
    if ((lane.valid & 1) == 0) throw std::invalid_argument("missing course polygon table");
    if (polygon < 0) negative_polygon();
    if (lane.polygon_table.data == nullptr) Bytes::null_view();
    return lane.polygon_table.sub(kPolygonBytes * static_cast<std::uint64_t>(polygon), 48);
}

// ------------------------------------------------------------ neighbours

CourseVec3 course_collision_world_normal(const CourseCollisionTables& lane, int polygon, PcMatrixStack& stack,
                                         Bytes transform) {
    using namespace VLR_UNITY_ID;
    check_course_type(lane);
    if (lane.normal_table.size == 0) return {0.0f, 1.0f, 0.0f};
    if (polygon < 0) negative_polygon();
    const CourseQuad n =
        course_quad_from(lane.normal_table.sub(kNormalBytes * static_cast<std::uint64_t>(polygon), 48));
    auto sum = [](float a, float b, float c, float d) {
        return (((X87(a) + X87(b)) + X87(c)) + X87(d)).stored();
    };
    const CourseProbe unit = pc_normalize_vector_40ef00({sum(n[0].x, n[1].x, n[2].x, n[3].x),
                                                         sum(n[0].y, n[1].y, n[2].y, n[3].y),
                                                         sum(n[0].z, n[1].z, n[2].z, n[3].z)});
    pc_matrix_push(stack);
    CourseProbe world;
    try {
        pc_matrix_load(stack, transform);
        world = pc_matrix_vector(stack, unit);
    } catch (...) {
        pc_matrix_pop(stack);
        throw;
    }
    pc_matrix_pop(stack);
    return {world.x, world.y, world.z};
}

// 0x43DF20: the forward neighbour, only across an edge the two share.
bool coli_get_forward_polygon_number(const CourseCollisionTables& lane, int polygon, int& neighbour) {
    using namespace VLR_UNITY_ID;
    check_course_type(lane);
    if (lane.lane == 1) return false;
    if (polygon < -1) negative_polygon();
    const short key = polygon == -1 ? 0 : static_cast<short>(key_of(lane, polygon));
    if (lane.run_flag_b == 1) {
        const std::int32_t k = keyed_count(lane);
        if (k < 0) throw std::out_of_range("negative course count");
        const int end = k == 0 ? 0 : key_of(lane, k - 1);
        if (key >= end) return false;
    } else if (key >= 0) {
        return false;
    }
    if (polygon == -1) negative_polygon();
    const std::uint32_t mask = kind_mask_of(lane, polygon);
    std::int64_t candidate;
    if (mask & kCourseRunKinds) {
        int first = 0, last = 0;
        const int count = lane_run(lane, key, polygon, first, last);
        int next_first = 0, next_last = 0;
        if (lane_run(lane, key_step(key, 1), polygon, next_first, next_last) != count) return false;
        candidate = std::int64_t{polygon} + count;
        // Over a falling section table (one a file may hold) the last
        // polygons' run ahead may end past the lane's polygons: no neighbour
        // there, rather than a refusal that would end the race.
        if (lane.run_flag_b == 1 && candidate >= std::int64_t{lane.header.i32(8)}) return false;
    } else if ((mask & kCourseStripKinds) && lane.run_flag_b == 1) {
        if (std::int64_t{polygon} >= std::int64_t{lane.header.i32(8)} - 1) return false;
        if (key_of(lane, std::int64_t{polygon} + 1) != static_cast<std::uint16_t>(key_step(key, 1))) return false;
        candidate = std::int64_t{polygon} + 1;
    } else {
        return false;
    }
    if (candidate > INT32_MAX) return false;
    const CourseQuad self = course_quad_from(course_quad_vertices(lane, polygon));
    const CourseQuad next = course_quad_from(course_quad_vertices(lane, static_cast<int>(candidate)));
    if (!edges_meet(self, 0, 1, next, 3, 2)) return false;
    neighbour = static_cast<int>(candidate);
    return true;
}

// 0x43E0D0: the back neighbour, by the same shared-edge rule.
bool coli_get_back_polygon_number(const CourseCollisionTables& lane, int polygon, int& neighbour) {
    using namespace VLR_UNITY_ID;
    check_course_type(lane);
    if (lane.lane == 1 || polygon == -1) return false;
    if (polygon < 0) negative_polygon();
    const short key = static_cast<short>(key_of(lane, polygon));
    if (key <= 0) return false;
    const std::uint32_t mask = kind_mask_of(lane, polygon);
    std::int64_t candidate;
    if (mask & kCourseRunKinds) {
        int first = 0, last = 0;
        const int count = lane_run(lane, key, polygon, first, last);
        int prev_first = 0, prev_last = 0;
        if (lane_run(lane, key_step(key, -1), polygon, prev_first, prev_last) != count) return false;
        candidate = std::int64_t{polygon} - count;
    } else if (mask & kCourseStripKinds) {
        if (polygon <= 0 || key_of(lane, polygon - 1) != static_cast<std::uint16_t>(key - 1)) return false;
        candidate = polygon - 1;
    } else {
        return false;
    }
    if (candidate < 0) return false;
    const CourseQuad self = course_quad_from(course_quad_vertices(lane, polygon));
    const CourseQuad back = course_quad_from(course_quad_vertices(lane, static_cast<int>(candidate)));
    if (!edges_meet(back, 0, 1, self, 3, 2)) return false;
    neighbour = static_cast<int>(candidate);
    return true;
}

namespace {
namespace VLR_UNITY_ID {
// The run of a run-kind polygon with at least two members, for the side
// neighbours.
bool side_run(const CourseCollisionTables& lane, int polygon, int& first, int& last) {
    check_course_type(lane);
    if (polygon < 0) negative_polygon();
    if (lane.lane == 1) return false;
    if ((kind_mask_of(lane, polygon) & kCourseRunKinds) == 0) return false;
    const short key = static_cast<short>(key_of(lane, polygon));
    return lane_run(lane, key, polygon, first, last) >= 2;
}
}  // namespace VLR_UNITY_ID
}  // namespace

// 0x43E250: the left neighbour within the polygon's road run.
bool coli_get_left_polygon_number(const CourseCollisionTables& lane, int polygon, int& neighbour) {
    using namespace VLR_UNITY_ID;
    int first = 0, last = 0;
    if (!side_run(lane, polygon, first, last) || polygon == first) return false;
    neighbour = polygon - 1;
    return true;
}

// 0x43E300: the right neighbour within the polygon's road run.
bool coli_get_right_polygon_number(const CourseCollisionTables& lane, int polygon, int& neighbour) {
    using namespace VLR_UNITY_ID;
    int first = 0, last = 0;
    if (!side_run(lane, polygon, first, last) || polygon == last) return false;
    neighbour = polygon + 1;
    return true;
}

// ------------------------------------------------------------ road condition

namespace {
namespace VLR_UNITY_ID {
bool outside(const CourseVec3& a, const CourseVec3& b, float x, float z) {
    return (x - a.x) * (b.z - a.z) > (z - a.z) * (b.x - a.x);
}
}  // namespace VLR_UNITY_ID
}  // namespace

// 0x43E7E0: the surface under the point among an area list's candidates.
RoadCondition get_road_cond(const CourseCollisionTables& lane, std::uint16_t area_offset, std::uint32_t mode,
                            float x, float y, float z, CourseSplineTuning tuning) {
    using namespace VLR_UNITY_ID;
    check_course_type(lane);
    const std::uint64_t list = 2 * std::uint64_t{area_offset};
    const std::uint16_t count = lane.area_lists.u16(list);
    // The whole list must lie in the view before any polygon is looked at.
    lane.area_lists.sub(list + 2, 2 * std::uint64_t{count});
    RoadCondition best;
    for (std::uint16_t e = 0; e < count; ++e) {
        const int polygon = lane.area_lists.u16(list + 2 + 2 * std::uint64_t{e});
        const Bytes vertices = course_quad_vertices(lane, polygon);
        const CourseQuad v = course_quad_from(vertices);
        const std::uint16_t flags = flags_of(lane, polygon);
        const bool triangle = (flags & kPolygonTriangle) != 0;
        const int corners = triangle ? 3 : 4;
        bool in = true;
        for (int c = 0; c < corners && in; ++c) in = !outside(v[c], v[(c + 1) % corners], x, z);
        if (!in) continue;
        float h;
        if (mode == kRoadModePlane) {
            h = (flags & kPolygonQuadSplit) ? course_quad_plane_y(vertices, x, z)
                                            : course_triangle_plane_y(vertices, x, z);
        } else if (mode == kRoadModeSpline) {
            if (lane.normal_table.size == 0) throw std::invalid_argument("null byte view");
            const CourseQuad n =
                course_quad_from(lane.normal_table.sub(kNormalBytes * static_cast<std::uint64_t>(polygon), 48));
            CourseQuad around[4];
            CourseSplineNeighbors neighbours;
            const CourseQuad** slots[4] = {&neighbours.back, &neighbours.forward, &neighbours.left, &neighbours.right};
            bool (*const finders[4])(const CourseCollisionTables&, int, int&) = {
                coli_get_back_polygon_number, coli_get_forward_polygon_number, coli_get_left_polygon_number,
                coli_get_right_polygon_number};
            for (int s = 0; s < 4; ++s) {
                int other = 0;
                if (!finders[s](lane, polygon, other)) continue;
                // A side neighbour of a polygon past its run (over a falling
                // section table) may lie past the lane's polygons. The game
                // passes its record unread (the side records serve only
                // with a back and a forward neighbour, which such a polygon,
                // at section 0 and last, never has): missing here, rather
                // than a refusal that would end the race.
                if (lane.run_flag_b == 1 && other >= lane.header.i32(8)) continue;
                around[s] = course_quad_from(course_quad_vertices(lane, other));
                *slots[s] = &around[s];
            }
            h = calc_y_pos_spl(x, z, v, n, neighbours, tuning);
        } else {
            h = v[0].y;
        }
        if (flags & kPolygonPriority) {
            best = {h, polygon, flags};
            break;
        }
        if (std::fabs(h - y) < std::fabs(best.height - y)) best = {h, polygon, flags};
    }
    return best;
}

}  // namespace velora::driving
