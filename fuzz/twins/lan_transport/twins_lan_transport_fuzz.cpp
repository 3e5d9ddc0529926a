// The LAN transport and peer record rows against the network set's translations. Each
// input picks a case of the listed routines (a twin table's, or one laid
// by the routine's shape, or a table's case of several calls, made in
// turn) and perturbs the state it lays: the records its
// arguments point at, the globals and the session it reads, its argument
// words. The native row and the translation run over two copies of that
// state; a difference in the answer the caller reads, the guest bytes
// written, a refusal against an answer or the calls out that both make is
// printed and traps, unless a ruling (support/lan_twin_rulings.h) names it.
#include <cstddef>
#include <cstdint>

#include "fuzz/twins/shared/twins_fuzz_one.h"
#include "fuzz/twins/shared/twins_fresh_fill.h"

namespace {

constexpr std::uint32_t kTwinPairsReached[] = {
    0x453C10, 0x453C40, 0x453F80, 0x48F8E0, 0x48F900, 0x48FFD0, 0x490020, 0x490030,
    0x490530, 0x490690, 0x4917A0, 0x4917D0, 0x491800, 0x491840, 0x491860, 0x491890,
    0x4918A0, 0x491900, 0x491940, 0x491990, 0x491A90, 0x491B60, 0x491C50, 0x491E60,
    0x4F4790, 0x4F4B80, 0x4F4D80, 0x4F4ED0, 0x4F51E0, 0x4F5910, 0x4F5970, 0x4F59F0,
    0x4F6020, 0x5152B0, 0x515300, 0x5153E0, 0x515410, 0x515440, 0x5155A0, 0x515660,
    0x5156A0, 0x515700, 0x515780, 0x5157B0, 0x515800, 0x515B60, 0x515C30, 0x516460,
    0x516500, 0x516AC0, 0x516B10, 0x516C10, 0x516CF0,
    0x5163C0, 0x5165F0,
    0x515350, 0x516850, 0x516A10,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velora::fuzz::twins_fresh_fill();
    return velora::fuzz::twin_family_fuzz("lan_transport", kTwinPairsReached, data, size,
                                          velora::fuzz::transport_family_steps);
}
