// The bulk and network sets side by side, each chained behind the other for
// what only that one holds (as the module chains them): which set holds a
// routine, and the pops table of a set run that way.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bridge/translated_bridge.h"
#include "translated/bulk/bulk_set.h"
#include "translated/network/network_set.h"

namespace velora::test_support {

inline bool set_holds(const platform::TranslatedFunction* table, std::uint32_t x86) {
    for (const platform::TranslatedFunction* t = table; t->routine != nullptr; ++t)
        if (t->x86 == x86) return true;
    return false;
}

// The calls that left both sets.
inline bool outside_both_sets(std::uint32_t x86) {
    return !set_holds(platform::network_functions, x86) && !set_holds(platform::bulk_functions, x86);
}

// The pops table of the bulk set (or the network set) with the other chained
// behind it: the test's own slot lines first, then the set's second list,
// the other set's lines for what this set does not hold and the frontend
// calls' lines, each address once, in address order, ended by {0, 0}.
inline std::vector<platform::TranslatedPops> chained_pops(bool bulk, std::vector<platform::TranslatedPops> t) {
    auto listed = [&t](std::uint32_t x86) {
        return std::any_of(t.begin(), t.end(), [x86](const auto& p) { return p.x86 == x86; });
    };
    const platform::TranslatedPops* own = bulk ? platform::bulk_pops_table() : platform::network_pops_table();
    const platform::TranslatedPops* other = bulk ? platform::network_pops_table() : platform::bulk_pops_table();
    const platform::TranslatedFunction* own_table = bulk ? platform::bulk_functions : platform::network_functions;
    for (const platform::TranslatedPops* p = own; p->x86 != 0; ++p)
        if (!listed(p->x86)) t.push_back(*p);
    for (const platform::TranslatedPops* p = other; p->x86 != 0; ++p)
        if (!listed(p->x86) && !set_holds(own_table, p->x86)) t.push_back(*p);
    for (const platform::TranslatedPops* p = platform::FrontendCalls; p->x86 != 0; ++p)
        if (!listed(p->x86)) t.push_back(*p);
    std::sort(t.begin(), t.end(), [](const auto& a, const auto& b) { return a.x86 < b.x86; });
    t.push_back({0, 0});
    return t;
}

// A chained pops table that lives as long as the process (a static)
// registered, so a call's pop count is an indexed lookup rather than a walk
// of thousands of lines; a table holding an address twice stays walked.
inline const platform::TranslatedPops* indexed_pops(const std::vector<platform::TranslatedPops>& t) {
    const std::size_t length = t.empty() ? 0 : t.size() - 1;
    for (std::size_t i = 1; i < length; ++i)
        if (t[i].x86 <= t[i - 1].x86) return t.data();
    platform::translated_register_pops_table(t.data(), length);
    return t.data();
}

}  // namespace velora::test_support
