// Library allocation hooks: the six setters, the free entry, the core
// initialisation.
#include "netlib_fixture.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

TEST_F(NetlibTest, SettersStoreAndReturnTheirArgument) {
    const struct {
        std::uint32_t x86, word;
    } setters[] = {{0x523170, 0x85DE8C}, {0x523180, 0x85DE90}, {0x523190, 0x85DE94},
                   {0x5231A0, 0x85DE98}, {0x5231B0, 0x85DE9C}, {0x5231C0, 0x85DEA0}};
    for (const auto& s : setters) {
        // Zero and 0xFFFFFFFF are stored like any address: a setter does not filter its argument.
        for (std::uint32_t value : {0x525150u, 0u, 0xFFFFFFFFu}) {
            const auto r = f.run(s.x86, 0, {value});
            EXPECT_EQ(r.eax, value);
            EXPECT_EQ(r.removed, 0u);
            EXPECT_EQ(f.u32(s.word), value);
        }
        // The marker replaces the last value once this setter is checked, so a later setter that
        // also wrote this word would show in the loop below.
        f.put32(s.word, 0x1234);
    }
    // Each setter touched only its own word.
    for (const auto& s : setters) EXPECT_EQ(f.u32(s.word), 0x1234u);
    EXPECT_TRUE(f.calls.empty());
}

TEST_F(NetlibTest, FreeEntryContinuesInTheHookWithTheStackUnchanged) {
    // The hook receives the same argument and returns to the entry's caller with its own result.
    f.stand_in(kFreeRoutine, 0, [](TranslatedFixture&, const PcRaceCall& c) { return c.args[0] + 1; });
    for (std::uint32_t block : {0x0C000100u, 0u}) {
        f.calls.clear();
        const auto r = f.run(0x523200, 0, {block});
        ASSERT_EQ(f.calls.size(), 1u);
        EXPECT_EQ(f.calls[0].address, kFreeRoutine);
        EXPECT_EQ(f.calls[0].args[0], block);
        EXPECT_EQ(r.eax, block + 1);
        EXPECT_EQ(r.removed, 0u);
    }
    // With no hook installed the entry calls nothing and answers 0.
    f.put32(0x85DE90, 0);
    f.calls.clear();
    const auto r = f.run(0x523200, 0, {0x0C000100}, 0x77);
    EXPECT_EQ(r.eax, 0u);
    EXPECT_TRUE(f.calls.empty());
}

TEST_F(NetlibTest, CoreInitialisationInstallsOnceAndThenOnlyLogs) {
    // SetUp already stored kFreeRoutine here, which is also the default, 0x525170. Clearing the
    // word first makes the check below prove that the initialisation wrote it.
    f.put32(0x85DE90, 0);
    f.run(0x525340, 0, {1});
    const std::uint32_t defaults[] = {0x525150, 0x525170, 0x5251E0, 0x525240, 0x525270, 0x5252D0};
    const std::uint32_t words[] = {0x85DE8C, 0x85DE90, 0x85DE94, 0x85DE98, 0x85DE9C, 0x85DEA0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(f.u32(words[i]), defaults[i]) << i;
    EXPECT_EQ(f.u8(0x85DEB4), 1);
    EXPECT_TRUE(logs.empty());
    // A hook changed after the first call must survive the second; installing again would put
    // 0x525150 back.
    f.put32(0x85DE8C, 0x1111);
    f.run(0x525340, 0, {1});
    EXPECT_EQ(f.u32(0x85DE8C), 0x1111u);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].site[0], 0x5EACFCu);
    EXPECT_EQ(logs[0].site[1], 0x5EAD0Cu);
    EXPECT_EQ(logs[0].site[2], 59u);
    EXPECT_EQ(logs[0].site[3], 0x5EA6B8u);
    EXPECT_EQ(logs[0].text, 0x5EAD34u);
    EXPECT_EQ(logs[0].format, 0x5EAD3Cu);
}

TEST_F(NetlibTest, CoreInitialisationWithZeroSetsTheFlagOnly) {
    f.put32(0x85DE90, 0);
    // The low byte of 0x100 is 0, so no hook is installed, yet the core flag is set. The next
    // call, with 1, therefore finds the flag, logs and leaves all six words at 0.
    f.run(0x525340, 0, {0x100});  // only the low byte counts
    f.run(0x525340, 0, {1});
    for (std::uint32_t w = 0x85DE8C; w <= 0x85DEA0; w += 4) EXPECT_EQ(f.u32(w), 0u);
    EXPECT_EQ(f.u8(0x85DEB4), 1);
    EXPECT_EQ(logs.size(), 1u);
}

TEST_F(NetlibTest, LogSiteRecordIsFilledAndReturned) {
    const std::uint32_t rec = kObjects + 0x100;
    const auto r = f.run(0x523E40, rec, {0x5EA868, 0x5EA890, 112, 0x627E10});
    EXPECT_EQ(r.eax, rec);
    EXPECT_EQ(r.removed, 16u);
    EXPECT_EQ(f.u32(rec), 0x5EA868u);
    EXPECT_EQ(f.u32(rec + 4), 0x5EA890u);
    EXPECT_EQ(f.u32(rec + 8), 112u);
    EXPECT_EQ(f.u32(rec + 12), 0x627E10u);
}

TEST_F(NetlibTest, AddressObjectMarks) {
    const std::uint32_t o = kObjects + 0x200;
    // This word beside the mark must keep its value through both routines, which write only the
    // first word.
    f.put32(o + 4, 0x5555);
    const auto r = f.run(0x524CD0, o, {}, 0x1234);
    EXPECT_EQ(r.eax, o);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_TRUE(f.calls_to(0x534A20).empty()) << "the address object's constructor runs in the set";
    EXPECT_EQ(f.u32(o), 0xFF00FF00u);
    f.run(0x524CF0, o, {});
    EXPECT_EQ(f.u32(o), 0xDEADBEEFu);
    EXPECT_EQ(f.u32(o + 4), 0x5555u);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
