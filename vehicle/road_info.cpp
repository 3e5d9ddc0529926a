/*
 * Answers where the road lies at a place on the course and moves such a place along it, working on
 * raw byte records. The lookup finds the run of polygons at the place's course length, transforms
 * the run's outer corners through the caller's matrix stack and derives centre, heading, corner
 * distance and normal. The move adds a step in 16 bits and, past the course end, switches the
 * place between main and branch course and remaps its lane code. Both throw when a needed context
 * pointer is null or the course type is 4 or more.
 */
#include "vehicle/road_info.h"

#include "bridge/x87.h"
#include "vehicle/course_surface.h"
#include "vehicle/stage_routes.h"

#include <stdexcept>

namespace velora::driving {
namespace {
namespace VLR_UNITY_ID {

constexpr double kUnitRadians = 9.58738019107841e-05;  // single 2 pi / 65536

CourseProbe corner(Bytes vertices, int k) {
    return {vertices.f32(12 * k), vertices.f32(12 * k + 4), vertices.f32(12 * k + 8)};
}

CourseVec3 vec(CourseProbe p) { return {p.x, p.y, p.z}; }

}  // namespace VLR_UNITY_ID
}  // namespace

void write3(Bytes view, std::size_t offset, CourseProbe v) {
    view.putf(offset, v.x);
    view.putf(offset + 4, v.y);
    view.putf(offset + 8, v.z);
}

int pc_get_cs_road_info_by_cs_len(Bytes record, Bytes place, int hint, PcRoadInfoContext& context) {
    using namespace VLR_UNITY_ID;
    if (context.tables == nullptr) throw std::invalid_argument("PcRoadInfoContext.tables is null");
    if (context.stack == nullptr) throw std::invalid_argument("PcRoadInfoContext.stack is null");
    record.require(kRoadInfoBytes);
    place.require(12);
    const std::uint32_t type = place.u32(0);
    if (type >= 4) throw std::out_of_range("road-info course type");
    const CourseCollisionTables& table = context.tables->lanes[type];
    if (table.lane != type) throw std::invalid_argument("road-info course view mismatch");

    for (std::size_t at = 8; at < 20; at += 4) record.put32(at, 0);
    int first = record.i32(0);
    int last = record.i32(4);
    const short length = place.i16(8);
    // Branch courses search with the selector at +4 of the place, the main course with the
    // caller's hint; the other value is ignored in each case.
    const int n = type != 0 ? find_secondary_course_run(table, length, place.i32(4), first, last)
                            : find_primary_course_run(table, length, hint, first, last);
    // The run is written back before the test below, so the search values change even when 0 is
    // returned.
    record.puti(0, first);
    record.puti(4, last);
    if (n < 1 || table.valid != 1) return 0;

    // The indices are cast to unsigned further down, so a negative one has to stop here.
    if (first < 0 || last < 0) throw std::out_of_range("negative road-info polygon");
    const Bytes first_corners = course_quad_vertices(table, first);
    const Bytes last_corners = course_quad_vertices(table, last);
    const Bytes transform = (type == 0 ? context.tables->transform0 : context.tables->transform1).sub(0, kMatrixBytes);

    PcMatrixStack& stack = *context.stack;
    pc_matrix_push_load(stack, transform);
    // The run is treated as one large quad: corners 0 and 3 come from its first polygon, 1 and 2
    // from its last. With a run of one polygon these are simply its four corners.
    const CourseProbe c0 = pc_matrix_point(stack, corner(first_corners, 0));
    const CourseProbe c1 = pc_matrix_point(stack, corner(last_corners, 1));
    const CourseProbe c2 = pc_matrix_point(stack, corner(last_corners, 2));
    const CourseProbe c3 = pc_matrix_point(stack, corner(first_corners, 3));
    write3(record, 36, c0);
    write3(record, 48, c1);
    // Corner 2 goes to +72 and corner 3 to +60, so the pairs +36/+48 and +60/+72 both run from the
    // first polygon to the last. The route progress code builds its two edges from these pairs.
    write3(record, 72, c2);
    write3(record, 60, c3);

    X87 sx(0.0f), sy(0.0f), sz(0.0f);
    for (const CourseProbe& p : {c0, c1, c2, c3}) {
        sx = sx + X87(p.x);
        sy = sy + X87(p.y);
        sz = sz + X87(p.z);
    }
    const X87 quarter(0.25f);
    write3(record, 8, {(quarter * sx).stored(), (quarter * sy).stored(), (quarter * sz).stored()});

    const float direction = type == 0 ? context.main_direction : context.branch_direction;
    const std::int32_t offset =
        course_collision_offset_direction(table.polygon_table, static_cast<unsigned>(first), direction, table.valid != 0);
    // Only the low 16 bits count, read as signed, so the heading lies from -pi up to just under
    // pi: 49152 becomes -16384, about -1.5708 radians.
    const auto heading = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(offset)));
    record.putf(20, (X87(heading) * X87(kUnitRadians)).stored());
    record.putf(84, course_vec3_distance_x87(vec(c2), vec(c3)).stored());
    const CourseVec3 normal = course_collision_world_normal(table, first, stack, transform);
    write3(record, 24, {normal.x, normal.y, normal.z});
    // The pop waits until the normal is done, because that call is given the stack as well.
    pc_matrix_pop(stack);
    return 1;
}

int pc_advance_on_road_place(Bytes place, int step, PcCourseAdvanceContext& context) {
    if (context.ends == nullptr) throw std::invalid_argument("PcCourseAdvanceContext.ends is null");
    if (context.stages == nullptr) throw std::invalid_argument("PcCourseAdvanceContext.stages is null");
    if (context.route == nullptr) throw std::invalid_argument("PcCourseAdvanceContext.route is null");
    place.require(kRoadPlaceBytes);
    const std::uint32_t type = place.u32(0);
    if (type >= 4) throw std::out_of_range("advance course type");
    // The end is the last length that still belongs to the course, which is why the test below
    // uses >= and the carry-over subtracts one more.
    const auto end = static_cast<std::int16_t>(pc_course_end_position((*context.ends)[type]));

    // The game adds in 16 bits; a sum that wraps negative clamps like any other.
    auto length = static_cast<std::int16_t>(static_cast<std::uint16_t>(
        static_cast<std::uint32_t>(place.i16(8)) + static_cast<std::uint32_t>(step)));
    // Length 5 with step -9 gives -4 and becomes 0; 32767 with step 1 wraps to -32768 and also
    // becomes 0.
    if (length < 0) length = 0;
    // Writes just the two bytes at +8, low byte first; a 32-bit store would overwrite the lane
    // code at +10.
    auto store_length = [&](std::int16_t v) {
        place.data[8] = static_cast<std::uint8_t>(v);
        place.data[9] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8);
    };
    if (end >= length) {
        store_length(length);
        return 1;
    }

    const auto property =
        static_cast<std::int8_t>(pc_stage_property(*context.stages, context.current_stage, context.property_cache));
    std::uint8_t lane = place.data[10];
    int result = 0;
    if (type != 0) {
        place.put32(0, 0);
        result = context.branch_return;
        // The place's own stage id selects the route choice, so it must be read before the current
        // stage replaces it two lines below.
        const std::uint32_t own = pc_stage_property(*context.stages, place.u32(12), context.property_cache);
        const std::uint32_t choice = pc_get_route_choice(*context.route, static_cast<int>(own));
        place.put32(12, context.current_stage);
        // Lane codes go in groups of three, each group accepting one route choice. Lane 1 with
        // choice 0 becomes 4, lane 4 with choice 1 becomes 1, and lane 7 with choice 0 becomes 1.
        // On a mismatch the lane stays and the result is 0, yet the place still moves to the main
        // course.
        if (lane <= 2) {
            if (choice == 0) lane = static_cast<std::uint8_t>(lane + 3);
            else result = 0;
        } else if (lane <= 5) {
            if (choice == 1) lane = static_cast<std::uint8_t>(lane - 3);
            else result = 0;
        } else if (lane <= 8) {
            if (choice == 0) lane = static_cast<std::uint8_t>(lane - 6);
            else result = 0;
        } else {
            if (choice == 1) lane = static_cast<std::uint8_t>(lane - 6);
            else result = 0;
        }
    } else {
        place.put32(0, 1);
        if (lane >= 6) lane = static_cast<std::uint8_t>(lane - 6);
        result = context.threshold >= property ? 1 : 0;
    }
    place.data[10] = lane;
    // With end 500, length 503 lands at 2 on the new course. The remainder is not compared with
    // the new course's end, so one call crosses at most one boundary.
    store_length(static_cast<std::int16_t>(static_cast<std::uint16_t>(length - end - 1)));
    return result;
}

}  // namespace velora::driving
