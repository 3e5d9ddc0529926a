// The states the modules target lays twice where the native body keeps its
// record in the runtime context and the translation in guest memory: the
// race variants' starts, frames and ends. One input gives one state; it is
// laid into a fresh context for the native body and into the translated
// fixture's blocks for the translation, and each side then answers the
// words a caller reads next (the getters' counters, the goal word, the race
// attack's state and block, the play mode), in one order, so that the two
// lists compare and no layout does.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include "bridge/bytes.h"
#include "install/race_asset_packs.h"
#include "race/race_core.h"
#include "race_core/race_accessors.h"
#include "race_core/race_variants.h"
#include "runtime/native_runtime_context.h"
#include "runtime/race_services.h"
#include "race/race_traffic.h"
#include "support/translated_fixture.h"

namespace velora::test::modules_states {

using u32 = std::uint32_t;
using platform::NativeRuntimeContext;
using platform::PcRaceMemory;

// Race variant 8's guest counters and the words its frame reads.
inline constexpr u32 kSectors = 0x836154, kLoadState = 0x836164, kRaceCode = 0x836174, kStages = 0x836178,
                     kActive = 0x8361B4, kTotal = 0x8361B8;
inline constexpr u32 kRaceState = 0x78026C, kPlayerCar = 0x799D18, kCar = 0x0C400000, kCarParameters = 0x0C500000;
inline constexpr u32 kCarSpeed = 0x1C4, kCarGrip = 0xD36, kCarParameterWord = 0x2B4, kReference = 0x134C;
inline constexpr u32 kManagerKind = 0x7D3874, kManagerStage = 0x7D3944;
// Race variant 9's block and its guest words.
inline constexpr u32 kAttackBlock = 0x686254, kAttackWords = 8;
inline constexpr u32 kAttackState = 0x8421C0, kStartFlag = 0x8421C4, kRecordCount = 0x8421CC, kFirst = 0x8421D0,
                     kCurrent = 0x8421D4, kLevel = 0x8421D8, kCountdown = 0x842280;

// The blocks the translation runs over (none of them is the native body's).
struct GuestBlock {
    u32 at, size;
};
inline constexpr GuestBlock kVariantBlocks[] = {{0x836100, 0x100}, {0x780200, 0x100}, {0x799D00, 0x100},
                                                {kCar, 0x1000},     {kCarParameters, 0x2000},
                                                {0x686200, 0x100}, {0x842100, 0x200}, {0x84D900, 0x100},
                                                {0x80FB00, 0x100}, {0x0C800000, 0x1000}, {0x851400, 0x100}};

// The racer table: its records, count, started flag and value record, and
// the rival values a release hands back.
inline constexpr u32 kRacerRecords = 0x80FB00, kRacerCount = 0x80FB04, kValueRecord = 0x80FB0C,
                     kRacersStarted = 0x80FB14, kRacers = 0x0C800000, kRivalValues = 0x8514A4;
inline constexpr u32 kRacerBytes = 160;
// Where the car work of the racers' car slot lies for the traffic module.
inline constexpr u32 kReleasedWork = 0x0C900000;

// One state of both variants, read from the input's eight words.
struct VariantState {
    // Variant 8's frame.
    u32 code = 0, race_state = 16, over = 0, kind = 0, stage = 0;
    std::uint8_t grip = 1, active = 0;
    bool mission_kind3 = false;
    float speed = 0, reference = 2.3f;
    std::array<u32, 4> sectors{};
    std::array<u32, 15> stages{};
    u32 total = 0;
    // Variant 9's.
    u32 attack_state = 0, level = 0, count = 0, first = 0, current = 0, countdown = 0, play_mode = 0;
    std::uint8_t start_flag = 0;
    std::array<u32, kAttackWords> block{};
    u32 racer_word = 0;
    // The racers of a finished race: whether each keeps its value, its
    // rival index (6 and 7 past the table) and its value; and the rival
    // values before the release.
    u32 racers = 0, value_record = 0;
    std::array<u32, 3> keeps{}, rival{}, value{};
    // Each racer's car: its event slot (-1: none). Slot 8 is the one whose
    // car work the traffic module holds here (its word +3024 the value the
    // release takes, +12 its flags, the route position the player's); any
    // other slot's work it does not hold, and a module stopped at an
    // earlier fault releases nothing: the release refuses on both sides.
    std::array<u32, 3> car_slot{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    u32 car_value = 0, car_flags = 0;
    std::uint16_t route_position = 0;
    bool traffic_stopped = false;
    std::array<u32, 6> rivals{};
};

// `racers`: a racer table laid to release (the racers' release's pair);
// else none, whose release the variants' ends make without a trace.
inline VariantState variant_state(const u32* w, bool racers = false) {
    VariantState s;
    // Codes above 83 have no goal course: the frame counts nothing.
    s.code = (w[0] & 0xFF) % 90;
    // Word 2's bit 1: word 1 is the speed's bit pattern, whole.
    s.speed = (w[2] & 2) != 0   ? std::bit_cast<float>(w[1])
              : (w[1] & 1) != 0 ? std::bit_cast<float>(w[1])
                                : static_cast<float>((w[1] >> 8) & 0xFFF) / 1000.0f;
    s.reference = (w[2] & 1) != 0 ? std::bit_cast<float>(w[2])
                                  : 2.3f + static_cast<float>(static_cast<int>((w[2] >> 8) & 0xFF) - 128) / 100.0f;
    // The race manager's sector (0 to 3, 3 the next stage's first) and
    // stage, as its latest-sector answer gives them; out of those the game
    // writes past its counters, which the manager never hands it.
    s.kind = w[3] & 3;
    s.stage = ((w[3] >> 2) & 0xFF) % (s.kind == 3 ? 14 : 15);
    s.race_state = ((w[3] >> 10) & 7) == 0 ? (w[3] >> 13) & 0x1F : 16;
    s.over = ((w[3] >> 18) & 3) == 0 ? (w[3] >> 20) : 0;
    s.grip = (w[4] & 0x100) != 0 ? static_cast<std::uint8_t>(w[4]) : static_cast<std::uint8_t>(1 + (w[4] & 3));
    s.active = static_cast<std::uint8_t>(w[4] >> 9);
    s.mission_kind3 = (w[4] & 0x10000) != 0;
    for (u32 i = 0; i < 4; ++i) s.sectors[i] = w[5] * (i + 1) + (w[6] >> (8 * i) & 0xFF);
    for (u32 i = 0; i < 15; ++i) s.stages[i] = (w[6] >> (i % 8)) ^ (i * 0x101u);
    s.total = w[7];
    s.attack_state = (w[0] >> 8) & 7;
    s.level = (w[0] >> 11) & 7;
    s.count = (w[0] >> 14) & 0x3F;
    s.first = w[5] | 1;
    s.current = w[6];
    s.countdown = (w[0] >> 20) & 0xFF;
    s.play_mode = w[0] >> 28;
    s.start_flag = static_cast<std::uint8_t>(w[4] >> 17);
    for (u32 i = 0; i < kAttackWords; ++i) s.block[i] = w[(i + 1) % 8] ^ (0x01010101u * i);
    s.racer_word = w[7] | 0x10;
    s.racers = racers ? w[0] & 3 : 0;
    s.value_record = w[5];
    for (u32 i = 0; i < 3; ++i) {
        s.keeps[i] = (w[1] >> i) & 1;
        s.rival[i] = (w[2] >> (4 * i)) & 7;
        s.value[i] = w[3] + 0x01000000u * i;
        if (racers && ((w[1] >> (4 + i)) & 1) != 0) s.car_slot[i] = ((w[1] >> 8) & 1) != 0 ? 8 : 20 + i;
    }
    s.car_value = w[5] ^ 0x5A5A0000u;
    s.car_flags = w[6];
    s.route_position = static_cast<std::uint16_t>(w[1] >> 16);
    s.traffic_stopped = ((w[1] >> 9) & 1) != 0;
    for (u32 i = 0; i < 6; ++i) s.rivals[i] = w[4] ^ (w[6] >> i);
    return s;
}

inline u32 release_through_the_traffic(TranslatedFixture& f, const platform::PcRaceCall& c);

// What the translation's callees outside the set answer, from the same
// state; the play mode it sets and whether it released the racers.
struct Callees {
    VariantState state;
    u32 play_mode = 0;
    bool released = false;
};
inline Callees& callees() {
    static Callees c;
    return c;
}

// The game image's constants the frame and the fast test read.
inline void variant_image(TranslatedFixture& f) {
    const auto bits = [](float v) { return std::bit_cast<u32>(v); };
    f.image32(0x5A460C, {bits(216.72f)});
    f.image32(0x628244, {bits(10.0f)});
    f.image32(0x5B444C, {bits(318.0f), bits(-131.38678f), bits(2.3f)});
    f.image32(0x5B43C8, {bits(0.95f)});
}

// The callees the translation calls out to, each answering from the laid
// state: the goal course loaded for a code up to 83, the race over state,
// the manager's latest sector and stage, the car's fast test (its own
// threshold from the car's parameters), the play mode and, unless the
// release itself is the pair run, the racers' release.
inline void variant_stand_ins(TranslatedFixture& f, bool racers_release) {
    f.stand_in(0x48B550, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
        return c.args[1] <= 83 && x.memory.u32(c.args[0]) > 2 ? 1u : 0u;
    });
    f.stand_in(0x450240, 0, [](TranslatedFixture&, const PcRaceCall&) { return callees().state.over; });
    f.stand_in(0x450650, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
        x.memory.put32(c.args[0], callees().state.stage);
        x.memory.put32(c.args[1], callees().state.kind);
        return 0u;
    });
    f.stand_in(0x4960A0, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
        const auto f32 = [&](u32 a) { return x.memory.f32(a); };
        const float v = f32(c.args[0] + kCarSpeed) * f32(0x5A460C);
        float t = (f32(x.memory.u32(c.args[0] + kCarParameterWord) + kReference) - f32(0x5B4454)) * f32(0x5B4450);
        t = t + f32(0x5B444C);
        if (!callees().state.mission_kind3) t = t * f32(0x5B43C8);
        return v > t ? 1u : 0u;
    });
    f.stand_in(0x43F940, 0, [](TranslatedFixture&, const PcRaceCall& c) {
        callees().play_mode = c.args[0];
        return 0u;
    });
    // The release's: the heap's free, and no mission (no result snapshot).
    f.stand_in(0x580BC2, 0);
    f.stand_in(0x4957F0, 0);
    if (!racers_release) {
        f.stand_in(0x4763D0, 0, release_through_the_traffic);
        return;
    }
    f.stand_in(0x47DA40, 0, [](TranslatedFixture&, const PcRaceCall&) {
        callees().released = true;
        return 0u;
    });
}

inline void lay_variants_guest(TranslatedFixture& f, const VariantState& s) {
    PcRaceMemory& m = f.memory;
    callees() = Callees{s, s.play_mode, false};
    m.put32(kRaceCode, s.code);
    m.put32(kLoadState, 3);
    m.put32(kRaceState, s.race_state);
    m.put32(kPlayerCar, kCar);
    m.putf(kCar + kCarSpeed, s.speed);
    m.put8(kCar + kCarGrip, s.grip);
    m.put32(kCar + kCarParameterWord, kCarParameters);
    m.putf(kCarParameters + kReference, s.reference);
    m.put8(kActive, s.active);
    for (u32 i = 0; i < 4; ++i) m.put32(kSectors + 4 * i, s.sectors[i]);
    for (u32 i = 0; i < 15; ++i) m.put32(kStages + 4 * i, s.stages[i]);
    m.put32(kTotal, s.total);
    m.put32(kAttackState, s.attack_state);
    m.put32(kLevel, s.level);
    m.put32(kRecordCount, s.count);
    m.put32(kFirst, s.first);
    m.put32(kCurrent, s.current);
    m.put32(kCountdown, s.countdown);
    m.put8(kStartFlag, s.start_flag);
    for (u32 i = 0; i < kAttackWords; ++i) m.put32(kAttackBlock + 4 * i, s.block[i]);
    // No racer has a car: its release runs the race score in the traffic
    // module, which the native side does not start here.
    m.put32(kRacerRecords, kRacers);
    m.put32(kRacerCount, s.racers);
    m.put32(kRacersStarted, 1);
    m.put32(kValueRecord, s.value_record);
    for (u32 i = 0; i < s.racers; ++i) {
        const u32 r = kRacers + kRacerBytes * i;
        m.put32(r + 76, s.car_slot[i]);
        m.put32(r + 96, s.keeps[i]);
        m.put8(r + 118, static_cast<std::uint8_t>(s.rival[i]));
        m.put32(r + 32, s.value[i]);
    }
    for (u32 i = 0; i < 6; ++i) m.put32(kRivalValues + 4 * i, s.rivals[i]);
}

// The native side's context, made anew for each state.
struct NativeVariants {
    std::unique_ptr<NativeRuntimeContext> context = std::make_unique<NativeRuntimeContext>();
    platform::RaceAssetPack pack;
    std::array<std::uint8_t, 64 * 8> arena{};
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 8};
};

inline void lay_variants_native(NativeVariants& n, const VariantState& s) {
    NativeRuntimeContext& c = *n.context;
    platform::set_guest_word(c.start.g_656234, s.code);
    c.mode.current = s.race_state;
    platform::race_set_over_state_450230(c.race.manager, s.over);
    c.race.manager.state.put32(kManagerKind, s.kind);
    c.race.manager.state.put32(kManagerStage, s.stage);
    driving::Bytes car(c.frontend.g_7804b0.data(), c.frontend.g_7804b0.size());
    car.putf(kCarSpeed, s.speed);
    car.data[kCarGrip] = s.grip;
    n.pack.bytes.assign(68, 0);
    driving::Bytes(n.pack.bytes.data(), n.pack.bytes.size()).put32(32, s.mission_kind3 ? 3 : 0);
    n.pack.count = 1;
    c.start.race_pack = &n.pack;
    driving::Bytes::store32(c.race.manager.g_83637c.data(), 0);
    platform::NativeRaceVariants& records = platform::native_race_variants(c);
    records.speed_reference = s.reference;
    platform::Variant8& v8 = records.variant8;
    v8.goal_load_state = 3;
    c.start.g_8361b4[0] = s.active;
    for (u32 i = 0; i < 3; ++i) v8.kind_points[i] = s.sectors[i];
    v8.spare = s.sectors[3];
    for (u32 i = 0; i < 15; ++i) v8.stage_points[i] = s.stages[i];
    v8.total = s.total;
    platform::Variant9& v9 = records.variant9;
    c.race.manager.variant9_state = s.attack_state;
    v9.grade = s.level;
    v9.count = s.count;
    v9.records = s.first;
    v9.selected = s.current;
    v9.countdown = static_cast<std::int32_t>(s.countdown);
    v9.active = s.start_flag;
    for (u32 i = 0; i < kAttackWords; ++i) v9.set_block_word(kAttackBlock + 4 * i, s.block[i]);
    c.frontend.event.race_variant = s.play_mode;
    c.race.manager.racer_word = s.racer_word;
    platform::RacerSetupState& setup = c.mission_events.racer_setup;
    setup.racers.assign(std::size_t{kRacerBytes} * s.racers, 0);
    setup.count = s.racers;
    for (u32 i = 0; i < s.racers; ++i) {
        driving::Bytes r(setup.racers.data() + kRacerBytes * i, kRacerBytes);
        r.put32(76, s.car_slot[i]);
        r.put32(96, s.keeps[i]);
        r.data[118] = static_cast<std::uint8_t>(s.rival[i]);
        r.put32(32, s.value[i]);
    }
    platform::set_guest_word(c.mission.g_80fb04, s.racers);
    platform::set_guest_word(c.race.g_80fb14, 1);
    platform::set_guest_word(c.mission.g_80fb0c, s.value_record);
    for (u32 i = 0; i < 6; ++i) driving::Bytes::store32(records.rival_table.data() + 4 * i, s.rivals[i]);
    // The traffic module's side of the racers' cars: the car work of slot
    // 8 and the player's route position in it.
    if (s.racers == 0) return;
    c.events.slots[8].argument = kReleasedWork;
    c.race.work.assign(4336, 0);
    driving::Bytes work(c.race.work.data(), c.race.work.size());
    work.put32(3024, s.car_value);
    work.put32(12, s.car_flags);
    work.data[608] = static_cast<std::uint8_t>(s.route_position);
    work.data[609] = static_cast<std::uint8_t>(s.route_position >> 8);
    platform::native_race_traffic(c).score.latched = s.traffic_stopped;
}

// The racers' cars released as the release's caller in the traffic module
// sees them, over a context laid from the same state: the translation's
// call out to 0x4763D0 runs the same native release, whose writes to the
// racer records go back to the guest's.
inline std::unique_ptr<NativeVariants>& release_side() {
    static std::unique_ptr<NativeVariants> n;
    return n;
}
inline void lay_release_side(const VariantState& s) {
    release_side() = std::make_unique<NativeVariants>();
    lay_variants_native(*release_side(), s);
}
inline u32 release_through_the_traffic(TranslatedFixture& f, const platform::PcRaceCall& c) {
    NativeVariants& n = *release_side();
    if (!platform::native_race_score(*n.context, n.stack, 0x4763D0, c.args[0]))
        throw std::runtime_error("4763D0: the traffic module refused the release");
    const std::vector<std::uint8_t>& racers = n.context->mission_events.racer_setup.racers;
    for (std::size_t i = 0; i < racers.size(); ++i) f.memory.put8(kRacers + static_cast<u32>(i), racers[i]);
    return 0;
}
// The releases the traffic module ran, a caller's count of them.
inline u32 traffic_releases(NativeRuntimeContext& c) { return platform::native_race_traffic(c).score_runs; }

// The release's words as a caller reads them: the racer count (0x477320),
// the started flag, the value record and the six rival values.
inline std::vector<u32> racers_reads_guest(const TranslatedFixture& f) {
    std::vector<u32> out{f.memory.u32(kRacerCount), f.memory.u32(kRacersStarted), f.memory.u32(kValueRecord)};
    for (u32 i = 0; i < 6; ++i) out.push_back(f.memory.u32(kRivalValues + 4 * i));
    return out;
}
inline std::vector<u32> racers_reads_native(NativeRuntimeContext& c) {
    std::vector<u32> out{platform::guest_word(c.mission.g_80fb04), platform::guest_word(c.race.g_80fb14),
                         platform::guest_word(c.mission.g_80fb0c)};
    const auto& table = platform::native_race_variants(c).rival_table;
    for (u32 i = 0; i < 6; ++i) out.push_back(driving::Bytes::load32(table.data() + 4 * i));
    return out;
}


// Variant 8's words as a caller reads them: the active byte, the four
// sector slots (0x495500), the fifteen stages (0x495510) and the total the
// stage end and goal enter; and whether the next frame takes the goal
// course as loaded (a load state above 2) or loads it first.
inline std::vector<u32> variant8_reads_guest(const TranslatedFixture& f) {
    std::vector<u32> out{f.memory.u8(kActive)};
    for (u32 i = 0; i < 4; ++i) out.push_back(f.memory.u32(kSectors + 4 * i));
    for (u32 i = 0; i < 15; ++i) out.push_back(f.memory.u32(kStages + 4 * i));
    out.push_back(f.memory.u32(kTotal));
    out.push_back(f.memory.u32(kLoadState) > 2 ? 1 : 0);
    return out;
}
inline std::vector<u32> variant8_reads_native(NativeRuntimeContext& c) {
    const platform::Variant8& v = platform::variant8(c);
    std::vector<u32> out{c.start.g_8361b4[0]};
    for (u32 i = 0; i < 3; ++i) out.push_back(v.kind_points[i]);
    out.push_back(v.spare);
    for (u32 i = 0; i < 15; ++i) out.push_back(v.stage_points[i]);
    out.push_back(v.total);
    out.push_back(v.goal_load_state > 2 ? 1 : 0);
    return out;
}

// Variant 9's: its state (the accessors' on and running tests), the block's
// eight words, the grade, the records, their count and the selected one,
// the race's start flag and countdown, the play mode and whether the
// racers went.
inline std::vector<u32> variant9_reads_guest(const TranslatedFixture& f) {
    const PcRaceMemory& m = f.memory;
    std::vector<u32> out{m.u32(kAttackState)};
    for (u32 i = 0; i < kAttackWords; ++i) out.push_back(m.u32(kAttackBlock + 4 * i));
    for (const u32 a : {kLevel, kFirst, kRecordCount, kCurrent}) out.push_back(m.u32(a));
    out.push_back(m.u8(kStartFlag));
    out.push_back(m.u32(kCountdown));
    out.push_back(callees().play_mode);
    out.push_back(callees().released ? 1 : 0);
    return out;
}
inline std::vector<u32> variant9_reads_native(NativeRuntimeContext& c, u32 laid_racer_word) {
    const platform::Variant9& v = platform::variant9(c);
    std::vector<u32> out{c.race.manager.variant9_state};
    for (u32 i = 0; i < kAttackWords; ++i) out.push_back(v.block_word(kAttackBlock + 4 * i));
    for (const u32 w : {v.grade, v.records, v.count, v.selected}) out.push_back(w);
    out.push_back(v.active);
    out.push_back(static_cast<u32>(v.countdown));
    out.push_back(c.frontend.event.race_variant);
    out.push_back(laid_racer_word != 0 && c.race.manager.racer_word == 0 ? 1 : 0);
    return out;
}

}  // namespace velora::test::modules_states
