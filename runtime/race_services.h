// What the frontend's glue uses of the race core, the race manager and the
// race end. The race folder, which sits beside the frontend and includes
// it, fills these in.
#pragma once

#include <cstdint>

#include "bridge/bytes.h"
#include "runtime/race_records.h"

namespace velora::platform {

struct NativeRuntimeContext;

// The race manager's race-over word: 0 while racing, 1 to 5 when over.
std::uint32_t race_over_state_450240(const NativeRaceManager& manager);

// Runs a race manager routine (0x450230 with one argument, 0x4505D0 with
// none); non-zero when served, with the answer in `out`.
unsigned native_race_manager_call(NativeRuntimeContext& context, std::uint32_t routine, const std::uint32_t* args,
                                  unsigned long count, std::uint32_t& out, bool flag);

// The race end's state as the frontend reads it: 11,200 bytes, empty until
// the race end keeps one; and its word for a game routine (0x4EDCE0).
driving::Bytes native_race_end_view(NativeRuntimeContext& context);
std::uint32_t native_race_end_word(NativeRuntimeContext& context, std::uint32_t routine);
void native_race_end_set_word(NativeRuntimeContext& context, std::uint32_t routine, std::uint32_t value);
// The race end's copy of the byte at guest `address` of the LAN records
// block 0x84A1D8..0x84A9CF; false when it keeps no copy of that byte.
bool native_race_end_guest_byte(NativeRuntimeContext& context, std::uint32_t address, std::uint8_t& out);

}  // namespace velora::platform
