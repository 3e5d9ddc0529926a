// The modes between the end of the driving and the menus: time over (20),
// the two LAN ends (21, 22), the countdown (23), the result screen (25),
// mode 31, the game over (27), the return to the menus (28), the exit (29)
// and the continue screen (35), with the shared animation and the result
// screen's input.
#include "bridge/x87.h"
#include "race/race_end.h"
#include "race_end/end_modes.h"
#include "race_end/race_close.h"
#include "race_end/race_end_local.h"
#include "race_end/race_end_routines.h"
#include "race_end/race_end_runner.h"
#include "race_end/race_statistics.h"

namespace velora::platform {
namespace {

using race_end_local::byte_of;
using race_end_local::request_mode;

using u32 = std::uint32_t;
using i32 = std::int32_t;

using race_end_local::kVariant;
using race_end_local::kSelection;
using race_end_local::kCarPointer;
constexpr u32 kLanWins = 0x7C24E4;
constexpr u32 kProfileFrames = 0x7C24EC;
using race_end_local::kProfileFlags;
using race_end_local::kRaceOpen;
constexpr u32 kLanTally = 0x836CE1;
// Each step word is zeroed by its mode's init, so every visit starts at step 0.
constexpr u32 kStep25 = 0x836D08;
constexpr u32 kStep31 = 0x836D0C;
constexpr u32 kStep28 = 0x836D10;
constexpr u32 kStep35 = 0x836D28;
constexpr u32 kRank = 0x8367AC;
constexpr u32 kResultDone = 0x8420FC;
// Handles of the two shared animations; a negative value marks an empty slot.
constexpr u32 kAnimOne = 0x687774;
constexpr u32 kAnimTwo = 0x687778;
constexpr u32 kAnimKind = 0x842888;
constexpr u32 kPictureOne = 0x67F63C;
constexpr u32 kPictureTwo = 0x67F640;
constexpr u32 kGameOverSound = 0x67EE3C;
using race_end_local::kBusy;
constexpr u32 kMenuTarget = 0x65994C;
using race_end_local::kNone;

bool timer_out(PcRaceContext& race) { return call(race, 0x43FA90, {}) != 0; }
void exit_check(PcRaceContext& race) {
    if (call(race, 0x43F980, {}) != 0) call(race, 0x43F990, {29});
}
// Sets bit 1 alone and leaves the other change flags as they are.
void set_profile_changed(PcRaceMemory& m) { m.put8(kProfileFlags, static_cast<std::uint8_t>(m.u8(kProfileFlags) | 2)); }
// The signed word at +1304 of the current screen object.
i32 screen_word(PcRaceContext& race) { return race.memory.i32(call(race, 0x4035F0, {}) + 1304); }

// Counted once per visit of mode 21: a win of this machine's entry in a
// race of two or more.
void lan_tally(PcRaceContext& race) {
    const u32 own = byte_of(call(race, 0x455AD0, {}));
    // A nonzero answer for this machine's entry leaves the tally alone, and so does a race with
    // 0x456E10 at 1 or less.
    if (byte_of(call(race, 0x45A0B0, {own})) != 0) return;
    if (static_cast<i32>(call(race, 0x456E10, {})) > 1) {
        PcRaceMemory& m = race.memory;
        // The win count is a single-precision float in guest memory, so it has to be read and
        // written as one and not as an integer.
        m.putf(kLanWins, (driving::X87(m.f32(kLanWins)) + driving::X87(1.0f)).stored());
    }
}

// The result screen's next mode: the name entry when the race earned one.
void result_next(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    const u32 v = m.u32(kVariant);
    // There is no return here: variants 3 and 4 request 27 and then make a second request below,
    // which is 26 when 0x450240 answers 1 and 27 again otherwise.
    if (v == 3 || v == 4) request_mode(race, 27);
    if (call(race, 0x450240, {}) == 1)
        request_mode(race, 26);
    else if (v == 0 && m.u32(kRank) != 0)
        request_mode(race, 26);
    else
        request_mode(race, 27);
}

}  // namespace

// Clearing the race-open byte matters later: mode35_exit_49dae0 closes the race only while that
// byte is set. The car pointer is read before any call, so suspend_race gets the car that was
// current on entry.
void race_end_stop_race(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    const u32 car = m.u32(kCarPointer);
    m.put8(kRaceOpen, 0);
    call(race, 0x427630, {});
    call(race, 0x428600, {});
    suspend_race(race, car);
    adv_release_45af40(race);
}

namespace {

// What modes 28 and 30 release of the race before the next one.
void release_race(PcRaceContext& race) {
    // The course is released between the two groups of calls, and the whole list runs within one
    // step of mode 28, before that mode requests its successor.
    for (u32 routine : {0x44FD00u, 0x42EBF0u, 0x4489F0u}) call(race, routine, {});
    release_course(race);
    for (u32 routine : {0x42DFD0u, 0x429A10u, 0x47ED40u, 0x465FA0u}) call(race, routine, {});
    adv_release_45af40(race);
    call(race, 0x451A00, {});
    call(race, 0x4276B0, {});
}

}  // namespace

// ---- The shared animation and the result input ------------------------------------------

void common_anim_4b72f0(PcRaceContext& race, u32 kind) {
    PcRaceMemory& m = race.memory;
    // The first animation is created once and kept whatever the kind. The second depends on the
    // kind: the same kind again changes nothing, 1 to 2 releases and recreates it, and 1 to 0
    // releases it and leaves the slot empty.
    if (m.i32(kAnimOne) < 0) m.put32(kAnimOne, call(race, 0x428320, {0x330001, 1, 0}));
    if (m.i32(kAnimTwo) >= 0) {
        if (kind == m.u32(kAnimKind)) return;
        // Must come before the slot is overwritten, as the handle is kept nowhere else here.
        call(race, 0x4285A0, {m.u32(kAnimTwo)});
        m.put32(kAnimTwo, kNone);
    }
    if (kind == 1 || kind == 2) m.put32(kAnimTwo, call(race, 0x428320, {0x330000, 1, 0}));
    m.put32(kAnimKind, kind);
}

// Emptying both slots makes the next common_anim_4b72f0 create its animations anew. kAnimKind
// keeps its old value, which that routine compares only while the second slot is filled.
void common_anim_release_4b7630(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    call(race, 0x4285A0, {m.u32(kAnimOne)});
    m.put32(kAnimOne, kNone);
    call(race, 0x4285A0, {m.u32(kAnimTwo)});
    m.put32(kAnimTwo, kNone);
}

// While the screen word is above 0 the answer is 0 and neither input is asked for. At 0 or below,
// input 1 or input 4 gives 1. The word is read again after the first query, so a change made
// during that call counts.
u32 result_input_4bfb20(PcRaceContext& race) {
    const u32 object = call(race, 0x4035F0, {});
    PcRaceMemory& m = race.memory;
    if (m.i32(object + 1304) < 1 && call(race, 0x4536F0, {1}) != 0) return 1;
    if (m.i32(object + 1304) > 0) return 0;
    return call(race, 0x4536F0, {4}) != 0 ? 1 : 0;
}

// ---- Mode 20, time over ---------------------------------------------------------------

void mode20_init_49a1e0(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    const u32 v = m.u32(kVariant);
    const u32 car = m.u32(kCarPointer);
    m.put8(kRaceOpen, 0);
    call(race, 0x427630, {});
    call(race, 0x428600, {});
    const u32 kind = v & 0xFFFF;
    // Variants 2 and 5 pass 600, all others 240. Only the low 16 bits of the variant are compared
    // here, unlike the full word in the control.
    call(race, 0x43F900, {kind == 5 || kind == 2 ? 600u : 240u});
    suspend_race(race, car);
    adv_release_45af40(race);
}

// Nothing but the exit check happens until the timer is out. Then three queries are tried in order
// and the first nonzero answer selects mode 34; if all are zero, variant 5 goes straight to the
// game over and the rest to the result screen.
void mode20_control_49a280(PcRaceContext& race) {
    if (timer_out(race)) {
        u32 next = 0;
        if (byte_of(call(race, 0x4957F0, {})) != 0)
            next = 34;
        else if (call(race, 0x55A930, {}, 0x7F9460) != 0)
            next = 34;
        else if (byte_of(call(race, 0x43F860, {})) != 0)
            next = 34;
        else
            next = race.memory.u32(kVariant) == 5 ? 27 : 25;
        request_mode(race, next);
    }
    exit_check(race);
}

// Adds the answer of 0x4505D0 to the profile's total and marks the profile changed before
// race_close_49a4f0 runs. The old total is read ahead of the call, so the sum starts from its
// value on entry.
void mode20_exit_49d1e0(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    const u32 frames = m.u32(kProfileFrames);
    const u32 race_frames = call(race, 0x4505D0, {});
    set_profile_changed(m);
    m.put32(kProfileFrames, frames + race_frames);
    race_close_49a4f0(race);
    call(race, 0x428600, {});
}

// ---- Modes 21 and 22, the ends of a LAN race ------------------------------------------

void mode21_init_49a2e0(PcRaceContext& race) {
    lan_end_suspend(race);
    // Rearms the tally for this visit; without it a second LAN race would find the byte still set
    // and count no win.
    race.memory.put8(kLanTally, 0);
}

// The tally is taken as soon as 0x456D70 answers nonzero, and the byte then blocks a repeat. If
// that never happened, the timer's end takes it instead, so a race that ends by timeout is still
// counted.
void mode21_control_49d210(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    if (m.u8(kLanTally) == 0 && call(race, 0x456D70, {}) != 0) {
        lan_tally(race);
        m.put8(kLanTally, 1);
    }
    if (timer_out(race)) {
        if (m.u8(kLanTally) == 0) lan_tally(race);
        call(race, 0x428600, {});
        request_mode(race, 34);
    }
    // Bit 0 is ignored: an answer of 1 calls nothing, 2 or 3 does.
    if (m.u32(kVariant) == 4 && (call(race, 0x456D60, {}) & 0xFE) != 0) call(race, 0x457940, {});
}

void mode22_init_49a370(PcRaceContext& race) { lan_end_suspend(race); }

void mode22_control_49a400(PcRaceContext& race) {
    const u32 countdown = call(race, 0x456D40, {});
    // True only for a countdown below -660: -661 gives -1 and passes, -660 gives 0 and waits.
    // 0x456D70 is asked only after that, and both must hold before mode 34 is requested.
    if (static_cast<i32>(countdown + 660) < 0 && call(race, 0x456D70, {}) != 0) {
        call(race, 0x428600, {});
        request_mode(race, 34);
    }
    exit_check(race);
    if (race.memory.u32(kVariant) == 4) call(race, 0x457940, {});
}

// ---- Mode 23, the countdown -----------------------------------------------------------

void mode23_init_49a450(PcRaceContext& race) {
    call(race, 0x43F900, {600});
    call(race, 0x424AE0, {});
    call(race, 0x42E020, {0, 0, 120});
    call(race, 0x401000, {1, 28, 0});
}

void mode23_control_49a480(PcRaceContext& race) {
    // The inputs are polled only once 0x43F910 answers 420 or less, and the first that answers
    // ends the polling. A press requests no mode itself; it passes 60 to 0x43F920, and mode 25
    // still waits for timer_out below.
    if (static_cast<i32>(call(race, 0x43F910, {})) <= 420 &&
        (call(race, 0x4536F0, {192}) != 0 || call(race, 0x453780, {1}) != 0 || call(race, 0x453780, {2}) != 0))
        call(race, 0x43F920, {60});
    if (timer_out(race)) request_mode(race, 25);
    exit_check(race);
}

// ---- Mode 29, the exit ----------------------------------------------------------------

void mode29_control_49b130(PcRaceContext& race) { request_mode(race, 28); }

void mode29_exit_49b140(PcRaceContext& race) {
    call(race, 0x401030, {0});
    race_events_close_49ad00(race);
    call(race, 0x428600, {});
    call(race, 0x487240, {});
    call(race, 0x44FCC0, {0});
    call(race, 0x44FCE0, {0});
}

// ---- Mode 25, the result screen -------------------------------------------------------

void mode25_init_49a790(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    call(race, 0x43F900, {180});
    call(race, 0x42DEB0, {52, 9});
    call(race, 0x429920, {52, 9});
    m.put32(kStep25, 0);
    call(race, 0x401000, {0, 28, 1});
    const u32 v = m.u32(kVariant);
    const u32 s = m.u32(kSelection);
    // Only variant 0 asks for a rank. The zero keeps an earlier race's rank from reaching
    // result_next.
    m.put32(kRank, 0);
    if (v == 0) m.put32(kRank, call(race, 0x47EF30, {s}));
    common_anim_4b72f0(race, 1);
}

// The steps are separate tests on a local copy, not a switch, so one call can pass from step 0 to
// step 2 when everything is ready. Step 0 waits for both load queries, step 1 for kResultDone, and
// the timer is consulted only in step 2.
void mode25_control_49a800(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    u32 step = m.u32(kStep25);
    if (step == 0) {
        if (call(race, 0x42DF90, {}) == 0 || call(race, 0x4299A0, {}) == 0) {
            exit_check(race);
            return;
        }
        const u32 preset = call(race, 0x43F960, {});
        call(race, 0x440110, {392, preset == 2 || preset == 3 ? 80u : 21u});
        common_anim_release_4b7630(race);
        step = 1;
        m.put32(kStep25, step);
    }
    if (step == 1) {
        // Input can already leave the screen while kResultDone is zero. When it is set, the same
        // call goes on into step 2 and asks for the input again.
        if (result_input_4bfb20(race) == 1) result_next(race);
        if (m.u32(kResultDone) == 0) {
            exit_check(race);
            return;
        }
        step = 2;
        m.put32(kStep25, step);
    }
    if (step == 2) {
        if (timer_out(race))
            result_next(race);
        else if (result_input_4bfb20(race) == 1)
            result_next(race);
    }
    exit_check(race);
}

// The pictures are the pair loaded under id 52 by the init. Keeping them for the game over passes
// their release on to mode27_exit_49aed0, which frees the same id.
void mode25_exit_49a920(PcRaceContext& race) {
    call(race, 0x4401D0, {392});
    const u32 next = call(race, 0x43F8E0, {});
    // The name entry and the game over keep the result's pictures.
    if (next == 27 || next == 26) return;
    call(race, 0x42DFB0, {52});
    call(race, 0x4299C0, {52});
}

// ---- Mode 31 --------------------------------------------------------------------------

void mode31_init_49ab90(PcRaceContext& race) {
    call(race, 0x43F900, {0});
    call(race, 0x42DEB0, {61, 9});
    // Ids 18, 20 and 21 go to 0x42DEB0 alone, while 61, 54 and 55 go to 0x429920 as well.
    // mode31_exit_49ac80 repeats both sets, so an id added here needs its release there.
    for (u32 n : {18u, 20u, 21u}) call(race, 0x42DEB0, {n, 9});
    call(race, 0x429920, {61, 9});
    for (u32 n : {54u, 55u}) {
        call(race, 0x42DEB0, {n, 9});
        call(race, 0x429920, {n, 9});
    }
    race.memory.put32(kStep31, 0);
    common_anim_4b72f0(race, 1);
}

// Unlike mode 25, leaving step 0 ends the step's work for this call. Step 1 can still run into
// step 2 at once, because the local copy is updated with the word. The timer counts only from step
// 2, however long 0x4B0960 takes to answer.
void mode31_control_49ac00(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    u32 step = m.u32(kStep31);
    if (step == 0) {
        if (call(race, 0x42DF90, {}) != 0 && call(race, 0x4299A0, {}) != 0) {
            call(race, 0x440110, {395, 30});
            call(race, 0x440110, {383, 23});
            common_anim_release_4b7630(race);
            m.put32(kStep31, 1);
        }
    } else if (step == 1 || step == 2) {
        if (step == 1 && call(race, 0x4B0960, {}) != 0) {
            step = 2;
            m.put32(kStep31, step);
        }
        if (step == 2 && timer_out(race)) request_mode(race, 27);
    }
    exit_check(race);
}

void mode31_exit_49ac80(PcRaceContext& race) {
    call(race, 0x4401D0, {395});
    call(race, 0x427630, {});
    call(race, 0x4401D0, {383});
    for (u32 n : {61u, 18u, 20u, 21u, 54u, 55u}) call(race, 0x42DFB0, {n});
    for (u32 n : {61u, 54u, 55u}) call(race, 0x4299C0, {n});
}

// ---- Mode 27, the game over -----------------------------------------------------------

void mode27_init_49adc0(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    call(race, 0x43F900, {240});
    call(race, 0x42E020, {0, 0, 240});
    call(race, 0x455710, {});
    // The race is stopped here only when 0x43F860 gives a zero byte and 0x450240 answers 6 or 7.
    if (byte_of(call(race, 0x43F860, {})) == 0) {
        const u32 over = call(race, 0x450240, {});
        if (over == 6 || over == 7) race_end_stop_race(race);
    }
    const u32 v = m.u32(kVariant);
    if (v == 3 || v == 4) call(race, 0x4EDCE0, {16}, 0x659930);
    m.put32(kGameOverSound, 1);
}

void mode27_control_49aea0(PcRaceContext& race) {
    if (timer_out(race)) request_mode(race, 28);
    exit_check(race);
}

// Also the last part of mode 35's exit. The statistics are filed before the race events are
// closed, and id 52 is released for the pictures the result screen left loaded.
void mode27_exit_49aed0(PcRaceContext& race) {
    call(race, 0x401030, {0});
    call(race, 0x401030, {1});
    race_statistics_step(race);
    race_events_close_49ad00(race);
    call(race, 0x42DFB0, {52});
    call(race, 0x4299C0, {52});
}

// ---- Mode 28, the return to the menus -------------------------------------------------

void mode28_init_49b170(PcRaceContext& race) {
    race.memory.put32(kStep28, 0);
    call(race, 0x428600, {});
    call(race, 0x401030, {0});
}

// Runs at most one step per call, and none while the busy word is set. Step 0 closes the events
// and starts the waiting animation or calls 0x4999D0, step 1 releases the race, step 2 waits for
// variants 5 and 6 alone, and step 3 requests the next mode.
void mode28_control_49af90(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    // Held, without a limit, while the busy word stands.
    if (m.u32(kBusy) != 0) return;
    switch (m.u32(kStep28)) {
    case 0:
        race_events_close_49ad00(race);
        if (byte_of(call(race, 0x43F860, {})) != 0 || m.u32(kMenuTarget) != 0)
            call(race, 0x4999D0, {});
        else
            common_anim_4b72f0(race, 1);
        m.put32(kStep28, 1);
        break;
    case 1: {
        release_race(race);
        const u32 v = m.u32(kVariant);
        if (v == 5 || v == 6) {
            call(race, 0x496170, {});
            call(race, 0x4E85E0, {});
            m.put32(kStep28, 2);
        } else {
            m.put32(kStep28, 3);
        }
        break;
    }
    case 2:
        // Both answers are needed in the same call, and the second is asked for only after the
        // first is nonzero.
        if (byte_of(call(race, 0x496180, {})) != 0 && byte_of(call(race, 0x4E8620, {})) != 0) m.put32(kStep28, 3);
        break;
    case 3: {
        // With a nonzero byte from 0x43F860 the target is 36 or 32, depending on 0x499890.
        // Otherwise a set menu target gives 32 and a zero one gives 10.
        u32 target = 0;
        if (byte_of(call(race, 0x43F860, {})) != 0)
            target = call(race, 0x499890, {}) != 0 ? 36 : 32;
        else
            target = m.u32(kMenuTarget) != 0 ? 32 : 10;
        request_mode(race, target);
        call(race, 0x450230, {0});
        call(race, 0x455730, {});
        break;
    }
    default: break;
    }
}

// ---- Mode 35, the continue screen -----------------------------------------------------

void mode35_init_49b7e0(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    call(race, 0x43F900, {1});
    u32 id = 0x2B004A;
    if (byte_of(call(race, 0x4957F0, {})) != 0) {
        const i32 grade = static_cast<i32>(call(race, 0x496510, {}));
        // Grades 4, 5, 6 and anything above 7 select 0x2B0067; the rest, negatives included,
        // select 0x2B0066. The next line can still turn 0x2B0067 back: grade 5 keeps it only if
        // 0x495B20 answers 1 or 0x495B80 gives a nonzero byte.
        id = grade < 4 || grade == 7 ? 0x2B0066 : 0x2B0067;
        if (call(race, 0x495B20, {}) != 1 && byte_of(call(race, 0x495B80, {})) == 0) id = 0x2B0066;
    }
    m.put32(kPictureOne, call(race, 0x428320, {id, 1, 5}));
    m.put32(kStep35, 0);
}

// Step 0 waits until the first picture reports 4 and then creates the second. Step 1 takes input
// only when the second reports 4 too and the screen word is 0 or below.
void mode35_control_49d9c0(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    const bool flag = byte_of(call(race, 0x4957F0, {})) != 0;
    const bool next_open = flag && byte_of(call(race, 0x4959E0, {})) != 0;
    switch (m.u32(kStep35)) {
    case 0:
        if (call(race, 0x428880, {m.u32(kPictureOne)}) == 4) {
            const u32 id = next_open && byte_of(call(race, 0x4957F0, {})) != 0 ? 0x2B0069 : 0x2B0068;
            m.put32(kPictureTwo, call(race, 0x428320, {id, 1, 5}));
            m.put32(kStep35, 1);
        }
        break;
    case 1: {
        if (call(race, 0x428880, {m.u32(kPictureTwo)}) != 4 || screen_word(race) > 0) break;
        bool confirm = false;
        // With next_open there are two ways to continue: input 4 calls 0x495A60 first, input 16
        // goes on without it. Otherwise only input 4 confirms. Each way leads to mode 30.
        if (byte_of(call(race, 0x4957F0, {})) != 0 && next_open) {
            confirm = call(race, 0x4536F0, {4}) != 0;
            if (confirm)
                call(race, 0x495A60, {});
            else
                confirm = call(race, 0x4536F0, {16}) != 0;
        } else {
            confirm = call(race, 0x4536F0, {4}) != 0;
        }
        if (confirm) {
            call(race, 0x43F900, {0});
            request_mode(race, 30);
            call(race, 0x4249F0, {64});
        } else if (call(race, 0x4536F0, {8}) != 0) {
            call(race, 0x43F900, {0});
            request_mode(race, 28);
            call(race, 0x4249F0, {64});
        }
        break;
    }
    default: break;
    }
}

void mode35_exit_49dae0(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    call(race, 0x4285A0, {m.u32(kPictureOne)});
    call(race, 0x4285A0, {m.u32(kPictureTwo)});
    // A race still open is closed before mode27_exit_49aed0 files its statistics; the byte is then
    // cleared so that it counts as closed from here on.
    if (m.u8(kRaceOpen) != 0) {
        race_close_49cdf0(race);
        m.put8(kRaceOpen, 0);
    }
    mode27_exit_49aed0(race);
}

}  // namespace velora::platform
