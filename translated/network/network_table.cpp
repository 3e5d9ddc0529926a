// The network set's tables, made from its lists.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "install/exe_image.h"
#include "install/translated_aliases.h"

#include "translated/network/network_set.h"

namespace vlrx86::tr_network {
// Expands the set's line lists into constant arrays, checks them while compiling, and offers them
// as tables that end in a zero or null line. The same macro lists are expanded twice, once into
// private arrays that the checks and counts use and once into the exported tables, so what is
// proved for the one holds for the other. Bytes removed by routines, second-list callees and
// owner-call callees are merged into one pops table. At start-up the tables are registered, and
// the aliases are bound later through ExeBind.
const velora::platform::TranslatedFunction* Set::table() { return velora::platform::network_functions; }
}  // namespace vlrx86::tr_network

namespace velora::platform {

using namespace vlrx86::tr_network;

namespace {

constexpr auto kCalls = std::to_array<TranslatedPops>({VLR_NETWORK_FRONTEND_CALLS(VLR_LIST_POPS){0, 0}});
// The extra one is the closing {0, 0}: 59 lines make an array of 60. Adding or removing a line
// means changing kFrontendCallCount too.
static_assert(kCalls.size() == kFrontendCallCount + 1);

constexpr bool calls_in_order() {
    // The bound stops before the closing line, whose address 0 would break the ascending order.
    // With 60 elements the last pair compared is 57 and 58.
    for (std::size_t i = 1; i + 1 < kCalls.size(); ++i)
        if (kCalls[i - 1].x86 >= kCalls[i].x86) return false;
    return true;
}
static_assert(calls_in_order(), "the owner call's list is ascending, each address once");

constexpr TranslatedCodeData kData[] = {VLR_NETWORK_CODE_DATA(VLR_LIST_CODE_DATA){0, 0, nullptr}};
// The one range of another length that the set reads.
constexpr TranslatedCodeData kLonger[] = {{0x4E7920, 0x130, nullptr}};
static_assert(vlrx86::kit::code_data_fine(kData, kLonger),
              "the network code-data lines are ascending, apart, in the code area and 0x100 bytes unless named");

constexpr auto kLines = std::to_array<vlrx86::kit::ListLine>({VLR_NETWORK_ROUTINES(VLR_LIST_LINE)});
using namespace vlrx86::kit::lines;
// No closing line here, unlike kCalls, so size() is the true number of lines.
constexpr auto kNative = std::to_array<TranslatedPops>({VLR_NETWORK_NATIVE_POPS(VLR_LIST_POPS)});

static_assert(vlrx86::kit::lines_ascending(kLines), "the network list is in ascending address order, each address once");
static_assert(vlrx86::kit::second_list_apart(kLines, kNative),
              "a second-list line names a routine of the list: the change that lists it deletes the line");

constexpr TranslatedAlias kAliases[] = {VLR_NETWORK_ALIASES(VLR_ALIAS_LINE)};
constexpr bool aliases_apart() {
    for (std::size_t i = 0; i < std::size(kAliases); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (kAliases[i].vtable == kAliases[j].vtable && kAliases[i].slot == kAliases[j].slot) return false;
    return true;
}
static_assert(aliases_apart(), "an alias line is listed once");

// A callee of the owner call's list removes its bytes too: the set's pops
// table holds its lines beside the second list's (routing stays with the
// two lists apart).
constexpr auto kNativeAndCalls = [] {
    // Sized for the second list plus the 59 calls; the closing {0, 0} of kCalls is not copied, so
    // it cannot end up among the merged lines.
    std::array<TranslatedPops, kNative.size() + kFrontendCallCount> out{};
    std::size_t n = 0;
    for (const TranslatedPops& p : kNative) out[n++] = p;
    for (std::size_t i = 0; i < kFrontendCallCount; ++i) out[n++] = kCalls[i];
    return out;
}();
constexpr bool calls_apart() {
    for (std::size_t i = 0; i < kFrontendCallCount; ++i)
        for (const TranslatedPops& p : kNative)
            if (p.x86 == kCalls[i].x86) return false;
    return true;
}
static_assert(calls_apart(), "an address is a line of the second list or of the owner call's list, not of both");
static_assert(vlrx86::kit::second_list_apart(kLines, kNativeAndCalls),
              "an owner call's line names a routine of the list");

// The line count is worked out first because it is a template argument; both calls must be given
// the same two lists.
constexpr auto network_pops =
    vlrx86::kit::merged_pops<vlrx86::kit::pops_count(kLines, kNativeAndCalls)>(kLines, kNativeAndCalls);

}  // namespace

const TranslatedFunction network_functions[] = {VLR_NETWORK_ROUTINES(VLR_LIST_FUNCTION){0, nullptr}};
const TranslatedCodeData network_code_data[] = {VLR_NETWORK_CODE_DATA(VLR_LIST_CODE_DATA){0, 0, nullptr}};
const TranslatedPops FrontendCalls[] = {VLR_NETWORK_FRONTEND_CALLS(VLR_LIST_POPS){0, 0}};

const TranslatedPops* network_pops_table() { return network_pops.data(); }

std::vector<TranslatedPops> network_pops_with(std::initializer_list<TranslatedPops> slots) {
    std::vector<TranslatedPops> t(slots);
    for (const TranslatedPops* p = network_pops.data(); p->x86 != 0; ++p) t.push_back(*p);
    std::sort(t.begin(), t.end(), [](const TranslatedPops& a, const TranslatedPops& b) { return a.x86 < b.x86; });
    // The closing line is added after the sort, since address 0 would sort to the front and end
    // the table before its first line. For the same reason no slot may have address 0.
    t.push_back({0, 0});
    return t;
}
std::span<const vlrx86::kit::ListLine> network_list() { return kLines; }
std::span<const TranslatedPops> network_native_pops() { return kNative; }
std::span<const TranslatedAlias> network_aliases() { return kAliases; }
bool network_translated(std::uint32_t x86) { return translated_find(network_functions, x86) != nullptr; }

bool network_frontend_call(std::uint32_t address) {
    // Leaves the closing line out of the search, so address 0 does not match it. An address above
    // the last line gives end, which is tested before it is read.
    const auto end = kCalls.begin() + kFrontendCallCount;
    const auto it = std::lower_bound(kCalls.begin(), end, address,
                                     [](const TranslatedPops& p, std::uint32_t a) { return p.x86 < a; });
    return it != end && it->x86 == address;
}

namespace {

// Indexed once at start-up: every lookup in the set's own tables is one
// index read.
const bool registered = [] {
    // The count leaves out the null routine that ends the table, as the pops count below leaves
    // out its closing line.
    translated_register_static_table(network_functions, kLines.size());
    translated_register_pops_table(network_pops.data(), network_pops.size() - 1);
    translated_register_pops_table(FrontendCalls, kFrontendCallCount);
    translated_register_aliases(network_functions, kAliases);
    return true;
}();

// The aliases are entered once the image is there.
const ExeBind bind_aliases([] { exe_bind_translated_aliases(network_functions, "network"); });

}  // namespace

}  // namespace velora::platform
