// The bulk set's tables, made from its routine list.
#include "translated/bulk/bulk_set.h"

namespace vlrx86::tr_bulk {
const velora::platform::TranslatedFunction* Set::table() { return velora::platform::bulk_functions; }
}  // namespace vlrx86::tr_bulk

namespace velora::platform {

using namespace vlrx86::tr_bulk;

const TranslatedFunction bulk_functions[] = {VLR_BULK_ROUTINES(VLR_LIST_FUNCTION){0, nullptr}};

// No built routine reads the image's code area as data yet.
const TranslatedCodeData bulk_code_data[] = {{0, 0, nullptr}};

namespace {

constexpr auto kLines = std::to_array<vlrx86::kit::ListLine>({VLR_BULK_ROUTINES(VLR_LIST_LINE)});
constexpr auto kNative = std::to_array<TranslatedPops>({VLR_BULK_NATIVE_POPS(VLR_LIST_POPS)});

constexpr bool in_order() {
    for (std::size_t i = 1; i < kLines.size(); ++i)
        if (kLines[i - 1].address >= kLines[i].address) return false;
    return true;
}
static_assert(in_order(), "the bulk list is in ascending address order, each address once");
constexpr bool native_apart() {
    for (const TranslatedPops& p : kNative)
        for (const vlrx86::kit::ListLine& l : kLines)
            if (p.x86 == l.address) return false;
    return true;
}
static_assert(native_apart(), "a natively answered routine's pops line names a routine of the list");

// Routines that remove their own stack arguments, with the bytes removed.
constexpr auto bulk_pops = vlrx86::kit::merged_pops<vlrx86::kit::pops_count(kLines, kNative)>(kLines, kNative);

// Indexed once at start-up: every lookup in the set's own table is one index
// read.
const bool registered = [] {
    translated_register_static_table(bulk_functions, kLines.size());
    return true;
}();

}  // namespace

const TranslatedPops* bulk_pops_table() { return bulk_pops.data(); }
std::span<const vlrx86::kit::ListLine> bulk_list() { return kLines; }
std::span<const TranslatedPops> bulk_native_pops() { return kNative; }

}  // namespace velora::platform
