// The request manager's sound banks: the voice banks chosen by the listed
// requests' kinds (with the game's random draws from the module's seed), the
// loader's states, the ambient bank, the unload, and the frontend resource
// release.
#include "request_manager_fixture.h"

#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace rm;

constexpr std::uint32_t kLoader = 0x481BC0, kUnload = 0x481490, kResources = 0x481540;
constexpr std::uint32_t kLoadBank = 0x427700, kUnloadBank = 0x4278C0, kReleaseResource = 0x448990;
constexpr std::uint32_t kAmbient = 0x5B44EC;
constexpr std::uint32_t kRecords = 0x0C500000;  // request records, 116 bytes each
constexpr std::uint32_t kKindRecords = 0x0C510000;  // 16 bytes each
constexpr std::uint16_t kSlot[3] = {0x0100, 0x0A00, 0x0B00};

// The game's rand on a seed.
std::uint32_t draw(std::uint32_t& seed) {
    seed = seed * 214013u + 2531011u;
    return (seed >> 16) & 0x7FFF;
}

class RequestSoundsTest : public RequestManagerTest {
protected:
    std::uint32_t seed = 0x1234;
    std::vector<std::uint32_t> load_answers;  // answered in turn; 0 once used up

    void SetUp() override {
        RequestManagerTest::SetUp();
        place_page();
        for (std::uint32_t i = 0; i < 3; ++i) f.memory.put16(kBankSlots + 2 * i, kSlot[i]);
        f.image32(kAmbient, {0x12C0, 0x12C1, 0x12C2, 0x12C3});
        f.block(kRecords, 116 * 8);
        f.block(kKindRecords, 16 * 8);
        f.module.rand_seed = &seed;
        f.stand_in(kLoadBank, 0, [this](TranslatedFixture&, const PcRaceCall&) {
            if (load_answers.empty()) return 0u;
            const std::uint32_t a = load_answers.front();
            load_answers.erase(load_answers.begin());
            return a;
        });
        f.stand_in(kUnloadBank, 0, [](TranslatedFixture&, const PcRaceCall& c) { return c.args[0] ^ 0xFFFF; });
        f.stand_in(kReleaseResource, 0);
    }
    // A request list of requests of the given (kind, variant) pairs.
    void requests(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& kinds) {
        const std::uint32_t list = new_list(0);
        for (std::uint32_t i = 0; i < kinds.size(); ++i) {
            const std::uint32_t kr = kKindRecords + 16 * i;
            f.put32(kr, kinds[i].first);
            f.put32(kr + 4, kinds[i].second);
            f.put8(kr + 8, 0xEE);
            f.put32(kRecords + 116 * i + 0x58, kr);
            f.run(0x4820B0, list, {kRecords + 116 * i});
        }
        set_field(kRequestList, list);
        f.calls.clear();
    }
    std::uint16_t bank(std::uint32_t i) const { return f.u16(rm::field(kBanks) + 2 * i); }
    std::uint32_t step() {
        const auto r = f.run(kLoader, kManager, {}, 0x5555);
        EXPECT_EQ(r.removed, 0u);
        return r.eax;
    }
};

TEST_F(RequestSoundsTest, TwoKindsGiveTwoBanksAndAnEnd) {
    requests({{1, 0}, {1, 0}, {2, 0}});
    f.memory.put16(rm::field(kBanks) + 4, 0x7777);
    f.memory.put16(rm::field(kBanks) + 6, 0x7777);  // past the end mark
    const auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(step(), 1u);
    // Two banks and the end mark, the collecting state left for the loads
    // (their count stays 0); the walk ran off the list's end.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u16(rm::field(kBanks), 0x808A | kSlot[0])
                               .u16(rm::field(kBanks) + 2, 0x8087 | kSlot[1])
                               .u16(rm::field(kBanks) + 4, 0)
                               .u32(rm::field(kBankState), 1)
                               .u32(field(kRequestList) + kListCursor, 0)));
    EXPECT_TRUE(f.calls.empty());
    EXPECT_EQ(seed, 0x1234u) << "no draw";
}

// The code of each kind (and variant) on a single request, with the draws
// and picks of kinds 13 and 16; `draws` is the modulus of the draw made, 0
// for none.
// A request list whose last node points back to the first: the collecting
// step is refused before it moves the cursor or takes a bank.
TEST_F(RequestSoundsTest, ARequestListThatMeetsItselfIsRefusedBeforeABankIsTaken) {
    requests({{1, 0}, {2, 0}});
    const std::uint32_t list = field(kRequestList);
    f.put32(f.u32(list + kListLast) + 4, f.u32(list + kListFirst));
    f.put32(list + kListCursor, 0x1234);
    const std::uint32_t state = field(kBankState);
    f.memory.put16(rm::field(kBanks), 0x7777);  // a bank place the refusal leaves
    const auto diff = test_support::GuestDiff::writable(f.memory);
    try {
        f.run(kLoader, kManager, {});
        ADD_FAILURE() << "a request list that meets itself was walked";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("chain holds more nodes than its count"), std::string::npos) << e.what();
    }
    (void)state;
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the cursor, the banks, their count and state kept";
}

TEST_F(RequestSoundsTest, TheBankOfEachKind) {
    struct Case {
        std::uint32_t kind, variant;
        std::uint16_t code;  // before the draw is added; 0: no bank
        std::uint32_t draws;
        bool draw_added;
        std::uint8_t pick;  // when nothing is drawn (0xEE: untouched)
    } cases[] = {
        {1, 0, 0x808A, 0, false, 0xEE},  {2, 0, 0x8087, 0, false, 0xEE},  {3, 0, 0x8088, 0, false, 0xEE},
        {4, 0, 0x8089, 0, false, 0xEE},  {5, 0, 0x808B, 0, false, 0xEE},  {6, 0, 0x808C, 0, false, 0xEE},
        {7, 0, 0x808D, 0, false, 0xEE},  {8, 0, 0x808E, 0, false, 0xEE},  {9, 0, 0, 0, false, 0xEE},
        {10, 0, 0x8084, 0, false, 0xEE}, {11, 0, 0x80A5, 0, false, 0xEE}, {11, 1, 0x8072, 0, false, 0xEE},
        {11, 2, 0, 0, false, 0xEE},      {12, 0, 0x808F, 0, false, 0xEE}, {13, 0, 0x806C, 6, true, 0},
        {14, 0, 0x8091, 0, false, 0xEE}, {15, 0, 0x8073, 0, false, 0xEE}, {16, 0, 0x807E, 0, false, 0xEE},
        {16, 1, 0x807F, 0, false, 0xEE}, {16, 2, 0x8074, 0, false, 255},  {16, 3, 0x8080, 0, false, 0xEE},
        {16, 4, 0x8081, 0, false, 0xEE}, {16, 5, 0x807D, 0, false, 0xEE}, {16, 6, 0x8082, 3, false, 0},
        {16, 7, 0, 0, false, 0xEE},      {17, 0, 0x8092, 0, false, 0xEE}, {18, 0, 0x8094, 0, false, 0xEE},
        {19, 0, 0x8085, 0, false, 0xEE}, {20, 0, 0x8090, 0, false, 0xEE}, {21, 0, 0x8083, 0, false, 0xEE},
        {22, 0, 0x8093, 0, false, 0xEE}, {23, 0, 0x8086, 0, false, 0xEE}, {24, 0, 0x8095, 0, false, 0xEE},
        {0, 0, 0, 0, false, 0xEE},       {25, 0, 0, 0, false, 0xEE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " variant " << c.variant);
        set_field(kBankState, 0), set_field(kBankCount, 0);
        requests({{c.kind, c.variant}});
        std::uint32_t expected_seed = seed;
        std::uint32_t r = 0;
        if (c.draws != 0) r = draw(expected_seed) % c.draws;
        EXPECT_EQ(step(), 1u);
        EXPECT_EQ(seed, expected_seed);
        const std::uint16_t code = c.code == 0 ? 0 : static_cast<std::uint16_t>((c.draw_added ? c.code + r : c.code) | kSlot[0]);
        EXPECT_EQ(bank(0), code);
        EXPECT_EQ(f.u8(kKindRecords + 8), c.draws != 0 ? r : c.pick);
    }
}

TEST_F(RequestSoundsTest, Kind16Variant2DrawsWithMoreThanOneRequest) {
    requests({{16, 2}, {1, 0}});
    std::uint32_t expected_seed = seed;
    const std::uint32_t r = draw(expected_seed) % 7;
    EXPECT_EQ(step(), 1u);
    EXPECT_EQ(f.u8(kKindRecords + 8), r);
    EXPECT_EQ(bank(0), (0x8076 + r) | kSlot[0]);
    EXPECT_EQ(bank(1), 0x808A | kSlot[1]);
}

TEST_F(RequestSoundsTest, ThreePlacesAndNoRepeats) {
    // Kind 13 draws on every request, even once the list is full.
    requests({{2, 0}, {16, 0}, {1, 0}, {2, 0}, {3, 0}, {13, 0}});
    std::uint32_t expected_seed = seed;
    const std::uint32_t r = draw(expected_seed) % 6;
    EXPECT_EQ(step(), 1u);
    EXPECT_EQ(bank(0), 0x8087 | kSlot[0]);
    EXPECT_EQ(bank(1), 0x807E | kSlot[1]);
    EXPECT_EQ(bank(2), 0x808A | kSlot[2]);
    EXPECT_EQ(f.u16(rm::field(kBanks) + 6), 0u) << "no fourth place";
    EXPECT_EQ(seed, expected_seed);
    EXPECT_EQ(f.u8(kKindRecords + 16 * 5 + 8), r);
}

TEST_F(RequestSoundsTest, TheLoaderWaitsForEachBankThenTheAmbientOne) {
    requests({{1, 0}, {2, 0}});
    EXPECT_EQ(step(), 1u);  // collected
    load_answers = {1, 0, 0};
    EXPECT_EQ(step(), 1u);  // the first bank is not ready
    EXPECT_EQ(field(kBankCount), 0u);
    EXPECT_EQ(step(), 1u);
    EXPECT_EQ(field(kBankCount), 1u);
    EXPECT_EQ(step(), 1u);
    EXPECT_EQ(field(kBankCount), 2u);
    std::uint32_t expected_seed = seed;
    const std::uint32_t ambient = draw(expected_seed) % 4;
    EXPECT_EQ(step(), 1u);  // the end of the list: the ambient bank is chosen
    EXPECT_EQ(field(kBankState), 2u);
    EXPECT_EQ(field(kAmbientBank), ambient);
    load_answers = {5};
    EXPECT_EQ(step(), 1u);
    EXPECT_EQ(step(), 0u);
    EXPECT_EQ(field(kBankState), 3u);
    const std::uint32_t ambient_code = 0x12C0 + ambient;
    expect_log({{kLoadBank, kAnyEcx, {0x808A | kSlot[0]}},
                {kLoadBank, kAnyEcx, {0x808A | kSlot[0]}},
                {kLoadBank, kAnyEcx, {0x8087 | kSlot[1]}},
                {kLoadBank, kAnyEcx, {ambient_code}},
                {kLoadBank, kAnyEcx, {ambient_code}}});
    f.calls.clear();
    EXPECT_EQ(step(), 0u);
    EXPECT_TRUE(f.calls.empty()) << "done";

    // Three listed banks: the count reaching 3 ends the list.
    set_field(kBankState, 1), set_field(kBankCount, 2);
    f.memory.put16(rm::field(kBanks) + 4, 0x8095);
    load_answers.clear();
    EXPECT_EQ(step(), 1u);
    EXPECT_EQ(field(kBankCount), 3u);
    EXPECT_EQ(step(), 1u);
    EXPECT_EQ(field(kBankState), 2u);
}

TEST_F(RequestSoundsTest, AnEmptyListIsDoneAtOnceButTheAmbientBankWaits) {
    for (const int shape : {0, 1, 2}) {
        SCOPED_TRACE(shape);
        set_field(kBankState, 0);
        f.memory.put16(rm::field(kBanks), 0x8888);
        if (shape == 0) set_field(kRequestList, 0);
        if (shape == 1) requests({});
        if (shape == 2) {
            requests({{1, 0}});
            f.put32(f.u32(field(kRequestList) + kListFirst), 0);  // a first node without item
        }
        EXPECT_EQ(step(), 0u);
        EXPECT_EQ(field(kBankState), 2u);
        EXPECT_EQ(bank(0), 0u);
    }
    set_field(kAmbientBank, 1);
    f.calls.clear();
    EXPECT_EQ(step(), 0u);
    expect_log({{kLoadBank, kAnyEcx, {0x12C1}}});
    // Through the stub, on the record.
    set_field(kBankState, 3);
    EXPECT_EQ(f.run(0x46C250, 0x0BAD, {}).eax, 0u);
}

TEST_F(RequestSoundsTest, UnloadStopsAtTheFirstEmptyPlace) {
    const std::uint16_t a = 0x808A | kSlot[0], b = 0x8087 | kSlot[2];
    f.memory.put16(rm::field(kBanks), a);
    f.memory.put16(rm::field(kBanks) + 2, 0);
    f.memory.put16(rm::field(kBanks) + 4, b);
    set_field(kAmbientBank, 3), set_field(kBankCount, 2), set_field(kBankState, 3);
    const auto r = f.run(kUnload, kManager, {}, 0x5555);
    EXPECT_EQ(r.eax, 0x12C3u ^ 0xFFFF);
    EXPECT_EQ(r.removed, 0u);
    expect_log({{kUnloadBank, kAnyEcx, {a}}, {kUnloadBank, kAnyEcx, {0x12C3}}});
    EXPECT_EQ(bank(0), 0u);
    EXPECT_EQ(bank(2), b);
    EXPECT_EQ(field(kBankCount), 0u);
    EXPECT_EQ(field(kBankState), 0u);
}

TEST_F(RequestSoundsTest, ResourceReleaseTakesOnlyFlagsOfExactly1) {
    const std::uint32_t flags[14] = {1, 2, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    for (std::uint32_t i = 0; i < 14; ++i) {
        f.put32(kResourceIds + 4 * i, 600 + i);
        set_field(kResourceWanted + 4 * i, flags[i]);
    }
    set_field(kResourceState, 2);
    const auto r = f.run(kResources, kManager, {});
    EXPECT_EQ(r.removed, 0u);
    expect_log({{kReleaseResource, kAnyEcx, {600}}, {kReleaseResource, kAnyEcx, {603}}, {kReleaseResource, kAnyEcx, {613}}});
    for (std::uint32_t i = 0; i < 14; ++i) EXPECT_EQ(field(kResourceWanted + 4 * i), flags[i] == 1 ? 0 : flags[i]) << i;
    EXPECT_EQ(field(kResourceState), 0u);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
