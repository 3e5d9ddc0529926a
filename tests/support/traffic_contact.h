// The traffic test course with the tables and constants the car-to-car
// contacts read (chosen values): collision boxes, the model reach radii, the
// hit thresholds, crash kinds, mass and restitution factors, the impact
// sound table; the game routines the contacts call are answered here and
// logged in order by the frame fixture.
#pragma once

#include <cstdint>

#include "support/traffic_drive.h"

namespace velora::test_support {

struct ContactCourse : DriveCourse {
    static constexpr u32 kPart = 0x338, kPartBytes = 0x1EC, kRecordA = 52, kRecordBytes = 212;
    static constexpr float kLeast = 0.01f, kCrashing = 5.0f, kHard = 8.0f;

    ContactCourse() {
        block(0x5E0000, 0x1000);  // crash priorities, impact sounds, the side-test constants
        block(0x6AC000, 0x1000);  // hit thresholds, restitution, crash kinds, masses, weights
        block(0x650000, 0x2000);  // model table
        block(0x619000, 0x1000);
        block(0x5DA000, 0x1000);
        block(0x5C6000, 0x1000);
        block(0x5A9000, 0x1000);
        block(0x6A6000, 0x2000);
        block(0x680000, 0x1000);  // the racing and further car counts
        const struct {
            u32 at;
            float v;
        } constants[] = {
            {0x5E0AB8, kLeast}, {0x5E0AC0, -1000.0f}, {0x5A29E0, kCrashing}, {0x5B440C, kHard},
            {0x5A923C, 1.0f},   {0x628148, 3.0f},     {0x5AFD28, 20.0f},     {0x628324, 0.0f},
            {0x619A34, 0.0f},   {0x5B43EC, 0.5f},     {0x6281F0, 0.5f},      {0x5C4044, 6.0f},
            {0x6280E4, 3.0f},   {0x6AC8E0, 1.0f},     {0x6AC8E4, 0.25f},     {0x6AC8E8, 0.5f},
            {0x6AC8A8, 0.1f},   {0x6AC8AC, 0.2f},     {0x6AC8B0, 0.3f},      {0x6AC8B4, 0.4f},
            {0x6AC8B8, 0.5f},   {0x6AC8BC, 0.6f},
        };
        for (const auto& c : constants) memory.putf(c.at, c.v);
        // Thresholds in counts of 0.5: medium 8 (4.0), heavy 20 (10.0); the
        // second column 4 and 12.
        memory.put32(0x6AC898, 8);
        memory.put32(0x6AC89C, 20);
        memory.put32(0x6AC8A0, 4);
        memory.put32(0x6AC8A4, 12);
        // Crash kinds: light, medium, heavy, side 18; column +4 for types 0..2.
        const u32 kinds[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        for (u32 i = 0; i < 4; ++i) {
            memory.put32(0x6AC8C0 + 8 * i, kinds[2 * i]);
            memory.put32(0x6AC8C4 + 8 * i, kinds[2 * i + 1]);
        }
        // Sounds: row r column c is 100 r + c.
        for (u32 r = 0; r < 4; ++r)
            for (u32 c = 0; c < 4; ++c) memory.put32(0x5E0A78 + 16 * r + 4 * c, 100 * r + 4 * c);
        for (u32 k = 0; k < 20; ++k) memory.put8(0x5E0990 + 12 * k, static_cast<std::uint8_t>(k));
        // Every model reaches 3 units.
        for (u32 model = 0; model < 64; ++model) memory.putf(0x650518 + 68 * model, 3.0f);

        for (u32 k = 0; k < 24; ++k) {
            const u32 w = k == 0 ? kPlayer : car(k - 1);
            memory.put32(w + 0xDA0, 410);
            memory.put8(w + 0x335, 1);
            box(w, 0, 1.0f, 2.0f);
            memory.putf(w + 0x300, 1.0f);
        }
        answers[0x43EB60] = [this](const platform::PcRaceCall& c) {
            ground.push_back(c.args[1]);
            if (c.args[4] != 0) memory.put32(c.args[4], ground_word);
            if (c.args[2] != 0) memory.put32(c.args[2], section_word);
            return ground_branch;
        };
        for (u32 x86 : {0x4A2650u, 0x424940u, 0x4A6EA0u, 0x46C780u, 0x4401D0u}) answer(x86, 0);
        answer(0x44FE40, 0);
    }

    u32 ground_word = 0, section_word = 0xFFFFFFFFu, ground_branch = 0;
    std::vector<u32> ground;

    static u32 part(u32 w, u32 p) { return w + kPart + kPartBytes * p; }
    static u32 record(u32 w, u32 p, u32 j) { return part(w, p) + kRecordA + kRecordBytes * j; }
    static u32 entry(u32 record_at, u32 k) { return record_at + 4 + 52 * k; }

    // A part's box: half width x, half length z around the part's origin.
    void box(u32 w, u32 p, float hx, float hz) {
        const u32 at = part(w, p);
        memory.putf(at + 0, hx);
        memory.putf(at + 8, hz);
        memory.putf(at + 12, -hx);
        memory.putf(at + 20, -hz);
    }
    // Positions of the previous and the current frame.
    void at(u32 w, float px, float pz, float cx, float cz) {
        putv(w + 0x16C, px, 0.0f, pz);
        putv(w + 0x14, cx, 0.0f, cz);
    }
    void velocity(u32 w, float x, float y, float z) { putv(w + 0x20, x, y, z); }
    // An entry of a contact record: flag and side id.
    void side(u32 record_at, u32 k, std::int32_t id, float fraction = 0.0f) {
        memory.put32(entry(record_at, k) + 4, id >= 0 ? 1 : 0);
        memory.put32(entry(record_at, k) + 8, static_cast<u32>(id));
        memory.putf(entry(record_at, k) + 12, fraction);
    }
    void clear_sides(u32 w) {
        for (u32 p = 0; p < 2; ++p)
            for (u32 j = 0; j < 2; ++j)
                for (u32 k = 0; k < 4; ++k) side(record(w, p, j), k, -1);
        for (u32 i = 0; i < 4; ++i) memory.put32(part(w, 0) + 476 + 4 * i, 0);
    }
    // The addresses called since the last mark, in order.
    std::vector<u32> since(std::size_t mark) const {
        std::vector<u32> out;
        for (std::size_t i = mark; i < calls.size(); ++i) out.push_back(calls[i].address);
        return out;
    }
};

}  // namespace velora::test_support
