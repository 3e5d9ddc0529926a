// The arcade screens over a recording call service: the event record, the
// shared work blocks and the game's tables mapped as zeroed blocks, an owner
// object that lets the pad be read, and sprite handles counted up from 100.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "race_end/race_end_arcade.h"
#include "recording_rig.h"

namespace velora::test_support {

struct ArcadeRig : ::testing::Test {
    using u32 = std::uint32_t;
    using Call = RecordingRig::Call;
    using Calls = std::vector<Call>;

    static constexpr u32 E = 0x780440;
    static constexpr u32 kOwner = 0x5E000000;
    static constexpr u32 kNone = 0xFFFFFFFF;

    RecordingRig rig;
    platform::PcRaceMemory& m = rig.memory;
    u32 next_handle = 100;

    void SetUp() override {
        for (auto [address, length] : std::initializer_list<std::pair<u32, std::size_t>>{
                 {E, 112},          {0x799C28, 4},    {0x844928, 408}, {0x84A208, 2040}, {0x6898C0, 1856},
                 {0x65A7A0, 32},    {0x842820, 104},  {0x842888, 4},   {0x84288C, 44},   {0x5C6F00, 0x2700},
                 {0x5B4340, 0x110}, {0x6281E8, 4},    {0x687E00, 256}, {kOwner, 2048},   {0x78026C, 4},
                 {0x79FB4C, 1},     {0x780258, 4},    {0x7C24BC, 4}})
            rig.block(address, length);
        // The scrolling list's constants, and the word table 0x449FA0 hands
        // out (as the call hook does).
        rig.block(0x628000, 0x100);
        rig.block(0x5A29E0, 4);
        rig.block(0x7D26A8, 16);
        rig.answers[0x449FA0] = [](const platform::PcRaceCall& c) { return 0x7D26A8 + 4 * c.args[0]; };
        m.put32(0x799C28, E);
        rig.answer_with(0x4035F0, kOwner);
        rig.answers[0x428460] = [this](const platform::PcRaceCall&) { return next_handle++; };
        rig.answers[0x428320] = [this](const platform::PcRaceCall&) { return next_handle++; };
    }
    void fresh() { rig.calls.clear(); }
    static u32 bits(float v) { return std::bit_cast<u32>(v); }
    static float real(u32 v) { return std::bit_cast<float>(v); }
    // A sprite row: code and its first and last frame.
    void row(u32 index, u32 code, u32 first, u32 last) {
        const u32 r = platform::arcade_row(index);
        m.put32(r, code);
        m.put32(r + 4, first);
        m.put32(r + 8, last);
    }
    // The pad as the stick routine reads it: this frame's and last frame's
    // steering.
    void steer(int now, int before) {
        rig.answer_with(0x453720, static_cast<u32>(now));
        rig.answer_with(0x453750, static_cast<u32>(before));
    }
    // The decide button (mask 1 of 0x4536F0) and the back button (mask 8).
    void buttons(bool decide, bool back) {
        rig.answers[0x4536F0] = [decide, back](const platform::PcRaceCall& c) {
            return (c.args[0] == 1 && decide) || (c.args[0] == 8 && back) ? 1u : 0u;
        };
    }
    // The HUD draws of 0x429530 as (code, x, y, word, frame).
    struct Draw {
        u32 code;
        float x, y;
        u32 word, frame;
        bool operator==(const Draw&) const = default;
    };
    std::vector<Draw> draws() const {
        std::vector<Draw> out;
        for (const Call& c : rig.of(0x429530))
            out.push_back({c.args[0], real(c.args[1]), real(c.args[2]), c.args[3], c.args[4]});
        return out;
    }
    std::vector<u32> sounds() const {
        std::vector<u32> out;
        for (const Call& c : rig.of(0x424940)) out.push_back(c.args[0]);
        return out;
    }
    u32 u8(u32 offset) const { return m.u8(E + offset); }
};

inline std::ostream& operator<<(std::ostream& os, const ArcadeRig::Draw& d) {
    return os << std::hex << d.code << std::dec << " (" << d.x << ", " << d.y << ") " << d.word << " " << d.frame;
}

}  // namespace velora::test_support
