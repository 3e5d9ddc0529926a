// The client constructor's native row and its translation on one heap: one
// table of the 196 bytes, each field compared as what it holds (a word, an
// address within the client, or a block the constructor made).
#include "../../lan/lan_rig.h"
#include "bridge/fresh_blocks.h"
#include "lan/lan_state.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {

using platform::lan::N;
using u32 = std::uint32_t;

enum class Field { word, within, names, buckets, handlers };
struct FieldCase {
    u32 offset;
    Field kind;
};
// The fields that hold addresses; every other word must be equal.
constexpr FieldCase kFields[] = {
    {12, Field::names},       // the host-name array's storage
    {68, Field::buckets},     // the client's map: its bucket array
    {80, Field::handlers},    // the handler list's storage
    {144, Field::buckets},    // the task manager's map: its bucket array
    {156, Field::within},     // the task manager's handler list
};

std::string text_at(platform::PcRaceMemory& m, u32 at) {
    std::string s;
    while (m.u8(at) != 0) s.push_back(static_cast<char>(m.u8(at++)));
    return s;
}

void expect_twins(platform::PcRaceMemory& m, u32 a, u32 b) {
    for (u32 o = 0; o < 196; o += 4) {
        const FieldCase* field = nullptr;
        for (const FieldCase& c : kFields)
            if (c.offset == o) field = &c;
        const u32 x = m.u32(a + o), y = m.u32(b + o);
        if (field == nullptr) {
            EXPECT_EQ(x, y) << "+" << o;
            continue;
        }
        switch (field->kind) {
        case Field::word: break;
        case Field::within: EXPECT_EQ(x - a, y - b) << "+" << o; break;
        case Field::names:
            for (u32 i = 0; i < m.u32(a + 20); ++i)
                EXPECT_EQ(text_at(m, m.u32(x + 4 * i)), text_at(m, m.u32(y + 4 * i))) << "name " << i;
            break;
        case Field::buckets:
            ASSERT_NE(x, 0u);
            ASSERT_NE(y, 0u);
            for (u32 i = 0; i < 4; ++i) EXPECT_EQ(m.u32(x + 4 * i), m.u32(y + 4 * i)) << "+" << o << " bucket " << i;
            break;
        case Field::handlers: EXPECT_EQ(m.u32(x) - a, m.u32(y) - b) << "+" << o; break;
        }
    }
}

TEST(NetlibClientChild, TranslatedAndNativeClientsAgree) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    platform::lan::State& s = lan_test::started();
    N n{lan_test::context(), s};
    const u32 native = s.heap->alloc(196), translated = s.heap->alloc(196), called = s.heap->alloc(196);
    ASSERT_NE(translated, 0u);
    EXPECT_EQ(n.client_531060(native), native);
    // The network runner sends the constructor to its translation.
    // The block's rounding past the 196 bytes patterned: a write past the
    // client shows.
    for (u32 o = 196; o < 208; ++o) s.memory.put8(translated + o, 0xA5);
    constexpr u32 kEmptyCount = 0x7246A4;  // the empty string's reference count
    const u32 empties = s.memory.u32(kEmptyCount);
    const auto blocks_before = s.heap->allocated();
    const auto diff = test_support::GuestDiff::writable(s.memory);
    EXPECT_EQ(platform::lan::run(lan_test::context(), 0x531060, translated, {}), translated);
    expect_twins(s.memory, native, translated);
    {
        // The translation's whole guest difference: the client as the native
        // row built its twin (addresses into its own blocks), its blocks as
        // the twin's hold them, and one reference on the empty string for
        // each host name. A byte already holding what it should is stated
        // only where the call changed it.
        test_support::StatedWrites stated(s.memory, diff);
        // The blocks the call took hold the heap's fill where nothing of
        // theirs is written below.
        stated.fill_of_new_blocks(blocks_before, s.heap->allocated(), platform::fresh_block_fill());
        const auto expect = [&](u32 at, u32 v) { stated.u32(at, v); };
        test_support::GuestWrites& writes = stated.writes();
        const auto block_of = [&](u32 o, u32 words) {
            for (u32 i = 0; i < words; ++i) {
                const u32 v = s.memory.u32(s.memory.u32(native + o) + 4 * i);
                expect(s.memory.u32(translated + o) + 4 * i, v >= native && v < native + 196 ? v - native + translated : v);
            }
        };
        const u32 names = s.memory.u32(translated + 20);
        for (u32 o = 0; o < 196; o += 4) {
            const FieldCase* field = nullptr;
            for (const FieldCase& c : kFields)
                if (c.offset == o) field = &c;
            const u32 v = s.memory.u32(native + o);
            expect(translated + o, field == nullptr ? v : field->kind == Field::within ? v - native + translated
                                                                                        : s.memory.u32(translated + o));
        }
        block_of(12, names);
        block_of(68, 4), block_of(144, 4), block_of(80, 1);
        writes.u32(kEmptyCount, empties + names);
        EXPECT_TRUE(diff.wrote(writes));
    }
    EXPECT_EQ(s.memory.u32(translated + 4 * 40), 0u);  // the status
    // So does a native caller's call by address.
    EXPECT_EQ(n.call(0x531060, {}, called), called);
    expect_twins(s.memory, native, called);
    EXPECT_EQ(platform::native_network_stats().faults, 0u) << platform::native_network_stats().last_fault;
}

TEST(NetlibClientTwins, TranslatedAndNativeClientsAgree) {
    const auto r = lan_test::child("NetlibClientChild.TranslatedAndNativeClientsAgree", {"VLR_NET_TR=531060"});
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

}  // namespace
}  // namespace velora::test
