// Movables at rest, the control switch of an event, moving rings placed back
// along the road, and the lane strip under a position.
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "bridge/checked_convert.h"
#include "bridge/x87.h"
#include "thrill_chase/object_cases.h"
#include "thrill_chase/rigid_body.h"

namespace velora::platform::traffic_module {

namespace {

using driving::X87;
namespace VLR_UNITY_ID {
namespace w = object;
using namespace cases;

constexpr u32 kClimbStep = 0x62827C, kMinusOne = 0x6280C4, kRingHalf = 0x5B43C0, kRingScale = 0x6282A0;
constexpr u32 kStripFactor = 0x628088, kStripTolerance = 0x599438;
constexpr u32 kBodyPosition = body::kInWork + body::kPosition;   // W+0xC0
constexpr u32 kBodyMatrix = body::kInWork + body::kMatrix;       // W+0x90

}  // namespace VLR_UNITY_ID
}  // namespace

// No event or work is passed, so the switch acts on the event the game holds as current. Callers
// go on running their own code after it returns.
u32 T::change_ctrl_440b90(u32 routine) { return call(0x440B90, {routine}); }

// Leaves the object at rest until hit_cars_4a9410 reports a hit. It then passes control to
// movable_hit_4acbc0 and takes the first physics step at once, so the object moves in the same
// call.
void T::movable_ctrl_4acd50(u32 work) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const u32 kind = m.u32(work + w::kKind);
    // An object out of view is skipped before the hit test, but the two ball kinds are tested even
    // then.
    if (!visible(m, work) && kind != kBallKind && kind != kBigBallKind) return;
    if (hit_cars_4a9410(work) == 0) return;
    m.put32(work + w::kHit, 1);
    change_ctrl_440b90(0x4ACBC0);
    movable_step_4abce0(work);
    // The step changes the body inside the work, so its position and matrix are copied out;
    // without this the object would be drawn at its old pose.
    copy_words(m, work + w::kPosition, work + kBodyPosition, 3);
    copy_words(m, work + w::kMatrix, work + kBodyMatrix, 16);
    m.put32(work + w::kSteps, m.u32(work + w::kSteps) + 1);
}

// Finds a direction from the road geometry under the ring, gives it a climb, perhaps reverses it,
// stores it times speed as the motion vector, and moves the ring 200 units back against it. A hoop
// is finished by hoop_init_4aacd0, any other ring by the code at the end.
void T::ring_place(u32 climb, u32 hoop, float speed) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const u32 work = object_work_4f0660();
    ScratchBlock h(*this, 232);
    const u32 d = h.at, ground = h.at + 0x0C, record = h.at + 0x10;
    // Preset to all ones so that a query that finds no ground can be recognised when the direction
    // is chosen.
    m.put32(ground, 0xFFFFFFFFu);
    // The placed position is kept here before the ring is moved back; hoop_arrow uses it as its
    // anchor while 0xBC is 0.
    copy_words(m, work + 0xA4, work + w::kPosition, 3);
    call(0x43EB60, {0x100, work + 0xA4, 0, ground, 0});
    m.put32(record, 0);
    m.put32(record + 4, 0);
    const u32 section = section_43f370(work + w::kPosition);
    m.put16(work + 0xCC, static_cast<std::uint16_t>(section));
    m.put16(record + 8, static_cast<std::uint16_t>(section));
    const u32 lane = lane_43f3d0(work + w::kPosition);
    // lane_43f3d0 returns all ones when no strip matches, so bit 15 marks that case and 4 is
    // stored in its place.
    m.put16(work + 0xCE, (lane & 0x8000u) != 0 ? 4 : static_cast<std::uint16_t>(lane));
    call(0x43E570, {h.at + 0x20, record, 0xFFFFFFFFu});
    m.put16(record + 8, static_cast<std::uint16_t>(section + 1));
    call(0x43E570, {h.at + 0x84, record, 0xFFFFFFFFu});

    // These are the geometry points that lane_43f3d0 calls a and b, taken from the first of the
    // two sections read.
    sub_40efa0(d, h.at + 0x44, h.at + 0x50);
    {
        PushedMatrix base(*this, kFirstBase);
        put_vec(m, d, driving::pc_matrix_vector(context->matrices, vec(d)));
    }
    // The height is dropped before the vector is made unit length, so the climb added next is
    // measured against a level length of 1.
    m.putf(d + 4, 0.0f);
    unit_40eeb0(d);
    m.putf(d + 4, image_f32(climb));
    call(0x580F33, {call(0x417F70, {})});
    const u32 random = call(0x580F40, {});
    m.putf(d + 4, m.f32(d + 4) - image_f32(kClimbStep) * static_cast<float>(static_cast<std::int32_t>(random)));
    const u32 stage = call(0x44DC50, {call(0x44BDD0, {})});
    m.put32(work + 0xC8, 1);

    // Without ground the choice is random, on stage 28 it depends on how the ground value compares
    // with a looked-up limit, and otherwise the direction is kept.
    bool reversed = false;
    if (m.u32(ground) == 0xFFFFFFFFu)
        reversed = call(0x580F40, {}) < 0x3FFF;
    else if (stage == 28)
        reversed = m.u32(ground) >= call(0x44DDC0, {28, m.u32(record + 8)});
    if (reversed) {
        // Only x and z change sign, so a reversed ring keeps its climb.
        m.putf(d, m.f32(d) * image_f32(kMinusOne));
        m.putf(d + 8, m.f32(d + 8) * image_f32(kMinusOne));
        m.put32(work + 0xC8, 0);
    }
    // Adding the climb changed the length, so the vector is made unit again; otherwise neither the
    // speed nor the 200 units would be exact.
    unit_40eeb0(d);
    // The motion vector must be stored before d is overwritten. With d (1, 0, 0) and speed 2 it is
    // (2, 0, 0), and the ring starts at 200 less in x.
    scale_40f050(work + 0xB0, d, speed);
    scale_40f050(d, d, -200.0f);
    add_40ef10(work + w::kPosition, d);
    if (hoop != 0) {
        hoop_init_4aacd0(work);
        return;
    }
    {
        PushedMatrix own(*this, work + w::kMatrix);
        driving::pc_matrix_translate_vector(context->matrices, {0.0f, 2.0f, 0.0f});
        scale_current(*this, 1.5f, 1.5f, 1.5f);
        driving::pc_matrix_get(context->matrices, m.bytes(work + w::kMatrix, 64));
    }
    m.put32(work + 0x80, 0xFFFFFFFFu);
    m.put32(work + w::kSubKind, 0xFFFFFFFFu);
    m.putf(work + 0x90, image_f32(kRingHalf));
    m.put32(work + 0x78, 0);
    m.put32(work + 0x7C, 0);
    m.put32(work + 0x74, 0);
    m.put32(work + 0x94, 1);
    call(0x429780, {0x2C0006, work + 0x9C, work + 0xA0});
    m.putf(work + w::kScale, image_f32(kRingScale));
    m.put32(work + 0xC0, 0);
    m.put32(work + 0xD0, 0);
    m.put32(work + 0x98, m.u32(work + 0x9C));
    m.put32(work + 0xBC, 1);
    m.put32(work + 0xC4, 1);
    m.put32(work + 0x74, 0);
}

// Cuts the road section under p into equal strips with a plane on each boundary, and returns the
// zero-based index of the strip whose two planes enclose p, or all ones when there is none.
u32 T::lane_43f3d0(u32 p) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    ScratchBlock s(*this, 560);
    const u32 record = s.at + 0x38, geometry = s.at + 0x78;
    m.put32(s.at, 0xFFFFFFFFu);
    call(0x43EB60, {0x100, p, 0, s.at, 0});
    m.put32(record, 0);
    m.put32(record + 4, 0);
    m.put16(record + 8, static_cast<std::uint16_t>(section_43f370(p)));
    call(0x43E570, {geometry, record, m.u32(s.at)});
    const u32 a = s.at + 0x9C, b = s.at + 0xA8, c = s.at + 0xB4, dd = s.at + 0xC0;
    const float width = m.f32(s.at + 0xCC);
    const float e = image_f32(kStripTolerance);
    const std::int32_t strips = driving::truncate_or(width * image_f32(kStripFactor) + e);

    const u32 m1 = s.at + 0x04, m2 = s.at + 0x10, m3 = s.at + 0x1C, m4 = s.at + 0x28;
    const u32 e1 = s.at + 0x44, e2 = s.at + 0x50, up = s.at + 0x5C;
    blend_40f180(m1, a, c, 0.5f, 0.5f);
    blend_40f180(m2, b, dd, 0.5f, 0.5f);
    blend_40f180(m3, a, b, 0.5f, 0.5f);
    blend_40f180(m4, c, dd, 0.5f, 0.5f);
    sub_40efa0(e1, m2, m1);
    unit_40eeb0(e1);
    sub_40efa0(e2, m4, m3);
    unit_40eeb0(e2);
    // The cross product of the section's two midlines gives a vector square to the road surface,
    // which the boundary planes share.
    cross_40eff0(up, e2, e1);
    if (strips < 0) return 0xFFFFFFFFu;

    const float one = image_f32(kOne);
    // With no strips the loop still runs once at sum 0, and the infinite step is added only
    // afterwards, before the return for zero strips.
    const float step = strips > 0 ? one / static_cast<float>(strips) : std::numeric_limits<float>::infinity();
    constexpr u32 kBoundaries = 0xDC, kBoundaryBytes = 48, kHeld = 7;
    const auto boundary = [&](std::int32_t k) { return s.at + kBoundaries + kBoundaryBytes * static_cast<u32>(k); };
    float sum = 0.0f;
    for (std::int32_t k = 0; k <= strips; ++k) {
        // Seven boundaries of 48 bytes from 0xDC end at 556, inside the 560-byte block. That
        // allows six strips, and an eighth boundary would run past the block.
        if (static_cast<u32>(k) >= kHeld) throw std::logic_error("43F3D0: more strips than its frame holds");
        const u32 pk = boundary(k), qk = pk + 12, rk = pk + 24, nk = pk + 36;
        const float rest = (X87(one) - X87(sum)).stored();
        blend_40f180(pk, a, b, rest, sum);
        blend_40f180(qk, c, dd, rest, sum);
        // Lifting pk along the road's normal gives the third point of a plane that stands upright
        // on the boundary from pk to qk.
        add3_40ef40(rk, up, pk);
        sub_40efa0(e1, rk, qk);
        unit_40eeb0(e1);
        sub_40efa0(e2, qk, pk);
        unit_40eeb0(e2);
        cross_40eff0(nk, e1, e2);
        sum = sum + step;
    }
    if (strips == 0) return 0xFFFFFFFFu;
    // Signed distance of p from boundary k's plane, positive when p lies on the side the normal
    // points away from.
    const auto side = [&](std::int32_t k) {
        const u32 pk = boundary(k), nk = pk + 36;
        return (X87(dot_40efd0(nk, pk).stored()) - dot_40efd0(nk, p)).stored();
    };
    for (std::int32_t i = 0; i < strips; ++i)
        if (side(i) < e && side(i + 1) >= e) return static_cast<u32>(i);
    return 0xFFFFFFFFu;
}

}  // namespace velora::platform::traffic_module
