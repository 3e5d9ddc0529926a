// The flagman: a six-motion cycle between two stand positions of his course
// set, a cloth flag hanging from one bone, and a run-away when a car comes
// at him after the start. He moves only while the camera sees him.
#include <bit>

#include "bridge/pc_matrix_angles.h"
#include "bridge/pc_matrix_stack.h"
#include "robots/robot_chars.h"
#include "robots/robot_work.h"
#include "robots/robots_local.h"

namespace velora::platform {
namespace {

using robots_local::bits;
using robots_local::probe;

using driving::CourseProbe;
using driving::X87;
using robots_detail::Port;
using u32 = std::uint32_t;

// These are fixed guest globals, not fields of w, so two flagman works would share one position,
// cycle and step.
constexpr u32 kPosition = 0x82F2FC;
constexpr u32 kFlagmanRotation = 0x82F378;
constexpr u32 kCycle = 0x82F11C;
constexpr u32 kFirst = 0x82F5D4;
constexpr u32 kRunning = 0x82F5E4;
constexpr u32 kStep = 0x82F5E8;

u32 motion_work(const PcRaceMemory& m, u32 w) { return kRobotMotionWorks + kRobotMotionWorkBytes * m.u32(w); }

// Set-up and the flag both depend on this test: sets 1 and 3 take character 3 and hang the flag on
// bone 17, the others take character 4 and bone 26.
bool narrow_set(u32 set) { return set == 1 || set == 3; }

void copy3(PcRaceMemory& m, u32 to, u32 from) {
    for (u32 i = 0; i < 3; ++i) m.put32(to + 4 * i, m.u32(from + 4 * i));
}

// Unit, translated to his position, turned z then y then x, into w+16.
void stand_matrix(PcRaceContext& ctx, u32 w) {
    PcRaceMemory& m = ctx.memory;
    driving::PcMatrixStack& s = ctx.matrices;
    // Starting from a pushed unit matrix keeps the caller's current matrix out of the result. The
    // translation lands at w+64, which control reads as his position.
    driving::pc_matrix_push_unit(s);
    driving::pc_matrix_translate_vector(s, probe(m, kPosition));
    driving::pc_matrix_rotate_z(s, m.f32(kFlagmanRotation + 8));
    driving::pc_matrix_rotate_y(s, m.f32(kFlagmanRotation + 4));
    driving::pc_matrix_rotate_x(s, m.f32(kFlagmanRotation));
    driving::pc_matrix_get(s, m.bytes(w + 16, 64));
    driving::pc_matrix_pop(s);
}

// The current motion's name against the name of the set's first motion,
// byte for byte up to and including the terminator.
bool first_motion(const PcRaceMemory& m, u32 r, u32 set) {
    // The high half of a motion id picks a 16-byte group entry, the low half a name in its list:
    // id 0x00030005 reads the list pointer at groups+52 and the name pointer at list+20.
    const u32 first = m.u32(0x6547D8 + 4 * set);
    const u32 groups = m.u32(0x84D970);
    const u32 names = m.u32(groups + 16 * (first >> 16) + 4);
    const u32 a = m.u32(r + 160);
    const u32 b = m.u32(names + 4 * (first & 0xFFFF));
    for (u32 i = 0;; ++i) {
        const std::uint8_t x = m.u8(a + i);
        if (x != m.u8(b + i)) return false;
        if (x == 0) return true;
    }
}

}  // namespace

void race_robot_flagman_init_488710(PcRaceContext& ctx, u32 w) {
    PcRaceMemory& m = ctx.memory;
    const u32 set = m.u32(0x78024C);  // 1
    race_robot_common_init_487810(ctx, w);
    race_robot_set_chara_487c30(ctx, w, narrow_set(set) ? 3 : 4);
    // Each set owns six motion ids of four bytes, hence the stride of 24.
    m.put32(kCycle, 0x654760 + 24 * set);  // 2
    copy3(m, kPosition, 0x5C1564 + 12 * set);
    copy3(m, kFlagmanRotation, 0x5C1564 + 12 * set + 120);
    m.put32(kFirst, m.u32(0x6547D8 + 4 * set));
    m.put32(kRunning, 0);
    m.put32(kStep, 0);
    const u32 r = motion_work(m, w);  // 3
    Port::call(ctx, 0x4F2280, {m.u32(0x6547D8 + 4 * set)}, r);
    // A loop count of 0 makes the motion stop at its last frame and raise bit 4 of r+8, which
    // control waits for.
    Port::call(ctx, 0x4F1E60, {0}, r);
    // Control measures the camera distance from w+64 before it rebuilds the matrix, so the matrix
    // must exist before the first control call.
    stand_matrix(ctx, w);  // 4
    Port::call(ctx, 0x402100, {});
}

void race_robot_flagman_control_488820(PcRaceContext& ctx, u32 w) {
    PcRaceMemory& m = ctx.memory;
    const u32 set = m.u32(0x78024C);  // 1
    const u32 v = m.u32(0x79F574);
    const CourseProbe eye = probe(m, v + 248);
    const CourseProbe aim = probe(m, v + 260);
    const CourseProbe at = probe(m, w + 64);
    if (Port::length(eye, at) > m.f32(0x654850)) {  // 2
        m.put32(w + 4, m.u32(w + 4) & ~0x8000u);
        return;
    }
    // Set before the facing test below, so a near flagman behind the camera keeps his flag drawn
    // while his motion stands still.
    m.put32(w + 4, m.u32(w + 4) | 0x8000u);  // 3
    // Neither difference is normalised here, so the threshold applies to the product of both
    // lengths and the cosine, not to an angle alone.
    if (Port::dot(Dangle::sub(aim, eye), Dangle::sub(at, eye)) < m.f32(0x619A34)) return;
    const u32 r = motion_work(m, w);
    // As long as the counter is 120 or more, the motion is put back to frame 0 each time and
    // cannot reach its end.
    if (static_cast<std::int16_t>(Port::call(ctx, 0x49B2D0, {})) >= 120)  // 4
        Port::call(ctx, 0x4F1D30, {bits(0.0f)}, r);
    // Bit 4 stays set until another motion is connected, which clears it, so each finished motion
    // starts one successor.
    if ((m.u32(r + 8) & 4) != 0 && m.u32(kRunning) == 0) {  // 5
        const u32 list = m.u32(kCycle);
        u32 k = m.u32(kStep);
        // A blend length of 0 cuts straight to the motion. The cut is kept for step 0 when he
        // already plays the set's first motion; the other changes blend over 20 frames.
        if (k == 0 && first_motion(m, r, set))
            Port::call(ctx, 0x4F2320, {m.u32(list), bits(0.0f), bits(0.0f)}, r);
        else
            Port::call(ctx, 0x4F2320, {m.u32(list + 4 * k), bits(0.0f), bits(20.0f)}, r);
        // A blended connect leaves the loop count alone, so it is set to 0 here for the next end
        // to be noticed.
        Port::call(ctx, 0x4F1E60, {0}, r);
        copy3(m, kPosition, 0x5C15A0 + 12 * set);
        k += 1;
        // Steps run from 0 to 5; after step 5, k becomes 6 and wraps to 0.
        m.put32(kStep, static_cast<std::int32_t>(k) > 5 ? 0 : k);
    }
    if (m.u32(kRunning) == 0 && race_robot_flagman_runaway_487a30(ctx) == 1 &&  // 6
        static_cast<std::int16_t>(Port::call(ctx, 0x49B2D0, {})) <= 0) {
        // The name test sees a motion connected just above, because connect replaces the name
        // pointer at once.
        const u32 table = first_motion(m, r, set) ? 0x6547EC : 0x654800;
        Port::call(ctx, 0x4F2320, {m.u32(table + 4 * set), bits(0.0f), bits(4.0f)}, r);
        // This stops the cycle and further car tests until init clears it.
        m.put32(kRunning, 1);
    }
    // Must follow the position change above and precede the flag, which starts from this matrix.
    stand_matrix(ctx, w);  // 7
    race_robot_control_488450(ctx, w);
    const u32 bone = narrow_set(set) ? 17 : 26;  // 8: the flag
    if (static_cast<std::int32_t>(bone) < static_cast<std::int16_t>(m.u16(r + 104))) {
        const u32 b = m.u32(r + 116) + 848 * bone;
        if (b != 0) {
            driving::PcMatrixStack& s = ctx.matrices;
            driving::pc_matrix_push_load(s, m.bytes(w + 16, 64));
            // Bone matrices are relative to the robot, so the bone is multiplied onto his stand
            // matrix before the flag step reads the current matrix.
            driving::pc_matrix_multiply_current(s, m.bytes(b, 64));
            Port::call(ctx, 0x402140, {});
            driving::pc_matrix_pop(s);
        }
    }
}

u32 race_robot_flagman_runaway_487a30(PcRaceContext& ctx) {
    PcRaceMemory& m = ctx.memory;
    driving::PcMatrixStack& s = ctx.matrices;
    const CourseProbe flagman = probe(m, kPosition);
    const float radius = m.f32(0x654858);
    const float reach = m.f32(0x654854);
    u32 result = 0;
    driving::pc_matrix_push(s);
    for (u32 i = 0; i < 4; ++i) {
        if ((m.u8(0x79FB50 + i) & 3) == 0) continue;
        const u32 car = m.u32(0x799D18) + 4336 * i;
        const float d = Port::length(probe(m, car + 20), flagman);  // 1
        // Cars within the radius are skipped, which also keeps the square root below from taking a
        // negative number.
        if (!(radius < d)) continue;
        driving::pc_matrix_load(s, m.bytes(car + 176, 64));  // 2
        const CourseProbe h = driving::pc_matrix_vector(s, {0.0f, 0.0f, m.f32(0x6280C4)});
        const CourseProbe p = driving::pc_matrix_point(s, {0.0f, 0.0f, m.f32(0x6282A4)});
        CourseProbe u = Dangle::sub(flagman, p);
        driving::pc_unit_vector_40eeb0(u);
        const float q = Port::dot(u, h);
        // This is the cosine of the half angle that a circle of the given radius around him fills
        // at distance d: radius 3 and distance 5 give 0.8. A larger q means the car's heading
        // falls inside that circle.
        const X87 limit = driving::x87_sqrt(X87(d) * X87(d) - X87(radius) * X87(radius)) / X87(d);
        if (X87(q).value > limit.value && reach > d) result = 1;  // 3
    }
    driving::pc_matrix_pop(s);
    return result;
}

void race_robot_flagman_display_4879d0(PcRaceContext& ctx, u32 w) {
    race_robot_display_487880(ctx, w);
    if ((ctx.memory.u32(w + 4) & 0x8000) == 0) return;
    driving::pc_matrix_push_unit(ctx.matrices);
    Port::call(ctx, 0x409E00, {6});
    Port::call(ctx, 0x402170, {});
    driving::pc_matrix_pop(ctx.matrices);
}

void race_robot_flagman_destroy_487a00(PcRaceContext& ctx, u32 w) {
    // The motion record is found through the first word of w, so it is released before w itself is
    // handed on.
    Port::call(ctx, 0x4F2260, {}, motion_work(ctx.memory, w));
    Port::call(ctx, 0x514E80, {w});
    Port::call(ctx, 0x4021A0, {});
}

}  // namespace velora::platform
