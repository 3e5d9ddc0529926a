// The network-car translation set: the routines that run the cars of LAN
// opponents, its pops table and the code-data lines they read.
#pragma once

#include <span>

#include "bridge/translated_bridge.h"
#include "bridge/translation_list.h"
#include "bridge/vlrx86_cpu.h"
#include "translated/network_cars/network_cars_list.h"

namespace vlrx86::tr_network_cars {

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
VLR_NETWORK_CARS_ROUTINES(VLR_LIST_DECLARE)
VLR_NETWORK_CARS_ROUTINES(VLR_LIST_KNOW)

}  // namespace vlrx86::tr_network_cars

namespace velora::platform {

// Ascending, ended by a null routine.
extern const TranslatedFunction network_cars_functions[];
// The set reads the 256 bytes at 0x4F76D0 of the image as data; ended by
// length 0.
extern const TranslatedCodeData network_cars_code_data[];
// The bytes the set's routines remove (ended by address 0): the set's pops
// table, which every module of the set carries.
const TranslatedPops* network_cars_pops_table();
// The list's lines, as data.
std::span<const vlrx86::kit::ListLine> network_cars_list();
// Whether the set holds a routine at that address: one lookup in the
// registered table, for every entry of the set.
bool network_cars_translated(std::uint32_t x86);
// The module every entry runs the set with: the set's tables, the matrix
// stack of the call and the game's random-number word.
TranslatedModule network_cars_module(driving::PcMatrixStack* matrices, std::uint32_t* rand_seed);

}  // namespace velora::platform
