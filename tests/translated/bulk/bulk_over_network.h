// The network set's cases of the library's base layer and server requests,
// run over the bulk set's copies of the same routines. Each wrapper file
// includes one network test file with its fixture replaced by this one: the
// bulk set runs what it holds, the network set behind it (the module's
// `next`) what only the network set holds, and the cases' stand-ins answer
// the rest, as in the network set's own run.
#pragma once

#include <algorithm>
#include <vector>

#include "../network/network_fixture.h"
#include "translated/bulk/bulk_set.h"

namespace velora::test {

// The bulk set's second list with the test objects' slots and the owner
// call's lines the network cases use, and the network set's own second-list
// lines for the calls its routines make behind the bulk set (the bulk set's
// line wins where both have one).
inline const platform::TranslatedPops* bulk_pops_over_network() {
    static const std::vector<platform::TranslatedPops> table = [] {
        std::vector<platform::TranslatedPops> t;
        auto listed = [&t](std::uint32_t x86) {
            return std::any_of(t.begin(), t.end(), [x86](const auto& p) { return p.x86 == x86; });
        };
        for (const platform::TranslatedPops* p = platform::bulk_pops_table(); p->x86 != 0; ++p) t.push_back(*p);
        for (const platform::TranslatedPops* p = pops_with_output(); p->x86 != 0; ++p)
            if (!listed(p->x86) && platform::translated_find(platform::bulk_functions, p->x86) == nullptr)
                t.push_back(*p);
        std::sort(t.begin(), t.end(), [](const auto& a, const auto& b) { return a.x86 < b.x86; });
        t.push_back({0, 0});
        return t;
    }();
    return table.data();
}

class BulkOverNetworkTest : public NetworkTest {
protected:
    BulkOverNetworkTest() : NetworkTest(platform::bulk_functions, bulk_pops_over_network()) {
        f.chain(platform::network_functions);
    }
    // A network case that names its set itself runs over that set.
    explicit BulkOverNetworkTest(NetSet set) : NetworkTest(set) {}
};

}  // namespace velora::test
