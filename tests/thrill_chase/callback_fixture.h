// The course objects' callbacks over a bare guest map: the object works of
// the set-up scene, cars in their event slots, a straight road of strips,
// a light record, the screen matrix and the game's constants; every game
// routine the callbacks call answers from the test's own table and leaves a
// line in the log.
#pragma once

#include <bit>
#include <cstdint>
#include <deque>
#include <sstream>
#include <string>

#include "object_fixture.h"
#include "render/pc_vehicle_draw.h"
#include "thrill_chase/rigid_body.h"
#include "vehicle/vehicle_body_setup.h"

namespace velora::test_support {

// The constructor maps the guest blocks, fills the constants and the type rows, then registers the
// answers; a test places cars with car, readies a work with zero_work, starts a callback with run
// and reads what it called with take_log. The answers capture this, so the object has to stay
// where it was constructed: from another place they would still read and write the first one's
// fields.
struct ObjectWorld : ObjectScene {
    static constexpr u32 kCars = 0x22000000, kCarBytes = 0x1100, kLight = 0x23000000;
    static constexpr u32 kSections = 0x21500000;  // section of each ground segment
    std::ostringstream log;
    std::map<u32, u32> control;  // event -> control routine set through 0x440B90
    float blend = 0.5f;
    // The answers read these fields when they are called, not when they are registered, so a test
    // may change them between runs. In ground_word, 0xFFFFFFFF means that the ground query leaves
    // its last output unwritten; in segment it is an ordinary value and is written as it stands.
    u32 seed = 1, stage = 5, window = 0xFFFFFFFF, ground_word = 0xFFFFFFFF, segment = 0xFFFFFFFF;
    std::deque<u32> randoms;  // drawn first; the generator after
    float road_width = 24.0f;
    std::vector<platform::PcVehicleDrawCall> draws;

    ObjectWorld() {
        // Room for 32 car records, so car takes slots 0 to 31.
        f.block(kCars, kCarBytes * 32);
        f.block(0x681800, 0x600);
        f.block(0x5C1C00, 0x200);
        f.block(0x5B0200, 0x100);
        f.block(0x716000, 0x400);
        f.block(0x5E0A00, 0x100);
        f.block(0x780258, 0x20);
        f.block(0x680AD4, 8);
        f.block(0x95D920, 64);
        f.block(0x7D3180, 16);
        f.block(0x5A9100, 0x100);
        f.block(0x5B4400, 0x100);
        f.block(kLight, 0x100);
        f.block(kSections, 0x100);
        f.memory.put32(0x780228, kSections);
        identity(0x95D920, 0, 0, 0);
        identity(0x7D2DA0, 0, 0, 0);
        identity(0x7D3190, 0, 0, 0);
        f.memory.putf(0x7D3184, 1.0f);
        f.memory.put32(0x78026C, 16);
        f.memory.put32(0x79F574, kViewRecord);
        identity(kViewRecord + 0x140, 0, 0, 0);
        f.memory.putf(kViewRecord + 0xB0, 1.0f);
        f.memory.putf(kViewRecord + 0xB4, 1.0f);
        f.putv(kViewRecord + 0xF8, 0.0f, 10.0f, 0.0f);
        const std::pair<u32, float> constants[] = {
            // Rigid body.
            {0x7162C4, 0.5f}, {0x5E0AB8, 0.001f}, {0x628118, 1.0f}, {0x5A29E0, 1e-4f}, {0x599430, 0.0f},
            {0x6281C0, 0.25f},
            // Cars and touches.
            {0x5C1C68, 100.0f}, {0x628064, 0.5f}, {0x6280C4, -1.0f}, {0x6282A4, 2.0f}, {0x6282D4, 3.0f},
            {0x6281F0, 0.01f}, {0x628088, 0.25f}, {0x599438, 0.01f},
            // Families.
            {0x5C3FCC, 0.125f}, {0x5B43B4, 0.75f}, {0x62813C, 0.25f}, {0x5C403C, 0.5f}, {0x5C4040, 4.0f},
            {0x5C4010, 1.0f}, {0x5C1D40, 6.0f}, {0x6282D8, 2.0f}, {0x6280B0, 1.5f}, {0x628110, 5.0f},
            {0x5C4020, -0.5f}, {0x5C404C, 8.0f}, {0x62812C, 0.25f}, {0x5A29DC, 1.0f}, {0x628134, 2.0f},
            {0x5B4434, 4.0f}, {0x5A91BC, 0.375f}, {0x628304, 0.75f}, {0x6282A0, 0.5f}, {0x5C4048, 1.0f},
            {0x681D24, 0.5f}, {0x62827C, 0.001f}, {0x6281B8, 0.5f}, {0x5B43C0, 1.25f}};
        for (const auto& [at, v] : constants) f.memory.putf(at, v);
        f.memory.putf(0x5C4014, 0.0f);
        f.memory.putf(0x5C4018, 3.0f);
        f.memory.putf(0x5C401C, 0.0f);
        // The ball's body parameters: mass 2, inertia 1, restitution and friction.
        const float ball[6] = {2.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.5f};
        for (u32 i = 0; i < 6; ++i) f.memory.putf(0x5C3F94 + 4 * i, ball[i]);
        // Every type: half size 0.5, push factor 1, gravity factor -1.
        for (u32 type = 0; type < 64; ++type) {
            // 64 rows of 20 bytes end at 0x681CC0, below the constant at 0x681D24 set above, so
            // the order of the two loops does not matter.
            const u32 row = 0x6817C0 + 20 * type;
            f.putv(row, 0.5f, 0.5f, 0.5f);
            f.memory.putf(row + 12, 1.0f);
            f.memory.putf(row + 16, -1.0f);
        }

        // Hands out the next kWorkBytes whatever the arguments ask for, and keeps the first two
        // arguments in allocations for the test to check. The new work is entered in the slot that
        // event names, so event has to be right before a callback allocates.
        f.answers[0x440A60] = [this](const platform::PcRaceCall& c) {
            allocations.emplace_back(c.args[0], c.args[1]);
            const u32 w = next_work;
            next_work += kWorkBytes;
            f.memory.put32(0x799B38 + 60 * event, w);
            return w;
        };
        // Files the routine under the current event; a later call for the same event replaces it,
        // while the log keeps both.
        note(0x440B90, "control", [this](const platform::PcRaceCall& c) { control[event] = c.args[0]; });
        note(0x440BD0, "scene");
        note(0x4401D0, "close");
        note(0x440B20, "free");
        note(0x424940, "sound");
        note(0x428AC0, "arrow");
        note(0x429530, "sprite");
        note(0x410740, "lights reset");
        note(0x4107A0, "light");
        for (u32 leaf : {0x4044A0u, 0x4044E0u, 0x4044C0u, 0x405360u, 0x4056D0u}) note(leaf, "draw");
        // Answers through the two pointers it is passed. It is registered without note, so a call
        // leaves no line in the log.
        f.answers[0x429780] = [this](const platform::PcRaceCall& c) {
            f.memory.put32(c.args[1], 10);
            f.memory.put32(c.args[2], 20);
            return 0u;
        };
        // An answer is a 32-bit word, so the float is handed over as its bits; a plain conversion
        // would turn 0.5 into 0.
        f.answers[0x4493E0] = [this](const platform::PcRaceCall&) { return std::bit_cast<u32>(blend); };
        f.answer(0x4082B0, kLight);
        f.answers[0x44DC50] = [this](const platform::PcRaceCall&) { return stage; };
        f.answers[0x44DDC0] = [this](const platform::PcRaceCall&) { return window; };
        f.answer(0x44BDD0, 0);
        f.answer(0x417F70, 7);
        f.answer(0x55A930, 0);
        f.answer(0x45C440, 3);
        f.answers[0x580F33] = [this](const platform::PcRaceCall& c) {
            seed = c.args[0];
            return 0u;
        };
        f.answers[0x580F40] = [this](const platform::PcRaceCall&) {
            // Queued values come out unmasked and leave seed alone, so the generator later carries
            // on from where it stood.
            if (!randoms.empty()) {
                const u32 r = randoms.front();
                randoms.pop_front();
                return r;
            }
            // The product wraps modulo 2^32, which the sequence relies on. From seed 1 the new
            // seed is 2745024, and its upper half gives 41.
            seed = seed * 214013u + 2531011u;
            return (seed >> 16) & 0x7FFFu;
        };
        // Writes only the height, at offset 4 of the point, and leaves the words on either side of
        // it. The last two outputs are optional: a null pointer skips them.
        f.answers[0x43EB60] = [this](const platform::PcRaceCall& c) {
            f.memory.putf(c.args[1] + 4, ground);
            if (c.args[2] != 0) f.memory.put32(c.args[2], segment);
            if (c.args[3] != 0 && ground_word != 0xFFFFFFFF) f.memory.put32(c.args[3], ground_word);
            return 0u;
        };
        // The ground triangle under a segment: flat at the ground height.
        f.answers[0x43D1D0] = [this](const platform::PcRaceCall& c) {
            f.putv(c.args[2], 0, ground, 0);
            f.putv(c.args[3], 1, ground, 0);
            f.putv(c.args[4], 1, ground, 1);
            return 0u;
        };
        // A straight road along -z, `road_width` wide and centred on x = 0,
        // ten units a section.
        f.answers[0x43E570] = [this](const platform::PcRaceCall& c) {
            const float n = static_cast<float>(f.memory.u16(c.args[1] + 8));
            const float h = road_width / 2;
            f.putv(c.args[0] + 0x24, -h, 0, -10 * n);
            f.putv(c.args[0] + 0x30, h, 0, -10 * n);
            f.putv(c.args[0] + 0x3C, -h, 0, -10 * (n + 1));
            f.putv(c.args[0] + 0x48, h, 0, -10 * (n + 1));
            f.memory.putf(c.args[0] + 0x54, road_width);
            return 0u;
        };
    }

    template <class Extra>
    void note(u32 x86, const char* what, Extra extra) {
        // The line is written before extra runs, with the address and arguments in hexadecimal: a
        // "sound" call with 5 and 31 logs "sound 424940 5 1f". The answer is 0 whatever extra
        // does.
        f.answers[x86] = [this, x86, what, extra](const platform::PcRaceCall& c) {
            log << what << " " << std::hex << x86;
            for (u32 i = 0; i < c.count; ++i) log << " " << c.args[i];
            log << std::dec << "\n";
            extra(c);
            return 0u;
        };
    }
    void note(u32 x86, const char* what) {
        note(x86, what, [](const platform::PcRaceCall&) {});
    }

    // A car in `slot` at (x, y, z): a 4 x 8 box, unturned, racing, player
    // controlled.
    u32 car(u32 slot, float x, float y, float z) {
        // The slot's entry is the same word the allocation answer writes, so a car and an
        // allocated work cannot share a slot. The current event is left unchanged.
        const u32 c = kCars + kCarBytes * slot;
        f.memory.put32(0x799B38 + 60 * slot, c);
        f.memory.put8(0x79FB48 + slot, 2);
        f.memory.put32(c + 4, 1);
        identity(c + 0x70, 0, 0, 0);
        put_car(c, x, y, z);
        f.memory.putf(c + 0x338, 2.0f);
        f.memory.putf(c + 0x344, -2.0f);
        f.memory.putf(c + 0x340, 4.0f);
        f.memory.putf(c + 0x34C, -4.0f);
        return c;
    }
    // The record holds the position three times; writing them together keeps a callback from
    // seeing the car in two places. The matrix at 0x70 is not touched.
    void put_car(u32 c, float x, float y, float z) {
        f.putv(c + 0x14, x, y, z);
        f.putv(c + 0xD28, x, y, z);
        f.putv(c + 0x16C, x, y, z);
    }
    // A zeroed work for `slot`, the event being run.
    u32 zero_work(u32 slot) {
        const u32 w = work_of(slot);
        for (u32 i = 0; i < kWorkBytes; i += 4) f.memory.put32(w + i, 0);
        // Makes the slot current, so that allocations and control routines of the next run are
        // filed under it; run itself does not set event.
        event = slot;
        f.memory.put8(0x79FB48 + slot, 2);
        return w;
    }
    u32 run(u32 x86, u32 work) { return f.t.object_callback(x86, work); }
    std::string take_log() {
        std::string s = log.str();
        // Emptying the buffer makes each call return only the lines logged since the one before.
        log.str("");
        return s;
    }
};

}  // namespace velora::test_support
