// The network-car set's tables, made from its lists.
#include <array>

#include "translated/network_cars/network_cars_set.h"

namespace vlrx86::tr_network_cars {
// Turns the network-car lists into checked constant arrays and exported tables, merges the bytes
// removed by its routines and by its second list into one pops table, and registers both at
// start-up. An entry takes a module from here that carries these tables together with the caller's
// own matrix stack and random-number word.
const velora::platform::TranslatedFunction* Set::table() { return velora::platform::network_cars_functions; }
}  // namespace vlrx86::tr_network_cars

namespace velora::platform {

using namespace vlrx86::tr_network_cars;

namespace {

constexpr TranslatedCodeData kData[] = {VLR_NETWORK_CARS_CODE_DATA(VLR_LIST_CODE_DATA){0, 0, nullptr}};
static_assert(vlrx86::kit::code_data_fine(kData), "the network-car code-data lines are ascending, apart, in the code area and 0x100 bytes");

constexpr auto kLines = std::to_array<vlrx86::kit::ListLine>({VLR_NETWORK_CARS_ROUTINES(VLR_LIST_LINE)});
using namespace vlrx86::kit::lines;
constexpr auto kNative = std::to_array<TranslatedPops>({VLR_NETWORK_CARS_NATIVE_POPS(VLR_LIST_POPS)});

// The list strings its family pieces together by address, not by the number in their names: piece
// 3 of the race family comes before piece 2. A new routine therefore belongs in the piece that
// spans its address, or this check fails.
static_assert(vlrx86::kit::lines_ascending(kLines), "the network-car list is in ascending address order, each address once");
static_assert(vlrx86::kit::second_list_apart(kLines, kNative),
              "a second-list line names a routine of the list: the change that lists it deletes the line");

constexpr auto network_cars_pops = vlrx86::kit::merged_pops<vlrx86::kit::pops_count(kLines, kNative)>(kLines, kNative);

}  // namespace

const TranslatedFunction network_cars_functions[] = {VLR_NETWORK_CARS_ROUTINES(VLR_LIST_FUNCTION){0, nullptr}};
// The one line covers 0x4F76D0 to 0x4F77CF and so runs past 0x4F76E0, where a listed routine
// starts.
const TranslatedCodeData network_cars_code_data[] = {VLR_NETWORK_CARS_CODE_DATA(VLR_LIST_CODE_DATA){0, 0, nullptr}};

const TranslatedPops* network_cars_pops_table() { return network_cars_pops.data(); }
std::span<const vlrx86::kit::ListLine> network_cars_list() { return kLines; }
bool network_cars_translated(std::uint32_t x86) { return translated_find(network_cars_functions, x86) != nullptr; }

TranslatedModule network_cars_module(driving::PcMatrixStack* matrices, std::uint32_t* rand_seed) {
    TranslatedModule module;
    module.functions = network_cars_functions;
    module.pops = network_cars_pops.data();
    module.code_data = network_cars_code_data;
    // Both pointers are passed on as given, with no null check here.
    module.matrix_stack = matrices;
    module.rand_seed = rand_seed;
    return module;
}

namespace {

// Indexed once at start-up: every lookup in the set's own tables is one
// index read.
const bool registered = [] {
    translated_register_static_table(network_cars_functions, kLines.size());
    // The merged table's size includes its closing line, so one is taken off to register only real
    // lines.
    translated_register_pops_table(network_cars_pops.data(), network_cars_pops.size() - 1);
    return true;
}();

}  // namespace

}  // namespace velora::platform
