// The robots world grown for the characters: the motion, voice and position
// tables writable at their guest addresses, the game and race words they
// read, a camera work and the rival entries.
#pragma once

#include <cstdint>
#include <vector>

#include "robots_fixture.h"

namespace velora::robots_test {

// Extends the base world with host buffers mapped at the guest addresses the character code uses.
// The constructor maps the buffers first and then writes the starting words through guest memory,
// since a word needs its range mapped before it can be put. Tests then set state with the small
// setters, script return values with answer, run the code, and read back the recorded calls with
// motions and args_of.
struct CharsWorld : RobotsWorld {
    static constexpr std::uint32_t kWork = 0x7A01E0;    // slot 0
    static constexpr std::uint32_t kMotion = 0x82F5F0;  // its motion work
    static constexpr std::uint32_t kCamera = 0x630000;

    // The buffers are mapped by raw pointer, so none may be resized after construction: a
    // reallocation would leave its guest range on freed storage.
    std::vector<std::uint8_t> tables = std::vector<std::uint8_t>(2736);  // 0x5C0B80
    std::vector<std::uint8_t> voices = std::vector<std::uint8_t>(1024);  // 0x6549C8
    std::vector<std::uint8_t> game = std::vector<std::uint8_t>(64);      // 0x780240
    std::vector<std::uint8_t> phase = std::vector<std::uint8_t>(512);    // 0x79FB00
    std::vector<std::uint8_t> rivals = std::vector<std::uint8_t>(26 * 60);
    std::vector<std::uint8_t> manager = std::vector<std::uint8_t>(512);  // 0x7D3800
    std::vector<std::uint8_t> results = std::vector<std::uint8_t>(64);   // 0x7DD100
    std::vector<std::uint8_t> lan = std::vector<std::uint8_t>(16);       // 0x7DF100
    std::vector<std::uint8_t> words2 = std::vector<std::uint8_t>(32);    // single words
    std::vector<std::uint8_t> constants = std::vector<std::uint8_t>(484);  // 0x6280C4
    std::vector<std::uint8_t> camera = std::vector<std::uint8_t>(512);
    std::vector<std::uint8_t> step = {0x80, 0x00, 0x80, 0x37};  // 1/65535
    std::vector<std::uint8_t> zero = std::vector<std::uint8_t>(4);

    CharsWorld() {
        memory.map(0x5C0B80, tables.data(), tables.size());
        memory.map(0x6549C8, voices.data(), voices.size());
        memory.map(0x780240, game.data(), game.size());
        memory.map(0x79FB00, phase.data(), phase.size());
        memory.map(0x79DD50, rivals.data(), rivals.size());
        memory.map(0x7D3800, manager.data(), manager.size());
        memory.map(0x7DD100, results.data(), results.size());
        memory.map(0x7DF100, lan.data(), lan.size());
        // Four unrelated guest words share one buffer, at byte offsets 0, 4, 8 and 12; the
        // remaining bytes are not mapped.
        memory.map(0x7C2400, words2.data(), 4);
        memory.map(0x79F574, words2.data() + 4, 4);
        memory.map(0x6A81E4, words2.data() + 8, 4);
        memory.map(0x84D970, words2.data() + 12, 4);
        memory.map(0x6280C4, constants.data(), constants.size());
        memory.map(kCamera, camera.data(), camera.size());
        memory.map_const(0x5B4320, step.data(), 4);
        memory.map_const(0x619A34, zero.data(), 4);
        // This word holds a guest address, not data: code that reads it follows it into the camera
        // buffer mapped above.
        memory.put32(0x79F574, kCamera);
        // This constructor does not map kWork itself, so it relies on the base class, whose
        // constructor has already run.
        memory.put32(kWork, 0);
    }

    // The word lies 24 bytes into the game buffer, 0x780258 - 0x780240.
    void mode(std::uint32_t m) { memory.put32(0x780258, m); }
    // The cast keeps the bit pattern, so a model of -1 is stored as 0xFF.
    void model(std::int8_t m) { memory.put8(kCar + 17, static_cast<std::uint8_t>(m)); }
    // Changes only the bit of value 4 in the flag word and keeps the others, so it can be switched
    // back and forth in the middle of a test.
    void ended(bool yes) {
        const std::uint32_t f = memory.u32(kMotion + 8);
        memory.put32(kMotion + 8, yes ? (f | 4u) : (f & ~4u));
    }
    // Replaces any earlier answer for the same address; the value is captured by copy, so it stays
    // fixed for later calls.
    void answer(std::uint32_t x86, std::uint32_t value) {
        answers[x86] = [value](const PcRaceCall&) { return value; };
    }
    // The motions started (4F2320's first argument, or 487B70's second),
    // in order.
    std::vector<std::uint32_t> motions() const {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : calls) {
            if (c.address == 0x4F2320) out.push_back(c.args[0]);
            if (c.address == 0x487B70) out.push_back(c.args[1]);
        }
        return out;
    }
    // Gives one entry for each recorded call to the address, in call order, so its size is also
    // the number of calls. The index i must lie within the call's argument array.
    std::vector<std::uint32_t> args_of(std::uint32_t x86, int i = 0) const {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : calls)
            if (c.address == x86) out.push_back(c.args[i]);
        return out;
    }
};

}  // namespace velora::robots_test
