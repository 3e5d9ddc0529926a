// The differences the traffic family keeps between the router's rows for a
// LAN car's parameter column 0x5051D0 and construction 0x4A5830 and the
// network-car set's translations: each a predicate over the laid state, or
// over the guest bytes the translation left, with its reason, read by the
// twin table (tests/traffic/lan_car_twins_test.cpp) and by the traffic
// differential target, so that both pass exactly the inputs named here.
#pragma once

#include <cstdint>
#include <cstring>

#include "bridge/checked_convert.h"
#include "bridge/pc_race_memory.h"
#include "bridge/x87.h"

namespace velora::test_support::traffic_car_rulings {

// A creation queue whose filled count is above its sixteen entries, the
// next index within them and below the count: the router refuses the
// queue (its count says more entries than it holds), where the game's
// routine builds the car from the entry at the index, a true one, which
// its translation keeps. Kept: only the queue's reset and its append,
// which stops at sixteen, write the count, so no race leaves it above;
// the entry built is the same either way. Holds for a count above 16 with
// an index below 16 and the count; the native row refuses there.
inline bool queue_count_past_its_entries(std::uint8_t next, std::uint8_t filled) {
    return filled > 16 && next < 16;
}

// The column the car's parameter word names, once the translation wrote it
// (0x5E3140 + 4 x column).
inline std::uint32_t column_of(const platform::PcRaceMemory& m, std::uint32_t car) {
    return (m.u32(car + 692) - 0x5E3140u) / 4;
}

// A column table entry past the parameter table's 19 columns: the router's
// rows refuse (the driving data pack's view holds 19), where the game's
// routine names a window into the next rows of the table and builds the
// car from it, which its translation keeps on guest memory. Kept: the
// installed pack's tables name columns 0 to 18 only, and the router builds
// no car from a window that is no column. Holds for a model kind of the
// tables (29 or below) when the column the translation wrote is above 18;
// the native rows refuse there.
inline bool column_past_the_table(const platform::PcRaceMemory& m, std::uint32_t car, std::uint32_t model) {
    return (model & 0xFF) <= 29 && m.u32(car + 692) >= 0x5E3140u && column_of(m, car) > 18;
}

// A creation queue whose fault word is set: an earlier step of the router's
// queue (an append past sixteen entries, a refused construction) latched
// it, and every later step refuses, so that the race reports the routine
// that failed first; the game's queue keeps no such word and its routine
// builds the car. Kept: the latch is the native queue's own record of a
// failure, and no step after one builds from a queue it refused. Holds when
// the word is not 0; the native row refuses there and writes nothing.
inline bool queue_fault_latched(std::uint32_t fault) { return fault != 0; }

// The construction of a car whose idle engine speed (parameter row 74)
// gives an engine speed in revolutions per minute outside a 32-bit integer
// (or none, a NaN or infinity): the router refuses, where the game's
// routine truncates it through the runtime's 64-bit conversion and stores
// its low word, which the translation keeps. Kept: the installed pack's
// idle speeds are a few hundred radians a second, and the router builds no
// car with a word that is no engine speed. Holds when the x87 single
// product of the speed and 9.549296379089355 is not a finite value within
// the 32-bit range; the native row refuses there.
inline bool engine_speed_outside_int32(float idle) {
    const float rpm = (driving::X87(idle) * driving::X87(9.549296379089355f)).stored();
    return !driving::truncate_checked(rpm).has_value();
}

}  // namespace velora::test_support::traffic_car_rulings
