// The record routines' twin cases through the bulk set's copies: every case
// whose routine the bulk set holds gives the bytes and the answer the native
// rows and the network set's translations give, with nothing leaving the set.
#include "../network/netlib_records_twin_cases.h"
#include "netlib_fixture.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

TEST_F(NetlibTest, RecordTwinCasesThroughTheBulkCopies) {
    std::size_t ran = 0;
    for (const netlib_records_twins::Case& c : netlib_records_twins::kCases) {
        if (platform::translated_find(platform::bulk_functions, c.address) == nullptr) continue;
        ++ran;
        f.calls.clear();
        const std::uint32_t o = f.bump(32);
        for (std::uint32_t i = 0; i < c.before.size(); ++i) f.put32(o + 4 * i, c.before[i]);
        const auto r = f.run(c.address, o, netlib_records_twins::args_for(c.args, o));
        EXPECT_EQ(r.eax, c.answer_is_address ? o + c.answer_offset : c.answer_word) << c.name;
        EXPECT_EQ(r.removed, 4 * c.args.size()) << c.name;
        for (std::uint32_t i = 0; i < c.after.size(); ++i) EXPECT_EQ(f.u32(o + 4 * i), c.after[i]) << c.name << " +" << 4 * i;
        EXPECT_TRUE(f.calls.empty()) << c.name;
    }
    EXPECT_GE(ran, 4u) << "the empty constructor, the invalid address and both addresses from a word";
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
