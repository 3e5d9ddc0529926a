// The network translation set: its tables, its second list and the owner
// call's list of the frontend routines that network code calls
// (`FrontendCalls`).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <vector>

#include "bridge/translated_bridge.h"
#include "bridge/translation_list.h"
#include "bridge/vlrx86_cpu.h"
#include "translated/network/network_list.h"

namespace vlrx86::tr_network {

// The set as a kit parameter: its list's routines, known at compile time, so
// calls within the set are direct calls.
struct Set {
    static const velora::platform::TranslatedFunction* table();
    template <u32 A>
    static constexpr Routine routine = nullptr;
    template <u32 A>
    static constexpr int removes = -1;
};

// The routines, one per game routine, named after its x86 address.
VLR_NETWORK_ROUTINES(VLR_LIST_DECLARE)
VLR_NETWORK_ROUTINES(VLR_LIST_KNOW)
VLR_NETWORK_ALIASES(VLR_ALIAS_DECLARE)

}  // namespace vlrx86::tr_network

namespace velora::platform {

// Ascending, ended by a null routine.
extern const TranslatedFunction network_functions[];
// Ascending, ended by length 0.
extern const TranslatedCodeData network_code_data[];
// The argument bytes, registers and answers of the set's routines, of its
// second list's callees and of the owner call's list (ended by address 0):
// the set's pops table.
const TranslatedPops* network_pops_table();
// The set's pops table with a rig's own slots beside it (addresses the set
// does not hold), in address order and ended by address 0.
std::vector<TranslatedPops> network_pops_with(std::initializer_list<TranslatedPops> slots);
// The list's lines and the second list's lines, as data.
std::span<const vlrx86::kit::ListLine> network_list();
std::span<const TranslatedPops> network_native_pops();
// The image-bound aliases' lines.
std::span<const TranslatedAlias> network_aliases();
// Whether the set holds a routine at that address.
bool network_translated(std::uint32_t x86);

// The owner call's list: {address, bytes removed}, ascending, ended by
// address 0.
extern const TranslatedPops FrontendCalls[];
inline constexpr std::size_t kFrontendCallCount = 59;

// True when `address` is a line of FrontendCalls.
bool network_frontend_call(std::uint32_t address);

}  // namespace velora::platform
