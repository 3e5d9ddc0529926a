// Sector times against two recorded reference cars, the comparison banners,
// the sector list, the route word and the stage-number drawer, over the
// synthetic race block set with a record pool.
#include <gtest/gtest.h>

#include <string>

#include "navi_race_fixture.h"
#include "support/guest_ranges.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace navi_test;

constexpr u32 kPool = 0xC00000;     // base of the record pool (0x813740)
constexpr u32 kLevels = 0xC10000;   // level records naming each level's stage (0x81373C)
constexpr u32 kDigit = 0x2D0000;    // image digits of style 9: kDigit + d
constexpr u32 kRed = 0xFFFF0000u, kWhite = 0xFFFFFFFFu;

struct Sectors : Race {
    Sectors() {
        block(kPool, 0xE000);
        block(kLevels, 0x4000);
        memory.put32(0x813740, kPool);
        memory.put32(0x81373C, kLevels);
        for (u32 level = 0; level < 3; ++level) memory.put8(kLevels + 4052 * level + 0x2F, 6);
        stage(6, 1, 1);
        stage(7, 2, 1);
        on_stage(6);
        // Style 9 as image digits, so each digit carries the colour word.
        memory.put32(0x5C6DF8 + 16 * 9, kNone);
        for (u32 d = 0; d < 10; ++d) memory.put32(0x688DE0 + 40 * 9 + 4 * d, kDigit + d);
        memory.put32(0x7551B4, kWhite);
        memory.put32(0x5C6CF8 + 4 * 2, 0x2C0202);
    }
    // Reference record j of stage 6.
    static u32 record(u32 j) { return kPool + 8104 * 6 + 4052 * j; }
    void reference(u32 j, std::initializer_list<u32> sectors, const char* name, std::uint8_t icon,
                   std::uint8_t frame, u32 tag = 0x544F4851, std::uint16_t version = 306) {
        const u32 r = record(j);
        memory.put32(r, tag);
        memory.put16(r + 36, version);
        memory.put8(r + 40, icon);
        memory.put8(r + 49, frame);
        for (u32 i = 0; i < 4; ++i) memory.put8(r + 43 + i, static_cast<std::uint8_t>(name[i]));
        u32 e = 0;
        for (u32 t : sectors) memory.put32(r + 20 + 4 * e++, t);
    }
    // What the draws show: image digits as their digits, a text position as
    // a space, a character in angle brackets, anything else as '|'.
    std::string transcript() const {
        std::string out;
        for (const RaceHudDraw& d : draws) {
            if (d.kind == 0x42D280 && d.params[0] >= kDigit && d.params[0] <= kDigit + 9)
                out += static_cast<char>('0' + d.params[0] - kDigit);
            else if (d.kind == 0x42CC00)
                out += ' ';
            else if (d.kind == 0x42CCC0)
                out += std::string("<") + static_cast<char>(d.params[0]) + ">";
            else
                out += '|';
        }
        return out;
    }
    // The colours of the image digits, in order.
    std::vector<u32> digit_colours() const {
        std::vector<u32> out;
        for (const RaceHudDraw& d : draws)
            if (d.kind == 0x42D280 && d.params[0] >= kDigit && d.params[0] <= kDigit + 9) out.push_back(d.params[5]);
        return out;
    }
    // The time words of `ms` at `at`: the u32, then hours, minutes,
    // seconds and milliseconds as u16.
    static void time_words(velora::test_support::GuestWrites& w, u32 at, u32 ms) {
        w.u32(at, ms).u16(at + 4, static_cast<std::uint16_t>(ms / 3600000));
        w.u16(at + 6, static_cast<std::uint16_t>(ms / 60000 % 60)).u16(at + 8, static_cast<std::uint16_t>(ms / 1000 % 60));
        w.u16(at + 10, static_cast<std::uint16_t>(ms % 1000));
    }
    // Every navigation word a sector end could write holds a byte of its
    // own, so that each write shows, zeros too.
    void stale_navigation_words() {
        for (u32 at = 0x8446B0; at < 0x844898; ++at) memory.put8(at, static_cast<std::uint8_t>(0xA5 ^ (at & 0x3F)));
    }
    const RaceHudDraw* find(u32 kind, u32 sprite) const {
        for (const RaceHudDraw& d : draws)
            if (d.kind == kind && d.params[0] == sprite) return &d;
        return nullptr;
    }
};

TEST(NaviSectors, FirstSectorAgainstTwoRecordsThenItsBannersAndList) {
    Sectors r;
    PcRaceMemory& m = r.memory;
    r.reference(0, {60000}, "ab~\xE9", 2, 3);
    r.reference(1, {61234}, "\0xyz", 4, 1);
    m.put32(0x7D3748, 61234);  // the player's time at the end of sector 0
    m.put32(0x7D3650, 62000);  // the sector's reference time
    r.stale_navigation_words();
    N n = r.n();
    const auto diff = velora::test_support::GuestDiff::writable(m);
    ASSERT_TRUE(sectors_4ba3a0(n));
    velora::test_support::GuestWrites end;
    const struct {
        u32 address, total;
        std::uint16_t words[4];
    } times[] = {
        {0x8446B0, 61234, {0, 1, 1, 234}}, {0x8446D4, 62000, {0, 1, 2, 0}},
        {0x844710, 60000, {0, 1, 0, 0}},   {0x844720, 61234, {0, 1, 1, 234}},
        {0x844780, 1234, {0, 0, 1, 234}},  {0x844790, 0, {0, 0, 0, 0}},
        {0x844848, 61234, {0, 1, 1, 234}},
    };
    for (const auto& t : times) {
        end.u32(t.address, t.total);
        for (u32 i = 0; i < 4; ++i) end.u16(t.address + 4 + 2 * i, t.words[i]);
    }
    end.u8(0x844710 + 0xC, 0).u8(0x844720 + 0xC, 0);  // the record slots' bytes, always cleared
    end.u8(0x84478C, 0);  // slower than slot 0
    end.u8(0x84479C, 0);  // equal to slot 1
    // Holders: icon, frame + 1, four characters and a NUL; a name starting
    // with 0 reads "----".
    end.bytes(0x84481C, {2, 3, 'a', 'b', '~', 0xE9, 0});
    end.bytes(0x84481C + 19, {4, 1, '-', '-', '-', '-', 0});
    end.u16(0x844894, 3);
    end.u32(0x635F2C, 6).u32(0x635F30, 1);  // the level lookup's cache of stage 6
    EXPECT_TRUE(diff.wrote(end));

    m.put32(0x7D3934, 299);
    ASSERT_TRUE(navi_sector_banners_4bea50(r.s)) << std::hex << r.s.missing << " " << r.s.unmapped;
    // Slot 0: two frames, record and player times, the sign and a frame,
    // the difference, the sprite and icon, the font state, the name; then
    // slot 1 likewise without an icon (frame byte 1 - 1 = 0 is drawn, icon 4
    // is), then the sector list's badge, row frame and time.
    EXPECT_EQ(r.transcript(),
              "|| 1 00 000 1 01 234||0 01 234||||| <a> <b> <~> <->"
              "|| 1 01 234 1 01 234||0 00 000||||| <-> <-> <-> <->"
              "||59 999");
    const std::vector<u32> colours = r.digit_colours();
    ASSERT_EQ(colours.size(), 41u);
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(colours[i], kWhite) << i;
    for (std::size_t i = 12; i < 18; ++i) EXPECT_EQ(colours[i], kRed) << i;  // slower: red
    for (std::size_t i = 18; i < 41; ++i) EXPECT_EQ(colours[i], kWhite) << i;  // equal: white
    EXPECT_EQ(m.u32(0x7551B4), kWhite);
    EXPECT_EQ(r.sprani.colour, kWhite);
    // Signs: frame 10 + the faster byte.
    for (const RaceHudDraw& d : r.draws) {
        if (d.kind == 0x429530 && d.params[0] == 0x2C00C1) {
            EXPECT_EQ(d.params[4], 10u);
        }
    }
    const RaceHudDraw* icon = r.find(0x429530, 0x2C0202);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->params[1], bits(118.0f));
    EXPECT_EQ(icon->params[2], bits(226.0f));
    EXPECT_EQ(icon->params[4], 2u);
    const RaceHudDraw* badge = r.find(0x428980, 0x2C004A);
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->params[1], 5u);
    EXPECT_EQ(m.u32(0x688DCC), bits(196.0f));
    EXPECT_EQ(m.u32(0x688DD0), bits(189.0f));
}

TEST(NaviSectors, RecordsMissingOrInvalid) {
    struct Case {
        const char* what;
        u32 tag;
        std::uint16_t version;
        u32 time;
        std::uint8_t icon;
    };
    const Case cases[] = {
        {"not QHOT", 0x544F4850, 306, 5000, 0xFF},
        {"version 305", 0x544F4851, 305, 5000, 0xFF},
        {"no reference time", 0x544F4851, 306, 0, 1},
    };
    for (const Case& c : cases) {
        Sectors r;
        PcRaceMemory& m = r.memory;
        r.reference(0, {4000}, "ABCD", 1, 1);
        r.reference(1, {c.time}, "WXYZ", 1, 2, c.tag, c.version);
        m.put32(0x7D3748, 3500);
        r.stale_navigation_words();
        N n = r.n();
        const auto diff = velora::test_support::GuestDiff::writable(m);
        ASSERT_TRUE(sectors_4ba3a0(n)) << c.what;
        velora::test_support::GuestWrites end;
        Sectors::time_words(end, 0x8446B0, 3500);  // the player's time
        Sectors::time_words(end, 0x8446D4, 0);     // no reference time set
        Sectors::time_words(end, 0x844710, 4000);
        Sectors::time_words(end, 0x844720, 0);  // no record of slot 1
        end.u8(0x844710 + 0xC, 0).u8(0x844720 + 0xC, 0);
        Sectors::time_words(end, 0x844780, 500);
        end.u8(0x84478C, 1);  // faster than slot 0
        Sectors::time_words(end, 0x844790, 0);
        end.u8(0x84479C, 0);
        end.bytes(0x84481C, {1, 1, 'A', 'B', 'C', 'D', 0});
        if (c.icon == 0xFF)
            end.bytes(0x84481C + 19, {0xFF, 0xFF, 0});  // no valid record: no holder, an empty name
        else
            end.bytes(0x84481C + 19, {1, 2, 'W', 'X', 'Y', 'Z', 0});
        Sectors::time_words(end, 0x844848, 3500);
        end.u16(0x844894, 3);
        end.u32(0x635F2C, 6).u32(0x635F30, 1);  // the level lookup's cache of stage 6
        EXPECT_TRUE(diff.wrote(end)) << c.what;
        // Slot 0 is slower than the player: green difference; slot 1 undrawn.
        m.put32(0x7D3934, 1);
        ASSERT_TRUE(navi_sector_banners_4bea50(r.s)) << c.what << std::hex << r.s.missing << " " << r.s.unmapped;
        EXPECT_EQ(r.transcript(), "|| 0 04 000 0 03 500||0 00 500||||| <A> <B> <C> <D>||03 500") << c.what;
        EXPECT_EQ(r.digit_colours()[12], 0xFF00FF00u) << c.what;
    }
}

TEST(NaviSectors, FinalSectorTakesTheStageTimeAndTheRoute) {
    Sectors r;
    PcRaceMemory& m = r.memory;
    r.on_stage(7);  // level 2: the final sector compares level 1
    r.reference(0, {0, 0, 0, 95000}, "ABCD", 1, 1);
    r.reference(1, {0, 0, 0, 80000}, "EFGH", 1, 1);
    m.put32(0x7D3874, 3);
    m.put32(0x7D3958, 90000);        // stage time of level 1
    m.put32(0x7D39A4, 1);            // level 1 took branch 1
    r.stale_navigation_words();
    m.put8(0x8448A5, 0xA5);          // the split's faster byte, stale
    m.put32(0x844848 + 32, 70000);   // cumulative time after sector 2
    N n = r.n();
    const auto diff = velora::test_support::GuestDiff::writable(m);
    ASSERT_TRUE(sectors_4ba3a0(n));
    velora::test_support::GuestWrites end;
    Sectors::time_words(end, 0x8446B0, 90000);  // the stage time shown
    Sectors::time_words(end, 0x8446D4, 0);      // no reference time set
    Sectors::time_words(end, 0x844710, 95000);
    Sectors::time_words(end, 0x844720, 80000);
    end.u8(0x844710 + 0xC, 0).u8(0x844720 + 0xC, 0);
    Sectors::time_words(end, 0x844780, 5000);
    end.u8(0x84478C, 1);  // faster than slot 0's 95000
    Sectors::time_words(end, 0x844790, 10000);
    end.u8(0x84479C, 0);  // slower than slot 1's 80000
    end.u16(0x844894, 2);  // route 1: mode 2
    // The faster byte of the route's slot (1) for the stage and the split.
    end.u8(0x844896 + 1, 0).u8(0x8448A5, 0);
    // Row 3: the stage time, and its own time of 20,000 ms past row 2's.
    end.u32(0x844848 + 48, 90000);
    end.u16(0x844848 + 48 + 4, 0).u16(0x844848 + 48 + 6, 0).u16(0x844848 + 48 + 8, 20).u16(0x844848 + 48 + 10, 0);
    end.u32(0x635F2C, 7).u32(0x635F30, 2);  // the level lookup's cache of stage 7
    EXPECT_TRUE(diff.wrote(end));
}

TEST(NaviSectors, RouteWord) {
    struct Case {
        const char* what;
        std::uint8_t flag;
        u32 level, word;
        std::int32_t first, second;
        u32 variant;
        bool ok;
        u32 route, stored, missing;
    };
    const Case cases[] = {
        {"no flag: as it lies", 0, 3, 2, -1, 5, 0, true, 2, 2, 0},
        {"first link absent: 1", 1, 3, 2, -1, 5, 0, true, 1, 1, 0},
        {"second link absent: 0", 1, 3, 2, 5, -1, 0, true, 0, 0, 0},
        {"both links: open", 1, 3, 2, 5, 6, 0, true, 2, 2, 0},
        {"decided already", 1, 3, 0, -1, 5, 0, true, 0, 0, 0},
        {"LAN race", 1, 3, 2, -1, 5, 4, false, 0x77, 2, 0x456D20},
        {"level 13 decided", 1, 13, 2, -1, 5, 0, true, 1, 1, 0},
        {"level 14 never", 1, 14, 2, -1, 5, 0, true, 2, 2, 0},
    };
    for (const Case& c : cases) {
        Sectors r;
        PcRaceMemory& m = r.memory;
        m.put8(0x8361B4, c.flag);
        for (u32 level = 0; level < 16; ++level) m.put32(0x7D39A0 + 4 * level, 0xA5A50000 + level);  // the other levels'
        m.put32(0x7D39A0 + 4 * c.level, c.word);
        m.put32(kCourse + 0x1E00 + 0x2C, static_cast<u32>(c.first));
        m.put32(kCourse + 0x1E00 + 0x30, static_cast<u32>(c.second));
        m.put32(0x780258, c.variant);
        N n = r.n();
        u32 route = 0x77;
        velora::test_support::GuestWrites stored;
        if (c.stored != c.word) stored.u32(0x7D39A0 + 4 * c.level, c.stored);
        const auto diff = velora::test_support::GuestDiff::writable(m);
        EXPECT_EQ(route_451350(n, c.level, route), c.ok) << c.what;
        EXPECT_EQ(route, c.route) << c.what;
        EXPECT_TRUE(diff.wrote(stored)) << c.what;
        EXPECT_EQ(r.s.missing, c.missing) << c.what;
    }
}

TEST(NaviSectors, NameFilter) {
    Sectors r;
    const struct {
        const char* bytes;
        std::array<std::uint8_t, 5> want;
    } cases[] = {
        {"ab\xE9~", {'a', 'b', '-', '~', 0xEE}},  // no NUL after four
        {"A_\x7F\x60", {'A', '_', '-', '-', 0xEE}},
        {"Z\0QQ", {'Z', 0, 0xEE, 0xEE, 0xEE}},
        {"\x1F !?", {'-', ' ', '!', '?', 0xEE}},
    };
    for (const auto& c : cases) {
        for (u32 i = 0; i < 4; ++i) r.memory.put8(0x956B40 + i, static_cast<std::uint8_t>(c.bytes[i]));
        std::array<std::uint8_t, 5> out;
        out.fill(0xEE);
        N n = r.n();
        filter_4b1f40(n, out.data(), 0x956B40);
        EXPECT_EQ(out, c.want) << c.bytes;
    }
}

TEST(NaviSectors, SectorListRows) {
    Sectors r;
    PcRaceMemory& m = r.memory;
    m.put32(0x7D3874, 4);
    for (u32 i = 0; i < 5; ++i) m.put32(0x844848 + 16 * i, i == 1 ? 0 : 1000 * (i + 1));
    m.put16(0x844848 + 8, 12);
    m.put16(0x844848 + 10, 5);
    N n = r.n();
    EXPECT_FALSE(sector_list_4be150(n));
    EXPECT_EQ(r.s.missing, 0x4BE1B7u);  // the fifth row
    // Rows 0, 2 and 3 drawn; row 1's cumulative time is 0.
    EXPECT_EQ(r.transcript(), "||12 005||00 000||00 000");

    Sectors none;
    none.memory.put32(0x7D3874, kNone);
    N quiet = none.n();
    EXPECT_TRUE(sector_list_4be150(quiet));
    EXPECT_TRUE(none.draws.empty());
}

TEST(NaviSectors, StageNumbers) {
    struct Case {
        u32 index;
        std::int32_t number;
        bool ok;
        std::vector<u32> images;
        u32 missing;
    };
    const Case cases[] = {
        {0, 7, true, {0x2C0042, 0x2C0507}, 0},
        {4, 37, true, {0x2C0042, 0x2C0503, 0x2C0507}, 0},
        {5, 7, false, {}, 0x4BE5B8},
        {1, 260, false, {0x2C0042}, 0x5C7058 + 4 * 26},
        {1, 259, true, {0x2C0042, 0x2C0500 + 25, 0x2C0509}, 0},
    };
    for (const Case& c : cases) {
        Sectors r;
        PcRaceMemory& m = r.memory;
        for (u32 i = 0; i < 26; ++i) m.put32(0x5C7058 + 4 * i, 0x2C0500 + i);
        m.put32(0x68921C, 6);
        m.put32(0x689220, 2);
        N n(r.s, m);
        const NaviStageNumber draw{n, {10, 20, 30, 40, 50}, {1, 2, 3, 4, 5}};
        EXPECT_EQ(draw(c.index, c.number), c.ok) << c.number;
        EXPECT_EQ(r.s.missing, c.missing) << c.number;
        std::vector<u32> images;
        for (const RaceHudDraw& d : r.draws) images.push_back(d.params[0]);
        EXPECT_EQ(images, c.images) << c.number;
        if (c.ok) {
            const RaceHudDraw& units = r.draws.back();
            EXPECT_EQ(units.params[1], 10u * (c.index + 1) + 8);
            EXPECT_EQ(units.params[4], bits(5.0f));
        }
    }
}


// The sector end by stage, sector, preset and the lap flag: which time each
// slot is compared with, the shown time, the mode and the sector's own time.
TEST(NaviSectors, SectorEndByStageSectorPresetAndLapFlag) {
    struct Case {
        const char* what;
        u32 stage, sector, preset;
        std::uint8_t lap;
        std::int32_t timer;
        u32 mode, shown, slot1_difference, own;
        std::uint8_t slot1_faster;
    };
    // Records: slot 0 10/20/30/40 s, slot 1 11/21/31/41 s; the sector
    // references 12/22/32/42 s; the player's ends 10.5/20.5/30.5/40.5 s; the
    // stage times 50 s + 1 s a level, level 4's 25 s.
    const Case cases[] = {
        {"last stage: slot 1 against the reference", 8, 1, 0, 0, 0, 4, 20500, 1000, 10000, 0},
        {"preset 2: level 4 is not the last", 8, 1, 2, 0, 0, 3, 20500, 500, 10000, 1},
        {"preset 3: level 4 is not the last", 8, 1, 3, 0, 0, 3, 20500, 500, 10000, 1},
        {"preset 1: level 4 is the last", 8, 1, 1, 0, 0, 4, 20500, 1000, 10000, 0},
        {"last stage, sector 2: the stage time", 8, 2, 0, 0, 0, 4, 25000, 1000, 4500, 0},
        {"lap flag, late: slot 1 again against the reference", 6, 1, 0, 1, 60, 2, 22000, 1000, 10000, 0},
        {"lap flag, not late", 6, 1, 0, 1, 59, 2, 20500, 500, 10000, 1},
        {"late without the lap flag", 6, 1, 0, 0, 60, 3, 20500, 500, 10000, 1},
        {"final sector of level 0 with the lap flag: level 0", 9, 3, 0, 1, 0, 2, 50000, 9000, 19500, 0},
        {"final sector of level 1 with the lap flag: level 0", 6, 3, 0, 1, 0, 2, 50000, 9000, 19500, 0},
    };
    for (const Case& c : cases) {
        Sectors r;
        PcRaceMemory& m = r.memory;
        r.stage(8, 4, 1);
        r.stage(9, 0, 1);
        for (u32 level = 3; level < 5; ++level) m.put8(kLevels + 4052 * level + 0x2F, 6);
        r.on_stage(c.stage);
        r.reference(0, {10000, 20000, 30000, 40000}, "ABCD", 1, 1);
        r.reference(1, {11000, 21000, 31000, 41000}, "EFGH", 1, 1);
        for (u32 e = 0; e < 4; ++e) {
            m.put32(0x7D3650 + 4 * e, 12000 + 10000 * e);
            m.put32(0x7D3748 + 4 * e, 10500 + 10000 * e);
            m.put32(0x844848 + 16 * e, 10500 + 10000 * e);
        }
        for (u32 n = 0; n < 4; ++n) m.put32(0x7D3954 + 4 * n, 50000 + 1000 * n);
        m.put32(0x7D3954 + 16, 25000);
        m.put32(0x7D39A0, 1);  // level 0 took branch 1
        m.put32(0x7D3874, c.sector);
        m.put32(0x78024C, c.preset);
        m.put8(0x830394, c.lap);
        m.put32(0x656234, static_cast<u32>(c.timer));
        m.put8(0x84482C, 0x5A);  // holder slot 1's bytes, which the lap flag reads as the faster byte
        m.put8(0x844896, 0x77);
        m.put8(0x84489A, 0x77);
        m.put8(0x8448A5, 0x77);
        N n = r.n();
        ASSERT_TRUE(sectors_4ba3a0(n)) << c.what;
        EXPECT_EQ(m.u16(0x844894), c.mode) << c.what;
        EXPECT_EQ(m.u32(0x8446B0), c.shown) << c.what;
        EXPECT_EQ(m.u32(0x844790), c.slot1_difference) << c.what;
        EXPECT_EQ(m.u8(0x84479C), c.slot1_faster) << c.what;
        const u32 row = 0x844848 + 16 * c.sector;
        EXPECT_EQ(m.u32(row), c.sector == 2 && c.stage == 8 ? 25000u : c.sector == 3 ? 50000u : 10500 + 10000 * c.sector)
            << c.what;
        const u32 own = 3600000 * m.u16(row + 4) + 60000 * m.u16(row + 6) + 1000 * m.u16(row + 8) + m.u16(row + 10);
        EXPECT_EQ(own, c.own) << c.what;
        // The faster byte of a final sector: level 4's sector 2 took slot 0's
        // (25 s against 30 s); level 0's final the holder bytes of route 1.
        const bool f3 = c.stage == 8 && c.sector == 2 && c.preset != 2 && c.preset != 3;
        EXPECT_EQ(m.u8(0x84489A), f3 ? 1 : 0x77) << c.what;
        EXPECT_EQ(m.u8(0x844896), c.sector == 3 ? 0x5A : 0x77) << c.what;
        EXPECT_EQ(m.u8(0x8448A5), f3 ? 1 : c.sector == 3 ? 0x5A : 0x77) << c.what;
    }
}

// A final sector of level 0 once the banner word is late keeps the level
// before it: the stage time word before the table and no route.
TEST(NaviSectors, LateFinalSectorOfLevelZeroReadsTheWordBeforeTheTable) {
    Sectors r;
    PcRaceMemory& m = r.memory;
    r.block(kLevels - 0x1000, 0x1000);  // the level record before the first
    m.put8(kLevels - 4052 + 0x2F, 6);
    r.reference(0, {0, 0, 0, 40000}, "ABCD", 1, 1);
    r.stage(9, 0, 1);
    r.on_stage(9);
    m.put32(0x7D3874, 3);
    m.put32(0x7D3650 + 12, 42000);
    m.put32(0x7D3950, 49000);
    m.put32(0x7D3954, 50000);
    m.put8(0x830394, 1);
    m.put32(0x656234, 60);
    N n = r.n();
    ASSERT_TRUE(sectors_4ba3a0(n));
    EXPECT_EQ(m.u16(0x844894), 2u);
    EXPECT_EQ(m.u32(0x8446B0), 42000u);  // the reference, shown in the lap-flag race
    EXPECT_EQ(m.u32(0x844848 + 48), 49000u);
    EXPECT_EQ(m.u32(0x844780), 9000u);  // against the record of the level before the first
}

// The banners' draw by mode, lap flag, race variant and ghost record, and
// the caps of the times they show.
TEST(NaviSectors, BannersByModeLapFlagAndGhost) {
    constexpr u32 kGhost = 0xD00000;
    struct Case {
        const char* what;
        std::uint16_t mode;
        std::uint8_t second, lap, loaded;
        std::int32_t timer;
        u32 variant, ghost_tag;
        const char* transcript;
        std::vector<u32> images;  // the 0x42D280 images that are no digits
        float icon_x;             // 0: no holder icon
        u32 icon_sprite;
    };
    const Case cases[] = {
        {"bit 0 only", 1, 0, 0, 0, 0, 0, 0, "|| 0 10 000 0 10 500||0 00 500||||| <A> <B> <C> <D>", {}, 118, 0x2C0202},
        {"mode 4, second banner off", 4, 0, 0, 0, 0, 0, 0, "|| 0 10 000 0 10 500||0 00 500||||| <A> <B> <C> <D>", {},
         118, 0x2C0202},
        {"mode 4, second banner on the right with block B", 4, 1, 0, 0, 0, 0, 0,
         "|| 0 10 000 0 10 500||0 00 500||||| <A> <B> <C> <D>"
         "|| 0 11 000 0 12 000||0 00 500||||| <E> <F> <G> <H>",
         {}, 118, 0x2C0202},
        {"lap flag, early, ghost loaded byte", 1, 0, 1, 1, 59, 0, 0,
         "|||||| 0 10 000 0 10 500||0 00 500||||| <A> <B> <C> <D>", {0x2C0049, 0x2C00D4, 0x2C011A, 0x2C009E}, 118,
         0x2C0202},
        {"lap flag, late", 1, 0, 1, 1, 60, 0, 0, "||||| 0 10 000 0 10 500||0 00 500||||| <A> <B> <C> <D>",
         {0x2C0049, 0x2C00D4, 0x2C011A}, 118, 0x2C0202},
        {"lap flag, early, nothing loaded", 1, 0, 1, 0, 59, 0, 0,
         "||||| 0 10 000 0 10 500||0 00 500||||| <A> <B> <C> <D>", {0x2C0049, 0x2C00D4, 0x2C011A}, 118, 0x2C0202},
        {"ghost race, loaded: the loaded words", 1, 0, 0, 1, 0, 7, 0, "|| 0 10 000 0 10 500||0 00 500|||| <L> <D>",
         {}, 108, 0x2C0203},
        {"ghost race, valid record", 1, 0, 0, 0, 0, 7, 0x544F484E, "|| 0 10 000 0 10 500||0 00 500|||| <G> <R>",
         {}, 108, 0x2C0204},
        {"ghost race, no valid record: no icon, no name", 1, 0, 0, 0, 0, 7, 0x544F4851,
         "|| 0 10 000 0 10 500||0 00 500|||", {}, 0, 0},
    };
    for (const Case& c : cases) {
        Sectors r;
        PcRaceMemory& m = r.memory;
        r.block(kGhost, 0x10000);
        r.block(0x7F8E00, 0x500);
        r.reference(0, {10000}, "ABCD", 2, 3);
        r.reference(1, {11000}, "EFGH", 2, 3);
        m.put32(0x7D3748, 10500);
        m.put32(0x7D3650, 12000);
        N n = r.n();
        ASSERT_TRUE(sectors_4ba3a0(n)) << c.what;
        r.draws.clear();
        m.put16(0x844894, c.mode);
        m.put32(0x7D3934, 1);
        m.put8(0x8448A6, c.second);
        m.put8(0x830394, c.lap);
        m.put8(0x7F8EF0, c.loaded);
        m.put32(0x656234, static_cast<u32>(c.timer));
        m.put32(0x780258, c.variant);
        m.put32(0x5C6CF8 + 4 * 3, 0x2C0203);
        m.put32(0x5C6CF8 + 4 * 4, 0x2C0204);
        m.put8(0x7F91D0, 3);
        m.put8(0x7F9204, 2);
        for (u32 i = 0; i < 4; ++i) m.put8(0x7F9208 + i, static_cast<std::uint8_t>("LD\0Q"[i]));
        m.put32(0x7F9224, kGhost);
        m.put32(kGhost + 40108, c.ghost_tag);
        m.put8(kGhost + 40391, 4);
        m.put8(kGhost + 40392, 2);
        for (u32 i = 0; i < 4; ++i) m.put8(kGhost + 40368 + i, static_cast<std::uint8_t>("GR\0Q"[i]));
        N banners = r.n();
        ASSERT_TRUE(banners_4be020(banners)) << c.what;
        EXPECT_EQ(r.transcript(), c.transcript) << c.what;
        std::vector<u32> images;
        for (const RaceHudDraw& d : r.draws)
            if (d.kind == 0x42D280 && !(d.params[0] >= kDigit && d.params[0] <= kDigit + 9)) images.push_back(d.params[0]);
        EXPECT_EQ(images, c.images) << c.what;
        if (c.images.size() == 4) {
            EXPECT_EQ(r.draws[3].params[1], 104u) << c.what;  // banner x + 100
            EXPECT_EQ(r.draws[3].params[2], 178u) << c.what;
        }
        const RaceHudDraw* icon = r.find(0x429530, c.icon_sprite);
        if (c.icon_x == 0) {
            EXPECT_EQ(r.find(0x429530, 0x2C0202), nullptr) << c.what;
        } else {
            ASSERT_NE(icon, nullptr) << c.what;
            EXPECT_EQ(icon->params[1], bits(c.icon_x)) << c.what;
            EXPECT_EQ(icon->params[4], c.icon_sprite == 0x2C0202 ? 2u : 1u) << c.what;
        }
        // The slot sprite is drawn outside the ghost race only.
        EXPECT_EQ(r.find(0x429530, 0x2C0034) != nullptr || r.find(0x429530, 0x2C0032) != nullptr, c.variant != 7)
            << c.what;
        // The name row: x 102 (+32 in the ghost race), y 189 (+24).
        for (std::size_t i = 1; i < r.draws.size(); ++i) {
            if (r.draws[i].kind != 0x42CCC0) continue;
            ASSERT_EQ(r.draws[i - 1].kind, 0x42CC00u) << c.what;
            EXPECT_EQ(r.draws[i - 1].params[0], c.variant == 7 ? 134u : 102u) << c.what;
            EXPECT_EQ(r.draws[i - 1].params[1], c.variant == 7 ? 213u : 189u) << c.what;
            break;
        }
        if (c.second != 0 && c.mode == 4) {
            const RaceHudDraw* right = r.find(0x429530, 0x2C0036);
            ASSERT_NE(right, nullptr) << c.what;
            const RaceHudDraw* icons[2] = {};
            u32 k = 0;
            for (const RaceHudDraw& d : r.draws)
                if (d.kind == 0x429530 && d.params[0] == 0x2C0202 && k < 2) icons[k++] = &d;
            ASSERT_EQ(k, 2u) << c.what;
            EXPECT_EQ(icons[1]->params[1], bits(525.0f)) << c.what;  // icon x 477 on the right
        }
    }
}

// Two hours or more of a record show 59 59 999; ten minutes or more of a
// difference 9 59 999; a sector row of a minute or more 59 999.
TEST(NaviSectors, TimesPastTheirFieldsShowTheirCaps) {
    Sectors r;
    PcRaceMemory& m = r.memory;
    r.reference(0, {7200000}, "ABCD", 0xFF, 0);
    m.put32(0x7D3748, 7199999);  // 1:59:59.999
    m.put32(0x7D3650, 12000);
    N n = r.n();
    ASSERT_TRUE(sectors_4ba3a0(n));
    r.draws.clear();
    m.put16(0x844894, 1);
    m.put32(0x7D3934, 1);
    ASSERT_TRUE(navi_sector_banners_4bea50(r.s)) << std::hex << r.s.missing << " " << r.s.unmapped;
    // The record at two hours capped, the player's 59 59 999 of its own, the
    // difference of 1 ms shown, then the row of 1:59:59.999 capped.
    EXPECT_EQ(r.transcript(), "||59 59 99959 59 999||0 00 001|||| <A> <B> <C> <D>||59 999");

    Sectors wide;
    PcRaceMemory& w = wide.memory;
    wide.reference(0, {1000}, "ABCD", 0xFF, 0);
    w.put32(0x7D3748, 601000);  // ten minutes after the record
    N n2 = wide.n();
    ASSERT_TRUE(sectors_4ba3a0(n2));
    wide.draws.clear();
    w.put16(0x844894, 1);
    w.put32(0x7D3934, 1);
    N b = wide.n();
    ASSERT_TRUE(banners_4be020(b));
    EXPECT_EQ(wide.transcript(), "|| 0 01 00010 01 000||9 59 999|||| <A> <B> <C> <D>");

    // An hour's difference caps too, whatever its minutes.
    Sectors hour;
    PcRaceMemory& h = hour.memory;
    hour.reference(0, {1000}, "ABCD", 0xFF, 0);
    h.put32(0x7D3748, 3602000);
    N n3 = hour.n();
    ASSERT_TRUE(sectors_4ba3a0(n3));
    hour.draws.clear();
    h.put16(0x844894, 1);
    h.put32(0x7D3934, 1);
    N b3 = hour.n();
    ASSERT_TRUE(banners_4be020(b3));
    EXPECT_EQ(hour.transcript(), "|| 0 01 000 0 02 000||9 59 999|||| <A> <B> <C> <D>");
}

// Mode bit 1 alone: only the second slot's banner, on the left with block
// A; a holder frame byte of 0 draws no icon.
TEST(NaviSectors, BitOneAloneDrawsTheSecondSlot) {
    Sectors r;
    PcRaceMemory& m = r.memory;
    r.reference(0, {10000}, "ABCD", 2, 3);
    r.reference(1, {11000}, "EFGH", 2, 0);
    m.put32(0x7D3748, 10500);
    N n = r.n();
    ASSERT_TRUE(sectors_4ba3a0(n));
    r.draws.clear();
    m.put16(0x844894, 2);
    m.put32(0x7D3934, 1);
    N b = r.n();
    ASSERT_TRUE(banners_4be020(b));
    EXPECT_EQ(r.transcript(), "|| 0 11 000 0 10 500||0 00 500|||| <E> <F> <G> <H>");
    EXPECT_NE(r.find(0x429530, 0x2C0035), nullptr);
    EXPECT_EQ(r.find(0x429530, 0x2C0034), nullptr);
    EXPECT_EQ(r.find(0x429530, 0x2C0202), nullptr);
    for (std::size_t i = 1; i < r.draws.size(); ++i) {
        if (r.draws[i].kind != 0x42CCC0) continue;
        EXPECT_EQ(r.draws[i - 1].params[0], 491u);  // the left-hand name x of slot 1
        break;
    }
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
