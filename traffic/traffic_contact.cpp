// Two cars' collision parts against each other: which corners of one part
// entered the other's box during the last frame, through which side and
// where; then the push that separates the cars and their return to the road.
#include <cmath>
#include <cstring>

#include "bridge/d3dx_math.h"
#include "bridge/pc_matrix_stack.h"
#include "traffic/frame_blocks.h"
#include "traffic/traffic_frame.h"

namespace velora::platform::traffic_module {

namespace {

using driving::CourseProbe;
using driving::X87;
namespace VLR_UNITY_ID {

// Car work.
constexpr u32 kFlags = 0x04, kPos = 0x14, kBranch = 0x5C, kRoute = 0x60, kIndex = 0x64, kSection = 0x230,
              kExtraYaw = 0x2E8, kParts = 0x335, kPart0 = 0x338, kPartBytes = 0x1EC, kHold = 0xB4E;
// Collision part: box words and the corner flags.
constexpr u32 kXMax = 0, kZMax = 8, kXMin = 12, kZMin = 20, kCorners = 476;
// Contact entry.
constexpr u32 kEntry0 = 4, kEntryBytes = 52, kCar = 0, kFlag = 4, kSide = 8, kFraction = 12, kDirection = 16,
              kPoint = 28, kCorner = 40;

// Game constants.
constexpr u32 kOne = 0x62806C, kMinusOne = 0x6280C4, kAngle = 0x628254, kLeast = 0x5E0AB8, kFarthest = 0x59943C;
constexpr u32 kLaneTables = 0x780228;

u32 part_of(u32 car, u32 p) { return car + kPart0 + kPartBytes * p; }

CourseProbe point_by(const float* m, CourseProbe p) { return driving::vector_detail::transform_point(m, p); }

float axis(const CourseProbe& v, int a) { return a == 0 ? v.x : v.z; }

// A side's crossing, when the corner crossed it.
struct Crossing {
    bool filled = false;
    std::int32_t id = -1;
    float fraction = 0.0f;
    CourseProbe point{};
    float distance = 0.0f;
};

}  // namespace VLR_UNITY_ID
}  // namespace

// Empties the head word and four corner entries of a contact record, the fourth written out at 4 +
// 3 * 52 = 160. Points and directions keep their old values, so they count only where the flag is
// set.
void T::rec_clear_4f6b90(u32 r) {
    memory->put32(r, 0);
    for (u32 i = 0; i < 3; ++i) {
        memory->put32(r + 8 + 52 * i, 0);
        memory->put32(r + 12 + 52 * i, 0xFFFFFFFFu);
        memory->put32(r + 4 + 52 * i, 0);
    }
    memory->put32(r + 164, 0);
    memory->put32(r + 168, 0xFFFFFFFFu);
    memory->put32(r + 160, 0);
}

// Starts the matrix anew as a car's world-to-part transform, undoing the steps of car_out_4f9000
// in reverse order. Followed by car_out_4f9000 for a second car, it carries points from that car's
// part into this one's frame. The offsets passed in choose which stored placement is used;
// kExtraYaw is the same field for both.
void T::car_into_4f9000(u32 car, u32 part, u32 m, u32 h, u32 ax, u32 az, u32 ay, u32 pos) {
    using namespace VLR_UNITY_ID;
    driving::PcMatrixStack& s = context->matrices;
    driving::pc_matrix_identity(s);
    if (part == 1) {
        std::uint8_t inverse[64] = {};
        driving::pc_matrix_load(s, memory->bytes(car + m, 64));
        driving::pc_matrix_get(s, driving::Bytes(inverse, 64));
        driving::pc_d3dx_matrix_inverse(driving::Bytes(inverse, 64), nullptr, driving::Bytes(inverse, 64));
        driving::pc_matrix_load(s, driving::Bytes(inverse, 64));
    }
    const X87 k(image_f32(kAngle));
    const auto angle = [&](std::int32_t w) { return -(X87(w) * k).stored(); };
    driving::pc_matrix_rotate_y(s, 0.0f - memory->f32(car + kExtraYaw));
    driving::pc_matrix_rotate_z(s, angle(memory->i16(car + az)));
    driving::pc_matrix_rotate_x(s, angle(memory->i16(car + ax)));
    driving::pc_matrix_rotate_y(s, angle(std::int32_t{memory->i16(car + h)} + memory->i16(car + ay)));
    const CourseProbe p = vec(car + pos);
    driving::pc_matrix_translate_vector(s, {-p.x, -p.y, -p.z});
}

// Multiplies onto the matrix already there, so a caller wanting plain part-to-world has to load
// identity first, as boxes_4f9000 does for its world points.
void T::car_out_4f9000(u32 car, u32 part, u32 m, u32 h, u32 ax, u32 az, u32 ay, u32 pos) {
    using namespace VLR_UNITY_ID;
    driving::PcMatrixStack& s = context->matrices;
    const X87 k(image_f32(kAngle));
    const auto angle = [&](std::int32_t w) { return (X87(w) * k).stored(); };
    driving::pc_matrix_translate_vector(s, vec(car + pos));
    driving::pc_matrix_rotate_y(s, angle(std::int32_t{memory->i16(car + h)} + memory->i16(car + ay)));
    driving::pc_matrix_rotate_x(s, angle(memory->i16(car + ax)));
    driving::pc_matrix_rotate_z(s, angle(memory->i16(car + az)));
    driving::pc_matrix_rotate_y(s, memory->f32(car + kExtraYaw));
    if (part == 1) driving::pc_matrix_multiply_current(s, memory->bytes(car + m, 64));
}

// Finds where corner P of the other car crossed this box's edge. Moving P by both matrices gives
// its path in the box's own frame, so the box can be treated as standing still. Of the sides
// crossed, the one nearest the corner's previous place is written to entry e.
u32 T::edge_hit_4f86c0(u32 e, const float* prev, const float* cur, CourseProbe P, CourseProbe D, u32 box1) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& mem = *memory;
    const float x_max1 = mem.f32(box1 + kXMax), z_max1 = mem.f32(box1 + kZMax);
    const float x_min1 = mem.f32(box1 + kXMin), z_min1 = mem.f32(box1 + kZMin);
    const float A = image_f32(kOne);
    const float least = image_f32(kLeast);
    const CourseProbe pp = point_by(prev, P), pc = point_by(cur, P);
    const CourseProbe dc = driving::vector_detail::direction(cur, D);
    const bool inside = pc.x <= x_max1 && x_min1 <= pc.x && pc.z <= z_max1 && z_min1 <= pc.z;

    // a: 0 for x, 2 for z; o the other horizontal axis.
    const auto side = [&](std::int32_t id, int a, float plane, bool high, int sign) {
        Crossing c;
        const int o = 2 - a;
        const X87 m = X87(axis(pc, a)) - X87(axis(pp, a));
        // Too little motion along this axis gives no crossing and keeps the division below from a
        // divisor near zero.
        if (X87(least) > X87(std::fabs(m.value))) return c;
        // F is 0 at the previous place and 1 at the present one: plane 2, from 3 to 1, gives 0.5.
        // From 1.5 to 1 it gives -1, as the corner was past the plane already; that is accepted
        // only when the corner is inside.
        const float F = (plane - axis(pp, a)) / m.stored();
        const bool forward = high ? axis(pp, a) >= axis(pc, a) : axis(pc, a) >= axis(pp, a);
        bool accept;
        // Forward means moving inward through this side. A corner moving outward but still inside
        // is accepted for a plane it has yet to reach: from 1 to 1.5 against plane 2, F is 2.
        if (forward)
            accept = (0.0f <= F && F <= A) || (F < 0.0f && inside);
        else
            accept = inside ? F >= 0.0f : (0.0f <= F && F <= A);
        if (!accept) return c;
        // A diagonal that points out of the edge's side leaves the slot
        // empty; a NaN component is no such diagonal and goes on.
        if (sign > 0 ? axis(dc, a) >= 0.0f : axis(dc, a) <= 0.0f) return c;
        float L = (A - F) * axis(pp, o) + F * axis(pc, o);
        ScratchBlock k(*this, 16);
        const auto put_k = [&] {
            const CourseProbe K = a == 0 ? CourseProbe{plane, 0.0f, L} : CourseProbe{L, 0.0f, plane};
            mem.putf(k.at, K.x);
            mem.putf(k.at + 4, K.y);
            mem.putf(k.at + 8, K.z);
            return K;
        };
        put_k();
        const float lo = a == 0 ? z_min1 : x_min1, hi = a == 0 ? z_max1 : x_max1;
        // Measured to the crossing before L is limited to the edge, so the clamping doesn't alter
        // which side is nearest.
        const float distance = driving::x87_sqrt([&] {
            const X87 dx = X87(pp.x) - X87(mem.f32(k.at)), dy = X87(pp.y) - X87(mem.f32(k.at + 4)),
                      dz = X87(pp.z) - X87(mem.f32(k.at + 8));
            return (dz * dz + dx * dx) + dy * dy;
        }()).stored();
        if (inside) {
            if (L < lo) L = lo;
            if (L > hi) L = hi;
        } else if (L < lo || L > hi) {
            // Off the edge's extent; a NaN bound or position is not off it.
            return c;
        }
        c.point = put_k();
        c.filled = true;
        c.id = id;
        // Runs from 0 at hi to 1 at lo: L = 1 on an edge from -2 to 2 gives 0.25.
        c.fraction = (hi - L) / (hi - lo);
        c.distance = distance;
        return c;
    };
    const Crossing found[4] = {side(0, 0, x_max1, true, +1), side(2, 0, x_min1, false, -1),
                               side(3, 2, z_max1, true, +1), side(1, 2, z_min1, false, -1)};
    // The strict compare keeps the first of equal distances, in the order of sides 0, 2, 3, 1. A
    // crossing at kFarthest or beyond isn't chosen at all.
    float best = image_f32(kFarthest);
    const Crossing* chosen = nullptr;
    for (const Crossing& c : found)
        if (c.filled && c.distance < best) {
            best = c.distance;
            chosen = &c;
        }
    mem.put32(e + kSide, static_cast<u32>(chosen != nullptr ? chosen->id : -1));
    if (chosen != nullptr) {
        mem.putf(e + kFraction, chosen->fraction);
        mem.putf(e + kPoint, chosen->point.x);
        mem.putf(e + kPoint + 4, chosen->point.y);
        mem.putf(e + kPoint + 8, chosen->point.z);
        mem.putf(e + kCorner, pc.x);
        mem.putf(e + kCorner + 4, pc.y);
        mem.putf(e + kCorner + 8, pc.z);
        mem.put32(e + kFlag, 1);
        return 1;
    }
    mem.put32(e + kFlag, 0);
    return 0;
}

// Tests the corners of part p2 of c2 against the box of part p1 of c1 and fills record r. It
// overwrites the top matrix, so the caller has to have pushed one. The two matrices, from the
// previous and the present placement, include the motion of both cars.
u32 T::boxes_4f9000(u32 r, u32 c1, u32 c2, u32 p1, u32 p2) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& mem = *memory;
    driving::PcMatrixStack& s = context->matrices;
    ScratchBlock frames(*this, 128);
    car_into_4f9000(c1, p1, 0xCD0, 0xC2E, 0x17C, 0x180, 0x17E, 0x16C);
    car_out_4f9000(c2, p2, 0xCD0, 0xC2E, 0x17C, 0x180, 0x17E, 0x16C);
    driving::pc_matrix_get(s, mem.bytes(frames.at, 64));
    car_into_4f9000(c1, p1, 0xC90, 0xC2C, 0x2C, 0x30, 0x2E, 0x14);
    car_out_4f9000(c2, p2, 0xC90, 0xC2C, 0x2C, 0x30, 0x2E, 0x14);
    driving::pc_matrix_get(s, mem.bytes(frames.at + 64, 64));
    float prev[16], cur[16];
    for (u32 i = 0; i < 16; ++i) {
        prev[i] = mem.f32(frames.at + 4 * i);
        cur[i] = mem.f32(frames.at + 64 + 4 * i);
    }

    const u32 box1 = part_of(c1, p1), box2 = part_of(c2, p2);
    const float x_max2 = mem.f32(box2 + kXMax), z_max2 = mem.f32(box2 + kZMax);
    const float x_min2 = mem.f32(box2 + kXMin), z_min2 = mem.f32(box2 + kZMin);
    const float A = image_f32(kOne), N = image_f32(kMinusOne);
    u32 result = 0;
    {
        ScratchBlock slots(*this, 64);
        const CourseProbe corners[4] = {{x_max2, 0.0f, z_max2}, {x_max2, 0.0f, z_min2},
                                        {x_min2, 0.0f, z_min2}, {x_min2, 0.0f, z_max2}};
        for (u32 i = 0; i < 4; ++i) {
            const CourseProbe D{i < 2 ? A : N, A, (i == 0 || i == 3) ? A : N};
            if (edge_hit_4f86c0(r + kEntry0 + kEntryBytes * i, prev, cur, corners[i], D, box1) != 0) result = 1;
        }
    }
    for (u32 i = 0; i < 4; ++i) {
        const u32 e = r + kEntry0 + kEntryBytes * i;
        if (mem.u32(e + kFlag) != 1) continue;
        mem.put32(r, 1);
        // Reset for each hit, since car_out_4f9000 multiplies onto what is there. The stored
        // points are in the frame of c1's part and become world positions here, by the present
        // placement.
        driving::pc_matrix_identity(s);
        car_out_4f9000(c1, p1, 0xC90, 0xC2C, 0x2C, 0x30, 0x2E, 0x14);
        const auto put = [&](u32 at, const CourseProbe& v) {
            mem.putf(at, v.x);
            mem.putf(at + 4, v.y);
            mem.putf(at + 8, v.z);
        };
        put(e + kPoint, driving::pc_matrix_point(s, vec(e + kPoint)));
        put(e + kCorner, driving::pc_matrix_point(s, vec(e + kCorner)));
        const float A0 = image_f32(kOne), N0 = image_f32(kMinusOne);
        // The direction runs along the crossed side: side 0, at x max, gets the z axis.
        // separate_4f8490 uses it to strip the sliding part from the push.
        CourseProbe dir{0.0f, 0.0f, 0.0f};
        switch (mem.i32(e + kSide)) {
        case 0: dir = {0.0f, 0.0f, N0}; break;
        case 1: dir = {N0, 0.0f, 0.0f}; break;
        case 2: dir = {0.0f, 0.0f, A0}; break;
        case 3: dir = {A0, 0.0f, 0.0f}; break;
        default: break;
        }
        put(e + kDirection, driving::pc_matrix_vector(s, dir));
        mem.put32(e + kCar, c2);
        // The corner flags belong to c2, whose corner went in, and add up over the tick's contacts
        // until reset_car clears them.
        mem.put32(box2 + kCorners + 4 * i, 1);
    }
    return result;
}

// Picks the flagged entry with the longest way between corner and crossing point. The first one is
// taken even at length zero, and equal lengths keep the earlier. With nothing flagged d isn't
// written, so the result has to be checked before d is used.
u32 T::longest_4f6ac0(u32 r, u32 v, u32 d) {
    using namespace VLR_UNITY_ID;
    memory->put32(v + 8, 0);
    memory->put32(v + 4, 0);
    memory->put32(v, 0);
    ScratchBlock w(*this, 16);
    bool taken = false;
    for (u32 i = 0; i < 4; ++i) {
        const u32 e = r + kEntry0 + kEntryBytes * i;
        if (memory->u32(e + kFlag) == 0) continue;
        sub_40efa0(w.at, e + kPoint, e + kCorner);
        if (!taken || len_40f0e0(v) < X87(len_40f0e0(w.at).stored())) {
            for (u32 c = 0; c < 12; c += 4) {
                memory->put32(v + c, memory->u32(w.at + c));
                memory->put32(d + c, memory->u32(e + kDirection + c));
            }
        }
        taken = true;
    }
    return taken ? 1 : 0;
}

// Reduces both records to one push g that moves b clear of a. ra holds b's corners in a's box, so
// its vector serves as it is; rb holds a's corners in b's box and is negated. The longer wins, rb
// on a tie. b takes 1 - x of g and a takes x the other way: at 0.75, a moves three quarters of it.
u32 T::separate_4f8490(u32 a, u32 b, u32 ra, u32 rb, float x) {
    using namespace VLR_UNITY_ID;
    ScratchBlock f(*this, 80);
    const u32 v1 = f.at, d1 = f.at + 16, v2 = f.at + 32, d2 = f.at + 48, t = f.at + 64;
    const u32 in_a = longest_4f6ac0(ra, v1, d1);
    const u32 in_b = longest_4f6ac0(rb, v2, d2);
    if (in_a == 0 && in_b == 0) return 0;
    const float N = image_f32(kMinusOne), A = image_f32(kOne);
    u32 g = v1, n = d1;
    if (in_b != 0 && (in_a == 0 || !(len_40f0e0(v2) < X87(len_40f0e0(v1).stored())))) {
        scale_40f050(v2, v2, N);
        g = v2;
        n = d2;
    }
    scale_40f050(t, g, A - x);
    add_40ef10(b + kPos, t);
    // Adding t and then taking off its projection on n leaves the part square to the crossed side:
    // with n along z, a push of (0.3, 0, 0.4) moves b by 0.3 in x. t is overwritten, so a's share
    // is scaled from g again.
    project_40f1f0(t, t, n);
    sub_40ef70(b + kPos, t);
    snap_car(b);
    call(0x4A2650, {b});
    scale_40f050(t, g, x);
    sub_40ef70(a + kPos, t);
    project_40f1f0(t, t, n);
    add_40ef10(a + kPos, t);
    snap_car(a);
    call(0x4A2650, {a});
    return 1;
}

// Works on a copy: the call gets q for the position and a result word right after it, and the car
// takes the position back from q unless that word is 1. A car with flag 2 stays where it was
// pushed.
void T::snap_car(u32 c) {
    using namespace VLR_UNITY_ID;
    if ((memory->u8(c + kFlags) & 2u) != 0) return;
    ScratchBlock q(*this, 16);
    for (u32 i = 0; i < 12; i += 4) memory->put32(q.at + i, memory->u32(c + kPos + i));
    call(0x43EB60, {256, q.at, 0, 0, q.at + 12});
    if (memory->u32(q.at + 12) == 1) return;
    for (u32 i = 0; i < 12; i += 4) memory->put32(c + kPos + i, memory->u32(q.at + i));
}

// Looks the car up at its new position and renews branch, section and index. The route word
// changes with the branch alone: from 0 to 2 it becomes 100, back to 0 it becomes 0. Section -1
// gives index 0 without a table read.
void T::replace_4f69f0(u32 c) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    if ((m.u8(c + kFlags) & 2u) != 0) return;
    const u32 old = m.u32(c + kBranch);
    const u32 branch = call(0x43EB60, {256, c + kPos, c + kSection, 0, 0});
    const u32 section = m.u32(c + kSection);
    const std::uint16_t index =
        section == 0xFFFFFFFFu ? 0 : m.u16(m.u32(kLaneTables + 4 * branch) + 2 * section);
    m.put32(c + kBranch, branch);
    m.put16(c + kIndex, index);
    if (branch != old) m.put32(c + kRoute, branch != 0 ? 100 : 0);
    // A running hold isn't restarted. The loop below reads the car's recorded contacts, so the
    // records have to be copied in before this call; the first pair is the flag and side of corner
    // 1 in part 0's first slot.
    if (m.u16(c + kHold) != 0) return;
    static constexpr u32 kPairs[8][2] = {{0x3A8, 0x3AC}, {0x47C, 0x480}, {0x3DC, 0x3E0}, {0x4B0, 0x4B4},
                                         {0x410, 0x414}, {0x4E4, 0x4E8}, {0x444, 0x448}, {0x518, 0x51C}};
    const u32 parts = m.u8(c + kParts);
    for (u32 p = 0; p < parts; ++p)
        for (const auto& pair : kPairs)
            if (m.u32(c + pair[0] + kPartBytes * p) != 0 && m.u32(c + pair[1] + kPartBytes * p) == 3)
                m.put16(c + kHold, 60);
}

}  // namespace velora::platform::traffic_module
