// The recorded section value over hand-built guest blocks: the best-record
// path with its tag, version and signed stage byte, and race variant 7's
// own words.
#include <gtest/gtest.h>

#include <vector>

#include "bridge/pc_race_memory.h"
#include "hud/navi_quest.h"

namespace {

using namespace velora::platform;

struct Blocks {
    PcRaceMemory memory;
    std::vector<std::vector<std::uint8_t>> owned;
    void block(std::uint32_t guest, std::uint32_t length) {
        owned.emplace_back(length, 0);
        memory.map(guest, owned.back().data(), length);
    }
    Blocks() {
        block(0x780000, 0x400);
        block(0x7F8E00, 0x800);
        block(0x813700, 0x100);
        block(0x900000, 0x4000);   // stage ids of the best records
        block(0xA00000, 0x10000);  // reference records
    }
    // A reference record at `r` with the tag, a version and section values.
    void reference(std::uint32_t r, std::uint16_t version) {
        memory.put32(r, 0x544F4851);
        memory.put16(r + 0x24, version);
        for (std::uint32_t b = 0; b < 4; ++b) memory.put32(r + 20 + 4 * b, r + b);
    }
};

TEST(NaviRecord47fbd0, BestRecordsByTagVersionAndSignedStage) {
    constexpr std::uint32_t q = 0xA08000;
    struct Case {
        const char* what;
        std::uint32_t level, section, slot;
        std::int8_t stage;      // stage id byte of the level
        std::uint32_t base;     // word 0x813740
        std::uint32_t at;       // where the reference record lies (0: none)
        std::uint16_t version;
        std::uint32_t want;
    };
    const Case cases[] = {
        {"slot 1, stage 2", 1, 3, 1, 2, q, q + 4052 * 5, 306, q + 4052 * 5 + 3},
        {"slot 0, stage 0", 0, 0, 0, 0, q, q, 306, q},
        {"negative stage wraps below the base", 2, 1, 1, -1, q, q - 4052, 306, q - 4052 + 1},
        {"version 305", 1, 3, 1, 2, q, q + 4052 * 5, 305, 0},
        {"no tag", 1, 3, 1, 2, q, 0, 306, 0},
        {"no reference base", 1, 3, 1, 2, 0, 0, 306, 0},
        {"record address wraps to 0", 2, 1, 1, -1, 4052, 0, 306, 0},
    };
    for (const Case& c : cases) {
        Blocks b;
        b.memory.put32(0x81373C, 0x900000);
        b.memory.put32(0x813740, c.base);
        b.memory.put8(0x900000 + 4052 * c.level + 0x2F, static_cast<std::uint8_t>(c.stage));
        if (c.at != 0) b.reference(c.at, c.version);
        EXPECT_EQ(navi_record_47fbd0(b.memory, c.level, c.section, c.slot), c.want) << c.what;
    }
}

TEST(NaviRecord47fbd0, WithoutBestRecordsOnlySlotOneOfVariantSeven) {
    struct Case {
        std::uint32_t variant, slot;
        std::uint8_t flag;
        std::uint32_t want;
    };
    const Case cases[] = {
        {7, 1, 0, 0x7F8FF0 + 16 * 2 + 4},  // per-level words
        {7, 1, 1, 0x7F91D4 + 4},           // the flag's single row
        {7, 0, 1, 0},
        {6, 1, 1, 0},
    };
    for (const Case& c : cases) {
        Blocks b;
        b.memory.put32(0x780258, c.variant);
        b.memory.put8(0x7F8EF0, c.flag);
        b.memory.put32(0x7F8FF0 + 16 * 2 + 4, 0x7F8FF0 + 16 * 2 + 4);
        b.memory.put32(0x7F91D4 + 4, 0x7F91D4 + 4);
        EXPECT_EQ(navi_record_47fbd0(b.memory, 2, 1, c.slot), c.want) << c.variant << " " << c.slot;
    }
    // A reference base past the map's end is read only when the records exist.
    Blocks b;
    b.memory.put32(0x81373C, 0x900000);
    b.memory.put32(0x813740, 0xF0000000);
    EXPECT_THROW(navi_record_47fbd0(b.memory, 0, 0, 0), PcRaceUnmapped);
}

}  // namespace
