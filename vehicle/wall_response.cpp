/*
 * Changes a car's heading, velocity, timers and impact level after a wall hit.
 * calc_friction_status turns the body slightly and slides the velocity along the wall, while
 * cw_rebound_status works out the car's angle to the wall and passes it to one of three heading
 * formulas. Both look up the entrapment tables first and share the collision timer and the impact
 * level in the car record. Friction expects the wall normal already stored in the physical record,
 * whereas rebound receives it as an argument. The direction and impact angle helpers at the end
 * write nothing to either record.
 */
#include "vehicle/wall_response.h"

#include "bridge/checked_convert.h"
#include "vehicle/x87_vector.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace velora::driving {

namespace {
namespace VLR_UNITY_ID {

// Byte offsets into the car record. The last field, four bytes at 3576, ends at 3580, the size
// that kWallResponseCarBytes demands; a field further on needs that constant raised.
constexpr std::size_t kCarBits = 8;
constexpr std::size_t kCourseType = 92;
constexpr std::size_t kCourseKey = 100;
constexpr std::size_t kStageKey = 104;
constexpr std::size_t kHeading = 352;
constexpr std::size_t kGearboxValue = 452;
constexpr std::size_t kSpeed = 500;
constexpr std::size_t kLateralSpeed = 620;
constexpr std::size_t kWallSide = 641;
constexpr std::size_t kImpactLevel = 642;
constexpr std::size_t kLoadCountdown = 643;
constexpr std::size_t kReboundCountdown = 644;
constexpr std::size_t kReboundHeading = 646;
constexpr std::size_t kReboundOffset = 648;
constexpr std::size_t kGearboxCopy = 652;
constexpr std::size_t kReboundMode = 656;
constexpr std::size_t kSurfaceBits = 680;
constexpr std::size_t kSoundCooldown = 3363;
constexpr std::size_t kRoadHeading = 3404;
constexpr std::size_t kRoadHeadingNext = 3406;
constexpr std::size_t kReduction = 3508;
constexpr std::size_t kReboundGain = 3516;
constexpr std::size_t kCollisionTimer = 3564;
constexpr std::size_t kGentle = 3576;

// Offsets into the physical record, a separate buffer, so 92 here has nothing to do with 92 in the
// car. The normal's 12 bytes end at 1624, which is kWallResponsePhysicalBytes.
constexpr std::size_t kBodyMatrix = 16;
constexpr std::size_t kVelocity = 92;
constexpr std::size_t kContactFlags = 580;
constexpr std::size_t kWallNormal = 1612;

constexpr std::uint32_t kWallSound = 75;

// Looks for the key in the stage's 16 ranges. Both ends are inclusive, so {100, 120} holds 120,
// and a negative first value ends the list early. Range ends are signed, so a key above 32767
// never matches. A nonzero course type answers false before the table is touched.
bool entrapped(Bytes car, std::uint16_t key, const WallResponseContext& context, Bytes table) {
    if (context.stages == nullptr) throw std::invalid_argument("WallResponseContext.stages is null");
    const std::int32_t stage = static_cast<std::int32_t>(pc_stage_number(*context.stages, car.u32(kStageKey)));
    if (car.u32(kCourseType) != 0) return false;
    if (stage < 0) throw std::out_of_range("negative wall-entrapment stage");
    const Bytes entry = table.sub(static_cast<std::size_t>(stage) * 64u, 64);
    for (std::size_t i = 0; i < 16; ++i) {
        const std::int16_t first = entry.i16(i * 4);
        if (first < 0) break;
        if (first <= key && key <= entry.i16(i * 4 + 2)) return true;
    }
    return false;
}

std::int16_t heading(Bytes car, std::size_t offset) { return car.i16(offset); }

// Keeps the low 16 bits, low byte first, so headings wrap around the full turn: 70000 is stored as
// 4464.
void put_heading(Bytes car, std::size_t offset, std::int32_t units) {
    const std::uint16_t v = static_cast<std::uint16_t>(static_cast<std::uint32_t>(units));
    car.data[offset] = static_cast<std::uint8_t>(v);
    car.data[offset + 1] = static_cast<std::uint8_t>(v >> 8);
}

// The turn-away heading when no rebound formula applies.
void plain_turn(Bytes car, std::int16_t angle) {
    car.put32(kReboundMode, 0);
    // The angle is the car's heading relative to the wall, so taking off five quarters of it
    // leaves the car pointing a quarter of the angle to the other side: 1000 units in, 250 out.
    put_heading(car, kReboundHeading, heading(car, kHeading) - angle * 5 / 4);
}

// Only ever raises the byte, so a weak hit cannot lower the level a harder one left.
void raise_u8(Bytes car, std::size_t offset, std::uint32_t value) {
    if (value > car.data[offset]) car.data[offset] = static_cast<std::uint8_t>(value);
}

// The grouping of the sum affects the rounding, so it should not be rearranged.
X87 length_x87(X87 x, X87 y, X87 z) { return x87_sqrt((x * x + y * y) + z * z); }

// The checks a route choice read makes, run ahead so that no failure comes
// after the rebound's first write.
void preflight_route(const PcRouteContext& route, std::uint32_t stage_word) {
    // A stage word with its top bit set becomes negative here and is refused.
    const std::int32_t stage = static_cast<std::int32_t>(stage_word);
    if (stage < 0) throw std::out_of_range("negative route index");
    const bool automatic = route.automatic[0] != 0 || route.automatic[1] != 0 || route.automatic[2] != 0;
    // Stage 3 needs 4 * 3 + 4 = 16 bytes. The larger checks below apply only when the choice is
    // automatic and still undecided. If the route read comes to touch other data, this list has to
    // follow.
    if (stage <= 13 || automatic) route.words.require(4 * static_cast<std::uint64_t>(stage) + 4);
    if (automatic && route.words.u32(4 * static_cast<std::size_t>(stage)) == kRouteUndecided) {
        route.links.require(52);
        route.words.require(4 * kRouteStages);
        if (route.race_kind == 4) {
            route.records.sub(108u * route.slot, 60);
            route.records.require(868 + 4);
        }
    }
}

// Takes the angle between the direction of travel and the wall plane as 90 degrees minus the angle
// to d. The sign of the dot product is dropped, so moving towards or away from the wall gives the
// same result. The vector d is used as given, without being normalised.
X87 impact_angle(CourseVec3 v, CourseVec3 d, const PcMatrixStack& stack) {
    X87 ux, uy, uz;
    const X87 square = (X87(v.x) * X87(v.x) + X87(v.y) * X87(v.y)) + X87(v.z) * X87(v.z);
    if (square > X87(0.0f)) {
        const X87 inverse = X87(1.0f) / x87_sqrt(square);
        ux = X87(v.x) * inverse;
        uy = X87(v.y) * inverse;
        uz = X87(v.z) * inverse;
    } else {
        // Without any velocity the third row of the current matrix stands in for the direction, so
        // the result then depends on what the caller left on the stack.
        const Bytes m = stack.current();
        ux = X87(m.f32(32));
        uy = X87(m.f32(36));
        uz = X87(m.f32(40));
    }
    const X87 k = (X87(d.z) * uz + X87(d.y) * uy) + X87(d.x) * ux;
    const double mag = std::fabs(k.value);
    X87 phi;
    // A cosine above 1, even by rounding, gives NaN, so callers must choose their comparisons with
    // that in mind.
    if (!std::isfinite(k.value) || mag > 1.0)
        phi = X87(std::numeric_limits<double>::quiet_NaN());
    else if (mag == 1.0)
        phi = X87(0.0f);
    else
        phi = X87(x87_atan2(x87_sqrt((X87(mag) + X87(1.0f)) * (X87(1.0f) - X87(mag))), X87(mag)));
    return X87(1.5707963705062866f) - phi;
}

}  // namespace VLR_UNITY_ID
}  // namespace

bool check_crush_entrapment_length(Bytes car, std::uint16_t key, const WallResponseContext& context) {
    using namespace VLR_UNITY_ID;
    return entrapped(car, key, context, context.crush_entrapment);
}

bool check_friction_entrapment_length(Bytes car, std::uint16_t key, const WallResponseContext& context) {
    using namespace VLR_UNITY_ID;
    return entrapped(car, key, context, context.friction_entrapment);
}

void set_collision_timer(Bytes car, int kind, std::uint8_t level) {
    using namespace VLR_UNITY_ID;
    std::uint32_t target = 0;
    if (kind == 2)
        target = 120;
    else if ((kind == 0 || kind == 1) && level >= 2)
        target = 180;
    else
        return;
    // A longer time already running is kept: at 150, kind 2 changes nothing, while kind 0 at level
    // 2 lifts it to 180.
    if (car.u32(kCollisionTimer) < target) car.put32(kCollisionTimer, target);
}

// Turns the car back by its angle to the wall plus a quarter, then corrects for half of the road's
// heading change. The difference is cut to 16 bits before halving so that it takes the short way
// round.
void calc_rebound_heading(Bytes car, std::int16_t angle) {
    using namespace VLR_UNITY_ID;
    car.require(kRoadHeadingNext + 2);
    car.put32(kReboundMode, 1);
    const std::int32_t b = angle / 4;
    const std::int32_t h = static_cast<std::int16_t>(heading(car, kRoadHeadingNext) - heading(car, kRoadHeading)) / 2;
    // If the road term h lies beyond b on the same side, an eighth of the angle replaces it. For
    // angle 800, b is 200: h = 300 gives a correction of 100 and a total turn of -900, while h =
    // 50 is used as it is and gives -950.
    const std::int32_t correction = b * (h - b) > 0 ? angle / 8 : h;
    put_heading(car, kReboundHeading, heading(car, kHeading) - angle - b + correction);
}

// Builds the heading from the road's direction instead of the car's: the sideways speed is treated
// as one leg of a triangle whose long side is g. The angle argument matters only in the fallback.
void calc_rebound_heading_float(Bytes car, std::int16_t angle) {
    using namespace VLR_UNITY_ID;
    car.require(kReboundGain + 4);
    car.put32(kReboundMode, 2);
    const X87 g = (X87(car.f32(kReboundGain)) * X87(car.f32(kGearboxValue))) * X87(30.0f);
    const X87 lateral(car.f32(kLateralSpeed));
    // The strict comparison keeps the value under the root positive. With g = 100 and a lateral
    // speed of 50 the car leaves 30 degrees off the road heading.
    if (X87(std::fabs(lateral.value)) < g) {
        const X87 across = x87_sqrt(g * g - lateral * lateral);
        const X87 units = X87(x87_atan2(lateral, across)) * X87(kRadiansToUnits);
        put_heading(car, kReboundHeading, truncate_or(units.value, 0) + heading(car, kRoadHeading));
    } else {
        // plain_turn also resets the rebound mode from 2 to 0, and the impact level is cleared
        // rather than raised.
        plain_turn(car, angle);
        car.data[kImpactLevel] = 0;
    }
}

// Runs in four steps: contact flags, impact level, a small turn of the body matrix and the slide
// of the velocity. The scale is the penetration depth in cbw_coli_wall, so deeper contact turns
// the body further. The stack's current matrix is replaced on the way, so callers must finish with
// it beforehand.
void calc_friction_status(Bytes car, Bytes physical, float scale, PcMatrixStack& stack,
                          const WallResponseContext& context) {
    using namespace VLR_UNITY_ID;
    car.require(kWallResponseCarBytes);
    physical.require(kWallResponsePhysicalBytes);
    const std::uint16_t key = car.u16(kCourseKey);
    const bool crush = check_crush_entrapment_length(car, key, context);
    const bool friction = check_friction_entrapment_length(car, key, context);

    const float rate = (car.data[kWallSide] & 1u) ? context.friction_rate_side_set : context.friction_rate_side_clear;
    // The turn is cut to whole heading units before conversion: a scale of 0.5 at a rate of 400
    // gives 200 units, or about 0.0192 radians, and anything below one unit gives no turn.
    const std::int16_t turn = static_cast<std::int16_t>(truncate_or((X87(scale) * X87(rate)).value, 0));
    const float radians = (X87(static_cast<std::int32_t>(turn)) * X87(9.58738019107841e-05)).stored();

    if (context.collision_level >= 2) set_collision_timer(car, 0, context.collision_level);

    // Bit 0x10 is rebuilt on each call and so reflects the current zones, while 0x8 is set each
    // time and later raises the limit in wall_first_threshold.
    std::uint32_t contact = physical.u32(kContactFlags) & ~0x10u;
    if (crush || friction) contact |= 0x10u;
    physical.put32(kContactFlags, contact | 0x8u);

    // Impact level from the speed, coarser inside an entrapment zone.
    const std::uint32_t speed = car.u32(kSpeed);
    const int held = static_cast<int>(crush) + static_cast<int>(friction);
    const int k = held > 0 ? 7 : 8;
    // Smaller shifts give larger levels. A speed of 512 gives a = 4 outside the zones, 8 in one
    // and 64 in both, while b is 2 outside and 4 inside.
    const int m = held == 2 ? 3 : (held == 1 ? 6 : 7);
    const std::uint32_t a = (speed >> m) & 255u;
    const std::uint32_t b = (speed >> k) & 255u;
    const std::uint32_t level = (car.u32(kSurfaceBits) & 0x10F0020u) ? a : b;
    // Blends from the chosen level towards b. With level 4, b 2 and a reduction of 0.5, one is
    // taken off and 3 remains; without the surface bits level equals b and nothing is taken off.
    const X87 reduced = X87(car.f32(kReduction)) * X87(static_cast<std::int32_t>(level - b));
    std::uint32_t impact = level - static_cast<std::uint32_t>(truncate_or(reduced.value));
    if (car.u32(kGentle) != 0) impact /= 3u;
    raise_u8(car, kImpactLevel, impact);

    pc_matrix_identity(stack);
    pc_matrix_rotate_y(stack, radians);
    pc_matrix_multiply_current(stack, physical.sub(kBodyMatrix, kMatrixBytes));
    // Only the rotation slice is written back, so the rest of the body matrix stays as the push
    // left it.
    pc_matrix_store_rotation(stack, physical.sub(kBodyMatrix, kRotationBytes));

    // Slide: drop the velocity's part into the wall, keeping the speed.
    const X87 vx(physical.f32(kVelocity)), vy(physical.f32(kVelocity + 4)), vz(physical.f32(kVelocity + 8));
    const X87 nx(physical.f32(kWallNormal)), ny(physical.f32(kWallNormal + 4)), nz(physical.f32(kWallNormal + 8));
    const X87 c = length_x87(vx, vy, vz);
    const X87 d = (vy * ny + vx * nx) + vz * nz;
    // For v = (3, 0, 4) and n = (0, 0, -1), d is -4 and the slide is (3, 0, 0); scaling by 5 / 3
    // restores the speed of 5. This relies on a normal of about unit length.
    X87 sx = vx - nx * d, sy = vy - ny * d, sz = vz - nz * d;
    const X87 slid = length_x87(sx, sy, sz);
    // A velocity almost straight into the wall leaves next to nothing to scale, and the division
    // would blow up, so the small remainder is left unscaled.
    if (slid > X87(0.0001f)) {
        const X87 keep = c / slid;
        sx = sx * keep;
        sy = sy * keep;
        sz = sz * keep;
    }
    // The y part of the cross product of old and new velocity, which tells the way the velocity
    // would turn. It is replaced only if that agrees with the side code; a zero, as for an exactly
    // head-on hit, leaves it unchanged.
    const X87 side = vz * sx - vx * sz;
    const bool along = car.data[kWallSide] > 1 ? side > X87(0.0f) : side < X87(0.0f);
    if (along) {
        physical.putf(kVelocity, sx.stored());
        physical.putf(kVelocity + 4, sy.stored());
        physical.putf(kVelocity + 8, sz.stored());
    }
}

std::uint32_t cw_rebound_status(Bytes car, Bytes physical, CourseProbe normal, WallReboundContext& context) {
    using namespace VLR_UNITY_ID;
    car.require(kWallResponseCarBytes);
    physical.require(kWallResponsePhysicalBytes);
    if (context.wall.stages == nullptr) throw std::invalid_argument("WallResponseContext.stages is null");
    const bool crush = check_crush_entrapment_length(car, car.u16(kCourseKey), context.wall);

    const std::uint32_t speed = car.u32(kSpeed);
    const bool gentle = car.u32(kGentle) != 0;
    const bool countdown = car.data[kReboundCountdown] != 0;
    const bool primary = car.u32(kCourseType) == 0;
    std::uint32_t property = 0;
    // These conditions mirror the branch below that reads the route choice. They must stay in
    // step, or that branch would use a property of 0 and a route that was not checked.
    if (!gentle && speed > 99 && !countdown && !primary) {
        property = pc_stage_property(*context.wall.stages, car.u32(kStageKey), context.property_cache);
        preflight_route(context.route, property);
    }
    // Decided before any write, so the queue check can still throw with the car untouched. The
    // cooldown byte is signed, so negative values also allow the sound.
    const bool sound = static_cast<std::int8_t>(car.data[kSoundCooldown]) < 1;
    if (sound) pc_sound_queue_preflight(context.sound);

    car.data[kCarBits] &= static_cast<std::uint8_t>(~0x40u);
    car.data[kCarBits + 1] |= 1u;
    set_collision_timer(car, 1, context.wall.collision_level);

    // Heading along the wall, at right angles to its normal: a normal of (0, 0, -1) gives a
    // quarter turn.
    const X87 wall_units = X87(x87_atan2(X87(-normal.z), X87(normal.x))) * X87(kRadiansToUnits);
    std::int32_t w = truncate_or(wall_units.value, 0);
    const std::int32_t apart = static_cast<std::int16_t>(static_cast<std::uint16_t>(w - heading(car, kRoadHeading)));
    // A wall has two directions, and the one within a quarter turn of the road is wanted. With the
    // road at 0, 20000 is too far off and becomes 52768, which is -12768 in 16 bits.
    if ((apart < 0 ? -apart : apart) & 0xC000) w ^= 0x8000;
    const std::int16_t m = static_cast<std::int16_t>(static_cast<std::uint16_t>(heading(car, kHeading) - w));

    // In a crush zone speed is lost: the factor is 0.75 at a reduction of 0, 0.875 at 0.5 and 1 at
    // 1. This has to come before the heading formulas and the copy below, which read the scaled
    // gearbox value.
    if (crush) {
        const X87 r = (X87(1.0f) - X87(car.f32(kReduction))) * X87(-0.25f) + X87(1.0f);
        for (std::size_t i = 0; i < 3; ++i)
            physical.putf(kVelocity + 4 * i, (X87(physical.f32(kVelocity + 4 * i)) * r).stored());
        car.putf(kGearboxValue, (X87(car.f32(kGearboxValue)) * r).stored());
    }
    // While an earlier rebound is still counting down the level is not raised again. Otherwise a
    // reduction of 0.5 asks for level 12. The gentle formula below may still clear it, so this
    // stays ahead of it.
    if (!countdown) {
        const X87 level = (X87(1.0f) - X87(car.f32(kReduction))) * X87(24.0f);
        raise_u8(car, kImpactLevel, static_cast<std::uint8_t>(truncate_or(level.value, 0)));
    }

    std::uint32_t choice = 0;
    // Gentle mode outranks everything else; after it, slow cars and repeated hits take the plain
    // turn.
    if (gentle) {
        calc_rebound_heading_float(car, m);
    } else if (speed < 100 || countdown) {
        plain_turn(car, m);
    } else if (!primary) {
        choice = pc_get_route_choice(context.route, static_cast<std::int32_t>(property));
        // An undecided route gives no road direction to lean on, so the plain turn is used, and
        // the undecided value is still returned.
        if (choice == kRouteUndecided)
            plain_turn(car, m);
        else
            calc_rebound_heading(car, m);
    } else {
        calc_rebound_heading(car, m);
    }

    car.putf(kGearboxCopy, car.f32(kGearboxValue));
    // Depends on the rebound heading chosen above and wraps at 16 bits like the other headings.
    put_heading(car, kReboundOffset, heading(car, kReboundHeading) - car.i16(46));
    // Both counts restart on every rebound, including one that arrives while the old count is
    // still running.
    car.data[kLoadCountdown] = 30;
    car.data[kReboundCountdown] = 36;
    if (sound) {
        car.data[kSoundCooldown] = 60;
        pc_enqueue_sound(context.sound, kWallSound);
    }
    return choice;
}

void pc_direction_xz(float ax, float az, float bx, float bz, Bytes out_x, Bytes out_z) {
    out_x.require(4);
    out_z.require(4);
    const X87 dx = X87(ax) - X87(bx);
    const X87 dz = X87(az) - X87(bz);
    const X87 length = x87_sqrt((dx * dx + X87(0.0f)) + dz * dz);
    // The points (3, 4) and (0, 0) give (0.6, 0.8). Below the limit the raw differences are
    // returned unscaled, and two identical points give (0, 1), so the result is not a zero vector.
    if (length > X87(0.0001f)) {
        const X87 inverse = X87(1.0f) / length;
        out_x.putf(0, (dx * inverse).stored());
        out_z.putf(0, (dz * inverse).stored());
    } else {
        out_x.putf(0, dx.stored());
        out_z.putf(0, length.value == 0.0 ? 1.0f : dz.stored());
    }
}

// Gives the same result as calc_wall_impact_angle_x87, since both hand over to impact_angle; a
// change there reaches the callers of both.
X87 calc_wall_impact_angle(CourseVec3 velocity, CourseVec3 direction, const PcMatrixStack& stack, std::uint32_t) {
    using namespace VLR_UNITY_ID;
    return impact_angle(velocity, direction, stack);
}

X87 calc_wall_impact_angle_x87(CourseVec3 velocity, CourseVec3 direction, const PcMatrixStack& stack,
                               std::uint32_t) {
    using namespace VLR_UNITY_ID;
    return impact_angle(velocity, direction, stack);
}

}  // namespace velora::driving
