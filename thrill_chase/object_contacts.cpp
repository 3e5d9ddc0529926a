// How course objects notice the cars: movables pushed out of a car's box,
// posts and hoops touched, pickups taken through their gate, and the rise
// and the sparks of a taken pickup.
#include <bit>
#include <cmath>

#include "bridge/checked_convert.h"
#include "bridge/course_probe.h"
#include "bridge/d3dx_math.h"
#include "bridge/pc_matrix_stack.h"
#include "bridge/x87.h"
#include "thrill_chase/object_work.h"
#include "thrill_chase/rigid_body.h"
#include "traffic/frame_blocks.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_records.h"

namespace velora::platform::traffic_module {

namespace {

using driving::CourseProbe;
using driving::X87;
namespace VLR_UNITY_ID {
namespace w = object;

// The constants from here to kView are guest addresses, not values. Floats are fetched through
// them at use, kView holds a pointer to follow, and kRequestManager is handed to `call` as it is.
constexpr u32 kRequestManager = 0x7F9460;
constexpr u32 kTypeTable = 0x6817C0;  // 20 bytes a type: half size, push factor, gravity factor
constexpr u32 kReach2 = 0x5C1C68, kTailReach2 = 0x6282CC, kTailPush = 0x5C37B0;
constexpr u32 kHalf = 0x628064, kOne = 0x62806C, kMinusOne = 0x6280C4;
constexpr u32 kLift17 = 0x62813C, kCone17 = 0x6282A0, kBend17 = 0x628088;
constexpr u32 kVelocityShare = 0x5B43A4, kSmall = 0x6281F0, kPushMoving = 0x5C4030, kPush = 0x5C4034;
constexpr u32 kTouchReach = 0x6282A4, kBallReach = 0x6282D4, kPost = 0x6280E4;
constexpr u32 kRiseStart = 0x5C3FB0, kRiseSpeed = 0x5C3FB4, kRiseFall = 0x5B02C0, kRiseShrinkAfter = 0x5C4038;
constexpr u32 kShrinkRing = 0x5C3FF0, kShrinkHoop = 0x5C3FB8;
constexpr u32 kSpinPassed = 0x5B02B0, kSpinPost = 0x5C3FDC;
constexpr u32 kAngleUnit = 0x628254, kSparkBase = 0x5C3FE0, kSparkScale = 0x5C403C, kSparkSprite = 0x6282D8;
constexpr u32 kBlinkRate = 0x628134;
constexpr u32 kView = 0x79F574;

// Car work fields.
constexpr u32 kCarFlags = 0x04, kCarFlagsB = 0x08, kCarPosition = 0x14, kCarVelocity = 0x20;
// The angles at kCarAngles are three 16-bit numbers, x, y and z two bytes apart, and need
// kAngleUnit before use. Object angles, in contrast, are floats.
constexpr u32 kCarAngles = 0x2C, kCarMatrix = 0x70, kCarHeading = 0x160, kCarEarlier = 0x16C;
constexpr u32 kCarSpeed = 0x1C4, kBoxX1 = 0x338, kBoxX2 = 0x344, kBoxZ1 = 0x340, kBoxZ2 = 0x34C;
constexpr u32 kCarCentre = 0xD28, kCarGateCount = 0xD36;

void put(const PcRaceMemory& m, u32 at, CourseProbe v) {
    m.putf(at, v.x);
    m.putf(at + 4, v.y);
    m.putf(at + 8, v.z);
}

// Both low bits count: 2 and 6 pass, while 3 fails because bit 0 is set too.
bool running(const PcRaceMemory& m, u32 slot) { return (m.u8(rec::kSlotFlags + slot) & 3u) == 2; }

// Kinds that hit_cars_4a9410 tests against slot 8 alone. touch_near_4aa140 keeps a list of its own
// that differs: 0x570022 is held to slot 8 there but not here.
bool player_only(u32 kind) {
    switch (kind) {
    case 0x570021:
    case 0x570023:
    case 0x570024:
    case 0x57002A:
    case 0x57002B:
    case 0x57002C:
    case 0x570031:
    case 0x570039:
    case 0x1EE0001:
        return true;
    default:
        return false;
    }
}

// The car's frame on the stack (identity, translated to the box centre,
// times the car's orientation), kept in `keep`, then inverted in place; the
// answer is `point` in the car's frame.
CourseProbe in_car_frame(T& t, u32 car, u32 keep, CourseProbe point) {
    driving::PcMatrixStack& stack = t.context->matrices;
    // Overwrites the top of the stack, so a caller must have pushed a matrix first. On return the
    // inverse is left there.
    driving::pc_matrix_identity(stack);
    driving::pc_matrix_translate_vector(stack, t.vec(car + kCarCentre));
    driving::pc_matrix_multiply_current(stack, t.memory->bytes(car + kCarMatrix, 64));
    const driving::Bytes current = stack.current();
    // Stored before the inversion, because hit_cars_4a9410 reloads it to get from the car's frame
    // back to the world.
    driving::pc_matrix_get(stack, t.memory->bytes(keep, 64));
    // `current` is a view of the stack's top, so the inverse lands where pc_matrix_point reads it
    // next.
    driving::pc_d3dx_matrix_inverse(current, nullptr, current);
    return driving::pc_matrix_point(stack, point);
}

// The half extents of a car's box, each the half of a difference.
float half_z(const T& t, const PcRaceMemory& m, u32 car) {
    // Z1 has to be the larger edge, as X1 in half_x; swapped edges would give a negative extent
    // and shrink the box.
    return t.image_f32(kHalf) * (m.f32(car + kBoxZ1) - m.f32(car + kBoxZ2));
}
float half_x(const T& t, const PcRaceMemory& m, u32 car) {
    return t.image_f32(kHalf) * (m.f32(car + kBoxX1) - m.f32(car + kBoxX2));
}

// The car's contacts make sounds and set its flag only while racing.
bool audible(const PcRaceMemory& m, u32 car) {
    return m.u32(rec::kRaceState) == 16 && (m.u32(car + kCarFlags) & 3u) == 1;
}

// An object matrix: translation, the three turns in the order given, and
// the uniform scale.
void object_matrix(T& t, u32 work, bool spark_order) {
    // Works on a pushed unit matrix and pops it on both ways out, so the caller's current matrix
    // is untouched and the stack stays level if a step throws.
    const PcRaceMemory& m = *t.memory;
    driving::PcMatrixStack& stack = t.context->matrices;
    driving::pc_matrix_push_unit(stack);
    try {
        driving::pc_matrix_translate_vector(stack, t.vec(work + w::kPosition));
        const CourseProbe a = t.vec(work + w::kAngles);
        // Turns don't commute, so the two orders give different matrices from the same angles.
        // pickup_ctrl and taken_rise use y, x, z; spark_taken uses x, z, y.
        if (spark_order) {
            driving::pc_matrix_rotate_x(stack, a.x);
            driving::pc_matrix_rotate_z(stack, a.z);
            driving::pc_matrix_rotate_y(stack, a.y);
        } else {
            driving::pc_matrix_rotate_y(stack, a.y);
            driving::pc_matrix_rotate_x(stack, a.x);
            driving::pc_matrix_rotate_z(stack, a.z);
        }
        const float s = m.f32(work + w::kScale);
        float scale[16] = {s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1.0f};
        // Multiplied in last, the scale acts on the model first and leaves the position alone:
        // with no turns, scale 2 and position x = 10, a model point at x = 1 lands at 12, not 22.
        driving::pc_matrix_multiply_current(stack, driving::Bytes(reinterpret_cast<std::uint8_t*>(scale), 64));
        driving::pc_matrix_get(stack, m.bytes(work + w::kMatrix, 64));
    } catch (...) {
        driving::pc_matrix_pop(stack);
        throw;
    }
    driving::pc_matrix_pop(stack);
}

// A frame counter that stops one past its last frame.
void next_frame(const PcRaceMemory& m, u32 at, std::int32_t last) {
    // With last = 10, a stored 8 becomes 9, 9 becomes 11, and 11 stays 11. That resting value
    // above `last` is what ends the sprites in spark_taken, which draws while f <= last.
    const std::int32_t next = static_cast<std::int32_t>(m.u32(at) + 1u);
    m.put32(at, static_cast<u32>(next >= last ? static_cast<std::int32_t>(static_cast<u32>(last) + 1u) : next));
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Answers 1 when two segments in the x/z plane cross or touch. Each address holds four floats: x
// and z of one end, then x and z of the other.
u32 T::segments_449d00(u32 a, u32 b) {
    const PcRaceMemory& m = *memory;
    struct P {
        float x, z;
    };
    const P a1{m.f32(a), m.f32(a + 4)}, a2{m.f32(a + 8), m.f32(a + 12)};
    const P b1{m.f32(b), m.f32(b + 4)}, b2{m.f32(b + 8), m.f32(b + 12)};
    // The four range tests are more than a shortcut. For segments on one line the side tests below
    // give 0 and pass, so (0,0)-(1,0) and (2,0)-(3,0) are told apart only here.
    if (std::fmin(a1.x, a2.x) > std::fmax(b1.x, b2.x)) return 0;
    if (std::fmin(a1.z, a2.z) > std::fmax(b1.z, b2.z)) return 0;
    if (std::fmin(b1.x, b2.x) > std::fmax(a1.x, a2.x)) return 0;
    if (std::fmin(b1.z, b2.z) > std::fmax(a1.z, a2.z)) return 0;
    // Twice the signed area of the triangle p, q, r: its sign tells on which side of the line pq
    // the point r lies. For p = (0,0) and q = (2,2), r = (0,2) gives 4 and r = (2,0) gives -4.
    const auto orient = [](P p, P q, P r) { return r.x * (p.z - q.z) + (r.z - p.z) * q.x + p.x * (q.z - r.z); };
    const auto sign = [](float v) { return v > 0.0f ? 1 : v < 0.0f ? -1 : 0; };
    // A positive product means both ends lie on one side, so no crossing. A 0 passes, so an end on
    // the line counts as touching. A car that stood still gives a segment of no length: it passes
    // here and is decided by the next test.
    if (sign(orient(a1, a2, b1)) * sign(orient(a1, a2, b2)) > 0) return 0;
    return sign(orient(b1, b2, a1)) * sign(orient(b1, b2, a2)) <= 0 ? 1u : 0u;
}

// Runs through the slots and, for each running car near enough, tests the body's centre against
// the car's box in the car's frame. On a hit it lays a contact plane on the nearest box face,
// settles the body against it, and adds a push from the car's speed. The answer is 1 if at least
// one car hit. The body's position is read again for each car, so a shift made by one car counts
// for the next.
u32 T::hit_cars_4a9410(u32 work) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const u32 kind = m.u32(work + w::kKind);
    const u32 last_event = player_only(kind) ? 8u : 31u;
    // Guest memory, because the body routines take addresses. `plane` holds three vectors, the 36
    // bytes from 0x40 to `depth` at 0x64.
    ScratchBlock block(*this, 288);
    const u32 keep = block.at, plane = block.at + 0x40, depth = block.at + 0x64, cpt = block.at + 0x70;
    const u32 force = block.at + 0x80, dir = block.at + 0x90, motion = block.at + 0xA0, zero = block.at + 0xB0;
    const u32 delta = block.at + 0xC0, rv = block.at + 0xD0;
    const u32 type = m.u32(work + w::kType);
    const u32 row = kTypeTable + 20 * type;
    CourseProbe h = vec(row);
    float pf = m.f32(row + 12);
    float r2 = image_f32(kReach2);
    // The manager is asked for this one kind only. A nonzero answer swaps in another reach and
    // makes the half sizes 2.5 times as large, so 0.4 becomes 1.0.
    if (kind == 0x570023 && call(0x55A930, {}, kRequestManager) != 0) {
        r2 = image_f32(kTailReach2);
        h = {2.5f * h.x, 2.5f * h.y, 2.5f * h.z};
        pf = pf * image_f32(kTailPush);
    }
    const u32 r = work + body::kInWork;
    const u32 body_pos = r + body::kPosition;
    const float one = image_f32(kOne), minus_one = image_f32(kMinusOne);
    u32 hit = 0;
    driving::PcMatrixStack& stack = context->matrices;
    // in_car_frame overwrites the top matrix for each car, so a copy is pushed for it to work on.
    driving::pc_matrix_push(stack);
    try {
        for (u32 e = 8; e <= last_event; ++e) {
            if (!running(m, e)) continue;
            const u32 car = m.u32(rec::work_of_slot(e));
            sub_40efa0(delta, body_pos, car + kCarCentre);
            // Both sides are squares, which saves a root, and a far car is dropped before the
            // matrix inversion. A reach shorter than the distance to a box corner would lose
            // contacts that the box test finds.
            if (dot2_40f110(delta).value > static_cast<double>(r2)) continue;
            const CourseProbe l = in_car_frame(*this, car, keep, vec(body_pos));
            const float hz = half_z(*this, m, car), hx = half_x(*this, m, car);
            // The object's half size is added to the car's, so the object can be tested as a
            // point; its own turn is not considered.
            const float big_z = hz + h.z, big_x = hx + h.x;
            // Written as a negated range, so a NaN coordinate fails the comparison and the car is
            // skipped. Height is not tested against the box; it counts through the distance above.
            if (!(-big_z <= l.z && l.z <= big_z)) continue;
            if (!(-big_x <= l.x && l.x <= big_x)) continue;

            CourseProbe q = l, nb{0.0f, 0.0f, 0.0f};
            // Compares |x|/hx with |z|/hz to pick the face. With hx = 1 and hz = 2.5, the point x
            // = 0.9, z = 1.5 gives 2.25 > 1.5 and takes a side; x = 0.5, z = 2 gives 1.25 and
            // takes an end, as a tie would.
            const X87 s = (X87(std::fabs(l.x)) / X87(hx)) * X87(hz);
            if (s.value > static_cast<double>(std::fabs(l.z))) {
                if (l.x > 0.0f) {
                    q.x = big_x;
                    nb.x = one;
                } else {
                    nb.x = minus_one;
                    q.x = -big_x;
                }
            } else if (l.z > 0.0f) {
                q.z = big_z;
                nb.z = one;
            } else {
                q.z = -big_z;
                nb.z = minus_one;
            }
            m.put32(r + body::kAwake, 1);
            if (audible(m, car)) {
                if (m.u32(work + w::kHitSound) != 0) call(0x424940, {m.u32(work + w::kHitSound)});
                m.put32(car + kCarFlagsB, m.u32(car + kCarFlagsB) | 0x2000u);
            }
            // Replaces the inverse that in_car_frame left on the stack with the car's own matrix,
            // so the plane built below comes out in world coordinates.
            driving::pc_matrix_load(stack, m.bytes(keep, 64));
            // A second point 0.01 behind the face, towards the inside of the box: with normal x =
            // 1, q.x = 2 gives 1.99.
            const CourseProbe q2{q.x + -0.01f * nb.x, q.y + -0.01f * nb.y, q.z + -0.01f * nb.z};
            put(m, plane + body::plane::kNormal, driving::pc_matrix_vector(stack, nb));
            put(m, plane + body::plane::kTop, driving::pc_matrix_point(stack, q));
            put(m, plane + body::plane::kBottom, driving::pc_matrix_point(stack, q2));

            const auto car_motion = [&] {
                // Leaves the unit direction of the car's last move in `motion` as well as
                // returning it; the type 17 push below takes its dot product from there.
                sub_40efa0(motion, car + kCarPosition, car + kCarEarlier);
                put(m, motion, driving::pc_normalize_vector_40ef00(vec(motion)));
                return vec(motion);
            };
            // These two types are moved out of the box by the contact depth along the car's motion
            // and get no impulse. The contact point is worked out after the move, from the new
            // position. Other types stay in place and get an impulse, provided a contact point was
            // found.
            if (type == 17 || type == 60) {
                const u32 mask = contact_517770(r, plane, work + body::kPointsInWork, depth, 0);
                const CourseProbe mv = car_motion();
                const float d = m.f32(depth);
                const CourseProbe p = vec(body_pos);
                put(m, body_pos, {p.x + d * mv.x, p.y + d * mv.y, p.z + d * mv.z});
                contact_point_517a40(r, plane, work + body::kPointsInWork, mask, cpt);
            } else {
                const u32 mask = contact_517770(r, plane, work + body::kPointsInWork, depth, 1);
                if (contact_point_517a40(r, plane, work + body::kPointsInWork, mask, cpt) != 0) {
                    impulse_517d90(r, plane, cpt, force);
                    force_516f20(r, force, cpt);
                }
            }

            sub_40efa0(dir, body_pos, car + kCarCentre);
            // Weighting the height before normalizing tilts the push: (3, 8, 0) with a factor of
            // 0.5 becomes (3, 4, 0), then (0.6, 0.8, 0).
            m.putf(dir + 4, m.f32(dir + 4) * pf);
            put(m, dir, driving::pc_normalize_vector_40ef00(vec(dir)));
            if (type == 17) {
                // Pushed along the car's motion, without torque.
                const CourseProbe mv = car_motion();
                const float c = dot_40efd0(dir, motion).stored();
                CourseProbe d{mv.x, mv.y + image_f32(kLift17), mv.z};
                if (c < image_f32(kCone17)) {
                    // Since c is the cosine between two unit vectors, the cone test above keeps 1
                    // - c over zero while the cone's value is at most one. d differs from mv in
                    // height alone, so kappa scales just the lift: at c = 0 it equals the bend
                    // constant, at c = -1 half of it.
                    const float kappa = image_f32(kBend17) / (one - c);
                    d = {kappa * (d.x - mv.x) + mv.x, kappa * (d.y - mv.y) + mv.y, kappa * (d.z - mv.z) + mv.z};
                    d = {d.x + mv.x, d.y + mv.y, d.z + mv.z};
                    d = driving::pc_normalize_vector_40ef00(d);
                }
                put(m, dir, d);
                // The push follows the car's velocity less this share of the object's. If the car
                // does 20 along z and the share comes to 5, the force is 15 times the factor, so
                // an object already moving along is pushed less.
                const float share = image_f32(kVelocityShare);
                const CourseProbe v = vec(r + body::kVelocity);
                const CourseProbe av{(X87(share) * X87(v.x)).stored(), share * v.y, share * v.z};
                const CourseProbe cv = vec(car + kCarVelocity);
                put(m, rv, {cv.x - av.x, cv.y - av.y, cv.z - av.z});
                const float small = image_f32(kSmall);
                const bool still = std::fabs(av.x) < small && std::fabs(av.y) < small && std::fabs(av.z) < small;
                const float g = image_f32(still ? kPush : kPushMoving);
                const float sp = (len_40f0e0(rv) * X87(g)).stored();
                put(m, force, {sp * d.x, sp * d.y, sp * d.z});
                force_516fa0(r, force, zero, cpt);
            } else {
                const float sp = m.f32(car + kCarSpeed) * image_f32(kPush);
                const CourseProbe d = vec(dir);
                put(m, force, {sp * d.x, sp * d.y, sp * d.z});
                force_516f20(r, force, cpt);
            }
            // Written for each hit, so with cars in slots 8 and 12 both touching, 12 remains,
            // though both have pushed.
            m.put32(work + w::kLastCar, e);
            hit = 1;
        }
    } catch (...) {
        driving::pc_matrix_pop(stack);
        throw;
    }
    driving::pc_matrix_pop(stack);
    return hit;
}

// The sensing half of hit_cars_4a9410: same distance and box tests, but nothing is pushed. It
// needs the kind, the position, a sound at 0x78 and a radius at 0x90, so pickup_ctrl can pass a
// probe in place of a real object. The slot goes to 0x80, which stays as it was when no car
// touches.
u32 T::touch_near_4aa140(u32 work) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const u32 kind = m.u32(work + w::kKind);
    float reach = image_f32(kTouchReach);
    bool player = false;
    if (kind == 0x570039 || kind == 0x1EE000D) {
        player = true;
    } else if (kind == 0x1EE0004) {
        player = true;
        reach = image_f32(kBallReach);
    } else {
        // Unsigned, so a kind below 0x570021 wraps to a huge number and matches none of the
        // ranges; 0x570031 gives 16 and matches.
        const u32 n = kind - 0x570021;
        player = n <= 3 || (n >= 9 && n <= 11) || n == 16;
    }
    ScratchBlock block(*this, 128);
    const u32 keep = block.at, delta = block.at + 0x40;
    const X87 r2 = X87(reach) * X87(reach);
    u32 touched = 0;
    driving::PcMatrixStack& stack = context->matrices;
    driving::pc_matrix_push(stack);
    try {
        for (u32 e = 8; e <= (player ? 8u : 31u); ++e) {
            if (!running(m, e)) continue;
            const u32 car = m.u32(rec::work_of_slot(e));
            sub_40efa0(delta, work + w::kPosition, car + kCarCentre);
            if (dot2_40f110(delta).value > r2.value) continue;
            const CourseProbe l = in_car_frame(*this, car, keep, vec(work + w::kPosition));
            const float big_z = half_z(*this, m, car) + m.f32(work + 0x90);
            if (!(-big_z <= l.z && l.z <= big_z)) continue;
            const float big_x = half_x(*this, m, car) + m.f32(work + 0x90);
            if (!(-big_x <= l.x && l.x <= big_x)) continue;
            if (audible(m, car) && m.u32(work + 0x78) != 0) call(0x424940, {m.u32(work + 0x78)});
            // The last touching car wins.
            m.put32(work + 0x80, e);
            touched = 1;
        }
    } catch (...) {
        driving::pc_matrix_pop(stack);
        throw;
    }
    driving::pc_matrix_pop(stack);
    return touched;
}

// Rebuilds the matrix even for a hidden pickup, then looks at the player's car in three ways:
// through the gate, touching the post at 0xBC, touching the post at 0xB4. The first that holds
// writes its code to 0x7C, starts `taken` and ends the call, so one call starts it at most once.
void T::pickup_ctrl(u32 work, u32 taken) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const u32 car = m.u32(rec::kPlayerWork);
    object_matrix(*this, work, false);
    if ((m.u32(work + w::kFlags) & 1u) == 0 || m.u32(work + 0xA0) == 0) return;
    ScratchBlock block(*this, 368);
    const u32 segment = block.at, probe = block.at + 0x10;
    // The car's path since its earlier position, x and z only. Testing the path and not the point
    // catches a car that passes the whole gate between two calls.
    m.put32(segment, m.u32(car + kCarEarlier));
    m.put32(segment + 4, m.u32(car + kCarEarlier + 8));
    m.put32(segment + 8, m.u32(car + kCarPosition));
    m.put32(segment + 12, m.u32(car + kCarPosition + 8));
    for (u32 c = 0; c < 12; c += 4) m.put32(work + 0x84 + c, m.u32(car + kCarPosition + c));

    // The gate's two ends at 0xB4 are also the posts tested below. The height test has an upper
    // limit alone: a car too far above the pickup passes over it, one below still takes it.
    if (segments_449d00(segment, work + 0xB4) != 0 &&
        m.f32(work + w::kScale) * image_f32(kTouchReach) + m.f32(work + w::kPosition + 4) >
            m.f32(car + kCarPosition + 4)) {
        // The gate count is looked at just when 0x45C440 answers 25. It is a signed byte, so 0xFF
        // reads as -1 and gives code 1, not 3.
        const bool counted = call(0x45C440, {}) != 25 || static_cast<std::int8_t>(m.u8(car + kCarGateCount)) >= 1;
        m.put32(work + 0x7C, counted ? 3u : 1u);
        call(0x440B90, {taken});
        return;
    }
    const float post = image_f32(kPost);
    const float y = post + m.f32(work + w::kPosition + 4);
    // Fills a probe with the fields touch_near_4aa140 reads. The kind 0x570031 limits the search
    // to slot 8, and the radius follows the pickup's scale.
    const auto touch_post = [&](u32 x_at, u32 z_at) {
        put(m, probe + w::kPosition, {m.f32(x_at), y, m.f32(z_at)});
        m.putf(probe + 0x90, post * m.f32(work + w::kScale));
        m.put32(probe + 0x78, 205);
        m.put32(probe + w::kKind, 0x570031);
        return touch_near_4aa140(probe) != 0;
    };
    if (touch_post(work + 0xBC, work + 0xC0)) {
        m.put32(work + 0x7C, 1);
        call(0x440B90, {taken});
        return;
    }
    if (touch_post(work + 0xB4, work + 0xB8)) {
        m.put32(work + 0x7C, 2);
        call(0x440B90, {taken});
    }
}

// Each call steps a timer at 0x74 and places the pickup above the player's car at a height taken
// from that timer, so it follows the car while it rises, shrinks and spins. A sprite is then drawn
// at its projected position.
void T::taken_rise(u32 work, u32 variant) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const u32 car = m.u32(rec::kPlayerWork);
    const bool faded = (m.u32(work + w::kFlags) & 1u) == 0 || m.u32(work + 0x94) == 0;
    u32 state;
    if ((variant & 1u) != 0) {
        if (m.u32(work + 0x7C) == 2 && faded) return;
        state = 2;
    } else {
        // Variant 0 goes on if the manager answers nonzero or, failing that, if 0x45C440 answers
        // 15. Otherwise nothing has been changed yet.
        if (call(0x55A930, {}, kRequestManager) == 0 && call(0x45C440, {}) != 15) return;
        if (m.u32(work + 0x7C) == 0 && faded) return;
        state = 0;
    }
    const float t = m.f32(work + 0x74) + image_f32(kRiseStart);
    // A thrown path over the car's height: if the speed were 6 and the fall 4, t = 0.5 would give
    // 3 - 1 = 2 above the car. kRiseStart is the step added to t on each call.
    const float y = (t * image_f32(kRiseSpeed) - (t * t) * image_f32(kRiseFall)) + m.f32(car + kCarPosition + 4);
    m.put8(work + 0x7C, static_cast<std::uint8_t>(state));
    m.put32(work + 0x80, 0xFFFFFFFFu);
    m.putf(work + 0x74, t);
    if (image_f32(kRiseShrinkAfter) < t) {
        const float s = m.f32(work + w::kScale) - image_f32((variant & 1u) != 0 ? kShrinkRing : kShrinkHoop);
        m.putf(work + w::kScale, s);
        // Stops the scale from going negative, which would turn the model inside out, and clears
        // 0x94 so that the `faded` test can end later calls.
        if (s < 0.0f) {
            m.putf(work + w::kScale, 0.0f);
            m.put32(work + 0x94, 0);
        }
    }
    m.putf(work + w::kAngles + 4, m.f32(work + w::kAngles + 4) + image_f32(kBallReach));
    put(m, work + w::kPosition, {m.f32(car + kCarPosition), y, m.f32(car + kCarPosition + 8)});
    object_matrix(*this, work, false);

    ScratchBlock block(*this, 16);
    const u32 view = m.u32(kView);
    {
        // The braces pop the view's matrix before 0x429530 is called.
        PushedMatrix pushed(*this, view + 0x140);
        project_449940(work + w::kPosition, block.at, m.f32(view + 0xB0), m.f32(view + 0xB4));
    }
    call(0x429530, {0x2C0000, m.u32(block.at), std::bit_cast<u32>(0.0f - m.f32(block.at + 4)), 5, m.u32(work + 0x98)});
    next_frame(m, work + 0x98, m.i32(work + 0xA0));
}

// Spins the taken pickup and, while its spin is zero, draws five sprites around the car along
// `directions`. When the timer at 0x74 runs out, it closes the event.
void T::spark_taken(u32 work, u32 directions) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    if (call(0x55A930, {}, kRequestManager) == 0) {
        const u32 mode = call(0x45C440, {});
        if (mode != 16 && mode != 25) return;
    }
    const u32 car = m.u32(rec::kPlayerWork);
    const std::int32_t f = m.i32(work + 0xA8), last = m.i32(work + 0xB0);
    if (f == last && m.u32(work + 0x7C) == 0 && ((m.u32(work + w::kFlags) & 1u) == 0 || m.u32(work + 0xA0) == 0))
        return;
    // pickup_ctrl's code is used once: 1 and 2 each load a spin into 0x94, while 3 leaves it
    // alone. It is cleared below, so later calls keep the same spin.
    const u32 state = m.u32(work + 0x7C);
    if (state == 1) m.put32(work + 0x94, m.u32(kSpinPassed));
    if (state == 2) m.put32(work + 0x94, m.u32(kSpinPost));
    m.putf(work + 0x74, m.f32(work + 0x74) + image_f32(kRiseStart));
    m.putf(work + w::kAngles + 4, m.f32(work + w::kAngles + 4) + m.f32(work + 0x94));
    m.put32(work + 0x7C, 0);
    m.put32(work + 0x80, 0xFFFFFFFFu);

    ScratchBlock block(*this, 144);
    const u32 points = block.at, matrix = block.at + 0x40;
    // A pickup taken by touching a post has a spin loaded; unless that is zero, it shows no
    // sprites.
    if (m.f32(work + 0x94) == 0.0f && f <= last) {
        driving::PcMatrixStack& stack = context->matrices;
        const X87 unit(image_f32(kAngleUnit));
        const auto angle = [&](u32 at) { return (X87(m.i16(at)) * unit).stored(); };
        driving::pc_matrix_push_unit(stack);
        try {
            driving::pc_matrix_translate_vector(stack, vec(car + kCarCentre));
            driving::pc_matrix_rotate_y(stack, angle(car + kCarAngles + 2));
            driving::pc_matrix_rotate_x(stack, angle(car + kCarAngles));
            driving::pc_matrix_rotate_z(stack, angle(car + kCarAngles + 4));
            // The ring shrinks with the frame: f = 0 gives six steps over the base, f = 6 the base
            // itself, and from 7 on it is 1.5.
            const float size = f > 6 ? 1.5f
                                     : static_cast<float>(6 - f) * image_f32(kLift17) + image_f32(kSparkBase);
            const X87 theta(angle(car + kCarHeading));
            const X87 rho(image_f32(kTouchReach));
            const CourseProbe c = vec(car + kCarPosition);
            for (u32 i = 0; i < 5; ++i) {
                const CourseProbe d = vec(directions + 12 * i);
                const CourseProbe v = driving::pc_matrix_vector(stack, {size * d.x, size * d.y, size * d.z});
                CourseProbe p{v.x + c.x, v.y + c.y, v.z + c.z};
                // Shifts the point back by rho against the heading: at heading 0 the sine is 0 and
                // the cosine 1, so just z drops by rho.
                p.x = (X87(p.x) - X87(driving::x87_sin(theta)) * rho).stored();
                p.z = (X87(p.z) - X87(driving::x87_cos(theta)) * rho).stored();
                put(m, points + 12 * i, p);
            }
        } catch (...) {
            driving::pc_matrix_pop(stack);
            throw;
        }
        driving::pc_matrix_pop(stack);

        const u32 view = m.u32(kView);
        PushedMatrix pushed(*this, view + 0x140);
        const float sx = m.f32(view + 0xB0), sy = m.f32(view + 0xB4);
        for (u32 i = 0; i < 5; ++i) {
            const u32 p = points + 12 * i;
            // Projects in place, so the z read next is the projected point's.
            project_449940(p, p, sx, sy);
            const float z = m.f32(p + 8);
            // A depth near zero gives scale 0 instead of a division by almost nothing. Otherwise
            // size falls with distance: z = -20 gives half the scale of z = -10.
            const float scale = image_f32(kSmall) > std::fabs(z)
                                    ? 0.0f
                                    : ((sy * image_f32(kSparkScale)) / (0.0f - z)) * image_f32(kSparkSprite);
            translation_4393a6(matrix, m.f32(p), 0.0f - m.f32(p + 4), 0.0f);
            call(0x4289E0, {0x2C0002, 5, matrix, static_cast<u32>(f), std::bit_cast<u32>(scale)});
        }
        // Stepped after the loop, so the five sprites share one frame.
        next_frame(m, work + 0xA8, last);
    }

    // What is left of the pickup's time, with kTouchReach serving as the limit here. At zero or
    // less the event closes; within the last kOne it blinks.
    const float d = image_f32(kTouchReach) - m.f32(work + 0x74);
    if (d <= 0.0f) {
        call(0x4401D0, {call(0x440B80, {})});
    } else if (image_f32(kOne) >= d) {
        const X87 k = X87(d) * X87(image_f32(kBlinkRate));
        // The truncated product's lowest bit becomes bit 1 of the flags. At a rate of 30, d = 0.5
        // gives 15 and sets it, d = 0.48 gives 14 and clears it.
        const u32 bit = static_cast<u32>(driving::truncate_or(k.value)) & 1u;
        m.put32(work + w::kFlags, (m.u32(work + w::kFlags) & ~u32{2}) | (bit << 1));
    }
    // Comes last so that it takes in the angle stepped above; it also runs on the call that closes
    // the event.
    object_matrix(*this, work, true);
}

}  // namespace velora::platform::traffic_module
