// One body serves every set that holds the routine: the same body
// instantiated for another set calls within that set's table, and leaves
// through the external-call hook for what that set lacks.
#include "netlib_fixture.h"
#include "translated/routines/netlib/netlib_base.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using vlrx86::Cpu;

struct OtherSet {
    static const platform::TranslatedFunction* table();
};
void O_523cd0(Cpu& c) { vlrx86::kit::method<OtherSet, 0x523CD0, 4>(c, vlrx86::body::F_523cd0<OtherSet>); }
void O_523bd0(Cpu& c) { vlrx86::kit::method<OtherSet, 0x523BD0, 16>(c, vlrx86::body::F_523bd0<OtherSet>); }
// The other set holds the tag writer and the ranged writer, not the raw bit writer.
const platform::TranslatedFunction kOther[] = {{0x523BD0, O_523bd0}, {0x523CD0, O_523cd0}, {0, nullptr}};
const platform::TranslatedFunction* OtherSet::table() { return kOther; }

TEST(NetlibSets, TheSameBodyRunsInAnotherSetWithItsOwnTable) {
    // The raw writer is answered outside this set: its pops line is in the set's table.
    const platform::TranslatedPops pops[] = {{0x523BD0, 16}, {0x523CD0, 4}, {0x5236E0, 8}, {0, 0}};
    TranslatedFixture f(kOther, pops);
    f.block(0x85DE80, 0x40);
    f.block(kObjects, 0x100);
    f.stand_in(0x5236E0, 8);  // the raw writer, answered outside this set
    f.stand_in(0x525410, 0, [](TranslatedFixture&, const platform::PcRaceCall& c) {
        return c.args[0] == 31 ? 4u : 99u;  // the integer logarithm, likewise
    });
    f.put8(kObjects + 33, 1);  // a typed stream
    const auto r = f.run(0x523CD0, kObjects, {3});
    EXPECT_EQ(r.removed, 4u);
    const auto writes = f.calls_to(0x5236E0);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].ecx, kObjects);
    EXPECT_EQ(writes[0].args[1], 5u);  // five bits of the tag
    // The service saw only the routines the set lacks, in order.
    ASSERT_EQ(f.calls.size(), 2u);
    EXPECT_EQ(f.calls[0].address, 0x525410u);
    EXPECT_EQ(f.calls[0].args[0], 31u);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
