// The request's cars from its spawn table: the per-frame schedule over its
// window of 30 to 50 positions ahead, the cursor through drops, waits, busy
// slots and failed placements, and a car spawned on a small traffic course
// with its model and variant by selector.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/guest_ranges.h"
#include "support/traffic_course.h"
#include "thrill_fixture.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using velora::platform::PcRaceCall;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;
using velora::test_support::LaneCourse;
using velora::test_support::ThrillScene;
using u32 = std::uint32_t;

constexpr u32 kTable = 0x30000000;
constexpr u32 kCursor = 0x7F24BC, kOptions = 0x7F24C0, kSpawned = 0x7F24C4;

// The schedule over a scene whose placements fail (the entries' lane is one
// the road lacks), so each spawn attempt shows as one slot query and two
// cursor steps, and whose further slots are 23 and 24.
struct Schedule {
    ThrillScene s;
    bool destroyed = false;  // every further slot being destroyed
    explicit Schedule(std::initializer_list<std::int16_t> ahead, u32 cursor = 0) {
        auto& m = s.f.memory;
        s.f.block(kTable, 101 * 8);
        m.put32(0x680AD4, 15);
        m.put32(0x680AD8, 2);
        s.f.answers[0x440370] = [this](const PcRaceCall&) { return destroyed ? 1u : 0u; };
        m.put16(s.player() + 0x64, 100);
        u32 k = 0;
        for (std::int16_t a : ahead) entry(k++, static_cast<std::int16_t>(100 + a));
        m.put16(kTable + 8 * k + 4, 0x8000);
        m.put32(0x7F24B8, kTable);
        m.put32(kCursor, cursor);
    }
    void entry(u32 k, std::int16_t at) {
        s.f.memory.put16(kTable + 8 * k + 4, static_cast<std::uint16_t>(at));
        s.f.memory.put8(kTable + 8 * k + 6, 5);
    }
    void frame() { s.f.t.spawn_schedule(); }
    u32 cursor() const { return s.f.memory.u32(kCursor); }
    std::size_t attempts() const { return s.f.count(0x440370); }
};

TEST(SpawnSchedule, TheWindowAheadOfThePlayer) {
    const struct {
        const char* name;
        std::vector<std::int16_t> ahead;
        u32 cursor;
        std::size_t attempts;
    } cases[] = {
        {"29 ahead: passed, dropped", {29}, 1, 0},
        {"30 ahead: spawned", {30}, 2, 1},
        {"50 ahead: spawned", {50}, 2, 1},
        {"51 ahead: waits", {51}, 0, 0},
        {"dropped, spawned, then waits", {10, 40, 51}, 3, 1},
        {"the failed placement's walk goes on with the next entry", {40, 45, 60}, 4, 2},
        {"behind the player", {-5, -4}, 2, 0},
    };
    for (const auto& c : cases) {
        Schedule s({});
        for (u32 k = 0; k < c.ahead.size(); ++k) s.entry(k, static_cast<std::int16_t>(100 + c.ahead[k]));
        s.s.f.memory.put16(kTable + 8 * c.ahead.size() + 4, 0x8000);
        s.frame();
        EXPECT_EQ(s.cursor(), c.cursor) << c.name;
        EXPECT_EQ(s.attempts(), c.attempts) << c.name;
        EXPECT_EQ(s.s.f.count(0x440110), 0u) << c.name;
    }
}

TEST(SpawnSchedule, BusySlotsRetryInTheNextFrame) {
    Schedule s({40, 45});
    // End marks past the table too: the double steps of failed placements
    // can carry the cursor over the first one.
    for (u32 k = 2; k < 6; ++k) s.s.f.memory.put16(kTable + 8 * k + 4, 0x8000);
    s.destroyed = true;
    s.frame();
    EXPECT_EQ(s.cursor(), 0u);
    EXPECT_EQ(s.attempts(), 2u);  // both further slots asked, then the walk stops
    s.frame();
    EXPECT_EQ(s.cursor(), 0u);
    EXPECT_EQ(s.attempts(), 4u);
    s.destroyed = false;
    s.frame();
    EXPECT_EQ(s.cursor(), 4u);  // both entries, each placement failing
    // From the next frame the walk starts past them, at the end mark.
    s.frame();
    EXPECT_EQ(s.cursor(), 4u);
    EXPECT_EQ(s.attempts(), 6u);
}

// A failed placement advances the cursor twice, so the next frame's walk
// starts two entries after it; the entry skipped over is never tried.
TEST(SpawnSchedule, AFailedPlacementSkipsTheEntryAfterIt) {
    Schedule s({40, 100});
    s.frame();
    EXPECT_EQ(s.cursor(), 2u);
    s.entry(1, 140);  // now inside the window, but behind the cursor
    s.entry(2, 145);
    s.s.f.memory.put16(kTable + 8 * 3 + 4, 0x8000);
    s.frame();
    EXPECT_EQ(s.cursor(), 4u);
    EXPECT_EQ(s.attempts(), 2u);
}

TEST(SpawnSchedule, CursorsAndOptionsThatStopIt) {
    const struct {
        const char* name;
        u32 cursor, options, table;
        u32 want_cursor;
        std::size_t attempts;
    } cases[] = {
        {"cursor 99 is the last entry examined", 99, 0, kTable, 101, 1},
        {"cursor 100 ends the schedule", 100, 0, kTable, 100, 0},
        {"spawned at once: the schedule does not run", 99, 0x80, kTable, 99, 0},
        {"no table", 99, 0, 0, 99, 0},
    };
    for (const auto& c : cases) {
        Schedule s({}, c.cursor);
        for (u32 k = 0; k <= 100; ++k) s.entry(k, 140);
        s.s.f.memory.put32(0x7F24B8, c.table);
        s.s.f.memory.put8(kOptions, static_cast<std::uint8_t>(c.options));
        s.frame();
        EXPECT_EQ(s.cursor(), c.want_cursor) << c.name;
        EXPECT_EQ(s.attempts(), c.attempts) << c.name;
    }
    // An entry dropped at cursor 99 ends the walk, though entry 100 is in the window.
    Schedule s({}, 99);
    s.entry(99, 110);
    s.entry(100, 140);
    s.frame();
    EXPECT_EQ(s.cursor(), 100u);
    EXPECT_EQ(s.attempts(), 0u);
}

// ---- A car spawned on the small traffic course --------------------------

struct SpawnCourse : LaneCourse {
    static constexpr u32 kPlayer = kCarB, kCar = kCarA, kEntry = 0x30000000;
    u32 course = 5;
    SpawnCourse() {
        block(0x650000, 0x2000);
        block(0x799000, 0x8000);
        block(0x680AD0, 0x10);
        block(0x7F24B0, 0x20);
        block(0x5E0C30, 0x40);
        block(0x780240, 0x10);
        block(kEntry, 16);
        for (u32 x86 : {0x4874F0u, 0x4F6E40u, 0x440370u, 0x440110u}) answer(x86, 0);
        answer(0x455C10, 2);
        answer(0x4A4010, 0x77);
        answers[0x44DC50] = [this](const PcRaceCall&) { return course; };
        answers[0x43EB60] = [this](const PcRaceCall& k) {
            if (k.args[0] == 0x400) memory.put32(k.args[4], 1);  // no ground: the car keeps its pose
            return 0u;
        };
        memory.putf(0x6282C0, 1000.0f);
        memory.putf(0x628254, 0.001f);
        memory.putf(0x5A460C, 3.5f);
        for (u32 model = 0; model < 64; ++model) memory.put32(0x650500 + 68 * model, 0x650F00);
        memory.put32(0x650F00, 0x650F10);
        memory.put32(0x650F10, 0x650C00);
        const u32 set_models[7] = {20, 21, 22, 43, 38, 25, 26}, stage_models[7] = {30, 31, 32, 33, 34, 35, 36};
        for (u32 k = 0; k < 7; ++k) {
            memory.put32(0x5E0C34 + 4 * k, set_models[k]);
            memory.put32(0x5E0C50 + 4 * k, stage_models[k]);
        }
        memory.put32(0x799D18, kPlayer);
        position(kPlayer + 0x5C, 0, 0, 10, 2, piece);
        memory.put16(kPlayer + 0x25E, 1000);
        memory.put32(0x680AD8, 3);
        memory.put16(kEntry + 4, 40);
        memory.put8(kEntry + 6, 1);
    }
    // The first further slot is `slot`, its work the test's car.
    void first_slot(u32 slot) {
        memory.put32(0x680AD4, slot - 8);
        memory.put32(0x799B38 + 60 * slot, kCar);
    }
};

TEST(SpawnCar, ModelAndVariantBySelector) {
    const struct {
        const char* name;
        u32 slot;
        std::int32_t selector;
        u32 options, course, set;
        std::int8_t model;
        std::uint8_t variant;
    } cases[] = {
        {"selector 0: '+' by twos", 23, 0, 0, 5, 0, 43, 1},
        {"selector 1 spawned at once: variant 2", 22, 1, 0x80, 5, 0, 43, 2},
        {"selector 2: model 31 by threes", 22, 2, 0, 5, 0, 31, 1},
        {"selector 3 on course 26: the second table by sevens", 23, 3, 0, 26, 0, 32, 2},
        {"selector 4 in course set 1: the first table by sixes", 23, 4, 0, 5, 1, 25, 2},
        {"selector 3 in course set 0: the first table by sevens", 23, 3, 0, 5, 0, 22, 2},
        {"a table '+' is made as selector 0", 24, 3, 0, 5, 0, 43, 0},
        {"a table '+' spawned at once", 24, 3, 0x80, 5, 0, 43, 2},
        {"a table '&' by twos", 25, 3, 0, 5, 0, 38, 1},
        {"selector 5: the placement's word as the model", 23, 5, 0, 5, 0, 0, 2},
        {"a negative selector counts as 0 or 1", 23, -7, 0, 5, 0, 43, 1},
        {"slot 200 by threes from its signed low byte", 200, 2, 0, 5, 0, 31, 254},
        {"slot 200 by twos", 200, 0, 0, 5, 0, 43, 0},
        {"slot 201 by twos: the slot's own remainder", 201, 0, 0, 5, 0, 43, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SpawnCourse s;
        s.first_slot(c.slot);
        s.course = c.course;
        s.memory.put32(0x78024C, c.set);
        s.memory.put8(kOptions, static_cast<std::uint8_t>(c.options));
        s.memory.put32(SpawnCourse::kEntry, static_cast<u32>(c.selector));
        ASSERT_EQ(s.t.spawn_45d470(SpawnCourse::kEntry), 1u);
        const u32 w = SpawnCourse::kCar;
        EXPECT_EQ(static_cast<std::int8_t>(s.memory.u8(w + 17)), c.model);
        EXPECT_EQ(s.memory.u8(w + 18), c.variant);
        EXPECT_EQ(s.memory.u32(w), c.slot);
    }
}

TEST(SpawnCar, TheCarWorkPlacedAndBoundToTheRequest) {
    for (const u32 options : {0u, 0x40u}) {
        SpawnCourse s;
        s.first_slot(23);
        s.memory.put8(0x79FB48 + 23, 1);  // busy: the next further slot is taken
        s.memory.put32(0x799B38 + 60 * 24, SpawnCourse::kCar);
        s.memory.put8(kOptions, static_cast<std::uint8_t>(options));
        s.memory.put32(SpawnCourse::kEntry, 2);
        s.memory.put32(kSpawned, 4);
        ASSERT_EQ(s.t.spawn_45d470(SpawnCourse::kEntry), 1u);
        const u32 w = SpawnCourse::kCar;
        auto& m = s.memory;
        EXPECT_EQ(m.u32(w), 24u);
        EXPECT_EQ(m.u32(w + 0xC5C) & 0xC0000u, options != 0 ? 0xC0000u : 0x40000u);
        EXPECT_EQ(m.u32(w + 0x324), 2u);
        EXPECT_EQ(m.u16(w + 0xB62), 60u);
        EXPECT_EQ(m.u16(w + 0xB70), 24u * 37u);
        EXPECT_EQ(m.u32(w + 0xB58), 18u);
        EXPECT_EQ(m.u32(w + 0xB5C), 18u);
        EXPECT_EQ(m.f32(w + 0x1C4), 0.0f);
        EXPECT_EQ(m.u32(w + 0x1F4), 0u);
        EXPECT_EQ(m.u16(w + 608), 1040u) << "the entry's position plus the player's index";
        EXPECT_EQ(m.i16(w + 100), 40);
        EXPECT_EQ(m.u8(w + 102), 2u) << "the entry's lane plus one";
        EXPECT_EQ(m.f32(w + 20), 2.0f);
        EXPECT_EQ(m.f32(w + 28), 40.0f);
        EXPECT_EQ(m.u32(kSpawned), 5u);
        EXPECT_EQ(m.u32(kCursor), 0u);
        ASSERT_EQ(s.count(0x440110), 1u);
        for (const auto& k : s.calls) {
            if (k.address != 0x440110) continue;
            EXPECT_EQ(k.args[0], 24u);
            EXPECT_EQ(k.args[1], 89u);
        }
        EXPECT_EQ(s.t.scratch, velora::platform::traffic_module::kScratchTop);
    }
}

TEST(SpawnCar, NoSlotSlot410AndAFailedPlacement) {
    // Every writable guest byte but the scratch stack's temporaries.
    const auto outside_scratch = [](const SpawnCourse& s) {
        return GuestDiff::writable_but(s.memory, velora::platform::traffic_module::kScratchFloor,
                                   velora::platform::traffic_module::kScratchTop -
                                       velora::platform::traffic_module::kScratchFloor);
    };
    {
        SpawnCourse s;
        s.first_slot(23);
        s.memory.put32(0x680AD8, 0);  // no further slots
        const auto diff = outside_scratch(s);
        EXPECT_EQ(s.t.spawn_45d470(SpawnCourse::kEntry), 0u);
        EXPECT_TRUE(diff.wrote(GuestWrites()));
    }
    {
        SpawnCourse s;
        s.first_slot(410);
        const auto diff = outside_scratch(s);
        EXPECT_EQ(s.t.spawn_45d470(SpawnCourse::kEntry), 0u);
        EXPECT_EQ(s.count(0x440110), 0u);
        EXPECT_TRUE(diff.wrote(GuestWrites()));
    }
    {
        SpawnCourse s;
        s.first_slot(23);
        s.memory.put8(SpawnCourse::kEntry + 6, 5);  // lane 6: no such lane on the main road
        s.memory.put32(kCursor, 7);
        const auto diff = outside_scratch(s);
        EXPECT_EQ(s.t.spawn_45d470(SpawnCourse::kEntry), 1u);
        EXPECT_EQ(s.count(0x440110), 0u);
        // The cursor steps past the entry; no car is spawned or touched.
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(kCursor, 8)));
    }
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
