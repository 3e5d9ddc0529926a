// Balls, movables after a hit with their lifetime, kickable objects and the
// movable's display.
#include <cstdint>

#include "bridge/course_probe.h"
#include "bridge/x87.h"
#include "thrill_chase/object_cases.h"
#include "thrill_chase/rigid_body.h"
#include "traffic/traffic_records.h"

namespace velora::platform::traffic_module::cases {

namespace {

namespace VLR_UNITY_ID {
namespace w = object;

constexpr u32 kBodyParameters = 0x5C3F94, kBallShape = 0x681548;
constexpr u32 kBallDisplayScale = 0x6280B0, kLifeBlink = 0x628110;
constexpr u32 kKickReach = 0x6282D4, kKickPitch = 0x5C4020, kKickSpeed = 0x5C404C;
constexpr u32 kTrafficCount = 0x680AD4;
// Counted in steps of movable_hit_4acbc0, one per call.
constexpr u32 kLifetime = 900;

bool ball_kind(u32 kind) { return kind == kBallKind || kind == kBigBallKind; }

}  // namespace VLR_UNITY_ID
}  // namespace

// Fetches the work again through the current event's slot. Other kinds keep only the saved
// placement at 0x404 and 0x410; a ball of kBallKind also gets its shape and rigid body.
void ball_start_4ab9b0(T& t) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *t.memory;
    t.object_work_4f0660();
    const u32 work = m.u32(rec::work_of_slot(t.call(0x440B80, {})));
    copy_words(m, work + 0x404, work + w::kPosition, 3);
    copy_words(m, work + 0x410, work + w::kAngles, 3);
    if (m.u32(work + w::kKind) != kBallKind) return;
    // The shape goes into the table at kBallShape, which body_4a90b0 copies into the work, so it
    // has to be built before that call.
    t.ball_shape_4a8ea0(1.5f);
    m.put32(work + w::kSubKind, kBallKind);
    m.put32(work + w::kHitSound, 0);
    m.put32(work + w::kHit, 0);
    m.put32(work + w::kLastCar, 0xFFFFFFFFu);
    m.put32(work + w::kSolid, 0);
    m.putf(work + 0x34, m.f32(work + 0x34) - t.image_f32(kOne));
    t.body_4a90b0(work, kBodyParameters, kBallShape, 0.0f);
    m.put32(work + w::kSteps, 0);
    m.put32(work + w::kSolid, 0);
    m.putf(work + w::kScale, t.image_f32(kOne));
}

// While visible, rebuilds the matrix and the rigid body from the placement on each call, so the
// body is at rest there when movable_ctrl_4acd50 tests for a hit.
void ball_rest_4acde0(T& t, u32 work) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *t.memory;
    if (!visible(m, work)) return;
    {
        driving::PcMatrixStack& stack = t.context->matrices;
        Pushed unit(t, Pushed::kUnit);
        driving::pc_matrix_translate_vector(stack, t.vec(work + w::kPosition));
        const driving::CourseProbe a = t.vec(work + w::kAngles);
        // The turns go x, z, y here, unlike rotate_yxz; swapping in that helper would change the
        // pose of a ball turned about more than one axis.
        driving::pc_matrix_rotate_x(stack, a.x);
        driving::pc_matrix_rotate_z(stack, a.z);
        driving::pc_matrix_rotate_y(stack, a.y);
        driving::pc_matrix_get(stack, m.bytes(work + w::kMatrix, 64));
    }
    t.body_4a90b0(work, kBodyParameters, kBallShape, 0.0f);
    t.movable_ctrl_4acd50(work);
}

// Runs an object after its first hit: tests the cars again, steps the body while it is awake,
// counts its lifetime and copies the body's pose into the work.
void movable_hit_4acbc0(T& t, u32 work) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *t.memory;
    // Both words are cleared before the hit test, so that afterwards they do not still hold an
    // earlier step's hit.
    m.put32(work + w::kHit, 0);
    m.put32(work + w::kLastCar, 0xFFFFFFFFu);
    {
        Pushed kept(t, Pushed::kCopy);
        t.hit_cars_4a9410(work);
        m.put32(work + w::kSteps, m.u32(work + w::kSteps) + 1u);
        if (m.u32(work + body::kInWork + body::kAwake) == 1) t.movable_step_4abce0(work);
        // A work with kSolid at 0, as ball_start_4ab9b0 leaves it, skips the lifetime and is not
        // closed here.
        if (m.u32(work + w::kSolid) != 0) {
            const std::int32_t age = m.i32(work + w::kSteps);
            // At age 899 one step is left, and at 900 the event is closed. Blinking starts once
            // the steps left are down to kLifeBlink.
            if (age < static_cast<std::int32_t>(kLifetime)) {
                // The game's 32-bit difference, wrapping as its register does.
                const std::int32_t left = static_cast<std::int32_t>(kLifetime - static_cast<u32>(age));
                if (static_cast<float>(left) <= t.image_f32(kLifeBlink)) blink(m, work, static_cast<u32>(left));
            } else {
                close_own_event(t);
            }
        }
    }
    copy_words(m, work + w::kPosition, work + body::kInWork + body::kPosition, 3);
    copy_words(m, work + w::kMatrix, work + body::kInWork + body::kMatrix, 16);
}

void movable_display_4a9030(T& t, u32 work) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *t.memory;
    const u32 flags = m.u32(work + w::kFlags);
    const u32 model = m.u32(work + w::kSubKind);
    // Drawing needs flag bit 0 set, bit 1 clear and a model. movable_init_4aba80 stores all ones
    // as the model for kinds that have none of their own.
    if ((flags & 2u) != 0 || (flags & 1u) == 0 || model == 0xFFFFFFFFu) return;
    PushedMatrix own(t, work + w::kMatrix);
    if (ball_kind(m.u32(work + w::kKind))) {
        m.putf(work + w::kScale, t.image_f32(kBallDisplayScale));
        // Balls are drawn at this fixed scale of 2; the value just stored in kScale is not read
        // for it.
        scale_current(t, 2.0f, 2.0f, 2.0f);
    }
    t.draw_leaf(0x405360, {model, 1, 0, 0, 0xFFFFFFFFu, 0});
}

// Looks for a car within reach and then sets the object's launch vector and passes control to
// routine 0x49A650.
void kickable_4abe40(T& t, u32 work) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *t.memory;
    std::int64_t n = m.i32(kTrafficCount);
    if (n < 0) return;
    // The upper bound is inclusive, so a count of 3 covers slots 8 to 11. The count is read again
    // after each pass, and 64-bit values keep n + 8 from overflowing.
    for (std::int64_t k = 8; k <= n + 8; ++k, n = m.i32(kTrafficCount)) {
        const u32 slot = static_cast<u32>(k);
        if ((m.u8(rec::kSlotFlags + slot) & 3u) != 2) continue;
        const u32 car = m.u32(rec::work_of_slot(slot));
        if ((m.u8(car + 4) & 0x21u) == 0) continue;
        if (t.dist_40f140(work + w::kPosition, car + 0x14).value > static_cast<double>(t.image_f32(kKickReach)))
            continue;
        // The pitch is set and not added to, so a second car in reach during the same call
        // produces the same launch vector.
        m.putf(work + w::kAngles, t.image_f32(kKickPitch));
        {
            Pushed unit(t, Pushed::kUnit);
            rotate_yxz(t, work + w::kAngles);
            // A vector of kKickSpeed along z is turned by the object's angles, so it leaves in the
            // direction the object faces.
            put_vec(m, work + 0x74, driving::pc_matrix_point(t.context->matrices, {0.0f, 0.0f, t.image_f32(kKickSpeed)}));
        }
        t.change_ctrl_440b90(0x49A650);
    }
}

}  // namespace velora::platform::traffic_module::cases
