// The reward (mode 36), the race restart (mode 30), the modes around the
// arcade result screens (7 and 9 to 12) and the two resets mode 7 performs
// inline: the camera override record and the arcade result bytes.
#include <stdexcept>

#include "race/race_end.h"
#include "race_end/end_modes.h"
#include "race_end/goal_camera.h"
#include "race_end/race_close.h"
#include "race_end/race_end_local.h"
#include "race_end/race_end_routines.h"
#include "race_end/race_end_runner.h"

namespace velora::platform {
namespace {

using race_end_local::request_mode;

using u32 = std::uint32_t;
using i32 = std::int32_t;

using race_end_local::kNone;
using race_end_local::kCarPointer;

// Mode 36.
constexpr u32 kRewardIndex = 0x67EE4C;
constexpr u32 kRewardState = 0x67EE50;
constexpr u32 kDelay = 0x8366AC;
// Four consecutive words of sprite handles. kNone marks an empty slot, and the mode tests for that
// by reading the word as signed and comparing it with zero.
constexpr u32 kSlots = 0x8366B0;
constexpr u32 kRewardTable = 0x5C1E58;
// Size of one record. With indices 0 to 8 the accepted records span 648 bytes from kRewardTable,
// index 8 starting at 576.
constexpr u32 kRewardBytes = 72;
constexpr u32 kRewardVoice = 0x80A6;

// Mode 30 (its step word is mode 28's).
constexpr u32 kStep30 = 0x836D10;
constexpr u32 kLoadingSprite = 0x67F614;
using race_end_local::kBusy;

// Mode 10.
constexpr u32 kLoadStep = 0x830368;
constexpr u32 kFrames = 0x83037C;
constexpr u32 kRewardAttract = 0x830380;
constexpr u32 kSelectionBytes[] = {0x655B59, 0x830364, 0x830374, 0x83036D, 0x83036C};
constexpr u32 kDescriptors = 0x655B5C;
constexpr u32 kSlot4State = 0x79FB4C;
using race_end_local::kEventWork;

// The camera override record (goal_camera.h) and the scripts' record tables.
constexpr u32 kScripts = 0x653788;
constexpr u32 kScriptEnd = 31;

void reset_selection_bytes(PcRaceMemory& m) {
    for (u32 address : kSelectionBytes) m.put8(address, 0xFF);
}

// The reward index, which the game uses without a check.
u32 reward_index(PcRaceMemory& m) {
    // Read as signed, so the kNone that mode36_exit_4983d0 stores fails the range test instead of
    // becoming a huge record offset. Whoever enters mode 36 has to set a fresh index first.
    const i32 index = m.i32(kRewardIndex);
    if (index < 0 || index > 8) throw std::out_of_range("mode 36: reward index [67EE4C] outside 5C1E58");
    return static_cast<u32>(index);
}

}  // namespace

// ---- Mode 36, the reward ---------------------------------------------------------------

void mode36_init_4981a0(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    // All four slots start empty because control fills a slot only when the record has a code for
    // it, and at the end releases whichever slots hold a handle.
    for (u32 s = 0; s < 4; ++s) m.put32(kSlots + 4 * s, kNone);
    // State 1 counts this down by one a pass: 200 passes bring it to 0 and the next one moves on
    // to state 2.
    m.put32(kDelay, 200);
    // These requests are finished in state 0 of the control, which polls 42DF90 and 4299A0 and
    // repeats the 427700 call before it shows anything.
    call(race, 0x42DEB0, {0x42, 8});
    call(race, 0x429920, {0x42, 9});
    call(race, 0x427700, {kRewardVoice});
    m.put32(kRewardState, 0);
}

// Each call runs one state: 0 waits and then shows the reward, 1 counts the delay down, 2 swaps in
// the animated sprite and waits for the end. Any other value, such as the kNone left by the exit,
// does nothing.
void mode36_control_4981f0(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    switch (m.i32(kRewardState)) {
    case 0: {
        // The tests short-circuit: 427700 is reached once both polls answer non-zero, and it must
        // itself answer zero. Any failure leaves the state at 0, so the next pass starts again
        // from the first poll.
        if (call(race, 0x42DF90, {}) == 0 || call(race, 0x4299A0, {}) == 0 ||
            call(race, 0x427700, {kRewardVoice}) != 0)
            return;
        call(race, 0x4999F0, {});
        call(race, 0x440110, {409, 83});
        // The index is checked before the state advances, so an index outside the table throws
        // with the state still 0 and no slot filled.
        const u32 record = kRewardTable + kRewardBytes * reward_index(m);
        m.put32(kRewardState, 1);
        constexpr struct {
            u32 slot, offset, group;
        } kShown[] = {{0, 0, 5}, {2, 24, 6}, {3, 36, 7}};
        // The codes sit at bytes 0, 24 and 36 of the record and go to slots 0, 2 and 3. Slot 1
        // stays empty for the animated sprite of state 2. A negative code leaves its slot at
        // kNone.
        for (const auto& s : kShown) {
            const i32 code = m.i32(record + s.offset);
            if (code >= 0) m.put32(kSlots + 4 * s.slot, call(race, 0x428320, {static_cast<u32>(code), s.group, 5}));
        }
        call(race, 0x4249F0, {363});
        call(race, 0x401000, {0, 28, 1});
        break;
    }
    case 1: {
        const i32 delay = m.i32(kDelay);
        if (delay < 1)
            m.put32(kRewardState, 2);
        else
            m.put32(kDelay, static_cast<u32>(delay - 1));
        break;
    }
    case 2: {
        const u32 record = kRewardTable + kRewardBytes * reward_index(m);
        const i32 animated = m.i32(record + 12);
        // Slot 0 is exchanged for the animated sprite in slot 1 when the record names one at byte
        // 12 and 428880 answers 4 for slot 0. Testing that slot 1 is empty keeps the exchange from
        // repeating on later passes.
        if (animated >= 0 && m.i32(kSlots + 4) < 0 && call(race, 0x428880, {m.u32(kSlots)}) == 4) {
            call(race, 0x4285A0, {m.u32(kSlots)});
            m.put32(kSlots, kNone);
            m.put32(kSlots + 4, call(race, 0x428460, {static_cast<u32>(animated), 5, 0, m.u32(record + 16),
                                                      m.u32(record + 20)}));
        }
        // Tested in the same pass as the exchange, so a sprite just put in slot 1 is released here
        // as well. Emptied slots are skipped, which keeps a handle from being released twice.
        if (call(race, 0x4536F0, {4}) != 0) {
            for (u32 s = 0; s < 4; ++s) {
                if (m.i32(kSlots + 4 * s) < 0) continue;
                call(race, 0x4285A0, {m.u32(kSlots + 4 * s)});
                m.put32(kSlots + 4 * s, kNone);
            }
            call(race, 0x4249F0, {64});
            call(race, 0x4278C0, {kRewardVoice});
            call(race, 0x401030, {0});
            request_mode(race, 32);
            call(race, 0x4999D0, {});
        }
        break;
    }
    default: break;
    }
}

// Undoes the 409 entry that state 0 opened, then puts both words at kNone so that neither the old
// index nor the old state carries over into another run of the mode.
void mode36_exit_4983d0(PcRaceContext& race) {
    call(race, 0x42DFD0, {});
    call(race, 0x429A10, {});
    call(race, 0x4401D0, {409});
    race.memory.put32(kRewardIndex, kNone);
    race.memory.put32(kRewardState, kNone);
}

// ---- Mode 30, the race restart ---------------------------------------------------------

void mode30_control_49b190(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    // Held, without a limit, while the busy word stands.
    if (m.u32(kBusy) != 0) return;
    // One step runs per call, so the busy word is tested again between steps. Step 0 closes the
    // race events before step 1 releases the course.
    switch (m.u32(kStep30)) {
    case 0:
        race_events_close_49ad00(race);
        m.put32(kLoadingSprite, call(race, 0x428460, {0x480000, 3, 0, 40, 59}));
        m.put32(kStep30, 1);
        break;
    case 1:
        for (u32 routine : {0x44FD00u, 0x42EBF0u, 0x4489F0u}) call(race, routine, {});
        release_course(race);
        for (u32 routine : {0x42DFD0u, 0x429A10u, 0x47ED40u, 0x465FA0u}) call(race, routine, {});
        adv_release_45af40(race);
        call(race, 0x451A00, {});
        call(race, 0x4276B0, {});
        m.put32(kStep30, 2);
        break;
    // The step word stays at 2 here; the mode request is what ends the sequence.
    case 2:
        call(race, 0x4999F0, {});
        request_mode(race, 13);
        call(race, 0x450230, {0});
        call(race, 0x455730, {});
        break;
    default: break;
    }
}

// ---- Modes 7 and 9 to 12 ---------------------------------------------------------------

void mode7_init_48ae40(PcRaceContext& race) { common_anim_4b72f0(race, 1); }

void mode7_control_49f360(PcRaceContext& race) { request_mode(race, 9); }

// The releases run first, then the two resets. camera_reset_487240 writes through the car pointer,
// so that pointer must still be valid when this mode ends.
void mode7_exit_49f370(PcRaceContext& race) {
    for (u32 routine : {0x44FD00u, 0x42EBF0u, 0x4489F0u, 0x4489C0u, 0x42DFD0u, 0x429A10u}) call(race, routine, {});
    adv_release_45af40(race);
    camera_reset_487240(race);
    arcade_reset_4b6f80(race);
}

// Goes on to mode 10 when 43F8F0 answers 7 and to mode 3 otherwise. The early return leaves the
// three stop words below untouched.
void mode9_control_48ae50(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    if (call(race, 0x43F8F0, {}) != 7) {
        request_mode(race, 3);
        return;
    }
    call(race, 0x43F940, {kNone});
    // These are the words the route map reads as its stop. A stage of -1 turns its stop test off,
    // so the map would run to the end of the route.
    m.put32(0x6840EC, kNone);
    m.put32(0x6840F0, kNone);
    m.putf(0x6840F4, -1.0f);
    request_mode(race, 10);
}

void mode10_init_48b210(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    reset_selection_bytes(m);
    m.put32(kLoadStep, 0);
    call(race, 0x401050, {});
    call(race, 0x49FA60, {});
    m.put32(kFrames, 0);
    m.put32(kRewardAttract, 0);
    // Written again after 401050 and 49FA60, so whatever those two calls left in the selection
    // bytes is replaced by 0xFF.
    reset_selection_bytes(m);
    call(race, 0x45A840, {});
    call(race, 0x4276B0, {});
    call(race, 0x44DA00, {0, 0});
    call(race, 0x4518C0, {});
}

// Runs load steps in a loop for as long as each one advances, so several can complete in a single
// call. A step that leaves next unchanged ends the loop and is tried again on the next call.
void mode10_control_48ae90(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    // Counts calls since the init, not load steps, because it stands outside the loop.
    m.put32(kFrames, m.u32(kFrames) + 1);
    bool waiting = false;
    while (!waiting) {
        const u32 step = m.u32(kLoadStep);
        u32 next = step;
        switch (step) {
        case 0:
            for (const auto& [bank, group] : {std::pair{0x2Eu, 8u}, {0x12u, 8u}, {0x15u, 8u}, {0x2Fu, 2u}})
                call(race, 0x42DEB0, {bank, group});
            next = 1;
            break;
        case 1:
            // Both conditions must hold before the 429920 calls are made. If 4299A0 then answers
            // zero the step stays 1, and those calls are repeated on the next pass.
            if (call(race, 0x42DF90, {}) == 0 || call(race, 0x427700, {0}) != 0) break;
            call(race, 0x429920, {0x2F, 2});
            call(race, 0x429920, {0x2E, 9});
            if (call(race, 0x4299A0, {}) != 0) next = 2;
            break;
        case 2:
            call(race, 0x448AD0, {call(race, 0x46BBE0, {0}), 8});
            next = 3;
            break;
        case 3:
            if (call(race, 0x448980, {}) != 0) next = 6;
            break;
        case 4:
        case 5: next = 6; break;
        case 6:
            // Opens slot 4 with entry 0 of the descriptor table; step 7 may replace it with the
            // entry for another event.
            call(race, 0x440110, {4, m.u32(kDescriptors)});
            call(race, 0x440110, {0x17F, 23});
            call(race, 0x49BA50, {});
            call(race, 0x44C0B0, {});
            common_anim_release_4b7630(race);
            next = 7;
            break;
        case 7: {
            if (m.u32(kRewardAttract) != 0) call(race, 0x49BA80, {});
            const u32 work = m.u32(kEventWork);
            if ((m.u8(kSlot4State) & 3) == 2 && (m.u8(work + 10) & 1) != 0) {
                call(race, 0x440200, {4});
                // The byte is sign-extended before scaling, so 0xFF means -1 and reads the word
                // just before the list that the first word of the work record points to.
                const auto index = static_cast<std::int8_t>(m.u8(work + 21));
                const u32 event = m.u32(m.u32(work) + 4 * static_cast<u32>(static_cast<i32>(index)));
                m.put32(work + 4, event);
                call(race, 0x440110, {4, m.u32(kDescriptors + 4 * event)});
            }
            const u32 ready = call(race, 0x45A920, {});
            // Read afresh, since the calls above may have changed the slot's state. With state 2,
            // a work byte of 1 at offset 10 allows the replacement but not completion; a value of
            // 3 allows both.
            const u32 state = m.u8(kSlot4State) & 3;
            // A slot whose state is 1 never completes the step.
            if (ready != 0 && (state == 0 || ((state == 2 || state == 3) && (m.u8(work + 10) & 2) != 0)))
                next = 8;
            break;
        }
        case 8: next = 9; break;
        case 9:
            // The step stays at 9, so the request is repeated on each pass until the mode changes.
            request_mode(race, 11);
            waiting = true;
            break;
        default: waiting = true; break;
        }
        if (next == step)
            waiting = true;
        else
            m.put32(kLoadStep, next);
    }
    // Tested on every pass that leaves the loop, including the one in which step 9 has just
    // requested mode 11.
    if (call(race, 0x43F980, {}) != 0) call(race, 0x43F990, {12});
}

void mode10_exit_48b070(PcRaceContext& race) {
    call(race, 0x428600, {});
    if (call(race, 0x43F8E0, {}) == 32) call(race, 0x4999D0, {});
    call(race, 0x440330, {4, 1});
    call(race, 0x4401D0, {2});
    call(race, 0x4299C0, {0x2E});
    call(race, 0x42DFB0, {0x2E});
    call(race, 0x42DFB0, {0x12});
}

// Mode 12 hands over to this mode. An answer of 12 from 43F8F0 leads back to mode 10, or to mode 5
// when 4532E0 answers 2; any other answer goes on to mode 13.
void mode11_control_48b0b0(PcRaceContext& race) {
    if (call(race, 0x43F8F0, {}) == 12)
        request_mode(race, call(race, 0x4532E0, {}) == 2 ? 5 : 10);
    else
        request_mode(race, 13);
}

void mode12_init_48b0f0(PcRaceContext& race) {
    call(race, 0x401030, {0});
    call(race, 0x427630, {});
    call(race, 0x4401D0, {0x17F});
    call(race, 0x4401D0, {0x181});
    call(race, 0x440330, {8, 24});
}

void mode12_control_48b120(PcRaceContext& race) { request_mode(race, 11); }

void mode12_exit_48b2a0(PcRaceContext& race) {
    call(race, 0x428600, {});
    call(race, 0x44FD00, {});
    call(race, 0x42EBF0, {});
    call(race, 0x44FCC0, {0});
    call(race, 0x4489C0, {});
    call(race, 0x42DFD0, {});
    call(race, 0x429A10, {});
    call(race, 0x43F940, {1});
    reset_selection_bytes(race.memory);
    call(race, 0x455730, {});
}

// ---- The two resets ------------------------------------------------------------------

void camera_reset_487240(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    // The byte 0xFF means that no script is set. It must be read before the record is reset below,
    // which stores 0xFF here; a second reset in a row therefore skips the walk.
    const u32 script = m.u8(kOverride + 20);
    if (script != 0xFF) {
        // The walk ends only at the script's end record, as the game's does.
        for (u32 record = m.u32(kScripts + 4 * script); m.u32(record) != kScriptEnd; record += kScriptRecordBytes)
            m.put32(record + 40, 0);
    }
    m.putf(m.u32(kCarPointer) + 732, 0.0f);
    m.put32(kOverride + 24, 0);
    m.put32(kOverride + 32, 0x7F7FFFFF);
    m.put16(kOverride + 4, 0x7FFF);
    m.put8(kOverride + 20, 0xFF);
    m.put32(kOverride + 8, 0);
    m.put32(kOverride + 44, 0);
    m.put32(kOverride + 36, 2);
    m.put16(kOverride + 28, 0);
    m.put32(kOverride + 16, 1);
    m.put32(kOverride + 0, 1);
    m.put16(kOverride + 12, 0);
}

void arcade_reset_4b6f80(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    m.put8(0x842850, 0);
    m.put8(0x842874, 0);
    m.put8(0x84286C, 0);
    m.put8(0x842851, 3);
    m.put8(0x842828, 0);
}

}  // namespace velora::platform
