// One traffic routine frame over a bare guest map: host blocks a test places
// at guest addresses, the scratch stack mapped, and a call service that
// answers from a table of the test's own (anything else is refused), with
// every call recorded.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "bridge/translated_bridge.h"
#include "traffic/traffic_frame.h"

namespace velora::test_support {

// Members initialize in declaration order, and that order matters: race is built from memory and
// stack, and t from race. The service lambda captures this, so a copied fixture would keep
// recording into the old object's calls; leave a fixture where it was built.
struct FrameFixture {
    using u32 = std::uint32_t;
    // Sixteen 4x4 float matrices at 64 bytes each, matching the 16 passed to stack.
    std::array<std::uint8_t, 64 * 16> arena{};
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    platform::PcRaceMemory memory;
    std::deque<std::vector<std::uint8_t>> blocks;
    std::map<u32, std::function<u32(const platform::PcRaceCall&)>> answers;
    std::vector<platform::PcRaceCall> calls;
    platform::PcRaceContext race{memory, stack,
                                 [this](const platform::PcRaceCall& c) -> u32 {
                                     // Recorded before the lookup, so count also sees a call that
                                     // then throws as unanswered.
                                     calls.push_back(c);
                                     const auto it = answers.find(c.address);
                                     // The address prints in decimal: 0x44C940 reads 4507968.
                                     if (it == answers.end()) throw std::runtime_error("unanswered call " + std::to_string(c.address));
                                     return it->second(c);
                                 },
                                 nullptr};
    platform::traffic_module::T t{race};

    FrameFixture() {
        std::memset(arena.data(), 0, arena.size());
        const float unit[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::memcpy(arena.data(), unit, 64);
        // Ends at 0x7FFC4000, where frame_test.cpp expects a new frame's scratch to start.
        block(0x7FFC0000, 0x4000);
    }

    std::uint8_t* block(u32 guest, std::size_t n) {
        // The map is given a pointer into this vector, so a block must not be resized or removed
        // while memory is in use.
        blocks.emplace_back(n);
        memory.map(guest, blocks.back().data(), n);
        return blocks.back().data();
    }
    // Ignores the call's arguments; a second answer for one address replaces the first.
    void answer(u32 x86, u32 value) {
        answers[x86] = [value](const platform::PcRaceCall&) { return value; };
    }
    std::size_t count(u32 x86) const {
        std::size_t n = 0;
        for (const auto& c : calls) n += c.address == x86;
        return n;
    }
    void putv(u32 at, float x, float y, float z) {
        memory.putf(at, x);
        memory.putf(at + 4, y);
        memory.putf(at + 8, z);
    }
    u32 bits(u32 at) const { return memory.u32(at); }
    static u32 bits_of(float f) { return std::bit_cast<u32>(f); }
    static float from_bits(u32 b) { return std::bit_cast<float>(b); }
};

}  // namespace velora::test_support
