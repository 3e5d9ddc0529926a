// Ghost and recorded cars: slots, resets, binds, the recorded-car frame and
// load, the loaded-ghost queries and the record board's slide.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "bridge/pc_matrix_stack.h"
#include "bridge/translated_bridge.h"
#include "ghost_fixture.h"
#include "race/race_ghosts.h"
#include "runtime/event_control.h"
#include "runtime/service_hole.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora::platform;
using velora::driving::PcEventSlot;
using velora::driving::PcRoutineDescriptor;
using velora::test_support::GhostGuest;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;

// Guest address at which the car tests map their 4336-byte car work; the offsets they add to it
// are byte offsets into that block.
constexpr std::uint32_t kCar = 0x7804B0;

TEST(GhostCars, SlotIsAGhostCarsWhenAllFiveRoutinesMatchRecord87Or88) {
    const PcRoutineDescriptor recorded{0x4AD1F0, 0x4AD300, 0x4AD400, 0x4AD500, 0x4AD600};
    const PcRoutineDescriptor ghost{0x4ACFE0, 0x4AD000, 0x4AE5F0, 0x4AE600, 0x4AD100};
    auto slot = [](const PcRoutineDescriptor& r) {
        PcEventSlot s;
        s.init = r.init, s.control = r.control, s.display = r.display, s.shadow = r.shadow,
        s.destructor = r.destructor;
        return s;
    };
    // Differs from the ghost routines in the display address alone, by a whole different address
    // where the rows from differing change a single bit.
    PcEventSlot other_display = slot(ghost);
    other_display.display = 0x4ADAC0;
    // Each of the five words alone differing from record 88, by one bit
    // above the low half.
    auto differing = [&](std::uint32_t PcEventSlot::*word) {
        PcEventSlot s = slot(ghost);
        // Flips bit 16 only, so the init 0x4ACFE0 becomes 0x4BCFE0. A comparison of just the low
        // 16 bits would still call the two equal.
        s.*word ^= 0x10000u;
        return s;
    };
    struct Row {
        const char* name;
        PcEventSlot s;
        bool expected;
    };
    const Row rows[] = {
        {"recorded", slot(recorded), true},
        {"ghost", slot(ghost), true},
        {"one word differs", other_display, false},
        {"the init differs", differing(&PcEventSlot::init), false},
        {"the control differs", differing(&PcEventSlot::control), false},
        {"the display differs", differing(&PcEventSlot::display), false},
        {"the shadow differs", differing(&PcEventSlot::shadow), false},
        {"the destructor differs", differing(&PcEventSlot::destructor), false},
        {"empty slot", PcEventSlot{}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(native_ghost_car_slot(row.s, recorded, ghost), row.expected);
    }
    // A table the image left at zero marks no slot, not every empty one.
    EXPECT_FALSE(native_ghost_car_slot(PcEventSlot{}, PcRoutineDescriptor{}, PcRoutineDescriptor{}));
}

TEST(GhostCars, CarResetClearsItsFieldsAndCopiesThePosition) {
    GhostGuest g;
    std::vector<std::uint8_t>& car = g.add(kCar, 4336);
    // The non-zero fill makes the zeros that the reset stores visible as changes.
    std::memset(car.data(), 0x11, car.size());
    // Byte 17 is the car's model, read as a signed byte, so it needs a value below 0x80 for the
    // reset to go through.
    car[17] = 3;
    // With all bits set beforehand, the expected 0xFF3FFFFF shows that exactly bits 22 and 23 are
    // cleared and the other thirty are kept.
    g.memory.put32(kCar + 3164, 0xFFFFFFFF);
    g.memory.putf(kCar + 20, 1.5f);
    g.memory.putf(kCar + 24, -2.0f);
    g.memory.putf(kCar + 28, 7.25f);
    // Taken after the setup and just before the call, so that only the routine's own writes are
    // compared with the expected list. Setup moved below this line would count as writes of the
    // routine.
    const auto diff = GuestDiff::writable(g.memory);
    car_reset_46f350(g.memory, kCar);
    EXPECT_TRUE(diff.wrote(GuestWrites()
                               .u32(kCar + 4, 0)
                               .u32(kCar + 8, 0)
                               .u32(kCar + 12, 0)
                               .u8(kCar + 3362, 0)
                               .u8(kCar + 3363, 0)
                               .u32(kCar + 3164, 0xFF3FFFFFu)
                               .f32(kCar + 2804, 1.5f)
                               .f32(kCar + 2808, -2.0f)
                               .f32(kCar + 2812, 7.25f)));
}

TEST(GhostCars, CarResetRefusesANegativeModelAndWritesNothing) {
    GhostGuest g;
    std::vector<std::uint8_t>& car = g.add(kCar, 4336);
    std::memset(car.data(), 0x11, car.size());
    // As a signed byte 0x80 is -128, the lowest negative model.
    car[17] = 0x80;
    const auto diff = GuestDiff::writable(g.memory);
    try {
        car_reset_46f350(g.memory, kCar);
        // Reached only if the reset returns normally; without it a missing exception would pass
        // unnoticed as long as nothing was written.
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "46F350: negative 4866C0 model");
    }
    // The empty list means that the model is checked before the first field is changed, so a
    // refused reset leaves the car as it was.
    EXPECT_TRUE(diff.wrote(GuestWrites()));
}

TEST(GhostCars, DestroyMarksTheCarWork) {
    GhostGuest g;
    std::vector<std::uint8_t>& car = g.add(kCar, 4336);
    std::memset(car.data(), 0x11, car.size());
    const auto diff = GuestDiff::writable(g.memory);
    ghost_car_destroy_470560(g.memory, kCar);
    EXPECT_TRUE(diff.wrote(GuestWrites().u32(kCar + 4304, 0xFFFFFFFFu)));
    // The mark goes to offset 4304 from the address passed in. From kCar + 0x100 that is 4560
    // bytes past kCar, beyond the 4336 mapped, so the write has to raise.
    EXPECT_THROW(ghost_car_destroy_470560(g.memory, kCar + 0x100), PcRaceUnmapped);
}

// A records work, event slots 9 and 10 with their flags, car works and a
// recorded-car record.
struct BindGuest : GhostGuest {
    // Supplies the guest ranges that the ghost routines use beyond the blocks added below, and
    // lives as long as the fixture.
    NativeGhostRuntime runtime;
    static constexpr std::uint32_t kRecord = 0x83DB70;
    static constexpr std::uint32_t kWork = 0x900000;
    BindGuest() {
        runtime.map(memory);
        // Room for 410 event slots of 60 bytes each, matched by one flag byte per slot in the
        // block after it.
        add(0x799B30, 410 * 60);
        add(0x79FB48, 410);
        add(kWork, 4336);
        add(kRecord, kCarRecordSize);
        // The word at offset 8 of an event slot points to its car work. For slot 9 it sits at
        // 0x799B30 + 540 + 8, and a bind follows it to find the car.
        memory.put32(0x799B30 + 60 * 9 + 8, kWork);
        memory.put32(kRecord, kRecordMagic);
        // The two model bytes of the record. A bind copies 0x28 to byte 17 of the car and 0x31 to
        // byte 18; their values differ so that a swap would show.
        memory.put8(kRecord + 0x28, 12);
        memory.put8(kRecord + 0x31, 4);
        // Bits 20 to 23 and bit 0 are set, so a bind has to clear one of its two slot bits and
        // leave the neighbours alone.
        memory.put32(kWork + 3164, 0x00F00001);
    }
};

TEST(GhostCars, BindFillsTheSlotAndSetsTheCarOnlyWhenItsEventIsOpenOrRunning) {
    struct Row {
        const char* name;
        std::uint8_t flags;
        bool car_set;
    };
    const Row rows[] = {{"open pending", 0x01, true},
                        {"running", 0x02, true},
                        {"closing", 0x04, false},
                        {"idle", 0x00, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BindGuest g;
        g.memory.put8(0x79FB48 + 9, row.flags);
        const std::uint32_t s = 0x80FB54 + 164 * 1;
        // Non-zero beforehand, because the bind is expected to clear the words at 136 and 148 and
        // clearing a zero would not show.
        g.memory.put32(s + 136, 0x99);
        g.memory.put32(s + 148, 0x99);
        // The slot's other words and the car's model bytes hold a pattern, so
        // a write beside a field, or one too wide, shows.
        for (std::uint32_t at : {s + 140, s + 152}) g.memory.put32(at, 0xA5A5A5A5u);
        for (std::uint32_t at = 16; at < 20; ++at) g.memory.put8(BindGuest::kWork + at, 0xA5);
        const auto diff = GuestDiff::writable(g.memory);
        records_bind_47f260(g.memory, 9, 1, 0, BindGuest::kRecord);
        GuestWrites writes;
        // The slot's own words are written in all four rows; the event's flags decide only whether
        // the car is touched. That is why this part of the expectation has no condition.
        writes.u32(s + 144, 9).u32(s + 132, BindGuest::kRecord).u32(s + 136, 0).u32(s + 148, 0);
        // Slot 1 in bits 20 and 21 of the car's word, and the record's model bytes.
        if (row.car_set) writes.u32(BindGuest::kWork + 3164, 0x00D00001u).u8(BindGuest::kWork + 17, 12).u8(BindGuest::kWork + 18, 4);
        EXPECT_TRUE(diff.wrote(writes));
    }
}

TEST(GhostCars, BindOfANonQhotRecordUnbindsAndASlotPastTheWorkRaises) {
    BindGuest g;
    g.memory.put8(0x79FB48 + 9, 0x02);
    // A good bind comes first, so that the unbind has a record word to clear and a car it could
    // wrongly change.
    records_bind_47f260(g.memory, 9, 2, 0, BindGuest::kRecord);
    const std::uint32_t s = 0x80FB54 + 164 * 2;
    EXPECT_EQ(g.memory.u32(s + 132), BindGuest::kRecord);
    g.memory.put32(BindGuest::kRecord, 0x544F4850);  // "PHOT"
    const auto diff = GuestDiff::writable(g.memory);
    records_bind_47f260(g.memory, 9, 2, 0, BindGuest::kRecord);
    // Only the slot's record word: the car, its bound slot and its model stay.
    EXPECT_TRUE(diff.wrote(GuestWrites().u32(s + 132, 0)));
    // The tag is put back so that the next call gets past the magic check and fails because of
    // slot 14 itself.
    g.memory.put32(BindGuest::kRecord, kRecordMagic);
    EXPECT_THROW(records_bind_47f260(g.memory, 9, 14, 0, BindGuest::kRecord), PcRaceUnmapped);
}

TEST(GhostCars, PlayAnswersOneAndAnUnboundCarKeepsItsPose) {
    BindGuest g;
    g.memory.putf(BindGuest::kWork + 0x14, 3.0f);
    g.memory.putf(BindGuest::kWork + 0x18, -4.5f);
    g.memory.putf(BindGuest::kWork + 0x1C, 6.25f);
    g.memory.put16(BindGuest::kWork + 0x2C, 0x4000);
    g.memory.put16(BindGuest::kWork + 0x2E, 0x8123);
    g.memory.put16(BindGuest::kWork + 0x30, 0x7FFE);
    // The pose words after the kept ones hold a pattern: a copy one word too
    // long shows.
    g.memory.put32(BindGuest::kWork + 0x20, 0x5A5A5A5Au);
    g.memory.put16(BindGuest::kWork + 0x32, 0x5A5A);
    const auto diff = GuestDiff::writable(g.memory);
    // Slot 0 has no record bound yet. The car then keeps its current pose, and the call only
    // copies it to the previous-pose fields.
    EXPECT_EQ(records_play_480220(g.memory, BindGuest::kWork, 0, 17), 1u);
    // The previous pose: the position's three floats and the three angle words.
    EXPECT_TRUE(diff.wrote(GuestWrites()
                               .f32(BindGuest::kWork + 0x16C, 3.0f)
                               .f32(BindGuest::kWork + 0x170, -4.5f)
                               .f32(BindGuest::kWork + 0x174, 6.25f)
                               .u16(BindGuest::kWork + 0x17C, 0x4000)
                               .u16(BindGuest::kWork + 0x17E, 0x8123)
                               .u16(BindGuest::kWork + 0x180, 0x7FFE)));
    // A bound record: the sample playback is not carried, the answer stays 1.
    g.memory.put32(0x80FB48 + 0x90, BindGuest::kRecord);
    EXPECT_EQ(records_play_480220(g.memory, BindGuest::kWork, 0, 18), 1u);
    // Two plays but one count: only the play with a bound record reaches the sample playback.
    EXPECT_EQ(velora::driving::service_hole_count("records_play_480220", "recorded-car sample playback"), 1u);
}

TEST(GhostCars, RecordLoadClearsTheRecordAndChecksLevelAndKind) {
    struct Row {
        std::uint32_t level, kind;
        const char* error;
    };
    const Row rows[] = {
        {0, 0, nullptr},
        {0x102, 1, nullptr},  // only the low byte of the level counts
        {3, 0, "record level outside 64E87C (0..2)"},
        {2, 2, "record kind outside 64E888 (0..1)"},
    };
    for (const Row& row : rows) {
        // Level and kind are folded into one number for the trace, so level 3 with kind 0 prints
        // as 30 and level 2 with kind 2 as 22.
        SCOPED_TRACE(row.level * 10 + row.kind);
        GhostGuest g;
        std::vector<std::uint8_t>& record = g.add(0x83DB70, kCarRecordSize);
        std::memset(record.data(), 0x6C, record.size());
        g.add(0x83DB70 + kCarRecordSize, 4)[0] = 0x6C;  // the byte after the record stays
        const auto diff = GuestDiff::writable(g.memory);
        try {
            records_load_480bc0(g.memory, 0x83DB70, 4, row.level, row.kind, 1);
            // A row that names an error must not get this far, so returning normally fails it.
            EXPECT_EQ(row.error, nullptr);
        } catch (const std::out_of_range& e) {
            ASSERT_NE(row.error, nullptr);
            EXPECT_STREQ(e.what(), row.error);
        }
        // The whole record cleared, its magic with it: no recorded car.
        EXPECT_TRUE(diff.wrote(GuestWrites().bytes(0x83DB70, std::vector<std::uint8_t>(kCarRecordSize, 0))));
    }
}

TEST(GhostCars, LoadedGhostQueriesReadTheNhotTagAndTime) {
    GhostGuest g;
    NativeGhostRuntime runtime;
    runtime.map(g.memory);
    // The pointer at 0x7F9224 is still zero here. Both queries must take that as no ghosts, with
    // all ones as the time, and not follow it.
    for (std::uint32_t slot : {0u, 2u}) {  // no loaded ghosts
        EXPECT_EQ(ghost_present_465f70(g.memory, slot), 0u);
        EXPECT_EQ(ghost_time_466190(g.memory, slot), 0xFFFFFFFFu);
    }
    constexpr std::uint32_t kLoaded = 0x70000000;
    g.add(kLoaded, 3 * kGhostRecordSize);
    g.memory.put32(0x7F9224, kLoaded);
    // Only slot 1 gets the right tag. Slot 0 stays zeroed and slot 2 gets a different tag, so
    // presence depends on the tag and not on the block being there.
    g.memory.put32(kLoaded + kGhostRecordSize, kGhostMagic);
    g.memory.put32(kLoaded + kGhostRecordSize + 4, 93456);
    g.memory.put32(kLoaded + 2 * kGhostRecordSize, 0x544F484D);
    struct Row {
        std::uint32_t slot, present, time;
    };
    const Row rows[] = {{0, 0, 0xFFFFFFFF}, {1, 1, 93456}, {2, 0, 0xFFFFFFFF}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.slot);
        EXPECT_EQ(ghost_present_465f70(g.memory, row.slot), row.present);
        EXPECT_EQ(ghost_time_466190(g.memory, row.slot), row.time);
    }
    // Three records are mapped, so slot 3 begins just past the end; the slot number is not
    // clamped, and the read raises.
    EXPECT_THROW(ghost_present_465f70(g.memory, 3), PcRaceUnmapped);
}

TEST(GhostCars, RaceSelectionIsTheWordAt83DAF4) {
    GhostGuest g;
    g.add(0x83DAF0, 8);
    g.memory.put32(0x83DAF4, 0x1C);
    EXPECT_EQ(ghost_race_selection_49eed0(g.memory), 0x1Cu);
}

// The record board: ten rows of 72 bytes at 0x8423C0 and the globals after.
struct BoardGuest : GhostGuest {
    BoardGuest() {
        // The range runs past the ten rows, which end at 0x842690, to take in the slide's counter
        // at 0x8426F8 and leaving row at 0x8426FC.
        add(0x8423C0, 0x842800 - 0x8423C0);
        add(0x5A9254, 4);
        memory.putf(0x5A9254, 1.0f / 15.0f);
        for (std::uint32_t r = 0; r < 5; ++r) {
            const std::uint32_t row = 0x8423C0 + 72 * r;
            // Offsets 44 and 48 hold the start x and y, 52 and 56 the end. Start and end differ
            // per row in y, so places written to the wrong row show.
            memory.putf(row + 44, 0.0f);
            memory.putf(row + 48, 100.0f + r);
            memory.putf(row + 52, 300.0f);
            memory.putf(row + 56, 40.0f * r);
        }
    }
};

TEST(NameEntry, SlideCountsUpRestartsForALeavingPageAndStopsOutOfRange) {
    struct Row {
        std::uint32_t counter;
        std::int32_t leaving;
        std::uint32_t next_counter;
        std::int32_t next_leaving;
        bool placed;
    };
    const Row rows[] = {
        {0, -1, 1, -1, true},
        {7, 4, 8, 4, true},
        {15, 5, 1, -1, true},
        {15, -1, 15, -1, true},
        {16, 5, 0xFFFFFFFF, 5, false},
        {0xFFFFFFFF, -1, 0xFFFFFFFF, -1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.counter);
        BoardGuest g;
        g.memory.put32(0x8426F8, row.counter);
        g.memory.put32(0x8426FC, static_cast<std::uint32_t>(row.leaving));
        // The places the slide writes hold -1 first, so every one shows.
        for (std::uint32_t r = 0; r < 5; ++r)
            for (std::uint32_t k = 0; k < 2; ++k) g.memory.putf(0x8423C0 + 72 * r + 36 + 4 * k, -1.0f);
        const auto diff = GuestDiff::writable(g.memory);
        name_entry_slide_4b0970(g.memory);
        // The places come from the counter as it was before the step. Counter 7 gives 7/15, so row
        // 2 lands at x = 140 and y = 102 - 22 * 7/15, about 91.7.
        const float t = static_cast<float>(row.counter) * (1.0f / 15.0f);
        GuestWrites writes;
        // A word that keeps its value is no change to the diff, so it is listed only when the step
        // moves it, as in the row that rests at 15.
        if (row.next_counter != row.counter) writes.u32(0x8426F8, row.next_counter);
        if (row.next_leaving != row.leaving) writes.u32(0x8426FC, static_cast<std::uint32_t>(row.next_leaving));
        // Each of the five rows from the first (0): x and y from start to end.
        if (row.placed)
            for (std::uint32_t r = 0; r < 5; ++r) {
                const std::uint32_t at = 0x8423C0 + 72 * r;
                const float start_x = 0.0f, start_y = 100.0f + static_cast<float>(r);
                const float end_x = 300.0f, end_y = 40.0f * static_cast<float>(r);
                writes.f32(at + 36, start_x + (end_x - start_x) * t).f32(at + 40, start_y + (end_y - start_y) * t);
            }
        EXPECT_TRUE(diff.wrote(writes));
    }
}

TEST(NameEntry, RecordStepReadsTheRunAndRanksNothingOutsideThePlainRace) {
    GhostGuest g;
    g.add(0x780258, 4);
    velora::driving::PcMatrixStack stack;
    std::vector<std::uint32_t> called;
    // The callback stands in for the routines the step calls: it notes each address in order and
    // answers 0. It holds called by reference, so that vector must outlive race.
    PcRaceContext race{g.memory, stack, [&](const PcRaceCall& c) {
                           called.push_back(c.address);
                           return 0u;
                       }};
    g.memory.put32(0x780258, 1);
    EXPECT_EQ(name_entry_record_4b1dd0(race), 0u);
    // The vectors are compared whole, so a missing, extra or reordered call fails; a ranking call
    // after these six would show here.
    EXPECT_EQ(called, (std::vector<std::uint32_t>{0x4B99D0, 0x48B140, 0x451180, 0x48B180, 0x48B1A0, 0x450320}));
}

}  // namespace
