/*
 * Stops a race through fixed series of calls to the game's routines, keyed by event slot and model
 * numbers. Suspending and closing are separate: the LAN end modes suspend slot runs, while the two
 * race-close routines close slots and go on to release the course data. Both of those share the
 * same slot list and the same area and part releases, and differ in the checks they make first and
 * in the models and attract data they release. The race variant and the player's car work decide
 * which optional slots and sounds are included.
 */
#include "race_end/race_close.h"

#include "race/race_end.h"
#include "race_end/race_end_local.h"
#include "race_end/race_end_routines.h"
#include "race_end/race_end_runner.h"

namespace velora::platform {
namespace {

using u32 = std::uint32_t;

using race_end_local::kVariant;
using race_end_local::kCarPointer;

// These take a first slot and a count, not a last slot: 362 and 21 cover 362 to 382.
void suspend(PcRaceContext& race, u32 first, u32 count) { call(race, 0x440A10, {first, count}); }
void resume(PcRaceContext& race, u32 first, u32 count) { call(race, 0x440A30, {first, count}); }
void close_run(PcRaceContext& race, u32 first, u32 count) { call(race, 0x440330, {first, count}); }
void close_one(PcRaceContext& race, u32 slot) { call(race, 0x4401D0, {slot}); }

// The race runs, then the race singles.
void close_race_slots(PcRaceContext& race) {
    close_run(race, 8, 24);
    close_run(race, 362, 21);
    for (u32 slot : {394u, 359u, 385u, 390u, 391u, 397u, 388u, 383u, 387u, 6u}) close_one(race, slot);
}

void release_area(PcRaceContext& race) {
    for (u32 i = 0; i < 4; ++i) call(race, 0x43DE50, {i});
}
void release_parts(PcRaceContext& race) {
    for (u32 i = 0; i < 3; ++i) call(race, 0x4F11B0, {i});
    for (u32 i = 0; i < 3; ++i) call(race, 0x4F0600, {i});
    call(race, 0x46FC30, {0});
    call(race, 0x46FC30, {1});
}

}  // namespace

void suspend_race(PcRaceContext& race, u32 car) {
    // With the two singles between them, the runs cover slots 8 to 307 without a gap, plus 390 and
    // 391.
    suspend(race, 8, 24);
    suspend(race, 390, 1);
    suspend(race, 391, 1);
    suspend(race, 32, 250);
    suspend(race, 282, 26);
    // The car work's 32-bit flags word: its top bit marks the LAN run.
    if (race.memory.i32(car + 4) < 0) suspend(race, 362, 21);
}

void adv_release_45af40(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    if (m.u32(0x7F1964) != 0) {
        // The routine gets the address of the handle word, not its value. The word at 0x7F1958 is
        // reset only in this case, the three below on every call.
        call(race, 0x440CD0, {0x7F1964});
        m.put32(0x7F1958, 0);
    }
    m.put32(0x7F195C, 0);
    m.put32(0x7F1960, 2);
    m.put32(0x7F196C, 15);
}

void lan_end_suspend(PcRaceContext& race) {
    const u32 car = race.memory.u32(kCarPointer);
    const u32 screen = call(race, 0x4035F0, {});
    call(race, 0x443EA0, {}, screen);
    call(race, 0x427630, {});
    call(race, 0x43F900, {660});
    suspend_race(race, car);
    call(race, 0x45AEF0, {});
}

void race_events_close_49ad00(PcRaceContext& race) {
    close_run(race, 8, 24);
    close_run(race, 362, 21);
    // Lists the slots of all variants, so it needs no look at the current one, unlike
    // race_close_49a4f0, which picks a single slot.
    for (u32 slot : {394u, 1u, 359u, 385u, 390u, 391u, 397u, 388u, 389u, 383u, 387u, 401u, 400u, 402u, 403u, 404u})
        close_one(race, slot);
}

void release_course(PcRaceContext& race) {
    call(race, 0x4489C0, {});
    call(race, 0x44C3D0, {});
    call(race, 0x44A1A0, {});
    release_area(race);
    release_parts(race);
    call(race, 0x4F2210, {});
}

void race_close_49a4f0(PcRaceContext& race) {
    // Does nothing unless 0x43F8E0 answers 25.
    if (call(race, 0x43F8E0, {}) != 25) return;
    close_race_slots(race);
    const u32 k = race.memory.u32(kVariant);
    u32 slot = 0;
    // Masking out bit 1 matches variants 4 and 6 together. They are tested first, so 0x55A930 is
    // not asked for them; slot 0 means there is no extra slot to close.
    if ((k & ~2u) == 4)
        slot = 401;
    else if (call(race, 0x55A930, {}, 0x7F9460) != 0)
        slot = 400;
    else if (k == 7)
        slot = 403;
    else if (k == 8)
        slot = 404;
    else if (k == 9)
        slot = 402;
    if (slot != 0) close_one(race, slot);
    resume(race, 386, 1);
    release_course(race);
}

void race_close_49cdf0(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    // Checked before anything is closed, so a nonzero word stops the routine with the race still
    // untouched.
    if (m.u32(m.u32(0x8369B4) + 8) != 0) throw PcRaceEndUndefined{0x49CDFC};
    resume(race, 386, 1);
    call(race, 0x428600, {});
    call(race, 0x42DFB0, {60});
    call(race, 0x4299C0, {60});
    close_race_slots(race);
    model_release_499bb0(race);
    for (u32 n : {14u, 191u, 196u, 202u, 190u, 491u, 492u, 198u, 199u, 203u, 197u}) call(race, 0x448990, {n});
    // True for the values 1 and 3, which release 195; any other value releases 299.
    call(race, 0x448990, {(m.u32(0x78024C) & ~2u) == 1 ? 195u : 299u});
    call(race, 0x448990, {103});
    // These numbers are asked from the game at this moment, while the area and parts are still
    // held.
    for (u32 index : {12u, 13u}) call(race, 0x448990, {call(race, 0x44DBB0, {index})});
    call(race, 0x448990, {call(race, 0x44C500, {})});
    call(race, 0x448990, {call(race, 0x44C510, {})});
    release_area(race);
    call(race, 0x44C3D0, {});
    release_parts(race);
    call(race, 0x4276B0, {});
    adv_release_45af40(race);
}

void model_release_499bb0(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    for (u32 i = 0; i < 44; ++i) {
        if (m.u8(0x8367C0 + i) == 0) continue;
        // The game's pairs always hold the slot; without one the scan ends
        // at the table's end and nothing is released.
        for (u32 k = 0; k < 31; ++k) {
            // The table holds pairs of a slot and a model number; the first pair with the flag's
            // index is used.
            if (m.u32(0x5C2258 + 8 * k) == i) {
                call(race, 0x448990, {m.u32(0x5C2258 + 8 * k + 4)});
                break;
            }
        }
        // Clearing the flag makes a second call skip this model.
        m.put8(0x8367C0 + i, 0);
    }
}

void sounds_49a130(PcRaceContext& race) {
    const u32 v = race.memory.u32(kVariant);
    // Variants 4 to 6 have three more slots to free. The slot number goes in the second byte, so
    // slot 8 is passed as 2048.
    if (v == 4 || v == 5 || v == 6)
        for (u32 slot : {8u, 7u, 6u}) call(race, 0x4278C0, {slot * 256});
    for (u32 slot : {3u, 4u, 1u, 0u}) call(race, 0x4278C0, {slot * 256});
}

}  // namespace velora::platform
