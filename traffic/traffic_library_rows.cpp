// The router's rows for the game's small library routines (matrix stack,
// vectors, angles and float helpers) and the handful of other routines the
// translated request routines call, answered in every race variant. Each row
// gives eax as the routine leaves it (the caller's eax where the routine
// keeps it) and an x87 result through the call's answer record.
#include <bit>
#include <cmath>
#include <cstring>

#include "bridge/checked_convert.h"
#include "bridge/course_probe.h"
#include "bridge/d3dx_math.h"
#include "bridge/pc_matrix_stack.h"
#include "race/race_hud_draws.h"
#include "race_core/road_lanes.h"
#include "render/pc_matrix_rows.h"
#include "runtime/native_runtime_context.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_records.h"
#include "traffic/traffic_wrappers.h"
#include "vehicle/course_surface.h"
#include "vehicle/race_state.h"
#include "vehicle/x87_vector.h"

namespace velora::platform::traffic_module {

namespace {

using driving::CourseProbe;
using driving::X87;
namespace VLR_UNITY_ID {

float as_float(u32 w) { return std::bit_cast<float>(w); }
u32 flip(u32 w) { return w ^ 0x80000000u; }

}  // namespace VLR_UNITY_ID
}  // namespace

bool Run::library_row(const PcRaceCall& c, u32& result) {
    using namespace VLR_UNITY_ID;
    const u32 y = c.address;
    const u32* a = c.args;
    if (race == nullptr) return false;
    PcRaceMemory& m = race->memory;
    driving::PcMatrixStack& stack = race->matrices;
    T t(*race);
    auto current = [&] { return driving::kMatrixArenaGuest + static_cast<u32>(stack.offset); };
    auto st0 = [&](double v) { pc_answer_st0(c, v); };
    auto get_vec = [&](u32 at) { return t.vec(at); };
    auto put_vec = [&](u32 at, const CourseProbe& v) {
        m.putf(at, v.x);
        m.putf(at + 4, v.y);
        m.putf(at + 8, v.z);
    };
    result = c.eax;  // the rows that keep eax

    switch (y) {
    // The course events' road queries: the course section pair at a course
    // position (the selected run, written only when there is one), the side
    // of a fork a point lies on, and the road pose under a course position.
    case 0x43D920: {
        routed(y);
        if (m.u32(a[2]) > 3) missing(y, "course type outside 0..3");
        const driving::CourseWorldTables tables = context->game_mode.world.tables_or_empty();
        int first = 0, last = 0;
        const int n = driving::find_selected_course_run(tables, m.bytes(a[2], 10), static_cast<int>(a[3]), first, last);
        if (n > 0) {
            m.put32(a[0], static_cast<u32>(first));
            m.put32(a[1], static_cast<u32>(last));
        }
        result = static_cast<u32>(n);
        return true;
    }
    case 0x479A70: {
        routed(y);
        const driving::PcRoadSampleTables samples = road_sample_tables(*context);
        result = driving::road_side_test_479a70(m.f32(a[0]), m.f32(a[0] + 8), m.bytes(a[1], 12),
                                                static_cast<std::int8_t>(a[2]), static_cast<std::int8_t>(a[3]), samples);
        return true;
    }
    // The course-lane helpers of the traffic module: a course position
    // stepped along its lane, and a lane point's road sample.
    case 0x46FE70:
        routed(y);
        result = t.advance_46fe70(a[0], static_cast<std::int32_t>(a[1]));
        return true;
    case 0x46FFC0:
        routed(y);
        t.decode_46ffc0(a[0], a[1]);
        return true;
    // The request manager's road grip of a surface kind (the manager in
    // ecx): the value in ST(0), eax kept.
    case 0x4FC390:
        routed(y);
        st0(driving::pc_manager_road_mu_4fc390(as_float(a[1]), a[0], 0));
        return true;
    case 0x470240:
        routed(y);
        // The course events pass a lift of 0.0, which the pose does not use.
        if (a[1] != 0) missing(y, "470240 with a lift other than 0.0");
        result = t.place_pose_470240(a[0], a[2], a[3], a[4]);
        return true;

    // The records of the traffic module itself.
    case 0x4EFB90:
        routed(y);
        result = traffic_appear_rec_4efb90(*race, a[0]);
        return true;
    case 0x4F0030:
        routed(y);
        result = traffic_speed_rec_4f0030(*race, a[0], a[1]);
        return true;
    case 0x4A6CF0: {
        routed(y);
        const float p = traffic_progress_4a6cf0(*race, a[0]);
        result = std::bit_cast<u32>(p);
        st0(p);
        return true;
    }

    // Matrix stack.
    case 0x409EF0:
    case 0x409F30:
    case 0x409F90: {
        routed(y);
        const std::int64_t before = stack.offset;
        if (y == 0x409EF0)
            driving::pc_matrix_push(stack);
        else if (y == 0x409F30)
            driving::pc_matrix_push_unit(stack);
        else
            driving::pc_matrix_push_load(stack, m.bytes(a[0], 64));
        const bool moved = stack.offset != before;
        result = moved && y != 0x409F90 ? current() : static_cast<u32>(stack.depth);
        return true;
    }
    case 0x40A010:
        routed(y);
        driving::pc_matrix_pop(stack);
        return true;
    // The renderer's answers, one body with the robots' hook: the current
    // matrix as a device transform, the pass words cleared.
    case 0x409E00:
    case 0x410670: {
        PcSceneRenderer* s = context->renderer_links.renderer;
        if (s == nullptr) missing(y, "no scene renderer for the transform rows");
        routed(y);
        if (y == 0x409E00)
            scene_transform_row_409e00(*s, stack, a[0]);
        else
            scene_pass_reset_410670(*s);
        result = 0;
        return true;
    }
    case 0x40A020:
        routed(y);
        driving::pc_matrix_identity(stack);
        result = current();
        return true;
    case 0x40A0D0:
        routed(y);
        result = current();
        if (a[0] != 0) {
            driving::pc_matrix_get(stack, m.bytes(a[0], 64));
            result = a[0];
        }
        return true;
    case 0x40A170:
        routed(y);
        driving::pc_matrix_load(stack, m.bytes(a[0], 64));
        return true;
    case 0x40A220:
        routed(y);
        driving::pc_matrix_multiply_current(stack, m.bytes(a[0], 64));
        result = current();
        return true;
    case 0x40A240: {
        routed(y);
        driving::PcMatrix16 now{}, inverse{};
        const driving::Bytes cur = stack.current();
        for (u32 i = 0; i < 16; ++i) now[i] = cur.f32(4 * i);
        if (!driving::pc_d3dx_matrix_inverse(inverse, now)) {
            result = 0;
            return true;
        }
        for (u32 i = 0; i < 16; ++i) cur.putf(4 * i, inverse[i]);
        result = current();
        return true;
    }
    case 0x40A2D0:
    case 0x40A310: {
        routed(y);
        const bool negate = y == 0x40A310;
        const CourseProbe v{as_float(negate ? flip(m.u32(a[0])) : m.u32(a[0])),
                            as_float(negate ? flip(m.u32(a[0] + 4)) : m.u32(a[0] + 4)),
                            as_float(negate ? flip(m.u32(a[0] + 8)) : m.u32(a[0] + 8))};
        driving::pc_matrix_translate_vector(stack, v);
        result = current();
        return true;
    }
    case 0x40A360: {
        // The current matrix scaled by the three factors.
        routed(y);
        float scale[16] = {as_float(a[0]), 0, 0, 0, 0, as_float(a[1]), 0, 0, 0, 0, as_float(a[2]), 0, 0, 0, 0, 1.0f};
        driving::pc_matrix_multiply_current(stack,
                                            driving::Bytes(reinterpret_cast<std::uint8_t*>(scale), sizeof scale));
        result = current();
        return true;
    }
    case 0x40A3E0:
    case 0x40A410:
    case 0x40A440:
        routed(y);
        if (y == 0x40A3E0)
            driving::pc_matrix_rotate_x(stack, as_float(a[0]));
        else if (y == 0x40A410)
            driving::pc_matrix_rotate_y(stack, as_float(a[0]));
        else
            driving::pc_matrix_rotate_z(stack, as_float(a[0]));
        result = current();
        return true;
    // A display's render pass and models, plain or with a material word
    // overridden: recorded into its draw list with the current matrix,
    // played after the display. Reached without a list (a control entry's
    // display, a translated caller) the draw is made at once: its one
    // record played on the linked renderer by the same player.
    case 0x4044A0:
    case 0x4044C0:
    case 0x4044E0:
    case 0x409DF0:
    case 0x4052B0:
    case 0x4052C0:
    case 0x405360:
    case 0x4056D0: {
        if (race->draws != nullptr) {
            routed(y);
            t.draw_leaf(y, a, c.count);
            return true;
        }
        PcSceneRenderer* s = context->renderer_links.renderer;
        if (s == nullptr) missing(y, "no scene renderer for the draw rows");
        routed(y);
        // Kept between calls, so an immediate draw allocates nothing once
        // warm; the player calls nothing back through the router.
        static thread_local std::vector<PcVehicleDrawCall> once(1);
        once.resize(1);
        t.draw_record(y, a, c.count, once[0]);
        native_race_draw_list_execute(*context, *s, once);
        return true;
    }
    case 0x40A7D0:
        routed(y);
        t.point_40a7d0(a[0], a[1]);
        result = a[0];
        return true;
    case 0x40A820:
        routed(y);
        put_vec(a[0], driving::pc_matrix_vector(stack, get_vec(a[1])));
        result = a[0];
        return true;
    case 0x40A840:
        routed(y);
        put_vec(a[0], driving::pc_matrix_inverse_point(stack, get_vec(a[1])));
        result = current();
        return true;
    // A direction into the frame of the current matrix: 0x40A840's rotation
    // rows without its translation, the direction read whole before the
    // output (which may be the same vector) is written.
    case 0x40A8A0:
        routed(y);
        put_vec(a[0], driving::pc_matrix_inverse_vector(stack, get_vec(a[1])));
        result = current();
        return true;
    case 0x40A060:
        routed(y);
        t.unit_40a060(a[0]);
        return true;
    case 0x4393A6:
        routed(y);
        t.translation_4393a6(a[0], as_float(a[1]), as_float(a[2]), as_float(a[3]));
        result = a[0];
        return true;
    case 0x439394:
        routed(y);
        t.mul_439394(a[0], a[1], a[2]);
        result = a[0];
        return true;

    // Vectors.
    case 0x40EEB0:
        routed(y);
        st0(t.unit_40eeb0(a[0]).value);
        return true;
    case 0x40EF00: {
        routed(y);
        put_vec(a[0], driving::pc_normalize_vector_40ef00(get_vec(a[0])));
        result = a[0];
        return true;
    }
    case 0x40EF10:
        routed(y);
        t.add_40ef10(a[0], a[1]);
        result = a[0];
        return true;
    case 0x40EF40:
        routed(y);
        t.add3_40ef40(a[0], a[1], a[2]);
        result = a[1];
        return true;
    case 0x40EF70:
        routed(y);
        t.sub_40ef70(a[0], a[1]);
        result = a[0];
        return true;
    case 0x40EFA0:
        routed(y);
        t.sub_40efa0(a[0], a[1], a[2]);
        result = a[1];
        return true;
    case 0x40EFD0:
        routed(y);
        st0(t.dot_40efd0(a[0], a[1]).value);
        result = a[0];
        return true;
    case 0x40EFF0:
        routed(y);
        t.cross_40eff0(a[0], a[1], a[2]);
        result = a[0];
        return true;
    case 0x40F050:
        routed(y);
        t.scale_40f050(a[0], a[1], as_float(a[2]));
        result = a[1];
        return true;
    case 0x40F080:
        routed(y);
        if (t.scale_to_40f080(a[0], a[1], as_float(a[2]))) result = a[0];
        return true;
    case 0x40F0E0:
        routed(y);
        st0(t.len_40f0e0(a[0]).value);
        result = a[0];
        return true;
    case 0x40F110:
        routed(y);
        st0(t.dot2_40f110(a[0]).value);
        result = a[0];
        return true;
    case 0x40F140:
        routed(y);
        st0(t.dist_40f140(a[0], a[1]).value);
        result = a[0];
        return true;
    case 0x40F180:
        routed(y);
        t.blend_40f180(a[0], a[1], a[3], as_float(a[2]), as_float(a[4]));
        result = a[0];
        return true;
    case 0x40F1F0:
        routed(y);
        t.project_40f1f0(a[0], a[1], a[2]);
        result = a[0];
        return true;
    case 0x40F480:
        routed(y);
        t.lerp_40f480(a[0], a[1], a[2], as_float(a[3]));
        return true;

    // Angles and float helpers.
    case 0x449330:
        routed(y);
        st0(driving::x87_atan2(X87(as_float(a[0])), X87(as_float(a[1]))));
        return true;
    case 0x449360:
        routed(y);
        st0(driving::x87_sin(X87(as_float(a[0]))));
        return true;
    case 0x449370:
        routed(y);
        st0(driving::x87_cos(X87(as_float(a[0]))));
        return true;
    case 0x449380:
        routed(y);
        st0(driving::x87_sqrt(X87(as_float(a[0]))).value);
        return true;
    case 0x449390:
        routed(y);
        st0(std::fabs(static_cast<double>(as_float(a[0]))));
        return true;
    case 0x4493A0:
        routed(y);
        st0(static_cast<double>(static_cast<std::int32_t>(c.ecx)));
        return true;
    case 0x4493B0:
        routed(y);
        result = static_cast<u32>(driving::truncate_or(as_float(a[0])));
        return true;
    case 0x449580:
        routed(y);
        st0(t.lerp_449580(as_float(a[0]), as_float(a[1]), as_float(a[2])));
        return true;
    case 0x449640:
        routed(y);
        if (a[1] == 0)
            t.euler_cur_449640(a[0]);
        else
            t.euler_449640(a[0], a[1]);
        return true;
    case 0x449800:
        routed(y);
        t.angles_449800(a[0], a[1]);
        return true;
    case 0x449860:
        routed(y);
        st0(t.project_449860(a[0], a[1], a[2], a[3]));
        result = a[0];  // the foot's record, or 0 without one, on both paths
        return true;
    case 0x449940:
        // Scale x, scale y, source, destination; the routine leaves a value
        // on the x87 stack that its callers drop: the depth written.
        routed(y);
        t.project_449940(a[2], a[3], as_float(a[0]), as_float(a[1]));
        st0(m.f32(a[3] + 8));
        return true;

    // The other answers translated request routines need.
    case 0x4EF870:
        routed(y);
        m.put32(rec::speed::kOverride, a[0]);
        return true;
    case 0x45BD30:
        routed(y);
        result = native_race_hud_voice_45bd30(*context, static_cast<std::int16_t>(a[0]),
                                              static_cast<std::int16_t>(a[1]), static_cast<std::int16_t>(a[2]));
        return true;
    case 0x45BCD0:
        routed(y);
        result = navi_voice_pump_45bcd0(*context);
        return true;
    case 0x487D60:
        routed(y);
        result = t.rob_anim_487d60(a[1]);
        return true;
    case 0x487D90:
        routed(y);
        result = t.rob_face_487d90(a[1]);
        return true;
    case 0x43F370:
        routed(y);
        result = t.section_43f370(a[0]);
        return true;
    case 0x46D180:
        routed(y);
        result = t.heading_46d180(a[0], a[1]);
        return true;
    case 0x4AF500:
        routed(y);
        // The game timer: the float at 0x842110, +4 of the clock record the
        // context keeps for 0x84210C.
        st0(std::bit_cast<float>(driving::Bytes::load32(context->race.g_84210c.data() + 4)));
        return true;
    case 0x487DD0:
        routed(y);
        result = 0;
        return true;
    case 0x4239C0:
        // The file open of the recorders' table and line files: no file
        // layer gives those files a home yet, so the open fails and the
        // writers skip their files, as they do for any file that does not
        // open.
        routed(y);
        result = 0;
        return true;
    case 0x48B140:
        // The marker row: the byte at 0x655B59.
        routed(y);
        result = m.u8(0x655B59);
        return true;
    case 0x43F860:
        // The game flag byte at 0x780260, in al.
        routed(y);
        result = (c.eax & 0xFFFFFF00u) | m.u8(0x780260);
        return true;
    case 0x43F8C0:
        // The next-mode request: the mode and its flag.
        routed(y);
        m.put32(0x78025C, a[0]);
        m.put32(0x780274, 1);
        return true;
    default:
        result = 0;
        return false;
    }
}

}  // namespace velora::platform::traffic_module
