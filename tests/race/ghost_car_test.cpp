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

namespace {

using namespace velora::platform;
using velora::driving::PcEventSlot;
using velora::driving::PcRoutineDescriptor;
using velora::test_support::GhostGuest;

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
    PcEventSlot other_display = slot(ghost);
    other_display.display = 0x4ADAC0;
    // Each of the five words alone differing from record 88, by one bit
    // above the low half.
    auto differing = [&](std::uint32_t PcEventSlot::*word) {
        PcEventSlot s = slot(ghost);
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
    std::memset(car.data(), 0x11, car.size());
    car[17] = 3;
    g.memory.put32(kCar + 3164, 0xFFFFFFFF);
    g.memory.putf(kCar + 20, 1.5f);
    g.memory.putf(kCar + 24, -2.0f);
    g.memory.putf(kCar + 28, 7.25f);
    car_reset_46f350(g.memory, kCar);
    for (std::uint32_t at : {4u, 8u, 12u}) EXPECT_EQ(g.memory.u32(kCar + at), 0u) << at;
    EXPECT_EQ(car[3362], 0);
    EXPECT_EQ(car[3363], 0);
    EXPECT_EQ(g.memory.u32(kCar + 3164), 0xFF3FFFFFu);
    EXPECT_EQ(g.memory.f32(kCar + 2804), 1.5f);
    EXPECT_EQ(g.memory.f32(kCar + 2808), -2.0f);
    EXPECT_EQ(g.memory.f32(kCar + 2812), 7.25f);
    EXPECT_EQ(car[16], 0x11);  // the model's neighbour is not a reset field
}

TEST(GhostCars, CarResetRefusesANegativeModelAndWritesNothing) {
    GhostGuest g;
    std::vector<std::uint8_t>& car = g.add(kCar, 4336);
    car[17] = 0x80;
    car[4] = 9;
    try {
        car_reset_46f350(g.memory, kCar);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "46F350: negative 4866C0 model");
    }
    EXPECT_EQ(car[4], 9);
}

TEST(GhostCars, DestroyMarksTheCarWork) {
    GhostGuest g;
    g.add(kCar, 4336);
    ghost_car_destroy_470560(g.memory, kCar);
    EXPECT_EQ(g.memory.i32(kCar + 4304), -1);
    EXPECT_THROW(ghost_car_destroy_470560(g.memory, kCar + 0x100), PcRaceUnmapped);
}

// A records work, event slots 9 and 10 with their flags, car works and a
// recorded-car record.
struct BindGuest : GhostGuest {
    NativeGhostRuntime runtime;
    static constexpr std::uint32_t kRecord = 0x83DB70;
    static constexpr std::uint32_t kWork = 0x900000;
    BindGuest() {
        runtime.map(memory);
        add(0x799B30, 410 * 60);
        add(0x79FB48, 410);
        add(kWork, 4336);
        add(kRecord, kCarRecordSize);
        memory.put32(0x799B30 + 60 * 9 + 8, kWork);
        memory.put32(kRecord, kRecordMagic);
        memory.put8(kRecord + 0x28, 12);
        memory.put8(kRecord + 0x31, 4);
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
        g.memory.put32(s + 136, 0x99);
        g.memory.put32(s + 148, 0x99);
        records_bind_47f260(g.memory, 9, 1, 0, BindGuest::kRecord);
        EXPECT_EQ(g.memory.u32(s + 144), 9u);
        EXPECT_EQ(g.memory.u32(s + 132), BindGuest::kRecord);
        EXPECT_EQ(g.memory.u32(s + 136), 0u);
        EXPECT_EQ(g.memory.u32(s + 148), 0u);
        EXPECT_EQ(g.memory.u32(BindGuest::kWork + 3164), row.car_set ? 0x00D00001u : 0x00F00001u);
        EXPECT_EQ(g.memory.u8(BindGuest::kWork + 17), row.car_set ? 12 : 0);
        EXPECT_EQ(g.memory.u8(BindGuest::kWork + 18), row.car_set ? 4 : 0);
    }
}

TEST(GhostCars, BindOfANonQhotRecordUnbindsAndASlotPastTheWorkRaises) {
    BindGuest g;
    g.memory.put8(0x79FB48 + 9, 0x02);
    records_bind_47f260(g.memory, 9, 2, 0, BindGuest::kRecord);
    EXPECT_EQ(g.memory.u32(0x80FB54 + 164 * 2 + 132), BindGuest::kRecord);
    g.memory.put32(BindGuest::kRecord, 0x544F4850);  // "PHOT"
    records_bind_47f260(g.memory, 9, 2, 0, BindGuest::kRecord);
    EXPECT_EQ(g.memory.u32(0x80FB54 + 164 * 2 + 132), 0u);
    g.memory.put32(BindGuest::kRecord, kRecordMagic);
    EXPECT_THROW(records_bind_47f260(g.memory, 9, 14, 0, BindGuest::kRecord), PcRaceUnmapped);
}

TEST(GhostCars, PlayAnswersOneAndAnUnboundCarKeepsItsPose) {
    BindGuest g;
    g.memory.putf(BindGuest::kWork + 0x14, 3.0f);
    g.memory.put16(BindGuest::kWork + 0x2C, 0x4000);
    EXPECT_EQ(records_play_480220(g.memory, BindGuest::kWork, 0, 17), 1u);
    EXPECT_EQ(g.memory.f32(BindGuest::kWork + 0x14), 3.0f);
    EXPECT_EQ(g.memory.f32(BindGuest::kWork + 0x16C), 3.0f);
    EXPECT_EQ(g.memory.u16(BindGuest::kWork + 0x2C), 0x4000);
    EXPECT_EQ(g.memory.u16(BindGuest::kWork + 0x17C), 0x4000);
    // A bound record: the sample playback is not carried, the answer stays 1.
    g.memory.put32(0x80FB48 + 0x90, BindGuest::kRecord);
    EXPECT_EQ(records_play_480220(g.memory, BindGuest::kWork, 0, 18), 1u);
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
        SCOPED_TRACE(row.level * 10 + row.kind);
        GhostGuest g;
        std::vector<std::uint8_t>& record = g.add(0x83DB70, kCarRecordSize);
        std::memset(record.data(), 0x6C, record.size());
        try {
            records_load_480bc0(g.memory, 0x83DB70, 4, row.level, row.kind, 1);
            EXPECT_EQ(row.error, nullptr);
        } catch (const std::out_of_range& e) {
            ASSERT_NE(row.error, nullptr);
            EXPECT_STREQ(e.what(), row.error);
        }
        EXPECT_EQ(g.memory.u32(0x83DB70), 0u);  // no magic: no recorded car
        EXPECT_EQ(record[kCarRecordSize - 1], 0);
    }
}

TEST(GhostCars, LoadedGhostQueriesReadTheNhotTagAndTime) {
    GhostGuest g;
    NativeGhostRuntime runtime;
    runtime.map(g.memory);
    for (std::uint32_t slot : {0u, 2u}) {  // no loaded ghosts
        EXPECT_EQ(ghost_present_465f70(g.memory, slot), 0u);
        EXPECT_EQ(ghost_time_466190(g.memory, slot), 0xFFFFFFFFu);
    }
    constexpr std::uint32_t kLoaded = 0x70000000;
    g.add(kLoaded, 3 * kGhostRecordSize);
    g.memory.put32(0x7F9224, kLoaded);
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
        add(0x8423C0, 0x842800 - 0x8423C0);
        add(0x5A9254, 4);
        memory.putf(0x5A9254, 1.0f / 15.0f);
        for (std::uint32_t r = 0; r < 5; ++r) {
            const std::uint32_t row = 0x8423C0 + 72 * r;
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
        g.memory.putf(0x8423C0 + 36, -1.0f);
        name_entry_slide_4b0970(g.memory);
        EXPECT_EQ(g.memory.u32(0x8426F8), row.next_counter);
        EXPECT_EQ(g.memory.i32(0x8426FC), row.next_leaving);
        const float t = static_cast<float>(row.counter) * (1.0f / 15.0f);
        EXPECT_EQ(g.memory.f32(0x8423C0 + 36), row.placed ? 300.0f * t : -1.0f);
        if (row.placed) {
            const std::uint32_t row4 = 0x8423C0 + 72 * 4;
            EXPECT_EQ(g.memory.f32(row4 + 40), 104.0f + (160.0f - 104.0f) * t);
        }
    }
}

TEST(NameEntry, RecordStepReadsTheRunAndRanksNothingOutsideThePlainRace) {
    GhostGuest g;
    g.add(0x780258, 4);
    velora::driving::PcMatrixStack stack;
    std::vector<std::uint32_t> called;
    PcRaceContext race{g.memory, stack, [&](const PcRaceCall& c) {
                           called.push_back(c.address);
                           return 0u;
                       }};
    g.memory.put32(0x780258, 1);
    EXPECT_EQ(name_entry_record_4b1dd0(race), 0u);
    EXPECT_EQ(called, (std::vector<std::uint32_t>{0x4B99D0, 0x48B140, 0x451180, 0x48B180, 0x48B1A0, 0x450320}));
}

}  // namespace
