// Once per race tick: the set-up of course objects opened since the last
// tick, the release of records whose events ended, the objects' frame
// counter, and every placed object tested against the view.
#include <cmath>

#include "bridge/course_probe.h"
#include "bridge/pc_matrix_stack.h"
#include "bridge/x87.h"
#include "thrill_chase/object_work.h"
#include "traffic/frame_blocks.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_records.h"

namespace velora::platform::traffic_module {

namespace {

using driving::CourseProbe;
using driving::X87;
namespace VLR_UNITY_ID {
namespace w = object;

// Carries course objects from an opened event to a placed and view-tested one. A record's status
// moves from 1 to 2 when its event runs and its object is set up, and back to 0 when that event
// stops. Set-up comes before the view test in the same tick, so a new object in a tested slot gets
// its visible bit at once. Hoops take an extra path that reads the course geometry to choose a
// side and moves them off their given position.
constexpr u32 kStaticRecords = 0x84CEA0, kStaticFirst = 308, kStaticCount = 40;
// The dynamic slots, 348 to 357, follow directly on the static ones, 308 to 347.
constexpr u32 kDynamicRecords = 0x84D6D8, kDynamicFirst = 348, kDynamicCount = 10;
constexpr u32 kSetupBytes = 52;
constexpr u32 kStatus = 0x28, kEventKind = 0x2C, kListFlag = 0x30;
constexpr u32 kFrameCounter = 0x84D8E0;
constexpr u32 kLists = 0x5DA050;  // first slot and count of lists 0, 1, 2
constexpr u32 kView = 0x79F574;
constexpr u32 kViewMatrix = 0x140, kProjection = 0xB4, kNear = 0xBC, kFar = 0xC0;
constexpr u32 kDepthThreshold = 0x6281F0;
constexpr u32 kLeft = 0x5DA2D4, kRight = 0x6281C8, kLower = 0x5C6FC8, kUpper = 0x6281CC;
constexpr u32 kCourseFrame = 0x7D2DA0;
constexpr u32 kShiftLift = 0x6281B8, kLiftStep = 0x62827C, kStraight = 0x599434;
constexpr u32 kStraightPositive = 0x5B436C, kStraightOther = 0x5B4368;
constexpr u32 kCurveFactor = 0x628064, kFlip = 0x6280C4;

constexpr u32 kHoop = 97, kMovable = 93, kAnimated = 77;

// Both low bits are compared, so a slot whose bits read 3 does not count as running.
bool running(const PcRaceMemory& m, u32 slot) { return (m.u8(rec::kSlotFlags + slot) & 3u) == 2; }

}  // namespace VLR_UNITY_ID
}  // namespace

void T::objects_4f0e40() {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    ScratchBlock block(*this, 40);

    const auto setup = [&](u32 first, u32 count, u32 records, bool all_kinds) {
        for (u32 k = 0; k < count; ++k) {
            // Slot and record advance together: dynamic k = 2 is slot 350 with its record 104
            // bytes into the table.
            const u32 slot = first + k, r = records + kSetupBytes * k;
            const u32 status = m.u32(r + kStatus);
            const bool runs = running(m, slot);
            // Status 2 is handled first and leaves the loop, so an object is never set up twice
            // for one event.
            if (status == 2) {
                if (!runs) m.put32(r + kStatus, 0);
                continue;
            }
            // A record at 1 waits for its event to run.
            if (status != 1 || !runs) continue;
            object_record_4f07f0(slot, r, m.u32(r + kListFlag));
            const u32 work = m.u32(rec::work_of_slot(slot));
            const u32 kind = m.u32(r + kEventKind);
            if (kind == kAnimated)
                anim_init_4a9bd0(work);
            else if (all_kinds && kind == kHoop)
                hoop_place(work);
            else if (all_kinds && kind == kMovable)
                movable_init_4aba80(work);
            // Set for each kind, including those without a special set-up and hoops or movables in
            // the dynamic range, which skip theirs.
            m.put32(r + kStatus, 2);
        }
    };
    setup(kStaticFirst, kStaticCount, kStaticRecords, true);
    setup(kDynamicFirst, kDynamicCount, kDynamicRecords, false);
    m.put32(kFrameCounter, m.u32(kFrameCounter) + 1);

    const u32 view = m.u32(kView);
    const float threshold = image_f32(kDepthThreshold);
    const float left = image_f32(kLeft), right = image_f32(kRight);
    const float lower = image_f32(kLower), upper = image_f32(kUpper);
    const u32 t = block.at;
    const auto visibility = [&](u32 slot) {
        if (!running(m, slot)) return;
        const u32 work = m.u32(rec::work_of_slot(slot));
        const CourseProbe position = vec(work + w::kPosition);
        m.putf(t + 0x08, position.x);
        m.putf(t + 0x0C, position.y);
        m.putf(t + 0x10, position.z);
        const float r = m.f32(work + w::kScale) * m.f32(work + w::kTypeParameter);
        m.putf(t + 0x14, r);
        const CourseProbe p = driving::pc_matrix_point(context->matrices, position);
        float k = 0.0f, u = 0.0f, v = 0.0f, d = 0.0f;
        // A centre almost level with the eye would divide by a depth near zero. All four values
        // then stay 0, which leaves the decision to the radius and the depth limits.
        if (!(threshold > std::fabs(p.z))) {
            k = m.f32(view + kProjection) / (0.0f - p.z);
            u = p.x * k;
            v = p.y * k;
            d = p.z;
        }
        // Behind the eye k is negative, so the projected radius needs the absolute value to remain
        // a size.
        const float a = std::fabs(r * k);
        m.putf(t + 0x18, u);
        m.putf(t + 0x1C, v);
        m.putf(t + 0x20, d);
        m.putf(t + 0x24, a);
        // Depth runs along negative z, and the whole sphere must be past a limit to be rejected.
        // With d = -50 and r = 5 it spans 45 to 55: a near limit of 60 or a far limit of 40
        // rejects it, a near limit of 52 does not.
        const bool outside = m.f32(view + kNear) > r - d || (0.0f - d) - r > m.f32(view + kFar) ||
                             left > u + a || u - a > right || lower > v + a || v - a > upper;
        const u32 flags = m.u32(work + w::kFlags);
        // Only bit 0 changes; bit 1, which also hides an object from the displays, is kept.
        m.put32(work + w::kFlags, outside ? flags & ~u32{1} : flags | 1u);
    };
    {
        // The tests transform each position by the top of the stack, so the view matrix must stay
        // pushed through both loops.
        PushedMatrix pushed(*this, view + kViewMatrix);
        for (u32 list = 0; list < 3; ++list) {
            const u32 first = m.u32(kLists + 8 * list);
            const u32 count = m.u32(kLists + 8 * list + 4);
            for (u32 i = 0; i < count; ++i) visibility(first + i);
        }
        for (u32 slot = kStaticFirst; slot < kStaticFirst + kStaticCount; ++slot) visibility(slot);
    }
}

void T::hoop_place(u32 work) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    ScratchBlock h(*this, 236);
    const u32 s = h.at + 0x10, place = h.at + 0x24, g1 = h.at + 0x34, g2 = h.at + 0x98;
    // The given position is kept at 0xA4 because the end of this function moves w::kPosition.
    for (u32 c = 0; c < 12; c += 4) m.put32(work + 0xA4 + c, m.u32(work + w::kPosition + c));
    m.put32(place, 0);
    m.put32(place + 4, 0);
    m.put16(place + 8, static_cast<std::uint16_t>(section_43f370(work + w::kPosition)));
    call(0x43E570, {g1, place, 0xFFFFFFFFu});
    // The second query asks for the following section, so g1 and g2 describe neighbours and show
    // how the course bends between them.
    m.put16(place + 8, static_cast<std::uint16_t>(m.u16(place + 8) + 1));
    call(0x43E570, {g2, place, 0xFFFFFFFFu});

    sub_40efa0(s, g1 + 0x24, g1 + 0x30);
    {
        PushedMatrix pushed(*this, kCourseFrame);
        const CourseProbe turned = driving::pc_matrix_vector(context->matrices, vec(s));
        m.putf(s, turned.x);
        // Dropping the height keeps the direction level; the lift is added only after it has unit
        // length, so its share does not depend on the section's width.
        m.putf(s + 4, 0.0f);
        m.putf(s + 8, turned.z);
    }
    unit_40eeb0(s);
    m.putf(s + 4, image_f32(kShiftLift));
    // The seed source answers 0, so every hoop draws the same lift.
    call(0x580F33, {call(0x417F70, {})});
    const auto r1 = static_cast<std::int32_t>(call(0x580F40, {}));
    m.putf(s + 4, m.f32(s + 4) - image_f32(kLiftStep) * static_cast<float>(r1));

    const CourseProbe a1 = vec(g1 + 0x24), c1 = vec(g1 + 0x3C), a2 = vec(g2 + 0x24);
    const X87 vx = X87(c1.x) - X87(a1.x), vz = X87(c1.z) - X87(a1.z);
    const X87 wx = X87(a2.x) - X87(a1.x), wz = X87(a2.z) - X87(a1.z);
    // Divided by both lengths, this is the sine of the angle at a1 between the lines to a2 and c1,
    // seen from above. Its sign tells the side: a1 (0, 0), a2 (0, 10) and c1 (5, 0) as x, z give
    // -50 / 50 = -1.
    const X87 cross = wx * vz - wz * vx;
    const X87 wl = driving::x87_sqrt(wz * wz + wx * wx);
    const X87 vl = driving::x87_sqrt(vz * vz + vx * vx);
    const float sine = (cross / (vl * wl)).stored();

    float q;
    // A sine near zero would make the division below blow up, so a fixed value chosen by sign
    // stands in.
    if (image_f32(kStraight) > std::fabs(sine)) {
        q = image_f32(sine > 0.0f ? kStraightPositive : kStraightOther);
    } else {
        const float dx = a2.x - c1.x, dz = a2.z - c1.z;
        const float dist = driving::x87_sqrt(X87(dx * dx + dz * dz)).stored();
        // By the law of sines, dist / sine is the diameter of the circle through the three points,
        // with the sign of the turn.
        q = (dist / sine) * image_f32(kCurveFactor);
    }
    bool flip = q > 0.0f;
    // Only an exact zero has no side, and only then is a second random number drawn.
    if (q == 0.0f) flip = static_cast<std::int32_t>(call(0x580F40, {})) < 16383;
    if (flip) {
        const float f = image_f32(kFlip);
        // The lift in s + 4 is left out, so it is the same on either side.
        m.putf(s, m.f32(s) * f);
        m.putf(s + 8, m.f32(s + 8) * f);
    }
    unit_40eeb0(s);
    // The multiple must be stored before s is overwritten. For s = (0.6, 0.8, 0), 0xB0 receives
    // (1.8, 2.4, 0) and the hoop moves by (-60, -80, 0).
    scale_40f050(work + 0xB0, s, 3.0f);
    scale_40f050(s, s, -100.0f);
    add_40ef10(work + w::kPosition, s);
    hoop_init_4aacd0(work);
}

}  // namespace velora::platform::traffic_module
