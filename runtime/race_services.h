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

// The race end's records-book addressing (the records book is 16-byte
// records from guest 0x84DF40): the guest address of one record. They
// touch no memory.
// x86 0x4F3810: kinds 2 and 3 from 0x84FE80 at index b + 10 kind - 20,
// other kinds from 0x84DF40 at index b + 10 a + 50 kind.
std::uint32_t sp_record_4f3810(std::int32_t kind, std::int32_t a, std::int32_t b);
// x86 0x4F3870: with n = b + 4 kind + 2 a, kinds 2 and 3 from 0x84FFC0 at
// index d + 10 (n - 8), other kinds from 0x84E580 at index d + 10 (5 n + c).
std::uint32_t sp_record_4f3870(std::int32_t kind, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d);
// x86 0x4F3910: 0x8504C0 + 16 (50 a + 10 b + c).
std::uint32_t sp_record_4f3910(std::int32_t a, std::int32_t b, std::int32_t c);

}  // namespace velora::platform
