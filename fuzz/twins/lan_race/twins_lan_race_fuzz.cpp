// The LAN race entry and race state rows against the network set's translations. Each
// input picks a case of the listed routines (a twin table's, or one laid
// by the routine's shape) and perturbs the state it lays: the records its
// arguments point at, the globals and the session it reads, its argument
// words. The native row and the translation run over two copies of that
// state; a difference in the answer the caller reads, the guest bytes
// written, a refusal against an answer or the calls out that both make is
// printed and traps, unless a ruling (support/lan_twin_rulings.h) names it.
// Its case of several calls is the race through its start, the countdown's
// step to the racing steps that send the peer the own race state.
#include <cstddef>
#include <cstdint>

#include "fuzz/twins/shared/twins_fuzz_one.h"
#include "support/lan_race_twin_rig.h"
#include "translated/network/lan_race_entry_cases.h"
#include "fuzz/twins/shared/twins_fresh_fill.h"

namespace {

constexpr std::uint32_t kTwinPairsReached[] = {
    0x459AA0, 0x459BB0, 0x459D10, 0x45A0C0, 0x4E81D0, 0x4E9FD0, 0x4F4680, 0x4F4700,
    0x4F4740, 0x4F4950, 0x4F4B90, 0x4F4CD0, 0x4F5360, 0x4F53A0, 0x4F53B0, 0x4F53D0,
    0x4F5A60, 0x515EC0, 0x515EE0, 0x515EF0, 0x515F70, 0x5162F0, 0x5207F0, 0x520840,
    0x456870, 0x45A2B0, 0x459F60, 0x4F55D0, 0x516550,
    0x455C30, 0x455D30, 0x455D40, 0x455EF0, 0x456560, 0x4566C0, 0x4567D0, 0x456AE0,
    0x456B40, 0x456C30, 0x456CB0, 0x456CE0, 0x457210, 0x457410, 0x4575B0, 0x457600,
    0x457790, 0x4578D0, 0x458650, 0x4586A0, 0x4F5F00,
    0x4E8230, 0x4F5270, 0x516440,
    0x4F6020,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velora::fuzz::twins_fresh_fill();
    return velora::fuzz::twin_family_fuzz<velora::test_support::LanRaceTwinRig>("lan_race", kTwinPairsReached, data, size,
                                                                                &velora::fuzz::lan_race_family_steps,
                                                                                &velora::fuzz::lan_race_appended_cases);
}
