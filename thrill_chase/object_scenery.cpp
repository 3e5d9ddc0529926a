// Scenery the cars do not touch: billboards facing the eye, animated and
// spinning models, the light that travels with the player's car, and the two
// model displays, plain and blended between ticks.
#include <bit>
#include <cstdint>

#include "bridge/checked_convert.h"
#include "bridge/course_probe.h"
#include "bridge/d3dx_math.h"
#include "bridge/x87.h"
#include "thrill_chase/object_cases.h"
#include "traffic/traffic_records.h"

namespace velora::platform::traffic_module::cases {

namespace {

using driving::CourseProbe;
using driving::X87;
namespace VLR_UNITY_ID {
namespace w = object;

// Poses each object on the matrix stack shared through the context and stores the result in its
// work record, where the display functions read it. Several tick functions also write the finished
// translation back over w::kPosition, so a local start position that is needed again must be kept
// in other fields. The spinning model and the light rely on their start functions for the fields
// their ticks continue from. The animated model keeps an old and a new matrix, which the blended
// display mixes.
constexpr u32 kAnimationTables = 0x84D6C0, kAnimationStep = 0x62812C;
constexpr u32 kSpinA = 0x5A29DC, kSpinB = 0x628134, kSpinC = 0x5B4434, kSpinD = 0x6281C0;
constexpr u32 kSpinHeight = 0x7D3184;
constexpr u32 kLightOffset = 0x5C4014, kFadeStep = 0x5A91BC, kLightColour = 0x628304;
constexpr u32 kBallDisplayScale = 0x6280B0, kWheelDisplayScale = 0x6282A0;
constexpr u32 kEye = 0xF8;

// Turns the top matrix about z, then y, then x. The order matters, because the same three angles
// applied in another order give another pose.
void rotate_zyx(T& t, u32 angles) {
    driving::PcMatrixStack& stack = t.context->matrices;
    const CourseProbe a = t.vec(angles);
    driving::pc_matrix_rotate_z(stack, a.z);
    driving::pc_matrix_rotate_y(stack, a.y);
    driving::pc_matrix_rotate_x(stack, a.x);
}

void store_translation(T& t, u32 at) { put_vec(*t.memory, at, driving::pc_matrix_translation(t.context->matrices)); }

// Picks the matrix an object is placed under: a list field of 0 means the first base, any other
// value the second.
u32 list_base(const PcRaceMemory& m, u32 work) { return m.u32(work + w::kList) != 0 ? kSecondBase : kFirstBase; }

// The pose facing the eye: s+0x0C holds eye - position on entry.
void face_eye(T& t, u32 work, u32 s, u32 to_eye) {
    const PcRaceMemory& m = *t.memory;
    // The angles land at s as x, y, z and are applied below as y, x, z, so s needs 12 bytes that
    // do not overlap to_eye.
    t.angles_449800(s, to_eye);
    driving::PcMatrixStack& stack = t.context->matrices;
    Pushed unit(t, Pushed::kUnit);
    driving::pc_matrix_translate_vector(stack, t.vec(work + w::kPosition));
    driving::pc_matrix_rotate_y(stack, m.f32(s + 4));
    driving::pc_matrix_rotate_x(stack, m.f32(s));
    driving::pc_matrix_rotate_z(stack, m.f32(s + 8));
    driving::pc_matrix_get(stack, m.bytes(work + w::kMatrix, 64));
}

u32 group_mode(const PcRaceMemory& m, u32 work) { return m.u32(work + w::kKind) == 0x570021 ? 9u : 8u; }

}  // namespace VLR_UNITY_ID
}  // namespace

void billboard_4a8ba0(T& t, u32 work) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *t.memory;
    // An object out of view keeps its last matrix; nothing that draws it needs a newer one.
    if (!visible(m, work)) return;
    // Bytes 0 to 11 are for the angles and 12 to 23 for the vector to the eye.
    ScratchBlock s(t, 24);
    t.sub_40efa0(s.at + 0x0C, m.u32(kView) + kEye, work + w::kPosition);
    face_eye(t, work, s.at, s.at + 0x0C);
}

void animated_4a9c80(T& t, u32 work) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *t.memory;
    // Either condition freezes the model: the time, position and both matrices stay as they are.
    if (m.u32(work + 0x80) != 0 || m.u32(work + 0x84) == 0) return;
    const u32 table = m.u32(kAnimationTables + 4 * m.u32(work + w::kList));
    constexpr u32 kChannels[6] = {w::kPosition, w::kPosition + 4, w::kPosition + 8,
                                  w::kAngles,   w::kAngles + 4,   w::kAngles + 8};
    if (table == 0) {
        for (u32 at : kChannels) m.putf(work + at, 0.0f);
    } else {
        // Each table entry takes 8 bytes, and its first word leads to the channels; entry 3 is
        // read at table + 24.
        const u32 channels = m.u32(table + 8 * m.u32(work + w::kAnimation));
        ScratchBlock zero(t, 16);
        // motion_channel takes the address of a time, not its value. While the stored time is
        // negative it gets the scratch block instead, yet the stored time still advances below, so
        // a negative start works as a delay.
        const u32 time = m.f32(work + w::kAnimTime) >= 0.0f ? work + w::kAnimTime : zero.at;
        for (u32 k = 0; k < 6; ++k) m.putf(work + kChannels[k], t.motion_channel(channels, time, k));
    }
    const float next = m.f32(work + w::kAnimTime) + t.image_f32(kAnimationStep);
    m.putf(work + w::kAnimTime, next);
    // The time is tested after this tick's pose was sampled, and only a time past the end counts.
    // With an end of 10, a next time of 10 stays, while 10.5 becomes 0 for a looping model (the
    // remainder is dropped) or 10 for one that holds its last pose.
    if (m.f32(work + w::kAnimEnd) < next)
        m.putf(work + w::kAnimTime, m.u32(work + 0x8C) != 0 ? 0.0f : m.f32(work + w::kAnimEnd));

    const u32 parent = m.u32(work + 0x88) != 0 ? work + 0xA0 : list_base(m, work);
    driving::PcMatrixStack& stack = t.context->matrices;
    PushedMatrix pushed(t, parent);
    driving::pc_matrix_translate_vector(stack, t.vec(work + w::kPosition));
    rotate_zyx(t, work + w::kAngles);
    // Until here the position held the channels' local values; now it holds the placed one. The
    // channels refill it on the next tick, so the placement does not add up.
    store_translation(t, work + w::kPosition);
    // The old matrix must be saved before the new one overwrites it. When the halfword at 0x92 is
    // set there is no old pose to use, so the new one fills both places and the blended display
    // has nothing to sweep across.
    if (m.u16(work + 0x92) == 0) {
        copy_words(m, work + 0xE0, work + w::kMatrix, 16);
    } else {
        m.put16(work + 0x92, 0);
        driving::pc_matrix_get(stack, m.bytes(work + 0xE0, 64));
    }
    driving::pc_matrix_get(stack, m.bytes(work + w::kMatrix, 64));
}

void spinning_start_4a9f80(T& t) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *t.memory;
    const u32 work = t.object_work_4f0660();
    const float product = m.f32(work + w::kPosition + 8) * m.f32(work + w::kPosition);
    // The spin rate varies with the place and is the same on each run. For x = 12.5 and z = 10 the
    // product 125 leaves v = 25.
    const float v = static_cast<float>(driving::truncate_or(product) % 100);
    // The start position and angles are copied first, because store_translation overwrites
    // w::kPosition below. The tick function builds its pose from these copies.
    copy_words(m, work + 0x78, work + w::kPosition, 3);
    copy_words(m, work + 0x84, work + w::kAngles, 3);
    m.putf(work + 0x90, t.image_f32(kSpinA) /
                            (t.image_f32(kSpinB) * (t.image_f32(kSpinC) + t.image_f32(kSpinD) * v)));
    m.put32(work + 0x74, t.call(0x440B80, {}));
    m.put32(work + 0x94, m.u32(work + w::kAngles + 8));
    driving::PcMatrixStack& stack = t.context->matrices;
    PushedMatrix pushed(t, list_base(m, work));
    driving::pc_matrix_translate_vector(stack, t.vec(work + 0x78));
    rotate_zyx(t, work + 0x84);
    store_translation(t, work + w::kPosition);
    driving::pc_matrix_get(stack, m.bytes(work + w::kMatrix, 64));
}

void spinning_4aa070(T& t, u32 work) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *t.memory;
    const u32 parent = list_base(m, work);
    const float turn = m.f32(work + w::kAngles + 8) + m.f32(work + 0x90);
    m.putf(work + w::kAngles + 8, turn);
    const float blend = std::bit_cast<float>(t.call(0x4493E0, {}));
    const X87 before(m.f32(work + 0x94));
    // Moves from the last tick's angle toward the new one by the blend: from 10 to 14 with 0.25
    // gives 11. Only the pose uses this value; the stored angle takes the full step, so blending
    // does not slow the spin.
    const float a = ((X87(turn) - before) * X87(blend) + before).stored();
    m.putf(work + 0x94, turn);
    driving::PcMatrixStack& stack = t.context->matrices;
    PushedMatrix pushed(t, parent);
    // The scale precedes the translation, so it stretches the height of the start position as well
    // as the model.
    scale_current(t, 1.0f, m.f32(kSpinHeight), 1.0f);
    driving::pc_matrix_translate_vector(stack, t.vec(work + 0x78));
    rotate_zyx(t, work + 0x84);
    driving::pc_matrix_rotate_z(stack, a);
    store_translation(t, work + w::kPosition);
    driving::pc_matrix_get(stack, m.bytes(work + w::kMatrix, 64));
}

void light_start_4a8c20(T& t) {
    const PcRaceMemory& m = *t.memory;
    t.object_work_4f0660();
    t.call(0x440BD0, {t.call(0x440B80, {}), 0x100});
    const u32 work = m.u32(rec::work_of_slot(t.call(0x440B80, {})));
    // The tick function raises this fade but never lowers it, so it has to begin at 0 here.
    m.putf(work + 0x78, 0.0f);
    m.put32(work + 0x74, 0);
}

void light_ctrl_4a8c60(T& t, u32 work) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *t.memory;
    const u32 car = m.u32(rec::kPlayerWork);
    ScratchBlock s(t, 36);
    driving::PcMatrixStack& stack = t.context->matrices;
    {
        PushedMatrix pushed(t, kFirstBase);
        const driving::Bytes current = stack.current();
        // The inverse replaces the top matrix in place and brings the car's position into the
        // base's space. The offset is then added along the base's axes, not the car's. The base
        // must be loaded again before the sum can be placed with it.
        driving::pc_d3dx_matrix_inverse(current, nullptr, current);
        put_vec(m, s.at + 0x0C, driving::pc_matrix_point(stack, t.vec(car + 0x14)));
        t.add_40ef10(s.at + 0x0C, kLightOffset);
        driving::pc_matrix_load(stack, m.bytes(kFirstBase, 64));
        driving::pc_matrix_translate_vector(stack, t.vec(s.at + 0x0C));
        store_translation(t, work + w::kPosition);
    }
    t.sub_40efa0(s.at + 0x18, m.u32(kView) + kEye, work + w::kPosition);
    face_eye(t, work, s.at, s.at + 0x18);
    m.put32(work + w::kFlags, m.u32(work + w::kFlags) | 1u);
    // The switch is decided anew each tick, while the fade at 0x78 keeps its value when the switch
    // is off.
    m.put32(work + 0x74, 0);
    if (m.u32(car + 0x5C) == 0 && t.call(0x44DC50, {m.u32(car + 0x68)}) == 28) m.put32(work + 0x74, 1);
    if (m.u32(work + 0x74) == 1) {
        const float one = t.image_f32(kOne), fade = m.f32(work + 0x78);
        // The test comes before the step, so a fade can pass one for a single tick and is set to
        // one on the next.
        m.putf(work + 0x78, fade < one ? fade + t.image_f32(kFadeStep) : one);
    }
}

void light_display_4a8d80(T& t, u32 work) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *t.memory;
    const u32 light = t.call(0x4082B0, {2, 0, 0});
    u32 saved[8];
    for (u32 i = 0; i < 4; ++i) {
        // Both groups of four words are saved whole, though only the first three of each are
        // changed below.
        saved[i] = m.u32(light + 0x08 + 4 * i);
        saved[4 + i] = m.u32(light + 0x28 + 4 * i);
    }
    const auto restore = [&] {
        for (u32 i = 0; i < 4; ++i) {
            m.put32(light + 0x08 + 4 * i, saved[i]);
            m.put32(light + 0x28 + 4 * i, saved[4 + i]);
        }
    };
    try {
        const float colour = t.image_f32(kLightColour);
        for (u32 i = 0; i < 3; ++i) {
            m.putf(light + 0x08 + 4 * i, 0.0f);
            m.putf(light + 0x28 + 4 * i, colour);
        }
        t.call(0x410740, {});
        t.call(0x4107A0, {light});
        // This push ends with the try block, so the stack is unwound before the light is restored
        // on either path.
        PushedMatrix own(t, work + w::kMatrix);
        t.draw_leaf(0x4044A0, {});
        t.draw_leaf(0x4044E0, {8});
        t.draw_leaf(0x4056D0, {m.u32(work + w::kKind), m.u32(work + 0x78), 0, 0xFFFFFFFFu});
        t.draw_leaf(0x4044C0, {});
    } catch (...) {
        // A fault leaves the scene's light as it was, not darkened.
        restore();
        throw;
    }
    restore();
}

void model_display_4a8a90(T& t, u32 work) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *t.memory;
    const u32 flags = m.u32(work + w::kFlags);
    // Type 56 is drawn whatever its flags say. Others need bit 0, which the view test sets, and a
    // clear bit 1: flags of 1 draw, flags of 3 do not.
    if (m.u32(work + w::kType) != 56 && ((flags & 2u) != 0 || (flags & 1u) == 0)) return;
    PushedMatrix own(t, work + w::kMatrix);
    t.draw_leaf(0x4044A0, {});
    const u32 kind = m.u32(work + w::kKind);
    if (kind == kBallKind || kind == kBigBallKind) {
        // The stored scale is not the one drawn with. It feeds the radius of the view test in
        // objects_4f0e40, so changing it alters when the object is culled.
        m.putf(work + w::kScale, t.image_f32(kBallDisplayScale));
        scale_current(t, 2.0f, 2.0f, 2.0f);
    }
    if (kind == kWheelKind) {
        m.putf(work + w::kScale, t.image_f32(kWheelDisplayScale));
        scale_current(t, 0.75f, 0.75f, 0.75f);
    }
    t.draw_leaf(0x4044E0, {group_mode(m, work)});
    t.draw_leaf(0x405360, {kind, 0, 0, 0, 0xFFFFFFFFu, 0});
    t.draw_leaf(0x4044C0, {});
}

void blended_display_4a9df0(T& t, u32 work) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *t.memory;
    const u32 flags = m.u32(work + w::kFlags);
    if ((flags & 2u) != 0 || (flags & 1u) == 0) return;
    ScratchBlock s(t, 48);
    const float blend = std::bit_cast<float>(t.call(0x4493E0, {}));
    copy_words(m, s.at, work + 0x30, 3);
    copy_words(m, s.at + 0x18, work + 0x110, 3);
    // Positions are blended directly, but rotations go through angles, since mixing two matrices
    // word by word would not keep a pure rotation.
    t.blend_40f180(s.at, s.at, s.at + 0x18, blend, (X87(t.image_f32(kOne)) - X87(blend)).stored());
    t.euler_449640(s.at + 0x0C, work);
    t.euler_449640(s.at + 0x24, work + 0xE0);
    t.lerp_40f480(s.at + 0x0C, s.at + 0x0C, s.at + 0x24, blend);
    driving::PcMatrixStack& stack = t.context->matrices;
    Pushed unit(t, Pushed::kUnit);
    driving::pc_matrix_translate_vector(stack, t.vec(s.at));
    driving::pc_matrix_rotate_y(stack, m.f32(s.at + 0x10));
    driving::pc_matrix_rotate_x(stack, m.f32(s.at + 0x0C));
    driving::pc_matrix_rotate_z(stack, m.f32(s.at + 0x14));
    // The new pose becomes the old one once it has been used. A second display before the next
    // animation tick therefore blends two equal poses and shows the new one. The draw below works
    // from the stack and is not affected.
    copy_words(m, work + 0xE0, work + w::kMatrix, 16);
    t.draw_leaf(0x4044A0, {});
    t.draw_leaf(0x4044E0, {group_mode(m, work)});
    t.draw_leaf(0x405360, {m.u32(work + w::kKind), 0, 0, 0, 0xFFFFFFFFu, m.u16(work + 0x90) != 0 ? 1u : 0u});
    t.draw_leaf(0x4044C0, {});
}

}  // namespace velora::platform::traffic_module::cases
