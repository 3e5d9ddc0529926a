// The bulk set's LAN session records: the twin table the native rows and the
// network set answer, run over the bulk set's copies; what leaves the set
// and in which order; the refusals of the slot table and of a chain that
// does not end; the mark of a leaving player; the two array growths; the
// network object's race settings methods.
#include <string>

#include "../network/lan_records_runner.h"
#include "netlib_fixture.h"
#include "support/thrown.h"

#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace lan_records_cases;
using test_support::thrown;
using u32 = std::uint32_t;

class LanRecordsBulkTest : public ::testing::Test {
protected:
    TranslatedFixture f{platform::bulk_functions, platform::bulk_pops_table()};
    void SetUp() override { map_records(f); }
    std::vector<u32> made() const {
        std::vector<u32> out;
        for (const PcRaceCall& c : f.calls) out.push_back(c.address);
        return out;
    }
};

TEST_F(LanRecordsBulkTest, TheTwinTableThroughTheBulkCopies) { run_records_cases(f, lan_records_twin_cases()); }

// What each routine sends out of the set: the reset's four record resets in
// record order and nothing else, the lobby state's gate before the
// session's slot 1, which receives 0 in place of the state.
TEST_F(LanRecordsBulkTest, CallsLeavingTheSet) {
    const u32 p = player(3);
    // The four information records' resets run within the set now that it
    // holds 0x5207F0: each record's slot words read "none" afterwards.
    for (u32 j = 0; j < 4; ++j) f.put32(p + 32 + 136 * j + 56, 0x11111111);
    f.run(0x4F4BD0, p, {});
    ASSERT_EQ(made(), (std::vector<u32>{}));
    for (u32 j = 0; j < 4; ++j) {
        EXPECT_EQ(f.u32(p + 32 + 136 * j + 56), 0xFFFFFFFFu) << j;
        EXPECT_EQ(f.u32(p + 32 + 136 * j + 60), 0xFFFFFFFFu) << j;
    }
    EXPECT_EQ(f.u32(p + 12), 2u);

    const u32 s = 0x988DC8, vtable = 0x988E00;
    f.put32(vtable + 4, kStoreFirstWord);
    f.put32(s, vtable);
    f.put32(kCurrent, s);
    f.calls.clear();
    const auto r = f.run(0x48FF00, 0, {33});
    ASSERT_EQ(made(), (std::vector<u32>{0x454220, kStoreFirstWord}));
    EXPECT_EQ(f.calls[0].args[0], 1u);
    EXPECT_EQ(f.calls[1].ecx, s);
    EXPECT_EQ(f.calls[1].args[0], 0u);
    EXPECT_EQ(r.removed, 4u) << "the slot removes the state's word";
    EXPECT_EQ(f.u32(kLobbyState), 33u);

    // A removal runs wholly in the set, the four record resets with it.
    f.put32(kCurrent, kGame);
    f.put32(kGame + 20, 1);
    f.put32(kGame + 24, p);
    f.calls.clear();
    f.run(0x454BB0, kGame, {p});
    EXPECT_EQ(made(), (std::vector<u32>{}));
    EXPECT_EQ(f.u32(kGame + 20), 0u);
}

// The slot table holds ten: an insert into a full table or past the used
// slots, and a removal at or past the count, are refused naming the routine,
// before anything is written.
TEST_F(LanRecordsBulkTest, SlotTableRefusals) {
    struct Case {
        const char* name;
        u32 routine, count;
        std::vector<u32> args;
    };
    const u32 record = kScratchAt + 0x400;
    const Case cases[] = {
        {"insert into ten", 0x454490, 10, {0, record}},
        {"insert into eleven", 0x454490, 11, {0, record}},
        {"insert past two used", 0x454490, 2, {3, record}},
        {"remove at the count", 0x4544F0, 2, {2}},
        {"remove from an empty table", 0x4544F0, 0, {0}},
        {"remove from eleven", 0x4544F0, 11, {0}},
    };
    for (const Case& c : cases) {
        for (u32 k = 0; k < 10; ++k) f.write(slot(k), std::vector<std::uint8_t>(136, static_cast<std::uint8_t>(k + 1)));
        f.write(record, std::vector<std::uint8_t>(136, 0x77));
        f.put32(kSlotCount, c.count);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const std::string text = thrown<std::runtime_error>([&] { f.run(c.routine, kSlots, c.args); });
        char address[8];
        std::snprintf(address, sizeof address, "%06X", c.routine);
        EXPECT_NE(text.find(address), std::string::npos) << c.name << ": " << text;
        EXPECT_NE(text.find("name slot"), std::string::npos) << c.name << ": " << text;
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << c.name << ": the count, every slot and the record kept";
    }
}

// A chain in guest memory that loops is stopped with the kit's one text.
TEST_F(LanRecordsBulkTest, ABusyTestOverALoopingChainStops) {
    const u32 s = kScratchAt, a = kScratchAt + 0x100, b = kScratchAt + 0x120;
    f.put32(s + 12, a);
    f.put32(a + 16, b);
    f.put32(b + 16, a);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const std::string text = thrown<std::runtime_error>([&] { f.run(0x453CA0, s, {}); });
    EXPECT_NE(text.find("chain holds more nodes than its count"), std::string::npos) << text;
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
}

// The leaving mark: the reason's low byte; an unknown id marks nothing.
TEST_F(LanRecordsBulkTest, MarkingAPlayerAsLeaving) {
    const u32 s = kScratchAt, p = player(4);
    f.put32(s + 20, 1);
    f.put32(s + 24, p);
    f.put8(p, 12);
    f.write(p + 622, {0xA5, 0xA5});  // past the two bytes
    auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x453EB0, s, {12, 0x105});
    EXPECT_EQ(r.eax, p);
    EXPECT_EQ(r.removed, 8u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u8(p + 620, 1).u8(p + 621, 5))) << "the reason's low byte";
    f.put8(p + 620, 0);
    f.put8(p + 621, 0);
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x453EB0, s, {16, 3}).eax, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "an unknown id marks nothing";
    EXPECT_TRUE(f.calls.empty());
}

class LanArrayGrowthTest : public NetlibTest {
protected:
    static constexpr u32 kTib = 0x0EFB8000;
    void SetUp() override {
        NetlibTest::SetUp();
        f.module.tib = kTib;
        f.block(kTib, 64);
        f.put32(kTib, 0xFFFFFFFF);
    }
};

// Both growths: capacity + max(capacity, request), the count kept, the
// elements carried over (strings shared then released from the old storage,
// so each count is as before; addresses copied and the old ones marked),
// the old storage freed, then the new storage and capacity written.
TEST_F(LanArrayGrowthTest, GrowthOfStringAndAddressArrays) {
    struct Case {
        u32 capacity, count, request, grown;
    };
    const Case cases[] = {{0, 0, 1, 1}, {4, 4, 1, 8}, {2, 2, 5, 7}};
    for (const bool strings : {true, false}) {
        for (const Case& c : cases) {
            const u32 array = f.bump(12);
            const u32 old = c.capacity == 0 ? 0 : f.bump(4 * c.capacity);
            std::vector<u32> elements;
            for (u32 i = 0; i < c.count; ++i) {
                if (strings) {
                    const u32 block = f.bump(64 + 12);
                    f.put32(block, 2);  // shared with another array
                    f.put32(block + 4, 1);
                    f.put32(block + 8, 64);
                    f.put8(block + 12, static_cast<std::uint8_t>('a' + i));
                    elements.push_back(block + 12);
                } else {
                    elements.push_back(0x0A000001 + i);
                }
                f.put32(old + 4 * i, elements.back());
            }
            f.put32(array, old);
            f.put32(array + 4, c.capacity);
            f.put32(array + 8, c.count);
            frees.clear();
            const auto r = f.run(strings ? 0x45AAE0 : 0x45AB50, array, {c.request});
            EXPECT_EQ(r.removed, 4u);
            EXPECT_EQ(f.u32(array + 4), c.grown) << c.capacity << " by " << c.request;
            EXPECT_EQ(f.u32(array + 8), c.count);
            const u32 storage = f.u32(array);
            EXPECT_NE(storage, old);
            for (u32 i = 0; i < c.count; ++i) {
                EXPECT_EQ(f.u32(storage + 4 * i), elements[i]) << i;
                if (strings)
                    EXPECT_EQ(f.u32(elements[i] - 12), 2u) << "shared, then released from the old storage";
                else
                    EXPECT_EQ(f.u32(old + 4 * i), 0xDEADBEEFu) << "the old address destroyed";
            }
            ASSERT_EQ(frees.size(), 1u);
            EXPECT_EQ(frees[0], old) << "the old storage, also when there was none";
        }
    }
}

// An allocation refused is not written through.
TEST_F(LanArrayGrowthTest, ARefusedAllocationWritesNothing) {
    f.stand_in(kAlloc, 0);
    const u32 array = f.bump(12), old = f.bump(8);
    f.put32(old, 0x0A000001);
    f.put32(array, old);
    f.put32(array + 4, 2);
    f.put32(array + 8, 1);
    for (const u32 routine : {0x45AAE0u, 0x45AB50u}) {
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_THROW(f.run(routine, array, {1}), std::runtime_error);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << std::hex << routine;
    }
    // Growth from nothing by nothing asks no bytes: the null block is kept.
    for (const u32 routine : {0x45AAE0u, 0x45AB50u}) {
        f.put32(array, 0xC0C0C0C0);
        f.put32(array + 4, 0);
        f.put32(array + 8, 0);
        f.run(routine, array, {0});
        EXPECT_EQ(f.u32(array), 0u);
        EXPECT_EQ(f.u32(array + 4), 0u);
    }
}

// The network object's three methods: each runs its record routine on the
// race settings record whatever ECX holds.
class LanSettingsMethodsTest : public LanRecordsBulkTest {
protected:
    static constexpr u32 kRecord = 0x65A7A4, kOptions = 0x84B370, kSeed = 0x850B18;
    u32 state = 0;
    void SetUp() override {
        LanRecordsBulkTest::SetUp();
        f.block(0x65A780, 0x80);
        f.block(0x84B360, 0x60);
        f.block(0x850B00, 0x40);
        f.block(0x7C23E0, 0x120);
        f.block(0x659A40, 0x20);
        // Every course open in the licence.
        f.stand_in(0x4474E0, 4, [](TranslatedFixture&, const PcRaceCall&) { return 1u; });
        // The C runtime's strncpy, srand and rand.
        f.stand_in(0x581780, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            bool ended = false;
            for (u32 i = 0; i < c.args[2]; ++i) {
                const std::uint8_t b = ended ? 0 : x.u8(c.args[1] + i);
                ended = ended || b == 0;
                x.put8(c.args[0] + i, b);
            }
            return c.args[0];
        });
        f.stand_in(0x580F33, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            state = c.args[0];
            return 0u;
        });
        f.stand_in(0x580F40, 0, [this](TranslatedFixture&, const PcRaceCall&) {
            state = state * 214013u + 2531011u;
            return (state >> 16) & 0x7FFF;
        });
    }
};

TEST_F(LanSettingsMethodsTest, UnpackPackAndRandomOnTheFixedRecord) {
    // Unpack: sign-extended bytes, the 16-character name without its NUL.
    for (u32 i = 0; i < 40; ++i) f.put8(kRecord + i, static_cast<std::uint8_t>(i == 3 ? 0xFE : i));
    f.write(kRecord + 20, std::vector<std::uint8_t>(16, 'N'));
    f.put8(kOptions + 0x40, 0x5A);  // the name's terminator byte, untouched
    EXPECT_EQ(f.run(0x48F930, 0x659930, {}).removed, 0u);
    EXPECT_EQ(f.u32(0x84B37C), 0xFFFFFFFEu) << "setting 3 sign-extended";
    EXPECT_EQ(f.u32(0x84B388), 4u);
    EXPECT_EQ(f.u32(0x84B380), 14u);
    EXPECT_EQ(f.read(0x84B3A0, 16), std::vector<std::uint8_t>(16, 'N'));
    EXPECT_EQ(f.u8(0x84B3B0), 0x5A);

    // Pack: setting 3 of 254 gives +13 = 0; +6, +10, +15 and +36 kept.
    f.put32(0x84B37C, 254);
    f.put32(0x84B394, 0);  // course group 0: no adjustment
    for (u32 at : {6u, 10u, 15u, 36u}) f.put8(kRecord + at, 0xC3);
    f.run(0x48F940, 0, {});
    EXPECT_EQ(f.u8(kRecord + 3), 254);
    EXPECT_EQ(f.u8(kRecord + 13), 0) << "an 8-bit sum";
    for (u32 at : {6u, 10u, 15u, 36u}) EXPECT_EQ(f.u8(kRecord + at), 0xC3) << at;
    EXPECT_EQ(f.read(kRecord + 20, 16), std::vector<std::uint8_t>(16, 'N')) << "no terminator in the record";

    // Random settings from one seed: the same draws give the same record.
    f.put32(kSeed, 1234);
    f.run(0x48F960, 0x659930, {});
    u32 draw = 1234;
    auto rand = [&] {
        draw = draw * 214013u + 2531011u;
        return (draw >> 16) & 0x7FFF;
    };
    const u32 m = rand() % 4, mode = m == 3 ? 0 : m;
    EXPECT_EQ(f.u8(kRecord + 4), mode);
    EXPECT_EQ(f.u8(kRecord + 5), rand() % (mode == 0 ? 2 : mode == 1 ? 20 : 4));
    EXPECT_EQ(f.u8(kRecord + 8), rand() % 2);
    EXPECT_EQ(f.u8(kRecord + 9), rand() % 100 > 49 ? 1 : 0);
    EXPECT_EQ(f.u8(kRecord + 11), rand() % 100 > 49 ? 1 : 0);
}

// Group 4 without any of the courses 15 to 29 falls to 3, and on through
// every group whose kind no allowed course has.
TEST_F(LanSettingsMethodsTest, ACourseGroupFallsStepByStep) {
    struct Case {
        const char* name;
        u32 mask;
        std::uint8_t group, after;
    };
    // Courses 0, 2 and 3 (bits 4, 8, 24) of kinds 14, 15 and 17.
    const Case cases[] = {
        {"group 4, nothing allowed", 0, 4, 0},
        {"group 4, a kind-17 course", 1u << 24, 4, 3},
        {"group 4, a kind-15 course", 1u << 8, 4, 2},
        {"group 3, a kind-14 course", 1u << 4, 3, 1},
        {"group 4, a late course", 1u << 5, 4, 4},
        {"group 2, a kind-14 course", 1u << 4, 2, 1},
    };
    std::vector<u32> kinds(30, 0);
    kinds[0] = 14;
    kinds[2] = 15;
    kinds[3] = 17;
    f.image32(0x5E3104, kinds);
    for (const Case& c : cases) {
        f.put32(kRecord + 16, c.mask);
        f.put8(kRecord + 7, c.group);
        f.put8(kRecord + 8, 0);
        f.run(0x491280, kRecord, {});
        EXPECT_EQ(f.u8(kRecord + 7), c.after) << c.name;
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
