// Pickups, hoops, gate-line pickups, gates and their markers: the objects
// the player collects or passes through.
#include <bit>
#include <cmath>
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

// Up to kGateScale these are addresses of singles that image_f32 reads, not the values themselves.
// kScreenMatrix and kFrameCounter are addresses in race memory, and the kCar and kBox offsets are
// added to a car's work address.
constexpr u32 kPickupSpin = 0x5C3FCC, kPickupLift = 0x5B43B4, kTakenScale = 0x6280E4;
constexpr u32 kHoopSpin = 0x62813C, kHoopSize = 0x5C3FE0, kTakenHoop = 0x5C403C, kCountdownBlink = 0x5C4040;
constexpr u32 kGateRadius = 0x5C4010, kCarBox = 0x628064, kPost = 0x6282A4, kSecondPost = 0x5C1D40;
constexpr u32 kArrowSize = 0x6282D8, kDepth = 0x6281F0, kStripFactor = 0x628088, kStripTolerance = 0x599438;
constexpr u32 kGateScale = 0x6281C0;
constexpr u32 kScreenMatrix = 0x95D920;
constexpr u32 kFrameCounter = 0x84D8E0;
constexpr u32 kCarFlags = 0x04, kCarPosition = 0x14, kCarMatrix = 0x70, kCarCentre = 0xD28;
constexpr u32 kBoxX1 = 0x338, kBoxX2 = 0x344, kBoxZ1 = 0x340, kBoxZ2 = 0x34C;

// Both low bits are compared, so a flag byte of 6 passes while 3 fails although its bit 1 is set.
bool running(const PcRaceMemory& m, u32 slot) { return (m.u8(rec::kSlotFlags + slot) & 3u) == 2; }

// Word 0x94 is the object's own switch beside the visibility test: the start routines of pickups
// and gates set it to 1, and pickup_ctrl_4abf20 clears it to suppress a pickup.
bool showing(const PcRaceMemory& m, u32 work) {
    return visible(m, work) && m.u32(work + 0x94) != 0;
}

// The taken object sits where the player's car is, unturned.
void to_player(const PcRaceMemory& m, u32 work, bool with_take) {
    const u32 car = m.u32(rec::kPlayerWork);
    copy_words(m, work + w::kPosition, car + kCarPosition, 3);
    if (with_take) copy_words(m, work + 0x84, car + kCarPosition, 3);
    for (u32 c : {8u, 4u, 0u}) m.putf(work + w::kAngles + c, 0.0f);
}

// The hoops' turning matrix: lifted by 2, posed, scaled by the hoop's size.
void hoop_matrix(T& t, u32 work) {
    const PcRaceMemory& m = *t.memory;
    // The product is rounded to single once, and that one float scales all three axes.
    const float s = (X87(m.f32(work + w::kScale)) * X87(t.image_f32(kHoopSize))).stored();
    driving::PcMatrixStack& stack = t.context->matrices;
    Pushed unit(t, Pushed::kUnit);
    // The lift goes in before the turn and the scale, so it stays 2 units along the unturned y
    // axis whatever the hoop's angle or size.
    driving::pc_matrix_translate_vector(stack, {0.0f, 2.0f, 0.0f});
    driving::pc_matrix_translate_vector(stack, t.vec(work + w::kPosition));
    rotate_yxz(t, work + w::kAngles);
    scale_current(t, s, s, s);
    driving::pc_matrix_get(stack, m.bytes(work + w::kMatrix, 64));
}

// Projects the hoop's base point and a second point further along its motion vector, turns the
// screen difference into an angle, draws the arrow there and moves the frame word 0x98 on. The
// caller has already checked that the frame is not past the end.
void hoop_arrow(T& t, u32 work) {
    const PcRaceMemory& m = *t.memory;
    // Frame word 0x98 starts equal to 0x9C and then grows by 2, so this call is made at the start
    // of the sequence and not on each frame. ring_place writes 0xC8 as 0 for a reversed direction,
    // which selects 0x10DC.
    if (m.u32(work + 0x98) == m.u32(work + 0x9C)) t.call(0x424940, {m.u32(work + 0xC8) != 0 ? 0x216Eu : 0x10DCu});
    ScratchBlock s(t, 112);
    const u32 view = m.u32(kView);
    const float sx = m.f32(view + 0xB0), sy = m.f32(view + 0xB4);
    float angle = 0.0f;
    {
        PushedMatrix eye(t, view + 0x140);
        // With 0xBC clear the arrow is anchored at 0xA4, where ring_place keeps the position from
        // before the ring was moved back.
        const u32 p = m.u32(work + 0xBC) != 0 ? work + w::kPosition : work + 0xA4;
        t.project_449940(p, s.at + 4, sx, sy);
        t.add3_40ef40(s.at + 0x10, work + 0xB0, p);
        // The point is projected onto its own storage, so after this the scratch holds screen
        // values and the world point is gone.
        t.project_449940(s.at + 0x10, s.at + 0x10, sx, sy);
        const X87 dx = X87(m.f32(s.at + 4)) - X87(m.f32(s.at + 0x10));
        const X87 dy = X87(m.f32(s.at + 8)) - X87(m.f32(s.at + 0x14));
        // The x difference is the first argument, so the angle is measured from the vertical: dx 0
        // and dy 1 give 0, dx 1 and dy 0 give a quarter turn.
        angle = static_cast<float>(driving::x87_atan2(dx, dy));
    }
    const float z = m.f32(s.at + 0x0C);
    float size = 0.0f;
    // A point nearer than kDepth keeps size 0 and never reaches the division. Beyond that the size
    // falls with depth, so twice the depth gives half the size.
    if (t.image_f32(kDepth) <= std::fabs(z)) size = ((sy * t.image_f32(kPost)) / (0.0f - z)) * t.image_f32(kArrowSize);
    const CourseProbe screen = driving::pc_transform_point(m.bytes(kScreenMatrix, 64), t.vec(s.at + 4));
    t.translation_4393a6(s.at + 0x28, m.f32(s.at + 4), 0.0f - m.f32(s.at + 8), screen.z);
    t.call(0x428AC0, {0x2C0006, s.at + 0x28, m.u32(work + 0x98), std::bit_cast<u32>(size), std::bit_cast<u32>(angle), 0});
    // The addition is unsigned so that it wraps, while the comparison is signed. On reaching the
    // end the frame is parked one past it: with an end of 10, frame 8 becomes 10 and is stored as
    // 11, and hoop_arrow_4ac440 then stops drawing the arrow.
    const std::int32_t next = static_cast<std::int32_t>(m.u32(work + 0x98) + 2u);
    m.put32(work + 0x98, static_cast<u32>(next));
    if (m.i32(work + 0xA0) <= next) m.put32(work + 0x98, m.u32(work + 0xA0) + 1u);
}

}  // namespace VLR_UNITY_ID
}  // namespace

// object_work_4f0660 has to come first, because it clears the work and builds the matrix that is
// raised by 1 here.
void pickup_start_4aa560(T& t) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *t.memory;
    const u32 work = t.object_work_4f0660();
    {
        PushedMatrix own(t, work + w::kMatrix);
        driving::pc_matrix_translate_vector(t.context->matrices, {0.0f, 1.0f, 0.0f});
        driving::pc_matrix_get(t.context->matrices, m.bytes(work + w::kMatrix, 64));
    }
    // All ones means that no slot is recorded; gate_ctrl_4ac790 puts the player's slot in the same
    // word on a hit.
    m.put32(work + 0x80, 0xFFFFFFFFu);
    m.put32(work + w::kSubKind, 0xFFFFFFFFu);
    m.put32(work + 0x78, 214);
    m.put32(work + 0x7C, 0);
    m.putf(work + 0x90, t.image_f32(m.u32(work + w::kType) == 10 ? kPost : kOne));
    m.put32(work + 0xA4, 0);
    m.putf(work + 0x74, 0.0f);
    m.put32(work + 0x94, 1);
    t.call(0x429780, {0x2C0000, work + 0x9C, work + 0xA0});
    // The call before this one receives the addresses of 0x9C and 0xA0, so the current frame can
    // be taken from 0x9C only afterwards.
    m.put32(work + 0x98, m.u32(work + 0x9C));
}

// Turns the pickup and rebuilds its matrix on each call, then tests for a touch. A touch hands the
// event to routine 0x4AA620 and moves the pickup to the player's car, where it is either shown or
// suppressed.
void pickup_ctrl_4abf20(T& t, u32 work) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *t.memory;
    const float h = t.image_f32(m.u32(work + w::kType) == 57 ? kOne : kPickupLift);
    // The turn comes before the showing test, so a hidden pickup keeps spinning and its matrix
    // stays current.
    m.putf(work + w::kAngles + 4, m.f32(work + w::kAngles + 4) + t.image_f32(kPickupSpin));
    {
        driving::PcMatrixStack& stack = t.context->matrices;
        Pushed unit(t, Pushed::kUnit);
        driving::pc_matrix_translate_vector(stack, {0.0f, h, 0.0f});
        driving::pc_matrix_translate_vector(stack, t.vec(work + w::kPosition));
        rotate_yxz(t, work + w::kAngles);
        driving::pc_matrix_get(stack, m.bytes(work + w::kMatrix, 64));
    }
    // The touch test is reached only for a showing object, so a hidden one cannot be collected.
    if (!showing(m, work) || t.touch_near_4aa140(work) == 0) return;
    m.put32(work + 0x7C, 1);
    t.change_ctrl_440b90(0x4AA620);
    to_player(m, work, true);
    m.putf(work + w::kScale, t.image_f32(kTakenScale));
    // Counts pickups already taken and still shown. This work is not among them, as its own 0xA4
    // is set only after the loop.
    u32 others = 0;
    for (u32 slot = 32; slot <= 281; ++slot) {
        if (!running(m, slot)) continue;
        const u32 other = m.u32(rec::work_of_slot(slot));
        const u32 type = m.u32(other + w::kType);
        if ((type == 10 || type == 34 || type == 57) && m.u32(other + 0xA4) == 1 && m.u32(other + 0x94) == 1)
            ++others;
    }
    // With no other taken pickup on show, or with the counter above 5, this one is shown and the
    // counter restarts. If another is showing, a counter of 5 suppresses this pickup and 6 shows
    // it.
    if (others == 0 || m.u32(kFrameCounter) > 5) {
        m.put32(kFrameCounter, 0);
        m.put32(work + 0xA4, 1);
        pose_matrix(t, work, true, m.f32(work + w::kScale));
    } else {
        // Scale 0 and a cleared 0x94 hide the pickup, and the clear 0x94 also keeps later pickups
        // from counting it.
        m.putf(work + w::kScale, 0.0f);
        m.put32(work + 0x94, 0);
    }
}

void hoop_arrow_4ac440(T& t, u32 work) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *t.memory;
    m.putf(work + w::kAngles + 4, m.f32(work + w::kAngles + 4) + t.image_f32(kHoopSpin));
    hoop_matrix(t, work);
    if (!showing(m, work)) return;
    // hoop_init_4aacd0 leaves 0xC0 at 0, so a hoop has no arrow until that word is set. The signed
    // frame test ends the arrow once its sequence is parked past the end.
    if (m.u32(work + 0xC0) != 0 && m.u32(work + 0xC4) != 0 && m.i32(work + 0x98) <= m.i32(work + 0xA0))
        hoop_arrow(t, work);
    if (t.touch_near_4aa140(work) == 0) return;
    t.change_ctrl_440b90(0x4AAFC0);
    m.put32(work + 0x7C, 1);
    to_player(m, work, true);
    // The hoop's own scale is multiplied, not replaced. hoop_matrix ran with the old scale and
    // position, so the matrix is posed again after both have changed.
    m.putf(work + w::kScale, m.f32(work + w::kScale) * t.image_f32(kTakenHoop));
    pose_matrix(t, work, true, m.f32(work + w::kScale));
}

// Unlike hoop_arrow_4ac440, a touch leaves the hoop where it is, and control passes to
// countdown_4ab960. With 0xBC clear the hoop stands still, but its matrix is still rebuilt.
void hoop_ctrl_4acb00(T& t, u32 work) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *t.memory;
    if (m.u32(work + 0xBC) != 0)
        m.putf(work + w::kAngles + 4, m.f32(work + w::kAngles + 4) + t.image_f32(kHoopSpin));
    hoop_matrix(t, work);
    if (!showing(m, work) || t.touch_near_4aa140(work) == 0) return;
    m.put32(work + 0x7C, 1);
    t.change_ctrl_440b90(0x4AB960);
}

// Does nothing until 0xD0 is non-zero, then takes one from 0xD4 per call and closes the event when
// the count runs out.
void countdown_4ab960(T& t, u32 work) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *t.memory;
    if (m.u32(work + 0xD0) == 0) return;
    const std::int32_t old = m.i32(work + 0xD4);
    const std::int32_t n = static_cast<std::int32_t>(static_cast<u32>(old) - 1u);
    m.put32(work + 0xD4, static_cast<u32>(n));
    // The test uses the value from before the subtraction: a count of 3 goes to 2, then to 1, and
    // the third call closes the event. A count of 0 or below closes it at once.
    if (old <= 1)
        close_own_event(t);
    else if (static_cast<float>(n) <= t.image_f32(kCountdownBlink))
        blink(m, work, static_cast<u32>(n));
}

// Prepares the gate line: its two end points in plan and the number of lane strips in the road
// section under it.
void gate_pickup_start_4aa7d0(T& t) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *t.memory;
    const u32 work = t.object_work_4f0660();
    m.put32(work + 0x80, 0xFFFFFFFFu);
    m.put32(work + w::kSubKind, 0xFFFFFFFFu);
    m.putf(work + 0x9C, t.image_f32(kPost));
    m.put32(work + 0x78, 214);
    m.put32(work + 0x7C, 0);
    for (u32 c = 0x84; c <= 0x98; c += 4) m.putf(work + c, 0.0f);
    m.putf(work + 0x74, 0.0f);
    m.put32(work + 0xA0, 1);
    t.call(0x429780, {0x2C0002, work + 0xAC, work + 0xB0});
    m.put32(work + 0xA8, m.u32(work + 0xAC));
    m.putf(work + w::kScale, t.image_f32(kOne));
    {
        PushedMatrix own(t, work + w::kMatrix);
        // Two points on the object's own x axis are carried through its matrix. Only x and z are
        // kept, so the line between them has no height.
        const CourseProbe a = driving::pc_matrix_point(t.context->matrices, {t.image_f32(kPost), 0.0f, 0.0f});
        m.putf(work + 0xB4, a.x);
        m.putf(work + 0xB8, a.z);
        const CourseProbe b = driving::pc_matrix_point(t.context->matrices, {t.image_f32(kSecondPost), 0.0f, 0.0f});
        m.putf(work + 0xBC, b.x);
        m.putf(work + 0xC0, b.z);
    }
    ScratchBlock s(t, 112);
    const u32 record = s.at, geometry = s.at + 0x10;
    m.put16(record + 8, static_cast<std::uint16_t>(t.section_43f370(work + 0x30)));
    t.call(0x43E570, {geometry, record, 0xFFFFFFFFu});
    // The same formula as in lane_43f3d0, so both count strips alike. The tolerance is added
    // before truncation so that a product just under a whole number, such as 2.9999, is not cut
    // down to 2.
    const float lanes = m.f32(geometry + 0x54) * t.image_f32(kStripFactor) + t.image_f32(kStripTolerance);
    m.put32(work + 0xA4, static_cast<u32>(driving::truncate_or(lanes)));
}

void gate_start_4ab160(T& t) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *t.memory;
    const u32 work = t.object_work_4f0660();
    m.put32(work + 0x80, 0xFFFFFFFFu);
    m.put32(work + w::kSubKind, 0xFFFFFFFFu);
    m.putf(work + 0x90, t.image_f32(kOne));
    m.put32(work + 0x74, 0);
    m.putf(work + w::kScale, t.image_f32(kGateScale));
    m.put32(work + 0x7C, 0);
    m.put32(work + 0x94, 1);
    t.call(0x429780, {0x2C0000, work + 0x9C, work + 0xA0});
    // Until the gate is hit this word counts the calls in which it was showing; gate_ctrl_4ac790
    // then reuses it as the marker's frame.
    m.put32(work + 0x98, 0);
}

// Tests the gate against the player's car in the car's own space, where the car is an upright box
// around its centre. A hit collapses the gate's matrix and hands the event to gate_marker_4ab1f0.
void gate_ctrl_4ac790(T& t, u32 work) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *t.memory;
    driving::PcMatrixStack& stack = t.context->matrices;
    pose_matrix(t, work, true, 0.0f);
    ScratchBlock s(t, 192);
    copy_words(m, s.at, work + w::kPosition, 3);
    const float r = m.f32(work + 0x90) * t.image_f32(kGateRadius);
    bool hit = false;
    if (showing(m, work)) {
        m.put32(work + 0x98, m.u32(work + 0x98) + 1u);
        if (running(m, rec::kPlayerSlot)) {
            ScratchBlock b(t, 144);
            Pushed kept(t, Pushed::kCopy);
            const u32 car = m.u32(rec::kPlayerWork);
            const float k = t.image_f32(kCarBox);
            const float hx = k * (m.f32(car + kBoxX1) - m.f32(car + kBoxX2));
            const float hz = k * (m.f32(car + kBoxZ1) - m.f32(car + kBoxZ2));
            driving::pc_matrix_identity(stack);
            driving::pc_matrix_translate_vector(stack, t.vec(car + kCarCentre));
            driving::pc_matrix_multiply_current(stack, m.bytes(car + kCarMatrix, 64));
            const driving::Bytes current = stack.current();
            // The matrix is inverted in place, so the next step carries the gate's position from
            // world space into the space around the car's centre.
            driving::pc_d3dx_matrix_inverse(current, nullptr, current);
            const CourseProbe l = driving::pc_matrix_point(stack, t.vec(s.at));
            // The box is widened by the gate's radius on each side and its edges count as inside:
            // radius 3 and hz 2 accept a z of 5 but not 5.1. Height is not tested.
            if (-(r + hz) <= l.z && l.z <= r + hz && -(r + hx) <= l.x && l.x <= r + hx) {
                // The race state and car flags decide only about this call; the hit counts either
                // way.
                if (m.u32(rec::kRaceState) == 16 && (m.u32(car + kCarFlags) & 3u) == 1) t.call(0x424940, {0x92});
                hit = true;
            }
        }
    }
    if (!hit) return;
    m.put32(work + 0x98, m.u32(work + 0x9C));
    m.put32(work + 0x7C, 1);
    m.put32(work + 0x80, rec::kPlayerSlot);
    t.change_ctrl_440b90(0x4AB1F0);
    // This zero is read back as the scale below, so the stored matrix shrinks the gate to a point
    // at its position.
    m.putf(work + 0x90, 0.0f);
    Pushed unit(t, Pushed::kUnit);
    driving::pc_matrix_translate_vector(stack, t.vec(work + w::kPosition));
    const float g = m.f32(work + 0x90);
    scale_current(t, g, g, g);
    driving::pc_matrix_get(stack, m.bytes(work + w::kMatrix, 64));
}

// The hit leaves 1 in 0x7C and the player's slot in 0x80, and the first run of this routine
// replaces both, so they can be read only in between.
void gate_marker_4ab1f0(T& t, u32 work) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *t.memory;
    m.put32(work + 0x7C, 2);
    m.put32(work + 0x80, 0xFFFFFFFFu);
    if (!showing(m, work)) return;
    ScratchBlock s(t, 16);
    const u32 view = m.u32(kView);
    {
        PushedMatrix eye(t, view + 0x140);
        t.project_449940(work + w::kPosition, s.at, m.f32(view + 0xB0), m.f32(view + 0xB4));
    }
    t.call(0x429530,
           {0x2C0000, m.u32(s.at), std::bit_cast<u32>(0.0f - m.f32(s.at + 4)), 5, m.u32(work + 0x98)});
    const std::int32_t next = static_cast<std::int32_t>(m.u32(work + 0x98) + 1u);
    m.put32(work + 0x98, static_cast<u32>(next));
    // The frame is parked one past the end: with an end of 12, frame 11 is followed by 13, and
    // later calls stay at 13.
    if (next >= m.i32(work + 0xA0)) m.put32(work + 0x98, m.u32(work + 0xA0) + 1u);
}

void plain_start_4ab2b0(T& t) {
    const PcRaceMemory& m = *t.memory;
    const u32 work = t.call(0x440A60, {0x80, 1});
    // The whole block is cleared before 0x74 is written, so that word is the only one that starts
    // non-zero.
    for (u32 i = 0; i < 0x80; i += 4) m.put32(work + i, 0);
    m.putf(work + 0x74, t.image_f32(kOne));
}

}  // namespace velora::platform::traffic_module::cases
