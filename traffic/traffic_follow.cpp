// After appearance: a record follows its car and lets it go, unbound
// records keep their three wobbles, a hit car reacts, and a car renews its
// turning radius every fifth tick.
#include <bit>
#include <cmath>

#include "race_core/stage_progress.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_records.h"

namespace velora::platform::traffic_module {

namespace {

using driving::X87;
namespace VLR_UNITY_ID {

// Guest addresses, not values: the word at kLightSteps is itself a pointer to singles, and
// kRequestManager is passed on as a call's ecx.
constexpr u32 kAheadCooldown = 0x800D98, kBehindCooldown = 0x80A5A0;
constexpr u32 kWobbleLimit = 0x803710, kLightSteps = 0x64DEF0;
constexpr u32 kThresholdScale = 0x628134;
constexpr u32 kRequestManager = 0x7F9460, kNetworkCruise = 0x7F95F4, kNetworkHit = 0x7F95F8;
constexpr u32 kUnbound = 0xFFFFFFFFu;

namespace racer = rec::racer;

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Rewrites one bit, 0 to 7, and keeps the other seven, since several routines share the status
// byte at +113.
void set_bit8(PcRaceMemory& m, u32 at, u32 bit, bool on) {
    const std::uint8_t b = m.u8(at);
    m.put8(at, static_cast<std::uint8_t>(on ? (b | (1u << bit)) : (b & ~(1u << bit))));
}

// One wobble: state word, its own timer, the timer its on-test reads, the
// status bit, and the growth and threshold parameters.
struct Wobble {
    // Record offsets, except bit, which is a bit number in the byte at +113.
    u32 state, timer, tested, bit;
    float h, l, m;
};

// State 1 counts the timer down with the bit set; any other state grows it with the bit clear
// until the tested timer reaches the threshold at +36. The call that switches on returns at once,
// so the bit follows one call later.
void run_wobble(T& t, u32 r, const Wobble& w) {
    PcRaceMemory& m = *t.memory;
    if (m.u32(r + w.state) == 1) {
        const float timer = m.f32(r + w.timer);
        if (timer > 0.0f) {
            // May pass below zero: 3.0 goes to 1.0, then -1.0, and the third call resets it to 0,
            // draws a new threshold and falls through to the growth step.
            m.putf(r + w.timer, timer - 2.0f);
            set_bit8(m, r + 113, w.bit, true);
            return;
        }
        m.putf(r + w.timer, 0.0f);
        m.put32(r + w.state, 0);
        // With l above m the draw lies between them: l = 5, m = 1 and a seed of 32768 give 2 + 1 =
        // 3 before scaling. The threshold at +36 is shared by the three wobbles.
        const X87 draw = t.random_46c570(w.l - w.m) + X87(w.m);
        m.putf(r + 36, (draw * X87(t.image_f32(kThresholdScale))).stored());
    } else if (m.f32(r + w.tested) >= m.f32(r + 36)) {
        m.put32(r + w.state, 1);
        return;
    }
    // h = 4 grows the timer by 0.5 a call, and so does h = 0.25; an h near zero never reaches the
    // division.
    const float growth = w.h >= 0.5f ? 2.0f / w.h : w.h + w.h;
    m.putf(r + w.timer, m.f32(r + w.timer) + growth);
    set_bit8(m, r + 113, w.bit, false);
}

// Whether a record may wobble: unbound, unranked and not past the limit.
bool may_wobble(const PcRaceMemory& m, u32 r) {
    // The limit test is unsigned, so a negative whole position counts as past it.
    return m.u32(r + racer::kSlot) == kUnbound && m.u32(r + racer::kRanked) == 0 &&
           m.u32(r + racer::kWhole) <= m.u32(kWobbleLimit);
}

// A nonzero single of a parameter block replaces the default.
float pick(const PcRaceMemory& m, u32 block, u32 offset, float fallback) {
    if (block == 0) return fallback;
    const float v = m.f32(block + offset);
    return v != 0.0f ? v : fallback;
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Steps the 16-bit seed and returns a * seed / 65536: seed 1 becomes 1550, so a = 2 gives about
// 0.047. Each call moves the shared seed, so an extra or dropped draw shifts later ones.
X87 T::random_46c570(float a) {
    const u32 x = (u32{memory->u16(rec::kRandomSeeds)} * 1509u + 41u) & 0xFFFFu;
    memory->put32(rec::kRandomSeeds, x);
    return X87((X87(a) * X87(static_cast<double>(x))).stored()) * X87(0x1p-16);
}

void T::wobble_476ca0(u32 r) {
    using namespace VLR_UNITY_ID;
    // Only the bit is cleared; state and timer stay and resume once the record may wobble again.
    if (!may_wobble(*memory, r)) return set_bit8(*memory, r + 113, 0, false);
    const u32 course = memory->u32(rec::kRivalRace);
    const u32 block = course != 0 ? memory->u32(course + 68) : 0;
    run_wobble(*this, r,
               {100, 40, 40, 0, pick(*memory, block, 0, image_f32(0x628194)), pick(*memory, block, 8, image_f32(0x5B4434)),
                pick(*memory, block, 4, 1.0f)});
}

// Shares state +100 and timer +40 with wobble_476ca0, so running both on one record steps that
// timer twice. Its parameters start one single further into the same block.
void T::wobble_476df0(u32 r) {
    using namespace VLR_UNITY_ID;
    if (!may_wobble(*memory, r)) return set_bit8(*memory, r + 113, 1, false);
    const u32 course = memory->u32(rec::kRivalRace);
    const u32 block = course != 0 ? memory->u32(course + 68) : 0;
    run_wobble(*this, r,
               {100, 40, 40, 1, pick(*memory, block, 4, image_f32(0x5B0058)), pick(*memory, block, 12, image_f32(0x5B4438)),
                pick(*memory, block, 8, 2.0f)});
}

void T::wobble_476f40(u32 r) {
    using namespace VLR_UNITY_ID;
    // The course record is read without a test: a course without one faults here.
    const u32 course = memory->u32(rec::kRivalRace);
    const u32 third = memory->u32(course + 72);
    // Leaves before the may_wobble test, so bit 3 keeps its value here.
    if (third == 0) return;
    if (!may_wobble(*memory, r)) return set_bit8(*memory, r + 113, 3, false);
    // The third block counts only when the course also has the block at +68; otherwise the
    // defaults apply.
    const u32 block = memory->u32(course + 68) != 0 ? third : 0;
    const float l3 = pick(*memory, block, 0, image_f32(0x5B0058));
    const float o = pick(*memory, block, 4, 2.0f);
    const float m3 = pick(*memory, block, 8, image_f32(0x5B4438));
    // The on-test reads the first two wobbles' timer, not its own.
    run_wobble(*this, r, {104, 48, 40, 3, l3, m3, o});
}

// Unbinds the first record holding this slot; without a table or a match nothing changes.
void T::release_4763d0(u32 slot) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const u32 table = m.u32(rec::kRacers);
    if (table == 0) return;
    const u32 n = m.u32(rec::kRacerCount);
    u32 r = 0;
    for (u32 i = 0; i < n && r == 0; ++i)
        if (m.u32(table + racer::kBytes * i + racer::kSlot) == slot) r = table + racer::kBytes * i;
    if (r == 0) return;
    const u32 c = m.u32(rec::work_of_slot(slot));
    const u32 player = m.u32(rec::kPlayerWork);
    // 1 when the record is strictly ahead of the player's car, 0 when level or behind.
    m.put32(r + 80, m.i32(r + racer::kWhole) > static_cast<std::int32_t>(m.u16(player + rec::car::kRoutePosition)) ? 1 : 0);
    m.put32(r + 32, m.u32(c + 3024));
    const u32 flags = m.u32(c + 12);
    if ((flags & 0x40000u) != 0) {
        m.put32(c + 3132, rec::kNoSlot);
        m.put32(c + 12, flags & ~0x40000u);
    }
    // Unbound before the call, so a search by slot made inside it no longer meets this record.
    m.put32(r + racer::kSlot, kUnbound);
    call(0x440200, {slot});
    m.put32(kAheadCooldown, 0);
    m.put32(kBehindCooldown, 0);
}

// The record must be bound: its slot is turned into a car address without a test.
void T::follow_477090(u32 r) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const u32 c = m.u32(rec::work_of_slot(m.u32(r + racer::kSlot)));
    if ((m.u8(c + 8) & 1u) != 0) return release_4763d0(m.u32(c));
    float p = std::bit_cast<float>(call(0x4A6CF0, {c}));
    // Keeps only the fraction and adds the car's own whole position: 12.75 with route position 13
    // becomes 13.75.
    p = p - std::trunc(p);
    p = p + static_cast<float>(m.u16(c + rec::car::kRoutePosition));
    // The record never moves back, and both fields change together so that the whole part matches
    // the position.
    if (p >= m.f32(r + racer::kPosition)) {
        m.putf(r + racer::kPosition, p);
        m.put32(r + racer::kWhole, m.u16(c + rec::car::kRoutePosition));
    }
    if ((m.u32(c + 4) & 0x20u) != 0 && m.u32(rec::kSpawned) != 0) {
        const u32 steps = m.u32(kLightSteps);
        const std::uint8_t g1 = m.u8(c + 3126), g2 = m.u8(c + 3127);
        if (g1 != g2) {
            // The byte difference is narrowed to a signed byte: 2 and 5 give -3, but 255 and 0
            // give -1.
            const float d = static_cast<float>(static_cast<std::int8_t>(g1 - g2));
            const float step = m.f32(steps + 24) * d;
            m.putf(c + 3024, clamp01(step + m.f32(c + 3024)));
            lights_46c6e0(c);
        }
        if (m.i16(c + 2930) > 0) {
            m.putf(c + 3024, clamp01(m.f32(steps + 28) + m.f32(c + 3024)));
            lights_46c6e0(c);
        }
    }
    m.put32(r + 32, m.u32(c + 3024));
    const u32 flags = m.u32(c + 12);
    std::uint8_t status = static_cast<std::uint8_t>(m.u8(r + 113) & ~7u);
    // Car flag bits 18, 20 and 25 become status bits 0, 1 and 2; flags 0x2040000 give 5.
    status = static_cast<std::uint8_t>(status | ((flags >> 18) & 1u) | ((flags >> 20) & 1u) << 1 | ((flags >> 25) & 1u) << 2);
    m.put8(r + 113, status);
    // Bit 3 is left alone when the first call answers 0; only the low byte of each answer counts.
    if ((call(0x4957F0, {}) & 0xFFu) != 0) set_bit8(m, r + 113, 3, (call(0x4960A0, {c}) & 0xFFu) != 0);
}

void T::hit_476040(u32 a, u32 b, u32 kind) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    m.put32(b + 2904, m.f32(a + 620) > 0.0f ? 11 : 12);
    m.put8(b + 2924, 1);
    m.put8(b + 2925, static_cast<std::uint8_t>(m.u8(b + 2925) + 1));
    // -1 means not asked yet, so the request manager is called at most once per hit.
    int net = -1;
    const auto network = [&] {
        if (net < 0) net = call(0x55A930, {}, kRequestManager) != 0 ? 1 : 0;
        return net == 1;
    };
    if (m.u32(b + 804) != 6 && (!network() || m.u32(kNetworkHit) == 0)) {
        m.putf(b + rec::car::kSpeed, m.f32(a + rec::car::kSpeed) * image_f32(0x5B005C));
        m.put16(b + 2912, 120);
    }
    const u32 mode = call(0x45C440, {});
    const auto sound = [&] {
        static constexpr u32 kSounds[4] = {79, 94, 100, 101};
        // Kinds 16 to 19 pick by position, 18 playing 100; other kinds are silent.
        if (kind >= 16 && kind <= 19) call(0x424940, {kSounds[kind - 16]});
    };
    const bool cruise = network() && m.u32(kNetworkCruise) != 0;
    // This case ignores the caller's kind and always reacts with 16; an odd answer picks 208, an
    // even one 207.
    if (mode == 20 || (cruise && m.u32(b + 3348) == 1)) {
        call(0x4A6EA0, {b, 16, 0, 0});
        call(0x424940, {206});
        call(0x424940, {(call(0x44FE40, {}) & 1u) != 0 ? 208u : 207u});
        return;
    }
    if (cruise) {
        // No reaction call is made, but the fields written above stay changed.
        if (m.u32(b + 3348) == 2) return;
        if (m.u32(kNetworkHit) != 0) {
            call(0x4A2270, {b, 15, 0, 0, std::bit_cast<u32>(1.5f)});
        } else {
            call(0x4A6EA0, {b, kind, 0, 0});
            sound();
        }
        return;
    }
    call(0x4A6EA0, {b, kind, 0, 0});
    sound();
    if ((m.u32(b + 4) & 0x20u) != 0 && m.u32(rec::kSpawned) != 0) return;
    if (mode == 14) return;
    m.put16(b + 2916, 120);
    const u32 variant = m.u32(rec::kGameMode);
    if (variant != 3 && variant != 4) m.put32(b + 3164, m.u32(b + 3164) | 1u);
}

void T::radius_479670(u32 c) {
    PcRaceMemory& m = *memory;
    driving::PcOthcarGetRInputs in;
    const driving::Bytes car = m.bytes(c, 2904);
    // While this signed byte is 1 or more, the course lookup and point sampling are skipped.
    if (static_cast<std::int8_t>(m.u8(c + 2898)) >= 1) return driving::othcar_get_r_479670(car, in);
    const u32 end = end_43d470(m.u32(c + rec::car::kCourseType));
    in.last_section = static_cast<std::uint16_t>(end);
    const std::int32_t index = m.i16(c + rec::car::kPosition);
    // With an end of 100, index 97 still passes and 98 is an edge. On a nonzero course type the
    // index must also lie in 10 to 170: 9 wraps to 65535 and fails.
    const bool edge = static_cast<std::int32_t>(end) < index + 3 ||
                      (m.u32(c + rec::car::kCourseType) != 0 && static_cast<std::uint16_t>(index - 10) > 160);
    if (!edge) {
        const u32 saved = scratch;
        const u32 s = reserve(160);
        try {
            // The three points lie 12 bytes apart at +24, +36 and +48, between the 16-byte
            // position at +8 and the sample at +60.
            const u32 ok = three_points(c, m.u32(c + 448), 1, s + 8, s + 60, s + 24, s + 36, s + 48) & 1u;
            const std::uint8_t yes = ok != 0 ? 1 : 0;
            in.b2 = in.b3 = in.b4 = in.b44 = in.b45 = yes;
            in.b46 = m.u32(rec::kSpawned) != 0 ? 1 : 0;
            for (u32 i = 0; i < 3; ++i) {
                in.p0[i] = m.f32(s + 24 + 4 * i);
                in.p1[i] = m.f32(s + 36 + 4 * i);
                in.p2[i] = m.f32(s + 48 + 4 * i);
            }
        } catch (...) {
            // The scratch pointer is put back on a throw too, or later reservations on this frame
            // would start lower.
            scratch = saved;
            throw;
        }
        scratch = saved;
    }
    driving::othcar_get_r_479670(car, in);
}

}  // namespace velora::platform::traffic_module
