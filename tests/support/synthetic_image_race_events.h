// The rows of the game's event tables that a race's own tasks run from, as
// every default synthetic image holds them: the routine records the race
// start arms for the race manager, the sky and the scene effects, those the
// race mode arms for race variants 8 and 9, and the
// initial descriptors whose argument word is the fixed work of a slot (the
// 24 car works and the scene-effects work). Each record's routine words are
// the addresses the answering module claims.
#pragma once

#include <cstdint>
#include <span>

namespace velora::test_support {

struct RaceRoutineRecord {
    std::uint32_t record;  // index into the 128 routine records
    std::uint32_t slot;    // the event slot the race start arms with it
    const char* task;
    std::uint32_t init, control, display, shadow, destructor;
};

// The records placed, in the order their slots are armed (the race start's,
// the race mode's, then the result screen's).
std::span<const RaceRoutineRecord> synthetic_race_routine_records();

struct FixedEventWork {
    std::uint32_t slot;
    std::uint32_t work;  // initial descriptor word 1
};

// The slots whose argument word the default image gives.
std::span<const FixedEventWork> synthetic_fixed_event_works();

struct EventDisplayMask {
    std::uint32_t slot;
    std::uint32_t mask;  // initial descriptor word 5: bit p draws in pass p
};

// The slots whose display mask the default image gives.
std::span<const EventDisplayMask> synthetic_event_display_masks();

}  // namespace velora::test_support
