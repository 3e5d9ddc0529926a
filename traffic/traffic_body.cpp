// A traffic car's body as shown: the rear section swung behind the car like
// a trailer, the camera-inside test that switches its display scene, and the
// lean into turns.
#include "bridge/d3dx_math.h"
#include "traffic/drive_words.h"
#include "traffic/frame_blocks.h"

namespace velora::platform::traffic_module {

namespace {
namespace VLR_UNITY_ID {
using namespace drive;
}  // namespace VLR_UNITY_ID
}  // namespace

namespace {
namespace VLR_UNITY_ID {

constexpr u32 kModels = 0x650500, kPi = 0x6280C8, kMinusPi = 0x5A29D8, kTwoPi = 0x5A29DC;
// kRear and kRearBefore lie 64 bytes apart, the size of one 4x4 float matrix, so neither copy runs
// into the other.
constexpr u32 kHitch = 3184, kHitchAngles = 3196, kRear = 3216, kRearBefore = 3280;

// A matrix pushed for the routine's own use, popped on every exit.
class Pushed {
public:
    Pushed(driving::PcMatrixStack& stack, bool unit) : stack_(stack) {
        if (unit)
            driving::pc_matrix_push_unit(stack_);
        else
            driving::pc_matrix_push(stack_);
    }
    ~Pushed() { driving::pc_matrix_pop(stack_); }
    // A copy would pop the same push a second time, so copying is barred.
    Pushed(const Pushed&) = delete;
    Pushed& operator=(const Pushed&) = delete;

private:
    driving::PcMatrixStack& stack_;
};

// Replaces the top matrix with its inverse, so a caller that still needs the original has to push
// first.
void invert_current(driving::PcMatrixStack& stack) {
    std::uint8_t cur[64] = {}, inv[64] = {};
    driving::pc_matrix_get(stack, driving::Bytes(cur, 64));
    driving::pc_d3dx_matrix_inverse(driving::Bytes(inv, 64), nullptr, driving::Bytes(cur, 64));
    driving::pc_matrix_load(stack, driving::Bytes(inv, 64));
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Drags the hitch point along: last tick's point is brought into the car's space, the angles
// towards it are taken, and a new point is placed 12 units out in that direction. The same angles
// then build the rear matrix. Because each point is derived from the one before, the rear section
// swings after the car instead of turning with it.
void T::shadow_470360(u32 c) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    driving::PcMatrixStack& stack = context->matrices;
    ScratchBlock frame(*this, 32);
    const X87 unit(image_f32(kAngle));
    const auto rad = [&](u32 at) { return (X87(m.i16(at)) * unit).stored(); };
    {
        Pushed car(stack, true);
        driving::pc_matrix_translate_vector(stack, vec(c + kPos));
        driving::pc_matrix_rotate_y(stack, rad(c + 46));
        driving::pc_matrix_rotate_x(stack, rad(c + 44));
        driving::pc_matrix_rotate_z(stack, rad(c + 48));
        {
            // The inverse needs its own push: the pop at the end of this block brings back the car
            // matrix that the rotations below continue from.
            Pushed inverse(stack, false);
            invert_current(stack);
            const driving::CourseProbe local = driving::pc_matrix_point(stack, vec(c + kHitch));
            m.putf(frame.at + 16, local.x);
            m.putf(frame.at + 20, local.y);
            m.putf(frame.at + 24, local.z);
        }
        angles_449800(c + kHitchAngles, frame.at + 16);
        driving::pc_matrix_rotate_y(stack, m.f32(c + kHitchAngles + 4));
        driving::pc_matrix_rotate_x(stack, m.f32(c + kHitchAngles));
        driving::pc_matrix_rotate_z(stack, m.f32(c + kHitchAngles + 8));
        driving::pc_matrix_translate_vector(stack, driving::CourseProbe{0.0f, 0.0f, 12.0f});
        const driving::CourseProbe hitch = driving::pc_matrix_translation(stack);
        m.putf(c + kHitch, hitch.x);
        m.putf(c + kHitch + 4, hitch.y);
        m.putf(c + kHitch + 8, hitch.z);
    }
    const u32 row = kModels + 68u * static_cast<u32>(static_cast<std::int32_t>(sb(m, c + 17)));
    // control_47e780 follows the same pointers and calls this routine only when the result is not
    // zero, so the anchor is not checked again here.
    const u32 anchor = m.u32(m.u32(m.u32(row)) + 4);
    Pushed rear(stack, true);
    // Must run before the new matrix is fetched into kRear below, or the previous one would be
    // lost.
    for (u32 i = 0; i < 64; i += 4) m.put32(c + kRearBefore + i, m.u32(c + kRear + i));
    // Starting from the unit matrix leaves the rear matrix relative to the car, which is why
    // inside_470570 has to undo it as well as the car's own pose.
    driving::pc_matrix_translate_vector(stack, vec(anchor + 4));
    driving::pc_matrix_rotate_y(stack, m.f32(c + kHitchAngles + 4));
    driving::pc_matrix_rotate_x(stack, m.f32(c + kHitchAngles));
    driving::pc_matrix_rotate_z(stack, m.f32(c + kHitchAngles + 8));
    driving::pc_matrix_get(stack, m.bytes(c + kRear, 64));
}

void T::inside_470570(u32 c) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const u32 s = m.u32(c + kIndex);
    // A slot is tested only when its lowest bit equals that of the call's result: slot 5 needs an
    // odd one. A skipped car keeps the flag and scene from its last test.
    if (m.u32(c + 800) == 3 || ((call(0x450680, {}) ^ s) & 1u) != 0) return;
    m.put32(c + kFlagsA, m.u32(c + kFlagsA) & ~4u);
    call(0x440BD0, {s, 64});
    driving::PcMatrixStack& stack = context->matrices;
    const X87 unit(image_f32(kAngle));
    const u32 parts = m.u8(c + 821);
    for (u32 i = 0; i < parts; ++i) {
        ScratchBlock frame(*this, 64);
        const u32 part = c + 824 + 492 * i;
        float z1 = m.f32(part + 8), z0 = m.f32(part + 20);
        const float ext = m.f32(c + 3364);
        // Both z limits move by the same amount, so the box slides along z and keeps its length.
        if (ext > image_f32(0x6281F0)) {
            z1 = (X87(z1) + X87(ext)).stored();
            z0 = (X87(z0) + X87(ext)).stored();
        }
        driving::CourseProbe eye;
        {
            Pushed view(stack, true);
            if (i == 1) {
                driving::pc_matrix_load(stack, m.bytes(c + kRear, 64));
                invert_current(stack);
            }
            // The car's pose is undone with negated angles in the reverse order, ending with the
            // position, so a world point comes out in the box's space.
            driving::pc_matrix_rotate_y(stack, -m.f32(c + 744));
            driving::pc_matrix_rotate_z(stack, -(X87(m.i16(c + 48)) * unit).stored());
            driving::pc_matrix_rotate_x(stack, -(X87(m.i16(c + 44)) * unit).stored());
            const std::int32_t yaw = m.i16(c + 46) + m.i16(c + kSteer);
            driving::pc_matrix_rotate_y(stack, -(X87(yaw) * unit).stored());
            const driving::CourseProbe at = vec(c + kPos);
            driving::pc_matrix_translate_vector(stack, driving::CourseProbe{-at.x, -at.y, -at.z});
            call(0x483E90, {frame.at + 12});
            eye = driving::pc_matrix_point(stack, vec(frame.at + 12));
        }
        if (m.f32(part + 12) <= eye.x && eye.x <= m.f32(part + 0) && m.f32(part + 16) <= eye.y &&
            eye.y <= m.f32(part + 4) && z0 <= eye.z && eye.z <= z1) {
            m.put32(c + kFlagsA, m.u32(c + kFlagsA) | 4u);
            call(0x440BD0, {s, 256});
            return;
        }
    }
}

void T::body_470760(u32 c) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const X87 unit(image_f32(kAngle));
    const X87 pi(image_f32(kPi)), minus_pi(image_f32(kMinusPi)), two_pi(image_f32(kTwoPi));
    const auto wrap = [&](X87 v) {
        while (v > pi) v = v - two_pi;
        while (v < minus_pi) v = v + two_pi;
        return v;
    };
    const auto hold = [](X87 v, float lo, float hi) { return v < X87(lo) ? X87(lo) : (v > X87(hi) ? X87(hi) : v); };

    // control_47e780 copied c + 46 to c + 382 before the car moved, so the difference is this
    // tick's turn. Both are 16-bit and can roll over from 32767 to -32768, hence the wrap.
    X87 r = wrap(X87(m.i16(c + 46)) * unit - X87(m.i16(c + 382)) * unit);
    float factor = image_f32(0x6282B8), lo = image_f32(0x5B439C), hi = image_f32(0x5B43A0);
    const u32 state = m.u32(c + kType);
    if (state == 5 || state == 6) {
        lo = image_f32(0x5B438C);
        hi = image_f32(0x5B4390);
        factor = image_f32(0x628100);
        if (m.f32(c + kSpeed) >= image_f32(0x5B4398) &&
            xabs(X87(m.i16(c + kCurve)) * X87(image_f32(0x628258))) >= X87(image_f32(0x628244)))
            factor = image_f32(0x5B4394);
    }
    r = hold(r * X87(factor), lo, hi);
    const X87 lean = X87(m.i16(c + 50)) * unit;
    const X87 d = wrap(r - lean);
    // The gap to the target is scaled and then clamped, which limits how far the lean can move in
    // one tick.
    const X87 step = hold(d * X87(image_f32(0x628064)), image_f32(0x5B4384), image_f32(0x5B4388));
    const X87 a = wrap(lean + step);
    const X87 to_units(image_f32(0x6282C0));
    m.put16(c + 50, static_cast<std::uint16_t>(t32((a * to_units).value, 0)));
    // This scaled copy is not read back here, so the scaling does not build up from tick to tick.
    const X87 copy = hold(a * X87(image_f32(0x5B4380)), image_f32(kMinusPi), image_f32(kPi));
    m.put16(c + 514, static_cast<std::uint16_t>(t32((copy * to_units).value, 0)));
}

}  // namespace velora::platform::traffic_module
