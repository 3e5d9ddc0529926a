// The network set's tables: its list sorted, unique and complete, its second
// list apart from its routines, and the owner call's list apart from both.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "translated/network/network_set.h"

namespace velora::test {
namespace {

using namespace velora::platform;

TEST(NetworkTable, ListIsSortedUniqueAndComplete) {
    const auto lines = network_list();
    ASSERT_FALSE(lines.empty());
    std::size_t n = 0;
    for (const TranslatedFunction* f = network_functions; f->routine != nullptr; ++f, ++n) {
        ASSERT_LT(n, lines.size());
        EXPECT_EQ(f->x86, lines[n].address) << lines[n].name;
        if (n > 0) {
            EXPECT_LT(network_functions[n - 1].x86, f->x86);
        }
        EXPECT_TRUE(network_translated(f->x86));
    }
    EXPECT_EQ(n, lines.size());
    for (const auto& l : lines) EXPECT_EQ(translated_pops(network_pops_table(), l.address), l.removes) << l.name;
    EXPECT_FALSE(network_translated(0x5231D0));  // the allocator stays native
    // A fixture's slots beside the set's lines: one ascending table that
    // answers both.
    const std::uint32_t slot = 0x500001;
    ASSERT_EQ(translated_pops_line(network_pops_table(), slot), nullptr);
    const std::vector<TranslatedPops> with = network_pops_with({{slot, 24}});
    EXPECT_TRUE(std::is_sorted(with.begin(), with.end() - 1,
                               [](const TranslatedPops& a, const TranslatedPops& b) { return a.x86 < b.x86; }));
    EXPECT_EQ(with.back().x86, 0u);
    EXPECT_EQ(translated_pops(with.data(), slot), 24u);
    for (const auto& l : lines) EXPECT_EQ(translated_pops(with.data(), l.address), l.removes) << l.name;
}

TEST(NetworkTable, TheTwoCallListsStayApart) {
    std::set<std::uint32_t> own;
    for (const auto& l : network_list()) own.insert(l.address);
    for (const TranslatedPops& p : network_native_pops()) {
        EXPECT_FALSE(own.count(p.x86)) << std::hex << p.x86;
        EXPECT_FALSE(network_frontend_call(p.x86)) << std::hex << p.x86;
        EXPECT_EQ(translated_pops(network_pops_table(), p.x86), p.bytes);
    }
    // A frontend routine that removes its arguments is a line of the owner
    // call's list only, which routes it; the set's pops table takes its
    // bytes, so that a translated caller's stack is right after the call.
    for (const std::uint32_t frontend : {0x440E00u, 0x440EA0u, 0x465860u, 0x5816BDu}) {
        EXPECT_TRUE(network_frontend_call(frontend));
        EXPECT_FALSE(std::binary_search(network_native_pops().begin(), network_native_pops().end(), TranslatedPops{frontend, 0},
                                        [](const TranslatedPops& a, const TranslatedPops& b) { return a.x86 < b.x86; }))
            << std::hex << frontend;
        EXPECT_EQ(translated_pops(network_pops_table(), frontend), translated_pops(FrontendCalls, frontend)) << std::hex << frontend;
    }
    EXPECT_EQ(translated_pops(network_pops_table(), 0x433A40), 12u);
}

}  // namespace
}  // namespace velora::test
