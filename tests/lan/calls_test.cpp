// The calls that leave network code: the call service's rows, the guest
// sort and the array rows, native rewrites' calls by address and the
// import slots.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

#include "bridge/guest_string.h"
#include "bridge/translated_bridge.h"
#include "frontend/frontend_screen_store.h"
#include "frontend/frontend_text.h"
#include "lan_rig.h"
#include "race/race_area_manager.h"
#include "race_end/race_end_runner.h"
#include "support/guest_ranges.h"
#include "support/pack_writers_frontend.h"
#include "translated/network/network_set.h"

namespace {

using namespace velora::platform;
using lan_test::context;
using lan_test::started;
using lan_test::u32;
namespace tg = velora::test_support;

PcRaceCall call_of(u32 address, std::initializer_list<u32> args, u32 ecx = 0) {
    PcRaceCall c;
    c.address = address;
    c.ecx = ecx;
    c.count = static_cast<u32>(args.size());
    u32 i = 0;
    for (u32 a : args) c.args[i++] = a;
    return c;
}

u32 external(u32 address, std::initializer_list<u32> args, u32 ecx = 0) {
    return lan::network_external(context(), lan::state(context()), call_of(address, args, ecx));
}

std::string refusal(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

std::vector<std::uint16_t> units(const std::string& text) { return {text.begin(), text.end()}; }

// The frontend text table of these tests: text 1 of 10 bytes, text 2 of
// 16,383 (it fills the ring), text 3 of 16,384 (too long).
const FrontendTextTable& texts() {
    static FrontendTextTable* table = [] {
        auto* t = new FrontendTextTable();
        const std::vector<std::uint8_t> file = velora::test_support::write_text_table(
            {units("zero"), units("0123456789"), units(std::string(16383, 'a')), units(std::string(16384, 'b'))});
        std::string error;
        if (!t->parse(file.data(), file.size(), &error)) throw std::runtime_error(error);
        return t;
    }();
    return *table;
}

TEST(LanCalls, CallServiceRows) {
    NativeRuntimeContext& c = context();
    lan::State& s = started();
    c.session.text_table = &texts();
    PcRaceMemory& m = s.memory;
    // The guest C runtime comes first: operator new on the network heap.
    const u32 block = external(0x5802CF, {24});
    EXPECT_GE(block, 0xE000000u);
    EXPECT_EQ(s.heap->size_of(block), 32u);
    EXPECT_EQ(external(0x4035F0, {}), 0xEF00000u);
    // The race's total frame count and the word other modules map at 0x836388.
    c.race.manager.state.bytes[0x7D39DC - 0x7D3650] = 0x34;
    c.race.manager.state.bytes[0x7D39DD - 0x7D3650] = 0x12;
    EXPECT_EQ(external(0x4505D0, {}), 0x1234u);
    c.mission.g_836388 = {0x55, 0, 0, 0};
    EXPECT_EQ(external(0x495800, {}), 0x55u);
    // The library's allocation hooks: the heap only while their words are set.
    const u32 hooks[3] = {m.u32(0x85DE8C), m.u32(0x85DE90), m.u32(0x85DE94)};
    m.put32(0x85DE8C, 0);
    m.put32(0x85DE94, 0);
    EXPECT_EQ(external(0x5231D0, {16}), 0u);
    EXPECT_EQ(external(0x523210, {block, 64}), 0u);
    m.put32(0x85DE8C, 0x12345678);  // any word other than 0; the routine in it is not called
    m.put32(0x85DE94, 1);
    const u32 lib = external(0x5231D0, {16});
    EXPECT_EQ(s.heap->size_of(lib), 16u);
    m.put32(lib, 0xFEED);
    const u32 grown = external(0x523210, {lib, 64});
    EXPECT_EQ(s.heap->size_of(grown), 64u);
    EXPECT_EQ(m.u32(grown), 0xFEEDu);
    for (u32 i = 0; i < 3; ++i) m.put32(0x85DE8C + 4 * i, hooks[i]);
    const u32 own = external(0x525150, {40});
    EXPECT_EQ(s.heap->size_of(own), 48u);
    m.put32(own, 7);
    const u32 again = external(0x5251E0, {own, 100});
    EXPECT_EQ(m.u32(again), 7u);
    EXPECT_EQ(external(0x525170, {again}), 0u);
    EXPECT_EQ(s.heap->size_of(again), 0u);
    // 0x4C05F0 runs the race end's event 4 work, and only that work.
    EXPECT_EQ(external(0x4C05F0, {0x780440}), 0u);
    EXPECT_EQ(refusal([] { external(0x4C05F0, {0x780444}); }), "network: 4C05F0 on another work");
    // Frontend routines go to the owner call; a refusal is a fault.
    EXPECT_EQ(refusal([] { external(0x525240, {}); }), "network: frontend call 525240 failed");
    EXPECT_EQ(external(0x48F4D0, {}, 0x700000), 0u);
    EXPECT_EQ(m.u32(0x700000), 0x5C18C8u);
    // Below 0x430000 all twelve words of the call go along, whatever count
    // the call carries: the pause setter finds its word.
    PcRaceCall pause = call_of(0x429810, {});
    pause.args[0] = 1;
    c.frontend.service.sprite_pause = 0;
    EXPECT_EQ(lan::network_external(c, s, pause), 0u);
    EXPECT_EQ(c.frontend.service.sprite_pause, 1u);
    // A routine only the network set carries, with no row, as another
    // set's code reaches it: the module's copy answers (the selection of a
    // menu of no items, less its hidden items).
    const u32 menu = s.heap->alloc(64);
    for (u32 i = 0; i < 64; i += 4) m.put32(menu + i, 0);
    m.put32(menu, 7);
    EXPECT_EQ(external(0x4ED7C0, {}, menu), 7u);
    // Anything else.
    EXPECT_EQ(refusal([] { external(0x5815A2, {}); }), "network: PC callee 005815A2 not bridged");
    EXPECT_EQ(refusal([] { external(0x58249B, {}); }), "network: PC callee 0058249B not bridged");
    // _snprintf keeps to its count: a NUL only when the text is shorter, -1
    // when it does not fit.
    const u32 format = s.heap->alloc(16), out = s.heap->alloc(16);
    guest_put_string(m, format, "%d");
    struct Case {
        u32 value, count, result;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {{7, 4, 1, {'7', 0, 0xAA, 0xAA}},
                          {1234, 4, 4, {'1', '2', '3', '4', 0xAA}},
                          {123456, 4, 0xFFFFFFFF, {'1', '2', '3', '4', 0xAA}}};
    for (const Case& k : cases) {
        for (u32 i = 0; i < 16; ++i) m.put8(out + i, 0xAA);
        EXPECT_EQ(external(0x58171F, {out, k.count, format, k.value}), k.result) << k.value;
        for (std::size_t i = 0; i < k.bytes.size(); ++i) EXPECT_EQ(m.u8(out + static_cast<u32>(i)), k.bytes[i]) << k.value;
    }
}

TEST(LanCalls, TextRing) {
    NativeRuntimeContext& c = context();
    lan::State& s = started();
    c.session.text_table = &texts();
    s.text_used = 0;
    std::fill(s.text_ring.begin(), s.text_ring.begin() + 24, std::uint8_t{0xC3});
    {
        // The text and its end, in the ring alone.
        const auto diff = tg::GuestDiff::writable(s.memory);
        EXPECT_EQ(external(0x465EB0, {1}), 0xEF80000u);
        EXPECT_EQ(external(0x465EB0, {0}), 0xEF80000u + 12);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites().text(0xEF80000, "0123456789").text(0xEF80000 + 12, "zero")));
    }
    EXPECT_EQ(s.text_used, 20u);
    // At 16,380 a text of 10 bytes does not fit: it goes to offset 0.
    s.text_used = 16380;
    EXPECT_EQ(external(0x465EB0, {1}), 0xEF80000u);
    EXPECT_EQ(external(0x465EB0, {0}), 0xEF80000u + 12);
    // A text whose NUL lands on the ring's last byte still goes at the end;
    // one byte further on it starts the ring again.
    s.text_used = 16384 - 11;
    EXPECT_EQ(external(0x465EB0, {1}), 0xEF80000u + 16373);
    EXPECT_EQ(native_network_u8(0xEF80000 + 16383), 0u);
    EXPECT_EQ(native_network_string(0xEF80000 + 16373), "0123456789");
    s.text_used = 16384 - 10;
    EXPECT_EQ(external(0x465EB0, {1}), 0xEF80000u);
    // The longest text the ring holds, then the one it can't.
    EXPECT_EQ(external(0x465EB0, {2}), 0xEF80000u);
    EXPECT_EQ(native_network_u8(0xEF80000 + 16382), 'a');
    EXPECT_EQ(native_network_u8(0xEF80000 + 16383), 0u);
    const u32 before = s.text_used;
    {
        const auto diff = tg::GuestDiff::writable(s.memory);
        EXPECT_EQ(refusal([] { external(0x465EB0, {3}); }), "465EB0 text 3 too long");
        EXPECT_EQ(refusal([] { external(0x465EB0, {99}); }), "465EB0 text 99");
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
    }
    EXPECT_EQ(s.text_used, before);
    // At a setting label's site a missing text is the empty one, copied into
    // the ring over what lay there and stepping it by one word, so the next
    // text goes where the game's lookups put it; at the ring's last word it
    // still fits, past it the ring starts again.
    struct Step {
        u32 used;
        bool missing;
        u32 at, used_after;
    };
    const Step steps[] = {
        {0, true, 0, 4}, {4, false, 4, 16}, {16, true, 16, 20}, {16380, true, 16380, 16384}, {16384, true, 0, 4},
    };
    for (const Step& k : steps) {
        s.text_used = k.used;
        s.text_ring[k.at] = 'z';
        s.lookup_may_miss = true;
        EXPECT_EQ(external(0x465EB0, {k.missing ? 99u : 1u}), 0xEF80000u + k.at) << k.used;
        EXPECT_FALSE(s.lookup_may_miss) << k.used;
        EXPECT_EQ(s.text_used, k.used_after) << k.used;
        EXPECT_EQ(native_network_u8(0xEF80000 + k.at), k.missing ? 0u : static_cast<u32>('0')) << k.used;
    }
    c.session.text_table = nullptr;
    EXPECT_EQ(refusal([] { external(0x465EB0, {1}); }), "465EB0 text 1");
    // With no table at all a setting label's text is the empty one too.
    s.text_used = 8;
    s.text_ring[8] = 'z';
    s.lookup_may_miss = true;
    EXPECT_EQ(external(0x465EB0, {1}), 0xEF80000u + 8);
    EXPECT_EQ(s.text_used, 12u);
    EXPECT_EQ(native_network_u8(0xEF80000 + 8), 0u);
}

// 0x44C940 walks the race area's stage records once per new key; the
// context's pair answers a repeated key without reading them.
TEST(LanCalls, StagePropertyIsCached) {
    NativeRuntimeContext& c = context();
    started();
    PcRaceMemory& area = native_race_area_memory(c, nullptr, false);
    static std::uint8_t table[4] = {};
    static std::uint8_t records[240] = {};
    velora::driving::Bytes::store32(table, 0x31000000);
    area.map(0x7D33BC, table, 4);
    static std::uint8_t count[4] = {2, 0, 0, 0};
    area.map(0x7D33C4, count, 4);
    area.map(0x31000000, records, sizeof records);
    velora::driving::Bytes::store32(records + 120 + 4, 17);  // key of record 1
    velora::driving::Bytes::store32(records + 120 + 8, 0x66);
    EXPECT_EQ(external(0x44C940, {17}), 0x66u);
    EXPECT_EQ(velora::driving::Bytes::load32(c.network.stage_lookup.data()), 17u);
    EXPECT_EQ(velora::driving::Bytes::load32(c.network.stage_lookup.data() + 4), 0x66u);
    velora::driving::Bytes::store32(records + 120 + 8, 0x77);
    EXPECT_EQ(external(0x44C940, {17}), 0x66u);  // cached
    EXPECT_EQ(external(0x44C940, {18}), 0u);     // no record
    EXPECT_EQ(external(0x44C940, {17}), 0x77u);  // read again after another key
}

// ---- The sort (0x580CB0) through the counter comparison row 0x4F4680

constexpr u32 kArray = 0x720000;    // element i: the address of record i
constexpr u32 kRecords = 0x730000;  // record i: its 16-bit key at +0, 16 bytes each

std::vector<u32> sorted_ids(const std::vector<std::uint16_t>& keys) {
    lan::State& s = started();
    for (u32 i = 0; i < keys.size(); ++i) {
        s.memory.put32(kArray + 4 * i, kRecords + 16 * i);
        s.memory.put16(kRecords + 16 * i, keys[i]);
    }
    EXPECT_EQ(external(0x580CB0, {kArray, static_cast<u32>(keys.size()), 4, 0x4F4680}), 0u);
    std::vector<u32> ids;
    for (u32 i = 0; i < keys.size(); ++i) ids.push_back((s.memory.u32(kArray + 4 * i) - kRecords) / 16);
    return ids;
}

std::vector<std::uint16_t> keys_for(u32 n) {
    std::vector<std::uint16_t> keys;
    for (u32 i = 0; i < n; ++i) keys.push_back(static_cast<std::uint16_t>((i * 37 + 11) % std::max<u32>(2, n / 3)));
    return keys;
}

TEST(LanSort, EqualKeysEndAsTheGamePutsThem) {
    // A to E, one key: B, C, D, E, A.
    EXPECT_EQ(sorted_ids({4, 4, 4, 4, 4}), (std::vector<u32>{1, 2, 3, 4, 0}));
}

TEST(LanSort, RepeatedKeys) {
    EXPECT_EQ(sorted_ids(keys_for(2)), (std::vector<u32>{1, 0}));
    EXPECT_EQ(sorted_ids(keys_for(8)), (std::vector<u32>{1, 5, 3, 7, 4, 6, 2, 0}));
    EXPECT_EQ(sorted_ids(keys_for(9)), (std::vector<u32>{1, 7, 4, 2, 8, 5, 3, 0, 6}));
    const std::vector<u32> expected200 = {
        55,  187, 121, 14,  146, 80,  171, 105, 39,  64,  130, 196, 89,  23,  155, 114, 180, 48,  73,  139,
        7,   32,  164, 98,  189, 123, 57,  82,  16,  148, 107, 41,  173, 66,  0,   132, 198, 157, 25,  91,
        50,  182, 116, 9,   141, 75,  166, 100, 34,  125, 191, 59,  84,  18,  150, 109, 43,  175, 68,  2,
        134, 159, 27,  93,  52,  184, 118, 143, 77,  11,  102, 168, 36,  193, 61,  127, 86,  20,  152, 111,
        177, 45,  136, 70,  4,   29,  95,  161, 54,  186, 120, 145, 13,  79,  170, 38,  104, 195, 63,  129,
        88,  22,  154, 179, 113, 47,  138, 6,   72,  163, 31,  97,  56,  122, 188, 147, 15,  81,  40,  172,
        106, 65,  197, 131, 24,  90,  156, 49,  115, 181, 8,   140, 74,  99,  165, 33,  58,  190, 124, 83,
        149, 17,  174, 108, 42,  133, 67,  199, 1,   26,  158, 92,  183, 117, 51,  76,  10,  142, 101, 35,
        167, 126, 60,  192, 151, 85,  19,  176, 44,  110, 69,  3,   135, 94,  160, 28,  53,  185, 119, 144,
        78,  12,  103, 169, 37,  194, 128, 62,  21,  87,  153, 46,  112, 178, 71,  5,   137, 96,  30,  162};
    EXPECT_EQ(sorted_ids(keys_for(200)), expected200);
}

TEST(LanSort, ArraysOutsideTheMapAreRefused) {
    started();
    const std::string outside = "network: array outside the guest map";
    // Refused, or nothing to sort: nothing written.
    const auto diff = tg::GuestDiff::writable(started().memory);
    // The array ends past its mapping (the ntoa window is 32 bytes).
    EXPECT_EQ(refusal([] { external(0x580CB0, {0xEF90000, 9, 4, 0x4F4680}); }), outside);
    // Size x count past 2^32 in 32 bits wraps to a small product.
    EXPECT_EQ(refusal([] { external(0x580CB0, {0xE000000, 0x40000001, 4, 0x4F4680}); }), outside);
    EXPECT_EQ(refusal([] { external(0x580CB0, {0xFFFFFFF0, 2, 16, 0x4F4680}); }), outside);
    // Nothing to sort: nothing checked, nothing run.
    EXPECT_EQ(external(0x580CB0, {0x20000000, 1, 4, 0x4F4680}), 0u);
    EXPECT_EQ(external(0x580CB0, {0x20000000, 5, 0, 0x4F4680}), 0u);
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
}

// ---- The array rows

TEST(LanArrays, ConstructAndDestroy) {
    lan::State& s = started();
    PcRaceMemory& m = s.memory;
    const u32 array = s.heap->alloc(3 * 160);
    // A frontend constructor through the owner call: the UI resource record.
    EXPECT_EQ(external(0x5816BD, {array, 160, 3, 0x465160, 0}), 0u);
    for (u32 i = 0; i < 3; ++i) EXPECT_EQ(m.u32(array + 160 * i + 8), 0xFFFFFFFFu) << i;
    // Another constructor through the runner, on every element: the
    // address item's first word, and not the element's second word nor the
    // word after the last.
    for (u32 i = 0; i < 9; ++i) m.put32(array + 4 * i, 0x5A5A5A50 + i);
    {
        const auto diff = tg::GuestDiff::writable(m);
        EXPECT_EQ(external(0x5816BD, {array, 8, 4, 0x534A20, 0}), 0u);
        tg::GuestWrites writes;
        for (u32 i = 0; i < 4; ++i) writes.u32(array + 8 * i, 0xFF00FF00);
        EXPECT_TRUE(diff.wrote(writes));
    }
    // The destructor row runs the frontend's base destructor on each: its
    // class word alone.
    {
        const auto diff = tg::GuestDiff::writable(m);
        EXPECT_EQ(external(0x58165D, {array, 160, 3, 0x48F4D0}), 0u);
        tg::GuestWrites writes;
        for (u32 i = 0; i < 3; ++i) writes.u32(array + 160 * i, 0x5C18C8);
        EXPECT_TRUE(diff.wrote(writes));
    }
    // Nothing to do for no elements, whatever the size.
    const auto diff = tg::GuestDiff::writable(m);
    EXPECT_EQ(external(0x5816BD, {0x20000000, 0, 0, 0x534A20, 0}), 0u);
    EXPECT_EQ(external(0x58165D, {0x20000000, 4, 0, 0x534A20}), 0u);
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
}

// The widget record's rows as the network module answers them for its
// callers: the record as the bulk set's constructor and destructor leave it
// (the step and the layer value untouched), whichever twin answers.
TEST(LanArrays, WidgetRecordRowsLeaveTheConstructedRecord) {
    lan::State& s = started();
    PcRaceMemory& m = s.memory;
    const u32 record = s.heap->alloc(60);
    for (u32 routine : {0x51C000u, 0x51BF10u}) {
        SCOPED_TRACE(testing::Message() << std::hex << routine);
        for (u32 i = 0; i < 60; i += 4) m.put32(record + i, 0xDEADBEEF);
        const auto diff = tg::GuestDiff::writable(m);
        const auto [ran, eax] = lan_test::invoke(routine, record);
        EXPECT_TRUE(ran);
        // The constructor answers the record, the destructor 0.
        EXPECT_EQ(eax, routine == 0x51BF10u ? 0u : record);
        // The step (+0x18), the layer value (+0x30) and the bytes after
        // the flag byte +0x24 keep theirs.
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                                   .bytes(record, std::vector<std::uint8_t>(24, 0))
                                   .u8(record + 0x24, 0)
                                   .u32(record + 0x28, 0)
                                   .u32(record + 0x2C, 0xFF8F268F)
                                   .u32(record + 0x34, 0)
                                   .u32(record + 0x38, 0)));
    }
}

// The module's globals sit in windows of their own over its image, so a
// global array may run over a seam between two mappings: it is built and
// taken down whole, as every byte of it is mapped.
TEST(LanArrays, AnArrayOverASeamOfMappingsIsBuiltWhole) {
    lan::State& s = started();
    PcRaceMemory& m = s.memory;
    const u32 array = s.heap->alloc(4 * 8);
    ASSERT_NE(array, 0u);
    const std::size_t kept = m.count();
    std::array<std::uint8_t, 8> window{};
    m.map(array + 8, window.data(), window.size());  // the second element alone
    ASSERT_EQ(m.find(array, 4 * 8), nullptr);
    EXPECT_EQ(refusal([&] { external(0x5816BD, {array, 8, 4, 0x534A20, 0}); }), "(no error)");
    for (u32 i = 0; i < 4; ++i) EXPECT_EQ(m.u32(array + 8 * i), 0xFF00FF00u) << i;
    EXPECT_EQ(refusal([&] { external(0x58165D, {array, 8, 4, 0x534A20}); }), "(no error)");
    // A hole in the array is still refused.
    m.truncate(kept);
    EXPECT_EQ(refusal([] { external(0x5816BD, {0xEF90000 - 8, 8, 5, 0x534A20, 0}); }),
              "network: array outside the guest map");
}

// Construction goes first to last, destruction last to first: an element
// whose work runs past the heap's end stops the row at that element.
TEST(LanArrays, Order) {
    lan::State& s = started();
    PcRaceMemory& m = s.memory;
    const u32 array = 0xE400000 - 670;  // element i's +660 word: the third crosses the end
    for (u32 i = 0; i < 2; ++i) m.put32(array + 4 * i + 660, 0);
    EXPECT_NE(refusal([&] { external(0x5816BD, {array, 4, 3, 0x4F4580, 0}); }), "(no error)");
    EXPECT_EQ(m.u32(array + 660), 0x80000000u);
    EXPECT_EQ(m.u32(array + 4 + 660), 0x80000000u);
    for (u32 i = 0; i < 2; ++i) m.put32(array + 4 * i + 660, 0);
    EXPECT_NE(refusal([&] { external(0x58165D, {array, 4, 3, 0x4F4580}); }), "(no error)");
    EXPECT_EQ(m.u32(array + 660), 0u);
    EXPECT_EQ(m.u32(array + 4 + 660), 0u);
}

TEST(LanArrays, Refusals) {
    started();
    const std::string outside = "network: array outside the guest map";
    struct Case {
        u32 address;
        u32 base, size, count;
    };
    const Case cases[] = {
        {0x5816BD, 0xE000000, 0, 3},           // a size of 0 with elements
        {0x58165D, 0xE000000, 0, 1},
        {0x5816BD, 0xEF90000, 8, 5},           // past the window's end
        {0x58165D, 0xEF90000, 8, 5},
        {0x5816BD, 0xE000000, 0x10000, 0x10001},  // 64-bit product past 2^32
        {0x58165D, 0xFFFFFF00, 0x80, 3},
        {0x5816BD, 0x20000000, 4, 1},          // unmapped
    };
    // Refused before any element is built or taken down: nothing written.
    const auto diff = tg::GuestDiff::writable(started().memory);
    for (const Case& k : cases) {
        EXPECT_EQ(refusal([&] { external(k.address, {k.base, k.size, k.count, 0x534A20, 0}); }), outside)
            << std::hex << k.address << " " << k.base;
    }
    // A frontend constructor the owner call refuses (its 52-byte view runs
    // past the window).
    EXPECT_EQ(refusal([] { external(0x5816BD, {0xEF90000, 4, 1, 0x48F480, 0}); }),
              "network: array constructor failed");
    EXPECT_EQ(refusal([] { external(0x58165D, {0xEF90000, 4, 1, 0x48F4D0}); }),
              "network: frontend call 48F4D0 failed");
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
}

// ---- Native rewrites' calls

// What a copy of the way back to the root screens asks the module for on
// the frontend owner: a screen of a class, made by the frontend's class
// table, and the owner's kind table made again from its stack. Asked on
// another object, each is refused.
TEST(LanCalls, TheRootScreensAreTheFrontendOwners) {
    NativeRuntimeContext& c = context();
    lan::State& s = started();
    lan::map_state(c, s);
    PcRaceMemory& m = s.memory;
    auto& callbacks = c.frontend.event.callbacks;
    callbacks[0] = {0, 0x441450};
    callbacks[6] = {6, 0x441570};
    EXPECT_EQ(external(0x443EB0, {0}, lan::kOwnerWindow), screen_handle::kWelcome);
    EXPECT_EQ(external(0x443EB0, {6}, lan::kOwnerWindow), screen_handle::kNetwork6);
    EXPECT_EQ(external(0x443EB0, {1}, lan::kOwnerWindow), 0u) << "no row of the class table";
    m.put32(lan::kOwnerWindow + 644, screen_handle::kWelcome);
    m.put32(lan::kOwnerWindow + 648, screen_handle::kNetwork6);
    m.put32(lan::kOwnerWindow + 1156, 2);
    for (u32 i = 0; i < 4; ++i) m.put32(lan::kOwnerWindow + 12 + 4 * i, 0x5A5A5A5A);
    EXPECT_EQ(external(0x442E70, {}, lan::kOwnerWindow), 0u);
    EXPECT_EQ(m.u32(lan::kOwnerWindow + 12), 0u);
    EXPECT_EQ(m.u32(lan::kOwnerWindow + 16), 6u);
    EXPECT_EQ(m.u32(lan::kOwnerWindow + 20), 83u) << "no screen";
    EXPECT_EQ(m.u32(lan::kOwnerWindow + 24), 83u);
    EXPECT_EQ(refusal([] { external(0x443EB0, {0}, 0x700000); }), "network: 443EB0 on 00700000, not the owner");
    EXPECT_EQ(refusal([] { external(0x442E70, {}, 0x700000); }), "network: 442E70 on 00700000, not the owner");
    EXPECT_EQ(m.u32(lan::kOwnerWindow + 16), 6u);
}

TEST(LanCalls, CallListOrder) {
    NativeRuntimeContext& c = context();
    lan::State& s = started();
    lan::N n(c, s);
    s.memory.put32(0x700000, 0x4242);
    // The dispatch answers before the call service.
    EXPECT_EQ(n.call_list(0x48C360, {}, 0x700000), 0x4242u);
    EXPECT_EQ(n.call_list(0x4035F0, {}, 0), 0xEF00000u);
    EXPECT_EQ(n.owner(), 0xEF00000u);
    // Twelve words at most for the call service; a native row takes more.
    const std::vector<u32> thirteen(13, 1);
    EXPECT_EQ(refusal([&] { n.call_list(0x5815A2, thirteen, 0); }), "array::at");
    EXPECT_EQ(refusal([&] { n.call_list(0x5815A2, std::vector<u32>(12, 1), 0); }),
              "network: PC callee 005815A2 not bridged");
    EXPECT_EQ(n.call_list(0x570AC0, thirteen, 0x1234), 0x1234u);
    // A virtual call: the routine at the table's byte offset, ecx the object.
    s.memory.put32(0x700100, 0x700200);         // the object's table
    s.memory.put32(0x700200 + 8, 0x570AC0);     // its slot 8
    s.memory.put32(0x700200 + 12, 0x4F1CE0);    // its slot 12
    EXPECT_EQ(n.vcall(0x700100, 8), 0x700100u);
    EXPECT_EQ(n.vcall(0x700100, 12, {0x700200}), 0x700200u);
    EXPECT_EQ(s.memory.u32(0x700100), 0x700200u);
    // Winsock slots reach the Winsock layer; missing arguments read as 0.
    EXPECT_EQ(n.ws(3, {0x12345678}), 0x7856u);
    EXPECT_EQ(n.ws(7, {}), 0xFFFFFFFFu);
    EXPECT_EQ(refusal([&] { n.ws(12, {1}); }), "Winsock import 12 not bridged");
}

// The rows that take registers, which translated callers reach through the
// call service alone, are shown to an installed recorder with their
// registers before their bodies run (this recorder stops each there); no
// other call is shown to it.
struct Recorded {};
std::vector<PcRaceCall> g_recorded;
void record_and_stop(lan::State&, const PcRaceCall& call) {
    g_recorded.push_back(call);
    throw Recorded{};
}
const lan::CallRecorder kStoppingRecorder{nullptr, &record_and_stop};

TEST(LanCalls, TheRegisterRowsAreShownToTheRecorderBeforeTheyRun) {
    NativeRuntimeContext& c = context();
    lan::State& s = started();
    struct Installed {
        const lan::CallRecorder* before = lan::call_recorder;
        Installed() { lan::call_recorder = &kStoppingRecorder; }
        ~Installed() { lan::call_recorder = before; }
    } installed;
    g_recorded.clear();
    const u32 kRegisterRows[] = {0x5162F0, 0x455C30, 0x48FD90, 0x4F1260};
    for (u32 i = 0; i < 4; ++i) {
        PcRaceCall call = call_of(kRegisterRows[i], {0x11110000 + i, 0x22220000 + i});
        call.eax = 0xA0A00000 + i;
        call.ebx = 0xB0B00000 + i;
        call.ecx = 0xC0C00000 + i;
        call.esi = 0x50500000 + i;
        call.edi = 0xD0D00000 + i;
        EXPECT_THROW(lan::network_external(c, s, call), Recorded) << std::hex << kRegisterRows[i];
    }
    ASSERT_EQ(g_recorded.size(), 4u);
    for (u32 i = 0; i < 4; ++i) {
        const PcRaceCall& r = g_recorded[i];
        EXPECT_EQ(r.address, kRegisterRows[i]);
        EXPECT_EQ(r.eax, 0xA0A00000 + i);
        EXPECT_EQ(r.ebx, 0xB0B00000 + i);
        EXPECT_EQ(r.ecx, 0xC0C00000 + i);
        EXPECT_EQ(r.esi, 0x50500000 + i);
        EXPECT_EQ(r.edi, 0xD0D00000 + i);
        EXPECT_EQ(r.count, 2u);
        EXPECT_EQ(r.args[0], 0x11110000 + i);
        EXPECT_EQ(r.args[1], 0x22220000 + i);
    }
    // A row that takes none answers as ever, unrecorded.
    c.race.manager.state.bytes[0x7D39DC - 0x7D3650] = 0x78;
    c.race.manager.state.bytes[0x7D39DD - 0x7D3650] = 0x56;
    EXPECT_EQ(external(0x4505D0, {}), 0x5678u);
    EXPECT_EQ(external(0x4035F0, {}), lan::kOwnerWindow);
    EXPECT_EQ(g_recorded.size(), 4u);
}

// The player rows' refusable picture request is those two routines' alone:
// a mark left standing makes another frontend routine's refusal no less a
// fault, and is spent by it.
TEST(LanCalls, APictureMarkCoversOnlyThePictureRequests) {
    lan::State& s = started();
    s.picture_may_refuse = true;
    EXPECT_EQ(refusal([] { external(0x525240, {}); }), "network: frontend call 525240 failed");
    EXPECT_FALSE(s.picture_may_refuse);
}

// ---- The import slots, called from translated code

struct Probe {
    u32 target = 0;
    std::vector<u32> args;
    u32 eax = 0;
    u32 removed = 0;
} g_probe;

// Pushes the probe's words and a return address and calls the target.
void probe(vlrx86::Cpu& c) {
    const u32 entry = c.esp;
    for (auto it = g_probe.args.rbegin(); it != g_probe.args.rend(); ++it) vlrx86::push32(c, *it);
    vlrx86::push32(c, 0x403005);
    const u32 before = c.esp;
    c.call_external(c, g_probe.target);
    g_probe.removed = c.esp - before;
    g_probe.eax = c.eax;
    c.esp = entry + 4;
}
// A thread's start routine for slots 73 and 74: counts its runs and keeps
// its parameter.
struct {
    u32 runs = 0, parameter = 0;
} g_thread;
void thread_start(vlrx86::Cpu& c) {
    ++g_thread.runs;
    g_thread.parameter = vlrx86::rd32(c, c.esp + 4);
    c.eax = 0;
    c.esp += 4;
}
const TranslatedFunction kProbe[] = {{0x403000, probe}, {0x403100, thread_start}, {0, nullptr}};

void run_probe(u32 target, std::vector<u32> args) {
    NativeRuntimeContext& c = context();
    lan::State& s = started();
    lan::map_state(c, s);
    g_probe = {target, std::move(args)};
    TranslatedModule module = lan::network_module(c, s);
    module.functions = kProbe;
    const PcCallService service = [&](const PcRaceCall& call) { return lan::network_external(c, s, call); };
    translated_call_list(s.memory, service, module, 0x403000, TranslatedRegisters{}, {});
}

TEST(LanImports, SystemSlots) {
    lan::State& s = started();
    PcRaceMemory& m = s.memory;
    const u32 buffer = s.heap->alloc(32);
    for (u32 i = 0; i < 32; i += 4) m.put32(buffer + i, 0xA5A5A5A5);
    // Slot 0: the word 1 at the first argument when it is not 0, and
    // nothing else; with 0 nothing at all.
    {
        const auto diff = tg::GuestDiff::writable(m);
        run_probe(0xFA20000, {buffer, 0, 0, 1, 0});
        EXPECT_EQ(g_probe.eax, 1u);
        EXPECT_EQ(g_probe.removed, 24u);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(buffer, 1)));
    }
    {
        const auto diff = tg::GuestDiff::writable(m);
        run_probe(0xFA20000, {0, 0, 0, 1, 0});
        EXPECT_EQ(g_probe.eax, 1u);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
    }
    // Slot 1: that many random bytes, nothing past them (nor anywhere else).
    m.put32(buffer + 8, 0x5A5A5A5A);
    m.put32(buffer, 0);
    m.put32(buffer + 4, 0);
    {
        const auto diff = tg::GuestDiff::writable(m);
        run_probe(0xFA20004, {0, 8, buffer});
        EXPECT_EQ(g_probe.eax, 1u);
        EXPECT_EQ(g_probe.removed, 16u);
        for (const auto& [at, v] : diff.changed()) EXPECT_TRUE(at >= buffer && at < buffer + 8) << std::hex << at;
        EXPECT_FALSE(m.u32(buffer) == 0 && m.u32(buffer + 4) == 0);
    }
    // Slot 63: a monotonic count of microseconds; slot 65: its frequency.
    run_probe(0xFA200FC, {buffer + 16});
    EXPECT_EQ(g_probe.removed, 8u);
    const std::uint64_t first = m.u32(buffer + 16) | std::uint64_t{m.u32(buffer + 20)} << 32;
    run_probe(0xFA200FC, {buffer + 16});
    const std::uint64_t second = m.u32(buffer + 16) | std::uint64_t{m.u32(buffer + 20)} << 32;
    EXPECT_GT(first, 0u);
    EXPECT_GE(second, first);
    m.put32(buffer + 28, 9);
    {
        // The frequency's 64 bits alone.
        const auto diff = tg::GuestDiff::writable(m);
        run_probe(0xFA20104, {buffer + 24});
        EXPECT_EQ(g_probe.eax, 1u);
        EXPECT_EQ(g_probe.removed, 8u);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(buffer + 24, 1000000).u32(buffer + 28, 0)));
    }
    // Every other slot is refused with its offset, nothing written.
    {
        const auto diff = tg::GuestDiff::writable(m);
        EXPECT_EQ(refusal([] { run_probe(0xFA20008, {}); }), "system import 008 not bridged");
        EXPECT_EQ(refusal([] { run_probe(0xFA2010C, {}); }), "system import 10C not bridged");
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
    }
    // Slot 64: the drain's wait, in milliseconds; 0 in eax.
    const auto before = std::chrono::steady_clock::now();
    run_probe(0xFA20100, {20});
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(20));
    EXPECT_EQ(g_probe.eax, 0u);
    EXPECT_EQ(g_probe.removed, 8u);
    // Slot 74 records a start routine and its parameter under a fresh
    // handle; slot 73 runs it once, nested, answering 1, and -1 for a spent
    // or unknown handle.
    run_probe(0xFA20128, {0, 0, 0x403100, 0x1234, 4, 0});
    const u32 handle = g_probe.eax;
    EXPECT_EQ(g_thread.runs, 0u) << "created suspended";
    EXPECT_NE(handle, 0u);
    EXPECT_NE(handle, 0xFFFFFFFFu);
    EXPECT_EQ(g_probe.removed, 28u);
    run_probe(0xFA20128, {0, 0, 0x403100, 0x5678, 4, 0});
    const u32 pending = g_probe.eax;
    EXPECT_NE(pending, handle);
    run_probe(0xFA20124, {handle});
    EXPECT_EQ(g_probe.eax, 1u);
    EXPECT_EQ(g_probe.removed, 8u);
    EXPECT_EQ(g_thread.runs, 1u);
    EXPECT_EQ(g_thread.parameter, 0x1234u);
    run_probe(0xFA20124, {handle});
    EXPECT_EQ(g_probe.eax, 0xFFFFFFFFu);
    run_probe(0xFA20124, {0x99});
    EXPECT_EQ(g_probe.eax, 0xFFFFFFFFu);
    EXPECT_EQ(g_thread.runs, 1u);
    // At most 64 threads wait to be resumed: the 65th made forgets the
    // oldest (the second made above), and the next oldest still runs.
    std::vector<u32> made;
    for (u32 i = 0; i < 64; ++i) {
        run_probe(0xFA20128, {0, 0, 0x403100, 0x2000 + i, 4, 0});
        made.push_back(g_probe.eax);
    }
    run_probe(0xFA20124, {pending});
    EXPECT_EQ(g_probe.eax, 0xFFFFFFFFu);
    run_probe(0xFA20124, {made[0]});
    EXPECT_EQ(g_probe.eax, 1u);
    EXPECT_EQ(g_thread.parameter, 0x2000u);
    EXPECT_EQ(g_thread.runs, 2u);
    // Winsock slots from translated code: the result in eax, the arguments popped.
    run_probe(0xFA10000 + 4 * 7, {17, 2, 3});
    EXPECT_EQ(g_probe.eax, 0xFFFFFFFFu);
    EXPECT_EQ(g_probe.removed, 16u);
    EXPECT_EQ(refusal([] { run_probe(0xFA10000 + 4 * 9, {1, 2, 3}); }), "Winsock import 9 not bridged");
}

// A thread resume the import hook is asked for with the running call's
// session missing, whole or in part (as a hook called outside a translated
// call would see it): the probe at 0x403300 asks the hook alone with such a
// session, then puts the running one back.
struct OutsideResume {
    int missing = 0;  // 1 the whole session, 2 its memory, 3 its call service, 4 its module
    u32 handle = 0;
    bool handled = false;
    u32 eax = 0;
    std::string refusal;
} g_outside;
void outside_resume(vlrx86::Cpu& c) {
    Session* running = translated_session(c);
    Session part = *running;
    if (g_outside.missing == 2) part.memory = nullptr;
    if (g_outside.missing == 3) part.service = nullptr;
    if (g_outside.missing == 4) part.module = nullptr;
    const u32 entry = c.esp;
    vlrx86::push32(c, g_outside.handle);
    vlrx86::push32(c, 0x403305);
    c.runner_frame = g_outside.missing == 1 ? nullptr : &part;
    try {
        g_outside.handled = lan::network_import_hook(c, 0xFA20124);
        g_outside.eax = c.eax;
    } catch (const std::exception& e) {
        g_outside.refusal = e.what();
    }
    c.runner_frame = running;
    c.esp = entry + 4;
}
const TranslatedFunction kOutsideProbe[] = {{0x403100, thread_start}, {0x403300, outside_resume}, {0, nullptr}};

TEST(LanImports, AResumeOutsideATranslatedCallIsRefusedBeforeItsThreadRuns) {
    NativeRuntimeContext& c = context();
    lan::State& s = started();
    struct Case {
        const char* what;
        int missing;
    };
    const Case cases[] = {
        {"no session", 1}, {"no memory", 2}, {"no call service", 3}, {"no module", 4}, {"the whole session", 0}};
    for (const Case& k : cases) {
        run_probe(0xFA20128, {0, 0, 0x403100, 0x7700u + static_cast<u32>(k.missing), 4, 0});
        const u32 handle = g_probe.eax;
        const u32 runs = g_thread.runs;
        g_thread.parameter = 0;
        g_outside = {k.missing, handle, false, 0, ""};
        TranslatedModule module = lan::network_module(c, s);
        module.functions = kOutsideProbe;
        const PcCallService service = [&](const PcRaceCall& call) { return lan::network_external(c, s, call); };
        translated_call_list(s.memory, service, module, 0x403300, TranslatedRegisters{}, {});
        if (k.missing != 0) {
            EXPECT_EQ(g_outside.refusal, "system import 124 outside a translated call") << k.what;
            EXPECT_EQ(g_thread.runs, runs) << k.what;
            EXPECT_EQ(g_thread.parameter, 0u) << k.what;
        } else {
            EXPECT_EQ(g_outside.refusal, "");
            EXPECT_TRUE(g_outside.handled);
            EXPECT_EQ(g_outside.eax, 1u);
            EXPECT_EQ(g_thread.runs, runs + 1);
            EXPECT_EQ(g_thread.parameter, 0x7700u);
        }
    }
}

// Each slot table's thunks end with its last slot: the first address past
// either table, and the one below it, is no import and goes to the call
// service, which bridges none of them.
TEST(LanImports, TheSlotTablesEndAtTheirLastSlots) {
    started();
    struct Case {
        u32 target;
        const char* refusal;
    };
    const Case cases[] = {
        {0xFA1004C, "(no error)"},  // the option setting: a socket 1 not open fails
        {0xFA10050, "network: PC callee 0FA10050 not bridged"},
        {0xFA0FFFC, "network: PC callee 0FA0FFFC not bridged"},
        {0xFA20144, "system import 144 not bridged"},
        {0xFA20148, "network: PC callee 0FA20148 not bridged"},
        {0xFA1FFFC, "network: PC callee 0FA1FFFC not bridged"},
    };
    for (const Case& k : cases) {
        g_probe.eax = 0;
        EXPECT_EQ(refusal([&] { run_probe(k.target, {1, 2, 3, 4, 5}); }), k.refusal) << std::hex << k.target;
        if (k.target == 0xFA1004C) {
            EXPECT_EQ(g_probe.eax, 0xFFFFFFFFu);
            EXPECT_EQ(g_probe.removed, 24u);
        }
    }
}

// The sites the import hook marks, by the return address its call leaves:
// the probe at 0x403200 pushes that address and asks the hook alone.
struct SiteProbe {
    u32 target = 0;
    u32 ret = 0;
    bool handled = true;
} g_site;
void site_probe(vlrx86::Cpu& c) {
    vlrx86::push32(c, g_site.ret);
    g_site.handled = lan::network_import_hook(c, g_site.target);
    c.esp += 4;
    c.eax = 0;
    c.esp += 4;
}
const TranslatedFunction kSiteProbe[] = {{0x403200, site_probe}, {0, nullptr}};

struct SiteCase {
    u32 target;
    u32 ret;
    bool marked;
};
// Each range on its first and last address and just past it, and the
// address below the lowest range (which must not wrap into it).
constexpr SiteCase kSiteCases[] = {
    {0x465EB0, 0x4EDFC0, true},  {0x465EB0, 0x4EDFFF, true},  {0x465EB0, 0x4EE000, false},
    {0x465EB0, 0x4EDFBF, false}, {0x465EB0, 0x4C67C0, true},  {0x465EB0, 0x4C67FF, true},
    {0x465EB0, 0x4C6800, false}, {0x465EB0, 0x4C67BF, false}, {0x465EB0, 0x4E68B0, true},
    {0x465EB0, 0x4E69AF, true},  {0x465EB0, 0x4E69B0, false}, {0x465EB0, 0x4E6410, true},
    {0x465EB0, 0x4E650F, true},  {0x465EB0, 0x4E6510, false}, {0x465EB0, 0x4E640F, false},
    {0x465EB0, 0x4C7B20, false}, {0x465860, 0x4C7B20, true},  {0x465860, 0x4C7B5F, true},
    {0x465860, 0x4C7B60, false}, {0x465860, 0x4C7B1F, false}, {0x465970, 0x4C8880, true},
    {0x465970, 0x4C88BF, true},  {0x465970, 0x4C88C0, false}, {0x465970, 0x4C887F, false},
    {0x465970, 0x4EDFC0, false}, {0x465860, 0x4E68B0, false},
};

TEST(LanImports, TheHookMarksOnlyItsCallSites) {
    NativeRuntimeContext& c = context();
    lan::State& s = started();
    lan::map_state(c, s);
    TranslatedModule module = lan::network_module(c, s);
    module.functions = kSiteProbe;
    const PcCallService service = [&](const PcRaceCall& call) { return lan::network_external(c, s, call); };
    for (const SiteCase& k : kSiteCases) {
        const bool label = k.target == 0x465EB0;
        // The flag the call concerns is written whichever way it stood; the
        // other stays as it was.
        bool& mark = label ? s.lookup_may_miss : s.picture_may_refuse;
        bool& other = label ? s.picture_may_refuse : s.lookup_may_miss;
        for (const bool before : {false, true}) {
            mark = !k.marked;
            other = before;
            g_site = {k.target, k.ret, true};
            translated_call_list(s.memory, service, module, 0x403200, TranslatedRegisters{}, {});
            EXPECT_FALSE(g_site.handled) << std::hex << k.ret;
            EXPECT_EQ(mark, k.marked) << std::hex << k.target << " " << k.ret;
            EXPECT_EQ(other, before) << std::hex << k.target << " " << k.ret;
        }
    }
}

}  // namespace

namespace {

// The network set's tables as the translated runs see them.
TEST(LanTables, SecondListAndCodeData) {
    // The owner call's list routes frontend routines; the set's pops table
    // takes their bytes beside its own lines and second list.
    struct Line {
        u32 address;
        u32 bytes;
    };
    const Line lines[] = {{0x4249F0, 0},  {0x42FC90, 0},  {0x440E00, 4},  {0x440EA0, 32}, {0x440F70, 12},
                          {0x442F20, 8},  {0x444B20, 12}, {0x4653C0, 16}, {0x465860, 44}, {0x48F5F0, 4},
                          {0x4C05F0, 0},  {0x5252D0, 0},  {0x58165D, 16}, {0x5816BD, 20}};
    for (const Line& l : lines) {
        EXPECT_TRUE(network_frontend_call(l.address)) << std::hex << l.address;
        EXPECT_EQ(translated_pops(FrontendCalls, l.address), l.bytes) << std::hex << l.address;
        EXPECT_EQ(translated_pops(network_pops_table(), l.address), l.bytes) << std::hex << l.address;
    }
    EXPECT_FALSE(network_frontend_call(0x4035F0));
    EXPECT_FALSE(network_frontend_call(0x580CB0));
    EXPECT_EQ(FrontendCalls[kFrontendCallCount].x86, 0u);
    std::vector<std::pair<u32, u32>> data;
    for (const TranslatedCodeData* d = network_code_data; d->length != 0; ++d) data.emplace_back(d->address, d->length);
    EXPECT_EQ(data, (std::vector<std::pair<u32, u32>>{{0x410FE0, 0x100},
                                                      {0x433FD8, 0x100},
                                                      {0x492B28, 0x100},
                                                      {0x492F90, 0x100},
                                                      {0x4DCB9C, 0x100},
                                                      {0x4DD168, 0x100},
                                                      {0x4E7920, 0x130},
                                                      {0x52C1A4, 0x100},
                                                      {0x5355C8, 0x100},
                                                      {0x535B94, 0x100}}));
    // The runs' settings.
    lan::State& s = lan::state(context());
    const TranslatedModule m = lan::network_module(context(), s);
    EXPECT_EQ(m.functions, network_functions);
    EXPECT_EQ(m.pops, network_pops_table());
    EXPECT_EQ(m.code_data, network_code_data);
    EXPECT_EQ(m.tib, 0xEFA0000u);
    EXPECT_EQ(m.import_user, &s);
    EXPECT_EQ(m.rand_seed, &context().frontend.random_seed);
    EXPECT_EQ(m.matrix_stack, nullptr);
    EXPECT_EQ(m.next, nullptr);
}

// The back end moves into the state member by member.
TEST(LanTables, PlatformIsMovedIn) {
    PcNetworkPlatform platform;
    int opened = 0;
    platform.open = [&opened](unsigned short port, bool) { return opened = port; };
    platform.interfaces = [] { return std::vector<PcNetworkInterface>(2); };
    native_network_set_platform(std::move(platform));
    const PcNetworkPlatform& installed = native_network_platform();
    ASSERT_TRUE(installed.open);
    EXPECT_EQ(installed.open(41455, true), 41455);
    EXPECT_EQ(opened, 41455);
    EXPECT_EQ(installed.interfaces().size(), 2u);
    EXPECT_FALSE(installed.send);
    EXPECT_FALSE(installed.close);
}

}  // namespace

namespace {

// What the race end's LAN runs take: nothing before the module is mapped,
// then the network set with its import hook and the module's state.
TEST(LanChild, RaceEndTakesTheSetOnceMapped) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    EXPECT_EQ(lan_network_module(context()), nullptr);
    lan::State& s = started();
    const TranslatedModule* m = lan_network_module(context());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->functions, network_functions);
    EXPECT_EQ(m->pops, network_pops_table());
    EXPECT_EQ(m->import_hook, &lan::network_import_hook);
    EXPECT_EQ(m->import_user, &s);
    EXPECT_EQ(m->tib, 0xEFA0000u);
}
TEST(LanFresh, RaceEndTakesTheSetOnceMapped) {
    const auto r = lan_test::child("LanChild.RaceEndTakesTheSetOnceMapped");
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

// A routine VLR_NET_TR names that the set holds no translation of keeps its
// native row, reached through the call service (the module's call watch
// sees the call go there), where unnamed its row answers the rewrite at
// once.
struct WatchedCalls {
    std::vector<u32> addresses;
    lan::CallWatch watch{[](void* user, const PcRaceCall& call) {
                             static_cast<WatchedCalls*>(user)->addresses.push_back(call.address);
                         },
                         this};
};
// The row asked: the setter of the word at 0x7F1938, which answers the word.
u32 watched_row_call(WatchedCalls& seen) {
    NativeRuntimeContext& c = context();
    lan::State& s = started();
    lan::N n(c, s);
    s.memory.put32(0x7F1938, 0);
    s.call_watch = &seen.watch;
    const u32 answer = n.call_list(0x455D30, {0x6D6C6B6A}, 0);
    s.call_watch = nullptr;
    EXPECT_EQ(s.memory.u32(0x7F1938), 0x6D6C6B6Au);
    return answer;
}
TEST(LanChild, ANamedRoutineTheSetLacksKeepsItsRow) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    ASSERT_TRUE(lan::named_in_bypass(0x455D30));
    ASSERT_FALSE(network_translated(0x455D30));
    WatchedCalls seen;
    EXPECT_EQ(watched_row_call(seen), 0x6D6C6B6Au);
    EXPECT_EQ(seen.addresses, std::vector<u32>{0x455D30});
}
TEST(LanFresh, ANamedRoutineTheSetLacksKeepsItsRow) {
    ASSERT_FALSE(lan::named_in_bypass(0x455D30));
    WatchedCalls seen;
    EXPECT_EQ(watched_row_call(seen), 0x6D6C6B6Au);
    EXPECT_TRUE(seen.addresses.empty());
    const auto r = lan_test::child("LanChild.ANamedRoutineTheSetLacksKeepsItsRow", {"VLR_NET_TR=455d30"});
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

}  // namespace
