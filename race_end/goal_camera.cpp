/*
 * Plays a scripted camera sequence over the car, keeping its state in guest memory.
 * goal_camera_4871a0 resets the override record and arms the script's records, and must run before
 * the first frame. After that, camera_override_control_4874a0 handles one frame at a time: it
 * executes the records that have come due, samples the motion channels at the current time, and
 * then advances the clock. Records act through run_opcode, which can also place the car, take the
 * camera away from the motion or end the sequence.
 */
#include "race_end/goal_camera.h"

#include <algorithm>
#include <array>
#include <bit>

#include "bridge/checked_convert.h"
#include "bridge/crash_channel.h"
#include "bridge/pc_matrix_angles.h"
#include "bridge/pc_matrix_stack.h"
#include "bridge/x87.h"
#include "race/race_end.h"
#include "race_end/race_end_local.h"
#include "race_end/race_end_runner.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {
namespace {

using u32 = std::uint32_t;
using u16 = std::uint16_t;
using driving::Bytes;
using driving::CourseProbe;
using driving::X87;

// Fields of the override record.
constexpr u32 kOverrideMode = kOverride + 0;
// A 16-bit frame number, cut from the float count in kOverrideFrames; script records are compared
// with this one.
constexpr u32 kOverrideFrame = kOverride + 4;
constexpr u32 kWord8 = kOverride + 8;
constexpr u32 kWheelWord = kOverride + 12;
constexpr u32 kDrivesCamera = kOverride + 16;
constexpr u32 kScript = kOverride + 20;
constexpr u32 kActive = kOverride + 24;
constexpr u32 kWord28 = kOverride + 28;
constexpr u32 kOverrideFrames = kOverride + 32;
constexpr u32 kWord36 = kOverride + 36;
constexpr u32 kSeconds = kOverride + 40;
constexpr u32 kMotionResult = kOverride + 44;

using race_end_local::kCarPointer;
constexpr u32 kEventWorkPointer = 0x79F574;
using race_end_local::kVariant;
constexpr u32 kGameMode = 0x78026C;
constexpr u32 kScratch = ScratchRecord::kBase;

// 65536 / 2π, so a full turn fills the 16-bit word and 1.5707964 radians becomes about 16384.
constexpr float kAngleScale = 10430.378f;

u32 script_pointer(const PcRaceMemory& m) { return m.u32(kScriptTable + 4 * m.u8(kScript)); }
// The halfword at +36 is both due frame and end mark: with bit 15 set, a negative frame, the
// script ends here.
bool ends_walk(const PcRaceMemory& m, u32 record) { return (m.u16(record + 36) & 0x8000) != 0; }

// An angle in radians as the game's 16-bit angle word.
u16 angle_word(float radians) {
    return static_cast<u16>(driving::truncate_or((X87(radians) * X87(kAngleScale)).stored(), 0));
}

// A view of guest bytes the routine only reads.
Bytes read_view(const PcRaceMemory& m, u32 address, std::size_t length) {
    return Bytes(const_cast<std::uint8_t*>(m.at(address, length, false)), length);
}

void put_position(PcRaceMemory& m, u32 car, CourseProbe p) {
    m.putf(car + 20, p.x);
    m.putf(car + 24, p.y);
    m.putf(car + 28, p.z);
}

// The car's three angle words from the angles of the matrix at `matrix`.
void put_angles(PcRaceMemory& m, u32 car, u32 matrix) {
    // Normalises the guest matrix in place on the way, so `matrix` must be memory that may change.
    angles_449640(m, kScratch + 0x18, matrix);
    for (u32 i = 0; i < 3; ++i) m.put16(car + 44 + 2 * i, angle_word(m.f32(kScratch + 0x18 + 4 * i)));
}

// ---- Opcode 7: placing the player car --------------------------------------------

bool roadside(PcRaceContext& race, u32 p1) {
    // This answer counts only for placement 1; the tests below choose the roadside for any p1. The
    // limits are signed, so 59 and negative answers pass and 60 does not.
    if (call(race, 0x46C3F0, {}) != 0 && p1 == 1) return true;
    if ((call(race, 0x4957F0, {}) & 0xFF) != 0 && call(race, 0x495B10, {}) == 2) return true;
    if ((call(race, 0x48B310, {}) & 0xFF) != 0 && static_cast<std::int32_t>(call(race, 0x48B320, {})) < 60)
        return true;
    return (call(race, 0x495490, {}) & 0xFF) != 0 && static_cast<std::int32_t>(call(race, 0x4954F0, {})) < 60;
}

// Finds the first and last record of the stretch whose section id equals `id`. The plain pair
// compares record after record; the skipping pair jumps over flagged runs and is the only one to
// read the records.
struct RouteSearch {
    const PcRaceMemory& m;
    u32 records;  // 64-byte course records, flags at +60
    u32 ids;      // 16-bit section ids
    std::int32_t n;
    std::int32_t id;

    std::int32_t section(std::int32_t i) const {
        return static_cast<std::int16_t>(m.u16(ids + 2 * static_cast<u32>(i)));
    }
    u16 flags(std::int32_t i) const { return m.u16(records + 64 * static_cast<u32>(i) + 60); }
    // A record with flag bit 10 opens a run that ends at the next record
    // with bit 11; the count when the run reaches the route's end.
    std::int32_t skip(std::int32_t i) const {
        // With bit 10 on record 3 and bit 11 on record 5, skip(3) gives 5: the closing record is
        // handed back and its id still counts.
        if ((flags(i) & 0x400) == 0) return i;
        while (i < n && (flags(i) & 0x800) == 0) ++i;
        return i;
    }
    std::int32_t first_plain() const {
        for (std::int32_t i = 0; i < n; ++i)
            if (section(i) == id) return i;
        return n;
    }
    std::int32_t last_plain(std::int32_t first) const {
        std::int32_t last = first;
        while (last < n - 1 && section(last + 1) == id) ++last;
        return last;
    }
    // A run reaching the route's end leaves no id to read at the count: the
    // route's last record stands for it, as first or as last.
    std::int32_t first_skipping() const {
        for (std::int32_t i = 0; i < n; ++i) {
            const std::int32_t at = skip(i);
            if (at >= n) return n - 1;
            if (section(at) == id) return at;
            i = at;
        }
        return n;
    }
    // Only the id after a run's closing record is tested, so a run inside the stretch does not end
    // it. With equal ids on records 4 to 6, no flags and n = 10, the answer is 6.
    std::int32_t last_skipping(std::int32_t first) const {
        std::int32_t current = first;
        while (current < n - 1) {
            const std::int32_t at = skip(current);
            if (at >= n) return n - 1;
            if (at + 1 >= n || section(at + 1) != id) return at;
            current = at + 1;
        }
        return current;
    }
};

// Places the car by the course section it is on: chooses a side, finds the section's first and
// last record, takes the midpoint of two of their points through the matrix at 0x7D3190, and turns
// the car a quarter turn.
void place_roadside(PcRaceContext& race, u32 car) {
    PcRaceMemory& m = race.memory;
    driving::PcMatrixStack& stack = race.matrices;
    call(race, 0x46C400, {0});
    // +0x24 receives the route index and the low half of +0x2C the section id. The side later
    // replaces the word at +0x28, so this copy comes first.
    for (u32 i = 0; i < 4; ++i) m.put32(kScratch + 0x24 + 4 * i, m.u32(car + 92 + 4 * i));
    constexpr u32 kMatrix = 0x7D3190;
    driving::pc_matrix_push_load(stack, read_view(m, kMatrix, 64));
    const CourseProbe local = driving::pc_matrix_inverse_point(
        stack, {m.f32(car + 3368), m.f32(car + 3372), m.f32(car + 3376)});
    m.putf(kScratch + 0x40, local.x);
    m.putf(kScratch + 0x44, local.y);
    m.putf(kScratch + 0x48, local.z);
    driving::pc_matrix_pop(stack);
    const u32 side = local.x < 0.0f ? 100 : 101;
    m.put32(kScratch + 0x28, side);

    const u32 r = m.u32(kScratch + 0x24);
    const std::int32_t id = static_cast<std::int16_t>(m.u32(kScratch + 0x2C) & 0xFFFF);
    std::int32_t first = 0, last = 0;
    const u32 header = m.u32(0x780140 + 4 * r);
    if (header != 0) {
        const std::int32_t n = m.i32(header + 12);
        const u32 records = m.u32(0x780110 + 4 * r);
        const RouteSearch search{m, records, m.u32(0x780228 + 4 * r), n, id};
        if (r == 0) {
            // Route 0 looks up a pair of indices, four bytes per id, instead of searching. Ids
            // past the table use its last pair: id 12 with a count of 10 reads pair 9, at byte 36.
            const std::int32_t k = std::min(id, m.i32(0x780238) - 1);
            const u32 pair = m.u32(0x780218) + 4 * static_cast<u32>(k);
            first = m.u16(pair);
            last = m.u16(pair + 2);
        } else if (side == 100 || (n > 0 && records == 0)) {
            // Side 100 ignores the run flags; a null record address also comes here, as there are
            // no flags to read.
            first = search.first_plain();
            last = search.last_plain(first);
        } else if (n > 0) {
            first = search.first_skipping();
            last = search.last_skipping(first);
        }
    }
    m.put32(kScratch + 0x3C, static_cast<u32>(first));
    m.put32(kScratch + 0x34, static_cast<u32>(last));

    const u32 records = m.u32(0x780110 + 4 * r);
    // The ends are the point at +36 of the first record and at +24 of the last. Each is halved and
    // rounded to float before the sum: 10 and 20 give 5 + 10 = 15.
    const u32 a = records + 64 * static_cast<u32>(first) + 36;
    const u32 b = records + 64 * static_cast<u32>(last) + 24;
    CourseProbe mid;
    float* axes[3] = {&mid.x, &mid.y, &mid.z};
    for (u32 i = 0; i < 3; ++i) {
        const float pa = m.f32(a + 4 * i), pb = m.f32(b + 4 * i);
        m.putf(kScratch + 0x4C + 4 * i, pa);
        m.putf(kScratch + 0x58 + 4 * i, pb);
        *axes[i] = (X87((X87(pa) * X87(0.5f)).stored()) + X87((X87(pb) * X87(0.5f)).stored())).stored();
    }
    driving::pc_matrix_push_load(stack, read_view(m, kMatrix, 64));
    put_position(m, car, driving::pc_matrix_point(stack, mid));
    driving::pc_matrix_rotate_y(stack, side == 100 ? 1.5707964f : -1.5707964f);
    driving::pc_matrix_get(stack, m.bytes(kScratch + 0x70, 64));
    put_angles(m, car, kScratch + 0x70);
    driving::pc_matrix_pop(stack);
}

// The roadside test precedes the range check, so a p1 above 1 can still move the car there;
// otherwise it leaves the car alone. For 0 and 1 the car takes the origin and angles of the chosen
// matrix. Each path pops what it pushed.
void place_car(PcRaceContext& race, u32 p1) {
    PcRaceMemory& m = race.memory;
    const ScratchRecord scratch(m);
    const u32 car = m.u32(kCarPointer);
    if (roadside(race, p1)) {
        place_roadside(race, car);
        return;
    }
    if (p1 > 1) return;
    const u32 matrix = p1 == 0 ? 0x7D2DA0 : 0x7D3190;
    driving::PcMatrixStack& stack = race.matrices;
    driving::pc_matrix_push_load(stack, read_view(m, matrix, 64));
    put_position(m, car, driving::pc_matrix_point(stack, {0.0f, 0.0f, 0.0f}));
    put_angles(m, car, matrix);
    driving::pc_matrix_pop(stack);
}

// ---- The opcodes --------------------------------------------------------------------

constexpr std::pair<u32, u32> kGoalRanges[] = {{8, 1}, {385, 1}, {397, 1}, {391, 1}, {32, 250}, {282, 26}, {362, 21}};

// The parameter word holds float bits: 0x40A00000 is 5.0f and is passed on as the integer 5.
std::uint32_t float_arg(u32 bits) { return static_cast<u32>(driving::truncate_or(std::bit_cast<float>(bits))); }

// Executes one record: opcode at +0, parameters from +4. The due frame at +36 and the flag at +40
// are goal_script_486730's business, already settled when it calls here.
void run_opcode(PcRaceContext& race, u32 record) {
    PcRaceMemory& m = race.memory;
    const u32 op = m.u32(record);
    const u32 p1 = m.u32(record + 4), p2 = m.u32(record + 8), p3 = m.u32(record + 12), p4 = m.u32(record + 16);
    const u32 p5 = m.u32(record + 20), p6 = m.u32(record + 24);
    const u32 car = m.u32(kCarPointer);
    switch (op) {
    case 0: call(race, 0x428320, {p1, p2, p3}); break;
    case 1: call(race, 0x401000, {p1, p2, p3}); break;
    case 2: call(race, 0x42E020, {p1, p5, p2}); break;
    case 3:
        if (p1 != 3)
            call(race, 0x401030, {p1});
        else
            call(race, 0x401050, {});
        break;
    case 4: {
        const u32 k = call(race, 0x48B1E0, {}) & 0xFF;
        call(race, 0x401000, {p1, k, 1});
        const u32 u = call(race, 0x48B1E0, {}) & 0xFF;
        const u32 w = call(race, 0x427AA0, {u});
        call(race, 0x42E020, {p1, w, 0});
        break;
    }
    case 5:
        if (p1 == 362 && call(race, 0x4493C0, {}) != 0) break;
        if (call(race, 0x450240, {}) == 6) break;
        if (call(race, 0x450240, {}) == 7) break;
        call(race, 0x4249F0, {p1});
        break;
    case 6:
        if (p1 == 1) {
            call(race, 0x440BB0, {8, 0x475720});
            m.put32(car + 4, m.u32(car + 4) | 0x800000);
        } else if (p1 == 0) {
            call(race, 0x440BB0, {8, 0x4A8330});
            m.put32(car + 4, m.u32(car + 4) & ~0x800000u);
        }
        break;
    case 7: place_car(race, p1); break;
    case 8: m.put32(kWord8, p1); break;
    case 9:
        // Each pair is a first number and a count: {32, 250} covers 32 to 281. Opcode 10 walks the
        // same list.
        for (const auto& [first, count] : kGoalRanges) call(race, 0x440A10, {first, count});
        break;
    case 10:
        for (const auto& [first, count] : kGoalRanges) call(race, 0x440A30, {first, count});
        break;
    case 11:
        m.put32(car + 56, p1 == 1 ? 255 : 0);
        m.put32(car + 500, p1 == 1 ? 480 : 0);
        break;
    case 12:
        m.put32(kWord36, p1);
        m.put16(kWord28, static_cast<u16>(p2));
        break;
    case 13: call(race, 0x487B70, {m.u32(0x799B38 + 60 * p1), p2, 0}); break;
    case 14: m.put32(kDrivesCamera, p1); break;
    case 15: m.put32(kOverrideMode, p1); break;
    case 16:
        call(race, 0x41FB10, {});
        call(race, 0x49A650, {});
        break;
    case 17: {
        const u32 r = call(race, 0x4532E0, {});
        call(race, 0x428320, {r == 1 ? p1 : p2, p3, p4});
        break;
    }
    case 18:
        call(race, 0x49A650, {362, p1});
        call(race, 0x49A650, {363, p1});
        break;
    case 19: m.put32(m.u32(kEventWorkPointer) + 188, p5); break;
    case 20: m.put32(m.u32(kEventWorkPointer) + 192, p5); break;
    case 21:
        call(race, 0x41FB10, {});
        call(race, 0x41C420, {});
        call(race, 0x4A7D70, {p1, p2});
        break;
    case 22: call(race, 0x49F7C0, {p1, p2}); break;
    case 23: call(race, 0x428460, {p1, p2, p3, float_arg(p5), float_arg(p6)}); break;
    case 24: {
        const u32 r = call(race, 0x4532E0, {});
        call(race, 0x428460, {r == 1 ? p1 : p2, p3, p4, float_arg(p5), float_arg(p6)});
        break;
    }
    case 25: call(race, 0x440A10, {p1, p2}); break;
    case 26: call(race, 0x440A30, {p1, p2}); break;
    case 27: call(race, 0x49F7D0, {p1, p2}); break;
    case 28:
    case 29: call(race, 0x4502E0, {p1}); break;
    case 30:
        // The override stops from the next frame on. Other records due now still run, and so does
        // this frame's motion, which writes car + 732 again if its time has not run out.
        m.putf(car + 732, 0.0f);
        m.put32(kActive, 0);
        break;
    default: break;  // 31 and above do nothing
    }
}

// One motion channel of table `table` sampled at `t`.
float sample(const PcRaceMemory& m, u32 table, u32 i, float t) {
    // A channel entry is eight bytes, a signed key count and the key address at +4, so channel 3
    // starts at +24. Without keys the address is not read.
    const std::int16_t count = m.i16(table + 8 * i);
    driving::PcCrashChannel channel{count, {}};
    if (count > 0) {
        const std::size_t length = static_cast<std::size_t>(count) * driving::kCrashKeyBytes;
        channel.keys = read_view(m, m.u32(table + 8 * i + 4), length);
    }
    return driving::pc_sample_crash_channel_x87(channel, t).stored();
}

}  // namespace

void angles_449640(PcRaceMemory& m, u32 out, u32 matrix) {
    const std::array<float, 3> a = driving::pc_matrix_angles_449640(m.bytes(matrix, 48));
    for (u32 i = 0; i < 3; ++i) m.putf(out + 4 * i, a[i]);
}

void goal_camera_4871a0(PcRaceContext& race, u32 script) {
    PcRaceMemory& m = race.memory;
    m.put8(kScript, static_cast<std::uint8_t>(script));
    const u32 first = script_pointer(m);
    m.put16(kOverrideFrame, 0);
    m.put32(kWord8, 0);
    m.put16(kWord28, 0);
    m.put16(kWheelWord, 0);
    m.put32(kActive, 1);
    m.putf(kOverrideFrames, 0.0f);
    m.putf(kSeconds, 0.0f);
    m.put32(kWord36, 2);
    m.put32(kDrivesCamera, 1);
    m.put32(kOverrideMode, 1);
    // Arms each record through its flag at +40. This loop stops at opcode 31, whereas
    // goal_script_486730 stops at bit 15 of +36, so a script needs both marks at its end.
    for (u32 record = first; m.u32(record) != 31; record += kScriptRecordBytes) m.put32(record + 40, 1);
    const u32 car = m.u32(kCarPointer);
    // Clears bits 1 to 6, then sets 3, 4 and 5, keeping the rest: a low byte of 0x7F becomes 0x39.
    m.put32(car + 752, (m.u32(car + 752) & 0xFFFFFF81u) | 0x38);
}

void goal_script_486730(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    u32 record = script_pointer(m);
    if (ends_walk(m, record)) return;
    for (;; record += kScriptRecordBytes) {
        // A record for frame 30 still runs if it is first seen at 31, and records need not be
        // sorted. Clearing the flag keeps each to one run per start.
        if (m.u32(record + 40) != 0 && m.i16(record + 36) <= m.i16(kOverrideFrame)) {
            m.put32(record + 40, 0);
            run_opcode(race, record);
        }
        if (ends_walk(m, record + kScriptRecordBytes)) return;
    }
}

int goal_motion_486ef0(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    const u32 s = m.u8(kScript);
    const u32 table = m.u32(kMotionTable + 8 * s);
    if (table == 0) return 0;
    const float t = m.f32(kSeconds);
    // Leaving here writes nothing, so car and camera keep their last sampled values. A t equal to
    // the end time is still sampled.
    if (t > m.f32(kMotionTable + 8 * s + 4)) return 0;
    const u32 car = m.u32(kCarPointer);
    m.putf(car + 728, sample(m, table, 0, t));
    if (m.u32(kGameMode) == 16 && call(race, 0x44FF10, {}) == 0)
        m.putf(car + 732, sample(m, table, 1, t));
    else
        m.put32(car + 732, m.u32(0x82EA70));
    m.putf(car + 736, sample(m, table, 2, t));
    // Channels 3 and 4 are crossed against the order of the addresses.
    m.putf(car + 744, sample(m, table, 3, t));
    m.putf(car + 740, sample(m, table, 4, t));
    m.putf(car + 748, sample(m, table, 5, t));
    constexpr u32 kWheelWords[6] = {0x82EA7A, 0x82EB6E, 0x82EA78, 0x82EB6C, 0x82EC60, 0x82ED54};
    for (u32 i = 0; i < 6; ++i) m.put16(kWheelWords[i], angle_word(sample(m, table, 6 + i, t)));
    const u16 wheel = m.u16(0x82EA7A);
    m.put16(car + 50, wheel);
    m.put16(kWheelWord, wheel);
    // Without the camera, car and wheels still move and the result is still 1; channels 12 to 19
    // stay unread.
    if (m.u32(kDrivesCamera) != 1) return 1;
    const u32 work = m.u32(kEventWorkPointer);
    for (u32 i = 0; i < 6; ++i) m.putf(work + 224 + 4 * i, sample(m, table, 12 + i, t));
    m.putf(work + 304, sample(m, table, 18, t));
    // Channel 19 is a focal length in millimetres over the 35 mm frame.
    const float mm = sample(m, table, 19, t);
    // The field of view is 2 * atan(0.70865 / inches), 0.70865 inch being 18 mm, half the frame's
    // 36 mm width. A 50 mm lens gives a ratio of 0.36 and about 0.691 radians.
    const float inches = (X87(mm) * X87(0.03937f)).stored();
    const float ratio = (X87(0.70865f) / X87(inches)).stored();
    const float half = static_cast<float>(driving::x87_atan2(X87(ratio), X87(1.0f)));
    const float fov = (X87(2.0f) * X87(half)).stored();
    m.putf(work + 164, fov);
    m.putf(work + 172, fov);
    if (m.u32(kVariant) == 4) m.putf(work + 228, (X87(m.f32(work + 228)) + X87(0.5f)).stored());
    return 1;
}

void camera_override_control_4874a0(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    if (m.u32(kActive) == 0) return;
    goal_script_486730(race);
    m.put32(kMotionResult, static_cast<u32>(goal_motion_486ef0(race)));
    // The clock moves last, so script and motion share one frame. Seconds are worked out anew from
    // the count, not accumulated: 90 frames give 1.5.
    const float x = (X87(m.f32(kOverrideFrames)) + X87(1.0f)).stored();
    m.put16(kOverrideFrame, static_cast<u16>(driving::truncate_or(x, 0)));
    m.putf(kOverrideFrames, x);
    m.putf(kSeconds, (X87(x) * X87(0.016666668f)).stored());
}

bool goal_camera_start_run(NativeRuntimeContext& context, u32 script) {
    ++native_race_end(context).start_camera;
    std::array<std::uint8_t, 1024> arena{};
    // The 1024 bytes hold sixteen 64-byte matrices and live only for this call, so nothing may
    // keep their address.
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    return run_end(context, [script](PcRaceContext& race) { goal_camera_4871a0(race, script); }, &stack);
}

bool goal_camera_frame_run(NativeRuntimeContext& context, driving::PcMatrixStack& stack) {
    ++native_race_end(context).camera;
    return run_end(context, [](PcRaceContext& race) { camera_override_control_4874a0(race); }, &stack);
}

void native_race_start_camera_4871a0(NativeRuntimeContext& context, u32 kind) { goal_camera_start_run(context, kind); }

void native_race_end_camera_4874a0(NativeRuntimeContext& context, driving::PcMatrixStack& stack) {
    goal_camera_frame_run(context, stack);
}

}  // namespace velora::platform
