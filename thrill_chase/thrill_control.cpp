// One frame of the Thrill Chase mode: its clocks, the running request's
// check or the hit penalties, the thrill total's display, the passenger's
// voice queue, the scheduler, the per-request speed mean, the statistics
// and the level counters. Totals are guest words and wrap as the game's
// 32-bit arithmetic does.
#include <cstdint>
#include <stdexcept>

#include "bridge/checked_convert.h"
#include "bridge/x87.h"
#include "thrill_chase/thrill_angle.h"
#include "thrill_chase/thrill_words.h"
#include "traffic/frame_blocks.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_records.h"

namespace velora::platform::traffic_module {

namespace {

using s32 = std::int32_t;
using driving::X87;
namespace VLR_UNITY_ID {
using namespace thrill;

// Game constants (singles of the image).
constexpr u32 kPhaseStep = 0x5B0320;
constexpr u32 kSpeedTen = 0x5B0304, kSpeedEight = 0x5B0074, kSpeedFour = 0x5AFD30;
constexpr u32 kGroundHeight = 0x5B0084;
constexpr u32 kObjectOffset = 0x5B0078;
constexpr u32 kBaseMatrix = 0x7D2DA0, kCourseTable = 0x780228;

// Hit codes 1..14 by class: 0 crash, 1 contact, 2 none.
constexpr std::uint8_t kHitClass[14] = {0, 0, 1, 1, 0, 0, 1, 2, 2, 2, 2, 0, 0, 0};

u32 abs_u(s32 v) { return v < 0 ? 0u - static_cast<u32>(v) : static_cast<u32>(v); }

// The counting rule: C moves by 3 toward T and stops on it.
void count_toward(const PcRaceMemory& m, u32 shown, u32 target) {
    const s32 t = m.i32(target);
    s32 c = m.i32(shown);
    if (c == t) return;
    c = static_cast<s32>(static_cast<u32>(c) + (t >= 0 ? 3u : 0u - 3u));
    if (abs_u(c) > abs_u(t)) c = t;
    m.put32(shown, static_cast<u32>(c));
}

u32 frame_clock(const PcRaceMemory& m) { return driving::pc_ftol2_582194(m.f32(kClock)); }

bool live(const PcRaceMemory& m, u32 slot) { return (m.u8(rec::kSlotFlags + slot) & 3) == 2; }
u32 work_of(const PcRaceMemory& m, u32 slot) { return m.u32(rec::work_of_slot(slot)); }

void settle_one(T& t, u32 work, u32 type);

}  // namespace VLR_UNITY_ID
}  // namespace

void T::thrill_control_464d20() {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    const u32 player = m.u32(rec::kPlayerWork);
    const u32 level = call(kLevelOf, {m.u32(player + kStage)});

    // The mode's wave.
    float phase = static_cast<float>(X87(m.f32(kPhase)) + X87(image_f32(kPhaseStep)));
    phase = wrap_angle(*this, phase);
    m.putf(kPhase, phase);
    m.putf(kSine, static_cast<float>(driving::x87_sin(X87(phase))));

    if ((m.u32(0x7D39F0) & 2) != 0 && m.u32(rec::kCourseSet) == 0)
        for (u32 slot = kFirstObject; slot < kObjectEnd; ++slot)
            if (live(m, slot)) {
                const u32 work = work_of(m, slot);
                settle_one(*this, work, m.u32(work + kType));
            }

    if (m.u32(player + kBranch) != 0) m.put32(kBranchFrames, m.u32(kBranchFrames) + 1);

    switch (m.u32(kKind)) {
    case 0: request_45e610(); break;
    case 1: break;
    case 2: case 22: request_45f3d0(); break;
    case 6: request_45f540(); break;
    case 7: case 24: request_45e8a0(); break;
    case 8: case 23: request_45eeb0(); break;
    case 9: request_45efb0(); break;
    case 11: request_45f180(); break;
    case 14: request_45f7f0(); break;
    case 15: request_4617a0(); break;
    case 16: case 25: request_461850(); break;
    case 17: request_45cca0(); break;
    case 18: request_462410(); break;
    case 19: request_461940(); break;
    case 20: request_4626e0(); break;
    case 21: request_45d2a0(); break;
    default:
        hit_penalties(player);
        mode_callback();
        break;
    }

    // The thrill total's display: small differences at once, large ones
    // by a 32nd a frame.
    {
        const u32 total = m.u32(kTotal);
        u32 shown = m.u32(kShown);
        const s32 diff = static_cast<s32>(total - shown);
        m.put32(kShownDirection, static_cast<u32>(diff > 0 ? 1 : diff < 0 ? -1 : 0));
        const s32 step = diff / 32;
        shown = abs_u(step) < 625 ? total : shown + static_cast<u32>(step);
        m.put32(kShown, shown);
        if (static_cast<s32>(shown) < 0) {
            m.put32(kTotal, 0);
            m.put32(kShown, 0);
            m.put32(kShownDirection, static_cast<u32>(-1));
        }
    }

    voice_drain(frame_clock(m));
    thrill_meter_45fb80();
    effects_45b950();

    const s32 result = m.i32(kResultValue);
    if (result >= 1) {
        if (result % 10 == 0) call(kSound, {213});
        m.put32(kResultValue, static_cast<u32>(result - 1));
    }

    requests_464350();
    banner_460ad0();

    if (m.u32(kKind) != kIdle) {
        const u32 frames = m.u32(kSpeedFrames) + 1;
        m.put32(kSpeedFrames, frames);
        const float v = m.f32(player + kSpeedometer);
        const float sum = m.f32(kSpeedSum) + v;
        m.putf(kSpeedSum, sum);
        m.putf(kMeanSpeed, sum / static_cast<float>(frames));
        if (m.f32(kLowestSpeed) > v) m.putf(kLowestSpeed, v);
    }

    if (m.u32(rec::kRaceState) == 16 && (m.u8(player + kFlags) & 8) == 0) thrill_statistics(player);

    spawn_schedule();

    count_toward(m, kLevelSoFarShown, kLevelSoFar);
    for (u32 i = 0; i < level; ++i) {
        const u32 target = kLevelWithBonus + 4 * (i + 1);
        if (m.u32(target) != 0) count_toward(m, kLevelShown + 4 * (i + 1), target);
    }
}

void T::hit_penalties(u32 player) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    const u32 flags = m.u32(player + kFlags);
    const u32 hit = m.u32(player + kHit);
    const u32 partner = m.u32(player + kPartner);
    const bool reversed = (flags & (1u << 26)) != 0;
    auto partner_speed = [&] { return m.f32(m.u32(rec::work_of_slot(partner)) + kSpeed); };
    if ((flags & (1u << 19)) != 0 || (hit & 1) != 0) {
        const u32 h = ((hit >> 2) & 31) - 1;
        if (h < 14) {
            if (kHitClass[h] == 0) {
                thrills_lost_45afb0(50);
                voice_45bd30(336, 5);
            } else if (kHitClass[h] == 1 && partner != rec::kNoSlot) {
                const float mine = m.f32(player + kSpeed), theirs = partner_speed();
                if (reversed ? theirs > mine : mine > theirs) {
                    thrills_lost_45afb0(20);
                    voice_45bd30(332, 5);
                }
            }
        }
    }
    if (partner != rec::kNoSlot && reversed && partner_speed() > m.f32(player + kSpeed)) {
        thrills_lost_45afb0(10);
        voice_45bd30(331, 5);
    }
}

void T::mode_callback() {
    using namespace VLR_UNITY_ID;
    const u32 callback = memory->u32(kModeCallback);
    if (callback == 0) return;
    if (callback != kCallback19) throw std::logic_error("race traffic: Thrill Chase callback [7F2528] not ported");
    request_461940();
}

void T::thrills_lost_45afb0(u32 n) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    const u32 level = call(kLevelOf, {m.u32(m.u32(rec::kPlayerWork) + kStage)});
    const u32 word = level_record(level) + 52;
    m.put32(word, m.u32(word) - n);
    m.put32(kTotal, m.u32(kTotal) - n * 10000u);
}

u32 T::voice_45bd30(u32 sound, u32 priority, u32) { return call(0x45BD30, {sound, 60, priority}); }

void T::voice_drain(u32 clock) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    const u32 read = m.u32(kVoiceRead);
    if (read == m.u32(kVoiceWrite)) return;
    // The read index is used as it lies, as the game does.
    if (clock - m.u32(kVoiceStart) <= m.u32(kVoiceEntries + 12 * read + 4)) return;
    m.put32(kVoiceStart, clock);
    const u32 next = (read + 1) & 7;
    m.put32(kVoiceRead, next);
    const u32 sound = m.u32(kVoiceEntries + 12 * next);
    if (sound != 0xFFFFFFFFu) call(kSound, {sound});
}

void T::thrill_statistics(u32 player) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    const float v = m.f32(player + kSpeedometer);
    for (u32 slot = kFirstObject; slot < kObjectEnd; ++slot) {
        if (!live(m, slot)) continue;
        const u32 work = work_of(m, slot);
        if (m.u32(work + kType) != 4 || m.u32(work + kHitTick) == 0 || m.u32(work + kHitBy) != 8) continue;
        m.put16(kStatHits, static_cast<std::uint16_t>(m.u16(kStatHits) + 1));
        const u32 points = v >= image_f32(kSpeedTen) ? 10 : v >= image_f32(kSpeedEight) ? 8
                         : v >= image_f32(kSpeedFour)  ? 4 : 2;
        m.put32(kStatPoints, m.u32(kStatPoints) + points);
    }
    if (m.u32(player + kBranch) != 1) return;
    const std::uint16_t s = m.u16(player + kIndex);
    if ((m.u16(kStatStart) & 0x8000) != 0) m.put16(kStatStart, s);
    if (static_cast<std::int8_t>(m.u8(player + kSlide)) >= 1) {
        const std::int16_t r = m.i16(kStatSlideLast);
        if (r < 1) {
            m.put16(kStatSlideLast, s);
        } else if (s > static_cast<std::uint16_t>(r)) {
            m.put16(kStatSlide, static_cast<std::uint16_t>(m.u16(kStatSlide) + s - r));
            m.put16(kStatSlideLast, s);
        }
    } else {
        m.put16(kStatSlideLast, 0xFFFF);
    }
    u32 wheels = 0;
    for (u32 k = 0; k < 4; ++k) wheels |= m.u32(player + kWheels + 4 * k);
    if ((m.u32(player + kFlags) & (1u << 19)) == 0 && (wheels & 0x3B00) != 0 &&
        (m.u32(player + kStateFlags) & 0x10F407C) == 0) {
        const std::int16_t r = m.i16(kStatWheelsLast);
        if (r >= 1 && s <= static_cast<std::uint16_t>(r)) return;
        if (r >= 1) m.put16(kStatWheels, static_cast<std::uint16_t>(m.u16(kStatWheels) + s - r));
        m.put16(kStatWheelsLast, s);
    } else {
        m.put16(kStatWheelsLast, 0xFFFF);
    }
}

u32 T::rob_face_487d90(u32 face, u32) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    if (call(kNetWord, {}, kNetObject) != 0 && m.u32(kNetGate) != 0) return 0;
    const u32 robot = m.u32(kRobot);
    m.put32(robot + 0x70, face);
    m.put32(robot + 0x78, 0);
    m.put32(robot + 0x7C, 1);
    return 0;
}

u32 T::rob_anim_487d60(u32 animation, u32) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    if (call(kNetWord, {}, kNetObject) != 0 && m.u32(kNetGate) != 0) return 0;
    const u32 robot = m.u32(kRobot);
    m.put32(robot + 0x68, animation);
    m.put32(robot + 0x78, 2);
    return 0;
}

namespace {
namespace VLR_UNITY_ID {

// A course object of the stage the player has just entered, settled onto
// the ground or aligned with the road under it.
void settle_one(T& t, u32 work, u32 type) {
    const PcRaceMemory& m = *t.memory;
    const bool drop = type == 10 || type == 34 || type == 57;
    const bool align = type == 5 || type == 6 || type == 7 || type == 8 || type == 9 || type == 11 ||
                       type == 14 || type == 22;
    if (!drop && !align) return;
    ScratchBlock block(t, 256);
    const u32 probe = block.at;
    m.putf(probe, m.f32(work + 0x40));
    m.putf(probe + 8, m.f32(work + 0x48));
    if (drop) {
        m.putf(probe + 4, t.image_f32(kGroundHeight));
        t.call(0x43EB60, {256, probe, 0, 0, 0});
        m.putf(work + 0x44, m.f32(probe + 4));
        return;
    }
    m.putf(probe + 4, m.f32(work + 0x44));
    m.put32(probe + 12, work + 0x40);
    t.call(0x43EB60, {256, probe, probe + 12, 0, 0});
    const u32 segment = m.u32(probe + 12);
    const u32 road = probe + 16;
    m.put16(road + 8, segment == 0xFFFFFFFFu ? 0 : m.u16(m.u32(kCourseTable) + 2 * segment));
    const u32 out = probe + 32;  // the geometry block: corners from +36
    t.call(0x43E570, {out, road, segment});
    const u32 c = out + 36;
    const u32 a = probe + 128, b = a + 12, cc = a + 24, d = a + 36;
    t.blend_40f180(a, c, c + 24, 0.5f, 0.5f);
    t.blend_40f180(b, c + 12, c + 36, 0.5f, 0.5f);
    t.blend_40f180(cc, c, c + 12, 0.5f, 0.5f);
    t.blend_40f180(d, c + 24, c + 36, 0.5f, 0.5f);
    const u32 rot = probe + 176;  // 64 bytes, rows X, Y, Z
    t.sub_40efa0(rot, b, a);
    t.unit_40eeb0(rot);
    t.sub_40efa0(rot + 32, d, cc);
    t.unit_40eeb0(rot + 32);
    t.cross_40eff0(rot + 16, rot + 32, rot);
    for (u32 k : {12u, 28u, 44u, 48u, 52u, 56u}) m.put32(rot + k, 0);
    const u32 angles = probe + 240;
    t.euler_449640(angles, rot);
    driving::PcMatrixStack& stack = t.context->matrices;
    {
        PushedMatrix base(t, kBaseMatrix);
        driving::pc_matrix_rotate_y(stack, m.f32(angles + 4));
        driving::pc_matrix_rotate_x(stack, m.f32(angles));
        driving::pc_matrix_rotate_z(stack, m.f32(angles + 8));
        driving::pc_matrix_get(stack, m.bytes(rot, 64));
        t.euler_449640(work + 0x68, rot);
    }
    driving::pc_matrix_push_unit(stack);
    try {
        driving::pc_matrix_translate_vector(stack, t.vec(work + 0x40));
        driving::pc_matrix_rotate_y(stack, m.f32(work + 0x6C));
        driving::pc_matrix_rotate_x(stack, m.f32(work + 0x68));
        driving::pc_matrix_rotate_z(stack, m.f32(work + 0x70));
        if (type == 11 || type == 14 || type == 22) {
            driving::pc_matrix_get(stack, m.bytes(work, 64));
        } else {
            const driving::CourseProbe v{t.image_f32(kObjectOffset), t.image_f32(kObjectOffset + 4),
                                         t.image_f32(kObjectOffset + 8)};
            driving::pc_matrix_translate_vector(stack, v);
            driving::pc_matrix_get(stack, m.bytes(work, 64));
            const driving::CourseProbe p = driving::pc_matrix_point(stack, v);
            m.putf(work + 0x40, p.x);
            m.putf(work + 0x44, p.y);
            m.putf(work + 0x48, p.z);
        }
    } catch (...) {
        driving::pc_matrix_pop(stack);
        throw;
    }
    driving::pc_matrix_pop(stack);
}

}  // namespace VLR_UNITY_ID
}  // namespace

}  // namespace velora::platform::traffic_module
