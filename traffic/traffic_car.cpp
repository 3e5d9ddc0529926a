// A traffic or rival car's event callbacks: the three set-ups, the car
// control run once a tick, and the AI step with the rival's trim countdown.
#include <stdexcept>

#include "bridge/pc_matrix_stack.h"
#include "race/race_ghosts.h"
#include "race_core/car_display.h"
#include "traffic/drive_words.h"
#include "traffic/traffic_wrappers.h"

namespace velora::platform {

namespace {

using traffic_module::u32;
namespace VLR_UNITY_ID {
using namespace traffic_module::drive;

constexpr u32 kRaceWord = 0x78026C, kTickCounter = 0x802E08, kRacingCount = 0x680AD4, kNetRecords = 0x7DD418,
              kModels = 0x650500, kRates = 0x5B3E08, kRandom = 0x6A4E2C;
constexpr u32 kFlagsE = 3164, kRacePlace = 3126, kStart = 3368, kTimerA = 2914, kTimerB = 2916;
// Written by control_47e780 each tick and read by ai_47e6c0 to choose between a new decision and
// the last one.
constexpr u32 kNotTurn = 1u << 26;

// Rows are 68 bytes and the index is a signed byte: index 2 gives 0x650500 + 136 = 0x650588.
u32 model_row(PcRaceMemory& m, u32 car) {
    return kModels + 68u * static_cast<u32>(static_cast<std::int32_t>(sb(m, car + 17)));
}

// The parts every set-up shares after its own fields: the start-position
// copy and the event's scene mask.
void finish_init(traffic_module::T& t, u32 car, u32 scene) {
    PcRaceMemory& m = *t.memory;
    for (u32 i = 0; i < 12; i += 4) m.put32(car + kStart + i, m.u32(car + kPos + i));
    // The scene values are the ones inside_470570 switches between: 64 while the camera is outside
    // the car, 256 while it is inside.
    t.call(0x440BD0, {m.u32(car + kIndex), scene});
}

// ai_47e6c0 replays the stored rate and table only while the rate is not negative, so a car that
// is set up again must not keep the old pair.
void before_reset(traffic_module::T& t, u32 car) {
    PcRaceMemory& m = *t.memory;
    m.put32(car + 4304, 0xFFFFFFFFu);
    m.putf(car + kRate, t.image_f32(kM1));
    m.put32(car + kRateTable, 0);
}

// control_47e780 takes one off per completed tick and stops at zero, so 60 lasts 60 such ticks.
u32 mode4_timer(PcRaceMemory& m) { return m.u32(kVariant) == 4 ? 0 : 60; }

}  // namespace VLR_UNITY_ID
}  // namespace

void traffic_car_init_4ad280(PcRaceContext& race, std::uint32_t work) {
    traffic_module::T t(race);
    t.car_init_4ad280(work);
}

void traffic_car_init(PcRaceContext& race, std::uint32_t callback, std::uint32_t work) {
    traffic_module::T t(race);
    switch (callback) {
    case 0x4AD280:
        t.car_init_4ad280(work);
        return;
    case 0x4704A0:
        t.car_init_4704a0(work);
        return;
    case 0x4AD310:
        t.car_init_4ad310(work);
        return;
    default:
        throw std::logic_error("race traffic: car init callback outside 4AD280 / 4704A0 / 4AD310");
    }
}

void traffic_car_control_47e780(PcRaceContext& race, std::uint32_t work) {
    traffic_module::T t(race);
    t.control_47e780(work);
}

}  // namespace velora::platform

namespace velora::platform::traffic_module {

namespace {
namespace VLR_UNITY_ID {
using namespace drive;
using namespace platform::VLR_UNITY_ID;
}  // namespace VLR_UNITY_ID
}  // namespace

void T::car_init_4ad280(u32 car) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    before_reset(*this, car);
    car_reset_46f350(m, car);
    // Clears bits 0, 1, 5, 6 and 7, then sets 5 and 7, leaving the rest alone: 0xFF becomes 0xBC.
    // Bit 5 later selects the 128 level in control_47e780.
    m.put32(car + kFlagsA, (m.u32(car + kFlagsA) & ~0xE3u) | 0xA0u);
    m.putf(car + 3364, 0.0f);
    m.put16(car + kTimerB, 0);
    m.put16(car + kTimerA, static_cast<std::uint16_t>(mode4_timer(m)));
    finish_init(*this, car, 64);
}

void T::car_init_4704a0(u32 car) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    before_reset(*this, car);
    car_reset_46f350(m, car);
    m.put32(car + kFlagsA, (m.u32(car + kFlagsA) & ~0xE3u) | 0x80u);
    m.put32(car + kFlagsE, m.u32(car + kFlagsE) & ~0x18001u);
    m.put16(car + kTimerB, 0);
    m.put8(car + 2924, 0);
    m.put8(car + 2925, 0);
    m.put16(car + kTimerA, static_cast<std::uint16_t>(mode4_timer(m)));
    // These are the current and previous rear matrices. shadow_470360 copies the first into the
    // second before computing a new one, so the first must already be filled.
    unit_40a060(car + 3216);
    unit_40a060(car + 3280);
    finish_init(*this, car, 64);
}

// Unlike the other two set-ups, this one skips before_reset and uses 60 for timer A in every mode.
// It sets bits 5 and 6 together, the pair that ties the car to the player's stage in ai_47e6c0.
void T::car_init_4ad310(u32 car) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    car_reset_46f350(m, car);
    m.put32(car + kFlagsA, (m.u32(car + kFlagsA) & ~0x03u) | 0xE0u);
    m.put32(car + kFlagsE, m.u32(car + kFlagsE) | 0x2000u);
    m.putf(car + 3364, 0.0f);
    m.put16(car + kTimerA, 60);
    m.put16(car + kTimerB, 0);
    finish_init(*this, car, 256);
}

// Runs one tick in a fixed order: save the old pose, decide, move, then derive the display values
// from the new pose. The returns at steps 2, 6 and 9 skip all that follows, including the body
// matrix and the timers.
void T::control_47e780(u32 c) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const u32 s = m.u32(c + kIndex);

    // 1. One tick in four is the car's turn; slots 4 apart share it.
    const bool turn = ((s ^ m.u32(kTickCounter)) & 3u) == 0;
    u32 flags_c = m.u32(c + kFlagsC);
    flags_c = turn ? flags_c & ~kNotTurn : flags_c | kNotTurn;
    // The same condition makes ai_47e6c0 run a speed routine afresh, so bit 18 is dropped just
    // before a new decision.
    if (turn || m.f32(c + kRate) < 0.0f) flags_c &= ~(1u << 18);
    m.put32(c + kFlagsC, flags_c);

    // 2. A switched-off car.
    if ((m.u32(c + kFlagsB) & 1u) != 0) return;

    // 3. The previous tick.
    m.put32(c + kFlagsC, m.u32(c + kFlagsC) & ~(1u << 15));
    for (u32 i = 0; i < 12; i += 4) m.put32(c + 364 + i, m.u32(c + kPos + i));
    m.put32(c + 376, m.u32(c + kSpeed));
    // body_470760 subtracts the saved middle angle from the new one to get the turn, so this copy
    // has to come before the movement.
    for (u32 i = 0; i < 6; i += 2) m.put16(c + 380 + i, m.u16(c + 44 + i));
    for (u32 i = 0; i < 16; i += 4) m.put32(c + 388 + i, m.u32(c + kCourse + i));
    for (u32 i = 0; i < 12; i += 4) m.put32(c + 4160 + i, m.u32(c + 728 + i));
    for (u32 i = 0; i < 12; i += 4) m.put32(c + 4148 + i, m.u32(c + 740 + i));
    m.put16(c + 3118, m.u16(c + 3116));
    m.put32(c + kFlagsE, m.u32(c + kFlagsE) & ~0x30u);

    // 4. The network record of this slot.
    const bool racing = m.u32(kRaceWord) == 16;
    // Masking off bit 0 means results 0 and 1 both skip the record, while 2 or more uses it.
    if (racing && (call(0x456D60, {}) & ~1u) != 0) {
        const u32 n = kNetRecords + s * 2140u;
        m.put16(c + 3536, m.u16(n + 14));
        m.put32(c + 3532, m.u32(n + 0));
        // Takes bits 3 to 6 as a number from 0 to 15: 0x58 gives 11.
        m.put8(c + 3528, static_cast<std::uint8_t>((m.u32(n + 4) >> 3) & 0x0Fu));
        const u32 bit0 = (m.u8(n + 4) & 1u) ^ 1u;
        m.put32(c + kFlagsE, (m.u32(c + kFlagsE) & ~1u) | bit0);
        if ((m.u8(n + 4) & 4u) != 0) m.put32(c + kManoeuvre, 18);
    }

    // 5. Contacts the racing cars aimed at this one.
    if (racing && modes34(m)) {
        const u32 count = m.u32(kRacingCount);
        for (u32 k = 0; k < count; ++k) {
            // The two low bits must be exactly 2, so a state of 3 is passed over. The loop does
            // not stop at a match, and several cars can hit this one in the same tick.
            if ((m.u8(kEventState + k) & 3u) != 2) continue;
            const u32 other = m.u32(kPlayer + 60 * k);
            if ((m.u8(other + kFlagsA) & 1u) != 0 && m.u32(other + 3496) == s)
                hit_476040(other, c, m.u32(other + 3500));
        }
    }

    // 6. Off its course type.
    if (call(0x44BE50, {m.u32(c + kCourse)}) == 0) {
        // Setting bit 0 here makes step 2 return early on the following ticks, for as long as the
        // bit stays set.
        m.put32(c + kFlagsB, m.u32(c + kFlagsB) | 1u);
        m.put32(c + kFlagsE, m.u32(c + kFlagsE) | 0x11u);
        return;
    }

    // 7, 8. Road offset, AI step, and a racer's speed by its place.
    call(0x4A4010, {c});
    ai_47e6c0(c);
    // Comes after the AI step so that the place-based speed is the one the movement uses. The
    // speed is passed and stored as raw float bits, without conversion. With 4 racing cars, slots
    // 0 to 11 qualify.
    if (call(0x4B00D0, {}) != 0 && s < m.u32(kRacingCount) + 8)
        m.put32(c + kSpeed, call(0x4B01A0, {m.u32(c + kSpeed), m.u8(c + kRacePlace)}));

    // 9. Movement along the course.
    if (move_47bc00(c) == 0) {
        // Marks the car as step 6 does but leaves kFlagsB alone, so this branch does not itself
        // switch the car off.
        m.put32(c + kFlagsE, m.u32(c + kFlagsE) | 0x11u);
        return;
    }

    // 10. Engine figure; the clamps compare unsigned, as the game's do.
    const u32 row = model_row(m, c);
    // The value at c + 500 was stored by step 15 of an earlier tick, so the engine figure trails
    // the speed by a tick.
    const X87 b = fild_u32(m.u32(c + 500)) / X87(m.f32(kRates + 20u * m.u32(c + kType)));
    const X87 figure = b * fild_u32(m.u32(row + 4));
    u32 engine = static_cast<u32>(t32(figure.value, 0));
    // A negative figure turns into a huge unsigned number and ends at 10000, not 1500: -5 is seen
    // as 4294967291.
    if (engine <= 1499) engine = 1500;
    else if (engine > 10000) engine = 10000;
    m.put32(c + 72, engine);

    // 11, 12.
    const bool dim = (m.u8(c + kFlagsA) & 0x20u) != 0 && (m.u32(c + kFlagsE) & 0x1000u) == 0;
    m.put32(c + 52, dim ? 128 : 256);
    for (u32 at : {c + 3362, c + 3363})
        if (static_cast<std::int8_t>(m.u8(at)) > 0) m.put8(at, static_cast<std::uint8_t>(m.u8(at) - 1));

    // 13. Wheel spin; out of range leaves both wheels as they are.
    const X87 d = X87(m.f32(c + kSpeed)) / X87(m.f32(row + 8)) * X87(image_f32(0x6282C0));
    // The sums are cut to 16 bits so the wheel angle rolls over: 65000 + 1000 is stored as 464.
    if (const auto spin = driving::truncate_checked(d.value)) {
        m.put16(c + 64, static_cast<std::uint16_t>(m.u16(c + 64) + static_cast<u32>(*spin)));
        m.put16(c + 68, static_cast<std::uint16_t>(m.u16(c + 68) + static_cast<u32>(*spin)));
    }

    // 14, 15.
    call(0x4A25F0, {c});
    // Has to precede inside_470570, which inverts the rear matrix written here when it tests the
    // second part.
    if (m.u32(m.u32(m.u32(row)) + 4) != 0) shadow_470360(c);
    m.put32(c + 500, static_cast<u32>(t32((X87(m.f32(c + kSpeed)) * X87(image_f32(0x5A460C))).value,
                                          static_cast<i32>(0x80000000u))));

    // 16. Body, display steering and the car's bookkeeping calls.
    inside_470570(c);
    driving::calc_disp_steering_angle_46eb40(m.bytes(c, 4336));
    body_470760(c);
    for (u32 x86 : {0x4A2400u, 0x4A2650u, 0x4A2910u, 0x4A2130u, 0x4A2EE0u}) call(x86, {c});
    if ((m.u8(c + kFlagsA) & 1u) != 0) call(0x4A45F0, {c});

    // 17. The body matrix, unless the LAN control owns it.
    if (!(racing && m.u32(kVariant) == 4 && (m.u8(c + kFlagsA) & 1u) == 0)) {
        // Only the three rotations go in, so the matrix at c + 112 carries no position.
        driving::PcMatrixStack& stack = context->matrices;
        const float unit = image_f32(kAngle);
        driving::pc_matrix_push_unit(stack);
        driving::pc_matrix_rotate_y(stack, (X87(m.i16(c + 46)) * X87(unit)).stored());
        driving::pc_matrix_rotate_x(stack, (X87(m.i16(c + 44)) * X87(unit)).stored());
        driving::pc_matrix_rotate_z(stack, (X87(m.i16(c + 48)) * X87(unit)).stored());
        driving::pc_matrix_get(stack, m.bytes(c + 112, 64));
        driving::pc_matrix_pop(stack);
    }

    // 18.
    for (u32 at : {c + kTimerA, c + kTimerB})
        if (m.i16(at) > 0) m.put16(at, static_cast<std::uint16_t>(m.i16(at) - 1));
}

// Works down a ladder of cases where the first match ends the step: not acting, chasing, stopping,
// and last the normal speed and lane routines. A car that returns early keeps its stored rate and
// table for a later tick.
void T::ai_47e6c0(u32 c) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const u32 mode = m.u32(kVariant);
    const bool spawned = m.u32(kSpawned) != 0;
    const bool racer = spawned && rival(m, c);

    // 1, 2. Not acting at all this tick.
    if (racer && static_cast<std::int16_t>(call(0x49B2D0, {})) > 60) return;
    const bool held = (m.u32(c + kFlagsD) & (1u << 18)) != 0;
    if (mode == 2) {
        if (m.u32(c + kType) == 6 && call(0x45B510, {}) == 0) return;
        if (held && call(0x45D820, {}) == 0) return;
    } else if (mode == 5 && held && m.u32(0x800AA0) == 0) {
        return;
    }

    // 3. A car that keeps to the player's stage and course type.
    const u32 p = m.u32(kPlayer);
    // Both bits must be set. car_init_4ad310 sets them together, while the other two set-ups clear
    // bit 6 and so start outside this rule.
    if ((m.u8(c + kFlagsA) & 0x60u) == 0x60u) {
        if (m.u32(c + kPiece) != m.u32(p + kPiece) || m.u32(c + kCourse) != m.u32(p + kCourse)) return;
        if (m.u32(c + kCourse) == 0 && m.i16(c + kIndexPos) >= static_cast<i32>(end_43d470(0))) return;
    }

    // 4.
    side_470930(c);
    if (mode == 4) return;

    // 5. The player's lane as the lane routines see it.
    std::uint8_t lane = m.u8(p + kGiveUp);
    // On route 101, a road narrower than the limit moves the lane number up by 3, so 1 becomes 4.
    // The result goes into the player's record, where it must be in place before the routines
    // below run.
    if (m.u32(p + kRoute) == 101 &&
        X87(image_f32(kNarrow)) > X87(m.f32(p + kLeft)) - X87(m.f32(p + kRight)))
        lane = static_cast<std::uint8_t>(lane + 3);
    m.put8(p + kLane, lane);

    // 6, 7.
    const u32 kind = mode == 2 ? call(kCalcMode, {}) : 26;
    // The first result is an input to the second call. Later routines take the two in differing
    // orders, and since both are plain u32 a swap would still compile.
    const u32 u = call(0x4EFB90, {c + kCourse});
    const u32 w = call(0x4F0030, {c + kCourse, u});

    // 8, 9.
    if (racer) trim_474d30(c);
    if (kind == 20 || (call(kSession, {}, kSessionObject) != 0 && m.u32(kSessionWord) != 0)) {
        chase_4739f0(c, w, u);
        return;
    }

    // 10. Stopping.
    const bool recovering = m.u8(c + kRecovering) != 0;
    // Kinds 9 and 22 stop every car that gets here. The network case spares a car that is
    // recovering or has bit 26 or 31 of kFlagsA set.
    if (kind == 9 || kind == 22 ||
        (m.u32(kNetworkCruise) != 0 && (m.u32(c + kFlagsA) & 0x84000000u) == 0 && !recovering)) {
        stop_473460(w, c);
        // Read again instead of using the earlier copy, so that a change made during the stop
        // routine counts at once.
        if (m.u8(c + kRecovering) != 0) recover_473f30(c);
        return;
    }

    // 11. The speed routine on the car's turn, else its last decision again.
    const bool repeat = (m.u32(c + kFlagsC) & kNotTurn) != 0 && m.f32(c + kRate) >= 0.0f;
    // Off its turn a car replays the stored rate and table, but a negative rate forces a full run.
    // Rivals are picked out before the type test, so a rival of type 6 still takes the racer
    // routine.
    if (repeat)
        script_472090(m.f32(c + kRate), m.u32(c + kRateTable), c + kHard, c);
    else if (racer)
        racer_47a7c0(c, w);
    else if (m.u32(c + kType) != 6)
        traffic_472450(c, u, w);
    else
        bus_472fe0(c, w);

    // 12.
    if (m.u8(c + kRecovering) != 0)
        recover_473f30(c);
    else
        lanes_47e110(c, u, w);
}

// Runs the countdown at c + 3110. While it is not zero it only drops by one, and no new start is
// considered. At zero, a rise in level may start it again at 120.
void T::trim_474d30(u32 c) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const std::uint16_t left = m.u16(c + 3110);
    if (left != 0) {
        m.put16(c + 3110, static_cast<std::uint16_t>(left - 1));
    } else {
        bool started = false;
        if (m.u32(c + kLevel) > m.u32(c + 472) && call(kCountdown, {}) > 900) {
            // The next random number, kept to 16 bits: a seed of 1 gives 1550. The seed moves on
            // only when the level and countdown tests pass, so changing their order would alter
            // the later draws.
            const u32 x = (m.u32(kRandom) * 1509u + 41u) & 0xFFFFu;
            m.put32(kRandom, x);
            // A larger value at c + 3016 passes for more draws. The bit at c + 10 is tested after
            // the draw, so a blocked car still uses up a number.
            if (X87(m.f32(c + 3016)) > X87(image_f32(0x5B4320)) * X87(x) && (m.u8(c + 10) & 1u) == 0) {
                m.put16(c + 3110, 120);
                started = true;
            }
        }
        // Without a start the current level is remembered, so one rise gets one chance. After a
        // start c + 472 keeps the old level, and the rise can count again once the 120 ticks are
        // over.
        if (!started) {
            m.put32(c + 472, m.u32(c + kLevel));
            call(0x502420, {c});
        }
    }
    trim_474990(c);
}

}  // namespace velora::platform::traffic_module
