// The network message box's init, frame step, display, suspension,
// destruction, close readiness and leave for the menu through the fixture; what lies outside
// the set (the owner, the menu's drawing and clearing, the long text's
// character measure and line draws, the frontend base, the mode requests)
// is stood in and recorded.
#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "network_fixture.h"
#include "support/guest_ranges.h"
#include "support/window_writes.h"

namespace velora::test {
namespace lan_message_box_tests {

constexpr std::uint32_t kBox = 0x0B100000, kOwner = 0x0B200000, kWindowTable = 0x0B300000;
constexpr std::uint32_t kSlotThunks = 0x00400600;
// The message request's scroll fields (more text below, the first line
// shown), the lobby state and the record query object's request fields.
constexpr std::uint32_t kMoreBelow = 0x65E014, kFirstLine = 0x65E018, kLobbyState = 0x7D68D8, kQueryWaits = 0x98A5F4;
constexpr std::uint32_t kQuery = 0x988F40, kAnswerState = 0x65994C;

using test_support::GuestWrites;

// The box record's own fields a call writes: the follow-on word, the close
// request and hold, the long-text byte and the menu's flag byte (+0x47);
// the rest of its 4,900 bytes are the menu's and the window's.
struct BoxFields {
    std::optional<std::uint32_t> follow_on{};
    std::optional<std::uint8_t> close_request{}, close_hold{}, long_text{}, menu_flag{};
};
GuestWrites& box(GuestWrites& w, const BoxFields& b) {
    if (b.follow_on) w.u32(kBox + 4, *b.follow_on);
    if (b.close_request) w.u8(kBox + 0x1320, *b.close_request);
    if (b.close_hold) w.u8(kBox + 0x1321, *b.close_hold);
    if (b.long_text) w.u8(kBox + 0x1322, *b.long_text);
    if (b.menu_flag) w.u8(kBox + 0x47, *b.menu_flag);
    return w;
}
GuestWrites box(GuestWrites&& w, const BoxFields& b) { return box(w, b); }
// The window at +0x70 as its destructor leaves it: the window's table,
// each of its four text widgets ended through the text widget's tables,
// and the frontend base's destructor (the fixture's, which stores the base
// table) last over each of them and over the window.
GuestWrites& window_ended(GuestWrites& w) {
    return test_support::window_ended(w, kBox + 0x70, 0x5C18C8);
}
// The record query object (0x988F40) as an answer or a request leaves it:
// its state, its target's two words, the quiet byte and the wait word
// cleared, an answer's word, and its event reset and posted (+4 to +12).
GuestWrites& query_asked(GuestWrites& w, std::uint32_t state, std::uint32_t first, std::uint32_t second,
                         std::optional<std::uint32_t> answer = {}) {
    w.u32(kQuery + 0x16D0, state).u32(kQuery + 0x16B8, first).u32(kQuery + 0x16BC, second);
    w.u8(kQuery + 0x16CD, 0).u32(kQuery + 0x16DC, 0);
    if (answer) w.u32(kQuery + 0x16C4, *answer);
    return w.u32(kQuery + 4, 1).u32(kQuery + 8, 0).u32(kQuery + 12, 0xFFFFFFFF);
}
// The answer's target: the id of the record the query found (+992).
constexpr std::uint32_t kAnswerFirst = 0x0A0B0C0D, kAnswerSecond = 0x01020304;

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
    // The record query's fields an answer writes, each holding another
    // value, and the id of the record it answers about.
    void mark_query() {
        f.put32(kQuery + 992, kAnswerFirst), f.put32(kQuery + 996, kAnswerSecond);
        f.put32(kQuery + 0x16B8, 0x5A5A5A5A), f.put32(kQuery + 0x16BC, 0x5A5A5A5A);
        f.put8(kQuery + 0x16CD, 7), f.put32(kQuery + 0x16DC, 7), f.put32(kQuery + 0x16C4, 7);
        for (const std::uint32_t a : {4u, 8u, 12u}) f.put32(kQuery + a, 5);
    }
};
// The cancel's writes by message kind (the game's cancel table): the
// follow-on word where the kind names a screen; kind 0 the lobby state 25
// and the query answered 0 (request state 3); kinds 0 and 1 the query's
// wait byte cleared.
GuestWrites& cancelled(GuestWrites& w, std::uint32_t kind) {
    const std::uint32_t follow = kind == 29 ? 32 : kind == 15 || kind == 19 ? 33 : 5;
    box(w, {.follow_on = follow != 5 ? std::optional<std::uint32_t>(follow) : std::nullopt});
    if (kind == 0) query_asked(w.u32(kLobbyState, 25), 3, kAnswerFirst, kAnswerSecond, 0);
    if (kind <= 1) w.u8(kQueryWaits, 0);
    return w;
}

// A long text scrolls in the window (the set's own scroller, over the
// window's geometry and the message text's style): from the first line the
// net message word names, as many lines as the box holds, and the byte
// below says whether more follow.
TEST_F(LanMessageBoxTest, DisplayCases) {
    constexpr std::uint32_t kWindow = kBox + 0x70, kText = 0x65D00C, kFirstLine = 0x65E018;
    constexpr std::uint32_t kMeasure = 0x42C370, kPen = 0x42CC00, kDraw = 0x42CDD0;
    struct Drawn {
        std::int32_t x, y;
        std::string text;
        bool operator==(const Drawn&) const = default;
    };
    const struct {
        const char* what;
        bool long_text;
        std::int32_t busy;
        const char* text;
        std::vector<std::uint32_t> calls;
        std::vector<Drawn> drawn;
        std::uint8_t below;  // 0x65E014 after, from 9
        std::uint32_t more;  // EAX of a long text: the lines below the box
    } cases[] = {
        {"short text", false, 0, "a", {0x4ED3E0, slot(2), slot(3)}, {}, 9, 0},
        {"short text, owner busy", false, 1, "a", {0x4ED3E0, slot(2), slot(3)}, {}, 9, 0},
        {"long text, more below", true, 0, "a\nb\nc\nd\ne\nf", {0x4ED3E0, slot(2), slot(3)},
         {{0, 0, "d"}, {0, 10, "e"}}, 1, 1},
        {"long text, the end shown", true, -1, "a\nb\nc\nd\ne", {0x4ED3E0, slot(2), slot(3)},
         {{0, 0, "d"}, {0, 10, "e"}}, 0, 0},
        {"long text, owner busy", true, 1, "a\nb\nc\nd\ne\nf", {}, {}, 9, 0},
    };
    // The window at the origin, 300 wide (251 for the narrow text) and 100
    // high: 20 pixels of message under the frame, two 10-pixel lines.
    f.image(0x626468, {'%', 's', 0, 0, ' ', 0, 0, 0});
    f.image(0x628074, {0, 0, 0, 0});
    f.image(0x5C1858, {0, 0, 0, 0});
    f.put8(kWindow + 0x36, 300 & 0xFF);
    f.put8(kWindow + 0x37, 300 >> 8);
    f.put8(kWindow + 0x38, 100);
    f.put32(kWindow + 0x4D4 + 0x484, 10);
    for (std::uint32_t a : {0x42CA60u, 0x42CC60u, 0x42CCB0u, 0x42CCA0u, 0x42C360u}) f.stand_in(a, 0);
    f.stand_in(kMeasure, 0, [](TranslatedFixture& x, const PcRaceCall& w) {
        std::uint32_t n = 0;
        while (x.u8(w.args[0] + n) != 0) ++n;
        return 10 * n;
    });
    std::vector<Drawn> drawn;
    std::int32_t pen_x = 0, pen_y = 0;
    f.stand_in(kPen, 0, [&](TranslatedFixture&, const PcRaceCall& p) {
        pen_x = static_cast<std::int32_t>(p.args[0]);
        pen_y = static_cast<std::int32_t>(p.args[1]);
        return 0u;
    });
    f.stand_in(kDraw, 0, [&](TranslatedFixture& x, const PcRaceCall& d) {
        std::string line;
        for (std::uint32_t a = d.args[1]; x.u8(a) != 0; ++a) line.push_back(static_cast<char>(x.u8(a)));
        drawn.push_back({pen_x, pen_y, line});
        return 0u;
    });
    for (const auto& c : cases) {
        f.put8(kBox + 0x1322, c.long_text ? 1 : 0);
        f.put32(kOwner + 0x518, static_cast<std::uint32_t>(c.busy));
        f.put8(0x65E014, 9);
        f.put32(kFirstLine, 3);
        const std::string text = c.text;
        for (std::uint32_t i = 0; i <= text.size(); ++i) f.put8(kText + i, i < text.size() ? text[i] : 0);
        order.clear();
        drawn.clear();
        f.put32(kWindow + 0x4D4 + 0x480, 0);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x492FB0, kBox, {});
        {
            // The byte below where the long text is drawn, and the message
            // text's flags raised by the scroller.
            GuestWrites w;
            if (c.below != 9) w.u8(kMoreBelow, c.below);
            if (c.long_text && !c.calls.empty()) w.u32(kWindow + 0x4D4 + 0x480, 1);
            EXPECT_TRUE(diff.wrote(w)) << c.what;
        }
        EXPECT_EQ(r.removed, 0u) << c.what;
        EXPECT_EQ(order, c.calls) << c.what;
        EXPECT_EQ(drawn, c.drawn) << c.what;
        EXPECT_EQ(f.u8(0x65E014), c.below) << c.what;
        if (c.calls.empty()) EXPECT_EQ(r.eax & 0xFF, 1u) << c.what << ": nothing drawn";
        else if (!c.long_text) EXPECT_EQ(r.eax & 0xFF, 0u) << c.what;
        else EXPECT_EQ(r.eax, c.more) << c.what;
        if (c.long_text && !c.calls.empty()) {
            EXPECT_EQ(f.u32(kWindow + 0x4D4 + 0x480) & 1u, 1u) << c.what << ": the message text's flags raised";
        }
    }
}

TEST_F(LanMessageBoxTest, SuspendClearsTheMenuThenSuspendsTheWindow) {
    // The box's own bytes and the scroll fields hold values the suspend is
    // to leave.
    for (std::uint32_t a = kBox + 0x1320; a < kBox + 0x1324; ++a) f.put8(a, 1);
    f.put8(kMoreBelow, 9), f.put32(kFirstLine, 7);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x492B50, kBox, {});
    EXPECT_TRUE(diff.wrote(GuestWrites())) << "the menu's clearing and the window's suspend are stand-ins";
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
        // The window standing again: its table and its texts' words.
        f.put32(kBox + 0x70, kWindowTable);
        for (const std::uint32_t text : {0x48u, 0x4D4u, 0x960u, 0xDECu}) f.put32(kBox + 0x70 + text, 0);
        order.clear();
        f.calls.clear();
        freed.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x492B70, kBox, {flags});
        {
            // The base's table over the box, the menu's chain emptied and the
            // window taken down; the item's release and free are stand-ins.
            GuestWrites w;
            EXPECT_TRUE(diff.wrote(window_ended(w.u32(kBox, 0x5C18C8).u32(kBox + 0x34 + 8, 0)))) << flags;
        }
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
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x492A00, kBox, {}).eax, c.answer) << c.what;
        EXPECT_TRUE(diff.wrote(GuestWrites())) << c.what << ": a test only";
        EXPECT_EQ(!order.empty(), c.asks) << c.what;
    }
}

TEST_F(LanMessageBoxTest, LeaveForTheMenu) {
    for (const std::uint32_t flag : {0u, 0x101u, 0x100u}) {
        leave_flag = flag;
        order.clear();
        f.calls.clear();
        f.put32(0x659944, 0xA5A5A501);  // every byte of the LAN flags shows
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x492A40, 0, {}).removed, 0u);
        // The LAN flags, whole, and nothing else.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(0x659944, 8))) << flag;
        EXPECT_EQ(order, (std::vector<std::uint32_t>{0x450230, 0x43F860, 0x43F8C0, 0x4409C0, 0x4EDCE0}));
        EXPECT_EQ(f.calls_to(0x450230)[0].args[0], 7u);
        EXPECT_EQ(f.calls_to(0x43F8C0)[0].args[0], (flag & 0xFF) != 0 ? 34u : 27u) << flag;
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
        f.put32(kBox + 4, 0xA5A5A505);  // every byte of the follow-on word shows
        f.put32(0x7D68D8, 1);
        f.put8(0x98A5F4, 1);
        f.put32(0x988F40 + 0x16D0, 0);
        mark_query();
        order.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x492A80, kBox, {});
        const std::uint32_t follow = kind == 29 ? 32 : kind == 15 || kind == 19 ? 33 : 5;
        {
            GuestWrites w;
            EXPECT_TRUE(diff.wrote(cancelled(w, kind))) << kind;
        }
        EXPECT_EQ(r.eax, follow != 5 ? 4u : 2u) << kind;
        EXPECT_EQ(r.removed, 0u);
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
    // The player lookup runs in the set: the selected row's id finds its
    // record in the session's players.
    f.memory.put16(player, 12);
    for (std::uint32_t a = player + 0x26E; a < player + 0x272; ++a) f.put8(a, 0xCC);  // beyond the kind byte
    // Code 0 without a session: nothing written, nothing asked.
    f.put32(0x7D68AC, 0);
    f.put8(player + 0x26D, 9);
    {
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x491FE0, pending, {0, 0}).removed, 8u);
        EXPECT_TRUE(diff.wrote(GuestWrites()));
    }
    // Code 0: the selected slot's player marked for removal, kind 0; a slot
    // outside the list names no player.
    f.put32(0x7D68AC, session);
    f.put32(session + 0x14, 2);
    // The list's first record, another player (id 11).
    const std::uint32_t row = f.bump(0x300);
    f.memory.put16(row, 11);
    f.put32(session + 0x18, row);
    f.put32(session + 0x18 + 4, player);
    for (const std::uint32_t slot : {1u, 2u, 0xFFFFFFFFu}) {
        f.put8(player + 0x26C, 0);
        f.put8(player + 0x26D, 9);
        f.put32(0x659940, slot);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x491FE0, pending, {0, 0}).removed, 8u);
        // The player's removal byte and its kind, and nothing else.
        GuestWrites w;
        if (slot == 1) w.u8(player + 0x26C, 1).u8(player + 0x26D, 0);
        EXPECT_TRUE(diff.wrote(w)) << slot;
    }
    // Slot 0's id names its own record, not the other player of the list.
    f.put32(0x659940, 0);
    f.put8(player + 0x26C, 0);
    f.put8(row + 0x26D, 9);
    {
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x491FE0, pending, {0, 0});
        EXPECT_TRUE(diff.wrote(GuestWrites().u8(row + 0x26C, 1).u8(row + 0x26D, 0)));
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
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x491FE0, pending, {code, 0}).removed, 8u);
        GuestWrites w;
        if (code == 1) query_asked(w, 1, 0x1111, 0x2222);
        else query_asked(w, 2, 0x3333, 0x4444);
        EXPECT_TRUE(diff.wrote(w)) << code;
    }
}

// The window and the menu that init builds, by text length and kind: the
// window's place and body, its extra height, the menu's place (a short
// text's below its text, a long text's above the window's foot) and its
// answers, the second preselected for kinds 3 and 13.
TEST_F(LanMessageBoxTest, InitByLengthAndKind) {
    auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    f.block(0x65CFC0, 0x40);
    f.image32(0x5C1C44, {bits(6.5f)});
    f.image32(0x5C1858, {bits(12.0f)});
    f.image32(0x628074, {bits(8.0f)});
    f.image32(0x6281E8, {bits(3.25f)});
    std::vector<std::vector<std::uint32_t>> opened, inits, fits;
    std::vector<std::uint32_t> places, spacing, layers, items, chosen;
    f.stand_in(0x48D0C0, 36, [&](TranslatedFixture&, const PcRaceCall& c) {
        EXPECT_EQ(c.ecx, kBox + 0x70);
        opened.push_back(std::vector<std::uint32_t>(c.args, c.args + 9));
        return 0u;
    });
    f.stand_in(0x48CA90, 0, [](TranslatedFixture&, const PcRaceCall&) { return 263u; });
    f.stand_in(0x4ECFB0, 20, [&](TranslatedFixture&, const PcRaceCall& c) {
        EXPECT_EQ(c.ecx, kBox + 0x34);
        inits.push_back(std::vector<std::uint32_t>(c.args, c.args + 5));
        return 0u;
    });
    f.stand_in(0x48CEF0, 8, [&](TranslatedFixture&, const PcRaceCall& c) {
        fits.push_back({c.args[0], c.args[1]});
        return 0u;
    });
    f.stand_in(0x48CAD0, 0, [](TranslatedFixture&, const PcRaceCall& c) {
        platform::pc_answer_st0(c, 92.0);
        return 0u;
    });
    f.stand_in(0x48CAE0, 0, [](TranslatedFixture&, const PcRaceCall& c) {
        platform::pc_answer_st0(c, 141.0);
        return 0u;
    });
    f.stand_in(0x4ED8A0, 8, [&](TranslatedFixture&, const PcRaceCall& c) {
        places.push_back(c.args[0]);
        places.push_back(c.args[1]);
        return 0u;
    });
    f.stand_in(0x4ED880, 4, [&](TranslatedFixture&, const PcRaceCall& c) { return spacing.push_back(c.args[0]), 0u; });
    f.stand_in(0x4ED8C0, 4, [&](TranslatedFixture&, const PcRaceCall& c) { return layers.push_back(c.args[0]), 0u; });
    f.stand_in(0x465EB0, 0, [](TranslatedFixture&, const PcRaceCall& c) { return 0x0B180000u + c.args[0]; });
    f.stand_in(0x4ED160, 8, [&](TranslatedFixture&, const PcRaceCall& c) {
        EXPECT_EQ(c.ecx, kBox + 0x34);
        EXPECT_EQ(c.args[1], 0u);
        items.push_back(c.args[0] - 0x0B180000u);
        return 0u;
    });
    f.stand_in(0x4ED930, 4, [&](TranslatedFixture&, const PcRaceCall& c) {
        EXPECT_EQ(c.ecx, kBox + 0x34);
        chosen.push_back(c.args[0]);
        return 1u;
    });
    const std::uint32_t shortbox[] = {bits(10.0f), bits(20.0f), bits(300.0f), bits(100.0f)};
    for (std::uint32_t i = 0; i < 4; ++i) f.put32(0x65CFF4 + 4 * i, shortbox[i]);
    f.put32(0x65D008, 0x2A);
    f.put32(0x65E010, 6);
    f.put32(kBox + 0x70 + 0x12AC, 200);  // the short text's bottom
    f.memory.put16(kBox + 0xA8, 222);    // the long window's height
    const struct {
        std::uint32_t length;
        std::int32_t kind;
        std::uint8_t frame;  // a frame byte of the window set
        std::vector<std::uint32_t> fit, items, chosen;
        float y;
    } cases[] = {
        {1023, 0, 0, {1, 30}, {497, 498}, {}, 206.5f},
        {0, 4, 1, {1, 30}, {497, 498}, {}, 206.5f},
        {1023, 3, 0, {1, 30}, {497, 498}, {1}, 206.5f},
        {1024, 13, 1, {0, 30}, {497, 498}, {1}, 141.0f + 110.0f - 8.0f},
        {1024, 23, 0, {0, 30}, {497, 498}, {}, 141.0f + 142.0f - 8.0f},
        {1024, 24, 0, {0, 12}, {499}, {}, 141.0f + 142.0f - 3.25f},
        {2000, 29, 1, {0, 12}, {499}, {}, 141.0f + 110.0f - 3.25f},
        {10, 30, 0, {1, 12}, {527}, {}, 206.5f},
        {10, 77, 0, {1, 12}, {527}, {}, 206.5f},
        {10, -1, 0, {1, 30}, {497, 498}, {}, 206.5f},
    };
    for (const auto& c : cases) {
        std::memset(f.memory.at(0x65D00C, 4096, true), 0, 4096);
        std::memset(f.memory.at(0x65D00C, c.length, true), 'a', c.length);
        f.put32(0x65E00C, static_cast<std::uint32_t>(c.kind));
        f.put8(0x65E014, 9);
        f.put32(0x65E018, 7);
        f.put8(kBox + 0x1320, 1);
        f.put8(kBox + 0x1321, 1);
        f.put8(kBox + 0x1322, 5);
        f.put8(kBox + 0x1323, 5);  // the padding byte after the box's mode
        f.put8(kBox + 0x47, 5);
        f.put8(kBox + 0xB1, c.frame);
        f.put32(kBox + 4, 0);
        opened.clear(), inits.clear(), fits.clear(), places.clear(), spacing.clear(), layers.clear();
        items.clear(), chosen.clear(), order.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4927B0, kBox, {});
        const bool long_text = c.length >= 1024;
        const std::string what = std::to_string(c.length) + " characters, kind " + std::to_string(c.kind);
        EXPECT_EQ(r.eax & 0xFF, 1u) << what;
        EXPECT_EQ(r.removed, 0u) << what;
        {
            // The box's close request and hold cleared, its follow-on word,
            // its mode and the menu's flag byte; a long text's scroll
            // fields reset. The window and the menu are the stand-ins'.
            GuestWrites w;
            box(w, {.follow_on = 0x2A, .close_request = 0, .close_hold = 0, .long_text = long_text ? 1 : 0, .menu_flag = 0});
            if (long_text) w.u8(kMoreBelow, 1).u32(kFirstLine, 0);
            EXPECT_TRUE(diff.wrote(w)) << what;
        }
        EXPECT_EQ(order, std::vector<std::uint32_t>{slot(1)}) << what << ": the window's init";
        const std::vector<std::uint32_t> open =
            long_text ? std::vector<std::uint32_t>{0x6255D5, 0x6255D5, 0, bits(80.0f), bits(129.0f), bits(480.0f),
                                                   bits(222.0f), 6, 0}
                      : std::vector<std::uint32_t>{0x6255D5, 0x65D00C, 0, shortbox[0], shortbox[1], shortbox[2],
                                                   shortbox[3], 6, 0};
        EXPECT_EQ(opened, std::vector<std::vector<std::uint32_t>>{open}) << what;
        EXPECT_EQ(inits, (std::vector<std::vector<std::uint32_t>>{{0x65CFC4, bits(263.0f), 1, 0, 96}})) << what;
        EXPECT_EQ(fits, std::vector<std::vector<std::uint32_t>>{c.fit}) << what;
        EXPECT_EQ(places, (std::vector<std::uint32_t>{bits(92.0f), bits(c.y)})) << what;
        EXPECT_EQ(spacing, std::vector<std::uint32_t>{bits(17.0f)}) << what;
        EXPECT_EQ(layers, std::vector<std::uint32_t>{7}) << what;
        EXPECT_EQ(items, c.items) << what;
        EXPECT_EQ(chosen, c.chosen) << what;
    }
}

// The game's confirm action table, by kind 0 to 30.
const std::vector<std::uint8_t> kConfirmTable = {0, 1, 2, 3, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 4, 11,
                                                 11, 11, 11, 5, 6, 11, 7, 8, 9, 9, 9, 9, 9, 10, 9};

class LanMessageBoxControlTest : public LanMessageBoxTest {
protected:
    static constexpr std::uint32_t kBoxTable = 0x0B340000;
    std::uint32_t input = 0, below = 3;
    // The guest memory as the last step found it.
    std::optional<test_support::GuestDiff> since;
    void SetUp() override {
        LanMessageBoxTest::SetUp();
        f.image(0x492B28, kCancelTable);
        f.image(0x492F90, kConfirmTable);
        f.block(0x7D6800, 0x100);
        f.block(0x988F00, 0x1800);
        f.block(0x98A5F0, 0x80);
        f.block(0x672DC0, 0x40);
        f.block(0x8A8C80, 0x40);
        f.block(0x7C23C0, 0x40);
        f.block(0x830C10, 0x40);
        f.block(0x7DCBC0, 0x10);
        f.block(0x989320, 0x10);
        f.block(kBoxTable, 0x20);
        f.put32(kBox, kBoxTable);
        f.put32(kBoxTable + 0x14, kSlotOne);
        f.stand_in(kSlotOne, 4, [this](TranslatedFixture&, const PcRaceCall& c) {
            EXPECT_EQ(c.ecx, kBox);
            EXPECT_EQ(c.args[0], 0xFFFFFFFFu);
            return input;
        });
        auto record = [this](std::uint32_t answer) {
            return [this, answer](TranslatedFixture&, const PcRaceCall& c) {
                order.push_back(c.address);
                return answer;
            };
        };
        for (const std::uint32_t a : {0x4249F0u, 0x454220u, 0x454240u, 0x454100u, 0x4ED250u, 0x4ED2A0u})
            f.stand_in(a, 0, record(0));
        f.stand_in(0x440E00, 4, record(0));
        f.stand_in(0x442F20, 8, record(0));
        f.stand_in(0x48FF00, 4, record(0));
        // The pending query's records, which the answer of kind 19 reads.
        f.block(0x830D40, 0x40);
        const std::uint32_t received = f.bump(0x40);
        f.put32(0x830D48, received);
        f.put32(received + 0x10, 0x3333);
        f.put32(received + 0x14, 0x4444);
        f.stand_in(0x442EC0, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            EXPECT_EQ(c.ecx, kOwner);
            order.push_back(c.address);
            return below;
        });
    }
    std::uint32_t step(std::uint32_t action, std::uint32_t selected, std::uint32_t kind) {
        input = action;
        f.put32(kBox + 0x34, selected);
        f.put32(0x65E00C, kind);
        f.put32(kBox + 4, 5);
        f.put32(0x7D68D8, 99);
        f.put8(0x98A5F4, 1);
        f.put8(0x672DF7, 0);
        f.put32(0x8A8CAC, 0);
        f.put32(0x988F40 + 0x16D0, 0);
        mark_query();
        order.clear();
        f.calls.clear();
        since.emplace(test_support::GuestDiff::writable(f.memory));
        const auto r = f.run(0x492B90, kBox, {});
        EXPECT_EQ(r.removed, 0u);
        return r.eax;
    }
};

// Confirm on the first item for every kind, without a session: what each
// answer calls, writes and returns; kinds whose answer is to wait keep the
// box (0), kinds above 30 have no answer.
TEST_F(LanMessageBoxControlTest, ConfirmByKind) {
    f.put32(0x7D68AC, 0);
    for (std::uint32_t kind = 0; kind <= 32; ++kind) {
        // Kind 1 leaves the lobby's query, whose walk is the query's own:
        // its answer is the session case below.
        if (kind == 1) continue;
        std::uint32_t result = 0;
        std::vector<std::uint32_t> calls{0x4249F0};
        // The lobby's query answered 1 for kind 0 (request state 4), the
        // pending query's request of state 2 for kind 19 from its received
        // record; kind 22 without a session names no player; kind 3 without
        // one copies an empty name over an empty field and shuts down.
        GuestWrites w;
        switch (kind) {
        case 0:
            result = 2;
            query_asked(w.u32(kLobbyState, 25).u8(kQueryWaits, 0), 4, kAnswerFirst, kAnswerSecond, 1);
            break;
        case 2: result = 2, w.u8(0x672DF7, 1); break;
        case 23: result = 2, w.u32(0x8A8CAC, 1); break;
        case 24: case 25: case 26: case 27: case 28: case 30: result = 2; break;
        case 3: result = 2, calls.insert(calls.end(), {0x442F20, 0x454240}); break;
        case 14: result = 2, calls.push_back(0x48FF00); break;
        case 19: result = 2, query_asked(w.u32(kLobbyState, 25), 2, 0x3333, 0x4444); break;
        case 20: result = 2, w.u32(kLobbyState, 22), calls.insert(calls.end(), {0x442EC0, 0x454100}); break;
        case 22: result = 2; break;
        case 29: result = 4, box(w, {.follow_on = 32}); break;
        default: break;
        }
        EXPECT_EQ(step(0, 0, kind), result) << kind;
        EXPECT_TRUE(since->wrote(w)) << kind;
        EXPECT_EQ(order, calls) << kind;
        EXPECT_EQ(f.calls_to(0x4249F0).at(0).args[0], 64u) << kind;
        if (kind == 14) {
            EXPECT_EQ(f.calls_to(0x48FF00).at(0).args[0], 18u);
            EXPECT_EQ(f.calls_to(0x48FF00).at(0).ecx, 0x659930u);
        }
        if (kind == 20) {
            EXPECT_EQ(f.calls_to(0x454100).at(0).args[0], 1u) << "a hosted session";
        }
    }
    // Kind 20 coming from the lobby (8) goes back to it.
    below = 8;
    EXPECT_EQ(step(0, 0, 20), 2u);
    EXPECT_TRUE(since->wrote(GuestWrites().u32(kLobbyState, 22)));
    EXPECT_EQ(order, (std::vector<std::uint32_t>{0x4249F0, 0x442EC0, 0x454220, 0x454100}));
    EXPECT_EQ(f.calls_to(0x454100).at(0).args[0], 0u);
    // Back, and confirm on the second item, answer as the cancel table
    // does; any other selection keeps the box.
    for (std::uint32_t kind = 0; kind <= 32; ++kind) {
        const std::uint32_t follow = kind == 29 ? 32 : kind == 15 || kind == 19 ? 33 : 5;
        GuestWrites w;
        cancelled(w, kind);
        EXPECT_EQ(step(1, 0, kind), follow != 5 ? 4u : 2u) << kind;
        EXPECT_TRUE(since->wrote(w)) << kind << ": back";
        EXPECT_EQ(f.calls_to(0x4249F0).at(0).args[0], 0u) << kind;
        EXPECT_EQ(step(0, 1, kind), follow != 5 ? 4u : 2u) << kind;
        EXPECT_TRUE(since->wrote(w)) << kind << ": the second item";
        EXPECT_EQ(step(0, 5, kind), 0u) << kind;
        EXPECT_TRUE(since->wrote(GuestWrites())) << kind << ": selection 5";
        EXPECT_EQ(order, std::vector<std::uint32_t>{0x4249F0}) << kind << ": selection 5";
    }
    // An action past the twelve the dispatch knows is a fault.
    f.image(0x492F90 + 4, {12});
    EXPECT_THROW(step(0, 0, 4), std::exception);
}

// The answers that reach a session: kind 1 on the LAN session with the
// host's own address ends the box at once with lobby state 1, else 24;
// kind 3 takes the profile's name (cut at its 16-byte field) and tells the
// session, lobby state 21 when the owner is in variant 3.
TEST_F(LanMessageBoxControlTest, SessionAnswers) {
    const std::uint32_t table = f.bump(0x20);
    f.put32(table + 4, kSlotTwo);
    f.put32(0x98A650, table);
    f.put8(0x98A650 + 5, 1);
    f.put32(0x7D68AC, 0x98A650);
    std::vector<std::uint32_t> told;
    f.stand_in(kSlotTwo, 4, [&](TranslatedFixture&, const PcRaceCall& c) {
        EXPECT_EQ(c.ecx, 0x98A650u);
        told.push_back(c.args[0]);
        return 0u;
    });
    f.put32(0x7DCBC8, 0x0501A8C0);
    f.put32(0x7DCBCC, 7);
    f.put32(0x989328, 0x0501A8C0);
    f.put32(0x98932C, 7);
    for (const std::uint8_t joining : {0, 1}) {
        f.put8(0x98A657, joining);
        EXPECT_EQ(step(0, 0, 1), 2u);
        // The query's wait byte cleared and the lobby state; the join through
        // the query's leave also the follow-on word 13.
        GuestWrites w;
        w.u8(kQueryWaits, 0).u32(kLobbyState, joining == 0 ? 1u : 24u);
        if (joining != 0) box(w, {.follow_on = 13});
        EXPECT_TRUE(since->wrote(w)) << +joining;
    }
    for (const std::uint32_t variant : {3u, 2u}) {
        f.put32(kOwner + 0x218, variant);
        std::memset(f.memory.at(0x7C23E0, 32, true), 'n', 32);
        std::memset(f.memory.at(0x830C10, 32, true), 0x55, 32);
        told.clear();
        EXPECT_EQ(step(0, 0, 3), 2u);
        // The name cut at its field's end and terminated there, the next
        // field kept; the lobby state.
        GuestWrites w;
        EXPECT_TRUE(since->wrote(w.text(0x830C10, std::string(15, 'n')).u32(kLobbyState, variant == 3 ? 21u : 19u)))
            << variant;
        EXPECT_EQ(told, std::vector<std::uint32_t>{1});
    }
}

// The edited name's check on the network object answers "not taken" in AL,
// keeps the rest of EAX and removes nothing, whatever the object holds.
TEST_F(LanMessageBoxControlTest, TheEditedNameCheckTakesNoName) {
    for (std::uint32_t b = 0; b < 0x100; ++b) f.put8(0x659900 + b, static_cast<std::uint8_t>(b + 1));
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x48F970, 0x659930, {}, 0x12345678);
    EXPECT_EQ(r.eax, 0x12345600u);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_TRUE(diff.wrote(GuestWrites())) << "nothing anywhere";
    EXPECT_TRUE(f.calls.empty());
}

// Up and down: a long text scrolls while the cursor is on the first item
// and text lies below, else the menu moves; a pending close ends the box
// before the frame's action, unless the close must wait.
TEST_F(LanMessageBoxControlTest, ScrollingAndCloseRequests) {
    const struct {
        std::uint8_t long_text, more;
        std::uint32_t action, selected, first;
        std::vector<std::uint32_t> calls;
        std::uint32_t first_after;
    } moves[] = {
        {1, 0, 2, 0, 0, {}, 0},          {1, 0, 2, 0, 3, {}, 2},         {1, 0, 2, 1, 3, {0x4ED250}, 3},
        {0, 1, 2, 0, 3, {0x4ED250}, 3},  {1, 1, 4, 1, 3, {}, 4},         {1, 0, 4, 0, 3, {0x4ED2A0}, 3},
        {0, 1, 4, 0, 3, {0x4ED2A0}, 3},  {1, 1, 3, 0, 3, {}, 3},         {1, 0, 2, 0, 0xFFFFFFFF, {}, 0xFFFFFFFF},
    };
    for (const auto& c : moves) {
        f.put8(kBox + 0x1322, c.long_text);
        f.put8(0x65E014, c.more);
        f.put32(0x65E018, c.first);
        EXPECT_EQ(step(c.action, c.selected, 4), 0u);
        EXPECT_EQ(order, c.calls) << c.action << " " << c.first;
        // The first line where the text scrolls; a menu move is the menu's.
        GuestWrites w;
        if (c.first_after != c.first) w.u32(kFirstLine, c.first_after);
        EXPECT_TRUE(since->wrote(w)) << c.action << " " << c.first;
    }
    f.put8(kBox + 0x1322, 0);
    // A close request with 0x65994C at 0: ended, the frame's confirm unheard;
    // the edited name's check, in the set, takes no name and calls nothing.
    f.put8(kBox + 0x1320, 1);
    f.put32(0x65994C, 0);
    EXPECT_EQ(step(0, 0, 0), 2u);
    EXPECT_EQ(order, std::vector<std::uint32_t>{});
    EXPECT_TRUE(since->wrote(box(GuestWrites(), {.close_request = 0}))) << "the request alone";
    // Ready to close, held: the hold given up for the word 0x65994C.
    f.put32(0x780258, 2);
    f.put8(kBox + 0x1320, 1);
    f.put8(kBox + 0x1321, 1);
    f.put32(0x65994C, 7);
    f.put8(0x830C00, 0);
    waits = 0;
    EXPECT_EQ(step(0, 0, 0), 2u);
    EXPECT_TRUE(since->wrote(box(GuestWrites().u32(kAnswerState, 1), {.close_request = 0, .close_hold = 0})));
    EXPECT_TRUE(f.calls_to(0x43F8C0).empty());
    // Ready, not held: the menu asked for.
    f.put8(kBox + 0x1320, 1);
    f.put32(0x659944, 0xA5A5A501);
    EXPECT_EQ(step(0, 0, 0), 2u);
    // The leave's network mode word 8 (the fixture's mode setter), the
    // request cleared; the frame's confirm unheard.
    EXPECT_TRUE(since->wrote(box(GuestWrites().u32(0x659944, 8), {.close_request = 0})));
    EXPECT_EQ(f.calls_to(0x43F8C0).size(), 1u);
    // Not ready (variant 3, a close blocked): the request stays and the
    // frame's confirm is answered.
    f.put32(0x780258, 3);
    f.put8(0x830C00, 1);
    f.put8(kBox + 0x1320, 1);
    EXPECT_EQ(step(0, 0, 0), 2u);
    GuestWrites w;
    query_asked(w.u32(kLobbyState, 25).u8(kQueryWaits, 0), 4, kAnswerFirst, kAnswerSecond, 1);
    EXPECT_TRUE(since->wrote(w)) << "the request kept, kind 0's confirm";
}

}  // namespace lan_message_box_tests
}  // namespace velora::test
