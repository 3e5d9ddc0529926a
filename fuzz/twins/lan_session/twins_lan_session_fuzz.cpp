// The LAN session and lobby rows against the network set's translations. Each
// input picks a case of the listed routines (a twin table's, or one laid
// by the routine's shape) and perturbs the state it lays: the records its
// arguments point at, the globals and the session it reads, its argument
// words. The native row and the translation run over two copies of that
// state; a difference in the answer the caller reads, the guest bytes
// written, a refusal against an answer or the calls out that both make is
// printed and traps, unless a ruling (support/lan_twin_rulings.h) names it.
// It runs over the race rig's fonts and text table: the session's error
// notices look their texts up and copy them into the message box, so that
// without a table both twins refuse at the lookup and nothing after it (the
// text a code and its flag pick) is compared.
#include <cstddef>
#include <cstdint>

#include "fuzz/twins/shared/twins_fuzz_one.h"
#include "support/lan_race_twin_rig.h"
#include "fuzz/twins/shared/twins_fresh_fill.h"

namespace {

constexpr std::uint32_t kTwinPairsReached[] = {
    0x430630, 0x430690, 0x4306A0, 0x4306D0, 0x430700, 0x430740, 0x430770, 0x4307B0,
    0x430B00, 0x430B40, 0x430EE0, 0x431380, 0x431B10, 0x431BA0, 0x432C60, 0x433270,
    0x434C60, 0x434E00, 0x434EB0, 0x4355F0, 0x435AE0, 0x435EF0, 0x453CA0, 0x453E70,
    0x454100, 0x454140, 0x454180, 0x454490, 0x4544F0, 0x4545D0, 0x4549F0, 0x454A90,
    0x454B00, 0x454BB0, 0x454C60, 0x459210, 0x45AC10, 0x48F910, 0x48F930, 0x48F940,
    0x48F950, 0x48FEA0, 0x48FF00, 0x490670, 0x490810, 0x490940, 0x490F50, 0x491090,
    0x491280, 0x491370, 0x491CC0, 0x491CD0, 0x492690, 0x4940D0, 0x494370, 0x494410,
    0x4946E0, 0x494730, 0x495930, 0x4BFA70, 0x4F1F00, 0x4F4BD0, 0x4F5380, 0x4F5390,
    0x516D10, 0x51C000,
    0x4904E0,
    0x4944A0, 0x516DC0, 0x51BF10,
    0x4305B0, 0x435FF0, 0x45ACB0, 0x48F960, 0x490FD0,
    0x48FC70, 0x48FD90, 0x48FDF0, 0x494270, 0x49E4D0, 0x4F52E0,
    0x4F1260,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velora::fuzz::twins_fresh_fill();
    return velora::fuzz::twin_family_fuzz<velora::test_support::LanRaceTwinRig>("lan_session", kTwinPairsReached, data,
                                                                                size, velora::fuzz::session_family_steps);
}
