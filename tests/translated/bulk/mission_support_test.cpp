// The mission manager's small routines over stand-ins for the category
// file services, the LAN rank and the racer counts.
#include <map>

#include "race_setup_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kSlotA = 0x836350, kSlotB = 0x836360, kSlotBRecords = 0x836370, kKeys = 0x67E710,
                        kKey = 0x67E6B8, kCountedKey = 0x67E6A4, kCountLimit = 0x67E6A8, kFlagByte = 0x8363A4,
                        kSummary = 0x8361C0, kSummaryCount = 0x83639C, kPlayMode = 0x780258;
constexpr std::uint32_t kCategoryRecords = 0x4F1A90, kCategoryCount = 0x4F1BA0, kCategoryLoad = 0x4F12A0,
                        kDelete = 0x580C38, kLanRank = 0x45A2B0, kMarkCarIds = 0x477250, kRacerCount = 0x4774A0,
                        kLanRacing = 0x4579D0, kVersus = 0x4F53B0, kSessionPlayers = 0x0C420000;
constexpr std::uint32_t kRaces = 0x0C400000, kCar = 0x0C410000;

class MissionSupportTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(0x836100, 0x300);
        f.block(0x67E600, 0x200);
        f.block(0x780200, 0x100);
        f.block(kRaces, 0x1000);
        f.block(kCar, 0x2000);
        f.block(0x80F000, 0x1000);  // the racer table, whose routines run within the set
        // The racing count runs within the set over the race entry table.
        f.block(0x7DE400, 0x400);
        f.block(kSessionPlayers, 0x100);
        f.block(0x7F1900, 0x100);
        f.stand_in(kVersus, 0);
        for (const std::uint32_t a : {kCategoryRecords, kCategoryCount, kCategoryLoad, kDelete, kLanRank})
            f.stand_in(a, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
                const auto it = answers.find(c.address);
                return it == answers.end() ? 0u : it->second;
            });
    }
    TranslatedFixture::Result run(std::uint32_t routine, std::vector<std::uint32_t> args = {},
                                  std::uint32_t eax = 0) {
        f.calls.clear();
        const auto r = f.run(routine, 0, args, eax);
        EXPECT_EQ(r.removed, 0u);
        return r;
    }
    std::vector<std::uint32_t> call(std::size_t i, std::size_t n) const {
        return std::vector<std::uint32_t>(f.calls[i].args, f.calls[i].args + n);
    }

    std::map<std::uint32_t, std::uint32_t> answers;
};

TEST_F(MissionSupportTest, FlagByteAndSelectedKey) {
    // Each call's whole difference: the flag's low byte alone, the key.
    f.put32(kFlagByte, 0x5A5A5A5A);
    auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = run(0x495810, {0x1234}, 0xAABBCCDD);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u8(kFlagByte, 0x34)));
    EXPECT_EQ(r.eax, 0xAABBCC34u);
    EXPECT_TRUE(f.calls.empty());

    f.put32(kKeys + 4 * 3, 0x4B3E);
    diff = test_support::GuestDiff::writable(f.memory);
    const auto k = run(0x495840, {3});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kKey, 0x4B3E)));
    EXPECT_EQ(k.eax, 3u);
    EXPECT_EQ(k.ecx, 0x4B3Eu);
}

TEST_F(MissionSupportTest, RaceCountAgainstTheLimit) {
    // Five 68-byte records, three of them of key 7.
    const std::uint32_t keys[5] = {7, 2, 7, 7, 9};
    for (std::uint32_t i = 0; i < 5; ++i) f.put32(kRaces + 68 * i, keys[i]);
    f.put32(kRaces + 68 * 5, 7);  // past the count: not read
    f.put32(kCountedKey, 7);
    answers = {{kCategoryRecords, kRaces}, {kCategoryCount, 5}};
    const struct {
        std::uint32_t limit, eax;
    } cases[] = {{3, 0}, {2, 1}, {0, 1}, {0xFFFFFFFF, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        f.put32(kCountLimit, c.limit);
        const auto r = run(0x495990);
        EXPECT_EQ(r.eax, c.eax);
        EXPECT_EQ(r.ecx, kRaces + 68 * 5);
        EXPECT_EQ(r.edx, 3u);
        ASSERT_EQ(f.calls.size(), 2u);
        EXPECT_EQ(f.calls[0].address, kCategoryRecords);
        EXPECT_EQ(call(0, 2), (std::vector<std::uint32_t>{0x5C1D6C, kSlotA}));
        EXPECT_EQ(f.calls[1].address, kCategoryCount);
        EXPECT_EQ(call(1, 2), (std::vector<std::uint32_t>{0x5C1D6C, kSlotA}));
    }
    // No records: nothing read (records at 0 would fault), count 0.
    answers = {{kCategoryRecords, 0}, {kCategoryCount, 0}};
    f.put32(kCountLimit, 0);
    const auto r = run(0x495990);
    EXPECT_EQ(r.eax, 0u);
    EXPECT_EQ(r.edx, 0u);
    EXPECT_EQ(r.ecx, 0u);
}

TEST_F(MissionSupportTest, CategorySlots) {
    // Slot B: state 1 before the load, then its category's records.
    f.write(kSlotB, std::vector<std::uint8_t>(16, 0xEE));
    f.stand_in(kCategoryLoad, 0, [](TranslatedFixture& fx, const PcRaceCall&) {
        EXPECT_EQ(fx.u32(kSlotB + 8), 1u);
        return 1u;
    });
    answers[kCategoryRecords] = 0x5D001000;
    auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(run(0x496130).eax, 0x5D001000u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kSlotB + 8, 1).u32(kSlotBRecords, 0x5D001000)));
    ASSERT_EQ(f.calls.size(), 2u);
    EXPECT_EQ(call(0, 4), (std::vector<std::uint32_t>{0x5C1D8C, kSlotB, 0, 0}));
    EXPECT_EQ(f.calls[1].address, kCategoryRecords);
    EXPECT_EQ(call(1, 2), (std::vector<std::uint32_t>{0x5C1D78, kSlotB}));
    // A missing category (the state 1 already).
    answers[kCategoryRecords] = 0;
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(run(0x496130).eax, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kSlotBRecords, 0)));

    // Slot A: the data block freed, the index word cleared before.
    f.put32(kSlotA, 0x5D000000);
    f.put32(kSlotA + 4, 0x5D000100);
    f.put32(kSlotA + 8, 3);
    f.put32(kSlotA + 12, 0x80);
    f.stand_in(kDelete, 0, [](TranslatedFixture& fx, const PcRaceCall&) {
        EXPECT_EQ(fx.u32(kSlotA), 0u);
        EXPECT_EQ(fx.u32(kSlotA + 4), 0x5D000100u);
        return 0xDE1u;
    });
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(run(0x4961B0).eax, 0xDE1u);
    ASSERT_EQ(f.calls.size(), 1u);
    EXPECT_EQ(call(0, 1), std::vector<std::uint32_t>{0x5D000100});
    // Index and block cleared, state 1; the word +12 kept.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kSlotA, 0).u32(kSlotA + 4, 0).u32(kSlotA + 8, 1)));
}

// The marking routine finds the caller's own arguments: the byte array at
// the first gets the model of the one racer that takes part.
TEST_F(MissionSupportTest, CarIdMarksTailIntoTheMarkingRoutine) {
    const std::uint32_t records = kCar + 0x1000;
    f.put32(0x80FB00, records);
    f.put32(0x80FB04, 1);
    f.put32(records + 84, 1);
    f.put8(records + 114, 6);
    // The array holds other bytes first, so that a mark beside the model shows.
    f.write(0x0C400800, std::vector<std::uint8_t>(32, 0xA5));
    const auto diff = test_support::GuestDiff::writable(f.memory);
    run(0x4961E0, {0x0C400800, 0x99});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u8(0x0C400800 + 6, 1))) << "the racer's model alone";
    EXPECT_TRUE(f.calls.empty());
    (void)kMarkCarIds;
}

TEST_F(MissionSupportTest, RacerSummaryList) {
    f.put32(kSummaryCount, 3);
    const struct {
        std::uint32_t i, eax;
    } cases[] = {{0, kSummary}, {1, kSummary + 4}, {2, kSummary + 8}, {3, 0}, {0xFFFFFFFF, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.i);
        EXPECT_EQ(run(0x496300, {c.i}).eax, c.eax);
    }
    const auto diff = test_support::GuestDiff::writable(f.memory);
    run(0x496380);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kSummaryCount, 0)));
    EXPECT_EQ(run(0x496300, {0}).eax, 0u);
}

TEST_F(MissionSupportTest, PlaceAndLastPlace) {
    f.put8(kCar + 0x10, 5);        // LAN participant number
    f.put32(kCar + 0x1054, 2);     // LAN participant index
    const struct {
        const char* what;
        std::uint32_t play_mode, place, racers, lan_racing, rank;
        std::uint32_t place_eax, last_al;
    } cases[] = {
        {"last of 8", 0, 7, 8, 0, 0, 7, 1},
        {"seventh of 8", 0, 6, 8, 0, 0, 6, 0},
        {"no racers", 0, 0, 0, 0, 0, 0, 0},
        {"no racers, place 0xFF", 0, 0xFF, 0, 0, 0, 0xFF, 0},
        {"LAN: rank 3 of 4 racing", 4, 0, 8, 4, 0x7703, 3, 1},
        {"LAN: rank 2 of 4 racing", 4, 7, 8, 4, 2, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.put32(kPlayMode, c.play_mode);
        f.put8(kCar + 0xC36, static_cast<std::uint8_t>(c.place));
        answers = {{kLanRank, c.rank}};
        // c.lan_racing connected entries, each with a frame word.
        f.put32(0x7DE418, c.lan_racing);
        for (std::uint32_t i = 0; i < c.lan_racing; ++i) {
            const std::uint32_t e = 0x7DE41C + 108 * i, p = kSessionPlayers + 16 * i;
            f.put32(e, p);
            f.put32(e + 4, 0x40 + i);
            f.put32(e + 80, 1);
            f.put32(p, 0x40 + i);
            f.put32(p + 8, 3);
        }
        f.put32(0x80FB2C, c.racers);  // the race positions the count routine answers
        EXPECT_EQ(run(0x496410, {kCar}).eax, c.place_eax);
        if (c.play_mode == 4) {
            ASSERT_EQ(f.calls.size(), 1u);
            EXPECT_EQ(call(0, 1), std::vector<std::uint32_t>{5});
        } else {
            EXPECT_TRUE(f.calls.empty());
        }
        // Only AL is the answer: the rest of EAX is what the count left.
        EXPECT_EQ(run(0x496460, {kCar}).eax & 0xFF, c.last_al);
        if (c.play_mode == 4) {
            ASSERT_EQ(f.calls.size(), 1u + c.lan_racing) << "the rank, then the versus flag per entry";
            EXPECT_EQ(f.calls[0].address, kLanRank);
            EXPECT_EQ(call(0, 1), std::vector<std::uint32_t>{2});
            EXPECT_EQ(f.calls[1].address, kVersus);
            (void)kLanRacing;
        } else {
            EXPECT_TRUE(f.calls.empty()) << "the count runs within the set";
            (void)kRacerCount;
        }
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
