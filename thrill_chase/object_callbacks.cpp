// The course objects' event routines by x86 address: the draw leaf every
// display goes through, the pieces the families share, the dispatch over
// the 46 callbacks, and the debugging entry into the body and course
// routines.
#include <stdexcept>

#include "render/pc_vehicle_draw.h"
#include "thrill_chase/object_cases.h"
#include "traffic/traffic_wrappers.h"

namespace velora::platform::traffic_module {

// Takes a copy by value of the routine's address, its arguments and the matrix on top of the
// stack. The record therefore stays good after the caller pops or changes that matrix, which
// model_draw does as soon as its last leaf is in.
void T::draw_record(u32 routine, const u32* args, std::size_t count, PcVehicleDrawCall& d) const {
    d = PcVehicleDrawCall{};
    d.routine = routine;
    d.count = static_cast<u32>(count);
    // Copying stops at the end of the record's array, while d.count keeps the number of arguments
    // passed in.
    for (std::size_t i = 0; i < count && i < d.args.size(); ++i) d.args[i] = args[i];
    const driving::Bytes current = context->matrices.current();
    // Sixteen floats at offsets 0 to 60 are read below, so the view has to hold 64 bytes.
    current.require(64);
    for (u32 i = 0; i < 16; ++i) d.matrix[i] = current.f32(4 * i);
}

// With no draw list the routine runs at once. With one it is only recorded, in call order, and not
// run here. Its answer is dropped either way, so a caller can't depend on a result from a draw.
void T::draw_leaf(u32 routine, const u32* args, std::size_t count) {
    if (context->draws == nullptr) {
        call(routine, args, count);
        return;
    }
    PcVehicleDrawCall d;
    draw_record(routine, args, count, d);
    context->draws->push_back(d);
}

// The list outlives this call, so passing its pointer on is enough; an empty list arrives as a
// count of 0.
void T::draw_leaf(u32 routine, std::initializer_list<u32> args) { draw_leaf(routine, args.begin(), args.size()); }

namespace cases {

// The scale is the left factor, so it multiplies the first three rows of the current matrix and
// leaves the fourth alone. A translation held there keeps its length when this is called last, as
// pose_matrix does.
void scale_current(T& t, float x, float y, float z) {
    float scale[16] = {x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1.0f};
    driving::pc_matrix_multiply_current(t.context->matrices,
                                        driving::Bytes(reinterpret_cast<std::uint8_t*>(scale), sizeof scale));
}

void rotate_yxz(T& t, u32 angles) {
    driving::PcMatrixStack& stack = t.context->matrices;
    const driving::CourseProbe a = t.vec(angles);
    driving::pc_matrix_rotate_y(stack, a.y);
    driving::pc_matrix_rotate_x(stack, a.x);
    driving::pc_matrix_rotate_z(stack, a.z);
}

// Builds on a pushed unit matrix, so the caller's current matrix takes no part and is back on
// return; the result is left in the work block alone. Without `scaled`, s is ignored.
void pose_matrix(T& t, u32 work, bool scaled, float s) {
    driving::PcMatrixStack& stack = t.context->matrices;
    Pushed unit(t, Pushed::kUnit);
    driving::pc_matrix_translate_vector(stack, t.vec(work + object::kPosition));
    rotate_yxz(t, work + object::kAngles);
    if (scaled) scale_current(t, s, s, s);
    // Has to come while the pushed matrix is still current: `unit` pops it at the closing brace.
    driving::pc_matrix_get(stack, t.memory->bytes(work + object::kMatrix, 64));
}

// The pushed copy stays current through the four leaves, so each one recorded carries the model's
// matrix. Their order is part of the result, since the draw list keeps it.
void model_draw(T& t, u32 model, u32 matrix, u32 kind, u32 k, u32 h) {
    PushedMatrix pushed(t, matrix);
    t.draw_leaf(0x4044A0, {});
    t.draw_leaf(0x4044E0, {kind == 0x570021 ? 9u : 8u});
    t.draw_leaf(0x405360, {model, k, 0, 0, 0xFFFFFFFFu, h});
    t.draw_leaf(0x4044C0, {});
}

// The inner call runs first and its answer is the outer call's one argument.
void close_own_event(T& t) { t.call(0x4401D0, {t.call(0x440B80, {})}); }

}  // namespace cases

// Answers 1 for an address it handles and 0 for an unknown one, with nothing run. The routines'
// own results are dropped: hit_cars_4a9410 may find no car and the answer is still 1. Start cases
// don't use `work`.
u32 T::object_callback(u32 x86, u32 work) {
    using namespace cases;
    PcRaceMemory& m = *memory;
    switch (x86) {
    case 0x4A8A60:
        object_work_4f0660();
        return 1;
    case 0x4A8A70:
        blank_work(128, 1);
        return 1;
    case 0x4A8A90:
        model_display_4a8a90(*this, work);
        return 1;
    case 0x4A8B50:
        if (visible(m, work)) place_matrix(work);
        return 1;
    case 0x4A8BA0:
        billboard_4a8ba0(*this, work);
        return 1;
    case 0x4A8C20:
        light_start_4a8c20(*this);
        return 1;
    case 0x4A8C60:
        light_ctrl_4a8c60(*this, work);
        return 1;
    case 0x4A8D80:
        light_display_4a8d80(*this, work);
        return 1;
    case 0x4A9010:
        blank_work(1040, 1);
        return 1;
    case 0x4A9030:
        movable_display_4a9030(*this, work);
        return 1;
    case 0x4A9410:
        hit_cars_4a9410(work);
        return 1;
    case 0x4A9C50:
        blank_work(288, 2);
        return 1;
    case 0x4A9C70:
        anim_init_4a9bd0(object_work_4f0660());
        return 1;
    case 0x4A9C80:
        animated_4a9c80(*this, work);
        return 1;
    case 0x4A9DF0:
        blended_display_4a9df0(*this, work);
        return 1;
    case 0x4A9F40:
        place_matrix(object_work_4f0660());
        return 1;
    case 0x4A9F80:
        spinning_start_4a9f80(*this);
        return 1;
    case 0x4AA070:
        spinning_4aa070(*this, work);
        return 1;
    case 0x4AA560:
        pickup_start_4aa560(*this);
        return 1;
    case 0x4AA620:
        taken_rise(work, 0);
        return 1;
    case 0x4AA7D0:
        gate_pickup_start_4aa7d0(*this);
        return 1;
    case 0x4AA920:
        // spark_taken reads five directions of 12 bytes, 60 in all, so this table ends at
        // 0x681CE8, where the one passed for 0x4AB2E0 begins.
        spark_taken(work, 0x681CAC);
        return 1;
    case 0x4AADA0:
        blank_work(208, 1);
        return 1;
    case 0x4AADC0:
        ring_place(0x6281B8, 1, 6.0f);
        return 1;
    case 0x4AAFC0:
        taken_rise(work, 1);
        return 1;
    case 0x4AB160:
        gate_start_4ab160(*this);
        return 1;
    case 0x4AB1F0:
        gate_marker_4ab1f0(*this, work);
        return 1;
    case 0x4AB2B0:
        plain_start_4ab2b0(*this);
        return 1;
    case 0x4AB2E0:
        spark_taken(work, 0x681CE8);
        return 1;
    case 0x4AB760:
        ring_place(0x5C1D40, 0, 1.75f);
        return 1;
    case 0x4AB960:
        countdown_4ab960(*this, work);
        return 1;
    case 0x4AB9B0:
        ball_start_4ab9b0(*this);
        return 1;
    case 0x4ABCD0:
        movable_init_4aba80(object_work_4f0660());
        return 1;
    case 0x4ABCE0:
        movable_step_4abce0(work);
        return 1;
    case 0x4ABE40:
        kickable_4abe40(*this, work);
        return 1;
    case 0x4ABF20:
        pickup_ctrl_4abf20(*this, work);
        return 1;
    case 0x4AC200:
        // The second argument is itself a callback address of this switch: pickup_ctrl hands it to
        // 0x440B90 when the pickup is taken.
        pickup_ctrl(work, 0x4AA920);
        return 1;
    case 0x4AC440:
        hoop_arrow_4ac440(*this, work);
        return 1;
    case 0x4AC790:
        gate_ctrl_4ac790(*this, work);
        return 1;
    case 0x4AC8C0:
        pickup_ctrl(work, 0x4AB2E0);
        return 1;
    case 0x4ACB00:
        hoop_ctrl_4acb00(*this, work);
        return 1;
    case 0x4ACBC0:
        movable_hit_4acbc0(*this, work);
        return 1;
    case 0x4ACD50:
        movable_ctrl_4acd50(work);
        return 1;
    case 0x4ACDE0:
        ball_rest_4acde0(*this, work);
        return 1;
    case 0x4AEF50:
        call(0x440B20, {});
        return 1;
    case 0x5170D0:
        integrate_5170d0(work);
        return 1;
    default:
        return 0;
    }
}

}  // namespace velora::platform::traffic_module

namespace velora::platform {

std::uint32_t traffic_object_callback(PcRaceContext& race, std::uint32_t x86, std::uint32_t work) {
    traffic_module::T t(race);
    return t.object_callback(x86, work);
}

// An unknown address throws here instead of answering 0, and routines without a result answer 0.
// The last parameter is unused.
std::uint32_t traffic_object_debug(PcRaceContext& race, std::uint32_t x86, std::uint32_t a, std::uint32_t b,
                                   std::uint32_t c, std::uint32_t d, std::uint32_t e, std::uint32_t) {
    traffic_module::T t(race);
    switch (x86) {
    case 0x43F3D0:
        return t.lane_43f3d0(a);
    case 0x4A92E0:
        return t.ground_plane_4a92e0(a, b);
    case 0x516F20:
        t.force_516f20(a, b, c);
        return 0;
    case 0x516FA0:
        t.force_516fa0(a, b, c, d);
        return 0;
    // Two addresses share one routine, told apart by its last argument; hit_cars_4a9410 uses both
    // forms.
    case 0x517770:
        return t.contact_517770(a, b, c, d, 1);
    case 0x5178F0:
        return t.contact_517770(a, b, c, d, 0);
    case 0x517A40:
        return t.contact_point_517a40(a, b, c, d, e);
    case 0x517D90:
        t.impulse_517d90(a, b, c, d);
        return 0;
    default:
        throw std::logic_error("course objects: no debug entry");
    }
}

}  // namespace velora::platform
