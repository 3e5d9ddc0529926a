// The guest diff that holds a routine's row to every byte it writes: a
// "call" (writes made by hand between the snapshot and the check) against
// the writes a row states, each way the two can part shown failing, and the
// ways they agree shown passing; over two mappings, a range across both and
// a host buffer in a guest layout.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "support/guest_ranges.h"

namespace velora::test_support {
namespace {

using platform::PcRaceMemory;

constexpr std::uint32_t kA = 0x00400000, kB = 0x00400100;  // adjacent mappings of 256 bytes

struct Memory {
    std::vector<std::uint8_t> a = std::vector<std::uint8_t>(256), b = std::vector<std::uint8_t>(256);
    std::vector<std::uint8_t> c = std::vector<std::uint8_t>(64);  // read-only
    PcRaceMemory m;
    Memory() {
        for (std::size_t i = 0; i < 256; ++i) a[i] = static_cast<std::uint8_t>(0x40 + i), b[i] = static_cast<std::uint8_t>(0xC0 - i);
        m.map(kA, a.data(), a.size());
        m.map(kB, b.data(), b.size());
        m.map_const(0x00500000, c.data(), c.size());
    }
};

TEST(GuestDiff, EachWayACallAndItsRowPartFails) {
    struct Case {
        const char* name;
        std::function<void(PcRaceMemory&)> call;
        GuestWrites row;
        bool holds;
        std::string shows;  // a part of the failure's text
    };
    const Case cases[] = {
        {"the stated word written", [](PcRaceMemory& m) { m.put32(kA + 0x10, 0x89ABCDEF); },
         GuestWrites{}.u32(kA + 0x10, 0x89ABCDEF), true, ""},
        {"a word's upper half left unwritten", [](PcRaceMemory& m) { m.put16(kA + 0x10, 0xCDEF); },
         GuestWrites{}.u32(kA + 0x10, 0x89ABCDEF), false, "0x400012: 52, expected AB (written)"},
        {"a field written wrong", [](PcRaceMemory& m) { m.put16(kA + 0x20, 0x1235); },
         GuestWrites{}.u16(kA + 0x20, 0x1234), false, "0x400020: 35, expected 34"},
        {"nothing written", [](PcRaceMemory&) {}, GuestWrites{}.u8(kA + 0x30, 0x01), false,
         "0x400030: 70, expected 01 (written)"},
        {"a byte written elsewhere", [](PcRaceMemory& m) { m.put8(kA + 0x30, 1), m.put8(kB + 0xFF, 0); },
         GuestWrites{}.u8(kA + 0x30, 0x01), false, "0x4001FF: 00, expected C1 (unchanged)"},
        {"a write over both mappings", [](PcRaceMemory& m) { m.put8(kA + 0xFF, 0x11), m.put8(kB, 0x22); },
         GuestWrites{}.u16(kA + 0xFF, 0x2211), true, ""},
        {"a stated write that changes nothing", [](PcRaceMemory& m) { m.put32(kA + 0x40, 0); },
         GuestWrites{}.u32(kA + 0x40, 0).u8(kA + 0x44, 0x84), false, "leaves them as they were"},
        {"a stated write outside the ranges", [](PcRaceMemory&) {}, GuestWrites{}.u8(0x00500000, 1), false,
         "outside the watched ranges"},
        {"the later of two writes of one byte", [](PcRaceMemory& m) { m.put8(kA + 0x50, 7); },
         GuestWrites{}.u8(kA + 0x50, 9).u8(kA + 0x50, 7), true, ""},
        {"a text and its terminator", [](PcRaceMemory& m) { m.put8(kA + 0x60, 'h'), m.put8(kA + 0x61, 'i'), m.put8(kA + 0x62, 0); },
         GuestWrites{}.text(kA + 0x60, "hi"), true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Memory mem;
        const GuestDiff diff(mem.m, GuestRanges::writable(mem.m));
        c.call(mem.m);
        const ::testing::AssertionResult r = diff.wrote(c.row);
        EXPECT_EQ(static_cast<bool>(r), c.holds) << r.message();
        if (!c.shows.empty()) {
            EXPECT_NE(std::string(r.message()).find(c.shows), std::string::npos) << r.message();
        }
    }
}

TEST(GuestDiff, RangesTheWritableMappingsAndAHostBuffer) {
    Memory mem;
    const GuestRanges all = GuestRanges::writable(mem.m);
    EXPECT_EQ(all.ranges, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{kA, 256}, {kB, 256}}));
    // A range across the two mappings is taken byte by byte, and the same.
    const GuestRanges across{{{kA + 0xFE, 4}}};
    EXPECT_EQ(across.take(mem.m), (std::vector<std::uint8_t>{0x3E, 0x3F, 0xC0, 0xBF}));
    // A watched part: a write outside it goes unseen, one inside is told.
    const GuestDiff part(mem.m, {{{kB + 0x10, 8}}});
    mem.m.put8(kA, 0);
    EXPECT_TRUE(part.wrote({}));
    mem.m.put8(kB + 0x17, 0);
    EXPECT_FALSE(part.wrote({}));
    EXPECT_EQ(part.changed(), (std::map<std::uint32_t, std::uint8_t>{{kB + 0x17, 0}}));

    std::vector<std::uint8_t> object(32, 0xEE);
    const GuestDiff host(object, 0x1000);
    object[5] = 0x12;
    EXPECT_TRUE(host.wrote(GuestWrites{}.u8(0x1005, 0x12)));
    EXPECT_FALSE(host.wrote(GuestWrites{}.u8(0x1004, 0x12)));
}

// A mapping made over another's bytes serves them: the writable watch takes
// each byte once, from the mapping that serves it, and leaves out what a
// read-only mapping hides; a write into the overlay is one change.
TEST(GuestDiff, OverlaidMappingsAreWatchedOncePerByte) {
    Memory mem;
    std::vector<std::uint8_t> over(0x20, 0x5A), hidden(0x10, 0x77);
    mem.m.map(kA + 0x40, over.data(), over.size());
    mem.m.map_const(kB + 0x80, hidden.data(), hidden.size());
    const GuestRanges all = GuestRanges::writable(mem.m);
    EXPECT_EQ(all.ranges, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                              {kA, 0x40}, {kA + 0x40, 0x20}, {kA + 0x60, 0xA0}, {kB, 0x80}, {kB + 0x90, 0x70}}));
    const std::vector<std::uint8_t> bytes = all.take(mem.m);
    ASSERT_EQ(bytes.size(), 0x1F0u);
    EXPECT_EQ(bytes[0x40], 0x5A);  // the overlay's byte, not the one it hides
    const GuestDiff diff(mem.m, all);
    mem.m.put8(kA + 0x45, 0x01);
    EXPECT_TRUE(diff.wrote(GuestWrites{}.u8(kA + 0x45, 0x01)));
    EXPECT_EQ(diff.changed(), (std::map<std::uint32_t, std::uint8_t>{{kA + 0x45, 0x01}}));
}

}  // namespace
}  // namespace velora::test_support
