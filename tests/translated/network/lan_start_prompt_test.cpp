// The start prompt a host sees when its start was refused: its window and
// menu as init builds them for each message, the control's answers by
// message, item, input and session, and the suspend that leaves message
// 500 behind. Its four routines have no native rows: they always run
// translated.
#include <bit>
#include <string>
#include <tuple>

#include "net_screens_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test::lan_start_prompt_tests {
namespace {

constexpr std::uint32_t kPrompt = kScreensRecords, kPromptVtable = kScreensRecords + 0x1400;
constexpr std::uint32_t kWindowVtable = kScreensRecords + 0x1480, kMessage = 0x68DC70;
constexpr std::uint32_t kTexts = kScreensRecords + 0x1800;
constexpr std::uint32_t kSessionObject = 0x7D6A00, kLinks = 0x7D68E0;
// A race link table entry as a new race writes it for a player's id.
void new_race_entry(test_support::GuestWrites& w, std::uint32_t e, std::uint16_t id) {
    w.u16(e, id).u16(e + 2, id).u32(e + 4, 0xFFFFFFFF).u32(e + 8, 0xFFFFFFFF).u8(e + 12, 0).u32(e + 16, 0);
}
// The window's slots (none of them removes a word) and the prompt's input
// query (one word removed), at the test slots the pops table lists.
constexpr std::uint32_t kWindowSlot = 0x400230, kInputSlot = 0x400210;

class LanStartPromptTest : public NetScreensTest, public ::testing::WithParamInterface<NetSet> {
protected:
    LanStartPromptTest() : NetScreensTest(GetParam()) {}
protected:
    std::vector<std::uint32_t> looked_up, window_slots, items;
    std::vector<std::vector<std::uint32_t>> opened, menu_inits;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> placed;  // menu x, y bits
    std::vector<std::uint32_t> spacing, layer, resets, moves;
    std::uint32_t input = 12;

    void SetUp() override {
        NetScreensTest::SetUp();
        f.block(0x68DC60, 0x40);
        f.block(0x7D6800, 0x1000);
        f.block(0x65F0C0, 0x40);
        f.image32(0x5B4354, {bits(6.5f)});
        f.put32(kPrompt, kPromptVtable);
        for (std::uint32_t i = 0; i < 5; ++i) f.put32(kWindowVtable + 4 * i, kWindowSlot);
        f.put32(kPromptVtable + 0x14, kInputSlot);
        f.put32(kPrompt + 0x70, kWindowVtable);
        f.put32(kPrompt + 0x70 + 0x1280, bits(100.0f));
        f.put32(kPrompt + 0x70 + 0x1284, bits(50.25f));
        f.put32(0x68DC74, bits(120.0f));
        f.put32(0x68DC78, bits(80.0f));
        f.put32(0x68DC7C, bits(400.0f));
        f.put32(0x68DC80, bits(160.0f));
        f.stand_in(kWindowSlot, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            // Which slot: the window's vtable word the call went through is
            // not seen here, so the test counts calls in order.
            (void)x;
            window_slots.push_back(c.ecx);
            return 0u;
        });
        f.stand_in(kInputSlot, 4, [this](TranslatedFixture&, const PcRaceCall& c) {
            EXPECT_EQ(c.args[0], 1u);
            return input;
        });
        f.stand_in(0x465EB0, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            looked_up.push_back(c.args[0]);
            return kTexts + c.args[0];
        });
        f.stand_in(0x48D0C0, 36, [this](TranslatedFixture&, const PcRaceCall& c) {
            opened.push_back(std::vector<std::uint32_t>(c.args, c.args + 9));
            return 0u;
        });
        f.stand_in(0x48CA90, 0, [](TranslatedFixture&, const PcRaceCall&) { return 263u; });
        f.stand_in(0x48CAD0, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            platform::pc_answer_st0(c, static_cast<double>(real(x.u32(c.ecx + 0x1280))) + 12.0);
            return 0u;
        });
        f.stand_in(0x48CAE0, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            platform::pc_answer_st0(c, static_cast<double>(real(x.u32(c.ecx + 0x1284))) + 38.0);
            return 0u;
        });
        f.stand_in(0x4ECFB0, 20, [this](TranslatedFixture&, const PcRaceCall& c) {
            menu_inits.push_back(std::vector<std::uint32_t>(c.args, c.args + 5));
            return 0u;
        });
        f.stand_in(0x4ED8A0, 8, [this](TranslatedFixture&, const PcRaceCall& c) {
            placed.push_back({c.args[0], c.args[1]});
            return 0u;
        });
        f.stand_in(0x4ED880, 4, [this](TranslatedFixture&, const PcRaceCall& c) { return spacing.push_back(c.args[0]), 0u; });
        f.stand_in(0x4ED8C0, 4, [this](TranslatedFixture&, const PcRaceCall& c) { return layer.push_back(c.args[0]), 0u; });
        f.stand_in(0x4ED160, 8, [this](TranslatedFixture&, const PcRaceCall& c) {
            EXPECT_EQ(c.ecx, kPrompt + 0x34);
            items.push_back(c.args[0] - kTexts);
            return static_cast<std::uint32_t>(items.size() - 1);
        });
        f.stand_in(0x4940D0, 0, [this](TranslatedFixture&, const PcRaceCall& c) { return resets.push_back(c.ecx), 0u; });
        f.stand_in(0x4ED250, 0, [this](TranslatedFixture&, const PcRaceCall&) { return moves.push_back(2), 0u; });
        f.stand_in(0x4ED2A0, 0, [this](TranslatedFixture&, const PcRaceCall&) { return moves.push_back(4), 0u; });
    }
    // A hosting session of `players` players (ids 0x201, 0x202, ...).
    void session(std::int32_t players) {
        f.put32(0x7D68AC, kSessionObject);
        f.put8(kSessionObject + 7, 1);
        f.put32(kSessionObject + 0x14, static_cast<std::uint32_t>(players));
        for (std::uint32_t i = 0; i < 6; ++i) {
            f.put32(kSessionObject + 0x18 + 4 * i, kSessionObject + 0x100 + 16 * i);
            f.put32(kSessionObject + 0x100 + 16 * i, 0x201 + i);
        }
    }
};

INSTANTIATE_TEST_SUITE_P(Sets, LanStartPromptTest, ::testing::Values(NetSet::network, NetSet::bulk), net_set_name);

TEST_P(LanStartPromptTest, InitBuildsTheWindowAndMenuForEachMessage) {
    for (const auto& [message, shown, want_items] : std::vector<std::tuple<std::uint32_t, std::uint32_t, std::vector<std::uint32_t>>>{
             {500, 500, {499}}, {501, 501, {497, 498}}, {502, 502, {497, 498}}, {42, 500, {499}},
             {503, 500, {499}}, {0xFFFFFE0C, 500, {499}}}) {
        looked_up.clear(), items.clear(), opened.clear(), menu_inits.clear(), placed.clear(), resets.clear();
        spacing.clear(), layer.clear(), window_slots.clear();
        f.put32(kMessage, message);
        f.put32(kPrompt + 0x08, 0);
        f.put8(kPrompt + 0x34 + 0x13, 0x55);
        // The screen id, the menu's byte and the message shown, nothing else
        // (the window, the menu and the texts are the stand-ins').
        test_support::GuestWrites want;
        want.u32(kPrompt + 0x08, 19).u8(kPrompt + 0x34 + 0x13, 0);
        if (shown != message) want.u32(kMessage, shown);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4C6DC0, kPrompt, {});
        EXPECT_TRUE(diff.wrote(want)) << message;
        EXPECT_EQ(r.eax & 0xFF, 1u);
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(f.u32(kPrompt + 0x08), 19u);
        EXPECT_EQ(f.u32(kMessage), shown) << message;
        EXPECT_EQ(window_slots, std::vector<std::uint32_t>{kPrompt + 0x70}) << "the window's init";
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0], (std::vector<std::uint32_t>{0x6255D5, kTexts + shown, 0, bits(120.0f), bits(80.0f),
                                                          bits(400.0f), bits(160.0f), 5, 0}));
        ASSERT_EQ(menu_inits.size(), 1u);
        EXPECT_EQ(menu_inits[0], (std::vector<std::uint32_t>{0x5C9908, bits(263.0f), 1, 0, 0}));
        EXPECT_EQ(f.u8(kPrompt + 0x34 + 0x13), 0u);
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_EQ(placed[0].first, bits(112.0f));
        EXPECT_EQ(placed[0].second, bits(50.25f + 38.0f + 6.5f));
        EXPECT_EQ(spacing, std::vector<std::uint32_t>{bits(17.0f)});
        EXPECT_EQ(layer, std::vector<std::uint32_t>{7});
        EXPECT_EQ(items, want_items) << message;
        EXPECT_EQ(resets, std::vector<std::uint32_t>{0x65F0C0});
    }
}

// The control's answers; a confirm that starts a new race raises the
// start generation by one and keeps the prompt.
TEST_P(LanStartPromptTest, ControlAnswersByMessageItemInputAndSession) {
    struct Row {
        std::uint32_t message;
        std::int32_t players;  // -100: no session
        std::uint32_t code, item;
        std::uint32_t result;
        bool new_race;
        std::vector<std::uint32_t> moves;
        bool reads_input;
    };
    for (const Row& row : std::vector<Row>{
             {501, 2, 0, 0, 0, true, {}, true},
             {502, 3, 0, 0, 0, true, {}, true},
             {501, 2, 0, 1, 2, false, {}, true},
             {500, 2, 0, 0, 2, false, {}, true},
             {501, 2, 1, 0, 2, false, {}, true},
             {500, 2, 2, 0, 0, false, {}, true},
             {500, 2, 4, 0, 0, false, {}, true},
             {501, 2, 2, 1, 0, false, {2}, true},
             {501, 2, 4, 1, 0, false, {4}, true},
             {501, 2, 7, 0, 0, false, {}, true},
             {501, 1, 0, 0, 2, false, {}, false},
             {501, -100, 0, 0, 0, false, {}, true},
         }) {
        moves.clear(), window_slots.clear();
        f.put32(kMessage, row.message);
        f.put32(kPrompt + 0x34, row.item);
        if (row.players == -100)
            f.put32(0x7D68AC, 0);
        else
            session(row.players);
        f.put32(0x7D68A4, 7);
        input = row.code;
        std::uint32_t reads = 0;
        f.stand_in(kInputSlot, 4, [&](TranslatedFixture&, const PcRaceCall&) { return ++reads, input; });
        // The race link table and the session's words a new race writes
        // hold other values, so that each write shows.
        for (std::uint32_t a = kLinks; a < kLinks + 6 * 20; ++a) f.put8(a, 0xA5);
        f.put32(kSessionObject + 96, 0xA5A5A5A5);
        f.put8(kSessionObject + 100, 0xA5);
        f.put32(kSessionObject + 108, 0x5EED0001);
        f.put32(0x7D688C, 0xA5A5A5A5);
        // A new race: the player count stored, an entry for each player (its
        // id twice, -1, -1, a clear byte and word), the counter stepped, the
        // session's word copied out and its byte cleared; otherwise nothing.
        test_support::GuestWrites want;
        if (row.new_race) {
            want.u32(kSessionObject + 96, static_cast<std::uint32_t>(row.players)).u32(0x7D68A4, 8);
            for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(row.players); ++i) {
                const std::uint32_t e = kLinks + 20 * i;
                const auto id = static_cast<std::uint16_t>(0x201 + i);
                new_race_entry(want, e, id);
            }
            want.u32(0x7D688C, 0x5EED0001).u8(kSessionObject + 100, 0);
        }
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4C6EF0, kPrompt, {});
        const std::string what = std::to_string(row.message) + " code " + std::to_string(row.code) + " item " +
                                 std::to_string(row.item) + " players " + std::to_string(row.players);
        EXPECT_TRUE(diff.wrote(want)) << what;
        EXPECT_EQ(r.eax, row.result) << what;
        EXPECT_EQ(f.u32(0x7D68A4), row.new_race ? 8u : 7u) << what;
        EXPECT_EQ(moves, row.moves) << what;
        EXPECT_EQ(reads, row.reads_input ? 1u : 0u) << what;
        EXPECT_EQ(window_slots, std::vector<std::uint32_t>{kPrompt + 0x70}) << "the window's control first";
        if (row.new_race) {
            EXPECT_EQ(f.u16(0x7D68E0), 0x201u) << "race record 0 reset for the first player";
        }
    }
}

TEST_P(LanStartPromptTest, DisplayAndSuspend) {
    std::vector<std::uint32_t> order;
    f.stand_in(0x4ED3E0, 0, [&](TranslatedFixture&, const PcRaceCall& c) { return order.push_back(c.ecx), 0u; });
    f.stand_in(0x4EDA60, 0, [&](TranslatedFixture&, const PcRaceCall& c) { return order.push_back(c.ecx), 0u; });
    f.stand_in(kWindowSlot, 0, [&](TranslatedFixture&, const PcRaceCall& c) { return order.push_back(c.ecx), 0u; });
    const auto drawn = test_support::GuestDiff::writable(f.memory);
    f.run(0x4C6F90, kPrompt, {});
    EXPECT_TRUE(drawn.wrote(test_support::GuestWrites())) << "the display writes nothing";
    EXPECT_EQ(order, (std::vector<std::uint32_t>{kPrompt + 0x34, kPrompt + 0x70}));
    order.clear();
    f.put32(kMessage, 502);
    const auto suspended = test_support::GuestDiff::writable(f.memory);
    f.run(0x4C6FB0, kPrompt, {});
    EXPECT_TRUE(suspended.wrote(test_support::GuestWrites().u32(kMessage, 500))) << "message 500 alone";
    EXPECT_EQ(order, (std::vector<std::uint32_t>{kPrompt + 0x34, kPrompt + 0x70}));
    EXPECT_EQ(f.u32(kMessage), 500u);
}

}  // namespace
}  // namespace velora::test::lan_start_prompt_tests
