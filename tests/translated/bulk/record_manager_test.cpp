// The menus' record manager: board numbers, the slot queue, the request
// builder with its page keys, the row tests, the detail start and the idle
// test. The record request's set-up, the detail start and both idle tests
// run in the set: the cases read the requests' fields.
#include "frontend_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kManager = 0x65F0C0, kSlots = kManager + 0x1D9F4, kUsed = kManager + 0x1DB20;
constexpr std::uint32_t kRequest = 0x98A708, kDetail = 0x98AAA0;
constexpr std::uint32_t kReset = 0x435FF0;

std::uint32_t slot(std::uint32_t i) { return kSlots + 20 * i; }
std::uint32_t row(std::uint32_t i) { return kManager + 64 * i; }

class RecordManagerTest : public FrontendTest {
protected:
    void SetUp() override {
        f.block(kManager, 0x1DB40);
        f.block(0x989300, 0x1828);
        f.put32(0x98AB20, 0xAAAA0001);
        f.put32(0x98AB24, 0xBBBB0002);
        f.stand_in(kReset, 0, [](TranslatedFixture&, const PcRaceCall&) { return 1u; });
        f.stand_in(0x48F8E0, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            x.put32(c.ecx, 0);
            x.put32(c.ecx + 4, 0);
            x.put32(c.ecx + 8, 0xFFFFFFFF);
            return c.ecx;
        });
    }
    // The operation words a request set-up writes, stated against their
    // values after the call: operation, board, key low, key high, start,
    // count.
    void state_operation(test_support::StatedWrites& w, const std::vector<std::uint32_t>& words) const {
        const std::uint32_t at[] = {kRequest + 20, kRequest + 868, kRequest + 56,
                                    kRequest + 60, kRequest + 872, kRequest + 876};
        for (std::size_t i = 0; i < words.size(); ++i) w.u32(at[i], words[i]);
    }
    void queue(std::uint32_t board, std::uint32_t kind, std::uint32_t position, std::uint32_t count) {
        const auto r = f.run(0x493DE0, kManager, {board, kind, position, count});
        EXPECT_EQ(r.removed, 16u);
    }
};

TEST_F(RecordManagerTest, BoardNumbers) {
    const struct {
        std::uint32_t a, c, x, v;
        std::int32_t p;
        std::uint32_t s, board;
    } cases[] = {
        {1, 1, 3, 0, 0, 0, 4},        {1, 1, 3, 2, 0, 0, 10},      {0, 0, 2, 1, 0, 0, 227},
        {0, 2, 2, 1, 0, 0, 216},      {1, 5, 0, 0, 0, 9, 0},       {0x100, 5, 0, 0, 0, 9, 0},
        {1, 8, 0, 1, 5, 1, 187},      {1, 8, 4, 1, -1, 0, 161},    {1, 7, 0, 0, 0, 0, 45},
        {1, 7, 0, 1, 0, 1, 102},      {1, 7, 0, 2, 0, 0, 45},      {1, 7, 3, 0, -1, 0x100, 36},
        {1, 7, 3, 1, -1, 1, 84},      {1, 8, 0, 2, 0, 0x100, 127}, {1, 9, 1, 1, 0, 0, 29},
        {0, 1, 0, 0, 0, 0, 197},      {0, 3, 2, 0, 0, 5, 199},     {0, 3, 2, 0, 0, 6, 211},
        {0, 3, 2, 1, 0, 7, 227},      {0, 3, 2, 0, 0, 2, 25},      {0, 3, 0, 1, 4, 4, 186},
        {0, 3, 0, 0, 0, 3, 60},       {0, 3, 0, 0, 0, 8, 0},       {0, 3, 0, 0, 0, 0xFFFFFFFF, 0},
    };
    for (const auto& c : cases) {
        const auto r = f.run(0x493C10, 0, {c.a, c.c, c.x, c.v, static_cast<std::uint32_t>(c.p), c.s});
        EXPECT_EQ(r.eax, c.board) << c.a << " " << c.c << " " << c.x << " " << c.v << " " << c.p << " " << c.s;
        EXPECT_EQ(r.removed, 24u);
    }
}

TEST_F(RecordManagerTest, QueueDropsASixteenthSlot) {
    for (std::uint32_t i = 0; i < 14; ++i) queue(100 + i, i % 5, i, 10);
    // The fifteenth: its slot (filled first, so that each word and the
    // pending byte show) and the count.
    f.write(slot(14), std::vector<std::uint8_t>(20, 0xA5));
    auto diff = test_support::GuestDiff::writable(f.memory);
    queue(114, 14 % 5, 14, 10);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(slot(14), 114)
                               .u32(slot(14) + 4, 4)
                               .u8(slot(14) + 8, 0)
                               .u32(slot(14) + 12, 14)
                               .u32(slot(14) + 16, 10)
                               .u32(kUsed, 15)));
    // The sixteenth is dropped: nothing anywhere.
    diff = test_support::GuestDiff::writable(f.memory);
    queue(999, 1, 1, 1);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
}

TEST_F(RecordManagerTest, PendingScanAndOperations) {
    const struct {
        std::uint32_t kind;
        std::vector<std::uint32_t> words;  // operation, board, key low, key high, start, count; empty: no call
    } cases[] = {
        {0, {3, 21, 0, 0, 1, 1}},
        {1, {3, 21, 0, 0, 40, 15}},
        {2, {4, 21, 0, 0, 40, 15}},
        {3, {1, 21, 0xAAAA0001, 0xBBBB0002, 0, 15}},
        {7, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        f.calls.clear();
        f.put32(kRequest + 20, 0x99);
        f.put32(kUsed, 0);
        queue(5, 0, 0, 0);
        queue(6, 0, 0, 0);
        queue(21, c.kind, 40, 15);
        f.put8(slot(0) + 8, 1);
        f.put8(slot(1) + 8, 1);
        f.put32(kManager + 0x13D28, 9);
        f.put32(kManager + 0x13D2C, 9);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x493E50, kManager, {}, 0x12345678);
        EXPECT_EQ(r.eax, 1u);
        EXPECT_EQ(r.removed, 0u);
        expect_log({});
        // The whole difference: the third slot marked taken, the manager's
        // two words cleared, and the operation its kind asks (a kind with
        // none keeps the request as it was).
        test_support::StatedWrites w(f.memory, diff);
        state_operation(w, c.words);
        w.writes().u8(slot(2) + 8, 1).u32(kManager + 0x13D28, 0).u32(kManager + 0x13D2C, 0);
        EXPECT_TRUE(diff.wrote(w.writes()));
        // Nothing pending any more: AL 0 and nothing changes.
        f.calls.clear();
        const auto quiet = test_support::GuestDiff::writable(f.memory);
        const auto again = f.run(0x493E50, kManager, {}, 0x12345678);
        EXPECT_EQ(again.eax, 0u);
        EXPECT_TRUE(quiet.wrote(test_support::GuestWrites()));
        expect_log({});
    }
    f.put32(kUsed, 0xFFFFFFFF);
    EXPECT_EQ(f.run(0x493E50, kManager, {}).eax & 0xFF, 0u);
}

TEST_F(RecordManagerTest, PageKeys) {
    f.put32(row(0) + 56, 0x01);
    f.put32(row(0) + 60, 0x02);
    f.put32(row(2) + 56, 0x21);
    f.put32(row(2) + 60, 0x22);
    const struct {
        std::int32_t m, last, previous;
        std::uint32_t low, high;
        std::uint8_t direction;
    } cases[] = {{1, 5, 3, 0, 0, 0},     {-4, 5, 3, 0, 0, 0},  {5, 5, 3, 0x01, 0x02, 1}, {2, 5, 3, 0x01, 0x02, 1},
                 {6, 5, 3, 0x21, 0x22, 0}, {6, 5, 0, 0, 0, 0}, {6, 5, -2, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m << " " << c.last << " " << c.previous);
        f.calls.clear();
        f.put32(kUsed, 0);
        queue(8, 4, static_cast<std::uint32_t>(c.m), 12);
        f.put32(kManager + 0x13D28, static_cast<std::uint32_t>(c.last));
        f.put32(kManager + 0x13D20, static_cast<std::uint32_t>(c.previous));
        f.put32(kManager + 0x13D2C, 0x77);
        f.put8(kManager + 0x13D36, 0x55);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x493E50, kManager, {});
        // The whole difference: the page operation with its keys, the
        // direction byte, the last page, the slot marked taken; the word
        // +0x13D2C kept.
        test_support::StatedWrites w(f.memory, diff);
        state_operation(w, {6, 8, c.low, c.high, 0, 12});
        w.u32(kManager + 0x13D28, static_cast<std::uint32_t>(c.m));
        w.writes().u8(kManager + 0x13D36, c.direction).u8(slot(0) + 8, 1);
        EXPECT_TRUE(diff.wrote(w.writes()));
    }
}

TEST_F(RecordManagerTest, RowTestsDetailIdleAndReset) {
    f.put32(row(3) + 48, 0);
    f.put32(row(3) + 52, 9);
    f.put32(row(4) + 48, 0);
    f.put32(row(4) + 52, 0);
    EXPECT_EQ(f.run(0x494010, kManager, {3}, 0xAAAAAAAA).eax, 1u);
    const auto none = f.run(0x494010, kManager, {4});
    EXPECT_EQ(none.eax, 0u);
    EXPECT_EQ(none.removed, 4u);

    for (std::uint32_t i = 0; i < 15; ++i) f.put32(row(i) + 20, 0xFFFFFFFF);
    f.put32(row(5) + 20, 2);
    EXPECT_EQ(f.run(0x4940B0, kManager, {}, 0xCCCCCCCC).eax, 1u);
    f.put32(row(3) + 20, 0);
    EXPECT_EQ(f.run(0x4940B0, kManager, {}, 0xCCCCCCCC).eax, 0u);

    // The detail of row 7: refused without a key, started with one.
    auto r = f.run(0x494030, 0, {7});
    EXPECT_EQ(r.eax & 0xFF, 0u);
    EXPECT_EQ(r.removed, 4u);
    f.put32(row(7) + 48, 0x70);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x494030, 0, {7});
    EXPECT_EQ(r.eax & 0xFF, 1u);
    // The whole difference: the transfer marked (+52), its holder reset (the
    // stand-in's -1 at +12), the item's key (its high word 0 as before) and
    // the transfer started (+4).
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(kDetail + 52, 1)
                               .u32(kDetail + 12, 0xFFFFFFFF)
                               .u32(kDetail + 24, 0x70)
                               .u32(kDetail + 4, 1)));

    const struct {
        std::uint32_t operation, detail_state;
        std::uint8_t idle;
    } cases[] = {{9, 0, 1}, {9, 1, 0}, {4, 0, 0}, {4, 1, 0}};
    for (const auto& c : cases) {
        f.calls.clear();
        f.put32(kRequest + 20, c.operation);
        f.put32(kDetail + 4, c.detail_state);
        r = f.run(0x494040, 0, {});
        EXPECT_EQ(r.eax, c.idle);
        EXPECT_TRUE(f.calls.empty());
    }

    f.calls.clear();
    r = f.run(0x493DD0, 0, {});
    expect_log({{kReset, kRequest, {}}});
    EXPECT_EQ(r.eax, 1u);
    EXPECT_EQ(r.removed, 0u);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
