// The traffic course with cars to drive: the player's and the 23 traffic car
// works at their own addresses, the event works naming them, a section and a
// speed record, the driving constants (chosen values) and the race queries
// the driving routines make, answered from the fixture's words.
#pragma once

#include <cstdint>

#include "support/traffic_course.h"

namespace velora::test_support {

// Adds the driving state on top of LaneCourse, whose constructor has already mapped the lane
// tables and the 0x599000, 0x5A2000, 0x5B3000 and 0x628000 blocks that many constants below fall
// in. The query answers hold `this`, so a copied or moved course would still answer from the first
// one.
struct DriveCourse : LaneCourse {
    static constexpr u32 kPlayer = 0x7804B0, kFirst = 0x7815A0, kWork = 4336;
    static constexpr u32 kSection = 0x84CAB4, kSpeed = 0x84C6F8, kStop = 0x84C800;
    static constexpr float kW = 2.0f;

    // The queries read these when the call is made, so a test can change one between two calls.
    u32 mode = 0, race_state = 0, split = 0, session = 0, countdown = 0, query = 0;

    // The player's work ends exactly where car 0's begins (0x7804B0 + 4336 = 0x7815A0), so the 24
    // works lie end to end. `i` runs from 0 to 22 and is not checked.
    static u32 car(u32 i) { return kFirst + kWork * i; }

    DriveCourse() {
        block(0x780000, 0x20000);  // variant word, car works, event works and states
        block(0x7F9000, 0x1000);
        block(0x84C000, 0x1000);
        block(0x5AF000, 0x2000);
        block(0x5C4000, 0x1000);
        block(0x64D000, 0x1000);
        // Car k takes slot 8 + k, the player slot 8. The slot number goes into the work's first
        // word, which table() later uses as its index.
        for (u32 k = 0; k < 24; ++k) {
            const u32 work = k == 0 ? kPlayer : car(k - 1);
            memory.put32(0x799D18 + 60 * k, work);
            memory.put32(work, 8 + k);
            memory.put8(0x79FB50 + k, 2);
            // Car 3, for example, starts in lane 2 at x 4, z 30, course index 50.
            place(work, 2, 2 * kW, 10.0f * static_cast<float>(k), 10.0f);
        }
        memory.put8(kPlayer + 4, 1);
        memory.put32(0x64DF64, 0x64D100);
        memory.putf(0x64D100 + 24, 1.0f);
        for (u32 t = 0; t < 7; ++t) memory.put16(0x5B3DE4 + 2 * t, 1);

        const struct {
            u32 at;
            float v;
        } constants[] = {
            {0x6280C0, kW},        {0x628088, 0.5f},     {0x5B43A8, -2.0f},   {0x5B43CC, 2.0f},
            {0x6282D4, 0.5f},      {0x6281E8, 0.75f},    {0x62813C, 100.0f},  {0x628254, 9.58738e-5f},
            {0x628100, 0.5f},      {0x6282CC, 50.0f},    {0x6280B0, 1.5f},    {0x628128, 0.125f},
            {0x5B43A4, 0.5f},      {0x5B43B4, 1.25f},    {0x62821C, 0.75f},   {0x5B40DC, 1.0f},
            {0x6281DC, 1.0f},      {0x6281E4, 0.25f},    {0x6281C0, 0.5f},    {0x5C403C, 1.5f},
            {0x5B43B0, 0.875f},    {0x5B43AC, 10.0f},    {0x5B43C4, 100.0f},  {0x5B43C0, 1.0f},
            {0x5B43BC, 64.0f},     {0x5B43B8, 0.375f},   {0x628208, 0.625f},  {0x6282C0, 10430.378f},
            {0x628064, 0.5f},      {0x6282A4, 1.0f},     {0x5B43D0, 20.0f},   {0x5B0068, 0.0625f},
            {0x5B43DC, -0.75f},    {0x5B4400, 1.0f},     {0x5B43FC, 100.0f},  {0x5B43F8, 10.0f},
            {0x5B43F4, -50.0f},    {0x5A29F0, 50.0f},    {0x5AFD30, 8.0f},    {0x628258, 0.01f},
            {0x5B43F0, 1.0f},      {0x5B43E4, 0.159155f}, {0x5A29DC, 6.283185f}, {0x6281EC, 1.5f},
            {0x628108, 0.25f},     {0x5B43E0, 0.5f},     {0x6280F8, 0.25f},   {0x5B43D8, 0.5f},
            {0x5B43D4, -10.0f},    {0x6281B8, 0.75f},    {0x6280EC, 0.125f},  {0x5B4480, 0.5f},
            {0x5A29E8, 0.75f},     {0x5B436C, 4.0f},     {0x599434, 0.125f},  {0x5B4484, 0.25f},
            {0x6282A0, 0.5f},      {0x5B4398, 3.0f},     {0x628194, 0.25f},   {0x5B005C, 1.5f},
            {0x5B4394, 1.0f},      {0x5B43C8, 0.5f},     {0x628248, 3.0f},    {0x6282BC, 0.5f},
        };
        // None of these addresses is one LaneCourse writes, so its lane constants stand. Two pairs
        // multiply to 1 and should change together: 9.58738e-5 with 10430.378, and 0.159155 with
        // 6.283185.
        for (const auto& c : constants) memory.putf(c.at, c.v);

        answers[0x45C440] = [this](const platform::PcRaceCall&) { return mode; };
        answers[0x456D60] = [this](const platform::PcRaceCall&) { return race_state; };
        // The same field gives level_of its answer for keys from 15 up, so changing `stage` moves
        // both.
        answers[0x44DC50] = [this](const platform::PcRaceCall&) { return stage; };
        answers[0x44F0F0] = [this](const platform::PcRaceCall&) { return split; };
        answers[0x55A930] = [this](const platform::PcRaceCall&) { return session; };
        answers[0x44FDF0] = [this](const platform::PcRaceCall&) { return countdown; };
        answers[0x45AFF0] = [](const platform::PcRaceCall&) { return kStop; };
        answers[0x45B810] = [this](const platform::PcRaceCall&) { return query; };
    }

    // A car on the main road in `lane` at lateral `left`, at z along the
    // road (course index 20 + z), 12 units of road to its right.
    void place(u32 work, std::int8_t lane, float left, float z, float speed) {
        // From work + 92 the layout is the one position() writes, but byte 103 keeps its old
        // value.
        memory.put32(work + 92, 0);
        memory.put32(work + 96, 1);
        // The cast drops the fraction: z 10.9 gives index 30.
        memory.put16(work + 100, static_cast<std::uint16_t>(20 + static_cast<int>(z)));
        memory.put8(work + 102, static_cast<std::uint8_t>(lane));
        // Copied now: a later change of `piece` reaches a car only when it is placed again.
        memory.put32(work + 104, piece);
        memory.putf(work + 616, left);
        memory.putf(work + 612, left - 12.0f);
        putv(work + 20, left, 0.0f, z);
        memory.putf(work + 452, speed);
    }
    // The distance table entry of row `row`, column `col` (car works).
    void table(u32 row, u32 col, float v) {
        // Row and column are the works' slot numbers: player to car 0 is 8 * 24 + 9 = entry 201,
        // at 0x802E14. Only this direction is written. The name hides LaneCourse::table, which
        // needs its qualifier here.
        memory.putf(0x802AF0 + 4 * (memory.u32(row) * 24 + memory.u32(col)), v);
    }
    // Links each work to the next through the word at `offset` and ends the last with 0. One work
    // just gets the 0, an empty list writes nothing, and 0 cannot be a member since it means no
    // predecessor.
    void chain(u32 offset, std::initializer_list<u32> works) {
        u32 prev = 0;
        for (u32 w : works) {
            if (prev != 0) memory.put32(prev + offset, w);
            prev = w;
        }
        if (prev != 0) memory.put32(prev + offset, 0);
    }
    // Replaces the whole byte, so a second call does not add to the first.
    void close_lanes(std::uint8_t mask) { memory.put8(kSection + 11, mask); }
    void speed_word(u32 offset, std::int16_t v) { memory.put16(kSpeed + offset, static_cast<std::uint16_t>(v)); }
};

}  // namespace velora::test_support
