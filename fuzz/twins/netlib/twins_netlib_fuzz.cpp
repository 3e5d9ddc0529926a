// The network library rows with native bodies against the network set's translations. Each
// input picks a case of the listed routines (a twin table's, or one laid
// by the routine's shape) and perturbs the state it lays: the records its
// arguments point at, the globals and the session it reads, its argument
// words. The native row and the translation run over two copies of that
// state; a difference in the answer the caller reads, the guest bytes
// written, a refusal against an answer or the calls out that both make is
// printed and traps, unless a ruling (support/lan_twin_rulings.h) names it.
// Its cases of several calls (fuzz/twins/shared/twins_cases.h) lay the library's
// singletons and a channel tree as first uses and messages leave them.
#include <cstddef>
#include <cstdint>

#include "fuzz/twins/shared/twins_fuzz_one.h"
#include "fuzz/twins/shared/twins_fresh_fill.h"

namespace {

constexpr std::uint32_t kTwinPairsReached[] = {
    0x438C60, 0x48C360, 0x523170, 0x523180, 0x523190, 0x5231A0, 0x5231B0, 0x5231C0,
    0x523200, 0x523CF0, 0x523D00, 0x523D50, 0x523DF0, 0x523E40, 0x523F40, 0x523FB0,
    0x524CF0, 0x524E00, 0x524EC0, 0x525340, 0x5253D0, 0x5254A0, 0x5254E0, 0x525670,
    0x525F80, 0x534080, 0x534A20, 0x535EF0, 0x564C90, 0x56EE70, 0x523D60, 0x5255A0, 0x525860, 0x533510,
    0x45AAA0, 0x52FD20, 0x531C10, 0x523E80, 0x534090, 0x567C10, 0x45AAE0, 0x45AB50,
    0x531060,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velora::fuzz::twins_fresh_fill();
    return velora::fuzz::twin_family_fuzz("netlib", kTwinPairsReached, data, size, velora::fuzz::netlib_family_steps);
}
