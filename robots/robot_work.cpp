/*
 * Works directly on robot records in emulated game memory, addressed by 32-bit guest addresses,
 * and reaches the rest of the game through Port::call. Common init must come first for a record:
 * it stores the slot number in word 0, from which the later steps find the matching motion work.
 * Set-character then picks the data for the kind, motion connect starts a motion, and the control
 * step advances it. The seat matrix routine writes the matrix at offset 16, whose last row the
 * control step copies into the position history. Arithmetic goes through X87 and is rounded on
 * storing, so the order of operations matters.
 */
#include "robots/robot_work.h"

#include <array>
#include <cstring>

#include "bridge/guest_qsort.h"
#include "bridge/pc_matrix_stack.h"
#include "install/exe_image.h"
#include "robots/robots_local.h"
#include "runtime/display_rate.h"

namespace velora::platform {
namespace {

using robots_local::bits;

using driving::Bytes;
using driving::CourseProbe;
using driving::X87;
using robots_detail::Port;
using u32 = std::uint32_t;

// The game image's tables the robot routines read.
std::array<std::uint8_t, 9000> Table1{};
std::array<std::uint8_t, 2736> RobotMotionVoiceTables{};
std::array<std::uint8_t, 484> RobotConstants6280c4{};
const ExeCopy copy_table1(Table1.data(), 0x5B0CB8, 9000);
const ExeCopy copy_motion_voice(RobotMotionVoiceTables.data(), 0x5C0B80, 2736);
const ExeCopy copy_constants(RobotConstants6280c4.data(), 0x6280C4, 484);

// Constants of this system at the game's addresses.
constexpr std::array<std::uint8_t, 4> kOneThirtieth = {0x89, 0x88, 0x08, 0x3D};  // 1/30
constexpr std::array<std::uint8_t, 4> kOneOver65535 = {0x80, 0x00, 0x80, 0x37};  // 1/65535
constexpr std::array<std::uint8_t, 4> kZero = {0, 0, 0, 0};

// Valid only once word 0 of the work holds its slot: slot 2 gives 0x82F5F0 + 2 * 164 = 0x82F738.
u32 motion_work_of(const PcRaceMemory& memory, u32 work) {
    return kRobotMotionWorks + kRobotMotionWorkBytes * memory.u32(work);
}

}  // namespace

// The arrays have static storage, so the pointers handed over stay valid for the whole run. The
// seat matrix routine reads 0x5A91BC through this memory, so map before using it.
void race_robots_map_tables(PcRaceMemory& memory) {
    memory.map_const(0x5A91BC, kOneThirtieth.data(), 4);
    // This block also covers the per-model pointer table at 0x5B2F68: it starts 8880 bytes in,
    // leaving 120 bytes, or 30 pointers.
    memory.map_const(0x5B0CB8, Table1.data(), Table1.size());
    memory.map_const(0x5B4320, kOneOver65535.data(), 4);
    memory.map_const(0x5C0B80, RobotMotionVoiceTables.data(), RobotMotionVoiceTables.size());
    memory.map_const(0x619A34, kZero.data(), 4);
    memory.map_const(0x6280C4, RobotConstants6280c4.data(), RobotConstants6280c4.size());
}

void race_robot_common_init_487810(PcRaceContext& ctx, u32 w) {
    PcRaceMemory& m = ctx.memory;
    // The slot comes from the distance to the array base held at 0x79F010: a work 288 bytes in is
    // slot 2.
    const u32 index = (w - m.u32(0x79F010)) / kRobotWorkBytes;
    m.put32(w, index);
    m.putf(kRobotMotionWorks + kRobotMotionWorkBytes * index + 24, 1.0f);
    // Elements 0, 5, 10 and 15 are the diagonal, so this writes a 4x4 identity matrix.
    for (u32 i = 0; i < 16; ++i) m.putf(w + 16 + 4 * i, (i % 5 == 0) ? 1.0f : 0.0f);
    for (u32 o : {104u, 108u, 112u, 116u}) m.put32(w + o, 0xFFFFFFFF);
    // Bit 0x20000 is set here and cleared by the first control step; bit 0x10000, which would skip
    // that step, stays clear.
    m.put32(w + 4, 0x2800C);
    for (u32 o : {120u, 124u, 128u}) m.put32(w + o, 0);
    m.put8(w + 132, 0);
    m.put8(w + 133, 0);
}

u32 race_robot_set_chara_487c30(PcRaceContext& ctx, u32 w, u32 kind) {
    PcRaceMemory& m = ctx.memory;
    // Only the low byte counts, and it is sign-extended: 0xFF is stored as 0xFFFFFFFF and, as -1,
    // takes the default offset 48.
    const u32 k = static_cast<u32>(static_cast<std::int32_t>(static_cast<std::int8_t>(kind)));
    m.put32(w + 8, k);
    const u32 slot = m.u32(w);
    const u32 mw = kRobotMotionWorks + kRobotMotionWorkBytes * slot;
    m.put32(mw, slot);
    u32 state = 0;
    u32 offset = 48;
    const std::int32_t s = static_cast<std::int32_t>(k);
    if (s == 3 || s == 4) {
        state = 1;
        offset = 64;
    } else if ((s >= 5 && s <= 10) || s == 19) {
        offset = 32;
    } else if (s >= 13 && s <= 15) {
        offset = 0;
    } else if (s == 16) {
        offset = 80;
    }
    Port::call(ctx, 0x440D50, {state});
    // Read after the call at 0x440D50, so a base changed by that call is the one used.
    const u32 b = m.u32(0x84D974);
    Port::call(ctx, 0x4F1CF0, {b + offset, b}, mw);
    Port::call(ctx, 0x514BF0, {w});
    Port::call(ctx, 0x514F60, {w, mw});
    Port::call(ctx, 0x440D70, {});
    return 1;
}

u32 race_robot_model_flag_45b380(u32 model) {
    switch (model) {
    case 2: case 3: case 5: case 8: case 9: case 12: case 15: case 17: case 18: case 24:
        return 1;
    default:
        return 0;
    }
}

void race_robot_motion_connect_487b70(PcRaceContext& ctx, u32 w, u32 motion, u32 loop) {
    const u32 mw = motion_work_of(ctx.memory, w);
    Port::call(ctx, 0x4F2320, {motion, bits(0.0f), bits(10.0f)}, mw);
    Port::call(ctx, 0x4F1E60, {loop}, mw);
}

// With bit 0x10000 set nothing moves, not even the position history.
void race_robot_control_488450(PcRaceContext& ctx, u32 w) {
    PcRaceMemory& m = ctx.memory;
    if (m.u32(w + 4) & 0x10000) return;
    const u32 mw = motion_work_of(m, w);
    Port::call(ctx, 0x4F2520, {}, mw);
    // Fetched again after the motion call, so flag changes made during it are not overwritten by
    // the clear below.
    const u32 flags = m.u32(w + 4);
    if (flags & 0x20000) m.put32(w + 4, flags & ~0x20000u);
    if (m.u32(0x85A714) == 0) Port::call(ctx, 0x515040, {w, mw});
    // Older position first: offset 80 moves to 92 before the matrix's translation at 64 overwrites
    // it. Swapped, both entries would hold the current position.
    for (u32 i = 0; i < 3; ++i) m.put32(w + 92 + 4 * i, m.u32(w + 80 + 4 * i));
    for (u32 i = 0; i < 3; ++i) m.put32(w + 80 + 4 * i, m.u32(w + 64 + 4 * i));
    Port::call(ctx, 0x5147D0, {w});
}

void race_robot_display_487880(PcRaceContext& ctx, u32 w) {
    PcRaceMemory& m = ctx.memory;
    const u32 light = Port::call(ctx, 0x4082B0, {2, 0, 0});
    const float scale = m.f32(m.u32(0x799D18) + 88);
    u32 saved[4];
    // Saved as raw words, not floats, so restoring cannot alter a bit. The scaling below touches
    // only the first three.
    for (u32 i = 0; i < 4; ++i) saved[i] = m.u32(light + 8 + 4 * i);
    for (u32 i = 0; i < 3; ++i) m.putf(light + 8 + 4 * i, (X87(m.f32(light + 8 + 4 * i)) * X87(scale)).stored());
    Port::call(ctx, 0x40D840, {2});
    Port::call(ctx, 0x514E60, {w});
    for (u32 i = 0; i < 4; ++i) m.put32(light + 8 + 4 * i, saved[i]);
    // Repeated after the restore, so the call last sees the unscaled record.
    Port::call(ctx, 0x40D840, {2});
}

u32 race_robot_hand_motion_487940(const PcRaceMemory& memory, u32 motion) {
    // Lower-bound search that needs the table in ascending unsigned order. Both bounds start
    // outside it, and mid stays strictly between them (first probe: 33 >> 1 = 16), so the loop
    // reads only entries 0 to 33.
    std::int32_t lo = -1;
    std::int32_t hi = 34;
    while (hi - lo > 1) {
        const std::int32_t mid = (lo + hi) >> 1;
        if (memory.u32(kRobotHandTable + 4 * static_cast<u32>(mid)) >= motion) hi = mid;
        else lo = mid;
    }
    // hi may be 34 here: the game reads the word just past the table, which
    // lies inside the robots data image.
    return memory.u32(kRobotHandTable + 4 * static_cast<u32>(hi)) == motion ? 1 : 0;
}

void race_robot_driver_matrix_488af0(PcRaceContext& ctx, u32 w, u32 seat, u32 c) {
    PcRaceMemory& m = ctx.memory;
    driving::PcMatrixStack& stack = ctx.matrices;
    const Bytes body = m.bytes(c + 176, 64);
    const Bytes attitude = m.bytes(c + 240, 64);
    driving::pc_matrix_push_load(stack, body);
    driving::pc_matrix_multiply_current(stack, attitude);
    const std::int8_t model = static_cast<std::int8_t>(m.u8(c + 17));
    // Seat offsets are 16 bytes apart: the driver's x is at 264, the passenger's at 280.
    const u32 r = m.u32(0x5B2F68 + 4 * static_cast<u32>(static_cast<std::int32_t>(model))) + 16 * seat;
    const CourseProbe place = [&] {
        const float x = m.f32(r + 264);
        float y = m.f32(r + 268);
        const float z = m.f32(r + 272);
        // Raises the seat by the car's counter at 3352 times 1/30: a count of 15 adds 0.5 to y.
        if (m.u32(0x7F94C0) != 0 && (m.u8(c + 4) & 1) != 0)
            y = (X87(m.f32(0x5A91BC)) * X87(m.i32(c + 3352)) + X87(y)).stored();
        return CourseProbe{x, y, z};
    }();
    driving::pc_matrix_translate_vector(stack, place);
    const Bytes matrix = m.bytes(w + 16, 64);
    driving::pc_matrix_get(stack, matrix);
    driving::pc_matrix_pop(stack);
    if (!enhancements::display_frames()) return;
    // The callables keep host blocks only (the car's work and the robot's
    // work), never the run's map, which is gone by display time.
    std::array<std::uint8_t, 64> snapshot;
    std::memcpy(snapshot.data(), matrix.data, 64);
    const Bytes car = m.bytes(c, 4336);
    // Rebuilds the matrix from whatever the car's two matrices hold at display time, while the
    // seat offset, lift included, stays as captured here.
    auto blend = [car, matrix, place] {
        driving::PcMatrixStack& s = enhancements::display_matrices();
        driving::pc_matrix_push_load(s, car.sub(176, 64));
        driving::pc_matrix_multiply_current(s, car.sub(240, 64));
        driving::pc_matrix_translate_vector(s, place);
        driving::pc_matrix_get(s, matrix);
        driving::pc_matrix_pop(s);
    };
    // Puts back the stepped matrix, so the display-time result does not leak into the next game
    // step.
    auto restore = [matrix, snapshot] { std::memcpy(matrix.data, snapshot.data(), 64); };
    enhancements::display_note(matrix.data, blend, restore);
}

void race_char_grip_46bc30(PcRaceContext& ctx, u32 c, float angle, u32 left, u32 right) {
    PcRaceMemory& m = ctx.memory;
    driving::PcMatrixStack& stack = ctx.matrices;
    const std::int8_t model = static_cast<std::int8_t>(m.u8(c + 17));
    const u32 r = m.u32(0x5B2F68 + 4 * static_cast<u32>(static_cast<std::int32_t>(model)));
    // The angles are 18 and 162 degrees, so the points mirror each other in x. With 0.16 at offset
    // 92 the radius is 0.2, giving about (0.190, 0.062) and (-0.190, 0.062).
    const X87 t = X87(m.f32(r + 92)) + X87(0.04f);
    const X87 a(0.31415927f);
    const X87 b(2.8274336f);
    CourseProbe l{(t * X87(driving::x87_cos(a))).stored(), (t * X87(driving::x87_sin(a))).stored(), 0.0f};
    CourseProbe rr{(t * X87(driving::x87_cos(b))).stored(), (t * X87(driving::x87_sin(b))).stored(), 0.0f};
    driving::pc_matrix_push_unit(stack);
    driving::pc_matrix_translate_vector(
        stack, {m.f32(r + 76), m.f32(r + 80), (X87(m.f32(r + 84)) + X87(0.05f)).stored()});
    // Tilt comes before the wheel's turn; rotations do not commute, so swapping them would shift
    // both grips.
    driving::pc_matrix_rotate_x(stack, m.f32(r + 88));
    driving::pc_matrix_rotate_z(stack, angle);
    l = driving::pc_matrix_point(stack, l);
    rr = driving::pc_matrix_point(stack, rr);
    m.putf(left, l.x);
    m.putf(left + 4, l.y);
    m.putf(left + 8, l.z);
    m.putf(right, rr.x);
    m.putf(right + 4, rr.y);
    m.putf(right + 8, rr.z);
    driving::pc_matrix_pop(stack);
}

void pc_crt_qsort_580cb0(PcRaceMemory& memory, u32 base, u32 count, u32 width) {
    guest_qsort_580cb0(memory, base, count, width, [&memory](u32 a, u32 b) {
        const u32 x = memory.u32(a);
        const u32 y = memory.u32(b);
        // Compared rather than subtracted: 0 - 0xFFFFFFFF wraps to 1 and would sort 0 last.
        return x < y ? -1 : (x > y ? 1 : 0);
    });
}

}  // namespace velora::platform
