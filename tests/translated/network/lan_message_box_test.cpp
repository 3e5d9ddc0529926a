// The network message box's display, suspension, destruction, close
// readiness and leave for the menu through the fixture; what lies outside
// the set (the owner, the menu's drawing and clearing, the long text's
// scroller, the frontend base, the mode requests) is stood in and recorded.
#include <algorithm>
#include <stdexcept>

#include "network_fixture.h"

namespace velora::test {
namespace lan_message_box_tests {

constexpr std::uint32_t kBox = 0x0B100000, kOwner = 0x0B200000, kWindowTable = 0x0B300000;
constexpr std::uint32_t kSlotThunks = 0x00400600;

class LanMessageBoxTest : public NetworkTest {
protected:
    std::vector<std::uint32_t> order;  // stood-in calls as they came, window slots by their thunk
    std::vector<std::uint32_t> freed;  // the guest free's blocks
    std::uint32_t more = 0, waits = 0, leave_flag = 0, tib = 0;

    void SetUp() override {
        NetworkTest::SetUp();
        f.block(kBox, 0x1400);
        f.block(kOwner, 0x600);
        f.block(kWindowTable, 0x20);
        f.block(0x65D000, 0x1020);
        f.block(0x780200, 0x100);
        f.block(0x830C00, 0x10);
        f.block(0x659900, 0x100);
        tib = f.bump(0x40);
        f.put32(tib, 0xFFFFFFFF);
        f.module.tib = tib;
        for (std::uint32_t slot = 0; slot < 5; ++slot) {
            f.put32(kWindowTable + 4 * slot, kSlotThunks + 4 * slot);
            f.stand_in(kSlotThunks + 4 * slot, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
                EXPECT_EQ(c.ecx, kBox + 0x70);
                order.push_back(c.address);
                (void)x;
                return 0x77u;
            });
        }
        f.put32(kBox + 0x70, kWindowTable);
        f.stand_in(0x4035F0, 0, [](TranslatedFixture&, const PcRaceCall&) { return kOwner; });
        auto record = [this](std::uint32_t answer) {
            return [this, answer](TranslatedFixture&, const PcRaceCall& c) {
                order.push_back(c.address);
                return answer;
            };
        };
        f.stand_in(0x5801A7, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            freed.push_back(c.args[0]);
            return 0u;
        });
        f.stand_in(0x4ED020, 0, record(0));  // a menu item's release
        f.stand_in(0x4ED3E0, 0, record(0));
        f.stand_in(0x4EDA60, 0, record(0));
        f.stand_in(0x48F4D0, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            order.push_back(c.address);
            x.put32(c.ecx, 0x5C18C8);
            return 1u;
        });
        f.stand_in(0x48CE20, 12, [this](TranslatedFixture&, const PcRaceCall& c) {
            order.push_back(c.address);
            EXPECT_EQ(c.ecx, kBox + 0x70);
            EXPECT_EQ(c.args[0], 0x65D00Cu);
            EXPECT_EQ(c.args[1], f.u32(0x65E018));
            EXPECT_EQ(c.args[2], 1u);
            return more;
        });
        f.stand_in(0x441260, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            EXPECT_EQ(c.ecx, kOwner);
            order.push_back(c.address);
            return waits;
        });
        f.stand_in(0x450230, 0, record(0));
        f.stand_in(0x43F860, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            order.push_back(c.address);
            return leave_flag;
        });
        f.stand_in(0x43F8C0, 0, record(0));
        f.stand_in(0x4409C0, 0, record(0));
        f.stand_in(0x4EDCE0, 4, [this](TranslatedFixture& x, const PcRaceCall& c) {
            order.push_back(c.address);
            x.put32(c.ecx + 0x14, c.args[0]);
            return 0u;
        });
    }
    static constexpr std::uint32_t slot(std::uint32_t n) { return kSlotThunks + 4 * n; }
};

TEST_F(LanMessageBoxTest, DisplayCases) {
    const struct {
        const char* what;
        bool long_text;
        std::int32_t busy;
        std::uint32_t more;
        std::vector<std::uint32_t> calls;
        std::uint8_t below;  // 0x65E014 after, from 9
    } cases[] = {
        {"short text", false, 0, 0, {0x4ED3E0, slot(2), slot(3)}, 9},
        {"short text, owner busy", false, 1, 0, {0x4ED3E0, slot(2), slot(3)}, 9},
        {"long text, more below", true, 0, 1, {0x4ED3E0, slot(2), slot(3), 0x48CE20}, 1},
        {"long text, the end shown", true, -1, 0, {0x4ED3E0, slot(2), slot(3), 0x48CE20}, 0},
        {"long text, owner busy", true, 1, 1, {}, 9},
    };
    for (const auto& c : cases) {
        f.put8(kBox + 0x1322, c.long_text ? 1 : 0);
        f.put32(kOwner + 0x518, static_cast<std::uint32_t>(c.busy));
        f.put8(0x65E014, 9);
        f.put32(0x65E018, 3);
        more = c.more;
        order.clear();
        const auto r = f.run(0x492FB0, kBox, {});
        EXPECT_EQ(r.removed, 0u) << c.what;
        EXPECT_EQ(order, c.calls) << c.what;
        EXPECT_EQ(f.u8(0x65E014), c.below) << c.what;
        if (c.calls.empty()) EXPECT_EQ(r.eax & 0xFF, 1u) << c.what << ": nothing drawn";
        else if (!c.long_text) EXPECT_EQ(r.eax & 0xFF, 0u) << c.what;
        else EXPECT_EQ(r.eax, c.more) << c.what;
    }
}

TEST_F(LanMessageBoxTest, SuspendClearsTheMenuThenSuspendsTheWindow) {
    const auto r = f.run(0x492B50, kBox, {});
    EXPECT_EQ(order, (std::vector<std::uint32_t>{0x4EDA60, slot(4)}));
    EXPECT_EQ(r.eax, 0x77u) << "the window's answer";
    EXPECT_EQ(r.removed, 0u);
}

TEST_F(LanMessageBoxTest, DeleteTakesThePartsDownAndFreesOnlyWhenAsked) {
    for (const std::uint32_t flags : {0u, 1u}) {
        // One menu item in the chain, released and deleted with the menu.
        const std::uint32_t item = f.bump(0x180);
        f.put32(kBox + 0x34 + 8, item);
        f.put32(item + 372, 0);
        f.put32(kBox, 0x12345678);
        order.clear();
        f.calls.clear();
        freed.clear();
        const auto r = f.run(0x492B70, kBox, {flags});
        EXPECT_EQ(r.eax, kBox) << flags;
        EXPECT_EQ(r.removed, 4u) << flags;
        EXPECT_EQ(f.u32(kBox), 0x5C18C8u) << "the frontend base's vtable last";
        EXPECT_EQ(f.u32(kBox + 0x34 + 8), 0u) << "the menu's chain emptied";
        // The window's base part first, then the box's own.
        ASSERT_GE(order.size(), 2u);
        EXPECT_EQ(order.back(), 0x48F4D0u);
        // The window's texts and the window itself end in the frontend base's
        // destructor before the box's own does.
        std::vector<std::uint32_t> bases;
        for (const PcRaceCall& c : f.calls_to(0x48F4D0)) bases.push_back(c.ecx);
        ASSERT_GE(bases.size(), 2u);
        EXPECT_EQ(bases.back(), kBox);
        EXPECT_EQ(bases[bases.size() - 2], kBox + 0x70);
        EXPECT_EQ(std::count(order.begin(), order.end(), 0x4ED020u), 1) << "the item released";
        EXPECT_EQ(freed, flags != 0 ? (std::vector<std::uint32_t>{item, kBox}) : std::vector<std::uint32_t>{item})
            << flags;
        EXPECT_EQ(f.u32(tib), 0xFFFFFFFFu) << "the exception record unlinked";
    }
}

TEST_F(LanMessageBoxTest, CloseReadinessCases) {
    const struct {
        const char* what;
        std::uint32_t variant;
        std::uint8_t hold, blocked;
        std::uint32_t waits, answer;
        bool asks;
    } cases[] = {
        {"other variant, no hold", 2, 0, 1, 1, 5, false},
        {"other variant, held, blocked", 2, 1, 1, 0, 0, false},
        {"variant 3, owner waits", 3, 0, 0, 1, 0, true},
        {"variant 4, owner done", 4, 0, 0, 0, 5, true},
        {"variant 3, blocked", 3, 0, 1, 0, 0, false},
        {"held, owner done", 0, 1, 0, 0x100, 5, true},
    };
    for (const auto& c : cases) {
        f.put32(0x780258, c.variant);
        f.put8(kBox + 0x1321, c.hold);
        f.put8(0x830C00, c.blocked);
        waits = c.waits;
        order.clear();
        EXPECT_EQ(f.run(0x492A00, kBox, {}).eax, c.answer) << c.what;
        EXPECT_EQ(!order.empty(), c.asks) << c.what;
    }
}

TEST_F(LanMessageBoxTest, LeaveForTheMenu) {
    for (const std::uint32_t flag : {0u, 0x101u, 0x100u}) {
        leave_flag = flag;
        order.clear();
        f.calls.clear();
        f.put32(0x659944, 1);
        EXPECT_EQ(f.run(0x492A40, 0, {}).removed, 0u);
        EXPECT_EQ(order, (std::vector<std::uint32_t>{0x450230, 0x43F860, 0x43F8C0, 0x4409C0, 0x4EDCE0}));
        EXPECT_EQ(f.calls_to(0x450230)[0].args[0], 7u);
        EXPECT_EQ(f.calls_to(0x43F8C0)[0].args[0], (flag & 0xFF) != 0 ? 34u : 27u) << flag;
        EXPECT_EQ(f.u32(0x659944), 8u);
    }
}

// The game's cancel action table, by kind 0 to 30.
const std::vector<std::uint8_t> kCancelTable = {0, 1, 2, 3, 7, 7, 7, 7, 7, 7, 7, 2, 7, 7, 2, 4,
                                                7, 7, 2, 5, 2, 2, 2, 2, 2, 2, 2, 2, 2, 6, 2};

TEST_F(LanMessageBoxTest, CancelByKind) {
    f.image(0x492B28, kCancelTable);
    f.block(0x7D6800, 0x100);
    f.block(0x988F00, 0x1800);
    f.block(0x98A5F0, 0x10);
    f.stand_in(0x442F20, 8, [this](TranslatedFixture&, const PcRaceCall& c) {
        EXPECT_EQ(c.ecx, kOwner);
        EXPECT_EQ(c.args[0], 1u);
        EXPECT_EQ(c.args[1], 1u);
        order.push_back(c.address);
        return 0u;
    });
    for (std::uint32_t kind = 0; kind <= 32; ++kind) {
        f.put32(0x65E00C, kind);
        f.put32(kBox + 4, 5);
        f.put32(0x7D68D8, 1);
        f.put8(0x98A5F4, 1);
        f.put32(0x988F40 + 0x16D0, 0);
        order.clear();
        const auto r = f.run(0x492A80, kBox, {});
        const std::uint32_t follow = kind == 29 ? 32 : kind == 15 || kind == 19 ? 33 : 5;
        EXPECT_EQ(r.eax, follow != 5 ? 4u : 2u) << kind;
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(f.u32(kBox + 4), follow) << kind;
        EXPECT_EQ(f.u32(0x7D68D8), kind == 0 ? 25u : 1u) << kind;
        EXPECT_EQ(f.u8(0x98A5F4), kind <= 1 ? 0u : 1u) << kind;
        EXPECT_EQ(f.u32(0x988F40 + 0x16D0), kind == 0 ? 3u : 0u) << kind << ": the lobby's query answered 0";
        EXPECT_EQ(order, kind == 3 ? std::vector<std::uint32_t>{0x442F20} : std::vector<std::uint32_t>{}) << kind;
    }
    // An action past the eight the dispatch knows is a fault, not a jump.
    f.image(0x492B28 + 4, {8});
    f.put32(0x65E00C, 4);
    EXPECT_THROW(f.run(0x492A80, kBox, {}), std::exception);
}

// The answers the box gives about a player or a request, through the
// network set's own body (the player lookup outside it stood in).
TEST_F(LanMessageBoxTest, AnswersZeroOneAndFour) {
    f.block(0x7D6800, 0x100);
    f.block(0x988F00, 0x1800);
    f.block(0x98A5F0, 0x40);
    const std::uint32_t session = f.bump(0x100), player = f.bump(0x300), pending = 0x830D48;
    f.block(0x830D00, 0x80);
    std::vector<std::uint32_t> looked;
    f.stand_in(0x453E70, 4, [&](TranslatedFixture&, const PcRaceCall& c) {
        EXPECT_EQ(c.ecx, session);
        looked.push_back(c.args[0]);
        return c.args[0] == 12 ? player : 0u;
    });
    // Code 0 without a session: nothing written, nothing asked.
    f.put32(0x7D68AC, 0);
    auto r = f.run(0x491FE0, pending, {0, 0});
    EXPECT_EQ(r.removed, 8u);
    EXPECT_TRUE(looked.empty());
    // Code 0: the selected slot's player marked for removal, kind 0; a slot
    // outside the list names no player.
    f.put32(0x7D68AC, session);
    f.put32(session + 0x14, 2);
    const std::uint32_t row = f.bump(4);
    f.memory.put16(row, 12);
    f.put32(session + 0x18 + 4, row);
    for (const std::uint32_t slot : {1u, 2u, 0xFFFFFFFFu}) {
        looked.clear();
        f.put8(player + 0x26C, 0);
        f.put8(player + 0x26D, 9);
        f.put32(0x659940, slot);
        EXPECT_EQ(f.run(0x491FE0, pending, {0, 0}).removed, 8u);
        EXPECT_EQ(looked, slot == 1 ? std::vector<std::uint32_t>{12} : std::vector<std::uint32_t>{}) << slot;
        EXPECT_EQ(f.u8(player + 0x26C), slot == 1 ? 1u : 0u) << slot;
        EXPECT_EQ(f.u8(player + 0x26D), slot == 1 ? 0u : 9u) << slot;
    }
    // Codes 1 and 4: a lobby request of state 1 or 2 from the pending
    // records' values, the lobby's event reset and posted.
    const std::uint32_t info = f.bump(0x40), received = f.bump(0x40);
    f.put32(pending + 8, info);
    f.put32(info + 0x18, 0x1111);
    f.put32(info + 0x1C, 0x2222);
    f.put32(pending, received);
    f.put32(received + 0x10, 0x3333);
    f.put32(received + 0x14, 0x4444);
    for (const std::uint32_t code : {1u, 4u}) {
        f.put32(0x988F40 + 0x16DC, 7);
        f.put8(0x988F40 + 0x16CD, 7);
        f.put32(0x988F44, 5);
        f.put32(0x988F48, 5);
        f.put32(0x988F4C, 5);
        EXPECT_EQ(f.run(0x491FE0, pending, {code, 0}).removed, 8u);
        EXPECT_EQ(f.u32(0x988F40 + 0x16B8), code == 1 ? 0x1111u : 0x3333u);
        EXPECT_EQ(f.u32(0x988F40 + 0x16BC), code == 1 ? 0x2222u : 0x4444u);
        EXPECT_EQ(f.u32(0x988F40 + 0x16D0), code == 1 ? 1u : 2u);
        EXPECT_EQ(f.u8(0x988F40 + 0x16CD), 0u);
        EXPECT_EQ(f.u32(0x988F40 + 0x16DC), 0u);
        EXPECT_EQ(f.u32(0x988F44), 1u);
        EXPECT_EQ(f.u32(0x988F48), 0u);
        EXPECT_EQ(f.u32(0x988F4C), 0xFFFFFFFFu);
    }
}

}  // namespace lan_message_box_tests
}  // namespace velora::test
