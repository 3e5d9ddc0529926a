// The network set's tables, made from its lists.
#include <algorithm>
#include <array>

#include "bridge/translation_list.h"
#include "translated/network/network_list.h"
#include "translated/network/network_set.h"

namespace velora::platform {

namespace {

constexpr auto kCalls = std::to_array<TranslatedPops>({VLR_NETWORK_NATIVE_POPS(VLR_LIST_POPS){0, 0}});
static_assert(kCalls.size() == kFrontendCallCount + 1);

constexpr bool calls_in_order() {
    for (std::size_t i = 1; i + 1 < kCalls.size(); ++i)
        if (kCalls[i - 1].x86 >= kCalls[i].x86) return false;
    return true;
}
static_assert(calls_in_order(), "the second list is ascending, each address once");

constexpr TranslatedCodeData kData[] = {VLR_NETWORK_CODE_DATA(VLR_LIST_CODE_DATA){0, 0, nullptr}};
// The one range of another length that the set reads.
constexpr TranslatedCodeData kLonger[] = {{0x4E7920, 0x130, nullptr}};
static_assert(vlrx86::kit::code_data_fine(kData, kLonger),
              "the network code-data lines are ascending, apart, in the code area and 0x100 bytes unless named");

}  // namespace

const TranslatedFunction network_functions[] = {VLR_NETWORK_ROUTINES(VLR_LIST_FUNCTION){0, nullptr}};
const TranslatedCodeData network_code_data[] = {VLR_NETWORK_CODE_DATA(VLR_LIST_CODE_DATA){0, 0, nullptr}};
const TranslatedPops FrontendCalls[] = {VLR_NETWORK_NATIVE_POPS(VLR_LIST_POPS){0, 0}};

bool network_frontend_call(std::uint32_t address) {
    const auto end = kCalls.begin() + kFrontendCallCount;
    const auto it = std::lower_bound(kCalls.begin(), end, address,
                                     [](const TranslatedPops& p, std::uint32_t a) { return p.x86 < a; });
    return it != end && it->x86 == address;
}

namespace {

const bool registered = [] {
    translated_register_pops_table(FrontendCalls, kFrontendCallCount);
    return true;
}();

}  // namespace

}  // namespace velora::platform
