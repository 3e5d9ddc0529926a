/*
 * Turns a car's parameter rows and start position into the state its physics starts from, written
 * at fixed byte offsets in two views, the car work and the physical work. The body set-up clears
 * the physical work, then fills it step by step: the centre of mass and the box are stored first
 * because the wheel positions and the corners are measured from them. The ground set-up reads a
 * position at byte 64 of the physical work, which must hold the body's place by then. The
 * collision set-up stands apart and needs just the car's model byte and a collision record.
 */
#include "vehicle/vehicle_body_setup.h"

#include "bridge/x87.h"
#include "vehicle/vehicle_construction.h"
#include "vehicle/vehicle_records.h"
#include "vehicle/x87_vector.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace velora::platform {

namespace {

using driving::Bytes;
using driving::CourseProbe;
using driving::X87;
namespace VLR_UNITY_ID {

// Rows of the parameter view read here (the first float of each row).
namespace row {
constexpr std::size_t mass = 0;
constexpr std::size_t inertia_x = 1;
constexpr std::size_t wheelbase = 4;
constexpr std::size_t front_track = 5;
constexpr std::size_t rear_track = 6;
constexpr std::size_t weight_ratio = 7;
constexpr std::size_t centre_height = 8;
constexpr std::size_t front_reference = 12;
constexpr std::size_t rear_reference = 13;
constexpr std::size_t front_radius = 38;
constexpr std::size_t rear_radius = 39;
constexpr std::size_t box_half_width = 90;
constexpr std::size_t box_bottom = 91;
constexpr std::size_t box_stored = 92;
constexpr std::size_t box_front = 93;
constexpr std::size_t box_rear = 94;
}  // namespace row

// Physical work fields of the set-up.
namespace body {
constexpr std::size_t active = 0;
constexpr std::size_t mass = 152;
constexpr std::size_t inverse_mass = 156;
constexpr std::size_t inertia = 160;
constexpr std::size_t inverse_inertia = 172;
constexpr std::size_t centre_of_mass = 544;
constexpr std::size_t box = 1652;  // x min, x max, bottom, stored row, front, rear
constexpr std::size_t corner_count = 1676;
constexpr std::size_t corners = 1680;
}  // namespace body

// The offset of the centre of mass along the car that the game adds to the
// wheelbase split.
constexpr float kCentreOffset = 0.0899999737739563f;

float param(Bytes parameters, std::size_t r) { return parameters.f32(driving::param_row(r)); }

constexpr std::size_t kWheelAddresses = 584;
constexpr std::size_t kCarMatrix = 112;
constexpr std::size_t kGroundLift = 1588;
constexpr std::uint32_t kPhysicalGuestLimit = 0xFFFFF700u;
// Car work fields of the ground set-up.
constexpr std::size_t kCourseType = 92;
constexpr std::size_t kCourseKey = 100;
constexpr std::size_t kRunPolygon = 448;
constexpr std::size_t kGroundPolygon = 560;
constexpr std::size_t kPolygonFlags = 604;
constexpr std::size_t kCarHeading = 660;

constexpr std::size_t kCollisionBody = 492;
constexpr std::size_t kCollisionBodies = 824;
constexpr std::size_t kContactSlot = 52;

}  // namespace VLR_UNITY_ID
}  // namespace

// The size and address checks come before the first write, so a guest address that is too high
// leaves both records as they were. That address only goes into the stored wheel addresses; the
// memory itself is reached through the views.
void vehicle_body_init_4a69f0(Bytes car, Bytes physical, Bytes parameters, std::uint32_t physical_guest,
                              driving::CourseWorldQuery& query) {
    using namespace VLR_UNITY_ID;
    car.require(driving::kCarWorkBytes);
    physical.require(driving::kPhysicalWorkBytes);
    parameters.require(driving::kParameterBytes);
    // The wheel blocks' guest addresses are formed below; the highest must
    // stay a 32-bit address.
    if (physical_guest >= kPhysicalGuestLimit) throw std::out_of_range("vehicle work semantic address overflow");

    driving::PcMatrixStack& stack = query.stack;
    driving::pc_matrix_push(stack);
    // Wipes the whole physical work, so it has to come before any field is set. The rigid-body
    // call then puts 1.0 in the mass factors, which the parameter routine below replaces with the
    // car's own values.
    std::memset(physical.data, 0, driving::kPhysicalWorkBytes);
    vehicle_rigid_body_516e10(physical, stack);

    const float ratio = param(parameters, row::weight_ratio);
    const float ground_speed = car.f32(driving::car::ground_speed);
    for (std::uint32_t i = 0; i < 4; ++i) {
        const std::size_t w = driving::kWheelsOffset + driving::kWheelBytes * i;
        physical.put32(kWheelAddresses + 4 * i, physical_guest + static_cast<std::uint32_t>(w));
        // The ratio is front weight over rear weight, and wheels 0 and 1 are the front pair. With
        // mass 1000 and ratio 1.5 each front wheel carries 1000 / (0.667 + 1) * 0.5 = 300 and each
        // rear wheel 1000 / 2.5 * 0.5 = 200, which adds up to the full mass.
        const float share = param(parameters, row::mass) / ((i < 2 ? 1.0f / ratio : ratio) + 1.0f) * 0.5f;
        physical.putf(w + driving::wheel::suspension_force, share);
        physical.putf(w + driving::wheel::load, share);
        physical.putf(w + driving::wheel::reference_load, share);
        const float radius = param(parameters, i < 2 ? row::front_radius : row::rear_radius);
        physical.putf(w + driving::wheel::road_speed, ground_speed * 60.2f);
        // The road speed above divided by the wheel's radius, so the wheels start out rolling
        // without slip. The radius rows must not be zero.
        physical.putf(w + driving::wheel::turning_rate, ground_speed / radius * 60.2f);
        physical.putf(w + driving::wheel::heading_direction, 0.0f);
        physical.putf(w + driving::wheel::heading_direction + 4, 0.0f);
        // Straight ahead is negative z: the wheel positions put the front axle on that side too.
        physical.putf(w + driving::wheel::heading_direction + 8, -1.0f);
        physical.putf(w + driving::wheel::friction_circle, 1.0f);
    }
    vehicle_body_parameters_4a6840(physical, parameters);
    // Reads the box and the centre of mass back from the physical work, so it has to follow the
    // parameter routine.
    vehicle_body_corners_4a1fc0(physical);

    car.put32(24, 0);
    driving::CourseProbe probe{car.f32(20), 0.0f, car.f32(28)};
    driving::get_y_position_prog(query, driving::kRoadModePlane, probe, nullptr, nullptr, nullptr);
    // The probe went in with height 0 and comes back with the height of the plane under (x, z).
    // The same probe later serves as the body's translation, so car and body agree on the height.
    car.putf(24, probe.y);

    auto angle = [&](std::size_t at) {
        // The angles are signed 16-bit words: 16384 becomes about 1.5708, a quarter turn, and
        // -16384 the same turn the other way.
        return (X87(static_cast<std::int32_t>(car.i16(at))) * X87(9.58738019107841e-05)).stored();
    };
    driving::pc_matrix_identity(stack);
    // Rotations do not commute, so the order y, x, z is part of the result.
    driving::pc_matrix_rotate_y(stack, angle(46));
    driving::pc_matrix_rotate_x(stack, angle(44));
    driving::pc_matrix_rotate_z(stack, angle(48));
    // Taken before the translation is set, so the car's matrix holds the orientation alone, while
    // the body matrix below gets the same rotation with the position added.
    driving::pc_matrix_get(stack, car.sub(kCarMatrix, driving::kMatrixBytes));
    driving::pc_matrix_set_translation(stack, probe);
    driving::pc_matrix_get(stack, physical.sub(driving::phys::body_matrix, driving::kMatrixBytes));
    driving::pc_matrix_identity(stack);
    driving::pc_matrix_get(stack, physical.sub(driving::phys::contact_matrix, driving::kMatrixBytes));
    // Pairs with the push at the top, which gives the caller its own top matrix back.
    driving::pc_matrix_pop(stack);
}

void vehicle_ground_init_519300(Bytes car, Bytes physical, driving::CourseWorldQuery& query, float heading_primary,
                                float heading_secondary) {
    using namespace VLR_UNITY_ID;
    car.require(driving::kCarWorkBytes);
    physical.require(driving::kPhysicalWorkBytes);

    driving::CourseProbe p = driving::read_vec(physical, 64);
    // The polygon words go in with the car's stored values and come back as the query leaves them,
    // so both are written to the car again afterwards.
    std::uint32_t polygon = car.u32(kGroundPolygon);
    std::uint32_t run_polygon = car.u32(kRunPolygon);
    const std::uint32_t type = driving::get_y_position_spl_chk(query, p, &polygon, &run_polygon, nullptr);
    car.put32(kGroundPolygon, polygon);
    car.put32(kRunPolygon, run_polygon);
    car.put32(kCourseType, type);
    driving::put_u16(car, kPolygonFlags, 0);
    driving::put_u16(car, kCourseKey, 0);
    driving::write_vec(physical, driving::phys::ground_point, p);

    // Read again because the query has put the ground height into p. The two side probes start
    // from the body's own height, as the first one did.
    const driving::CourseProbe body = driving::read_vec(physical, 64);
    driving::CourseProbe a{body.x + 0.5f, body.y, body.z};
    driving::get_y_position_spl_chk(query, a, nullptr, nullptr, nullptr);
    driving::CourseProbe b{body.x, body.y, body.z + 0.5f};
    driving::get_y_position_spl_chk(query, b, nullptr, nullptr, nullptr);
    const float h0 = p.y, h1 = a.y, h2 = b.y;
    // The cross product of two edges that run half a unit along z and x from the ground point.
    // Level ground gives (0, 0.25, 0), which normalizes to straight up. If the ground rises by 0.1
    // at the x probe, the vector is (-0.05, 0.25, 0), or about (-0.196, 0.981, 0) at unit length,
    // leaning away from the rise.
    const CourseProbe n =
        driving::pc_normalize_vector_40ef00({h0 * 0.5f - h1 * 0.5f, 0.25f, h0 * 0.5f - h2 * 0.5f});
    driving::write_vec(physical, driving::phys::ground_normal, n);
    // A point 0.01 off the ground along the normal, not straight up, so on a slope it also shifts
    // sideways.
    driving::write_vec(physical, kGroundLift, {p.x + 0.01f * n.x, p.y + 0.01f * n.y, p.z + 0.01f * n.z});

    // Guards the lane table index below. The polygons, the type and the contact plane have already
    // been stored when this throws.
    if (type >= 4) throw std::out_of_range("vehicle initial ground course type");
    const driving::CourseCollisionTables& lane = query.tables.lanes[type];
    // Uses the run polygon just returned by the query, not the value the car held on entry.
    const std::int32_t direction = driving::course_collision_offset_direction(
        lane.polygon_table, run_polygon, type == 0 ? heading_primary : heading_secondary, (lane.valid & 1) != 0);
    // Keeps the low 16 bits, so a negative direction wraps: -1 is stored as 65535.
    driving::put_u16(car, kCarHeading, static_cast<std::uint16_t>(static_cast<std::uint32_t>(direction)));
}

void vehicle_rigid_body_516e10(Bytes physical, driving::PcMatrixStack& stack) {
    using namespace VLR_UNITY_ID;
    // 228 is the end of the last range cleared below, 192 + 36.
    physical.require(228);
    // The stack is only a place to build the identity matrix; push and pop keep the caller's top
    // matrix unchanged.
    driving::pc_matrix_push(stack);
    driving::pc_matrix_identity(stack);
    driving::pc_matrix_get(stack, physical.sub(driving::phys::body_matrix, driving::kMatrixBytes));
    driving::pc_matrix_pop(stack);
    std::memset(physical.data + 80, 0, 72);
    std::memset(physical.data + 192, 0, 36);
    physical.put32(body::active, 1);
    // Covers bytes 152 to 183: mass, inverse mass, three inertias and three inverse inertias. With
    // 1.0 everywhere, each factor and its inverse agree until real values arrive.
    for (std::size_t k = 0; k < 8; ++k) physical.putf(body::mass + 4 * k, 1.0f);
}

void vehicle_body_parameters_4a6840(Bytes physical, Bytes parameters) {
    using namespace VLR_UNITY_ID;
    const float m = param(parameters, row::mass);
    physical.putf(body::mass, m);
    // The inertia rows are given per unit of mass. Mass 1000 and a row of 1.5 store 1500 here and
    // 0.001 / 1.5, about 0.000667, as the inverse. The mass and these rows must therefore not be
    // zero.
    for (std::size_t a = 0; a < 3; ++a) physical.putf(body::inertia + 4 * a, m * param(parameters, row::inertia_x + a));
    const float inverse = 1.0f / m;
    physical.putf(body::inverse_mass, inverse);
    for (std::size_t a = 0; a < 3; ++a)
        physical.putf(body::inverse_inertia + 4 * a, inverse / param(parameters, row::inertia_x + a));

    const float wheelbase = param(parameters, row::wheelbase);
    physical.putf(body::centre_of_mass, 0.0f);
    physical.putf(body::centre_of_mass + 4, param(parameters, row::centre_height));
    // Distance along z from the middle of the wheelbase, negative towards the front. Wheelbase 2.5
    // and ratio 1.5 give 2.5 / 2.5 - 1.25 + 0.09 = -0.16, so a heavier front pulls the centre
    // forward.
    physical.putf(body::centre_of_mass + 8,
                  (wheelbase / (param(parameters, row::weight_ratio) + 1.0f) + wheelbase * -0.5f) + kCentreOffset);

    // The wheel routine reads the centre of mass from the physical work, so the three writes above
    // must be done first.
    vehicle_wheel_positions_4a1e80(physical, parameters);

    // The absolute value keeps x min at or below x max whatever sign the row has.
    const float half = std::fabs(param(parameters, row::box_half_width));
    physical.putf(body::box + 4, half);
    physical.putf(body::box, -half);
    physical.putf(body::box + 8, param(parameters, row::box_bottom));
    physical.putf(body::box + 12, param(parameters, row::box_stored));
    physical.putf(body::box + 16, param(parameters, row::box_front));
    physical.putf(body::box + 20, param(parameters, row::box_rear));
}

void vehicle_wheel_positions_4a1e80(Bytes physical, Bytes parameters) {
    using namespace VLR_UNITY_ID;
    const CourseProbe c = driving::read_vec(physical, body::centre_of_mass);
    // Takes the fixed offset out again, so the wheels' distances follow the weight split alone.
    // With centre z -0.16 and wheelbase 2.5 this is 0.25, the front wheels sit at -1.0 and the
    // rear at 1.5. Front weight 600 times 1.0 then balances rear weight 400 times 1.5.
    const float zc = kCentreOffset - c.z;
    const float wheelbase = param(parameters, row::wheelbase);
    for (std::size_t i = 0; i < 4; ++i) {
        const bool front = i < 2;
        const float track = param(parameters, front ? row::front_track : row::rear_track);
        // Even wheels lie on the negative x side and odd ones on the positive side, each half a
        // track from the middle.
        const float side = (i & 1) ? 0.5f : -0.5f;
        const std::size_t w = driving::kWheelsOffset + driving::kWheelBytes * i;
        physical.putf(w + driving::wheel::position_x, track * side - c.x);
        physical.putf(w + driving::wheel::reference_length,
                      param(parameters, front ? row::front_reference : row::rear_reference) - c.y);
        physical.putf(w + driving::wheel::position_z, zc + wheelbase * (front ? -0.5f : 0.5f));
    }
}

void vehicle_body_corners_4a1fc0(Bytes physical) {
    using namespace VLR_UNITY_ID;
    physical.put32(body::corner_count, 4);
    const CourseProbe c = driving::read_vec(physical, body::centre_of_mass);
    const float x_min = physical.f32(body::box);
    const float x_max = physical.f32(body::box + 4);
    const float bottom = physical.f32(body::box + 8);
    const float front = physical.f32(body::box + 16);
    const float rear = physical.f32(body::box + 20);
    // Same order as the wheels: front pair first, negative x before positive x.
    const float corners[4][3] = {{x_min, bottom, front}, {x_max, bottom, front}, {x_min, bottom, rear},
                                 {x_max, bottom, rear}};
    for (std::size_t k = 0; k < 4; ++k)
        driving::write_vec(physical, body::corners + 12 * k,
                           {corners[k][0] - c.x, corners[k][1] - c.y, corners[k][2] - c.z});
}

void vehicle_collision_init_4f6e40(Bytes car) {
    // The model byte must already be in the car work; vehicle_construct_4a5830 writes it there.
    const std::uint8_t model = driving::get_u8(car, 17);
    if (model >= kVehicleModels) throw std::out_of_range("vehicle collision model");
    const auto& record = vehicle_collision_data().records[model];
    // The cast only satisfies the type of the view: the second form reads the record and does not
    // write to it.
    vehicle_collision_init_4f6e40(car, Bytes(const_cast<std::uint8_t*>(record.data()), record.size()));
}

void vehicle_collision_init_4f6e40(Bytes car, Bytes record) {
    using namespace VLR_UNITY_ID;
    car.require(driving::kCarWorkBytes);
    record.require(1);
    const std::uint32_t n = record.data[0];
    // A count byte, padding up to byte 4, then seven floats for each body. A 60-byte record has
    // room for two bodies, so a count of 3 needs 88 bytes and fails here, before the car is
    // touched.
    record.require(4 + 28 * std::uint64_t{n});
    car.require(kCollisionBodies + kCollisionBody * std::uint64_t{n});

    driving::put_u8(car, 820, driving::get_u8(car, 17));
    driving::put_u8(car, 821, static_cast<std::uint8_t>(n));
    for (std::uint32_t k = 0; k < n; ++k) {
        const std::size_t at = kCollisionBodies + kCollisionBody * k;
        float e[7];
        for (std::size_t j = 0; j < 7; ++j) {
            e[j] = record.f32(4 + 28 * k + 4 * j);
            car.putf(at + 4 * j, e[j]);
        }
        const float x0 = e[0], y0 = e[1], z0 = e[2], x1 = e[3], y1 = e[4], z1 = e[5], r = e[6];
        const float hz = (z0 - z1) * 0.5f;
        const float rr = r * r;
        const float hh = hz * hz;
        // Half the z extent and the radius form a right triangle whose other side is h. For z from
        // -2 to 2 and radius 2.5 it is sqrt(6.25 - 4) = 1.5. The absolute value keeps the root
        // real when the half extent is larger than the radius.
        const X87 h = driving::x87_sqrt(X87(std::fabs((X87(rr) - X87(hh)).value)));
        const float y = (y0 + y1) * 0.5f;
        const float z = (z1 + z0) * 0.5f;
        // The two centres lie h outside the x ends, halfway up and halfway along the box. With h
        // 1.5, x ends of -0.5 and 0.5 move to -2.0 and 2.0.
        driving::write_vec(car, at + 28, {(X87(x0) - h).stored(), y, z});
        driving::write_vec(car, at + 40, {(X87(x1) + h).stored(), y, z});
        car.putf(at + 52, 0.0f);
        car.put32(at + 264, 0);
        // Two groups of four 52-byte slots, each behind a word of its own: 52 leads to 56 and 264
        // to 268. The second group ends at 476, where four last words fill the body up to its 492
        // bytes.
        for (std::size_t group : {std::size_t{56}, std::size_t{268}}) {
            for (std::size_t s = 0; s < 4; ++s) {
                const std::size_t slot = at + group + kContactSlot * s;
                car.putf(slot, 0.0f);
                car.putf(slot + 4, 0.0f);
                // An empty slot holds -1 here, so clearing the memory to zero would not be enough.
                car.puti(slot + 8, -1);
            }
        }
        for (std::size_t b = 0; b < 16; b += 4) car.put32(at + 476 + b, 0);
    }
}

}  // namespace velora::platform
