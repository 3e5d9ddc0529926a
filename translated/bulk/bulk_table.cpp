// The bulk set's tables, made from its routine list.
#include <cstdio>
#include <string>

#include "install/exe_image.h"
#include "install/translated_aliases.h"
#include "translated/bulk/bulk_set.h"

namespace vlrx86::tr_bulk {
const velora::platform::TranslatedFunction* Set::table() { return velora::platform::bulk_functions; }
}  // namespace vlrx86::tr_bulk

namespace velora::platform {

using namespace vlrx86::tr_bulk;

const TranslatedFunction bulk_functions[] = {VLR_BULK_ROUTINES(VLR_LIST_FUNCTION){0, nullptr}};

constexpr TranslatedCodeData bulk_code_data[] = {VLR_BULK_CODE_DATA(VLR_LIST_CODE_DATA){0, 0, nullptr}};
// The one range of another length that the set reads: the course index
// list's two variant tables, as the network set reads them.
constexpr TranslatedCodeData kLonger[] = {{0x4E7920, 0x130, nullptr}};
static_assert(vlrx86::kit::code_data_fine(bulk_code_data, kLonger),
              "the bulk code-data lines are ascending, apart, in the code area and 0x100 bytes unless named");

namespace {

constexpr auto kLines = std::to_array<vlrx86::kit::ListLine>({VLR_BULK_ROUTINES(VLR_LIST_LINE)});
using namespace vlrx86::kit::lines;
constexpr auto kNative = std::to_array<TranslatedPops>({VLR_BULK_NATIVE_POPS(VLR_LIST_POPS)});
constexpr TranslatedAlias kAliases[] = {VLR_BULK_ALIASES(VLR_ALIAS_LINE)};
constexpr bool aliases_apart() {
    for (std::size_t i = 0; i < std::size(kAliases); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (kAliases[i].vtable == kAliases[j].vtable && kAliases[i].slot == kAliases[j].slot) return false;
    return true;
}
static_assert(aliases_apart(), "an alias line is listed once");

static_assert(vlrx86::kit::lines_ascending(kLines), "the bulk list is in ascending address order, each address once");
static_assert(vlrx86::kit::second_list_apart(kLines, kNative),
              "a natively answered routine's line names a routine of the list: the change that lists it deletes the line");

// Routines that remove their own stack arguments, with the bytes removed.
constexpr auto bulk_pops = vlrx86::kit::merged_pops<vlrx86::kit::pops_count(kLines, kNative)>(kLines, kNative);

// Indexed once at start-up: every lookup in the set's own table is one index
// read.
const bool registered = [] {
    translated_register_static_table(bulk_functions, kLines.size());
    translated_register_pops_table(bulk_pops.data(), bulk_pops.size() - 1);
    translated_register_aliases(bulk_functions, kAliases);
    return true;
}();

// The aliases are entered once the image is there.
const ExeBind bind_aliases([] { exe_bind_translated_aliases(bulk_functions, "bulk"); });

}  // namespace

const TranslatedPops* bulk_pops_table() { return bulk_pops.data(); }
std::span<const vlrx86::kit::ListLine> bulk_list() { return kLines; }
std::span<const TranslatedPops> bulk_native_pops() { return kNative; }
std::span<const TranslatedAlias> bulk_aliases() { return kAliases; }
std::span<const TranslatedCodeData> bulk_code_data_lines() { return {bulk_code_data, std::size(bulk_code_data) - 1}; }

}  // namespace velora::platform
