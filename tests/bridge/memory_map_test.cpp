// The guest memory map: its edge cases, the exact fault
// texts, the pending threshold, the table cache and truncation.
#include "bridge/guest_qsort.h"
#include "bridge/pc_race_memory.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/process.h"

using velora::platform::PcRaceMemory;
using velora::platform::PcRaceUnmapped;

namespace {

// The outcome of one attempted access. Address and length are filled only for the "unmapped" kind;
// for "logic" and "none" they stay 0, so checking them there says nothing about the access.
struct Fault {
    std::string kind;  // "unmapped", "logic", "none"
    std::string text;
    std::uint32_t address = 0;
    std::size_t length = 0;
};

template <typename F>
Fault fault_of(F&& fn) {
    // The order of the handlers matters: PcRaceUnmapped is itself an out_of_range, hence a
    // logic_error, and with the general handler first an unmapped address would be reported as
    // "logic". Any other exception passes through and fails the calling test.
    try {
        fn();
    } catch (const PcRaceUnmapped& e) {
        return {"unmapped", e.what(), e.address, e.length};
    } catch (const std::logic_error& e) {
        return {"logic", e.what()};
    }
    return {"none", ""};
}

TEST(MemoryMap, NewMapIsEmptyAndDirty) {
    PcRaceMemory m;
    EXPECT_EQ(m.count(), 0u);
    EXPECT_TRUE(m.dirty());
    EXPECT_EQ(m.built_count(), 0u);
    // An empty pending range is written as low at the 64-bit maximum and high at 0, so low lies
    // above high and no address can fall between them.
    EXPECT_EQ(m.pending_low(), ~std::uint64_t{0});
    EXPECT_EQ(m.pending_high(), 0u);
    EXPECT_EQ(m.hot(), 0u);
    EXPECT_EQ(m.warm(), 0u);
    EXPECT_EQ(m.current_slot(), 0u);
    EXPECT_EQ(m.next_slot(), 0u);
    for (std::size_t i = 0; i < PcRaceMemory::kSlots; ++i) {
        EXPECT_TRUE(m.slot(i).regions.empty());
        EXPECT_TRUE(m.slot(i).table.empty());
    }
}

TEST(MemoryMap, EmptyMapServesNothing) {
    PcRaceMemory m;
    for (std::uint32_t a : {0u, 0x1000u, 0xFFFFFFFFu}) {
        for (std::size_t n : {1u, 2u, 4u, 16u}) {
            Fault f = fault_of([&] { m.at(a, n, false); });
            EXPECT_EQ(f.kind, "unmapped");
            EXPECT_EQ(f.address, a);
            EXPECT_EQ(f.length, n);
        }
        // The same zero-length request is tried through both entries: find reports a miss with a
        // null pointer, at with an exception.
        EXPECT_EQ(m.find(a, 0), nullptr);
        EXPECT_EQ(fault_of([&] { m.at(a, 0, false); }).kind, "unmapped");
    }
    EXPECT_THROW(m.u8(0), PcRaceUnmapped);
    EXPECT_THROW(m.u32(0), PcRaceUnmapped);
    EXPECT_THROW(m.put32(0, 1), PcRaceUnmapped);
    EXPECT_THROW(m.bytes(0, 1), PcRaceUnmapped);
    // PcRaceUnmapped is an out_of_range error.
    EXPECT_THROW(m.f32(0x40), std::out_of_range);
}

TEST(MemoryMap, ExactFaultTexts) {
    std::array<std::uint8_t, 0x100> buf{};
    PcRaceMemory m;
    m.map(0x1000, buf.data(), buf.size());
    // The mapping covers 0x1000 to 0x10FF, so 0x10FC is the last start for a four-byte read; from
    // 0x10FD the read would need the byte at 0x1100.
    EXPECT_NO_THROW(m.u32(0x10FC));
    Fault f = fault_of([&] { m.u32(0x10FD); });
    EXPECT_EQ(f.kind, "unmapped");
    EXPECT_EQ(f.text, "race area: PC address 0x10fd (+4) is not mapped");
    EXPECT_EQ(f.address, 0x10FDu);
    EXPECT_EQ(f.length, 4u);
    // A zero-length lookup one past the end finds the mapping.
    ASSERT_NE(m.find(0x1100, 0), nullptr);
    EXPECT_EQ(m.find(0x1100, 0)->base, 0x1000u);
    // The pointer is one past the end of the host buffer: good for address arithmetic, but there
    // is no byte to read behind it.
    EXPECT_EQ(m.at(0x1100, 0, true), buf.data() + 0x100);
    EXPECT_EQ(m.find(0x1101, 0), nullptr);
    EXPECT_EQ(m.find(0xFFF, 0), nullptr);

    // The text gives the address in hex without padding and the length in decimal. Asking for
    // write access, as the second call does, adds no "(read-only)" when nothing is mapped there.
    EXPECT_EQ(fault_of([&] { m.at(0, 1, false); }).text, "race area: PC address 0x0 (+1) is not mapped");
    EXPECT_EQ(fault_of([&] { m.at(0xFFFFFFFF, 123456, true); }).text,
              "race area: PC address 0xffffffff (+123456) is not mapped");

    std::array<std::uint8_t, 16> ro{1, 2, 3, 4};
    m.map_const(0x2000, ro.data(), ro.size());
    EXPECT_EQ(m.u32(0x2000), 0x04030201u);
    // Writing to a read-only mapping raises a plain logic_error and not PcRaceUnmapped, so callers
    // can tell a forbidden write from a missing mapping.
    Fault w = fault_of([&] { m.put32(0x2000, 7); });
    EXPECT_EQ(w.kind, "logic");
    EXPECT_EQ(w.text, "race area: PC address 0x2000 (+4) is not mapped (read-only)");
    // Taking a byte view counts as a write access, even if the caller would only read through it.
    EXPECT_EQ(fault_of([&] { m.bytes(0x2004, 8); }).text,
              "race area: PC address 0x2004 (+8) is not mapped (read-only)");
    // 0x200E + 2 is 0x2010, exactly the end of the 16-byte mapping, so the range fits and only the
    // write permission is at fault.
    EXPECT_EQ(fault_of([&] { m.put16(0x200E, 7); }).text,
              "race area: PC address 0x200e (+2) is not mapped (read-only)");
    EXPECT_EQ(fault_of([&] { m.putf(0x2001, 1.0f); }).text,
              "race area: PC address 0x2001 (+4) is not mapped (read-only)");
    // The permission is checked for a zero-length request too, including one that starts at the
    // end of the mapping.
    EXPECT_EQ(fault_of([&] { m.at(0x2010, 0, true); }).text,
              "race area: PC address 0x2010 (+0) is not mapped (read-only)");
    EXPECT_EQ(ro[0], 1);  // nothing written
    EXPECT_EQ(m.at(0x2001, 2, false), ro.data() + 1);
    // The sort's exchange checks both elements for writing before a byte
    // moves: with either in a read-only mapping nothing changes.
    std::array<std::uint8_t, 8> rw{9, 8, 7, 6, 5, 4, 3, 2};
    m.map(0x3000, rw.data(), rw.size());
    // The two pairs put the read-only element first and then second, so a check of just one side
    // before the exchange would be caught.
    for (const auto& [p, q] : {std::pair<std::uint32_t, std::uint32_t>{0x2000, 0x3000}, {0x3004, 0x2004}}) {
        // The init captures copy p and q because, before C++20, a lambda could not capture
        // structured bindings directly.
        EXPECT_EQ(fault_of([&, p = p, q = q] { velora::platform::guest_swap(m, p, q, 4); }).kind, "logic") << std::hex << p;
        EXPECT_EQ((std::array<std::uint8_t, 8>{1, 2, 3, 4, 0, 0, 0, 0}), (std::array<std::uint8_t, 8>{ro[0], ro[1], ro[2], ro[3], ro[4], ro[5], ro[6], ro[7]}));
        EXPECT_EQ(rw, (std::array<std::uint8_t, 8>{9, 8, 7, 6, 5, 4, 3, 2}));
    }
}

TEST(MemoryMap, TypedAccessorsAreLittleEndian) {
    std::array<std::uint8_t, 16> buf{};
    PcRaceMemory m;
    m.map(0x400, buf.data(), buf.size());
    // The address is deliberately unaligned: the low byte 0x44 lands at offset 1 and the high byte
    // 0x11 at offset 4.
    m.put32(0x401, 0x11223344);
    EXPECT_EQ(buf[1], 0x44);
    EXPECT_EQ(buf[4], 0x11);
    m.put16(0x408, 0xFFFE);
    EXPECT_EQ(m.i16(0x408), -2);
    EXPECT_EQ(m.u16(0x408), 0xFFFE);
    EXPECT_EQ(m.u8(0x409), 0xFF);
    m.putf(0x40C, 1.0f);
    // 1.0f has the bits 0x3F800000, so its top byte 0x3F is stored last, at offset 15, with 0x80
    // just before it.
    EXPECT_EQ(buf[15], 0x3F);
    EXPECT_EQ(buf[14], 0x80);
    EXPECT_EQ(m.f32(0x40C), 1.0f);
    m.put32(0x404, 0xFFFFFFFE);
    EXPECT_EQ(m.i32(0x404), -2);
    EXPECT_EQ(m.u32(0x404), 0xFFFFFFFEu);
    m.put8(0x400, 0x5A);
    EXPECT_EQ(buf[0], 0x5A);
    auto view = m.bytes(0x404, 4);
    EXPECT_EQ(view.data, buf.data() + 4);
    EXPECT_EQ(view.size, 4u);
    // Offsets in a view count from the view's own start, so u32(0) reads guest address 0x404,
    // where -2 was just stored.
    EXPECT_EQ(view.u32(0), 0xFFFFFFFEu);
}

TEST(MemoryMap, AdjacentMappingsDoNotServeAStraddlingAccess) {
    std::array<std::uint8_t, 0x200> buf{};  // adjacent host buffers, too
    PcRaceMemory m;
    m.map(0x1000, buf.data(), 0x100);
    m.map(0x1100, buf.data() + 0x100, 0x100);
    for (int round = 0; round < 2; ++round) {
        // The four bytes run from 0x10FE to 0x1101, two in each mapping. They touch in guest and
        // host memory alike, yet an access must lie within a single mapping.
        EXPECT_EQ(fault_of([&] { m.u32(0x10FE); }).text, "race area: PC address 0x10fe (+4) is not mapped");
        EXPECT_NO_THROW(m.u32(0x10FC));
        EXPECT_NO_THROW(m.u32(0x1100));
        m.build();  // the same after a build
    }
}

TEST(MemoryMap, NewerMappingOverTheMiddleOfAnOlderOne) {
    std::array<std::uint8_t, 0x100> older{};
    std::array<std::uint8_t, 0x20> newer{};
    older.fill(0x11);
    newer.fill(0x22);
    std::vector<std::array<std::uint8_t, 4>> fillers(12);
    PcRaceMemory m;
    m.map(0x1000, older.data(), older.size());
    // This lookup builds the table with the older mapping alone. Without it the next map call
    // would not leave the newer one pending, and the first check would not exercise the pending
    // scan.
    m.u8(0x1000);  // build
    m.map(0x1040, newer.data(), newer.size());
    // The newer mapping hides 0x1040 to 0x105F. Reads that end or start exactly on its borders
    // succeed, such as 0x103C + 4 = 0x1040, while 0x103E and 0x105E cross a border and fail
    // although the older buffer has bytes for the whole range. For the same reason the older
    // mapping can no longer be fetched in one piece.
    auto check = [&] {
        EXPECT_EQ(m.u8(0x1040), 0x22);
        EXPECT_EQ(m.u32(0x105C), 0x22222222u);
        EXPECT_EQ(m.u32(0x1000), 0x11111111u);
        EXPECT_EQ(m.u32(0x103C), 0x11111111u);
        EXPECT_EQ(m.u32(0x1060), 0x11111111u);
        EXPECT_EQ(fault_of([&] { m.u32(0x103E); }).kind, "unmapped");
        EXPECT_EQ(fault_of([&] { m.u32(0x105E); }).kind, "unmapped");
        EXPECT_EQ(fault_of([&] { m.at(0x1000, 0x100, false); }).kind, "unmapped");
    };
    check();  // from the pending scan
    EXPECT_FALSE(m.dirty());
    // Eight more unrelated mappings force a rebuild at the ninth addition.
    for (std::size_t i = 0; i < 8; ++i) m.map(0x9000 + 0x10 * static_cast<std::uint32_t>(i), fillers[i].data(), 4);
    EXPECT_TRUE(m.dirty());
    check();
    EXPECT_FALSE(m.dirty());
    // All ten mappings are now in the table: the older one, the newer one and eight fillers.
    EXPECT_EQ(m.built_count(), m.count());
    check();  // from the table
}

TEST(MemoryMap, PendingThresholdEightThenNine) {
    std::vector<std::array<std::uint8_t, 8>> bufs(10);
    PcRaceMemory m;
    m.map(0x100, bufs[0].data(), 8);
    EXPECT_EQ(m.u8(0x100), 0);  // first build
    EXPECT_FALSE(m.dirty());
    EXPECT_EQ(m.built_count(), 1u);
    // A build that fills a new slot advances this number, so finding it unchanged later shows that
    // the lookups were answered without one.
    const std::size_t slot_next = m.next_slot();
    for (std::uint32_t i = 1; i <= 8; ++i) {
        m.map(0x100 + 0x100 * i, bufs[i].data(), 8);
        EXPECT_FALSE(m.dirty()) << i;
    }
    // The range spans the eight pending mappings, from the first base 0x200 to 0x900 + 8 = 0x908;
    // the upper bound is exclusive.
    EXPECT_EQ(m.pending_low(), 0x200u);
    EXPECT_EQ(m.pending_high(), 0x908u);
    for (std::uint32_t i = 1; i <= 8; ++i) EXPECT_EQ(m.at(0x100 + 0x100 * i, 8, true), bufs[i].data());
    EXPECT_EQ(m.built_count(), 1u);     // answered by the pending scan
    EXPECT_EQ(m.next_slot(), slot_next);  // no build took place
    m.map(0xA00, bufs[9].data(), 8);  // the ninth addition
    EXPECT_TRUE(m.dirty());
    EXPECT_EQ(m.at(0xA00, 8, false), bufs[9].data());
    EXPECT_FALSE(m.dirty());
    // One mapping from the first build and nine additions make ten. The build also puts the
    // pending range back to its empty form.
    EXPECT_EQ(m.built_count(), 10u);
    EXPECT_EQ(m.pending_low(), ~std::uint64_t{0});
    EXPECT_EQ(m.pending_high(), 0u);
}

TEST(MemoryMap, ZeroLengthMappingsCountForThresholdButNotForPendingRange) {
    std::array<std::uint8_t, 8> buf{};
    PcRaceMemory m;
    m.map(0x100, buf.data(), 8);
    m.u8(0x100);
    m.map(0x50, buf.data(), 0);
    EXPECT_EQ(m.pending_low(), ~std::uint64_t{0});
    EXPECT_EQ(m.pending_high(), 0u);
    // A zero-length lookup sees the zero-length mapping, the sized one does not.
    ASSERT_NE(m.find(0x50, 0), nullptr);
    // Base and end are both 0x50, and a zero-length lookup accepts the end address, so it matches.
    // A one-byte lookup needs a byte that this mapping does not have.
    EXPECT_EQ(m.find(0x50, 0)->length, 0u);
    EXPECT_EQ(m.find(0x50, 1), nullptr);
    // With the mapping at 0x50 these seven make eight additions since the build, the most that may
    // stay pending; the next one is the ninth.
    for (int i = 0; i < 7; ++i) m.map(0x60, buf.data(), 0);
    EXPECT_FALSE(m.dirty());
    m.map(0x60, buf.data(), 0);
    EXPECT_TRUE(m.dirty());
}

TEST(MemoryMap, ZeroLengthLookupScansNewestFirstWithoutBuilding) {
    std::array<std::uint8_t, 0x40> a{}, b{};
    PcRaceMemory m;
    m.map(0x1000, a.data(), 0x40);
    m.map_const(0x1020, b.data(), 0x20);
    EXPECT_TRUE(m.dirty());
    // Both mappings cover 0x1030, and the one added last wins. 0x1040 is the end of both, so there
    // too the order of the scan decides; 0x101F lies below the newer one and falls to the older.
    EXPECT_EQ(m.find(0x1030, 0)->host, b.data());
    EXPECT_EQ(m.find(0x1040, 0)->host, b.data());  // one past the newer one's end
    EXPECT_EQ(m.find(0x101F, 0)->host, a.data());
    EXPECT_TRUE(m.dirty());  // no build
    // The permission comes from the newest match: the writable older mapping under the same
    // address does not help.
    EXPECT_EQ(fault_of([&] { m.at(0x1030, 0, true); }).kind, "logic");
}

TEST(MemoryMap, TruncateBelowBuiltCountRebuildsAndDropsMappings) {
    std::array<std::uint8_t, 0x10> a{}, b{}, c{};
    PcRaceMemory m;
    m.map(0x1000, a.data(), 0x10);
    m.map(0x2000, b.data(), 0x10);
    m.u8(0x1000);
    EXPECT_EQ(m.built_count(), 2u);
    m.map(0x3000, c.data(), 0x10);
    // The table was built from the first two mappings, so dropping the third removes only a
    // pending one and the table stays valid.
    m.truncate(2);  // not below the built count
    EXPECT_FALSE(m.dirty());
    EXPECT_EQ(m.count(), 2u);
    EXPECT_EQ(fault_of([&] { m.u8(0x3000); }).kind, "unmapped");
    m.truncate(5);  // above the count: nothing
    EXPECT_EQ(m.count(), 2u);
    EXPECT_FALSE(m.dirty());
    // The table still describes the second mapping, which is now gone, so it must be rebuilt
    // before it may answer again.
    m.truncate(1);
    EXPECT_TRUE(m.dirty());
    EXPECT_EQ(m.count(), 1u);
    EXPECT_EQ(fault_of([&] { m.u8(0x2000); }).text, "race area: PC address 0x2000 (+1) is not mapped");
    // The failing lookup above rebuilt the table before it gave up, so an exception does not leave
    // the map dirty.
    EXPECT_FALSE(m.dirty());
    EXPECT_EQ(m.built_count(), 1u);
    EXPECT_EQ(m.at(0x1004, 4, true), a.data() + 4);
    EXPECT_EQ(m.find(0x2000, 0), nullptr);
}

TEST(MemoryMap, TableCacheReusesTheFourSlots) {
    std::vector<std::array<std::uint8_t, 16>> bufs(40);
    PcRaceMemory m;
    m.map(0x100, bufs[0].data(), 16);
    m.u8(0x100);
    EXPECT_EQ(m.current_slot(), 0u);
    EXPECT_EQ(m.next_slot(), 1u);
    // A runner's pattern: base map, its additions (more than eight), truncation, again.
    auto add_call_mappings = [&](std::uint32_t first) {
        // The ten mappings follow one another from 0x1000, so 0x1090 belongs to bufs[first + 9]:
        // buffer 10 when first is 1, buffer 20 when it is 11.
        for (std::uint32_t i = 0; i < 10; ++i) m.map(0x1000 + 0x10 * i, bufs[first + i].data(), 16);
    };
    add_call_mappings(1);
    EXPECT_EQ(m.u8(0x1000), 0);
    EXPECT_EQ(m.current_slot(), 1u);
    EXPECT_EQ(m.next_slot(), 2u);
    m.truncate(1);
    EXPECT_EQ(m.u8(0x100), 0);
    EXPECT_EQ(m.current_slot(), 0u);  // reused
    // Reusing a cached table does not move the next slot; only a layout that has to be built takes
    // one.
    EXPECT_EQ(m.next_slot(), 2u);
    add_call_mappings(1);
    EXPECT_EQ(m.at(0x1090, 16, true), bufs[10].data());
    EXPECT_EQ(m.current_slot(), 1u);  // reused again: no sweep
    EXPECT_EQ(m.next_slot(), 2u);
    m.truncate(1);
    add_call_mappings(11);  // other host buffers: a different layout
    EXPECT_EQ(m.at(0x1090, 16, true), bufs[20].data());
    EXPECT_EQ(m.current_slot(), 2u);
    EXPECT_EQ(m.next_slot(), 3u);
    m.truncate(1);
    add_call_mappings(21);
    m.u8(0x1000);
    EXPECT_EQ(m.current_slot(), 3u);
    // The fourth distinct layout fills slot 3 and the next slot wraps to 0, so the following new
    // layout overwrites the oldest table.
    EXPECT_EQ(m.next_slot(), 0u);
    m.truncate(1);
    // The host buffers and addresses equal those of the layout in slot 1. If the comparison
    // ignored the permission, that table would be reused and the write to 0x1000 below would go
    // through.
    m.map_const(0x1000, bufs[1].data(), 16);  // differs in `writable` only
    for (std::uint32_t i = 1; i < 10; ++i) m.map(0x1000 + 0x10 * i, bufs[1 + i].data(), 16);
    m.u8(0x1000);
    EXPECT_EQ(m.current_slot(), 0u);  // replaced slot 0 (the base layout)
    EXPECT_EQ(m.next_slot(), 1u);
    EXPECT_EQ(fault_of([&] { m.put8(0x1000, 1); }).kind, "logic");
    m.truncate(1);
    m.u8(0x100);
    EXPECT_EQ(m.current_slot(), 1u);  // the base layout is no longer cached
    // A single region shows that slot 1 now holds the base layout, in place of the eleven mappings
    // it had before.
    EXPECT_EQ(m.slot(1).regions.size(), 1u);
    EXPECT_EQ(m.next_slot(), 2u);
}

TEST(MemoryMap, HotAndWarmFollowTheLatestLookups) {
    std::vector<std::array<std::uint8_t, 16>> bufs(3);
    PcRaceMemory m;
    for (std::uint32_t i = 0; i < 3; ++i) m.map(0x100 * (i + 1), bufs[i].data(), 16);
    m.build();
    // The three mappings do not overlap, so each gives one span, numbered by address: 0x100 is
    // span 0, 0x200 span 1 and 0x300 span 2.
    EXPECT_EQ(m.table().size(), 3u);
    m.u8(0x300);  // bisection: span 2
    EXPECT_EQ(m.hot(), 2u);
    // The previous hot span moves to warm when another is found: hot was 0 before this lookup.
    EXPECT_EQ(m.warm(), 0u);
    m.u8(0x200);  // bisection: span 1
    EXPECT_EQ(m.hot(), 1u);
    EXPECT_EQ(m.warm(), 2u);
    m.u8(0x300);  // warm: exchange
    EXPECT_EQ(m.hot(), 2u);
    EXPECT_EQ(m.warm(), 1u);
    m.u8(0x30F);  // hot: unchanged
    EXPECT_EQ(m.hot(), 2u);
    EXPECT_EQ(m.warm(), 1u);
    // 0x250 lies in the gap between the end of the second mapping, 0x210, and the start of the
    // third, 0x300.
    EXPECT_THROW(m.u8(0x250), PcRaceUnmapped);  // a failed lookup keeps them
    EXPECT_EQ(m.hot(), 2u);
    EXPECT_EQ(m.warm(), 1u);
}

TEST(MemoryMap, PendingScanStopsAtTheNewestOverlappingMapping) {
    std::array<std::uint8_t, 0x100> big{};
    std::array<std::uint8_t, 0x10> small{}, other{};
    PcRaceMemory m;
    m.map(0x5000, other.data(), 0x10);
    // Builds the table from this one mapping, so that the two added next stay pending and are
    // found by the scan.
    m.u8(0x5000);
    m.map(0x1000, big.data(), 0x100);
    m.map(0x1080, small.data(), 0x10);  // newer, overlaps the middle
    // Overlaps the newer one partly: fails although the older one covers it.
    EXPECT_EQ(fault_of([&] { m.u32(0x107E); }).kind, "unmapped");
    EXPECT_EQ(m.at(0x1080, 0x10, true), small.data());
    EXPECT_EQ(m.at(0x1000, 4, true), big.data());
    EXPECT_EQ(m.at(0x10FC, 4, true), big.data() + 0xFC);
    EXPECT_EQ(m.at(0x5000, 4, true), other.data());  // from the table
    // Still one: neither the pending hits, the failure nor the hit in the table caused a rebuild.
    EXPECT_EQ(m.built_count(), 1u);
}

TEST(MemoryMap, AccessesNearTheTopOfTheAddressSpace) {
    std::array<std::uint8_t, 0x40> buf{};
    PcRaceMemory m;
    // The end is 0x100000020, which does not fit in 32 bits, so ends must be computed in a wider
    // type.
    m.map(0xFFFFFFE0, buf.data(), 0x40);  // runs past 2^32
    EXPECT_EQ(m.at(0xFFFFFFFC, 8, true), buf.data() + 0x1C);
    // The offset 0x1F plus 0x21 bytes is 0x40, exactly the mapping's length; one byte more must
    // fail.
    EXPECT_EQ(m.at(0xFFFFFFFF, 0x21, false), buf.data() + 0x1F);
    EXPECT_THROW(m.at(0xFFFFFFFF, 0x22, false), PcRaceUnmapped);
    // Guest addresses wrap at 32 bits: address 0 is not the byte after 0xFFFFFFFF.
    EXPECT_THROW(m.u8(0), PcRaceUnmapped);
    // A length near 2^64 is refused, never wrapped into a small range.
    for (std::size_t n : {~std::size_t{0}, ~std::size_t{0} - 0xFFFFFFF0u, ~std::size_t{0} - 0xFFFFFFDFu}) {
        // With a 64-bit size_t, adding these lengths to 0xFFFFFFF0 gives 0xFFFFFFEF after
        // wrapping, then the 64-bit maximum without wrapping, then 0x10 after wrapping. A bounds
        // check that compared only the wrapped end would accept the first and the last.
        EXPECT_THROW(m.at(0xFFFFFFF0, n, false), PcRaceUnmapped) << n;
        EXPECT_EQ(m.find(0xFFFFFFF0, n), nullptr) << n;
        m.u8(0xFFFFFFF0);  // make the span hot for the fast path
        EXPECT_THROW(m.at(0xFFFFFFF0, n, false), PcRaceUnmapped) << n;
    }
}

// Counts the output lines that look like stack frames: they contain ")[0x" and end in ']'. Other
// text, such as the test runner's own report, is meant to be passed over.
int frame_lines(const std::string& output) {
    int n = 0;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        // The last line may lack a newline; it then ends with the output, and the loop stops after
        // it.
        if (end == std::string::npos) end = output.size();
        const std::string line = output.substr(start, end - start);
        // An empty line fails the search first, so back() is not called on an empty string.
        if (line.find(")[0x") != std::string::npos && line.back() == ']') ++n;
        start = end + 1;
    }
    return n;
}

TEST(MemoryMap, UnmappedTracePrintsABacktrace) {
    // The test runs its own executable again, and this variable marks the child. The child only
    // provokes the fault and returns; without the return it would start children of its own.
    if (std::getenv("VLR_MEMORY_TRACE_CHILD") != nullptr) {
        PcRaceMemory m;
        EXPECT_THROW(m.u32(0x1234), PcRaceUnmapped);
        return;
    }
    using velora::test_support::run_process;
    using velora::test_support::self_exe;
    // The filter must match this test's suite and name exactly, or the child would not reach the
    // branch above.
    const std::string filter = "--gtest_filter=MemoryMap.UnmappedTracePrintsABacktrace";
    auto traced = run_process({self_exe(), filter}, {"VLR_MEMORY_TRACE_CHILD=1", "VLR_UNMAPPED_TRACE=1"});
    ASSERT_EQ(traced.exit_code, 0) << traced.output;
    // backtrace_symbols_fd lines: "<object>(<symbol>+<offset>)[<address>]", one per frame, at most 24.
    EXPECT_GE(frame_lines(traced.output), 3) << traced.output;
    EXPECT_LE(frame_lines(traced.output), 24) << traced.output;
    // The control run: the same fault without the trace variable must print no frame, which ties
    // the frames counted above to that variable.
    auto quiet = run_process({self_exe(), filter}, {"VLR_MEMORY_TRACE_CHILD=1"}, {"VLR_UNMAPPED_TRACE"});
    ASSERT_EQ(quiet.exit_code, 0) << quiet.output;
    EXPECT_EQ(frame_lines(quiet.output), 0) << quiet.output;
}

}  // namespace
