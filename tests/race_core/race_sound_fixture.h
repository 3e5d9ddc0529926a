// A recording set of race-sound services, small test tables and a world
// with the player's car work and a few other cars.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "race_core/race_sound_module.h"

namespace velora::platform::race_sound_test {

using u32 = std::uint32_t;

struct Recorder final : RaceSoundServices {
    std::map<u32, u32> kinds;  // course id -> kind (pc_44dc50)
    u32 value_44c940 = 0, word_44dd60 = 0, word_44dd90 = 0, trigger = 0, both_zero = 0, stage_frames = 0;
    u32 flag_48b310 = 0, counter_48b350 = 0, token = 0, paused = 0, network = 0;
    std::vector<std::tuple<u32, u32, u32>> ics;  // channel, value, command
    std::vector<u32> effects;
    u32 clears = 0;

    u32 pc_44dc50(u32 id) override {
        auto it = kinds.find(id);
        return it == kinds.end() ? 0 : it->second;
    }
    u32 pc_44c940(u32) override { return value_44c940; }
    u32 pc_44dd60(u32, u32) override { return word_44dd60; }
    u32 pc_44dd90(u32, u32) override { return word_44dd90; }
    u32 pc_44b7b0(u32) override { return trigger; }
    u32 pc_44b800() override { return both_zero; }
    u32 pc_450570() override { return stage_frames; }
    u32 pc_48b310() override { return flag_48b310; }
    u32 pc_48b350() override { return counter_48b350; }
    u32 pc_48b1c0() override { return token; }
    u32 pc_43f9c0() override { return paused; }
    u32 pc_55a930() override { return network; }
    void pc_42eff0(u32 channel, u32 value, u32 command) override { ics.emplace_back(channel, value, command); }
    void pc_42f0d0(u32 command) override { effects.push_back(command); }
    void pc_427630() override { ++clears; }
};

inline u32 bits(float f) { return std::bit_cast<u32>(f); }

// Parameter p's command is 0x100 + p; channel c's ICS id 0x200 + c; every
// volume scale of every balance set is 1 unless a test changes it.
inline void fill_tables() {
    RaceSoundTables& t = race_sound_tables();
    t = RaceSoundTables{};
    for (u32 p = 0; p < 6; ++p) t.sound[p] = 0x100 + p;
    for (u32 c = 2; c < 17; ++c) t.sound[19 + c] = 0x200 + c;
    // Road entries: asphalt (bit 0) id 40 gain 1, gravel (bit 1) id 41 gain 0.5.
    t.sound[37] = 1, t.sound[38] = 40, t.sound[39] = bits(1.0f);
    t.sound[40] = 2, t.sound[41] = 41, t.sound[42] = bits(0.5f);
    // Wall entries: contact bit 0 id 60 gain 0.75.
    t.sound[67] = 1, t.sound[68] = 60, t.sound[69] = bits(0.75f);
    for (u32 e = 1; e <= 6; ++e) t.sound[85 + e] = 0x300 + e;
    for (u32 g = 0; g < 4; ++g) t.sound[92 + 2 * g] = 0x400 + 2 * g, t.sound[93 + 2 * g] = 0x401 + 2 * g;
    for (u32 i = 0; i < 128; ++i) t.engine[i] = 100.0f * static_cast<float>(i) + 100.0f;
    for (u32 w = 0; w < 29; ++w) t.balance[w] = bits(1.0f);
}

// The player at 0x7804B0, other cars at 0x7815A0 + 4,336 x (slot - 9), the
// physical work at 0x82E7F0 and a parameter block at 0x700000.
struct World {
    static constexpr u32 kPlayer = 0x7804B0;
    static constexpr u32 kParams = 0x700000;
    static constexpr u32 kCarBytes = 4336;
    std::array<std::uint8_t, 384> flags{};
    std::vector<std::uint8_t> player = std::vector<std::uint8_t>(kCarBytes);
    std::vector<std::uint8_t> cars = std::vector<std::uint8_t>(23 * kCarBytes);
    std::vector<std::uint8_t> physical = std::vector<std::uint8_t>(2304);
    std::vector<std::uint8_t> params = std::vector<std::uint8_t>(9808);
    std::vector<float> distances;
    RaceSoundWorld world;

    static u32 car_address(u32 slot) { return 0x7815A0 + kCarBytes * (slot - 9); }
    std::uint8_t* car(u32 slot) { return slot == 8 ? player.data() : cars.data() + kCarBytes * (slot - 9); }

    World() {
        flags[8] = 2;
        flags[383] = 2;
        put(8, 0x2B4, kParams);
        std::memcpy(params.data() + 0x10A0, "\x05\0\0\0", 4);  // top gear 5
        bind();
    }
    void bind() {
        world.audio_ready = 1;
        world.event_flags = flags.data();
        world.cars[8] = {kPlayer, player.data(), player.size()};
        for (u32 slot = 9; slot < 32; ++slot) world.cars[slot] = {car_address(slot), car(slot), kCarBytes};
        world.physical = {0x82E7F0, physical.data(), physical.size()};
        world.params = {kParams, params.data(), params.size()};
        world.distances = distances.empty() ? nullptr : distances.data();
        world.distance_count = static_cast<u32>(distances.size());
    }
    void put(u32 slot, u32 offset, u32 value) { std::memcpy(car(slot) + offset, &value, 4); }
    void putf(u32 slot, u32 offset, float value) { std::memcpy(car(slot) + offset, &value, 4); }
    void put16(u32 slot, u32 offset, std::uint16_t value) { std::memcpy(car(slot) + offset, &value, 2); }
};

// Entries queued but not yet sent, oldest first.
inline std::vector<std::tuple<u32, u32, u32>> pending(const RaceSoundState& s) {
    std::vector<std::tuple<u32, u32, u32>> out;
    u32 at = s.u32(race_sound::kIcsRead);
    for (;;) {
        at = at + 1 == race_sound::kIcsEntries ? 0 : at + 1;
        if (at == s.u32(race_sound::kIcsWrite)) return out;
        const u32 e = race_sound::kIcsQueue + 12 * at;
        out.emplace_back(s.u32(e), s.u32(e + 4), s.u32(e + 8));
    }
}

inline u32 channel_value(const RaceSoundState& s, u32 channel, u32 parameter) {
    return s.u32(race_sound::kChannels + 24 * channel + 4 * parameter);
}

// A started race sound with its voices sent, so that later queueing starts
// from an empty queue.
inline void start(RaceSoundState& s, World& w, Recorder& r) {
    race_sound_init_424650(s, w.world, r);
    for (int k = 0; k < 6; ++k) race_sound_flush_ics_424820(s, r);
    r.ics.clear();
}

}  // namespace velora::platform::race_sound_test
