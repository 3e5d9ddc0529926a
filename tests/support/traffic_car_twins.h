// A LAN car's construction laid twice from one state: the parameter column
// choice 0x5051D0 and the construction 0x4A5830 as the traffic router
// answers them from host records (the runtime context's driving data pack,
// creation queue, parameter choice record and selection words, and the
// per-model tables the vehicle code took from the image), and as the
// network-car set reads the same values from guest memory (the parameter
// table at 0x5E3140, the image's column tables at 0x5E3050, the queue at
// 0x841AC0, the choice record at 0x83DB30, the class flag, game mode and
// parameter variant words, the model-record pointers at 0x5B2F68 and the
// constructor records at 0x650500). Each run gives what a caller then
// reads: refusal, the car work, the queue's next index and the choice
// record.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "install/driving_data.h"
#include "race/race_end.h"
#include "support/translated_fixture.h"
#include "traffic/traffic_rig.h"
#include "translated/network_cars/network_cars_set.h"
#include "vehicle/car_event_invoke.h"
#include "vehicle/vehicle_construction.h"

namespace velora::test_support::car_twins {

using u8 = std::uint8_t;
using u32 = std::uint32_t;

inline constexpr u32 kCar = 0x0C700000, kCarBytes = 4336, kQueue = 0x841AC0, kNext = 0x841BC8, kChoice = 0x83DB30,
                     kParams = 0x5E3140, kColumns = 0x5E3050, kClass = 0x83036D, kMode = 0x780258,
                     kVariantByte = 0x65A7AC, kVariantWord = 0x8514A0, kPointers = 0x5B2F68, kWheels = 0x0C780000,
                     kModels = 0x650500, kColumnWord = 692, kGearRow = 4256, kIdleRow = 5624;

// One state: the pack, the queue (its sixteen entries, next index at +264
// and filled count at +265), the selection and the car work.
struct State {
    std::vector<u8> arena = std::vector<u8>(platform::kDrivingArenaBytes);
    std::array<u32, 60> columns{};
    std::array<u8, 266> queue{};
    u8 cls = 0, variant = 0;
    u32 mode = 0;
    std::uint16_t word = 0;
    u32 model = 0;
    // The native queue's fault word (0, or the routine of an earlier
    // refused step), which the game's queue has no counterpart of.
    u32 fault = 0;
    std::vector<u8> car = std::vector<u8>(kCarBytes);

    // Every word of the table distinct, each a float a column is told by;
    // four gears in every column; the column tables (7 i + 3) mod 19; the
    // queue's entry i for slot 8 + i, model (7 i + 3) mod 30, racer i mod 8
    // and colour 1 + i mod 8, entry 1 next of 3 filled.
    State() {
        for (u32 w = 0; w < platform::kDrivingArenaBytes / 4; ++w)
            set_word(w, std::bit_cast<u32>(1.0f + 0.37f * static_cast<float>(w % 61) + 0.011f * static_cast<float>(w)));
        for (u32 c = 0; c < 19; ++c) set_gears(c, 4);
        for (u32 i = 0; i < 60; ++i) columns[i] = (7 * i + 3) % 19;
        for (u32 i = 0; i < 16; ++i) entry(i, static_cast<u8>((7 * i + 3) % 30));
        queue[264] = 1;
        queue[265] = 3;
        for (u32 i = 0; i < kCarBytes; ++i) car[i] = static_cast<u8>(5 * i + 3);
    }
    void set_word(u32 w, u32 v) { std::memcpy(&arena[4 * w], &v, 4); }
    void set_gears(u32 column, u32 n) { set_word((kGearRow + 4 * column) / 4, n); }
    void set_idle(u32 column, float v) { set_word((kIdleRow + 4 * column) / 4, std::bit_cast<u32>(v)); }
    void entry(u32 i, u8 entry_model) {
        u8* e = queue.data() + 16 * i;
        const u32 slot = 8 + i, flags = 0x4081u | (i << 9);
        std::memcpy(e, &slot, 4);
        std::memcpy(e + 4, &flags, 4);
        e[8] = entry_model;
        e[12] = static_cast<u8>(i % 8);
        e[13] = static_cast<u8>(1 + i % 8);
    }
};

struct Outcome {
    bool refused = false;
    std::string why;
    std::vector<u8> car, choice;
    u32 next = 0;
};

// The network-car set over guest blocks of the values, with the game's
// image constants and the image's per-model tables as the vehicle code
// holds them.
// The image constants and the per-model tables the set's construction reads,
// as the vehicle code holds them: model m's wheel records at kWheels + 256 m
// (its record pointer 152 bytes before them), its constructor record at
// 0x650500 + 68 m.
inline std::vector<std::pair<u32, std::vector<u32>>> guest_image_words() {
    const auto bits = [](float v) { return std::bit_cast<u32>(v); };
    const platform::VehicleConstructorData& d = platform::vehicle_constructor_data();
    std::vector<u32> pointers(30), wheels(30 * 64, 0), models(30 * 17, 0);
    for (u32 m = 0; m < 30; ++m) {
        pointers[m] = kWheels + 256 * m - 152;
        for (u32 k = 0; k < 4; ++k)
            for (u32 c = 0; c < 3; ++c) wheels[64 * m + 8 * k + c] = d.records[m][3 * k + c];
        for (u32 c = 0; c < 3; ++c) models[17 * m + 3 + c] = d.records[m][12 + c];
        models[17 * m + 7] = d.records[m][15];
    }
    return {{0x628064, {bits(0.5f), 0, bits(1.0f)}},
            {0x6280A0, {bits(10000.0f)}},
            {0x628110, {bits(60.2f)}},
            {0x59943C, {0x7F7FFFFFu}},
            {0x5C370C, {bits(9.549296379089355f)}},
            {0x5C09C4, {bits(-9999.0f), bits(9999.0f)}},
            {kPointers, pointers},
            {kWheels, wheels},
            {kModels, models}};
}

// The guest blocks of the construction's records besides the car work, and
// their bytes from a state: the queue, the choice record (0xEE, unwritten),
// the parameter and column tables, the class flag, the game mode and the
// parameter variant byte and word.
inline constexpr std::pair<u32, u32> kGuestRecords[] = {{kQueue, 0x110},        {kChoice, 0x40},
                                                        {0x830360, 0x10},       {0x65A7A0, 0x10},
                                                        {kVariantWord, 4},      {0x780250, 0x20},
                                                        {kParams, platform::kDrivingArenaBytes}, {kColumns, 240}};
// Bytes at a guest address, through one view where one mapping holds them
// all (a byte at a time, the parameter arena cost a fuzz target more than
// the bodies it lays them for).
inline void put_bytes(platform::PcRaceMemory& m, u32 at, const std::uint8_t* bytes, std::size_t n) {
    if (n != 0 && m.find(at, n) != nullptr) {
        std::memcpy(m.at(at, n, true), bytes, n);
        return;
    }
    for (std::size_t i = 0; i < n; ++i) m.put8(at + static_cast<u32>(i), bytes[i]);
}
inline void lay_guest_records(platform::PcRaceMemory& m, const State& s) {
    put_bytes(m, kQueue, s.queue.data(), s.queue.size());
    const std::array<std::uint8_t, 60> unwritten = [] {
        std::array<std::uint8_t, 60> a{};
        a.fill(0xEE);
        return a;
    }();
    put_bytes(m, kChoice, unwritten.data(), unwritten.size());
    put_bytes(m, kParams, s.arena.data(), platform::kDrivingArenaBytes);
    for (u32 i = 0; i < 60; ++i) m.put32(kColumns + 4 * i, s.columns[i]);
    m.put8(kClass, s.cls);
    m.put32(kMode, s.mode);
    m.put8(kVariantByte, s.variant);
    m.put32(kVariantWord, s.word);
}

// The network-car set over guest blocks of the values, with the game's
// image constants and the image's per-model tables as the vehicle code
// holds them.
struct Guest {
    test::TranslatedFixture f{platform::network_cars_functions, platform::network_cars_pops_table()};
    Guest() {
        f.block(kCar, kCarBytes);
        for (const auto& [at, n] : kGuestRecords) f.block(at, n);
        for (const auto& [at, words] : guest_image_words()) f.image32(at, words);
    }
    void lay(const State& s) {
        f.write(kCar, s.car);
        lay_guest_records(f.memory, s);
        f.calls.clear();
    }
    // 0x5051D0 with the car and the state's model, or 0x4A5830 with the
    // car in ESI; a call out of the set counts as a refusal.
    Outcome run(u32 x86, const State& s) {
        lay(s);
        Outcome t;
        try {
            if (x86 == 0x5051D0) {
                f.run(x86, 0, {kCar, s.model});
            } else {
                f.registers.esi = kCar;
                f.run(x86, 0, {}, 0);
            }
        } catch (const std::exception& e) {
            t.refused = true;
            t.why = e.what();
        }
        if (!f.calls.empty()) {
            t.refused = true;
            t.why = "called out";
        }
        t.car = f.read(kCar, kCarBytes);
        t.choice = f.read(kChoice, 60);
        t.next = f.u8(kNext);
        return t;
    }
};

// The traffic router over the context's records.
struct Native {
    TrafficRig rig;
    platform::DrivingDataPack pack;
    Native() {
        rig.block(kCar, kCarBytes);
        rig.context.game_mode.driving_data = &pack;
    }
    void lay(const State& s) {
        pack.arena = s.arena;
        for (u32 i = 0; i < 60; ++i) pack.selectors[i] = s.columns[i];
        platform::PcRaceMemory& m = rig.memory();
        for (u32 i = 0; i < kCarBytes; ++i) m.put8(kCar + i, s.car[i]);
        platform::VehicleCreationQueue& q = platform::native_vehicle_creation_queue(rig.context);
        std::memcpy(q.requests.data(), s.queue.data(), 256);
        q.next_request = s.queue[264];
        q.request_count = s.queue[265];
        q.fault = s.fault;
        rig.context.car_events.parameter_choice.fill(0xEE);
        rig.context.car_events.option_bytes[1] = s.cls;
        rig.context.frontend.event.race_variant = s.mode;
        // The LAN settings' car mode byte, where LAN play's host message
        // leaves it: the race end's block that both memories map.
        *platform::native_race_end(rig.context).guest(kVariantByte, 1) = s.variant;
        rig.context.screen_entries.car_select.preview_word = s.word;
    }
    Outcome run(u32 x86, const State& s) {
        lay(s);
        Outcome n;
        try {
            if (x86 == 0x5051D0)
                rig.call(x86, {kCar, s.model});
            else
                rig.call(x86, {kCar});
        } catch (const std::exception& e) {
            n.refused = true;
            n.why = e.what();
        }
        const platform::PcRaceMemory& m = rig.memory();
        n.car.resize(kCarBytes);
        for (u32 i = 0; i < kCarBytes; ++i) n.car[i] = m.u8(kCar + i);
        n.choice.assign(rig.context.car_events.parameter_choice.begin(),
                        rig.context.car_events.parameter_choice.begin() + 60);
        n.next = platform::native_vehicle_creation_queue(rig.context).next_request;
        return n;
    }
};

inline bool same(const Outcome& a, const Outcome& b) {
    return a.refused == b.refused && a.car == b.car && a.choice == b.choice && a.next == b.next;
}

}  // namespace velora::test_support::car_twins
