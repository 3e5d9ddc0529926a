// Race event kinds 8 to 14: type-11 gates, hazards, gates, counted cars,
// driving condition runs, marked cars and number cars.
#include <algorithm>
#include <cmath>

#include "event_kinds_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace evk;

constexpr std::uint32_t kPushIdentity = 0x409F30, kTransform = 0x40A7D0, kPop = 0x40A010, kVecScale = 0x40F050,
                        kVecSub = 0x40EFA0, kVecAdd = 0x40EF40, kDistance = 0x40F140, kAppend = 0x5219B0,
                        kAppendRun = 0x521A20;
constexpr std::uint32_t kPlayerWorkSlot = 8;

class EventKinds814Test : public EventKindTest {
protected:
    void SetUp() override {
        EventKindTest::SetUp();
        place_image();
        // The player car as event work 8 too.
        f.put32(kWorks + 60 * kPlayerWorkSlot, kCar);
    }
    float measure() const { return fl(kEvent + 0x28); }
    std::int32_t score() const { return static_cast<std::int32_t>(f.u32(kEvent + 0x34)); }
    // What the event HUD widget's set-up writes itself (its UI resource
    // calls are stand-ins): the first HUD resource pointed at the anchor and
    // on, the widget shown with `value`.
    static constexpr std::uint32_t kHudWidget = 0x5E68;
    static void hud_widget_writes(test_support::GuestWrites& wr, std::uint32_t value) {
        wr.u32(rm::field(kHudWidget + 0x98), rm::field(0x7684)).u32(rm::field(kHudWidget + 0x9C), 1);
        wr.u32(rm::field(0x75EC), 1).u32(rm::field(0x75F0), value);
    }
    std::vector<std::uint32_t> args(const PcRaceCall& c, std::uint32_t n) const {
        return std::vector<std::uint32_t>(c.args, c.args + n);
    }
    // Kind 14 starting over a list of three entries, its end marked, at
    // speed -1 and no drawn target yet.
    void kind14_start() {
        scene(14, 14, 1);
        speed_record = kRecord;
        f.write(kList, std::vector<std::uint8_t>(20 * 4, 0));
        f.memory.put16(kList + 20 * 3 + 8, 0xFFFF);
        f.put32(kData + 0x5C, kList);
        f.put8(kData + 0x74, 1);
        f.memory.put16(kData + 0x64, 0xFFFF);
        f.memory.put16(kData + 0x66, 0);
    }
    // A car of event work n at course position p, live.
    std::uint32_t car(std::uint32_t n, std::int16_t p) {
        const std::uint32_t c = work(n);
        f.memory.put16(c + 0x64, static_cast<std::uint16_t>(p));
        putf(c + 0x2C8, 1.0f);
        return c;
    }
    // A gate: table entry i of `type` on event work `slot`, width 3.
    std::uint32_t gate(std::uint32_t i, std::uint32_t type, std::uint32_t slot) {
        table_entry(i, type, slot);
        putf(kTable + 44 * i + 0x18, 3.0f);
        f.put32(kTable + 44 * i + 0x1C, 0);
        return work(slot);
    }
};

// ---- Kind 8 ------------------------------------------------------------------------

TEST_F(EventKinds814Test, Kind8StartFillsFromBothListsInOrder) {
    scene(8, 8, 1);
    f.memory.put16(kEvent, static_cast<std::uint16_t>(-20));
    const std::uint32_t singles = kList, runs = kList + 0x200;
    f.put32(kData + 0x7C, singles);
    f.put32(kData + 0x78, runs);
    f.put32(singles + 44 * 2 + 4, 0xFFFFFFFF);
    f.put32(runs + 32, 0xFFFFFFFF);
    f.put32(kData + 0x70, 4);
    f.put32(kTableCount, 9);
    f.put32(kObject + 0x14, 7);
    // Two relative single records, then one run of two.
    for (std::uint32_t i = 0; i < 2; ++i) {
        f.put32(singles + 44 * i + 4, 50 + i);
        f.put32(singles + 44 * i + 8, 1);
    }
    f.put32(runs, 2);
    f.put32(runs + 0x10, 300);
    f.put32(runs + 0x14, 310);
    // The table's first entries filled, so that every word an append
    // writes, or one it leaves, shows.
    f.write(kTable, std::vector<std::uint8_t>(44 * 5, 0xA5));
    const auto diff = test_support::GuestDiff::writable(f.memory);
    step(8);
    EXPECT_EQ(called(), (std::vector<std::uint32_t>{}));
    // Emptied, then the singles (relative to the start -20) and the run of
    // two from 300 to 310; the frame count cleared and the progress rate
    // 100 / ((200 - -20) x ...) = 25.
    test_support::GuestWrites wr;
    wr.u32(kTableCount, 4).u32(kObject + 0x14, 0).f32(kObject + 0x10, 25.0f);
    appended_entry(wr, 0, 0.0f, 30, 0, 0);
    appended_entry(wr, 1, 0.0f, 31, 0, 0);
    appended_entry(wr, 2, 0.0f, 300, 0, 0);
    appended_entry(wr, 3, 0.0f, 305, 0, 0);
    EXPECT_TRUE(diff.wrote(wr));
}

TEST_F(EventKinds814Test, Kind8PostsOncePassesAndTheVoiceGap) {
    scene(8, 8, 4);
    putf(kObject + 0x10, 5.0f);
    f.put32(kObject + 0x14, 118);
    f.put32(kTableCount, 1);
    const std::uint32_t w = gate(0, 4, 40);
    putf(w + 0x40, 1.0f);
    step(8);
    EXPECT_EQ(called(), (std::vector<std::uint32_t>{kPushIdentity, 0x40A2D0, 0x40A440, 0x40A410, 0x40A3E0, kTransform,
                                                    kTransform, kPop}));
    EXPECT_EQ(f.calls_to(0x40A2D0)[0].args[0], w + 0x40);
    EXPECT_FLOAT_EQ(fl(w + 0x50), 3.0f);
    EXPECT_FLOAT_EQ(fl(w + 0xB4), 1006.0f) << "r = 3 x 2";
    EXPECT_FLOAT_EQ(fl(w + 0xB8), 2000.0f);
    EXPECT_FLOAT_EQ(fl(w + 0xBC), 994.0f);
    EXPECT_FLOAT_EQ(fl(w + 0xC0), 2000.0f);
    EXPECT_EQ(entry_slot(0), 40) << "not passed yet";
    f.calls.clear();
    putf(w + 0x50, 9.0f);
    f.put32(w + 0x7C, 3);
    f.put32(w + 0x5C, 11);
    timer = 13.7;
    step(8);
    EXPECT_EQ(called(), (std::vector<std::uint32_t>{kTimer, kVoice}))
        << "posts once; the 120th frame speaks, at an index drawn from the timer";
    EXPECT_FLOAT_EQ(fl(w + 0xB4), 1006.0f);
    EXPECT_EQ(f.u32(kObject + 0x14), 0u);
    ASSERT_EQ(picked().size(), 1u);
    EXPECT_EQ(picked()[0].table, 1u);
    EXPECT_EQ(picked()[0].index, 3u) << "13.7 gives 13, 13 mod 5";
    EXPECT_FLOAT_EQ(measure(), 5.0f);
    EXPECT_EQ(entry_slot(0), -2);

    struct Pass {
        const char* what;
        std::uint32_t type, needs_contact;
        std::int8_t contact;
        float measure;
    };
    for (const Pass p : {Pass{"type 10", 10, 0, 0, 0.0f}, Pass{"no contact", 11, 1, 0, 0.0f},
                         Pass{"contact", 11, 1, 4, 5.0f}}) {
        SCOPED_TRACE(p.what);
        putf(kEvent + 0x28, 0.0f);
        set_field(0x7590, 0);
        table_entry(0, 4, 40);
        f.put32(w + 0x5C, p.type);
        f.put32(kData + 0x74, p.needs_contact);
        f.memory.put8(kCar + 0xD36, static_cast<std::uint8_t>(p.contact));
        f.calls.clear();
        phase(2);
        step(8);
        EXPECT_EQ(entry_slot(0), -2);
        EXPECT_FLOAT_EQ(measure(), p.measure);
        EXPECT_EQ(field(0x7590), p.measure != 0 ? 1u : 0u);
        EXPECT_TRUE(picks().empty());
    }
}

// ---- Kind 9 ------------------------------------------------------------------------

class HazardTest : public EventKinds814Test {
protected:
    std::uint32_t w = 0;
    void SetUp() override {
        EventKinds814Test::SetUp();
        scene(9, 9, 4);
        f.put32(kTableCount, 1);
        table_entry(0, 7, 40);
        f.put32(kTable + 4, 200);
        w = work(40);
        putf(w + 0x40, 10.0f);
        putf(w + 0x44, 20.0f);
        putf(w + 0x48, 30.0f);
        putf(kData + 0x74, 4.0f);
        putf(kCar + 0x1F8, 200.0f);
    }
    std::uint32_t state() const { return f.u32(kObject + 0x14); }
    // A frame of a hazard touched while waiting: its record placed from the
    // work (the height 20 + 3), leaving with one frame counted and its size
    // the ramp's full 1.0 grown by 0.5; the penalty and the alarm.
    test_support::GuestWrites hazard_touched(float penalty) const {
        test_support::GuestWrites wr;
        wr.u32(kObject + 0x14, 2).u16(kObject + 0x18, 1);
        wr.f32(kObject + 0x1C, 10.0f).f32(kObject + 0x20, 23.0f).f32(kObject + 0x24, 30.0f);
        wr.f32(w + 0x90, 1.5f).f32(kEvent + 0x2C, penalty).u32(rm::field(0x758C), 1);
        return wr;
    }
    std::uint32_t frames() const { return f.u16(kObject + 0x18); }
    std::uint32_t blinks() const { return f.u8(kObject + 0x1A); }
    void touch() {
        f.put32(w + 0x7C, 1);
        f.put32(w + 0x80, 8);
    }
    std::uint32_t drawn() {
        f.calls.clear();
        f.run(0x5113D0, kObject, {});
        const auto s = f.calls_to(kSprite);
        return s.empty() ? 0 : s[0].args[0];
    }
};

TEST_F(HazardTest, AnUnplacedEntryIsLeftAlone) {
    table_entry(0, 7, 0xFFFFFFFF);
    touch();
    const auto diff = test_support::GuestDiff::writable(f.memory);
    step(9);
    EXPECT_EQ(called(), (std::vector<std::uint32_t>{}));
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    EXPECT_EQ(drawn(), 0u);
}

TEST_F(HazardTest, ATouchWhileWaitingCrashesAndLeaves) {
    touch();
    putf(kCar + 0x2C8, 5.0f);
    f.put32(kCar + 0x2F8, 7);  // the words the unreduced car's frame clears
    f.put32(kCar + 0xD90, 9);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    step(9);
    // The frame's whole difference: the hazard placed from its work and,
    // touched while waiting, leaving with its first frame counted and its
    // size past the ramp's full one; the penalty and the alarm; the car
    // slowed and its two words cleared.
    EXPECT_TRUE(diff.wrote(hazard_touched(4.0f)
                               .f32(kCar + 0x2C8, 3.5f)
                               .u32(kCar + 0x2F8, 0)
                               .u32(kCar + 0xD90, 0)));
    EXPECT_EQ(called(), (std::vector<std::uint32_t>{0x4A2270, kVecScale, kVecScale, kVecScale, kVecScale}));
    EXPECT_EQ(args(f.calls_to(0x4A2270)[0], 5),
              (std::vector<std::uint32_t>{kCar, 15, 2, f32(0.0f), f32(2.0f)}));
    const auto scales = f.calls_to(kVecScale);
    EXPECT_EQ(args(scales[0], 3), (std::vector<std::uint32_t>{0x82E84C, 0x82E84C, f32(0.9f)}));
    EXPECT_EQ(scales[3].args[0], 0x82E8BCu);
    EXPECT_EQ(drawn(), 0x460000u) << "no alert first";
}

TEST_F(HazardTest, AReducedCarIsNotCrashed) {
    touch();
    f.put8(kCar + 0x2F0, 2);
    f.put32(kCar + 0x2F8, 7);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    step(9);
    EXPECT_EQ(called(), (std::vector<std::uint32_t>{}));
    // As a touch of the unreduced car, with the penalty 4 x 0.5 and the car
    // itself left as it was.
    EXPECT_TRUE(diff.wrote(hazard_touched(2.0f)));
    // Touched again while leaving: the penalty again, the state kept.
    f.put32(kObject + 0x18, 5);
    step(9);
    EXPECT_FLOAT_EQ(fl(kEvent + 0x2C), 4.0f);
    EXPECT_EQ(state(), 2u);
}

// A touch ends the hazard's wait or its alert at once: its state turns
// leaving, its frames start again and its size is the ramp's full one; a
// hazard already leaving is left as it is. Here the car is already
// reduced, so the penalty is halved and the car is not touched.
TEST_F(HazardTest, ATouchWhileWaitingOrAlertingEndsItOnceLeavingKeepsIt) {
    struct Case {
        std::uint32_t state, state_after;
    };
    for (const Case c : {Case{0, 2}, Case{1, 2}, Case{2, 2}, Case{3, 3}}) {
        SCOPED_TRACE(::testing::Message() << "state " << c.state);
        touch();
        f.put8(kCar + 0x2F0, 2);
        f.put32(kObject + 0x14, c.state);
        f.memory.put16(kObject + 0x18, 0x0125);
        f.put8(kObject + 0x1A, 5);
        putf(w + 0x90, 0.375f);
        putf(kEvent + 0x2C, 1.5f);
        set_field(0x758C, 0);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x511530, kObject, {kEvent}).removed, 4u);
        test_support::GuestWrites wr;
        wr.f32(kEvent + 0x2C, 3.5f).u32(rm::field(0x758C), 1);
        if (c.state_after != c.state) wr.u32(kObject + 0x14, c.state_after).u16(kObject + 0x18, 0).f32(w + 0x90, 1.0f);
        EXPECT_TRUE(diff.wrote(wr));
    }
}

// Only a type-7 entry on a live work is a hazard: placed from its work and
// drawn while the player approaches, enters or is inside; a contact counts
// only on a type-7 entry the player's car touched.
TEST_F(HazardTest, OnlyLiveType7EntriesArePlacedDrawnAndTouched) {
    struct Road {
        const char* what;
        std::uint32_t type;
        bool live;
        bool hazard;
    };
    for (const Road r : {Road{"a live type-7 entry", 7, true, true}, Road{"a closed work", 7, false, false},
                         Road{"a type-6 entry", 6, true, false}}) {
        SCOPED_TRACE(r.what);
        table_entry(0, r.type, 40);
        f.put8(kOpen + 40, r.live ? 2 : 0);
        f.put32(kObject + 0x14, 0);
        putf(kObject + 0x14 + 0x0C, 0.0f);
        step(9);
        EXPECT_FLOAT_EQ(fl(kObject + 0x14 + 0x0C), r.hazard ? 23.0f : 0.0f) << "base height 20 + 3";
        EXPECT_EQ(drawn(), r.hazard ? 0x46000Bu : 0u);
    }
    work(40);
    table_entry(0, 7, 40);
    for (const std::uint32_t p : {2u, 3u, 4u}) {
        phase(p);
        EXPECT_EQ(drawn(), 0x46000Bu) << p;
    }
    for (const std::uint32_t p : {1u, 5u}) {
        phase(p);
        EXPECT_EQ(drawn(), 0u) << p;
    }
    phase(4);
    struct Contact {
        std::uint32_t type, by;
        float penalty;
    };
    for (const Contact c : {Contact{7, 8, 2.0f}, Contact{7, 9, 0.0f}, Contact{6, 8, 0.0f}}) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << ", by work " << c.by);
        table_entry(0, c.type, 40);
        f.put32(w + 0x7C, 1);
        f.put32(w + 0x80, c.by);
        f.put8(kCar + 0x2F0, 2);
        f.put32(kObject + 0x14, 0);
        putf(kEvent + 0x2C, 0.0f);
        f.run(0x511530, kObject, {kEvent});
        EXPECT_FLOAT_EQ(fl(kEvent + 0x2C), c.penalty);
        EXPECT_EQ(state(), c.penalty != 0.0f ? 2u : 0u);
    }
}

TEST_F(HazardTest, AlertBlinksEightyFramesWithNoLead) {
    // Speedometer 200 against 100: no lead, so the alert starts past 170.
    f.memory.put16(kCar + 0x64, 170);
    step(9);
    EXPECT_EQ(state(), 0u);
    EXPECT_FLOAT_EQ(fl(kObject + 0x14 + 0x0C), 23.0f) << "base height 20 + 3, sin 0";
    f.memory.put16(kCar + 0x64, 171);
    step(9);
    EXPECT_EQ(state(), 1u);
    std::vector<std::uint32_t> ids;
    for (std::uint32_t i = 0; i < 80; ++i) {
        step(9);
        if (i % 10 == 0) ids.push_back(drawn());
    }
    EXPECT_EQ(state(), 1u);
    EXPECT_EQ(blinks(), 8u);
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{0x46000B, 0x46000A, 0x46000B, 0x46000A, 0x46000B, 0x46000A, 0x46000B,
                                               0x46000A}));
    step(9);
    EXPECT_EQ(state(), 2u);
    EXPECT_FLOAT_EQ(fl(w + 0x90), 0.0f);
    for (std::uint32_t i = 0; i < 31; ++i) step(9);
    EXPECT_EQ(state(), 3u);
    EXPECT_EQ(entry_slot(0), -2);
    EXPECT_EQ(drawn(), 0u);
}

// ---- Kind 10 -----------------------------------------------------------------------

TEST_F(EventKinds814Test, Kind10EmptyListsLeaveOnlyTheUpkeep) {
    scene(10, 10, 1);
    f.put32(kTableCount, 5);
    f.put32(kObject + 0x0C, 1);
    f.put32(kObject + 0x10, 7);  // the frame count, which the start leaves
    auto diff = test_support::GuestDiff::writable(f.memory);
    step(10);
    EXPECT_EQ(called(), (std::vector<std::uint32_t>{}));
    // The table emptied (the data record has no lists) and the passage
    // word cleared, nothing else.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kTableCount, 0).u32(kObject + 0x0C, 0)));
    phase(4);
    f.calls.clear();
    diff = test_support::GuestDiff::writable(f.memory);
    step(10);
    EXPECT_EQ(called(), (std::vector<std::uint32_t>{}));
    // A running frame over an empty table: only its frame count.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kObject + 0x10, 8)));
}

TEST_F(EventKinds814Test, Kind10PassagesAndTheCruise) {
    scene(10, 10, 4);
    f.put32(kTableCount, 2);
    const std::uint32_t w = gate(0, 6, 40);
    gate(1, 5, 41);
    f.put32(w + 0x7C, 3);
    f.put32(kObject + 0x10, 180);
    putf(rm::field(0x7674), 0.5f);
    step(10);
    EXPECT_EQ(called(), (std::vector<std::uint32_t>{kPushIdentity, 0x40A2D0, 0x40A440, 0x40A410, 0x40A3E0, kTransform,
                                                    kTransform, kPop, kSound, kSound, kTimer, kVoice}))
        << "posts for type 6 only; level 0.25 below 1: the pick after 181 frames, its index from the timer";
    EXPECT_EQ(picks(), (std::vector<std::uint32_t>{0})) << "timer 0";
    EXPECT_EQ(f.calls_to(kSound)[0].args[0], 379u);
    EXPECT_EQ(f.calls_to(kSound)[1].args[0], 381u);
    EXPECT_EQ(f.u32(kObject + 0x10), 0u);
    EXPECT_FLOAT_EQ(measure(), 50.0f) << "100 / (2 entries x 1)";
    EXPECT_EQ(field(0x7668), 1u);
    EXPECT_EQ(field(0x766C), 20u);
    EXPECT_FLOAT_EQ(fl(rm::field(0x7674)), 1.5f);
    EXPECT_FLOAT_EQ(fl(rm::field(0x7670)), 0.25f);
    EXPECT_EQ(f.u32(kObject + 0x0C), 1u);

    // The target at 1 or above grows by the half step; a level at 1 speaks 237.
    putf(rm::field(0x7670), 1.0f);
    f.calls.clear();
    step(10);
    EXPECT_FLOAT_EQ(fl(rm::field(0x7674)), 2.0f);
    EXPECT_EQ(called(), (std::vector<std::uint32_t>{kSound, kSound, kVoice})) << "posts once";
    EXPECT_EQ(args(f.calls_to(kVoice)[0], 3), (std::vector<std::uint32_t>{237, 120, 9}));

    // The cruise's end: sound 0x817D once.
    f.put32(w + 0x7C, 0);
    set_field(0x7668, 0);
    f.calls.clear();
    step(10);
    step(10);
    EXPECT_EQ(called(), (std::vector<std::uint32_t>{kSound}));
    EXPECT_EQ(f.calls_to(kSound)[0].args[0], 0x817Du);
    // A type-6 entry already done posts nothing.
    f.put32(kTableCount, 1);
    table_entry(0, 6, 0xFFFFFFFE);
    f.calls.clear();
    step(10);
    EXPECT_TRUE(called().empty());
}

// ---- Kind 11 -----------------------------------------------------------------------

TEST_F(EventKinds814Test, Kind11StartSpeedsAndBound) {
    speed_record = kRecord;
    struct Case {
        std::uint32_t mode;
        std::uint16_t speed, bound;
        std::uint16_t want;
        std::uint32_t draws;
    };
    for (const Case c : {Case{1, 0xFFFF, 0xFFFF, 165, 25}, Case{0, 0xFFFF, 3, 150, 3}, Case{2, 0xFFFF, 0, 150, 0},
                         Case{1, 90, 0xFFFF, 90, 25}}) {
        SCOPED_TRACE(c.mode);
        scene(11, 11, 1);
        f.put32(kData + 4, c.mode);
        f.memory.put16(kData + 0x64, c.speed);
        f.memory.put16(kData + 0x66, c.bound);
        f.put32(kData + 0x5C, kList);
        // A list of three entries, unmarked, the byte after each mark
        // filled; the record in force of distinct bytes; the words the
        // start writes holding others, so that each write shows.
        f.write(kList, std::vector<std::uint8_t>(20 * 4, 0));
        for (std::uint32_t i = 0; i < 4; ++i) f.put8(kList + 20 * i + 0x0C, 0xA5);
        f.memory.put16(kList + 20 * 3 + 8, 0xFFFF);
        for (std::uint32_t i = 0; i < 70; ++i) f.put8(kRecord + i, static_cast<std::uint8_t>(i + 1));
        f.write(kData + 0x10, std::vector<std::uint8_t>(0x46, 0));
        for (const std::uint32_t o : {0x0Cu, 0x10u, 0x18u}) f.put32(kObject + o, 0xA5A5A5A5);
        for (std::uint32_t i = 0; i < 24; ++i) set_field(4 * i, 0xEE);
        set_field(0x19C, 0);
        set_field(0x7658, 0);
        rands = std::vector<std::uint32_t>(24, 26);
        next_rand = 0;
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        step(11);
        EXPECT_EQ(count(kRand), c.draws == 0 ? 0u : 24u);
        EXPECT_EQ(count(0x521270), c.mode == 1 ? 1u : 0u);
        // The start's whole difference: the frame limit 26 and both counts
        // cleared; mode 1's entries marked; the record copied with its two
        // runs at the speed; the random table drawn below the bound (0s for
        // a bound of 0); the override on and the traffic held.
        test_support::GuestWrites wr;
        wr.u32(kObject + 0x18, 26).u32(kObject + 0x0C, 0).u32(kObject + 0x10, 0);
        if (c.mode == 1)
            for (std::uint32_t i = 0; i < 3; ++i) wr.u8(kList + 20 * i + 0x0B, 2);
        std::vector<std::uint8_t> record(70);
        for (std::uint32_t i = 0; i < 70; ++i) {
            const bool run = i >= 0x0E && i < 0x2A;
            record[i] = run ? static_cast<std::uint8_t>(i % 2 == 0 ? c.want : c.want >> 8)
                            : static_cast<std::uint8_t>(i + 1);
        }
        wr.bytes(kData + 0x10, record);
        for (std::uint32_t i = 0; i < 24; ++i) wr.u32(rm::field(4 * i), c.draws != 0 ? 26u % c.draws : 0u);
        wr.u32(rm::field(0x19C), 1).u32(rm::field(0x7658), 1);
        EXPECT_TRUE(diff.wrote(wr));
    }
}

TEST_F(EventKinds814Test, Kind11SoundAtSevenAndCounting) {
    scene(11, 11, 4);
    time_left = 7;
    putf(kData + 0x74, 2.0f);
    struct Case {
        std::int16_t ahead;
        std::uint32_t frames;
        std::size_t sounds;
    };
    for (const Case c : {Case{7, 60, 1}, Case{7, 59, 0}, Case{6, 60, 0}, Case{8, 60, 0}}) {
        const std::uint32_t cw = car(9, static_cast<std::int16_t>(150 + c.ahead));
        f.put32(cw + 0xD14, 1);
        f.put32(kObject + 0x0C, c.frames);
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        step(11);
        ASSERT_EQ(count(kSound), c.sounds) << c.ahead << " " << c.frames;
        if (c.sounds != 0) {
            EXPECT_EQ(f.calls_to(kSound)[0].args[0], 402u) << "time 7: word 1";
        }
        // The sound frames counted, from 0 again after a sound: nothing else.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kObject + 0x0C, c.sounds != 0 ? 1 : c.frames + 1)))
            << c.ahead << " " << c.frames;
    }
    const std::uint32_t cw = car(10, 100);
    f.put8(cw + 0xB6C, 1);
    // Counted by the traffic but held: it does not count.
    const std::uint32_t held = car(11, 100);
    f.put8(held + 0xB6C, 1);
    f.put32(held + 0x2F4, 1);
    f.put32(kObject + 0x10, 0);
    for (std::uint32_t i = 0; i < 3; ++i) {
        const std::uint32_t frames = f.u32(kObject + 0x0C);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        step(11);
        // The counted car's share of the meter, the success signal (once),
        // the count and the sound frames; the held car counts for nothing.
        test_support::StatedWrites w(f.memory, diff);
        w.u32(kEvent + 0x28, f32(2.0f * static_cast<float>(i + 1)));
        w.u32(rm::field(0x7590), 1);
        w.u32(kObject + 0x10, i + 1);
        w.u32(kObject + 0x0C, frames + 1);
        EXPECT_TRUE(diff.wrote(w.writes())) << i;
    }
}

// The display inside a mode-1 event: a marker on each live car less than 10
// ahead of the player (cars behind included), works 9 to 31; its size
// shrinks past frame 25, its frame stops one below the limit.
TEST_F(EventKinds814Test, Kind11MarksTheCarsNearThePlayer) {
    scene(11, 11, 4);
    f.put32(kData + 0x04, 1);
    f.put32(kObject + 0x18, 28);
    struct Car {
        std::uint32_t work;
        std::int16_t position;
        std::uint16_t frame, frame_after;
        float size;  // 0: not drawn
    };
    const Car cars[] = {
        {9, 100, 20, 21, 3.0f},   // behind the player
        {10, 159, 27, 27, 2.0f},  // 9 ahead: 3 - (27 - 25) x 0.5; at the limit less 1
        {11, 160, 3, 3, 0.0f},    // 10 ahead
        {12, 150, 3, 3, 0.0f},    // its flags word's bit 0
        {13, 150, 3, 3, 0.0f},    // counted by the traffic
        {14, 150, 3, 3, 0.0f},    // not at the live grip
    };
    for (const Car& c : cars) {
        const std::uint32_t w = car(c.work, c.position);
        f.memory.put16(w + 0xB66, c.frame);
        f.memory.put16(w + 0xB68, 0xA5A5);  // so that a frame written a word long shows
    }
    f.put8(work(12) + 0x04, 1);
    f.put8(work(13) + 0xB6C, 1);
    putf(work(14) + 0x2C8, 0.5f);
    f.calls.clear();
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x510A10, kObject, {});
    const auto sprites = f.calls_to(kSprite);
    ASSERT_EQ(sprites.size(), 2u);
    for (std::uint32_t i = 0; i < 2; ++i) {
        const Car& c = cars[i];
        const std::uint32_t w = evk::kWorkCars + evk::kWorkCarSize * c.work;
        EXPECT_EQ(args(sprites[i], 9), (std::vector<std::uint32_t>{0x2C00E5, w + 0x14, 0xFFFFFFFF, c.frame, f32(c.size),
                                                                  f32(-0.02f), 0, 0, 0}));
    }
    // The marker frames that move, nothing else.
    test_support::GuestWrites wr;
    for (const Car& c : cars)
        if (c.frame_after != c.frame) wr.u16(evk::kWorkCars + evk::kWorkCarSize * c.work + 0xB66, c.frame_after);
    EXPECT_TRUE(diff.wrote(wr));
    // Another mode or another phase: only the base method.
    for (const auto& [mode, p] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{{2, 4}, {1, 3}, {1, 5}}) {
        f.put32(kData + 0x04, mode);
        phase(p);
        f.calls.clear();
        f.run(0x510A10, kObject, {});
        EXPECT_EQ(called(), (std::vector<std::uint32_t>{kBaseMethod})) << mode << " " << p;
    }
}

TEST_F(EventKinds814Test, Kind11EndScores) {
    for (const auto& [n, want] : std::vector<std::pair<std::uint32_t, std::int32_t>>{{5, 0}, {10, 70}, {12, 80}, {7, 28}}) {
        scene(11, 11, 5);
        f.put32(kEvent + 0x24, 6);
        f.put32(kEvent + 0x34, 0);
        f.put32(kObject + 0x10, n);
        f.put32(kData + 0x78, 5);
        f.put32(kData + 0x7C, 10);
        f.put32(kCar + 0xD10, 1);
        set_field(0x7658, 1);
        set_field(0x19C, 1);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        step(11);
        // The traffic let go, the override off, the car's mark cleared, the
        // score (none below the target); the count read, not reset.
        test_support::GuestWrites wr;
        wr.u32(rm::field(0x7658), 0).u32(rm::field(0x19C), 0).u32(kCar + 0xD10, 0);
        if (want != 0) wr.u32(kEvent + 0x34, static_cast<std::uint32_t>(want));
        EXPECT_TRUE(diff.wrote(wr)) << n;
    }
}

// ---- Kind 12 -----------------------------------------------------------------------

TEST_F(EventKinds814Test, Kind12AnglesAndCommentCadence) {
    scene(12, 12, 4);
    putf(kData + 0x7C, 1.0f);
    putf(kCar + 0xE68, 6.0f);
    progress(0.0f, 1.0f);
    f.put32(kCar + 0xE74, 40);  // the slot the car names, not in use
    struct Angle {
        std::int16_t angle;
        std::uint32_t holds;
        float distance, measure;  // since the condition last changed; the progress
        std::uint32_t highlight;
    };
    for (const Angle a : {Angle{1499, 1, 1.0f, 1.0f, 40}, Angle{-1499, 1, 2.0f, 2.0f, 40},
                          Angle{1500, 0, 1.0f, 2.0f, 410}, Angle{-1500, 0, 2.0f, 2.0f, 410}}) {
        f.memory.put16(kCar + 0x162, static_cast<std::uint16_t>(a.angle));
        const std::uint32_t voice_frames = f.u32(kObject + 0x0C);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        step(12);
        // The frame's whole difference: the condition flag and its distance,
        // the progress while it holds, the highlighted slot (none once it
        // breaks) and the voice frames.
        test_support::StatedWrites w(f.memory, diff);
        w.u32(kData + 0x74, a.holds);
        w.u32(kData + 0x70, f32(a.distance));
        w.u32(kEvent + 0x28, f32(a.measure));
        w.u32(rm::field(0x7648), a.highlight);
        w.u32(kObject + 0x0C, voice_frames + 1);
        EXPECT_TRUE(diff.wrote(w.writes())) << a.angle;
    }
    f.memory.put16(kCar + 0x162, 0);
    struct Speed {
        float speed;
        std::vector<std::uint32_t> at;  // frame counts that comment, within 1..500
    };
    for (const Speed& sp : {Speed{150.0f, {}}, Speed{151.0f, {220, 440}}, Speed{201.0f, {180, 360}},
                          Speed{241.0f, {120, 240, 360, 480}}}) {
        SCOPED_TRACE(sp.speed);
        putf(kCar + 0x1C4, sp.speed);
        rands.assign(10, 1);
        next_rand = 0;
        f.put32(kObject + 0x0C, 0);
        std::vector<std::uint32_t> at;
        for (std::uint32_t i = 1; i <= 500; ++i) {
            f.calls.clear();
            step(12);
            if (!picks().empty()) at.push_back(i);
        }
        EXPECT_EQ(at, sp.at);
    }
    // 241 with the counter at 180 is due by the 180 rule; at 200 nothing.
    putf(kCar + 0x1C4, 241.0f);
    for (const auto& [before, due] : std::vector<std::pair<std::uint32_t, bool>>{{179, true}, {199, false}}) {
        f.put32(kObject + 0x0C, before);
        rands = {0};
        next_rand = 0;
        f.memory.put16(0x8572BC, 4);
        f.calls.clear();
        step(12);
        EXPECT_EQ(count(kVoice), due ? 1u : 0u) << before;
        if (due) {
            EXPECT_EQ(f.calls_to(kVoice)[0].args[0], 902u) << "count 5, odd";
            EXPECT_EQ(f.u16(0x8572BC), 5u);
        }
    }
}

TEST_F(EventKinds814Test, Kind12Highlight) {
    scene(12, 12, 4);
    putf(kData + 0x7C, 1.0f);
    putf(kCar + 0xE68, 6.0f);
    set_field(0x7648, 410);
    const std::uint32_t a = work(40), b = work(41);
    f.put32(a + 4, 0xFFFFFFFF);
    f.put32(b + 4, 0x20000001);
    f.put32(kCar + 0xE74, 41);
    step(12);
    EXPECT_EQ(f.u32(b + 4), 0x58000001u);
    f.put32(kCar + 0xE74, 40);
    auto diff = test_support::GuestDiff::writable(f.memory);
    step(12);
    // The highlight moved to the car's slot: bit 27 cleared on the old car
    // (28 and 30 kept) and bit 29 cleared on the new one; the voice
    // counter on (no progress this frame, so no distance or measure).
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(b + 4, 0x50000001u)
                               .u32(a + 4, 0xDFFFFFFFu)
                               .u32(rm::field(0x7648), 40)
                               .u32(kObject + 0x0C, 2)));
    phase(5);
    diff = test_support::GuestDiff::writable(f.memory);
    step(12);
    // The end: the highlight's bit off and no slot highlighted.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(a + 4, 0xD7FFFFFFu).u32(rm::field(0x7648), 410)));
}

// ---- Kind 13 -----------------------------------------------------------------------

class MarkedCarsTest : public EventKinds814Test {
protected:
    void SetUp() override {
        EventKinds814Test::SetUp();
        scene(13, 13, 4);
        f.put32(kObject + 0x40, 1);
        putf(kData + 0x74, 10.0f);
        f.put8(kData + 0x9A, 1);
        f.put32(kData + 0x80, 2);
        f.memory.put16(kData + 0x7A, 100);
    }
    std::vector<std::uint32_t> voices() const {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : f.calls_to(kVoice)) out.push_back(c.args[0]);
        return out;
    }
};

TEST_F(MarkedCarsTest, TouchDistance) {
    struct Case {
        std::int16_t behind;
        double distance;
        bool asks, touched;
    };
    for (const Case c : {Case{0, 1.0, true, true}, Case{0, 2.0, true, false}, Case{9, 1.5, true, true},
                         Case{10, 0.0, false, false}, Case{-30, 1.0, true, true}}) {
        SCOPED_TRACE(c.behind);
        const std::uint32_t cw = car(9, static_cast<std::int16_t>(150 - c.behind));
        f.put32(cw + 0xD14, 2);
        f.put32(cw + 0xD18, 2);
        distance = c.distance;
        putf(kEvent + 0x28, 0.0f);
        set_field(0x7590, 0);
        f.calls.clear();
        const std::uint8_t cycle = f.u8(kObject + 0x1E), touches = f.u8(kData + 0x79);
        const std::uint16_t shared = f.u16(kTouchCount);
        const std::uint32_t passes = f.u32(kObject + 0x38);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        step(13);
        EXPECT_EQ(count(kDistance), c.asks ? 1u : 0u);
        if (c.asks) {
            EXPECT_EQ(args(f.calls_to(kDistance)[0], 2), (std::vector<std::uint32_t>{cw + 0x14, kCar + 0x14}));
        }
        EXPECT_EQ(count(kClose), c.touched || c.behind > 0 ? 1u : 0u);
        // The frame's whole difference: a target touch counted (the event's
        // and the shared count), its share of the meter, the success signal
        // and the passes from 0 again; a car behind untouched a pass; and the
        // frame cycle.
        test_support::StatedWrites w(f.memory, diff);
        if (c.touched) {
            w.u32(kEvent + 0x28, f32(10.0f));
            w.u32(rm::field(0x7590), 1);
            w.u32(kObject + 0x38, 0);
        } else if (c.behind > 0) {
            w.u32(kObject + 0x38, passes + 1);
        }
        test_support::GuestWrites& wr = w.writes();
        if (c.touched)
            wr.u8(kData + 0x79, static_cast<std::uint8_t>(touches + 1))
                .u16(kTouchCount, static_cast<std::uint16_t>(shared + 1));
        wr.u8(kObject + 0x1E, static_cast<std::uint8_t>(cycle + 1));
        EXPECT_TRUE(diff.wrote(wr));
    }
    // Counted by the traffic and not held: touched however far.
    const std::uint32_t cw = car(9, 10);
    f.put8(cw + 0xB6C, 1);
    f.put32(cw + 0xD14, 2);
    f.put32(cw + 0xD18, 1);
    f.calls.clear();
    step(13);
    EXPECT_EQ(count(kDistance), 0u);
    EXPECT_FLOAT_EQ(fl(kEvent + 0x2C), 5.0f) << "a wrong symbol: 10 x 0.5";
    // Counted but held, and far: not touched, only passed.
    car(9, 10);
    f.put32(cw + 0x2F4, 1);
    putf(kEvent + 0x2C, 0.0f);
    f.put32(kObject + 0x38, 0);
    f.calls.clear();
    step(13);
    EXPECT_FLOAT_EQ(fl(kEvent + 0x2C), 0.0f);
    EXPECT_EQ(count(kClose), 1u);
    EXPECT_EQ(f.u32(kObject + 0x38), 1u);
    // Touched with the target's symbol but not a symbol car: the penalty.
    f.put32(cw + 0x2F4, 0);
    f.put8(cw + 0xB6C, 0);
    car(9, 150);
    f.put32(cw + 0xD14, 3);
    f.put32(cw + 0xD18, 2);
    distance = 1.0;
    putf(kEvent + 0x28, 0.0f);
    f.calls.clear();
    step(13);
    EXPECT_FLOAT_EQ(measure(), 0.0f);
    EXPECT_FLOAT_EQ(fl(kEvent + 0x2C), 5.0f);
}

// Inside the window the player's place brings the later sub-parts on: their
// symbols 135 before a sub-part's start (once), its scene shown 15 before
// it, the sub-part itself taken past its start with its sound; each only
// forward of what is already assigned, shown or taken.
TEST_F(MarkedCarsTest, LaterSubPartsComeOnByThePlayersPlace) {
    struct Case {
        std::int16_t place;
        std::uint32_t assigned[3];
        std::uint8_t shown, part;
        std::uint32_t assigned_after[3];
        std::uint8_t shown_after, part_after;
        std::uint32_t symbol;  // entry 0's, 9 if no sub-part gave it one
        std::size_t sounds;
    };
    const Case cases[] = {
        {115, {1, 0, 0}, 0, 0, {1, 0, 0}, 0, 0, 9, 0},  // 135 before sub-part 1: not yet
        {116, {1, 0, 0}, 0, 0, {1, 1, 0}, 0, 0, 5, 0},
        {166, {1, 0, 0}, 0, 0, {1, 1, 1}, 0, 0, 6, 0},  // both, in order
        {166, {1, 1, 1}, 0, 0, {1, 1, 1}, 0, 0, 9, 0},  // both assigned already
        {235, {1, 1, 1}, 0, 0, {1, 1, 1}, 0, 0, 9, 0},  // 15 before sub-part 1: not yet shown
        {236, {1, 1, 1}, 0, 0, {1, 1, 1}, 1, 0, 9, 0},
        {250, {1, 1, 1}, 0, 0, {1, 1, 1}, 1, 0, 9, 0},  // at its start: not yet taken
        {251, {1, 1, 1}, 0, 0, {1, 1, 1}, 1, 1, 9, 1},
        {200, {1, 1, 1}, 1, 1, {1, 1, 1}, 1, 1, 9, 0},  // sub-part 0 is behind what was shown and taken
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "place " << c.place << ", shown " << int(c.shown));
        f.memory.put16(kCar + 0x64, static_cast<std::uint16_t>(c.place));
        f.memory.put16(kEvent + 2, 400);
        f.put8(kData + 0x9A, 3);
        f.put8(kData + 0x78, 3);
        const std::int16_t starts[3] = {100, 250, 300};
        for (std::uint32_t i = 0; i < 3; ++i) {
            f.memory.put16(kData + 0x7A + 2 * i, static_cast<std::uint16_t>(starts[i]));
            f.put32(kData + 0x80 + 4 * i, 2 - i);
            f.put32(kData + 0x8C + 4 * i, 4 + i);
            f.put32(kObject + 0x10 + 4 * i, c.assigned[i]);
        }
        f.put8(kObject + 0x1D, c.shown);
        f.put8(kObject + 0x1C, c.part);
        f.write(kList, std::vector<std::uint8_t>(20, 0));
        f.put32(kList + 0x10, 9);
        f.put32(kData + 0x5C, kList);
        f.put32(kObject + 0x0C, 1);
        rands.clear();
        next_rand = 0;
        f.calls.clear();
        const std::uint8_t cycle = f.u8(kObject + 0x1E);
        // The HUD widget's words and the sub-part flag cleared, so that a
        // showing or a taking shows.
        for (const std::uint32_t o : {kHudWidget + 0x98, kHudWidget + 0x9C, 0x75ECu, 0x75F4u}) set_field(o, 0);
        set_field(0x75F0, 7);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        step(13);
        // The step's whole difference: the sub-parts' assignments, the one
        // shown and the one taken, entry 0's symbol, and the kind's frame
        // cycle, which every step counts.
        test_support::StatedWrites w(f.memory, diff);
        for (std::uint32_t i = 0; i < 3; ++i) w.u32(kObject + 0x10 + 4 * i, c.assigned_after[i]);
        w.u32(kList + 0x10, c.symbol);
        test_support::GuestWrites& wr = w.writes();
        if (c.shown_after != c.shown) {
            // Its scene on the HUD: the widget set up with the value 0.
            wr.u8(kObject + 0x1D, c.shown_after);
            hud_widget_writes(wr, 0);
        }
        if (c.part_after != c.part) wr.u8(kObject + 0x1C, c.part_after).u32(rm::field(0x75F4), 1);
        wr.u8(kObject + 0x1E, static_cast<std::uint8_t>(cycle + 1));
        EXPECT_TRUE(diff.wrote(wr));
        ASSERT_EQ(count(kSound), c.sounds);
        if (c.sounds != 0) {
            EXPECT_EQ(f.calls_to(kSound)[0].args[0], 0x6000u + 3 + 1) << "set 1, sub-part 1's target 1";
        }
    }
}

TEST_F(MarkedCarsTest, PassesRemindOnTheSixth) {
    std::vector<std::size_t> reminders;
    for (int i = 0; i < 7; ++i) {
        car(9, 140);
        f.calls.clear();
        const std::uint8_t cycle = f.u8(kObject + 0x1E);
        const std::uint32_t passes = f.u32(kObject + 0x38);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        step(13);
        reminders.push_back(count(kVoice));
        // The pass counted (from 0 again after the reminder) and the frame
        // cycle: the passed car is only closed.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                                   .u32(kObject + 0x38, passes > 4 ? 1 : passes + 1)
                                   .u8(kObject + 0x1E, static_cast<std::uint8_t>(cycle + 1))))
            << i;
    }
    EXPECT_EQ(reminders, (std::vector<std::size_t>{0, 0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(f.u32(kObject + 0x38), 2u);
}

TEST_F(MarkedCarsTest, TouchVoicesRotate) {
    f.memory.put16(kTouchCount, 0);
    f.put8(kData + 8, 1);
    f.put32(kTouchRotation, 0);
    distance = 0.0;
    std::vector<std::uint32_t> heard;
    for (int i = 0; i < 8; ++i) {
        const std::uint32_t cw = car(9, 150);
        f.put32(cw + 0xD14, 2);
        f.put32(cw + 0xD18, 2);
        f.calls.clear();
        set_field(0x7590, 0);
        const std::uint8_t cycle = f.u8(kObject + 0x1E);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        step(13);
        heard.push_back(voices().at(0));
        // The touch's whole difference: the touch counts (the event's and
        // the shared one), its share of the meter and the success signal,
        // the rotation on after every fourth, and the frame cycle.
        const std::uint32_t n = static_cast<std::uint32_t>(i) + 1;
        test_support::GuestWrites wr;
        wr.u8(kData + 0x79, static_cast<std::uint8_t>(n)).u16(kTouchCount, static_cast<std::uint16_t>(n));
        wr.f32(kEvent + 0x28, 10.0f * static_cast<float>(n)).u32(rm::field(0x7590), 1);
        if (n % 4 == 0) wr.u32(kTouchRotation, n / 4);
        wr.u8(kObject + 0x1E, static_cast<std::uint8_t>(cycle + 1));
        EXPECT_TRUE(diff.wrote(wr)) << i;
    }
    // Set 1 is odd: q = 1, lines v + 6. v: 1, 0, 1, then 2 + 1; 0, 1, 0, 2 + 2.
    EXPECT_EQ(heard, (std::vector<std::uint32_t>{707, 706, 707, 709, 706, 707, 706, 710}));
    EXPECT_EQ(f.u8(kData + 0x79), 8u);
}

TEST_F(MarkedCarsTest, EndBonus) {
    struct Case {
        std::uint8_t touched;
        std::int32_t bonus;
    };
    // Needed 4, full 8, scale 10; the ramp gives 1.0 x 50.
    for (const Case c : {Case{4, 0}, Case{6, 5}, Case{7, 7}, Case{8, 30}, Case{10, 40}}) {
        phase(5);
        f.put32(kEvent + 0x24, 6);
        f.put32(kEvent + 0x34, 0);
        f.put8(kData + 0x79, c.touched);
        f.put8(kData + 0x98, 4);
        f.put8(kData + 0x99, 8);
        const std::uint8_t cycle = f.u8(kObject + 0x1E);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        step(13);
        EXPECT_EQ(score(), 50 + c.bonus) << int(c.touched);
        // The score and the kind's frame cycle, which every step counts.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                                   .u32(kEvent + 0x34, static_cast<std::uint32_t>(50 + c.bonus))
                                   .u8(kObject + 0x1E, static_cast<std::uint8_t>(cycle + 1))))
            << int(c.touched);
    }
}

// The start frame: distinct target draws and the sub-parts' starts (counts
// of 4 or more written back as 3), the entries made symbol cars and given
// symbols for sub-part 0, the speed record copied with its runs at 110 for
// a speed word of -1, the first target announced and shown.
TEST_F(EventKinds814Test, Kind13StartDrawsTargetsSplitsTheWindowAndTagsTheCars) {
    struct Case {
        std::uint8_t draws, parts, draws_after, parts_after;
        std::vector<std::uint32_t> rands;
        std::vector<std::uint32_t> targets;
        std::int16_t starts[3];
        std::vector<std::uint32_t> symbols;
    };
    const Case cases[] = {
        // Draws 1, 1 again (drawn before), 2, 2 again, 0; then entry 0 takes
        // the target (0 < 0.5), entry 1 misses the lower threshold right
        // after a target (0.5 >= 0.25) and takes draw 5 % 3 = 2 (symbol 0),
        // entries 2 and 3 take the target (0.25 < 0.5, 0.125 < 0.25).
        {5, 7, 3, 3, {4, 7, 2, 5, 3, 0, 16384, 5, 8192, 4096}, {1, 2, 0}, {100, 133, 166}, {1, 0, 1, 1}},
        {1, 1, 1, 1, {4, 0, 0, 0, 0}, {1}, {100, -1, -1}, {1, 1, 1, 1}},
        // The third draw repeats the first (7 % 3 = 1) and is drawn again.
        {3, 3, 3, 3, {4, 2, 7, 3, 0, 16384, 5, 8192, 4096}, {1, 2, 0}, {100, 133, 166}, {1, 0, 1, 1}},
        {3, 2, 3, 2, {4, 7, 2, 5, 3, 0, 0, 0, 0}, {1, 2}, {100, 150, -1}, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "draws " << int(c.draws) << ", parts " << int(c.parts));
        scene(13, 13, 1);
        speed_record = kRecord;
        for (std::uint32_t i = 0; i < 70; ++i) f.put8(kRecord + i, static_cast<std::uint8_t>(i + 1));
        f.write(kList, std::vector<std::uint8_t>(20 * 5, 0xEE));
        for (std::uint32_t i = 0; i < 4; ++i) {
            f.memory.put16(kList + 20 * i + 8, 5);
            f.put8(kList + 20 * i + 0x0A, 1);
        }
        f.memory.put16(kList + 20 * 4 + 8, 0xFFFF);
        f.put32(kData + 0x5C, kList);
        f.put8(kData + 0x08, 1);
        f.put8(kData + 0x78, c.draws);
        f.put8(kData + 0x79, 9);
        f.put8(kData + 0x9A, c.parts);
        f.memory.put16(kData + 0x64, 0xFFFF);
        f.memory.put16(kData + 0x66, 0xFFFF);
        for (const std::uint32_t o : {0x10u, 0x14u, 0x18u, 0x38u}) f.put32(kObject + o, 7);
        rands = c.rands;
        next_rand = 0;
        f.calls.clear();
        step(13);
        EXPECT_EQ(f.u8(kData + 0x78), c.draws_after);
        EXPECT_EQ(f.u8(kData + 0x9A), c.parts_after);
        for (std::uint32_t k = 0; k < c.targets.size(); ++k) {
            EXPECT_EQ(f.u32(kData + 0x80 + 4 * k), c.targets[k]) << "target " << k;
            EXPECT_EQ(f.u32(kData + 0x8C + 4 * k), c.targets[k]) << "draw " << k;
        }
        for (std::uint32_t k = 0; k < 3; ++k)
            EXPECT_EQ(static_cast<std::int16_t>(f.u16(kData + 0x7A + 2 * k)), c.starts[k]) << "start " << k;
        EXPECT_EQ(f.u32(kObject + 0x0C), 4u);
        for (std::uint32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(f.u32(kList + 20 * i), 0u);
            EXPECT_EQ(f.u8(kList + 20 * i + 0x0C), 2);
            EXPECT_EQ(f.u32(kList + 20 * i + 0x10), c.symbols[i]) << "entry " << i;
        }
        EXPECT_EQ(f.u8(kList + 20 * 4 + 0x0C), 0xEE) << "the end entry is left";
        EXPECT_EQ(f.u32(kObject + 0x10), 1u);
        EXPECT_EQ(f.u32(kObject + 0x14), 0u);
        EXPECT_EQ(f.u32(kObject + 0x18), 0u);
        EXPECT_EQ(f.u32(kObject + 0x38), 0u);
        EXPECT_EQ(f.u32(kObject + 0x3C), 3u);
        EXPECT_EQ(f.u32(kObject + 0x40), 1u);
        EXPECT_EQ(f.u8(kData + 0x79), 0);
        // The frame limits of set 1's three scenes.
        const auto timings = f.calls_to(kSceneTiming);
        ASSERT_EQ(timings.size(), 3u);
        for (std::uint32_t i = 0; i < 3; ++i)
            EXPECT_EQ(args(timings[i], 3),
                      (std::vector<std::uint32_t>{0x5000 + 3 + i, kObject + 0x20 + 4 * i, kObject + 0x2C + 4 * i}));
        // The speed record: 68 bytes, its word at +0x44, the runs at 110.
        for (std::uint32_t i = 0; i < 0x0E; ++i) EXPECT_EQ(f.u8(kData + 0x10 + i), i + 1);
        for (std::uint32_t i = 0; i < 14; ++i) EXPECT_EQ(f.u16(kData + 0x1E + 2 * i), 110u) << "run " << i;
        EXPECT_EQ(f.u16(kData + 0x54), f.u16(kRecord + 0x44));
        ASSERT_EQ(count(kInstall), 1u);
        EXPECT_EQ(f.calls_to(kInstall)[0].args[0], kData + 0x10);
        EXPECT_EQ(field(0x19C), 1u);
        EXPECT_EQ(field(0x7644), 1u);
        // Sound 3 x set + target of 0x5E5EE0 announced; scene 0x5E5E98 of the
        // same index on the HUD widget.
        ASSERT_EQ(count(kVoice), 1u);
        EXPECT_EQ(args(f.calls_to(kVoice)[0], 3), (std::vector<std::uint32_t>{0x6000 + 3 + 1, 60, 11}));
        EXPECT_EQ(field(0x75EC), 1u);
        EXPECT_EQ(field(0x75F0), 1u);
    }
}

// No sub-part: the window's split by 0 is the x86's divide fault, as the
// game's IDIV raises it, before any start or entry is written.
TEST_F(EventKinds814Test, Kind13StartWithNoSubPartsIsADivideFault) {
    scene(13, 13, 1);
    speed_record = kRecord;
    f.write(kList, std::vector<std::uint8_t>(20 * 2, 0xEE));
    f.memory.put16(kList + 8, 5);
    f.memory.put16(kList + 20 + 8, 0xFFFF);
    f.put32(kData + 0x5C, kList);
    f.put8(kData + 0x08, 1);
    f.put8(kData + 0x78, 1);
    f.put8(kData + 0x9A, 0);
    for (std::uint32_t k = 0; k < 3; ++k) f.memory.put16(kData + 0x7A + 2 * k, static_cast<std::uint16_t>(0x4321 + k));
    rands = {4, 0, 0, 0, 0};
    next_rand = 0;
    const auto diff = test_support::GuestDiff::writable(f.memory);
    try {
        f.run(evk::kind(13).step, evk::kObject, {});
        ADD_FAILURE() << "no fault";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("#DE"), std::string::npos) << e.what();
    }
    // The frame cycle, the symbol set and its three frames' count, and the
    // one draw of the set-up: no start, no entry, no manager word.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u8(kObject + 0x1E, 1)
                               .u32(kObject + 0x40, 1)
                               .u32(kObject + 0x3C, 3)
                               .u32(kData + 0x8C, 4 % 3)));
}

// The symbols of a later sub-part: entries already given one keep it, the
// sub-part is marked; without an entry list only the mark.
TEST_F(EventKinds814Test, Kind13LaterSubPartsTagOnlyTheFreeEntries) {
    scene(13, 13, 4);
    f.write(kList, std::vector<std::uint8_t>(20 * 3, 0));
    f.put32(kData + 0x5C, kList);
    f.put32(kObject + 0x0C, 3);
    f.put8(kData + 0x78, 3);
    for (std::uint32_t k = 0; k < 3; ++k) f.put32(kData + 0x8C + 4 * k, 4 + k);
    f.put32(kList, 1);
    f.put32(kList + 0x10, 9);
    rands = {0, 0};
    auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x50FEE0, kObject, {1});
    EXPECT_EQ(r.removed, 4u);
    EXPECT_EQ(next_rand, 2u) << "one draw per free entry";
    // The two free entries given sub-part 1's symbol 5, the taken one left;
    // sub-part 1 assigned.
    EXPECT_TRUE(diff.wrote(
        test_support::GuestWrites().u32(kList + 20 + 0x10, 5).u32(kList + 40 + 0x10, 5).u32(kObject + 0x14, 1)));

    f.put32(kData + 0x5C, 0);
    f.put32(kObject + 0x18, 0);
    f.calls.clear();
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x50FEE0, kObject, {2});
    EXPECT_TRUE(f.calls.empty());
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kObject + 0x18, 1))) << "no list: only assigned";
    const auto before = snapshot();
    EXPECT_EQ(f.run(0x50FD80, kObject, {kEvent}).eax, 0u);
    EXPECT_TRUE(snapshot() == before);
}

// The display in its own event: a marker over each live symbol car not 40
// or more ahead of the player, works 31 down to 9; hidden, counted, held
// and unmarked cars skipped; each car's marker frame wrapping at its
// symbol's frame limit.
TEST_F(EventKinds814Test, Kind13MarksTheSymbolCarsNearThePlayer) {
    scene(13, 13, 4);
    f.put32(kObject + 0x40, 1);
    f.put8(kObject + 0x1C, 0);
    f.put8(kObject + 0x1E, 5);
    f.put32(kData + 0x80, 2);
    f.put32(kObject + 0x2C + 4 * 1, 100);
    f.put32(kObject + 0x2C + 4 * 2, 6);
    struct Car {
        std::uint32_t work;
        std::int16_t position;
        std::uint32_t symbol, state;
        std::uint16_t frame, frame_after;
        bool drawn;
    };
    const Car cars[] = {
        {9, 150, 2, 2, 5, 0, true},      // the target, at the player: its frame wraps at 6
        {10, 100, 1, 2, 3, 4, true},     // behind the player
        {11, 190, 1, 2, 3, 3, false},    // 40 ahead
        {12, 189, 1, 2, 3, 4, true},     // 39 ahead
        {13, 150, 1, 1, 3, 3, false},    // not a symbol car
        {14, 150, 1, 2, 3, 3, false},    // hidden by its flags word
        {15, 150, 1, 2, 3, 3, false},    // counted by the traffic
        {16, 150, 1, 2, 3, 3, false},    // not at the live grip
    };
    for (const Car& c : cars) {
        const std::uint32_t w = car(c.work, c.position);
        f.put32(w + 0xD18, c.symbol);
        f.put32(w + 0xD14, c.state);
        f.memory.put16(w + 0xB66, c.frame);
        f.memory.put16(w + 0xB68, 0xA5A5);  // so that a frame written a word long shows
    }
    f.put8(work(14) + 0x04, 1);
    f.put8(work(15) + 0xB6C, 1);
    putf(work(16) + 0x2C8, 0.5f);
    for (const std::uint32_t n : {9u, 10u, 12u}) {
        const std::uint32_t w = evk::kWorkCars + evk::kWorkCarSize * n;
        putf(w + 0x14, 10.0f * n);
        putf(w + 0x18, 1.0f);
        putf(w + 0x1C, -2.0f * n);
    }
    struct Draw {
        std::uint32_t scene, frame;
        float size, x, y, z;
    };
    std::vector<Draw> draws;
    f.stand_in(kSprite, 0, [&](TranslatedFixture& fx, const PcRaceCall& call) {
        EXPECT_EQ(args(call, 9), (std::vector<std::uint32_t>{call.args[0], call.args[1], 0xFFFFFFFF, call.args[3],
                                                             call.args[4], 0, 0, 1, f32(0.1f)}));
        draws.push_back({call.args[0], call.args[3], std::bit_cast<float>(call.args[4]), fx.memory.f32(call.args[1]),
                         fx.memory.f32(call.args[1] + 4), fx.memory.f32(call.args[1] + 8)});
        return 0u;
    });
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x50FB00, kObject, {});
    ASSERT_EQ(draws.size(), 3u);
    // Works 12, 10, then the target at 9.
    const std::uint32_t order[] = {12, 10, 9};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(order[i]);
        const Car& c = *std::find_if(std::begin(cars), std::end(cars), [&](const Car& k) { return k.work == order[i]; });
        EXPECT_EQ(draws[i].scene, 0x5000 + c.symbol + 3);
        EXPECT_EQ(draws[i].frame, c.frame);
        EXPECT_EQ(draws[i].x, 10.0f * order[i]);
        EXPECT_EQ(draws[i].z, -2.0f * order[i]);
        if (c.symbol != 2) {
            // Another symbol: the plain size, lifted by the wave of 30 - 5.
            EXPECT_EQ(draws[i].size, 1.5f);
            EXPECT_FLOAT_EQ(draws[i].y, 1.0f + 3.0f + static_cast<float>(std::sin(25 * 0.1 * 0.5) * 0.5));
        }
    }
    // The marker frames that move, nothing else.
    test_support::GuestWrites wr;
    for (const Car& c : cars)
        if (c.frame_after != c.frame) wr.u16(evk::kWorkCars + evk::kWorkCarSize * c.work + 0xB66, c.frame_after);
    EXPECT_TRUE(diff.wrote(wr));
    // Phases 2, 3, 5 and 7 draw as 4 does; outside them nothing is drawn.
    for (const std::uint32_t p : {2u, 3u, 5u, 7u}) {
        phase(p);
        draws.clear();
        f.run(0x50FB00, kObject, {});
        EXPECT_EQ(draws.size(), 3u) << p;
    }
    for (const std::uint32_t p : {0u, 1u, 6u, 8u}) {
        phase(p);
        draws.clear();
        f.calls.clear();
        f.run(0x50FB00, kObject, {});
        EXPECT_TRUE(draws.empty()) << p;
        EXPECT_EQ(called(), (std::vector<std::uint32_t>{kBaseMethod})) << p;
    }
}

// ---- Kind 14 -----------------------------------------------------------------------

TEST_F(EventKinds814Test, Kind14Digits) {
    struct Case {
        std::int32_t value;
        std::uint32_t sign;
        std::vector<std::uint32_t> scenes;
        float half_width;  // of the start point's move, in axis lengths
    };
    const Case cases[] = {
        {5, 0, {0x460205}, 1.5f},
        {42, 0, {0x460204, 0x460202}, 3.0f},
        {123, 1, {0x460019, 0x460201, 0x460202, 0x460203}, 6.0f},
        {-7, 1, {0x46000E, 0x460107}, 3.0f},
        {100, 1, {0x460019, 0x460201, 0x460200, 0x460200}, 6.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        f.calls.clear();
        const auto r = f.run(0x50F320, 0, {kRecord, kRecord + 0x20, static_cast<std::uint32_t>(c.value), f32(0.25f),
                                           f32(2.0f), c.sign, 7});
        EXPECT_EQ(r.removed, 28u);
        std::vector<std::uint32_t> scenes;
        for (const PcRaceCall& s : f.calls_to(kSprite)) scenes.push_back(s.args[0]);
        EXPECT_EQ(scenes, c.scenes);
        const PcRaceCall first = f.calls_to(kSprite)[0];
        EXPECT_EQ(args(first, 9), (std::vector<std::uint32_t>{c.scenes[0], first.args[1], 0xFFFFFFFF, 0,
                                                              c.sign ? f32(1.0f) : f32(2.0f), f32(0.25f), f32(2.0f),
                                                              c.sign, 7}));
        // Every digit, after a sign too, is as large as the scale: the
        // offset (0.25) sizes the sign alone.
        const auto sprites = f.calls_to(kSprite);
        for (std::size_t i = c.sign; i < sprites.size(); ++i)
            EXPECT_EQ(args(sprites[i], 9)[4], f32(2.0f)) << "digit " << i - c.sign;
        EXPECT_EQ(f.calls_to(kVecScale)[0].args[2], f32(c.half_width * 0.5f * 2.0f)) << "width x 0.5";
        EXPECT_EQ(f.calls_to(kVecSub).size(), 1u);
        EXPECT_EQ(f.calls_to(kVecAdd).size(), c.scenes.size());
    }
}

class NumberCarsTest : public EventKinds814Test {
protected:
    // The HUD resources that show the sum.
    static constexpr std::uint32_t kSumResources[] = {0x5E68, 0x5F08, 0x5FA8};
    std::uint32_t cw = 0;
    void SetUp() override {
        EventKinds814Test::SetUp();
        scene(14, 14, 4);
        cw = car(9, 150);
        f.put32(cw + 0xD14, 3);
        putf(cw + 0x14, 5.0f);
        putf(kCar + 0x14, 5.5f);
    }
    void touch(std::int32_t number, std::int16_t target, std::int16_t sum) {
        f.put32(cw + 0xD18, static_cast<std::uint32_t>(number));
        f.memory.put16(kData + 0x70, static_cast<std::uint16_t>(target));
        f.memory.put16(kData + 0x72, static_cast<std::uint16_t>(sum));
        set_field(0x758C, 0);
        set_field(0x7590, 0);
        f.calls.clear();
        step(14);
    }
};

TEST_F(NumberCarsTest, TouchesMoveTheSum) {
    struct Case {
        std::int32_t number;
        std::int16_t target, sum, after;
        std::uint32_t closer, farther;
        float measure;
    };
    const Case cases[] = {
        {4, 10, 3, 7, 1, 0, 35.0f},   // 100 x 0.5 x (10 - 3) / 10
        {0, 10, 3, 3, 0, 0, 15.0f},   // unchanged: no flag
        {-5, 10, 3, 0, 0, 1, 0.0f},   // clamped at 0 and farther
        {-5, 1, 2, 0, 0, 1, 0.0f},    // clamped, the distance unchanged: still farther
        {12, 10, 3, 15, 1, 0, 25.0f}, // past the target, closer
        {7, 10, 3, 10, 1, 0, 50.0f},  // at the target: the full product
        {-5, -4, 3, 0, 1, 0, 100.0f}, // a target below 0: its distance itself, (-4 - 4) / -4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // The progress and the HUD's shown sums hold others, so that every
        // write shows.
        putf(kEvent + 0x28, -1.0f);
        for (const std::uint32_t r : kSumResources) set_field(r + 4, 0xA5A5);
        f.put32(cw + 0xD18, static_cast<std::uint32_t>(c.number));
        f.memory.put16(kData + 0x70, static_cast<std::uint16_t>(c.target));
        f.memory.put16(kData + 0x72, static_cast<std::uint16_t>(c.sum));
        set_field(0x758C, 0);
        set_field(0x7590, 0);
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        step(14);
        EXPECT_EQ(called(), (std::vector<std::uint32_t>{kClose}));
        EXPECT_FLOAT_EQ(measure(), c.measure);
        // The touch's whole difference: the sum, the flag of its way, the
        // progress (as computed, checked above) and the sum shown on the
        // three HUD resources.
        test_support::StatedWrites w(f.memory, diff);
        w.u32(kData + 0x70, static_cast<std::uint16_t>(c.target) |
                                static_cast<std::uint32_t>(static_cast<std::uint16_t>(c.after)) << 16);
        w.u32(rm::field(0x7590), c.closer);
        w.u32(rm::field(0x758C), c.farther);
        w.u32(kEvent + 0x28, f32(measure()));
        for (const std::uint32_t r : kSumResources) w.u32(rm::field(r + 4), static_cast<std::uint32_t>(c.after));
        EXPECT_TRUE(diff.wrote(w.writes()));
    }
    // Out of reach: the radius is 2 for numbers below 10, 10 for the others.
    putf(kCar + 0x14, 8.0f);
    touch(4, 10, 3);
    EXPECT_EQ(f.u16(kData + 0x72), 3u);
    EXPECT_TRUE(called().empty());
    touch(40, 10, 3);
    EXPECT_EQ(f.u16(kData + 0x72), 43u);
    // Not a number car, or hidden by its first hide bit: never touched.
    putf(kCar + 0x14, 5.5f);
    f.put32(cw + 0xD14, 2);
    touch(4, 10, 3);
    EXPECT_EQ(f.u16(kData + 0x72), 3u);
    EXPECT_TRUE(called().empty());
    f.put32(cw + 0xD14, 3);
    f.put8(cw + 0xC5C, 1);
    touch(4, 10, 3);
    EXPECT_EQ(f.u16(kData + 0x72), 3u);
    EXPECT_TRUE(called().empty());
    f.put8(cw + 0xC5C, 0);
    // A target of 0: the progress is 0 / 0, written as it comes.
    putf(kCar + 0x14, 5.5f);
    touch(4, 0, 3);
    EXPECT_EQ(f.u16(kData + 0x72), 7u);
    EXPECT_EQ(field(0x758C), 1u);
    EXPECT_TRUE(std::isnan(measure()));
}

TEST_F(NumberCarsTest, EndBonus) {
    for (const auto& [word, want] : std::vector<std::pair<std::uint32_t, std::int32_t>>{{0, 80}, {0x4C, 50}, {0x54, 50},
                                                                                       {0x50, 80}}) {
        phase(5);
        for (const std::uint32_t o : {0x4Cu, 0x50u, 0x54u}) f.put32(kEvent + o, 0);
        if (word != 0) f.put32(kEvent + word, 1);
        f.put32(kEvent + 0x24, 6);
        f.put32(kEvent + 0x34, 0);
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        step(14);
        EXPECT_EQ(score(), want) << word;
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kEvent + 0x34, static_cast<std::uint32_t>(want))))
            << "the score alone: " << word;
        EXPECT_EQ(called(), (std::vector<std::uint32_t>{kInstall}));
    }
}

// The display in its own event: the numbers of the live number cars less
// than 50 ahead of the player, works 31 down to 9, each with its sign, laid
// along the camera's axis; hidden, counted and other cars skipped.
TEST_F(EventKinds814Test, Kind14DrawsTheNumbersOfTheCarsNearThePlayer) {
    scene(14, 14, 4);
    const std::uint32_t camera = kBlocks + 0x5000;
    f.put32(0x79F574, camera);
    for (std::uint32_t i = 0; i < 3; ++i) putf(camera + 0x140 + 0x10 * i, 1.0f + i);
    struct Car {
        std::uint32_t work;
        std::int16_t position;
        std::int32_t value;
        std::uint32_t state;
    };
    const Car cars[] = {
        {9, 150, 4, 3},   // at the player
        {10, 199, -7, 3}, // 49 ahead, negative
        {11, 200, 5, 3},  // 50 ahead
        {12, 150, 6, 2},  // not a number car
        {13, 150, 6, 3},  // hidden by both hide bits
        {14, 150, 6, 3},  // counted by the traffic
        {15, 150, 8, 3},  // one hide bit alone: drawn
        {16, 150, 6, 3},  // not at the live grip
    };
    for (const Car& c : cars) {
        const std::uint32_t w = car(c.work, c.position);
        f.put32(w + 0xD18, static_cast<std::uint32_t>(c.value));
        f.put32(w + 0xD14, c.state);
    }
    f.put8(work(13) + 0xC5C, 1);
    f.put8(work(13) + 0xB64, 1);
    f.put8(work(14) + 0xB6C, 1);
    f.put8(work(15) + 0xC5C, 1);
    putf(work(16) + 0x2C8, 0.5f);
    std::vector<float> axis;
    f.stand_in(0x40EF00, 0, [&](TranslatedFixture& fx, const PcRaceCall& c) {
        for (std::uint32_t i = 0; i < 3; ++i) axis.push_back(fx.memory.f32(c.args[0] + 4 * i));
        return 0u;
    });
    f.calls.clear();
    f.run(0x50F910, kObject, {});
    EXPECT_EQ(axis, (std::vector<float>{1.0f, 2.0f, 3.0f}));
    std::vector<std::uint32_t> scenes;
    for (const PcRaceCall& c : f.calls_to(kSprite)) scenes.push_back(c.args[0]);
    EXPECT_EQ(scenes, (std::vector<std::uint32_t>{0x460019, 0x460200 + 8, 0x46000E, 0x460100 + 7, 0x460019,
                                                  0x460200 + 4}));
    // Outside phases 2 to 5 and 7 only the base method.
    for (const std::uint32_t p : {0u, 1u, 6u, 8u}) {
        phase(p);
        f.calls.clear();
        f.run(0x50F910, kObject, {});
        EXPECT_EQ(called(), (std::vector<std::uint32_t>{kBaseMethod})) << p;
    }
}

TEST_F(EventKinds814Test, Kind14StartDrawsNumbersAndTheTarget) {
    kind14_start();
    f.put32(0x6B483C + 4, 4);
    for (std::uint32_t i = 0; i < 10; ++i) f.put32(0x6B4848 + 40 + 4 * i, 10 * (i + 1));
    // Entry draws: chance (32767: ordinary), index; then one round of
    // chances, all joining (0 < 0.5).
    rands = {32767, 1, 32767, 2, 32767, 3, 0, 0, 0};
    // The record in force of distinct bytes, the random table, the sum and
    // the HUD widget's words holding others, so that each write shows.
    for (std::uint32_t i = 0; i < 70; ++i) f.put8(kRecord + i, static_cast<std::uint8_t>(i + 1));
    for (std::uint32_t i = 0; i < 24; ++i) set_field(4 * i, 0xEE);
    f.memory.put16(kData + 0x72, 7);
    for (const std::uint32_t o : {kHudWidget + 0x98, kHudWidget + 0x9C, 0x75ECu, 0x75F0u}) set_field(o, 0);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    step(14);
    EXPECT_EQ(f.calls_to(kInstall)[0].args[0], kData + 0x10);
    // The start's whole difference: the three entries counted, given the
    // numbers 20, 30 and 40, each marked 3; the target 90 that one round
    // reaches (90 / 8) and the sum cleared; the record copied with its runs
    // at 100 (speed -1); the random table (bound 0: all 0); the lane lock and
    // the override on; the target shown on the HUD widget with the value 1.
    test_support::GuestWrites wr;
    wr.u32(kObject + 0x0C, 3).u32(kList + 0x10, 20).u32(kList + 20 + 0x10, 30).u32(kList + 40 + 0x10, 40);
    for (std::uint32_t i = 0; i < 3; ++i) wr.u8(kList + 20 * i + 0x0C, 3);
    wr.u16(kData + 0x70, 90).u16(kData + 0x72, 0);
    std::vector<std::uint8_t> record(70);
    for (std::uint32_t i = 0; i < 70; ++i) {
        const bool run = i >= 0x0E && i < 0x2A;
        record[i] = run ? static_cast<std::uint8_t>(i % 2 == 0 ? 100 : 0) : static_cast<std::uint8_t>(i + 1);
    }
    wr.bytes(kData + 0x10, record);
    for (std::uint32_t i = 0; i < 24; ++i) wr.u32(rm::field(4 * i), 0);
    wr.u32(rm::field(0x7644), 1).u32(rm::field(0x19C), 1);
    hud_widget_writes(wr, 1);
    EXPECT_TRUE(diff.wrote(wr));
}

// The target joins the drawn numbers round by round: numbers at or below 0
// and those above 0 each on their own chance, until it reaches an eighth of
// the ordinary numbers' sum (here 20 / 8 = 2), which the first round's -3
// does not.
TEST_F(EventKinds814Test, Kind14TargetJoinsTheNumbersUntilItReachesTheGoal) {
    kind14_start();
    f.put32(0x6B483C + 4, 1);
    f.put32(0x6B4848 + 40, 20);
    f.put32(0x6B48C0 + 4, 2);
    f.put32(0x6B48D0 + 40, static_cast<std::uint32_t>(-3));
    f.put32(0x6B48D0 + 44, 0);
    // Entries: a special (-3), an ordinary (20), a special (0). Round 1: -3
    // joins, 20 and 0 miss (0.75); round 2: -3 misses, 20 and 0 join. A
    // third round would take the last three draws.
    rands = {0, 0, 32767, 0, 0, 1, 0, 24576, 24576, 24576, 0, 0, 0, 0, 0};
    step(14);
    EXPECT_EQ(f.u32(kList + 0x10), static_cast<std::uint32_t>(-3));
    EXPECT_EQ(f.u32(kList + 20 + 0x10), 20u);
    EXPECT_EQ(f.u32(kList + 40 + 0x10), 0u);
    EXPECT_EQ(static_cast<std::int16_t>(f.u16(kData + 0x70)), 17);
    EXPECT_EQ(next_rand, 12u);
}

// A count word of -1 divides as the x86's IDIV does: any draw gives index 0,
// but a draw of -2^31 overflows the quotient and faults, before the entry
// is written; -2^31 by a count of 2 is index 0.
TEST_F(EventKinds814Test, Kind14DrawOverACountOfMinusOne) {
    struct Case {
        std::uint32_t count, draw;
        bool fault;
    };
    for (const Case c : {Case{0xFFFFFFFF, 7, false}, Case{0xFFFFFFFF, 0x80000000, true}, Case{2, 0x80000000, false}}) {
        SCOPED_TRACE(::testing::Message() << "count " << c.count << ", draw " << c.draw);
        scene(14, 14, 1);
        speed_record = kRecord;
        f.write(kList, std::vector<std::uint8_t>(20 * 2, 0));
        f.memory.put16(kList + 20 + 8, 0xFFFF);
        f.put32(kList + 0x10, 0xEEEEEEEE);
        f.put32(kData + 0x5C, kList);
        f.put8(kData + 0x74, 1);
        f.memory.put16(kData + 0x64, 0xFFFF);
        f.put32(0x6B483C + 4, c.count);
        f.put32(0x6B4848 + 40, 10);
        f.put32(0x6B4848 + 44, 20);
        rands = {32767, c.draw};
        next_rand = 0;
        if (c.fault) {
            try {
                f.run(evk::kind(14).step, evk::kObject, {});
                ADD_FAILURE() << "no fault";
            } catch (const std::runtime_error& e) {
                EXPECT_NE(std::string(e.what()).find("#DE"), std::string::npos) << e.what();
            }
            EXPECT_EQ(f.u32(kList + 0x10), 0xEEEEEEEEu);
        } else {
            step(14);
            EXPECT_EQ(f.u32(kList + 0x10), 10u);
        }
    }
}

// A level whose number list is empty: the draw's modulo by 0 is the x86's
// divide fault, as the game's IDIV raises it, before any entry's number is written.
TEST_F(EventKinds814Test, Kind14StartOverAnEmptyNumberListIsADivideFault) {
    kind14_start();
    f.put32(0x6B483C + 4, 0);
    rands = {32767, 1, 32767, 2, 32767, 3, 0, 0, 0};
    for (std::uint32_t b = 0x0D; b < 0x10; ++b) f.put8(kList + b, 0xA5);  // after the first entry's state byte
    const auto diff = test_support::GuestDiff::writable(f.memory);
    try {
        f.run(evk::kind(14).step, evk::kObject, {});
        ADD_FAILURE() << "no fault";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("#DE"), std::string::npos) << e.what();
    }
    // The entry count and the first entry's state byte, written before its
    // number is drawn: its number and the other entries untouched.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kObject + 0x0C, 3).u8(kList + 0x0C, 3)));
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
