// The race-mode callbacks: short state machines over their step words in
// guest memory, stepping the four-value sequence with its course loads and
// teardown, waiting for the player or the LAN players, resetting the attract
// data and returning to the title.
#include "race_end/race_mode_callbacks.h"

#include <cstring>
#include <stdexcept>

#include "race_end/race_end_runner.h"

namespace velora::platform {
namespace {

using u8 = std::uint8_t;
using i8 = std::int8_t;
using u32 = std::uint32_t;
using i32 = std::int32_t;

// Step words of the control routines.
constexpr u32 kStepA = 0x83DB1C, kStepB = 0x83DB20, kStepC = 0x83DB24, kStepD = 0x83DB28, kStepE = 0x83DB2C;
// The sequence word and the selection bytes with their derived bytes.
constexpr u32 kSequence = 0x83DAF4;
constexpr u32 kByteF8 = 0x83DAF8, kByteB00 = 0x83DB00, kByteEB = 0x83DAEB, kFifth = 0x842880;
// Each derived byte is a table entry indexed by its selection byte: E9 from F8, B01 from B00 and
// EC from EB. Whoever writes one of those three selection bytes must refresh its derived byte too,
// as `teardown` and `race_mode_select` do.
constexpr u32 kDerivedE9 = 0x83DAE9, kDerivedB01 = 0x83DB01, kDerivedEC = 0x83DAEC;
constexpr u32 kTableE9 = 0x5C2438, kTableB01 = 0x5C2450, kTableEC = 0x5C2480;
constexpr u32 kWordAFC = 0x83DAFC, kNextModeE = 0x83DB04, kWordB10 = 0x83DB10;
constexpr u32 kCountSeen = 0x7D676C, kBookPointer = 0x63960C;
constexpr u32 kSettingsMusic = 0x7D6734, kSettingsQuit = 0x7D6738;
constexpr u32 kSlotTwoFlags = 0x79FB4A;
// Base of a block of words; the attract reset writes the words at +0, +4, +8 and +0x14 and tests
// the one at +0xC.
constexpr u32 kAttract = 0x7F1958;
// The LAN session block.
constexpr u32 kLanSuspend = 0x7DF108, kLanCount = 0x7DF10A, kLanOwn = 0x7DF10B, kLanPresent = 0x7DF10E;
constexpr u32 kLanSession = 0x7DF34C;
// The first word holds the address of the own record and is followed before use; the second
// receives the record address that `opponent_4552f0` finds.
constexpr u32 kOwnRecord = 0x7F1888, kOpponent = 0x7F1930;
// The image record 0x42D1A0 builds.
constexpr u32 kImageRecord = 0x7FFF2000;

// Float arguments travel through the call service as 32-bit words, so the bit pattern is copied
// and the value is not converted.
u32 bits_of(float f) {
    u32 b;
    std::memcpy(&b, &f, 4);
    return b;
}

// Lives for one callback only. What must last between calls, such as the step words, is kept in
// guest memory.
struct Routines {
    Modes& modes;
    PcRaceMemory& m;

    u32 call(u32 callee, std::initializer_list<u32> args) { return modes.call(callee, args); }
    bool timer_out() { return call(0x43FA90, {}) != 0; }
    i32 timer_now() { return static_cast<i32>(call(0x43F910, {})); }
    // The second poll is made only once the first reports nonzero.
    bool banks_ready() { return call(0x42DF90, {}) != 0 && call(0x4299A0, {}) != 0; }
    // The quit without the title's animation release (steps 0).
    void quit_now() {
        call(0x43F8C0, {7});
        call(0x4249F0, {5});
    }
    bool no_session() const { return m.u32(kLanSession) == 0 || m.u8(kLanSuspend) != 0; }
    // Index -1 goes out as 0xFFFFFFFF; `agreement` uses it to ask for the own record.
    u32 record(i32 index) { return call(0x42E030, {static_cast<u32>(index)}); }

    // Decides whether the LAN wait may end early: every record in state 2 must hold the same five
    // selection bytes as this machine, and the players' ready marks must then add up. It has
    // lasting effects even when it returns false, because the selection is rewritten before the
    // result is known.
    bool agreement() {
        const RaceModeSelection own = race_mode_selection(m);
        RaceModeSelection current = own;
        // The count is a signed byte, so 0x80 and above is negative and both loops are skipped.
        const i32 count = static_cast<i8>(m.u8(kLanCount));
        const i32 own_index = static_cast<i8>(m.u8(kLanOwn));
        i32 counted = 0, agreeing = 0;
        // The loop runs downwards, so `current` ends with the bytes of the lowest index in state
        // 2. With no such record it still equals the own selection, and zero agreeing out of zero
        // counted passes.
        for (i32 i = count - 1; i >= 0; --i) {
            const u32 r = record(i == own_index ? -1 : i);
            if (m.u8(r + 40) != 2) continue;
            for (u32 b = 0; b < 5; ++b) current.bytes[b] = m.u8(r + 88 + b);
            ++counted;
            if (current == own) ++agreeing;
        }
        // On a disagreement this adopts the other player's selection, so a later pass compares
        // against the new values.
        race_mode_select(m, current);
        if (agreeing != counted) return false;
        // The ready mark 4 goes into the own record only after the selections agree, and before
        // the count below reads the marks.
        m.put8(m.u32(kOwnRecord) + 41, 4);
        i32 waiting = 0;
        for (i32 i = 0; i < count; ++i)
            if (m.u8(record(i == own_index ? -1 : i) + 41) != 4) ++waiting;
        // `all_left_458c10` refreshes this byte earlier in the same pass with the number of
        // records in state 0 or in state 6 and above. With one such record, exactly one record may
        // still lack the mark 4.
        return waiting == static_cast<i32>(m.u8(kLanPresent));
    }

    // 0x49ED10's course teardown of the sequence's race steps.
    void teardown(u32 sequence) {
        // Steps 3 and 4 also advance the selection. Step 2 leaves F8 and B00 alone and changes
        // only the EB byte further down.
        if (sequence == 3 || sequence == 4) {
            call(0x401030, {0});
            // The sum is formed in 32 bits before the range test, so 9 gives 10 and wraps to 0,
            // and a stray 255 gives 256 and also becomes 0.
            const u32 f8 = m.u8(kByteF8) + 1u;
            m.put8(kByteF8, static_cast<u8>(f8 > 9 ? 0 : f8));
            const u32 b00 = m.u8(kByteB00) + 1u;
            m.put8(kByteB00, static_cast<u8>(b00 > 5 ? 0 : b00));
            // The lookups read the bytes back after the wrap, so the index stays within 0 to 9
            // here and 0 to 5 on the next line.
            m.put8(kDerivedE9, m.u8(kTableE9 + m.u8(kByteF8)));
            m.put8(kDerivedB01, m.u8(kTableB01 + m.u8(kByteB00)));
        }
        call(0x440330, {8, 0x18});
        call(0x440330, {0x16A, 0x15});
        for (u32 slot : {0x167u, 0x181u, 0x186u, 0x187u, 0x18Du, 0x183u}) call(0x4401D0, {slot});
        call(0x44FD00, {});
        call(0x42EBF0, {});
        call(0x4489F0, {});
        call(0x44FCC0, {0});
        call(0x4489C0, {});
        call(0x44C3D0, {});
        call(0x44A1A0, {});
        for (u32 i = 0; i < 4; ++i) call(0x43DE50, {i});
        for (u32 i = 0; i < 3; ++i) call(0x4F11B0, {i});
        for (u32 i = 0; i < 3; ++i) call(0x4F0600, {i});
        call(0x4F2210, {});
        call(0x429A10, {});
        call(0x42DFD0, {});
        // This byte cycles through 0 to 4 and moves on in every teardown, whichever of the steps 2
        // to 4 has ended.
        const u32 eb = m.u8(kByteEB) + 1u;
        m.put8(kByteEB, static_cast<u8>(eb > 4 ? 0 : eb));
        m.put8(kDerivedEC, m.u8(kTableEC + m.u8(kByteEB)));
    }

    void slot_two_check() {
        if ((m.u8(kSlotTwoFlags) & 3) != 0) call(0x49A650, {});
    }

    void run(u32 routine);
};

// Dispatches on the address of the game's routine. The control routines read a step word, do the
// work of that step and return, so waiting means returning with the word unchanged and being
// called again. Leaving a wait step puts the word back to 0, so that the next entry starts from
// the beginning.
void Routines::run(u32 routine) {
    switch (routine) {
    // Group A.
    case 0x49E790:
        call(0x42DEB0, {0x13, 9});
        call(0x455710, {});
        if (call(0x4556F0, {}) != 0) call(0x45A840, {});
        return;
    case 0x49E7B0:
        switch (m.u32(kStepA)) {
        case 0:
            // Until this poll reports nonzero the step stays 0 and neither the timer nor the event
            // is started.
            if (call(0x42DF70, {0x13}) == 0) return;
            modes.timer(600);
            modes.event_open(0x2E);
            m.put32(kStepA, 2);
            return;
        case 2:
            if (!timer_out()) return;
            modes.next_mode(32);
            m.put32(kStepA, 0);
            return;
        default: return;
        }
    case 0x49E810:
        call(0x42DFB0, {0x13});
        call(0x4401D0, {3});
        return;

    // Group B.
    case 0x49E830: {
        modes.banks();
        const u32 count = call(0x40ECB0, {});
        // The difference is taken as signed, so a counter that has fallen below the remembered
        // value adds nothing. With 5 seen and a count of 8 the book's word at +56 grows by 3; with
        // a count of 2 neither word changes.
        const i32 added = static_cast<i32>(count - m.u32(kCountSeen));
        if (added > 0) {
            m.put32(kCountSeen, count);
            const u32 book = m.u32(kBookPointer);
            m.put32(book + 56, m.u32(book + 56) + static_cast<u32>(added));
        }
        call(0x455730, {});
        call(0x4B6F80, {});
        call(0x401050, {});
        // Entering this mode restarts the four-value sequence that group C steps through.
        m.put32(kSequence, 1);
        return;
    }
    case 0x49E8B0: {
        u32 step = m.u32(kStepB);
        if (step == 0) {
            // The quit is tested before the bank polls, so the player can leave while loading is
            // still going on. The step word is already 0 and needs no reset.
            if (modes.quit_asked()) {
                quit_now();
                call(0x4B7630, {});
                call(0x4B72F0, {1});
            } else if (banks_ready()) {
                modes.timer(1200);
                modes.event_open(0x2F);
                m.put32(kStepB, 1);
                call(0x4B7630, {});
            }
            return;
        }
        if (step == 1) {
            call(0x45A840, {});
            if (modes.opponent_4552f0()) {
                modes.next_mode(6);
                m.put32(kStepB, 0);
                call(0x4B72F0, {1});
                return;
            }
            // While this returns zero the step stays 1, and the two calls below are repeated on
            // each pass.
            if (call(0x45A920, {}) == 0) {
                call(0x42CC00, {16, 20});
                call(0x42CCE0, {0x5C2488});
                return;
            }
            m.put32(kStepB, 2);
            // The local copy must follow the stored word, because step 2 is meant to run in this
            // same call.
            step = 2;
        }
        if (step != 2) return;
        if (modes.quit_asked()) {
            modes.to_title(kStepB);
            return;
        }
        // Besides testing for the end of the session, this call refreshes the byte that
        // `agreement` compares with, so it has to stay ahead of the timer check.
        if (modes.all_left_458c10()) {
            modes.next_mode(2);
            m.put32(kStepB, 0);
            return;
        }
        // Once the timer reads below 180 the wait can be cut short: at once without an active
        // session, otherwise only when the LAN players agree. Without agreement the timer runs on,
        // and its end leads to mode 3 all the same.
        if (timer_now() < 180) {
            if (no_session() || agreement()) modes.timer(0);
        }
        if (timer_out()) {
            modes.next_mode(3);
            m.put32(kStepB, 0);
        }
        return;
    }
    case 0x49EA10: call(0x4401D0, {3}); return;

    // Group C.
    case 0x49EA20: {
        m.put32(kWordAFC, 0xFFFFFFFF);
        const u32 sequence = m.u32(kSequence);
        // Value 1 needs only the animation banks; values 2 to 4 make the longer series of loads.
        // Any other value loads nothing.
        if (sequence == 1) {
            modes.banks();
        } else if (sequence >= 2 && sequence <= 4) {
            call(0x43F950, {0});
            call(0x44DA00, {0, 0});
            modes.banks();
            call(0x429920, {0x3D, 9});
            call(0x42DEB0, {0x3D, 9});
            call(0x42DEB0, {0x36, 9});
            call(0x429920, {0x36, 9});
            call(0x42DEB0, {0x14, 9});
            call(0x42DEB0, {0x15, 9});
            call(0x49A650, {});
            call(0x4276B0, {});
            // Only the last step of the sequence passes 2.
            call(0x4B72F0, {sequence == 4 ? 2u : 1u});
        }
        return;
    }
    case 0x49EB80: {
        const u32 sequence = m.u32(kSequence);
        switch (m.u32(kStepC)) {
        case 0:
            if (modes.quit_asked()) {
                quit_now();
                call(0x4B72F0, {1});
            } else if (banks_ready()) {
                // Steps 2 to 4 get a 2700-frame timer and an event of their own. Step 1 gets a
                // zero timer, so the wait in step 2 of this routine can end on its first pass.
                if (sequence == 3 || sequence == 4 || sequence == 2) {
                    modes.timer(2700);
                    modes.event_open(sequence == 2 ? 0x12 : 0x13);
                    m.put32(kWordB10, 0);
                } else if (sequence == 1) {
                    modes.timer(0);
                }
                m.put32(kStepC, 2);
            }
            return;
        case 2:
            if (modes.quit_asked()) {
                modes.to_title(kStepC);
            } else if (modes.opponent_4552f0()) {
                modes.next_mode(6);
                m.put32(kStepC, 0);
                call(0x4B72F0, {1});
            } else if (modes.all_left_458c10()) {
                modes.next_mode(2);
                m.put32(kStepC, 0);
            } else if (timer_now() < 1) {
                // Indexed by the sequence value less one: 1 leads to mode 4, 2 and 3 lead to mode
                // 3, and 4 leads to mode 2.
                constexpr u32 kNext[] = {4, 3, 3, 2};
                // The range test guards the table. A value outside 1 to 4 requests no mode, yet
                // the step word is still cleared.
                if (sequence >= 1 && sequence <= 4) modes.next_mode(kNext[sequence - 1]);
                m.put32(kStepC, 0);
            }
            return;
        default: return;
        }
    }
    case 0x49ED10: {
        call(0x4401D0, {3});
        const u32 sequence = m.u32(kSequence);
        if (sequence == 1) {
            call(0x429A10, {});
            call(0x42DFD0, {});
        } else if (sequence >= 2 && sequence <= 4) {
            teardown(sequence);
        }
        // The sequence advances here, after the teardown that depends on the old value: 1 to 2, 2
        // to 3, 3 to 4, and 4 gives 5, which wraps to 1.
        const i32 next = static_cast<i32>(sequence) + 1;
        m.put32(kSequence, next <= 4 ? static_cast<u32>(next) : 1u);
        return;
    }

    // Group D.
    case 0x49EFE0: modes.banks(); return;
    case 0x49F040:
        switch (m.u32(kStepD)) {
        case 0:
            if (modes.quit_asked()) {
                quit_now();
                call(0x4B72F0, {1});
            } else if (banks_ready()) {
                m.put32(kStepD, 2);
                call(0x4B72F0, {1});
            }
            return;
        case 2: {
            if (modes.quit_asked()) {
                modes.to_title(kStepD);
                return;
            }
            if (modes.opponent_4552f0()) {
                modes.next_mode(1);
                m.put32(kStepD, 0);
                call(0x4B72F0, {1});
                return;
            }
            if (modes.all_left_458c10()) {
                modes.next_mode(2);
                m.put32(kStepD, 0);
                return;
            }
            // Read once, so both comparisons below see the same moment.
            const i32 t = timer_now();
            if (m.u32(kSettingsMusic) != 0 && (m.u32(kLanSession) == 0 || m.u8(kLanPresent) == 0)) {
                // These are exact matches, so each pair of calls is made only on a pass that reads
                // precisely 420 or 840.
                if (t == 420) {
                    call(0x401000, {0, 2, 1});
                    call(0x42E020, {0, call(0x427AA0, {2, 0}), 0});
                } else if (t == 840) {
                    call(0x401000, {1, 0x20, 0});
                    call(0x42E020, {1, call(0x427AA0, {0x20, 0}), 0});
                }
            }
            if (timer_out()) {
                modes.next_mode(3);
                m.put32(kStepD, 0);
            }
            return;
        }
        default: return;
        }
    case 0x49F1B0:
        slot_two_check();
        call(0x4401D0, {2});
        call(0x4401D0, {3});
        return;

    // Group E.
    case 0x49F1D0: call(0x42DEB0, {0x13, 9}); return;
    case 0x49F1E0:
        switch (m.u32(kStepE)) {
        case 0:
            if (call(0x42DF70, {0x13}) == 0) return;
            modes.timer(180);
            modes.event_open(0x31);
            m.put32(kStepE, 2);
            return;
        case 2:
            if (modes.quit_asked()) {
                quit_now();
                m.put32(kStepE, 0);
                call(0x4B72F0, {1});
            } else if (modes.opponent_4552f0()) {
                modes.next_mode(1);
                m.put32(kStepE, 0);
                call(0x4B72F0, {1});
            } else if (modes.all_left_458c10()) {
                // The mode is not changed at once: the target becomes 2 and the timer restarts at
                // 180 while the step stays 2. `all_left_458c10` reports the change on a single
                // pass, so the timer is not restarted again and again.
                m.put32(kNextModeE, 2);
                modes.timer(180);
            } else if (timer_out()) {
                modes.next_mode(m.u32(kNextModeE));
                m.put32(kStepE, 0);
            }
            return;
        default: return;
        }
    case 0x49F2D0:
        // Puts the target back to 2, so a later visit goes to mode 2 unless something stores
        // another mode first.
        m.put32(kNextModeE, 2);
        call(0x42DFB0, {0x13});
        call(0x4401D0, {3});
        return;

    // The attract reset.
    case 0x49F2F0:
        slot_two_check();
        for (u32 callee : {0x428600u, 0x44FD00u, 0x42EBF0u, 0x4489F0u, 0x440240u, 0x4489C0u, 0x42DFD0u, 0x429A10u})
            call(callee, {});
        if (m.u32(kAttract + 0xC) != 0) {
            // The routine receives the address of the word at +0xC, not the value in it.
            call(0x440CD0, {kAttract + 0xC});
            m.put32(kAttract, 0);
        }
        m.put32(kAttract + 0x4, 0);
        m.put32(kAttract + 0x8, 2);
        m.put32(kAttract + 0x14, 15);
        call(0x487240, {});
        call(0x401050, {});
        call(0x427630, {});
        call(0x40EC60, {0});
        call(0x4401D0, {3});
        call(0x440110, {3, 0x49});
        return;
    default: return;
    }
}

}  // namespace

// ---- Modes ---------------------------------------------------------------------------

u32 Modes::call(u32 callee, std::initializer_list<u32> args) {
    if (!race_.service) throw std::logic_error("modes: no service for PC call");
    return platform::call(race_, callee, args);
}

void Modes::timer(u32 frames) { call(0x43F900, {frames}); }

void Modes::event_open(u32 routine, u32) { call(0x440110, {3, routine}); }

void Modes::next_mode(u32 mode) { call(0x43F8C0, {mode}); }

void Modes::banks() {
    const u32 first = call(0x4532E0, {}) == 1 ? 0x20 : 0x21;
    for (u32 bank : {first, 0x22u, 0x32u}) {
        call(0x42DEB0, {bank, 9});
        call(0x429920, {bank, 9});
    }
}

bool Modes::quit_asked() {
    // Checked up front because a nonzero settings word would otherwise answer without reaching
    // `call`, and the missing service would go unnoticed.
    if (!race_.service) throw std::logic_error("modes: no service for PC call");
    if (memory_.u32(kSettingsQuit) != 0) return true;
    return call(0x4BFB20, {}) != 0;
}

// Takes the first record in index order whose signed 16-bit word at +16 is above zero. When none
// qualifies, the own record and the opponent word keep their old contents.
bool Modes::opponent_4552f0() {
    if (memory_.u32(kLanSession) == 0) return false;
    const i32 count = static_cast<i8>(memory_.u8(kLanCount));
    for (i32 i = 0; i < count; ++i) {
        const u32 record = call(0x42E030, {static_cast<u32>(i)});
        if (memory_.i16(record + 16) <= 0) continue;
        memory_.put8(memory_.u32(kOwnRecord) + 21, static_cast<u8>(i));
        memory_.put32(kOpponent, record);
        return true;
    }
    return false;
}

// Reports a change, not a state: the stored count must have been nonzero and the new one zero.
// From 2 to 0 it returns true once; the next call finds 0 before and returns false. With no
// session, or a suspended one, it returns before touching the stored count.
bool Modes::all_left_458c10() {
    if (memory_.u32(kLanSession) == 0 || memory_.u8(kLanSuspend) != 0) return false;
    const i32 count = static_cast<i8>(memory_.u8(kLanCount));
    u32 gone = 0;
    for (i32 j = 0; j < count; ++j) {
        const u8 state = memory_.u8(call(0x42E030, {static_cast<u32>(j)}) + 40);
        if (state == 0 || state >= 6) ++gone;
    }
    // The old count has to be read before the next line replaces it.
    const u8 before = memory_.u8(kLanPresent);
    memory_.put8(kLanPresent, static_cast<u8>(gone));
    return before != 0 && gone == 0;
}

void Modes::to_title(u32 step_word, u32) {
    call(0x43F8C0, {7});
    call(0x4249F0, {5});
    // This is the difference from `quit_now`: callers past step 0 need their step word reset, or
    // the next entry would resume in the middle.
    memory_.put32(step_word, 0);
    call(0x4B72F0, {1});
}

void Modes::fade_init() {
    call(0x40EC60, {0xFFFFFFFF});
    const u32 fade = call(0x440A60, {4, 0});
    // The result of the call is used as a guest address and must point to a writable float.
    memory_.putf(fade, 0.0f);
}

void Modes::image_42d1a0(u32 id, float, float, float) {
    if (!race_.service) throw std::logic_error("modes: no service for PC call");
    // Fields not set below stay zero.
    u8 record[72] = {};
    driving::Bytes::store32(record, id);
    driving::Bytes::store32(record + 20, bits_of(1.0f));
    driving::Bytes::store32(record + 24, bits_of(1.0f));
    driving::Bytes::store32(record + 36, bits_of(-192.0f));
    driving::Bytes::store32(record + 40, bits_of(-16.0f));
    driving::Bytes::store32(record + 44, 0xFFFFFFFF);
    // Removes the temporary mapping on every way out, including an exception from the call. The
    // count must be taken before `map` adds the record, or the truncation would leave it in place.
    struct Mapped {
        PcRaceMemory& memory;
        std::size_t count;
        ~Mapped() { memory.truncate(count); }
    } mapped{memory_, memory_.count()};
    memory_.map(kImageRecord, record, sizeof record);
    call(0x42CFE0, {kImageRecord, bits_of(4.0f)});
}

// ---- The selection -------------------------------------------------------------------

RaceModeSelection race_mode_selection(const PcRaceMemory& m) {
    // This order is shared with `race_mode_select` and with the five bytes at +88 of a LAN record;
    // changing it in one place breaks the comparison in `agreement`.
    return {{m.u8(kSequence), m.u8(kByteB00), m.u8(kByteF8), m.u8(kByteEB), m.u8(kFifth)}};
}

void race_mode_select(const PcRaceMemory& m, const RaceModeSelection& s) {
    // Only the low byte of the sequence word is written; its upper three bytes keep their
    // contents.
    m.put8(kSequence, s.bytes[0]);
    m.put8(kByteB00, s.bytes[1]);
    m.put8(kByteF8, s.bytes[2]);
    m.put8(kByteEB, s.bytes[3]);
    m.put8(kFifth, s.bytes[4]);
    // The bytes index the tables as given, without a range check, so callers must pass values the
    // tables cover.
    m.put8(kDerivedE9, m.u8(kTableE9 + s.bytes[2]));
    m.put8(kDerivedB01, m.u8(kTableB01 + s.bytes[1]));
    m.put8(kDerivedEC, m.u8(kTableEC + s.bytes[3]));
}

void race_modes_callback(PcRaceContext& race, u32 routine) {
    Modes modes(race);
    Routines{modes, race.memory}.run(routine);
}

}  // namespace velora::platform
