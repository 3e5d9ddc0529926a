// The passenger: a state machine over the car's flags and event words, the
// requests other code writes into her work, the special areas and the race
// end; and her scheduled voice lines through an eight-entry queue.
#include <bit>
#include <stdexcept>

#include "robots/robot_chars.h"
#include "robots/robot_work.h"
#include "robots/robots_local.h"

namespace velora::platform {
namespace {

using robots_local::bits;

using robots_detail::Port;
using u32 = std::uint32_t;
using i32 = std::int32_t;

// These words live in the race memory rather than in the class, so the state, phase, timer and
// counters last from one control call to the next. They are single words, not one set per robot
// work.
constexpr u32 kPassengerState = 0x82F5A4;
constexpr u32 kIdle = 0x82F5A8;
constexpr u32 kPassengerPhase = 0x82F5B0;
constexpr u32 kPassengerTimer = 0x82F5B4;
constexpr u32 kTriple = 0x82F5B8;
constexpr u32 kFiveArmed = 0x82F5BC;
constexpr u32 kPassengerAreaDone = 0x82F5C0;
// Eight records of 16 bytes: +0 voice number, +4 frames left, +8 signed 16-bit priority, +12 stage
// (1 waiting, 2 playing). They end at 0x82F268 + 128 = 0x82F2E8, which is the write index itself,
// so the ring cannot grow in place.
constexpr u32 kQueue = 0x82F268;
constexpr u32 kWrite = 0x82F2E8;
constexpr u32 kRead = 0x82F2EC;
// Room for eight record addresses: 0x82F308 + 32 is the count word at 0x82F328. Code that adds a
// candidate has to check the count against 8 first.
constexpr u32 kCandidates = 0x82F308;
constexpr u32 kCandidateCount = 0x82F328;
constexpr u32 kEventMask = 0x10F407C;
constexpr u32 kSeated = 0x6004B;

// A record whose halfword at +8 has its top bit set ends a line table, so a table is empty when
// its first record is the end mark. The same halfword is the priority, which is why real
// priorities are not negative.
bool table_empty(const PcRaceMemory& m, u32 table) { return (m.u16(table + 8) & 0x8000) != 0; }

// Where the labels of one frame lead.
enum class Next { C, D, H, I };

// Built afresh for one call, so nothing held in its members outlives that call. `mode`, `model`
// and `list` stay 0 until a routine fills them; `list` is set only by control_489a90, and the
// reactions and per-state steps that read it run only from there.
class Passenger {
public:
    Passenger(PcRaceContext& x, u32 work)
        : ctx(x), m(x.memory), w(work), r(kRobotMotionWorks + kRobotMotionWorkBytes * x.memory.u32(work)),
          c(x.memory.u32(0x799D18)) {}

    u32 q(u32 x86, std::initializer_list<u32> args) { return Port::call(ctx, x86, args); }
    void voice(u32 n) { q(0x424940, {n}); }
    u32 rand() { return q(0x580F40, {}); }

    // Adds a copy of record `e` behind the newest entry. The new line is dropped when the newest
    // entry still has frames left and an equal or higher priority: against a running 3, another 3
    // is dropped and a 4 is accepted. An accepted line waits its turn and does not overtake.
    void queue_488130(u32 e) {
        const i32 wi = m.i32(kWrite);
        const u32 p = kQueue + 16 * static_cast<u32>(wi == 0 ? 7 : wi - 1);
        if (m.i32(p + 4) > 0 && static_cast<std::int16_t>(m.u16(p + 8)) >= static_cast<std::int16_t>(m.u16(e + 8)))
            return;
        // One slot stays free so that equal indices can only mean an empty queue. With read 0 and
        // write 7, (7 + 1) & 7 is 0 and the line is dropped, so seven lines are the limit.
        if (((wi + 1) & 7) == m.i32(kRead)) return;
        const u32 at = kQueue + 16 * static_cast<u32>(wi);
        m.put32(at, m.u32(e));
        m.put32(at + 4, m.u32(e + 4));
        m.put16(at + 8, m.u16(e + 8));
        m.put32(at + 12, 1);
        m.put32(kWrite, wi + 1 > 7 ? 0 : static_cast<u32>(wi + 1));
    }
    // Queues one candidate at random and forgets the others. An empty list returns before the
    // random call, which avoids a modulo by zero and draws no number.
    void queue_pending() {
        const i32 n = m.i32(kCandidateCount);
        if (n <= 0) return;
        const u32 k = rand() % static_cast<u32>(n);
        queue_488130(m.u32(kCandidates + 4 * k));
        m.put32(kCandidateCount, 0);
    }
    void schedule();
    void control_489a90();
    void init_4885a0();
    void control_48ad60();

private:
    PcRaceContext& ctx;
    PcRaceMemory& m;
    u32 w, r, c;
    u32 mode = 0, model = 0, list = 0;
    bool special = false, five = false;

    i32 state() const { return m.i32(kPassengerState); }
    void set_state(i32 s) { m.put32(kPassengerState, static_cast<u32>(s)); }
    bool ended() const { return (m.u32(r + 8) & 4) != 0; }
    u32 kind() const { return (m.u32(c + 752) >> 2) & 31; }
    // Frames until the next line that respects the gap may be spoken; the callers test for less
    // than 1.
    i32 cooldown_left() const { return m.i32(w + 128); }
    void set_motion(u32 motion, u32 loop) { q(0x487B70, {w, motion, loop}); }
    void blend(u32 motion, float frames) { Port::call(ctx, 0x4F2320, {motion, bits(0.0f), bits(frames)}, r); }
    void play(u32 loop) { Port::call(ctx, 0x4F1E60, {loop}, r); }
    // Changes motion with no cross-fade (duration 0) and a loop count of 0, so that ended() can
    // later report its end to the sequence that waits for it.
    void restart_487bb0(u32 motion) {
        Port::call(ctx, 0x4F2320, {motion, bits(0.0f), bits(0.0f)}, r);
        play(0);
    }
    // Does nothing until the current motion has ended, so it can be called every frame. It then
    // fades to the seated motion over 10 frames with the loop count 0xFFFFFFFF, and restarts the
    // idle count.
    void back_to_idle_4886b0() {
        if (!ended()) return;
        Port::call(ctx, 0x4F2320, {kSeated, bits(0.0f), bits(10.0f)}, r);
        play(0xFFFFFFFF);
        set_state(0);
        m.put16(kIdle, 0);
    }
    u32 crash_motion() {
        if (mode == 2 && q(0x45C440, {}) != 3) return (m.u32(c + 4) & 0x10000) ? 0x60024 : 0x60026;
        return 0x250003;
    }
    u32 pick(u32 byte, u32 at) const { return m.u32(at + 4 * m.u8(byte)); }
    // The rotating byte moves on; at the list's count it starts again (a
    // count of 0 lets it run round through 256).
    void advance(u32 byte, u32 count) {
        // `count` is the address of the count word, not the count. With 3 stored there the byte
        // runs 0, 1, 2, 0. Callers read their pick first and advance afterwards.
        const std::uint8_t b = static_cast<std::uint8_t>(m.u8(byte) + 1);
        m.put8(byte, m.u32(count) == b ? 0 : b);
    }
    // Bytes 1..126 go back to 0; every other value steps on.
    static std::uint8_t alternate(std::uint8_t old) {
        // From 0 this gives 0, 1, 0, 1, which matches the two-word voice table it indexes at
        // 0x5C1540; the next table starts 8 bytes on, at 0x5C1548.
        return old >= 1 && old <= 126 ? 0 : static_cast<std::uint8_t>(old + 1);
    }
    void cooldown() {
        m.put8(w + 132, alternate(m.u8(w + 132)));
        m.put32(w + 128, 90);
    }
    // True for a signed 16-bit angle of magnitude 8193 to 16383 on either side; 8192 and 16384 are
    // both outside. The value is widened before the sign change, so -32768 becomes 32768 and is
    // simply out of range.
    bool heading_turned() const {
        const i32 h = static_cast<std::int16_t>(m.u16(c + 78));
        const i32 a = h < 0 ? -h : h;
        return a >= 8193 && a <= 16383;
    }
    void hand_pose() { q(race_robot_hand_motion_487940(m, m.u32(r + 4)) ? 0x5148D0 : 0x5148F0, {w}); }

    Next reactions(i32 s, u32 branch);
    void per_state();
    void end_sequence();
    void stage_sequence();
};

// Fills the voice queue from three line tables, plays its head, then advances the event clock. The
// clock comes last, so the tables see the frame count and episode number left by the previous
// call.
void Passenger::schedule() {
    const u32 mode_word = m.u32(0x780258);
    // Both early returns leave before the queue head and the event clock, so a line's remaining
    // frames and the event's frame count stand still meanwhile.
    if ((q(0x44B7B0, {m.u32(c + 92)}) & 0xFF) != 0 && q(0x44FF10, {}) != 0) return;  // 1
    if (static_cast<std::int16_t>(q(0x49B2D0, {})) > 60) return;
    if (mode_word == 1) {  // 2: the stage lines
        // While 0x450160 answers nonzero the line is only armed. The first calls after it falls to
        // 0 look for the record of the current `v`, and the arm is cleared only when one is found:
        // with a gap of 40 or less it stays armed and the search is tried again next call.
        if (q(0x450160, {}) != 0) {
            m.put32(0x82F374, 1);
        } else if (m.u32(0x82F374) == 1) {
            const u32 v = q(0x44C940, {q(0x450380, {8})});
            const i32 gap = static_cast<i32>(m.u16(c + 608)) - static_cast<i32>(m.u16(c + 606));
            if (!table_empty(m, 0x6549E0) && gap >= 41) {
                for (u32 e = 0x6549E0; (m.u16(e + 8) & 0x8000) == 0; e += 16) {
                    if (m.u32(e + 12) != v) continue;
                    queue_488130(e);
                    m.put32(0x82F374, 0);
                    break;
                }
            }
        }
        queue_pending();
    }
    const bool timed = mode_word == 1 || mode_word == 3 || mode_word == 4;
    if (timed) {  // 3: the episode lines
        // 0x82F258 is set once an event has lasted 120 frames, and 0x82F5A0 limits the search to
        // one success per event. `n` is the running number of such events, already including this
        // one.
        if (m.u32(0x82F258) == 1 && m.u32(0x82F5A0) == 0 && !table_empty(m, 0x654A30)) {
            const i32 n = m.i32(0x82F228);
            for (u32 e = 0x654A30; (m.u16(e + 8) & 0x8000) == 0; e += 24) {
                const i32 at = m.i32(e + 12), lo = m.i32(e + 16), hi = m.i32(e + 20);
                // Three kinds of record. With n = 5, one holding (-1, 3, 6) is queued at once
                // because both bounds include n; (-1, 3, -1) only joins the candidates and the
                // scan goes on; one whose first word is 5 is queued at once. An immediate hit ends
                // the scan, so table order matters.
                if (at == -1 && lo != -1 && hi != -1) {
                    if (lo <= n && n <= hi) {
                        queue_488130(e);
                        m.put32(0x82F5A0, 1);
                        break;
                    }
                } else if (at == -1) {
                    if (lo <= n) {
                        m.put32(0x82F5A0, 1);
                        const i32 held = m.i32(kCandidateCount);
                        // A ninth candidate is left out, which keeps the list from running into
                        // its own count word.
                        if (held < 8) {
                            m.put32(kCandidates + 4 * static_cast<u32>(held), e);
                            m.put32(kCandidateCount, static_cast<u32>(held + 1));
                        }
                    }
                } else if (at == n) {
                    queue_488130(e);
                    m.put32(0x82F5A0, 1);
                    break;
                }
            }
        }
        queue_pending();
    }
    if (timed && !table_empty(m, 0x654B08)) {  // 4: the event-frame lines
        const i32 t = m.i32(0x82F2F4);
        // At most two lines per event: the first match uses f1, the second f2, and later ones are
        // ignored. Both are stored back after the scan and return to 0 when the event ends.
        u32 f1 = m.u32(0x82F240), f2 = m.u32(0x82F5CC);
        for (u32 e = 0x654B08; (m.u16(e + 8) & 0x8000) == 0; e += 16) {
            if (m.i32(e + 12) != t) continue;
            if (f1 == 0) {
                queue_488130(e);
                f1 = 1;
            } else if (f2 == 0) {
                queue_488130(e);
                f2 = 1;
            }
        }
        m.put32(0x82F240, f1);
        m.put32(0x82F5CC, f2);
    }
    const i32 ri = m.i32(kRead);  // 5: the queue head
    if (ri != m.i32(kWrite)) {
        const u32 e = kQueue + 16 * static_cast<u32>(ri);
        // The first call at the head speaks the line, and the following calls count it down. A
        // count of 60 therefore holds the head for 61 calls. Release tests for exactly 0, so a
        // record needs a count of at least 1.
        if (m.u32(e + 12) == 1) {
            voice(m.u32(e));
            m.put32(e + 12, 2);
        } else {
            const i32 left = m.i32(e + 4) - 1;
            m.put32(e + 4, static_cast<u32>(left));
            if (left == 0) m.put32(kRead, ri + 1 > 7 ? 0 : static_cast<u32>(ri + 1));
        }
    }
    const u32 f = m.u32(c + 584) & kEventMask;  // 6: the timed event
    // A set event bit starts the clock and also counts this call as its first frame. Once started,
    // the clock goes on to the block below even when the bit has just gone, so that the reset at
    // the end can run.
    if (f != 0 && m.u32(0x82F344) == 0) m.put32(0x82F344, 1);
    else if (m.u32(0x82F344) != 1) return;
    const i32 frames = m.i32(0x82F2F4) + 1;
    m.put32(0x82F2F4, static_cast<u32>(frames));
    // The 0x82F258 test makes each event raise the episode number once. The number is not among
    // the words cleared below, so it keeps counting across events. If the bits vanish on the very
    // call that reaches 120, the number still rises but no episode line follows.
    if (frames >= 120 && m.u32(0x82F258) == 0) {
        m.put32(0x82F258, 1);
        m.put32(0x82F228, m.u32(0x82F228) + 1);
    }
    if (f == 0)
        for (u32 a : {0x82F258u, 0x82F344u, 0x82F2F4u, 0x82F5A0u, 0x82F240u, 0x82F5CCu}) m.put32(a, 0);
}

// Tests the lower-priority causes in order; the first that applies decides. `s` is the state at
// the start of the call, while set_state writes the new one for per_state to act on in the same
// call.
Next Passenger::reactions(i32 s, u32 branch) {
    const u32 flags = m.u32(c + 4);
    if (m.u32(c + 388) == 0 && m.u32(c + 92) == 1 && s != 13) {  // one-off motion
        // Outside modes 3 and 4, or with branch 2, this returns without a motion, so none of the
        // reactions below is reached while the outer condition holds.
        if (!((mode == 3 || mode == 4) && branch != 2)) return Next::D;
        set_motion(branch == 0 ? 0x60075 : 0x60030, 0);
        set_state(13);
        return Next::C;
    }
    if (mode != 2 && q(0x44BCE0, {}) != 0 && s != 16 && m.u32(kPassengerAreaDone) == 0) {  // special area
        const u32 x = q(0x44BD20, {});
        const u32 motion = m.u32((mode == 3 || mode == 4 ? 0x5C13D8 : 0x5C1410) + 4 * x);
        // A negative table entry means no motion for this area. The done word is set either way,
        // so the area is handled once until control_489a90 sees c + 92 at 0.
        if (static_cast<i32>(motion) >= 0) {
            set_motion(motion, 0);
            set_state(16);
        }
        m.put32(kPassengerAreaDone, 1);
        return Next::D;
    }
    if (five && m.u32(kFiveArmed) != 0 && s != 13) {  // five rivals
        set_motion(0x60070, 0);
        set_state(13);
        return Next::C;
    }
    if (s == 13) {
        // State 13 shuts out the requests and reactions below until its motion ends or c + 92
        // leaves 1.
        if (ended() || m.u32(c + 92) != 1) {
            set_state(0);
            set_motion(kSeated, 0xFFFFFFFF);
            m.put16(kIdle, 0);
        }
        return Next::C;
    }
    // A value of 0 or more is a motion id left for this work, and -1 means none. The last id is
    // remembered at w + 108, so asking again for the motion in play does not restart it. Returning
    // D keeps that memory; C would wipe it.
    if (m.i32(w + 104) >= 0) {  // request
        set_state(9);
        if (m.u32(w + 104) != m.u32(w + 108)) {
            blend(m.u32(w + 104), 20.0f);
            play(0);
            m.put32(w + 108, m.u32(w + 104));
        }
        m.put32(w + 104, 0xFFFFFFFF);
        return Next::D;
    }
    if (m.i32(w + 112) >= 0) {  // gesture
        set_state(9);
        // Gestures index triples of motions at 0x5C1058; a special model uses gesture 1 whatever
        // was asked. Only the first motion starts here, and per_state carries on with the other
        // two.
        if (special) m.put32(w + 112, 1);
        const u32 g = m.u32(w + 112);
        if (g != m.u32(w + 116)) {
            blend(m.u32(0x5C1058 + 12 * g), 20.0f);
            play(0);
            m.put32(w + 116, g);
        }
        m.put32(w + 112, 0xFFFFFFFF);
        return Next::D;
    }
    if (s == 9) {
        // The gesture is over only when its third motion (phase 2) has ended. Until then D holds
        // the state and blocks the reactions below.
        if (ended() && m.u32(w + 120) == 2) {
            set_state(0);
            m.put16(kIdle, 0);
            return Next::C;
        }
        return Next::D;
    }
    const std::uint8_t status = m.u8(c + 12);
    const std::uint8_t nibble = status >> 4;
    // The status byte counts when bit 0 is set and its high nibble is 0, 1, 2 or 5: 0x21 and 0x51
    // pass, 0x31 does not. Below, 0x51 or the 0x1000 flag takes the rotating list, and the others
    // draw one of two motions.
    if ((flags & 0x1000) || ((status & 1) && (nibble <= 2 || nibble == 5))) {  // state 2
        if (s != 2) {
            set_state(2);
            if ((flags & 0x1000) || (status & 0xF1) == 0x51) {
                const u32 motion = model == 9 ? 0x6003D : special ? kSeated : pick(0x82F5AB, m.u32(list + 16));
                set_motion(motion, 0);
                advance(0x82F5AB, list + 20);
            } else {
                const u32 motion = model == 9 ? 0x6003D : rand() < 0x4000 ? m.u32(0x5C1264) : m.u32(0x5C1268);
                set_motion(motion, 0);
            }
            if ((mode == 3 || mode == 4) && cooldown_left() < 1) {
                voice(m.u32(0x5C1540 + 4 * m.u8(w + 132)));
                cooldown();
            } else if (mode == 1 && cooldown_left() < 1) {
                // Mode 1 speaks nothing here but still restarts the cooldown, which holds back its
                // other lines for the same 90 frames.
                cooldown();
            }
        }
        return Next::C;
    }
    if (flags & 0x2000) {  // state 3
        if (s != 3) {
            set_state(3);
            u32 b = m.u8(0x82F5AC);
            // Keeps a special model to the first two motions, while the stored byte still rotates
            // over the full count.
            if (special) b %= 2;
            set_motion(m.u32(m.u32(list + 24) + 4 * b), 0);
            advance(0x82F5AC, list + 28);
            if ((mode == 3 || mode == 4) && cooldown_left() < 1) {
                voice(m.u32(0x5C1548 + 4 * m.u8(w + 133)));
                m.put8(w + 133, alternate(m.u8(w + 133)));
                m.put32(w + 128, 150);
            }
        }
        return Next::C;
    }
    if (m.i32(c + 500) >= 100 && heading_turned()) {  // state 5
        if (special || s == 5) return Next::D;
        set_state(5);
        set_motion(pick(0x82F5AE, m.u32(list + 40)), 0);
        advance(0x82F5AE, list + 44);
        return Next::C;
    }
    // Only state 0 raises this counter in per_state, and returning to idle clears it, so it takes
    // 181 idle frames in a row.
    if (static_cast<std::int16_t>(m.u16(kIdle)) > 180) {  // idle
        set_state(1);
        set_motion(pick(0x82F5AA, m.u32(list + 8)), 0);
        advance(0x82F5AA, list + 12);
        m.put16(kIdle, 0);
        return Next::C;
    }
    if (mode == 1) {
        // The word at 0x82F23C is cleared even when the cooldown blocks the line, so a blocked
        // request is dropped, not delayed.
        if (m.u32(0x82F23C) != 0) {
            if (cooldown_left() < 1) {
                voice(355);
                cooldown();
            }
            m.put32(0x82F23C, 0);
        }
        return (m.u32(c + 4) & 0x4000000) ? Next::H : Next::I;
    }
    return Next::C;
}

// Phase 0 chooses the motions, 1 to 3 play them, and 8 has no case here, so it rests. `t` is read
// before phase 0 stores a new triple, so the chosen triple is first used on the next call.
void Passenger::end_sequence() {
    const i32 phase = m.i32(kPassengerPhase);
    const u32 t = m.u32(kTriple);
    switch (phase) {
    case 0:
        if (mode == 2) {
            const u32 score = q(0x45BF30, {4});
            const u32 triple = (special ? 0x654628 : 0x6545C8) + 12 * score;
            m.put32(kTriple, triple);
            m.put32(kPassengerTimer, 0xFFFFFFFF);
            // A negative first motion skips phase 1. The timer is then still -1, which makes phase
            // 2 start the second motion at once and go to rest.
            m.put32(kPassengerPhase, m.i32(triple) < 0 ? 2 : 1);
        } else {
            u32 motion = 0x60049;
            if (special) {
                motion = 0x25000C;
            } else if (mode == 3 || mode == 4) {
                const u32 local = q(0x455C10, {});
                motion = local == 1 || local == 4 ? 0x60049 : 0x60071;
            }
            set_motion(motion, 0xFFFFFFFF);
            m.put32(kPassengerPhase, 8);
        }
        break;
    case 1:
        set_motion(m.u32(t), 0);
        m.put32(kPassengerTimer, 360);
        m.put32(kPassengerPhase, 2);
        break;
    case 2: {
        const i32 timer = m.i32(kPassengerTimer);
        // After a first motion, the timer counts from 360 whichever motion is playing. If the
        // first ends early, the second fills the time; at 0 the third takes over through phase 3.
        if (!ended() && timer >= 0) {
            if (timer == 0) m.put32(kPassengerPhase, 3);
            else m.put32(kPassengerTimer, static_cast<u32>(timer - 1));
        } else {
            set_motion(m.u32(t + 4), 0xFFFFFFFF);
            if (timer < 0) m.put32(kPassengerPhase, 8);
        }
        break;
    }
    case 3:
        set_motion(m.u32(t + 8), 0);
        m.put32(kPassengerPhase, 8);
        break;
    default:
        break;
    }
}

// Plays up to three motions, each waiting for the one before. Control puts the phase back to 1 on
// each call that enters state 15, so phase 3 is reached only after 0x450160 has gone back to 0. A
// negative first or third entry leads to idle instead.
void Passenger::stage_sequence() {
    const u32 v = q(0x44C940, {q(0x450380, {8})});
    const u32 u = 0x5C11B0 + 12 * v;
    switch (m.i32(kPassengerPhase)) {
    case 1:
        if (m.i32(u) < 0) {
            back_to_idle_4886b0();
        } else {
            set_motion(m.u32(u), 0);
            m.put32(kPassengerPhase, 2);
        }
        break;
    case 2:
        if (ended()) {
            restart_487bb0(m.u32(u + 4));
            m.put32(kPassengerPhase, 3);
        }
        break;
    case 3:
        if (ended()) {
            if (m.i32(u + 8) >= 0) {
                restart_487bb0(m.u32(u + 8));
                m.put32(kPassengerPhase, 8);
            } else {
                back_to_idle_4886b0();
            }
        }
        break;
    case 8:
        if (ended()) back_to_idle_4886b0();
        break;
    default:
        break;
    }
}

// Runs after control has chosen the state and reads it afresh, so a state set in this call gets
// its first step at once.
void Passenger::per_state() {
    switch (state()) {
    case 0:
        m.put16(kIdle, static_cast<std::uint16_t>(m.u16(kIdle) + 1));
        break;
    case 1: case 2: case 3:
        back_to_idle_4886b0();
        break;
    case 4:
        if (!ended()) break;
        if ((m.u32(c + 4) >> 16) & 3) {
            set_motion(crash_motion(), 0);
        } else {
            set_state(0);
            m.put16(kIdle, 0);
        }
        break;
    case 5:
        if (!ended()) break;
        if (heading_turned()) {
            set_motion(pick(0x82F5AE, m.u32(list + 40)), 0);
        } else {
            set_state(0);
            set_motion(kSeated, 0xFFFFFFFF);
            advance(0x82F5AE, list + 44);
            m.put16(kIdle, 0);
        }
        break;
    case 6: case 7:
        if (mode != 2) {
            back_to_idle_4886b0();
        } else if (ended()) {
            set_motion(special ? kSeated : 0x60055, 0);
            set_state(0);
            m.put16(kIdle, 0);
        }
        break;
    case 8:
        if (m.f32(c + 712) == 0.0f && kind() == 7) {
            set_state(7);
            set_motion(m.u32(m.u32(list + 32) + 4), 0);
            voice(m.u32((mode == 2 ? 0x5C0FD0 : 0x5C1108) + 4 * m.u8(0x82F2F8)));
            advance(0x82F2F8, list + 36);
        }
        break;
    case 9: {
        const i32 g = m.i32(w + 116);
        if (!ended() || g < 0) break;
        const u32 triple = 0x5C1058 + 12 * static_cast<u32>(g);
        const u32 phase = m.u32(w + 120);
        // Phase 0 waits for the opening motion and then starts the middle one. Phase 1 repeats the
        // middle motion as long as w + 124 is nonzero, then starts the closing one as phase 2,
        // whose end the state 9 test in reactions picks up.
        if (phase == 0) {
            m.put32(w + 120, 1);
            blend(m.u32(triple + 4), 2.0f);
        } else if (phase == 1 && m.u32(w + 124) != 0) {
            blend(m.u32(triple + 4), 2.0f);
        } else if (phase == 1) {
            blend(m.u32(triple + 8), 2.0f);
            m.put32(w + 120, 2);
        } else {
            break;
        }
        play(0);
        break;
    }
    case 11:
        end_sequence();
        break;
    case 14:
        if (!ended()) break;
        if (m.u32(c + 584) & kEventMask) {
            const bool clear = (m.u8(c + 584) & 4) == 0;
            set_motion(clear ? 0x220007 : (mode == 2 && !special ? 0x22000D : 0x230003), 0);
            set_state(14);
        } else {
            back_to_idle_4886b0();
        }
        break;
    case 15:
        stage_sequence();
        break;
    case 16:
        if (ended() || m.u32(c + 92) != 1) back_to_idle_4886b0();
        break;
    default:
        break;
    }
}

void Passenger::control_489a90() {
    mode = m.u32(0x780258);
    model = static_cast<u32>(static_cast<i32>(static_cast<std::int8_t>(m.u8(c + 17))));
    special = race_robot_model_flag_45b380(model) != 0;
    // Four blocks of 64 bytes, each made of pointer and count pairs. A special model outside mode
    // 2 uses 0x5C1150 and a plain one 0x5C1110; in mode 2 they are 0x5C1018 and 0x5C0FD8.
    list = 0x5C1150 - (special ? 0 : 64) - (mode == 2 ? 312 : 0);
    const u32 v = q(0x44C940, {m.u32(c + 104)});  // 1
    const u32 branch = q(0x451350, {v});
    five = false;  // 2
    // Counts the cars that meet both tests and fires at exactly five. The armed word stops a
    // repeat until c + 92 returns to 0. `five` holds for this call alone, so a cause of higher
    // priority in the same call uses up the chance.
    if (mode == 1 && !special && m.u32(c + 92) == 1 && m.u32(kFiveArmed) == 0) {
        u32 count = 0;
        for (u32 i = 0; i < 26; ++i) {
            if ((m.u8(0x79FC62 + i) & 3) != 2) continue;
            const u32 car = m.u32(0x79DD50 + 60 * i);
            if (m.u32(car + 92) == 4 && m.u32(car + 1008) != 0) count += 1;
        }
        if (count == 5) {
            m.put32(kFiveArmed, 1);
            five = true;
        }
    }
    if (m.u32(c + 92) == 0) {  // 3
        m.put32(kFiveArmed, 0);
        m.put32(kPassengerAreaDone, 0);
    }
    race_robot_driver_matrix_488af0(ctx, w, 1, c);  // 4
    // On this path only the driver matrix and the closing 0x488450 call run; state, voice queue
    // and cooldown stay as they were.
    if (q(0x46C530, {}) != 0) {  // 5
        q(0x488450, {w});
        return;
    }
    const i32 s = state();
    Next next = Next::C;
    // The causes stand in order of priority, and a return leaves only this lambda, so the schedule
    // and the per-state step still run. Leaving without setting `next` means C.
    [&] {
        if (s == 10) {  // 6
            set_state(0);
            return;
        }
        if ((m.u8(0x79FCAF) & 3) == 2) {  // 7
            if (q(0x44FF10, {}) != 0) {
                if (s != 11) {
                    set_state(11);
                    m.put32(kPassengerPhase, 0);
                }
                return;
            }
            if (q(0x44FE70, {}) != 0 || q(0x450240, {}) == 4) {
                if (s != 12) {
                    if (mode == 1) {
                        set_motion(0x60036, 0xFFFFFFFF);
                    } else if (mode == 0 || mode == 2 || mode == 7) {
                        set_motion(0x60006, 0xFFFFFFFF);
                    } else if (mode == 3 || mode == 4) {
                        u32 rank = q(0x45A2B0, {q(0x455AD0, {}) & 0xFF}) & 0xFF;
                        if (rank > 3) rank = 3;
                        // A special model at rank 0 keeps its current motion but still enters
                        // state 12. For the rest, k is 0 or 4 and rank at most 3, so the OR acts
                        // as a sum: rank 5 is cut to 3, and with k = 4 selects entry 7.
                        if (!(special && rank == 0)) {
                            const u32 local = q(0x455C10, {});
                            const u32 k = local == 1 || local == 4 ? 0 : 4;
                            const u32 table = model == 3 || model == 5 || model == 9 ? 0x5C1520 : 0x5C1500;
                            set_motion(m.u32(table + 4 * (k | rank)), 0xFFFFFFFF);
                        }
                    }
                    set_state(12);
                }
                return;
            }
        }
        if (m.f32(c + 712) > 0.0f) {  // 8
            if (s != 8) {
                const u32 k = kind();
                if (k == 1 || k == 2 || k == 5) {
                    set_state(8);
                    set_motion(0x6005F, 0);
                    const u32 va = m.i32(w + 8) == 9 || m.i32(w + 8) == 10 ? 0x5C1190 : 0x5C119C;
                    if (mode != 2) voice(m.u32(va + (k == 1 ? 0 : k == 2 ? 4 : 8)));
                } else if (k == 7) {
                    // Kind 7 enters state 8 silently; its motion and voice wait in per_state until
                    // c + 712 is back at 0. Kinds not listed here leave the state alone.
                    set_state(8);
                }
            }
            return;
        }
        if (m.f32(c + 760) > 0.0f) {  // 9
            if (s != 6 && s != 7) {
                const u32 k = kind();
                if (k == 1 || k == 3 || k == 4 || k == 6 || k == 7) {
                    set_state(7);
                    set_motion(pick(0x82F2F8, m.u32(list + 56)), 0);
                    // Voice and motion use the same byte, so it may advance only after both have
                    // been read.
                    voice(m.u32((mode == 2 ? 0x5C0FD0 : 0x5C1108) + 4 * m.u8(0x82F2F8)));
                    advance(0x82F2F8, list + 60);
                } else {
                    set_state(6);
                    const std::uint8_t b = m.u8(0x82F2F9);
                    set_motion(m.u32(m.u32(list + 48) + 4 * b), 0);
                    voice(m.u32((mode == 2 ? 0x5C0FB0 : 0x5C10E8) + 4 * b));
                    advance(0x82F2F9, list + 52);
                }
            }
            return;
        }
        if (s == 6 || s == 7) {  // 10
            // The value at c + 760 has run out but the reaction is still playing. D leaves it to
            // finish in per_state and keeps the lower causes from cutting it off.
            next = Next::D;
            return;
        }
        if ((m.u32(c + 4) >> 16) & 3) {
            if (s != 4) {
                set_state(4);
                set_motion(crash_motion(), 0);
            }
            return;
        }
        if ((m.u32(c + 584) & kEventMask) != 0 && s != 14) {
            u32 motion = 0x220007;
            if (m.u8(c + 584) & 4) motion = mode != 2 ? 0x230003 : (model == 9 || model == 3 ? 0x220007 : 0x22000D);
            set_motion(motion, 0);
            set_state(14);
            return;
        }
        if (q(0x450160, {}) != 0) {
            if (!special) {
                m.put32(kPassengerPhase, 1);
                set_state(15);
            }
            return;
        }
        next = reactions(s, branch);  // 11
    }();
    if (next == Next::C) {  // 12
        m.put32(w + 108, 0xFFFFFFFF);
        m.put32(w + 116, 0xFFFFFFFF);
    }
    if (next == Next::C || next == Next::D) {  // 13
        if (mode == 1 && (m.u32(c + 4) & 0x4000000)) next = Next::H;
    }
    if (next == Next::H && (m.u8(c + 752) & 2) && cooldown_left() < 1) {
        voice(m.u32(0x5C1550 + 4 * (rand() % 5)));
        cooldown();
    }
    schedule();  // 14: I
    per_state();  // 15
    if (m.u32(0x654758) != 0 && special) {  // 16
        const u32 a = m.u32(r + 116);
        if (m.u32(0x6A81E4) != 0) {
            // Writes straight into the bone records 28 and 44 of this work's skeleton; 848 is the
            // size of one bone.
            m.put32(a + 848 * 44 + 828, 2);
            m.put32(a + 848 * 28 + 828, 2);
        }
        m.put32(a + 848 * 44 + 836, m.u32(0x654754));
        m.put32(a + 848 * 28 + 836, m.u32(0x654754));
    }
    if ((m.u32(r + 8) & 0x20) == 0) hand_pose();  // 17
    // Lowered at the end of the call, so a cooldown of 90 set now reads 89 on the next call and
    // lets a line through 90 calls later.
    if (cooldown_left() >= 1) m.put32(w + 128, static_cast<u32>(cooldown_left() - 1));  // 18
    q(0x488450, {w});  // 19
}

void Passenger::init_4885a0() {
    static constexpr u32 kStack[6] = {0, 1, 2, 4, 3, 5};
    mode = m.u32(0x780258);
    q(0x487810, {w});  // 1
    // The constructor worked out `r` from the slot word as it stood before the common init, so it
    // has to be derived again before any motion call uses it.
    r = kRobotMotionWorks + kRobotMotionWorkBytes * m.u32(w);  // the slot common init wrote
    const u32 slot = m.u32(0x7C2400);
    // The slot indexes a six-entry table, so anything above 5 stops here before the read. The
    // table swaps 3 and 4 and leaves the others as they are.
    if (slot > 5) throw std::out_of_range("487F50: licence slot 7C2400 outside 0..5");
    const u32 d = kStack[slot];
    u32 kind_byte;  // 2
    if ((q(0x43F860, {}) & 0xFF) != 0) {
        u32 l;
        if (mode == 9) {
            l = q(0x505340, {d, 2});
        } else if (mode == 5) {
            const u32 o = q(0x46C520, {});
            // Results 0 to 2 become 3 to 5, and everything larger becomes 6.
            l = o < 3 ? o + 3 : 6;
        } else {
            l = q(0x505340, {d, mode == 2 ? 1u : 0u});
        }
        kind_byte = m.u32(0x6549C8 + 4 * l);
    } else if (m.u32(0x78026C) == 3) {
        kind_byte = 8;
    } else {
        kind_byte = mode == 1 || mode == 3 || mode == 4 || mode == 5 ? 9 : 6;
    }
    q(0x487C30, {w, kind_byte});  // 3
    model = static_cast<u32>(static_cast<i32>(static_cast<std::int8_t>(m.u8(c + 17))));  // 4
    const u32 first = mode != 2 ? 0x25000C : (race_robot_model_flag_45b380(model) ? kSeated : 0x260012);
    Port::call(ctx, 0x4F2280, {first}, r);
    Port::call(ctx, 0x4F1D30, {bits(0.0f)}, r);
    // Evaluates the bones once so that matrices exist before the first control call. That also
    // steps the frame, so the frame is set to 0 again afterwards.
    Port::call(ctx, 0x4F2520, {}, r);
    Port::call(ctx, 0x4F1D30, {bits(0.0f)}, r);
    play(0xFFFFFFFF);
    // State 10 marks a work that has not been controlled yet; either control routine turns it into
    // 0 on its first full pass.
    set_state(10);  // 5
    m.put16(kIdle, 0);
    for (u32 a = 0x82F5AA; a <= 0x82F5AE; ++a) m.put8(a, 0);
    m.put32(kFiveArmed, 0);
    m.put32(kPassengerAreaDone, 0);
    hand_pose();  // 6
    // Write and read index both become 0, which is the empty queue, and the candidate count goes
    // with them.
    for (u32 a : {0x82F234u, 0x82F238u, 0x82F23Cu, 0x82F5DCu, 0x82F5E0u, 0x82F328u, 0x82F2E8u, 0x82F2ECu})  // 7
        m.put32(a, 0);
    for (u32 i = 0; i < 8; ++i) m.put32(kQueue + 16 * i + 12, 0);
    for (u32 a : {0x82F374u, 0x82F228u, 0x82F258u, 0x82F344u, 0x82F2F4u, 0x82F5A0u, 0x82F240u, 0x82F5CCu})
        m.put32(a, 0);
}

// A reduced control with no reactions, voice lines or cooldown: it seats her on the first call,
// then alternates two motions from 0x5C11A8, starting the next whenever one ends. The loop count
// of 0 matters, since the change depends on ended(). It shares the rotating byte 0x82F5AA with the
// idle picks of the full control.
void Passenger::control_48ad60() {
    race_robot_driver_matrix_488af0(ctx, w, 1, c);  // 1
    if (state() == 10) {  // 2
        Port::call(ctx, 0x4F2320, {kSeated, bits(0.0f), bits(10.0f)}, r);
        play(0);
        set_state(0);
    }
    if (ended()) {  // 3
        const std::uint8_t b = m.u8(0x82F5AA);
        Port::call(ctx, 0x4F2320, {m.u32(0x5C11A8 + 4 * b), bits(0.0f), bits(10.0f)}, r);
        play(0);
        m.put8(0x82F5AA, b + 1 == 2 ? 0 : static_cast<std::uint8_t>(b + 1));
    }
    if (state() == 0) m.put16(kIdle, static_cast<std::uint16_t>(m.u16(kIdle) + 1));  // 4
    q(0x488450, {w});  // 5
}

}  // namespace

void race_robot_passenger_init_4885a0(PcRaceContext& ctx, u32 w) { Passenger(ctx, w).init_4885a0(); }

void race_robot_passenger_control_489a90(PcRaceContext& ctx, u32 w) { Passenger(ctx, w).control_489a90(); }

void race_robot_passenger_control_48ad60(PcRaceContext& ctx, u32 w) { Passenger(ctx, w).control_48ad60(); }

void race_robot_voice_queue_488130(PcRaceContext& ctx, u32 record) {
    // The queue reads only its own words: any robot work serves.
    Passenger(ctx, kRobotWorks).queue_488130(record);
}

}  // namespace velora::platform
