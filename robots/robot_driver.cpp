// The driver: the steering turns the frame of his driving motion, a long
// stretch near the centre starts a gesture cycle, the car's events start
// reactions, special areas and requests play one-off motions and the race
// end plays motions by mode and rank.
#include <bit>
#include <stdexcept>

#include "bridge/checked_convert.h"
#include "robots/robot_chars.h"
#include "robots/robot_work.h"
#include "robots/robots_local.h"

namespace velora::platform {
namespace {

using robots_local::bits;

using driving::X87;
using robots_detail::Port;
using u32 = std::uint32_t;
using i32 = std::int32_t;

// Runs the driver's motion as a state machine whose state, counters and end-sequence position live
// in guest words, so they last between frames. Init leaves state 8, in which he waits for the
// start; the controls then move him to state 1. Each frame turns the car's steering word into a
// motion frame, and in the race control the race end, requests, reactions, areas and record
// motions come before the gesture cycle, in that order. A final step by state holds the motion at
// the steering frame or advances the end sequence.
constexpr u32 kState = 0x82F588;
// Used as a signed 16-bit count of the frames spent near the centre.
constexpr u32 kBand = 0x82F58C;
constexpr u32 kPhase = 0x82F590;
constexpr u32 kTimer = 0x82F594;
// Guest address of two list pointers, chosen in phase 0 of the end sequence and read in the later
// phases.
constexpr u32 kPair = 0x82F598;
// Set once an area has been handled and cleared when the car's word at +92 is 0, so one area gives
// one motion at most.
constexpr u32 kAreaDone = 0x82F59C;

// The facts of one frame the driver's steps share.
struct Driver {
    PcRaceContext& ctx;
    PcRaceMemory& m;
    u32 w, r, c;
    u32 model;  // sign-extended byte at car +17, as an index
    float frame;

    // Members are initialised in the order of declaration, and the model is read through the car
    // address, so c must stay declared before it. A model byte of 0xFF becomes 0xFFFFFFFF, and
    // table + 4 x model then wraps to the word just below the table.
    Driver(PcRaceContext& x, u32 work)
        : ctx(x), m(x.memory), w(work), r(kRobotMotionWorks + kRobotMotionWorkBytes * x.memory.u32(work)),
          c(x.memory.u32(0x799D18)),
          model(static_cast<u32>(static_cast<i32>(static_cast<std::int8_t>(x.memory.u8(c + 17))))), frame(0.0f) {}

    i32 state() const { return m.i32(kState); }
    void set_state(i32 s) { m.put32(kState, static_cast<u32>(s)); }
    // Bit 2 of the motion work's flags; the waiting states below poll it once a frame.
    bool ended() const { return (m.u32(r + 8) & 4) != 0; }
    u32 call(u32 x86, std::initializer_list<u32> args, u32 ecx = 0) { return Port::call(ctx, x86, args, ecx); }
    void connect(u32 motion, u32 loop) { race_robot_motion_connect_487b70(ctx, w, motion, loop); }
    // Blends into `motion` from `start` over `frames` and plays it once.
    void blend_once(u32 motion, float start, float frames) {
        call(0x4F2320, {motion, bits(start), bits(frames)}, r);
        call(0x4F1E60, {0}, r);
    }
    std::int16_t band() const { return static_cast<std::int16_t>(m.u16(kBand)); }

    // F = K1628 x (1/65535 x (s + 32767)), the inner product rounded first.
    void steering() {
        const std::int16_t s = static_cast<std::int16_t>(m.u16(c + 516));
        // The sum is done as an int and cannot overflow: s runs from -32768 to 32767, giving -1 to
        // 65534. A centred wheel gives 32767, about half of the motion.
        const X87 inner = X87(m.f32(0x5B4320)) * X87(static_cast<float>(s + 32767));
        frame = (X87(m.f32(0x5C1628)) * X87(inner.stored())).stored();
    }
    // The count is a total, not a run: leaving the band does not clear it, and starting a gesture
    // does. Both limits are exclusive.
    void band_step() {
        const float lo = m.f32(0x5C161C);
        const float hi = m.f32(0x5C1618);
        if (lo < frame && frame < hi) m.put16(kBand, static_cast<std::uint16_t>(m.u16(kBand) + 1));
    }
    // The gesture cycle of both controls (states 1, 2, 4) and the return of
    // a finished motion to driving on the control's own base motion.
    bool gesture_cycle(i32 s, u32 base_table) {
        // Four words per model: the first gesture at +0, the second base motion at +8 and the
        // second gesture at +12.
        const u32 gestures = 0x5C0C70 + 16 * model;
        switch (s) {
        case 1:
            // It takes 121 counted frames to pass. A negative first gesture keeps this model in
            // state 1.
            if (band() > 120 && m.i32(gestures) >= 0) {
                set_state(2);
                connect(m.u32(gestures), 0);
                m.put16(kBand, 0);
            } else {
                band_step();
            }
            return true;
        case 2:
            if (ended()) {
                set_state(4);
                // The second base motion enters at the present steering frame, so the hands do not
                // jump when the tail takes over the frame.
                blend_once(m.u32(gestures + 8), frame, 10.0f);
            }
            return true;
        case 4:
            if (band() > 120) {
                set_state(5);
                connect(m.u32(gestures + 12), 0);
                m.put16(kBand, 0);
            } else {
                band_step();
            }
            return true;
        // Reactions and one-off motions end here as well as the second gesture, so each of them
        // leads back to state 1 and the control's own base motion.
        case 5: case 6: case 7: case 12:
            if (ended()) {
                set_state(1);
                blend_once(m.u32(base_table + 4 * model), frame, 10.0f);
            }
            return true;
        default:
            return false;
        }
    }
    void hand_pose() {
        // While bit 5 of the flags is set the hands stay as they are.
        if (m.u32(r + 8) & 0x20) return;
        call(race_robot_hand_motion_487940(m, m.u32(r + 4)) ? 0x5148D0 : 0x5148F0, {w});
    }

    void end_motion();
    void end_sequence();
    // Steps 4 to 9 of the race control; false when the frame goes on to
    // the per-state step.
    bool interruptions(u32 mode, bool special);
};

// Sets state 10 even for a mode without a motion; the caller tests that state, so the choice is
// made once per race end.
void Driver::end_motion() {
    const u32 mode = m.u32(0x780258);
    i32 motion = -1;
    bool any = true;
    if (mode == 0 || mode == 7) motion = 0x60044;
    else if (mode == 1) motion = 0x60000;
    else if (mode == 2) motion = 0x6003C;
    else if (mode == 3 || mode == 4) {
        const u32 q = call(0x45A2B0, {m.u8(0x7DD138)}) & 0xFF;
        if (q == 0) {
            motion = m.i32(0x5C1488 + 4 * model);
        } else {
            const bool special = race_robot_model_flag_45b380(model) != 0;
            const std::uint8_t results = m.u8(0x7DF10B);
            const u32 k = results == 0 || results == 3 ? 0 : 4;
            // Eight entries in two halves of four. A result byte of 0 or 3 takes the first half,
            // others the second, and places above 3 share the last entry: q = 5 in the second half
            // gives 4 | 3 = 7.
            motion = m.i32((special ? 0x5C1468 : 0x5C1448) + 4 * (k | (q < 3 ? q : 3)));
        }
    } else {
        any = false;
    }
    if (any) connect(static_cast<u32>(motion), 0xFFFFFFFF);
    set_state(10);
}

// Phases 1 to 4 play the first list and 5 to 8 the second. A list holds an opening motion, a
// looping one and an optional closing one. Phase 8 has no case, so the last motion is left
// running.
void Driver::end_sequence() {
    const i32 phase = m.i32(kPhase);
    const u32 pair = m.u32(kPair);
    auto list = [&](int n) { return m.u32(pair + (n == 1 ? 0 : 4)); };
    switch (phase) {
    case 0: {
        const u32 e = m.u32(0x5C0F00 + 4 * model);
        auto stage = [&] { return call(0x44DC50, {call(0x450380, {8})}); };
        // Three tables of 8-byte pairs; the stage number picks the table and the model's entry e
        // picks the pair.
        u32 a = 0x5C0E9C + 8 * e;
        if (stage() == 27) a = 0x5C0EBC + 8 * e;
        else if (stage() == 26) a = 0x5C0EDC + 8 * e;
        else if (stage() == 28) a = 0x5C0EDC + 8 * e;
        m.put32(kPair, a);
        m.put32(kPhase, 1);
        break;
    }
    case 1: case 5: {
        const int n = phase == 1 ? 1 : 2;
        m.put32(kTimer, n == 1 ? 240 : 360);
        const u32 l = list(n);
        // A missing list skips its motions; after the first one, phase 4 still waits with the
        // timer just set.
        if (l == 0) {
            m.put32(kPhase, n == 1 ? 4 : 8);
            break;
        }
        // A negative opening motion sets the timer to -1, which makes the next phase go straight
        // to the looping motion.
        if (m.i32(l) < 0) m.put32(kTimer, 0xFFFFFFFF);
        else connect(m.u32(l), 0);
        m.put32(kPhase, n == 1 ? 2 : 6);
        break;
    }
    case 2: case 6: {
        const int n = phase == 2 ? 1 : 2;
        const u32 l = list(n);
        const i32 t = m.i32(kTimer);
        if (!ended() && t >= 0) {
            // The loop's time is up: a closing motion of 0 or more is played next, a negative one
            // is passed over.
            if (t == 0) m.put32(kPhase, m.i32(l + 8) >= 0 ? (n == 1 ? 3 : 7) : (n == 1 ? 4 : 8));
            else m.put32(kTimer, static_cast<u32>(t - 1));
        } else {
            // Reached when the opening motion has ended or was absent; the timer restarts to
            // measure the loop.
            connect(m.u32(l + 4), 0xFFFFFFFF);
            m.put32(kTimer, n == 1 ? 240 : 360);
        }
        break;
    }
    case 3:
        connect(m.u32(list(1) + 8), 0);
        m.put32(kPhase, 4);
        m.put32(kTimer, 120);
        break;
    case 4: {
        const i32 t = m.i32(kTimer);
        m.put32(kTimer, static_cast<u32>(t - 1));
        // The old timer value is tested, so the wait ends on the frame after it has gone below 0,
        // or earlier if the motion ends.
        if (t < 0 || ended()) m.put32(kPhase, 5);
        break;
    }
    case 7:
        connect(m.u32(list(2) + 8), 0);
        m.put32(kPhase, 8);
        break;
    default:
        break;
    }
}

bool Driver::interruptions(u32 mode, bool special) {
    const i32 s = state();
    if ((m.u8(0x79FCAF) & 3) == 2) {  // 4: the end phase
        if (call(0x44FF10, {}) != 0) {
            // The phase is reset on entry alone; later frames just return true and let the tail
            // advance the sequence.
            if (s != 9) {
                set_state(9);
                m.put32(kPhase, 0);
            }
            return true;
        }
        if (call(0x44FE70, {}) != 0 || call(0x450240, {}) == 4) {
            if (s != 10) end_motion();
            return true;
        }
    }
    // The request word is a motion number when positive. It becomes -2 while that motion plays and
    // -1 when it has ended; the state is left alone, so the interrupted cycle can go on
    // afterwards.
    const i32 j = m.i32(w + 104);  // 5: a request
    if (j >= 1) {
        blend_once(static_cast<u32>(j), 0.0f, 20.0f);
        m.put32(w + 104, 0xFFFFFFFE);
        return true;
    }
    if (j == -2) {
        if (ended()) m.put32(w + 104, 0xFFFFFFFF);
        return true;
    }
    if (m.f32(c + 760) > 0.0f) {  // 6: a reaction
        // A reaction in progress is not restarted, but the frame still counts as handled until the
        // car's value drops to 0; the gesture cycle then waits for the motion to end.
        if (s != 6 && s != 7) {
            const u32 k = (m.u32(c + 752) >> 2) & 31;
            const u32 t = k - 1;
            // Works on k - 1 unsigned, so k = 0 wraps to a huge value and gives state 6. State 7
            // is left for k = 1, 3, 4, 6, 7 and 15.
            const bool seven = t < 15 && t != 1 && t != 4 && !(t >= 7 && t <= 13);
            set_state(seven ? 7 : 6);
            u32 motion = 0x6005A;
            if (mode != 0 && mode != 7) {
                const u32 table = seven ? (mode == 2 ? 0x5C0E70 : 0x5C0E80) : (mode == 2 ? 0x5C0E50 : 0x5C0E60);
                const u32 b = m.u8(seven ? 0x82F2F8 : 0x82F2F9);
                // The tables start on 16-byte boundaries, so or-ing in 8 is the same as adding it:
                // 0x5C0E70 becomes 0x5C0E78.
                motion = m.u32((table | (special ? 8u : 0u)) + 4 * b);
            }
            connect(motion, 0);
        }
        return true;
    }
    if (call(0x44BCE0, {}) != 0 && s != 13 && m.u32(kAreaDone) == 0) {  // 7: special area
        const i32 x = static_cast<i32>(call(0x44BD20, {}));
        // A negative area leaves the done flag clear, so the question is asked again next frame. A
        // negative motion sets the flag but plays nothing.
        if (x >= 0) {
            const u32 table = mode == 0 || mode == 7 ? 0x5C1270 : m.u32(0x654688 + 4 * static_cast<u32>(x));
            const i32 v = m.i32(table + 4 * model);
            if (v >= 0) {
                connect(static_cast<u32>(v), 0);
                set_state(13);
            }
            m.put32(kAreaDone, 1);
        }
        return true;
    }
    if (s != 12 && (mode == 7 || mode == 0) && !special && (m.u32(0x7D39F0) & 8) != 0) {  // 8: record motion
        const u32 g = m.u32(0x7D3944);
        const u32 branch = call(0x451350, {g});
        // When this comparison fails the frame still counts as handled, so the gesture cycle rests
        // while the bit is set.
        if (m.u32(0x7D387C) < call(0x47FBD0, {g, 3, branch})) {
            call(0x580F33, {call(0x417F70, {})});
            const X87 pick = X87(m.f32(0x5C1620)) * X87(static_cast<float>(static_cast<i32>(call(0x580F40, {}))));
            // Truncation towards zero makes the scaled value a table index, with 0 as the
            // fallback.
            const i32 n = driving::truncate_or(pick.value, 0);
            blend_once(m.u32(0x5C0E90 + 4 * static_cast<u32>(n)), 0.0f, 10.0f);
            set_state(12);
        }
        return true;
    }
    return false;
}

}  // namespace

u32 race_robot_driver_chara_487ee0(PcRaceContext& ctx) {
    PcRaceMemory& m = ctx.memory;
    if (m.u32(0x78026C) == 3) return 12;
    if (Port::call(ctx, 0x43F860, {}) != 0) {
        // Swaps slots 3 and 4 and leaves the others in place, so slot 3 reads entry 4.
        static constexpr u32 kStack[6] = {0, 1, 2, 4, 3, 5};
        const u32 slot = m.u32(0x7C2400);
        if (slot > 5) throw std::out_of_range("race robots: 487EE0 index [7C2400] outside its 6-entry stack list");
        return m.u32(0x6549B0 + 4 * kStack[slot]);
    }
    return 11;
}

void race_robot_driver_init_4884d0(PcRaceContext& ctx, u32 w) {
    race_robot_common_init_487810(ctx, w);
    race_robot_set_chara_487c30(ctx, w, race_robot_driver_chara_487ee0(ctx));
    Driver d(ctx, w);
    PcRaceMemory& m = ctx.memory;
    d.call(0x4F2280, {m.u32(0x5C0B80 + 4 * d.model)}, d.r);
    d.call(0x4F1D30, {bits(0.0f)}, d.r);
    d.call(0x4F2520, {}, d.r);
    d.call(0x4F1D30, {bits(85.0f)}, d.r);
    d.call(0x4F1E60, {0}, d.r);
    // The waiting state, in which the race control runs neither the interruptions nor the gesture
    // cycle.
    m.put32(kState, 8);
    m.put16(kBand, 0);
    m.put16(0x82F58E, 0);
    m.put32(kAreaDone, 0);
    m.put8(0x82F2F8, 0);
    m.put8(0x82F2F9, 0);
    pc_crt_qsort_580cb0(m, kRobotHandTable, 34, 4);
    // The same choice as in the per-frame step, but made whatever bit 5 of the flags says.
    d.call(race_robot_hand_motion_487940(m, m.u32(d.r + 4)) ? 0x5148D0 : 0x5148F0, {w});
}

void race_robot_driver_control_488dd0(PcRaceContext& ctx, u32 w) {
    Driver d(ctx, w);
    PcRaceMemory& m = ctx.memory;
    const u32 mode = m.u32(0x780258);
    const bool special = race_robot_model_flag_45b380(d.model) != 0;
    if (m.u32(d.c + 92) == 0) m.put32(kAreaDone, 0);  // 1
    race_robot_driver_matrix_488af0(ctx, w, 0, d.c);  // 2
    d.steering();
    if (d.state() == 8) {  // 3
        // The result is compared as a signed 16-bit value; driving begins once it is below 120.
        if (static_cast<std::int16_t>(d.call(0x49B2D0, {})) < 120) d.set_state(1);
    } else if (!d.interruptions(mode, special)) {  // 4 to 8
        d.gesture_cycle(d.state(), 0x5C0B80);  // 9
    }
    // Read again because the steps above may have changed it, so a new state gets its tail in the
    // same frame.
    switch (d.state()) {  // 10: the tail
    case 1: case 4: case 8:
        // These states have no playback of their own: the frame is set from the steering each
        // time. Gestures and reactions are left to run.
        d.call(0x4F1D30, {bits(d.frame)}, d.r);
        break;
    case 9:
        d.end_sequence();
        break;
    case 13:
        // Leaving the area ends its motion early, and the base motion is connected again.
        if (d.ended() || m.u32(d.c + 92) != 1) {
            d.connect(m.u32(0x5C0B80 + 4 * d.model), 0);
            d.set_state(1);
        }
        break;
    default:
        break;
    }
    d.hand_pose();  // 11
    race_robot_control_488450(ctx, w);
}

void race_robot_driver_control_489850(PcRaceContext& ctx, u32 w) {
    Driver d(ctx, w);
    race_robot_driver_matrix_488af0(ctx, w, 0, d.c);  // 1
    d.steering();
    const i32 s = d.state();  // 2
    if (s == 8) d.set_state(1);
    else if (s != 12) d.gesture_cycle(s, 0x5C0BF8);
    const i32 now = d.state();  // 3
    if (now == 1 || now == 4) d.call(0x4F1D30, {bits(d.frame)}, d.r);
    d.call(0x488450, {w});  // 4
}

void race_robot_driver_display_4879b0(PcRaceContext& ctx, u32 w) {
    PcRaceMemory& m = ctx.memory;
    if ((m.u32(m.u32(0x799D18) + 4) & 0xC000) == 0x4000) race_robot_display_487880(ctx, w);
}

void race_robot_driver_destroy_487980(PcRaceContext& ctx, u32 w) {
    const u32 r = kRobotMotionWorks + kRobotMotionWorkBytes * ctx.memory.u32(w);
    Port::call(ctx, 0x4F2260, {}, r);
    Port::call(ctx, 0x514E80, {w});
}

}  // namespace velora::platform
