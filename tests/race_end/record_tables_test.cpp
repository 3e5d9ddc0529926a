// The record tables: score and time inserts as a table of placements, the
// player's name cut to its field, the hook's insert rows, the Races rows
// over a small pack and their refusals.
#include <gtest/gtest.h>

#include <cstring>

#include "bridge/bytes.h"
#include "race_end/record_tables.h"
#include "race_end_fixture.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora::platform;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;
using velora::test_support::RaceEndFixture;
using velora::test_support::RecordingFallbacks;
using u32 = std::uint32_t;

struct Records : RaceEndFixture {
    // Table t of the group at `group`: entry k.
    static u32 entry(u32 group, u32 t, u32 k) { return kRecordTables + group + 4 + 320 * t + 32 * k; }
    u32 insert_call(u32 x86, std::initializer_list<u32> args, u32 ecx = kRecordTables) {
        u32 eax = 0xDEAD;
        run([&](PcRaceContext& race) { eax = call(race, x86, args, ecx); });
        return eax;
    }
    void name(const char* text) {
        std::memset(context.frontend.profiles.active.data(), 0, 64);
        std::memcpy(context.frontend.profiles.active.data(), text, std::strlen(text));
        context.frontend.profiles.active[0x1C] = 0x42;
    }
    // Scores 900, 800, ... 0 in table t of group 0.
    void fill_scores(PcRaceMemory& m, u32 t) {
        for (u32 k = 0; k < 10; ++k) m.put32(entry(0, t, k) + 20, 900 - 100 * k);
    }
    // Ten entries of `size` bytes at `table`, each byte its own, so that an
    // entry moved, a field written or a byte beside it shows.
    static std::vector<std::uint8_t> pattern(PcRaceMemory& m, u32 table, u32 size) {
        std::vector<std::uint8_t> bytes(10 * size);
        for (u32 i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<std::uint8_t>(0x91 + 7 * (i / size) + i % size);
            m.put8(table + i, bytes[i]);
        }
        return bytes;
    }
    // An insert at `place`: the entries from there one place down, the
    // tenth dropped, from the table's bytes before it.
    static GuestWrites moved_down(u32 table, u32 size, const std::vector<std::uint8_t>& before, u32 place) {
        GuestWrites out;
        for (u32 k = place + 1; k < 10; ++k)
            out.bytes(table + size * k, {before.begin() + size * (k - 1), before.begin() + size * k});
        return out;
    }
    // The word of entry `place` before an insert: a new score or time equal
    // to it is a store the difference cannot show, so it is stated as kept.
    static u32 kept(const std::vector<std::uint8_t>& before, u32 size, u32 place, u32 offset) {
        return velora::driving::Bytes::load32(before.data() + size * place + offset);
    }
};

TEST_F(Records, ScoreInsertPlacements) {
    struct Case {
        const char* name;
        u32 score;
        u32 result;
        int place;  // -1: not inserted
        bool bonus;
    };
    const Case cases[] = {
        {"equal to the tenth place", 0, 1, 9, false},
        {"new best", 1000, 1, 0, false},
        {"equal to the best ranks above it", 900, 1, 0, false},
        {"between first and second", 850, 1, 1, true},
        {"middle", 450, 1, 5, false},
    };
    name("ACE");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        end().block_84b900[0x3FC] = 0;
        ASSERT_TRUE(run([&](PcRaceContext& race) {
            PcRaceMemory& m = race.memory;
            const u32 table = entry(0, 2, 0);
            pattern(m, table, 32);
            fill_scores(m, 2);
            m.put32(entry(0, 2, 9) + 20, 0);
            const std::vector<std::uint8_t> before(m.at(table, 320, false), m.at(table, 320, false) + 320);
            const auto diff = GuestDiff::writable(m);
            EXPECT_EQ(record_insert_447750(m, kRecordTables, 0, 2, c.score, 0x77, 1, 0, 5, 9), c.result);
            // Entries below moved down by one, the old tenth dropped; the
            // new entry's fields and the name with its zero, the rest of
            // its name field as it was.
            const u32 at = entry(0, 2, static_cast<u32>(c.place));
            GuestWrites want = moved_down(table, 32, before, static_cast<u32>(c.place));
            want.text(at, "ACE").u8(at + 16, 0x42).u8(at + 17, 9).u32(at + 24, 0x77);
            if (kept(before, 32, static_cast<u32>(c.place), 20) != c.score) want.u32(at + 20, c.score);
            want.u8(at + 28, (1u | (5u << 2)) & 0xFF);
            if (c.bonus) want.u8(kBonusByte, 1);
            EXPECT_TRUE(diff.wrote(want));
        }));
    }
    // Below the tenth: nothing moves.
    ASSERT_TRUE(run([&](PcRaceContext& race) {
        PcRaceMemory& m = race.memory;
        fill_scores(m, 2);
        m.put32(entry(0, 2, 9) + 20, 50);
        const auto diff = GuestDiff::writable(m);
        EXPECT_EQ(record_insert_447750(m, kRecordTables, 0, 2, 49, 0, 0, 0, 0, 0), 0u);
        EXPECT_TRUE(diff.wrote(GuestWrites()));
    }));
}

TEST_F(Records, TimeInsertPlacements) {
    name("LAP");
    ASSERT_TRUE(run([&](PcRaceContext& race) {
        PcRaceMemory& m = race.memory;
        const u32 table = 0x7ACF7C + 480 * 61;
        pattern(m, table, 48);
        for (u32 k = 0; k < 10; ++k) m.put32(table + 48 * k + 20, 1000 + 100 * k);
        m.put8(kBonusByte, 0);
        const u32 laps[5] = {1, 2, 3, 4, 5};
        // The new entry at `place`: its time, laps, flags byte, player byte
        // and name over the entries moved down.
        const auto inserted = [&](const std::vector<std::uint8_t>& before, u32 place, u32 total, std::uint8_t flags) {
            const u32 at = table + 48 * place;
            GuestWrites want = moved_down(table, 48, before, place);
            want.text(at, "LAP").u8(at + 16, 0x42);
            if (kept(before, 48, place, 20) != total) want.u32(at + 20, total);
            for (u32 i = 0; i < 5; ++i) want.u32(at + 24 + 4 * i, laps[i]);
            return want.u8(at + 0x2C, flags);
        };
        const auto table_now = [&] { return std::vector<std::uint8_t>(m.at(table, 480, false), m.at(table, 480, false) + 480); };
        const auto slower = GuestDiff::writable(m);
        EXPECT_EQ(record_insert_time(m, table, 48, 2000, laps, 5, 0, 1, 2, 0x2C), 0u);  // slower than the tenth
        EXPECT_TRUE(slower.wrote(GuestWrites()));
        std::vector<std::uint8_t> before = table_now();
        const auto second = GuestDiff::writable(m);
        EXPECT_EQ(record_insert_time(m, table, 48, 1050, laps, 5, 0, 1, 2, 0x2C), 1u);
        EXPECT_TRUE(second.wrote(inserted(before, 1, 1050, 2u | (2u << 2)).u8(kBonusByte, 1)));
        EXPECT_EQ(m.u32(table + 96 + 20), 1100u);  // the old second moved down
        before = table_now();
        const auto equal = GuestDiff::writable(m);
        EXPECT_EQ(record_insert_time(m, table, 48, 1000, laps, 5, 0, 0, 0, 0x2C), 1u);  // equal: above
        EXPECT_TRUE(equal.wrote(inserted(before, 0, 1000, 0)));
        EXPECT_EQ(m.u32(table + 48 + 20), 1000u);
    }));
}

TEST_F(Records, ALongNameEntersFifteenCharactersAndAZero) {
    name("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCD");  // 40 characters
    ASSERT_TRUE(run([&](PcRaceContext& race) {
        PcRaceMemory& m = race.memory;
        const u32 table = entry(0, 0, 0);
        pattern(m, table, 32);
        fill_scores(m, 0);
        m.put32(entry(0, 0, 1) + 16, 0x11111111);  // the next entry's bytes 16-19
        const std::vector<std::uint8_t> filled(m.at(table, 320, false), m.at(table, 320, false) + 320);
        const auto diff = GuestDiff::writable(m);
        EXPECT_EQ(record_insert_447750(m, kRecordTables, 0, 0, 2000, 0xAA, 0, 0, 0, 0x33), 1u);
        // Every entry moved down whole; the new first entry's name cut to 15
        // characters and its zero, and nothing past the name field but the
        // entry's own fields.
        const u32 at = entry(0, 0, 0);
        GuestWrites want = moved_down(table, 32, filled, 0);
        want.text(at, "ABCDEFGHIJKLMNO").u8(at + 16, 0x42).u8(at + 17, 0x33).u32(at + 20, 2000).u32(at + 24, 0xAA);
        want.u8(at + 28, 0);
        EXPECT_TRUE(diff.wrote(want));
    }));
}

TEST_F(Records, InsertRowsChooseTheirTable) {
    name("ROW");
    struct Case {
        u32 x86;
        std::vector<u32> args;
        u32 group, t;
        u32 score, value, flags, extra;
    };
    const Case cases[] = {
        {0x447750, {1, 2, 5000, 0x31, 0x101, 1, 3, 0x1FF}, 0, 7, 5000, 0x31, 1 | 2 | (3 << 2), 0xFF},
        {0x447A60, {0, 3, 5000, 0x32, 0, 0, 0, 4}, 0xF00, 3, 5000, 0x32, 0, 4},
        {0x447C10, {0x100, 1, 5000, 0x33, 0, 1, 1, 5}, 0x1B80, 1, 5000, 0x33, 2 | 4, 5},
        {0x4478F0, {1, 5000, 0x34, 1, 1, 2}, 0xC80, 1, 5000, 0x34, 3 | 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::hex);
        SCOPED_TRACE(c.x86);
        const u32 records = end().records;
        u32 eax = 0;
        ASSERT_TRUE(run([&](PcRaceContext& race) {
            PcRaceCall call;
            call.address = c.x86;
            call.ecx = kRecordTables;
            call.count = static_cast<u32>(c.args.size());
            for (u32 i = 0; i < call.count; ++i) call.args[i] = c.args[i];
            const auto diff = GuestDiff::writable(race.memory);
            eax = race.service(call);
            // Into an empty table: the new first entry alone (the empty
            // entries moved down are zeros over zeros), over the run's map.
            const u32 at = entry(c.group, c.t, 0);
            GuestWrites want;
            want.text(at, "ROW").u8(at + 16, 0x42).u32(at + 20, c.score).u32(at + 24, c.value);
            if (c.flags != 0) want.u8(at + 28, static_cast<std::uint8_t>(c.flags));
            if (c.extra != 0) want.u8(at + 17, static_cast<std::uint8_t>(c.extra));
            EXPECT_TRUE(diff.wrote(want));
        }));
        EXPECT_EQ(eax, 1u);
        EXPECT_EQ(end().records, records + 1);
    }
    EXPECT_EQ(insert_call(0x447750, {0, 0, 1, 0, 0, 0, 0, 0}, 0x7B17FC), 0xDEADu);
    EXPECT_TRUE(end().latched());
    EXPECT_NE(end().fault_text.find("record table on another object"), std::string::npos);
}

TEST_F(Records, TimeInsertRow) {
    RecordingFallbacks fb;
    for (u32 i = 0; i < 15; ++i) fb.manager[0x4505A0] = 100;
    fb.manager[0x451180] = 1500;
    end().game.stage = 59;
    EXPECT_EQ(insert_call(0x48B430, {}), 0u);
    EXPECT_TRUE(fb.seen.empty());  // stage 59 asks the race manager nothing
    end().game.stage = 81;
    end().game.course_preset = 2;
    const u32 table = 0x7BA94C + 880 * 3;
    ASSERT_TRUE(run([&](PcRaceContext& race) {
        for (u32 k = 0; k < 10; ++k) race.memory.put32(table + 88 * k + 20, 0xFFFFFFFF);
    }));
    context.start.g_655b59[0] = 0xFF;  // flag value -1
    EXPECT_EQ(insert_call(0x48B430, {}), 1u);
    EXPECT_EQ(fb.seen.size(), 16u);
    ASSERT_TRUE(run([&](PcRaceContext& race) {
        EXPECT_EQ(race.memory.u32(table + 20), 1500u);
        EXPECT_EQ(race.memory.u32(table + 24 + 4 * 14), 100u);
        EXPECT_EQ(race.memory.u8(table + 0x54), 0xFCu);
    }));
    // A refused lap time faults at the lap routine.
    fb.manager.erase(0x4505A0);
    EXPECT_EQ(insert_call(0x48B430, {}), 0xDEADu);
    EXPECT_EQ(end().fault_address, 0x4505A0u);
}

// Races.bin: records of 68 bytes after a 32-byte head; group, entry and the
// words at 20, 32 and 36.
RaceAssetPack races_pack(std::initializer_list<std::array<u32, 5>> records) {
    RaceAssetPack pack;
    pack.records_offset = 32;
    pack.bytes.assign(32 + 68 * records.size(), 0);
    u32 i = 0;
    for (const auto& r : records) {
        std::uint8_t* at = pack.bytes.data() + 32 + 68 * i++;
        velora::driving::Bytes::store32(at, r[0]);
        velora::driving::Bytes::store32(at + 4, r[1]);
        velora::driving::Bytes::store32(at + 20, r[2]);
        velora::driving::Bytes::store32(at + 32, r[3]);
        velora::driving::Bytes::store32(at + 36, r[4]);
    }
    pack.count = i;
    return pack;
}

TEST_F(Records, RacesRowsAndGrades) {
    const RaceAssetPack pack = races_pack({{1, 0, 20, 32, 3}, {1, 1, 21, 33, 4}, {2, 0, 22, 34, 0}});
    context.frontend.race_pack = &pack;
    auto grade = [&](u32 slot) -> std::uint8_t& { return context.frontend.profiles.active[kGradeTable - kPlayerName + slot]; };
    NativeRaceEnd::GameWords& w = end().game;

    // No selected record: the word rows answer 0.
    EXPECT_EQ(insert_call(0x495B10, {}), 0u);
    w.selected_race = 1;
    EXPECT_EQ(insert_call(0x495B10, {}), 21u);
    EXPECT_EQ(insert_call(0x495B20, {}), 33u);
    w.selected_race = 3;  // past the records: none selected
    EXPECT_EQ(insert_call(0x495B20, {}), 0u);

    // 0x4959E0: open when the entry exists and its grade is 4..6.
    w.races_group = 1;
    struct Open {
        u32 entry;
        std::uint8_t grade;
        u32 want;
    };
    for (const Open o : {Open{0, 4, 1}, Open{0, 3, 0}, Open{0, 7, 0}, Open{2, 5, 0}}) {
        w.races_entry = o.entry;
        grade(5 + o.entry) = o.grade;
        EXPECT_EQ(insert_call(0x4959E0, {}), o.want) << o.entry << " " << int(o.grade);
    }

    // 0x495A20 on record 1 (slot 6).
    w.selected_race = 1;
    struct Grade {
        std::uint8_t before;
        u32 word;
        std::uint8_t after;
        bool flagged;
    };
    for (const Grade g : {Grade{5, 5, 5, false}, Grade{5, 6, 6, true}, Grade{7, 2, 2, true}}) {
        grade(6) = g.before;
        context.frontend.profiles.active[kProfileChanges - kPlayerName] = 0;
        w.grade_word = g.word;
        insert_call(0x495A20, {});
        EXPECT_EQ(grade(6), g.after);
        EXPECT_EQ(context.frontend.profiles.active[kProfileChanges - kPlayerName], g.flagged ? 2 : 0);
    }

    // 0x495A60: the unlock of the next entry of the group.
    w.selected_race = 0;
    w.races_group = 1;
    w.races_entry = 0;
    grade(5) = 3;
    EXPECT_EQ(insert_call(0x495A60, {}), 0u);  // grade flag clear
    insert_call(0x495C10, {});
    EXPECT_EQ(insert_call(0x495B80, {}), 1u);
    EXPECT_EQ(insert_call(0x495A60, {}), 1u);
    EXPECT_EQ(w.races_entry, 1u);
    w.selected_race = 1;
    grade(6) = 4;
    EXPECT_EQ(insert_call(0x495A60, {}), 0u);  // the group's last entry
    EXPECT_EQ(w.races_entry, 1u);
    grade(6) = 3;  // below the needed grade 4
    EXPECT_EQ(insert_call(0x495A60, {}), 0u);
    EXPECT_FALSE(end().latched());
}

TEST_F(Records, RacesReadersRefuse) {
    struct Case {
        const char* name;
        bool loaded;
        u32 x86;
        u32 fault;
        const char* text;
    };
    const RaceAssetPack good = races_pack({{1, 0, 20, 32, 3}});
    RaceAssetPack cut = good;
    cut.count = 2;  // a record past the bytes
    const Case cases[] = {
        {"no Races.bin", false, 0x4959E0, 0x4F1A90, "Races.bin not loaded"},
        {"no selected record", true, 0x495A20, 0x83637C, "no selected Races record"},
        {"record outside", true, 0x4959E0, 0x4F1A90, "Races record outside Races.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto fresh = std::make_unique<NativeRuntimeContext>();
        NativeRuntimeContext& ctx = *fresh;
        ctx.frontend.race_pack = c.loaded ? (c.x86 == 0x4959E0 ? &cut : &good) : nullptr;
        ctx.frontend.save_folder = saves.path();
        EXPECT_FALSE(run_end(ctx, [&](PcRaceContext& race) { call(race, c.x86, {}); }));
        EXPECT_EQ(native_race_end(ctx).fault_address, c.fault);
        EXPECT_NE(native_race_end(ctx).fault_text.find(c.text), std::string::npos) << native_race_end(ctx).fault_text;
    }
    EXPECT_EQ(races_selected_word(&good, 0, 64), 0u);
    EXPECT_THROW(races_selected_word(&good, 0, 65), EndUnported);
}

}  // namespace
