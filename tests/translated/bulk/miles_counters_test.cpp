// The miles words of the race: prices, award, bonus and the bonus flag, each
// routine's effect on exactly its own words.
#include "race_setup_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kPrices = 0x84B920, kAward = 0x84BCF4, kBonus = 0x84BCF8, kFlag = 0x84BCFC;

class MilesCountersTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(kPrices, 0x400);
        for (std::uint32_t n = 0; n < 207; ++n) f.put32(kPrices + 4 * n, 1000 + 7 * n);
        f.put32(kPrices + 4 * 207, 0xDEADBEEF);  // the word behind the table
        f.put32(kAward, 0xA0A0);
        f.put32(kBonus, 500);
        f.put32(kFlag, 0x77777700);
    }
    // Runs a routine that pops nothing and calls nothing.
    std::uint32_t run(std::uint32_t routine, const std::vector<std::uint32_t>& args) {
        const auto r = f.run(routine, 0, args, 0x12345678);
        EXPECT_EQ(r.removed, 0u);
        EXPECT_TRUE(f.calls.empty());
        return r.eax;
    }
    // Runs it as above and checks that the whole of the writable guest
    // memory differs from before by `writes` alone.
    std::uint32_t run_writing(std::uint32_t routine, const std::vector<std::uint32_t>& args,
                              const test_support::GuestWrites& writes) {
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const std::uint32_t eax = run(routine, args);
        EXPECT_TRUE(diff.wrote(writes)) << std::hex << routine;
        return eax;
    }
};

TEST_F(MilesCountersTest, AchievementsAddTheirAmountsByFlagByte) {
    const struct {
        std::vector<std::uint32_t> flags;
        std::uint32_t added;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0}, 0},   {{0x100, 0x100, 0x100, 0x100, 0x100, 0xFF00}, 0},  // only the low byte is the flag
        {{1, 1, 1, 1, 1, 1}, 100}, {{0x1FF, 0x80, 2, 0xFFFFFFFF, 0x40, 1}, 100},
        {{1, 0, 0, 0, 0, 0}, 25},  {{0, 1, 0, 0, 0, 0}, 10},
        {{0, 0, 1, 0, 0, 0}, 10},  {{0, 0, 0, 1, 0, 0}, 25},
        {{0, 0, 0, 0, 1, 0}, 15},  {{0, 0, 0, 0, 0, 1}, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.added);
        f.put32(kBonus, 0xFFFFFFF0);  // wraps with more than 15 added
        test_support::GuestWrites bonus;
        if (c.added != 0) bonus.u32(kBonus, 0xFFFFFFF0 + c.added);
        run_writing(0x4EF460, c.flags, bonus);
    }
}

TEST_F(MilesCountersTest, BonusGrowsAndWraps) {
    const struct {
        std::uint32_t routine, argument, before, after;
    } cases[] = {
        {0x4EF440, 0, 500, 500},
        {0x4EF440, 3, 500, 620},
        {0x4EF440, 0xFFFFFFFF, 500, 460},  // a negative count lowers the bonus
        {0x4EF440, 0x40000000, 1, 1},      // 40 x 2^30 is a multiple of 2^32
        {0x4EF4F0, 0x20, 0xFFFFFFF0, 0x10},
        {0x4EF4F0, 0, 7, 7},
        {0x4EF4F0, 1234, 500, 1734},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.routine << " " << c.argument);
        f.put32(kBonus, c.before);
        test_support::GuestWrites bonus;
        if (c.after != c.before) bonus.u32(kBonus, c.after);
        const std::uint32_t eax = run_writing(c.routine, {c.argument}, bonus);
        if (c.routine == 0x4EF4F0) {
            EXPECT_EQ(eax, c.argument);
        }
    }
}

TEST_F(MilesCountersTest, PricesAwardAndFlag) {
    EXPECT_EQ(run(0x4EF4D0, {0}), 1000u);
    EXPECT_EQ(run(0x4EF4D0, {206}), 1000u + 7 * 206);  // the last entry, 0x84BC58
    EXPECT_EQ(run(0x4EF4E0, {}), 0xA0A0u);

    run_writing(0x4EF430, {}, test_support::GuestWrites().u8(kFlag, 1));  // only the flag byte

    // The reset clears the award and the bonus, and leaves the flag and the
    // prices (the word behind the table too) as they were.
    EXPECT_EQ(run_writing(0x4EF420, {}, test_support::GuestWrites().u32(kAward, 0).u32(kBonus, 0)), 0u);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
