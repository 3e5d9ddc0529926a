// A LAN car's start 0x4A5F10 for the traffic differential target, over the
// tick's LAN contact course (twins_traffic_lan_cars.h: the course as
// installed world and guest lane tables, the road info answered for the
// native as the router answers it) with the construction's records laid
// both ways from one state (tests/support/traffic_car_twins.h): the
// router's host records (driving data pack, creation queue, choice record,
// selection words) and the network-car set's guest copies (parameter and
// column tables, queue, choice record, selection words, model-record
// pointers, wheel and constructor records). The native body asks its
// service for the construction, which the router answers; the translation
// builds the car within its set. Both ask the service for the collision
// set-up 0x4F6E40, the LAN grid flag 0x4963B0 and the lane placement
// 0x43EB60, which the router answers over the same car work, model
// collision records it lends read-only, its race record and its installed
// course.
//
// The constructor records at 0x650500 take the place of the contact
// course's model shape there: the start reads no shape.
//
// What a caller then reads is compared: refusal, the calls out (order and
// arguments), every guest block the start may write, and the queue's next
// index and the choice record as each side keeps them (the router on the
// host, the set in guest memory).
//
// Input after byte 0: byte 1 bit 0 the race record's LAN grid flag; byte 2
// the game mode (0 to 7: 4 is a LAN race); byte 3 the start side word (0 to
// 3); byte 4 the racer's start-grid slot (0 to 11: past the eight grid
// records the fixed start and beyond); byte 5 the model kind of the queue's
// next entry (0 to 29); byte 6 the queue's next index, byte 7 how many
// filled past it; byte 8 the class flag; bytes 9 and 10 the parameter
// variant word; signed steps on every start record at bytes 11 to 13 (x, z
// by halves, y by quarters); byte 14 the car's racer index (0 to 7); from
// byte 16 five-byte ops, each a field (of kFields, by index) and the raw
// word laid there.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "install/race_asset_packs.h"
#include "support/traffic_car_twins.h"
#include "fuzz/twins/shared/twins_byte_apart.h"
#include "twins_traffic_lan_cars.h"

namespace twins_traffic_lan_start {

using u8 = std::uint8_t;
using u32 = std::uint32_t;
namespace platform = velora::platform;
namespace car_twins = velora::test_support::car_twins;
using twins_traffic_lan_cars::byte_of;
using twins_traffic_lan_cars::TickRig;

inline constexpr u32 kCar = twins_traffic_lan_cars::kCar, kLanIndex = 4180;
inline constexpr u32 kGrid = 0x5C2500, kStartRecords = 9, kStartSide = 0x78024C, kEntrySlots = 0x7DE478,
                     kEntryBytes = 108, kCollisionRecords = 0x5E8A88, kModels = 30, kStage = 0x7D30AC;
// What a caller of the start sees it call out.
inline constexpr u32 kSeen[] = {0x4F6E40, 0x4963B0, 0x43EB60, 0x4A2EE0, twins_traffic_lan_cars::kPrintf};
// The fields the raw ops reach: the start records' words, the start gain,
// the start side word and the car's racer index. The half the course start
// point takes (0x628064) is a read-only image constant that the native
// construction holds as its own: it stays the image's.
inline constexpr u32 kFields[] = {
    kGrid + 0,  kGrid + 4,  kGrid + 8,  kGrid + 12, kGrid + 16, kGrid + 20, kGrid + 24, kGrid + 28, kGrid + 32,
    kGrid + 84, kGrid + 88, kGrid + 92, kGrid + 96, kGrid + 100, kGrid + 104, 0x5B005C, kStartSide,
    kCar + kLanIndex,
};

// The tick's rig with the construction's guest records and the start
// records laid, and the router that answers both twins' calls out.
struct StartRig {
    using LanCars = velora::test_support::LanCars;
    TickRig tick;
    car_twins::Native router;
    // The translation's calls out take the road the router gives the set:
    // its call filter, then the race's service.
    platform::PcCallService service = [this](const platform::PcRaceCall& c) -> u32 {
        return platform::traffic_network_filter(tick.lan.race, c);
    };
    platform::RaceAssetPack races;
    // The model collision records the router lends read-only: one body for
    // the even models, two for the odd.
    std::vector<u8> collision = std::vector<u8>(60 * kModels);

    // A guest block unless one already serves the range.
    void ensure(u32 at, u32 n) {
        if (tick.lan.memory.find(at, n) == nullptr) tick.lan.block(at, n);
    }
    u32 route(const platform::PcRaceCall& c) {
        switch (c.address) {
        case 0x4963B0: return router.rig.call(c.address, {});
        case 0x43EB60: return router.rig.call(c.address, {c.args[0], c.args[1], c.args[2], c.args[3], c.args[4]});
        default: return router.rig.call(c.address, {c.args[0]});
        }
    }

    StartRig() {
        velora::test_support::LanCars& lan = tick.lan;
        for (const auto& [at, n] : car_twins::kGuestRecords) ensure(at, n);
        for (const auto& [at, words] : car_twins::guest_image_words()) {
            ensure(at, static_cast<u32>(4 * words.size()));
            for (std::size_t i = 0; i < words.size(); ++i) lan.memory.put32(at + 4 * static_cast<u32>(i), words[i]);
        }
        ensure(kGrid & ~0xFFFu, 0x1000);
        ensure(kStage, 4);  // the stage course word the set's call filter answers
        // The router over the same car work, the model collision records,
        // one race record and the installed course.
        const platform::PcRaceMemory::Region* work = lan.memory.find(kCar, LanCars::kWorkBytes);
        router.rig.traffic.memory.map(work->base, work->host, static_cast<std::size_t>(work->length));
        for (u32 model = 0; model < kModels; ++model) {
            u8* record = collision.data() + 60 * model;
            const u32 bodies = 1 + model % 2;
            record[0] = static_cast<u8>(bodies);
            for (u32 k = 0; k < bodies; ++k) {
                const float m = static_cast<float>(model), front = 2.0f * static_cast<float>(k);
                const float body[7] = {-0.8f, 0.5f, 1.5f + 0.1f * m - front, 0.8f, 0.5f, -1.5f - front, 0.9f + 0.01f * m};
                std::memcpy(record + 4 + 28 * k, body, sizeof body);
            }
        }
        router.rig.traffic.memory.map_const(kCollisionRecords, collision.data(), collision.size());
        races.bytes.assign(68, 0);
        races.count = 1;
        router.rig.context.start.race_pack = &races;
        router.rig.context.scene_world.start_words.mission_race_index = 0;
        platform::CourseWorldRuntime& world = router.rig.context.game_mode.world;
        const std::vector<u8>& lane = lan.course.lane(0).block;
        std::string why;
        if (!world.admit_lane(0, lane.data(), lane.size(), platform::CourseWorldSourceIdentity{}, &why) ||
            !world.set_transform(0, platform::course_world_identity_transform(), &why)) {
            std::fprintf(stderr, "twins_traffic: the router's course: %s\n", why.c_str());
            __builtin_trap();
        }
        for (const u32 x86 : {0x4A5830u, 0x4F6E40u, 0x4963B0u, 0x43EB60u})
            lan.answers[x86] = [this](const platform::PcRaceCall& c) { return route(c); };
        // The start records: eight grid slots across and along the lane
        // (slot s at x -6 + 4 (s mod 4), z -4 - 6 (s div 4) from the course
        // start point, a quarter higher each), then the fixed start.
        for (u32 s = 0; s < kStartRecords; ++s)
            lan.putv(kGrid + 12 * s, -6.0f + 4.0f * static_cast<float>(s % 4), 0.25f * static_cast<float>(s),
                     -4.0f - 6.0f * static_cast<float>(s / 4));
        // The host and guest records the construction reads are compared as
        // each side keeps them, not as blocks.
        tick.compared = twins_traffic_lan_cars::compared_blocks(
            lan, {lan.memory.bytes(car_twins::kQueue, 1).data, lan.memory.bytes(car_twins::kChoice, 1).data});
        if (tick.compared.size() + 4 != lan.blocks.size()) {
            std::fprintf(stderr, "twins_traffic: the construction's queue or choice record shares a block\n");
            __builtin_trap();
        }
        tick.track();
    }
};

struct Outcome {
    bool refused = false;
    std::string why;
    std::vector<platform::PcRaceCall> calls;
    twins_traffic_marks::Shot* bytes = nullptr;
    u32 next = 0;
    std::vector<u8> choice;
};

// The stack words each call out takes (the bridge hands a call out more
// words than its callee reads).
inline u32 words_of(u32 x86) {
    switch (x86) {
    case 0x4963B0: return 0;
    case 0x43EB60: return 5;
    default: return 1;
    }
}
inline bool same_calls(const std::vector<platform::PcRaceCall>& a, const std::vector<platform::PcRaceCall>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].address != b[i].address) return false;
        for (u32 j = 0; j < words_of(a[i].address); ++j)
            if ((j < a[i].count ? a[i].args[j] : 0) != (j < b[i].count ? b[i].args[j] : 0)) return false;
    }
    return true;
}

inline float step(const u8* data, std::size_t size, std::size_t at, float unit) {
    return static_cast<float>(static_cast<std::int8_t>(byte_of(data, size, at))) * unit;
}

// The construction's state from the input: the queue's next entry of the
// input's model, inside its filled count, and the parameter variant byte
// left 0 (a queue past its entries and the variant byte in a LAN race are
// the construction pair's own rulings, twins_traffic_cars.h).
inline car_twins::State state_of(const u8* data, std::size_t size) {
    car_twins::State s;
    s.mode = byte_of(data, size, 2) % 8;
    s.cls = byte_of(data, size, 8);
    s.word = static_cast<std::uint16_t>(byte_of(data, size, 9) | (byte_of(data, size, 10) << 8));
    const u32 next = byte_of(data, size, 6) % 16;
    s.entry(next, static_cast<u8>(byte_of(data, size, 5) % kModels));
    s.queue[264] = static_cast<u8>(next);
    s.queue[265] = static_cast<u8>(next + 1 + byte_of(data, size, 7) % (16 - next));
    return s;
}

inline void lay(StartRig& r, const car_twins::State& s, const u8* data, std::size_t size) {
    platform::PcRaceMemory& m = r.tick.lan.memory;
    car_twins::lay_guest_records(m, s);
    r.router.lay(s);
    r.races.bytes[0x0C] = byte_of(data, size, 1) & 1;
    m.put32(kStartSide, byte_of(data, size, 3) % 4);
    const u32 index = byte_of(data, size, 14) % 8;
    m.put32(kCar + kLanIndex, index);
    m.put32(kEntrySlots + kEntryBytes * index, byte_of(data, size, 4) % 12);
    const float dx = step(data, size, 11, 0.5f), dz = step(data, size, 12, 0.5f), dy = step(data, size, 13, 0.25f);
    for (u32 at = kGrid; at < kGrid + 12 * kStartRecords; at += 12) {
        m.putf(at, m.f32(at) + dx);
        m.putf(at + 4, m.f32(at + 4) + dy);
        m.putf(at + 8, m.f32(at + 8) + dz);
    }
    for (std::size_t at = 16; at + 5 <= size; at += 5) {
        u32 w;
        std::memcpy(&w, data + at + 1, 4);
        m.put32(kFields[data[at] % (sizeof kFields / sizeof kFields[0])], w);
    }
}

inline std::vector<platform::PcRaceCall> seen(const StartRig& r) {
    std::vector<platform::PcRaceCall> out;
    for (const platform::PcRaceCall& c : r.tick.lan.calls)
        for (const u32 x86 : kSeen)
            if (c.address == x86) out.push_back(c);
    return out;
}

template <class Body, class Reads>
Outcome run(StartRig& r, twins_traffic_marks::Shot& left, Body&& body, Reads&& reads) {
    Outcome o;
    try {
        body();
    } catch (const std::exception& e) {
        o.refused = true;
        o.why = e.what();
    }
    o.calls = seen(r);
    r.tick.take(left);
    o.bytes = &left;
    reads(o);
    return o;
}

[[noreturn]] inline void report(const StartRig& r, const car_twins::State& s, const Outcome& n, const Outcome& t,
                                const char* what) {
    std::fprintf(stderr,
                 "twins_traffic: LAN car start 0x4A5F10 differs (%s): native %s %s, translation %s %s; mode %u model "
                 "%u next %u filled %u; next index native %u translation %u\n",
                 what, n.refused ? "refused" : "ran", n.why.c_str(), t.refused ? "refused" : "ran", t.why.c_str(),
                 s.mode, s.queue[16 * s.queue[264] + 8], s.queue[264], s.queue[265], n.next, t.next);
    std::fprintf(stderr, "  calls out: native %zu, translation %zu\n", n.calls.size(), t.calls.size());
    for (std::size_t i = 0; i < n.calls.size() || i < t.calls.size(); ++i) {
        const auto line = [](const std::vector<platform::PcRaceCall>& v, std::size_t k) {
            return k < v.size() ? std::to_string(v[k].address) + "(" + std::to_string(v[k].count > 0 ? v[k].args[0] : 0) +
                                      "," + std::to_string(v[k].count > 1 ? v[k].args[1] : 0) + ")"
                                : std::string("-");
        };
        std::fprintf(stderr, "  call %zu: native %s, translation %s\n", i, line(n.calls, i).c_str(),
                     line(t.calls, i).c_str());
    }
    for (std::size_t b = 0; b < n.bytes->count() && b < t.bytes->count(); ++b) {
        const std::vector<u8>& nb = n.bytes->block(b);
        const std::vector<u8>& tb = t.bytes->block(b);
        for (std::size_t i = 0; i < nb.size() && i < tb.size(); ++i)
            if (nb[i] != tb[i]) {
                std::fprintf(stderr, "  guest 0x%08X (block %zu): native %02x translation %02x\n",
                             twins_traffic_lan_cars::guest_of(r.tick, b, i), b, nb[i], tb[i]);
                break;
            }
    }
    velora::fuzz::first_byte_apart("choice record", n.choice, t.choice);
    __builtin_trap();
}

inline int start_input(const u8* data, std::size_t size) {
    if (!twins_traffic_lan_cars::image_installed) __builtin_trap();
    static StartRig r;
    const twins_traffic_marks::Blocks::Active marking(r.tick.marked);
    r.tick.put_base();
    const car_twins::State s = state_of(data, size);
    lay(r, s, data, size);
    r.tick.take(r.tick.laid);
    platform::PcRaceMemory& m = r.tick.lan.memory;
    const Outcome t = run(
        r, r.tick.translated_left,
        [&] {
            platform::TranslatedRegisters registers{};
            const u32 args[1] = {kCar};
            platform::translated_call_list(m, r.service, r.tick.module, 0x4A5F10, registers, args);
        },
        [&](Outcome& o) {
            o.next = m.u8(car_twins::kNext);
            o.choice.resize(60);
            for (u32 i = 0; i < 60; ++i) o.choice[i] = m.u8(car_twins::kChoice + i);
        });
    r.tick.put(r.tick.laid);
    car_twins::lay_guest_records(m, s);
    r.router.lay(s);
    const Outcome n = run(
        r, r.tick.native_left,
        [&] {
            u32 result = 0;
            const u32 args[1] = {kCar};
            platform::traffic_network_call(r.tick.lan.race, 0x4A5F10, 0, args, 1, result);
        },
        [&](Outcome& o) {
            o.next = platform::native_vehicle_creation_queue(r.router.rig.context).next_request;
            const auto& choice = r.router.rig.context.car_events.parameter_choice;
            o.choice.assign(choice.begin(), choice.begin() + 60);
        });
    if (n.refused != t.refused) report(r, s, n, t, "refusal");
    if (n.refused) return 0;  // both refused: compared no further
    if (!same_calls(n.calls, t.calls)) report(r, s, n, t, "calls out");
    if (n.next != t.next || n.choice != t.choice) report(r, s, n, t, "the construction's records");
    for (std::size_t b = 0; b < n.bytes->count(); ++b)
        if (!r.tick.marked.same_or(*n.bytes, *t.bytes, b, velora::test_support::traffic_rulings::nan_words_only))
            report(r, s, n, t, "guest bytes");
    return 0;
}

}  // namespace twins_traffic_lan_start
