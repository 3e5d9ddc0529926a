// The call hook's rows that hand a call to another module's one body or do
// the routine's small work inline: sound and music, modes and resources,
// the scene and race-area rows, the LAN guards and the LAN finish.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "bridge/bytes.h"
#include "install/exe_packs.h"
#include "race/race_area_manager.h"
#include "race/race_score.h"
#include "race_core/race_sound_module.h"
#include "hud/race_hud_runtime.h"
#include "robots/object_db.h"
#include "vehicle/car_event_invoke.h"
#include "vehicle/vehicle_construction.h"
#include "race_end/race_end_hook.h"
#include "race_end/race_end_runner.h"
#include "race_end_fixture.h"
#include "network/pc_network.h"
#include "network/pc_network_services.h"
#include "runtime/event_control.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora::platform;
namespace driving = velora::driving;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;
using velora::test_support::RaceEndFixture;
using u32 = std::uint32_t;

struct RoutedRows : RaceEndFixture {
    struct Outcome {
        bool ok = true;
        u32 eax = 0;
        u32 fault_address = 0;
        std::string fault;
    };
    Outcome call_one(u32 address, std::vector<u32> args = {}, u32 ecx = 0) {
        Outcome o;
        testing::internal::CaptureStderr();
        o.ok = run([&](PcRaceContext& race) {
            PcRaceCall c;
            c.address = address;
            c.ecx = ecx;
            for (u32 a : args) c.args[c.count++] = a;
            o.eax = race.service(c);
        });
        testing::internal::GetCapturedStderr();
        if (!o.ok) {
            o.fault_address = end().fault_address;
            o.fault = end().fault_text;
            end().fault_latched = false;
        }
        return o;
    }
    u32 released(u32 address) {
        const auto it = end().released.find(address);
        return it == end().released.end() ? 0 : it->second;
    }
};

struct Case {
    const char* what;
    u32 address;
    std::vector<u32> args;
    u32 eax;
    const char* fault;  // null: answered
};

void expect_cases(RoutedRows& t, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const RoutedRows::Outcome o = t.call_one(c.address, c.args);
        EXPECT_EQ(o.ok, c.fault == nullptr) << c.what << ": " << o.fault;
        if (c.fault == nullptr)
            EXPECT_EQ(o.eax, c.eax) << c.what;
        else
            EXPECT_EQ(o.fault, c.fault) << c.what;
    }
}

TEST_F(RoutedRows, GuardsAndMissingObjectsFaultByName) {
    context.race_area.reset();
    context.renderer_links = {};
    expect_cases(*this, {
        {"bank object without a renderer", 0x4066D0, {0x2230001, 0}, 0, "PC 4066D0: no renderer for the bank objects"},
        {"mesh flags without a renderer", 0x406730, {1, 2, 3}, 0, "PC 406730: no renderer for the bank objects"},
        {"shaders without a renderer", 0x4103F0, {1, 2}, 0, "PC 4103F0: no renderer for the bank objects"},
        {"light words without a renderer", 0x407E40, {0, 1, 2, 3, 4, 5}, 0, "PC 407E40: no renderer for the light records"},
        {"mesh count without an area", 0x406780, {1}, 0, "PC 406780: no AREA owner for the bank objects"},
        {"glow record unbound", 0x4162B0, {}, 0, "PC 4162B0: glow record 8A8C18 not bound"},
        {"another car's shadow", 0x46BA20, {0x7804B4}, 0, "PC 46BA20: car shadow of another car"},
        {"another car's collision", 0x4F6E40, {0x799B38}, 0, "PC 4F6E40: 4F6E40 on another car"},
        {"object db not built: at its step", 0x448CD0, {0x5EF00000}, 0, "PC 448B90: object db not built"},
        {"area loader idle without an area", 0x44FCC0, {0}, 0, nullptr},
        {"area loader asked without an area", 0x44FCE0, {5}, 0, "PC 44FCE0: 44FCC0 / 44FCE0 with no AREA owner"},
        {"slots on another object", 0x446CF0, {}, 0, "PC 446CF0: embedded slots outside 84A320"},
    });
}

TEST_F(RoutedRows, MusicAndSoundReachTheHostAndTheSoundState) {
    struct Host {
        std::vector<std::vector<u32>> plays, stops;
        std::vector<u32> effects;
        bool accept = false;
    } host;
    context.session.music.user = &host;
    context.session.music.play = [](void* u, u32 a, u32 b, u32 c) {
        static_cast<Host*>(u)->plays.push_back({a, b, c});
        return true;
    };
    context.session.music.stop = [](void* u, u32 a) {
        static_cast<Host*>(u)->stops.push_back({a});
        return true;
    };
    context.session.effect.user = &host;
    context.session.effect.play = [](void* u, u32 id) {
        static_cast<Host*>(u)->effects.push_back(id);
        return static_cast<Host*>(u)->accept;
    };
    expect_cases(*this, {
        {"music start", 0x401000, {1, 28, 0}, 1, nullptr},
        {"music stop", 0x401030, {3}, 1, nullptr},
        {"music stop of channel 0", 0x401050, {3}, 0, nullptr},
    });
    EXPECT_EQ(host.plays, (std::vector<std::vector<u32>>{{1, 28, 0}}));
    EXPECT_EQ(host.stops, (std::vector<std::vector<u32>>{{3}, {0}}));
    EXPECT_EQ(end().music_requests, 1u);
    EXPECT_EQ(end().last_music_track, 28u);
    EXPECT_EQ(end().music_stops, 2u);

    // A menu sound the host declines is counted as released; one it takes is not.
    EXPECT_TRUE(call_one(0x4249F0, {7}).ok);
    EXPECT_EQ(released(0x4249F0), 1u);
    host.accept = true;
    EXPECT_TRUE(call_one(0x4249F0, {8}).ok);
    EXPECT_EQ(released(0x4249F0), 1u);
    EXPECT_EQ(host.effects, (std::vector<u32>{7, 8}));

    // The full sound reset clears the first word of all 17 channel records
    // and only that, and holds the race sound's event.
    RaceSoundState& state = context.race.sound.state;
    for (u32 ch = 0; ch < 17; ++ch)
        for (u32 p = 0; p < 6; ++p) state.put32(race_sound::kChannels + 24 * ch + 4 * p, 0x7FFF);
    EXPECT_TRUE(call_one(0x424AE0).ok);
    for (u32 ch = 0; ch < 17; ++ch) {
        EXPECT_EQ(state.u32(race_sound::kChannels + 24 * ch), 0u) << ch;
        EXPECT_EQ(state.u32(race_sound::kChannels + 24 * ch + 4), 0x7FFFu) << ch;
    }
    EXPECT_NE(context.events.slots[383].flags & driving::kEventSuspended, 0);
    EXPECT_EQ(context.events.slots[384].flags & driving::kEventSuspended, 0);
    EXPECT_TRUE(call_one(0x427630).ok);
    EXPECT_EQ(end().sound_resets, 2u);

    // The unload keeps every argument in order.
    context.race_area_inputs.unloaded_sound_banks.clear();
    EXPECT_TRUE(call_one(0x4278C0, {0x800}).ok);
    EXPECT_TRUE(call_one(0x4278C0, {0x300}).ok);
    EXPECT_EQ(context.race_area_inputs.unloaded_sound_banks, (std::vector<u32>{0x800, 0x300}));
    for (u32 address : {0x4276B0u, 0x4489C0u, 0x44C3D0u, 0x4F2210u}) {
        EXPECT_TRUE(call_one(address).ok);
        EXPECT_EQ(released(address), 1u) << std::hex << address;
    }

    // The preview is the race sound's own body, with the game byte as its option.
    RaceSoundState expected = state;
    context.race.g_83036c[0] = 2;
    race_sound_preview_427b10(expected, 2, true);
    EXPECT_TRUE(call_one(0x427B10, {0, 0, 1}).ok);
    EXPECT_EQ(state.bytes, expected.bytes);
}

TEST_F(RoutedRows, ModeRequestResourcesAndReward) {
    context.start.owned.hold_43f9c0 = 1;
    context.mode.argument = 5;
    context.mode.request_pending = 0;
    EXPECT_TRUE(call_one(0x43F990, {20}).ok);
    EXPECT_EQ(context.mode.requested, 20u);
    EXPECT_EQ(context.mode.request_pending, 1u);
    EXPECT_EQ(context.start.owned.hold_43f9c0, 0);
    EXPECT_EQ(context.mode.argument, 0u);

    // The two shared models' entries outside mode 24: an accepted request
    // leaves its entry free again.
    context.mode.current = 3;
    driving::PcRuntimeResourceEntry448ad0& entry = context.frontend.loader.resources[0];
    entry.state = 7;
    EXPECT_TRUE(call_one(0x448AD0, {0xBA, 8}).ok);
    EXPECT_EQ(entry.state, 7u);
    EXPECT_EQ(entry.value, 8u);
    // A refused one (the entry not free) leaves it as it was.
    entry.state = 2;
    EXPECT_EQ(call_one(0x448AD0, {0xBA, 9}).eax, 0u);
    EXPECT_EQ(entry.state, 2u);
    EXPECT_EQ(entry.value, 8u);
    context.frontend.loader.busy = 0;
    EXPECT_EQ(call_one(0x448980).eax, 1u);
    context.frontend.loader.busy = 1;
    EXPECT_EQ(call_one(0x448980).eax, 0u);

    // The reward: only for race variants 5 and 6.
    context.frontend.event.race_variant = 1;
    EXPECT_EQ(call_one(0x499890).eax, 0u);
    EXPECT_EQ(end().rewards, 0u);

    // The vehicle creation queue is reset through its own body.
    EXPECT_TRUE(call_one(0x49FA60).ok);
}

TEST_F(RoutedRows, SceneRowsCountWhatTheyCouldNotHandOn) {
    context.renderer_links = {};
    // No renderer: the reflection counts a release under the model routine.
    EXPECT_TRUE(call_one(0x46BBC0).ok);
    EXPECT_EQ(released(0x406630), 1u);
    EXPECT_EQ(released(0x46BBC0), 0u);
    // No car display: the shadow counts a miss.
    EXPECT_TRUE(call_one(0x46BA20, {0x7804B0}).ok);
    EXPECT_TRUE(call_one(0x46BB20, {0x7804B0}).ok);
    EXPECT_EQ(end().shadow_misses, 2u);
    std::vector<u32> shown;
    context.car_events.car_display = [&](u32 routine, driving::Bytes car) {
        shown.push_back(routine);
        return car.size == 4336;
    };
    EXPECT_TRUE(call_one(0x46BA20, {0x7804B0}).ok);
    EXPECT_EQ(end().shadow_misses, 2u);
    EXPECT_EQ(shown, (std::vector<u32>{0x46BA20}));
    // A display that refuses the car counts a miss as no display does.
    context.car_events.car_display = [&](u32 routine, driving::Bytes car) {
        shown.push_back(routine);
        return routine != 0x46BB20 && car.size == 4336;
    };
    EXPECT_TRUE(call_one(0x46BB20, {0x7804B0}).ok);
    EXPECT_EQ(end().shadow_misses, 3u);
    EXPECT_TRUE(call_one(0x46BA20, {0x7804B0}).ok);
    EXPECT_EQ(end().shadow_misses, 3u);
    EXPECT_EQ(shown, (std::vector<u32>{0x46BA20, 0x46BB20, 0x46BA20}));
    context.car_events.car_display = nullptr;

    // The glow record's first float, a quarter of it.
    std::array<std::uint8_t, 68> glow{};
    driving::Bytes::store32(glow.data(), std::bit_cast<u32>(3.0f));
    context.renderer_links.globals_8a8c18 = glow.data();
    EXPECT_EQ(call_one(0x4162B0).eax, std::bit_cast<u32>(0.75f));
    context.renderer_links.globals_8a8c18 = nullptr;

    // 0x42DFD0 clears the pending 2D words and counts a release.
    end().pending_2d = 9;
    end().pending_2d_wide = 9;
    EXPECT_TRUE(call_one(0x42DFD0).ok);
    EXPECT_EQ(end().pending_2d, 0u);
    EXPECT_EQ(end().pending_2d_wide, 0u);
    EXPECT_EQ(released(0x42DFD0), 1u);
}

TEST_F(RoutedRows, CourseMatrixNeedsItsDescriptors) {
    // No first record: the descriptor word is 0 and nothing happens.
    context.game_mode.course_pack = nullptr;
    EXPECT_TRUE(call_one(0x44C0D0).ok);
    // A first record names a descriptor, but none are loaded.
    driving::Bytes::store32(context.game_mode.course.first_copy + 20, 3);
    EXPECT_EQ(call_one(0x44C0D0).fault, "PC 44C0D0: course descriptors not loaded");
    // Two descriptors loaded: the first record's index picks the one whose
    // position the placement takes; an index at the count is refused.
    CourseAssetPack pack;
    driving::PcCourseDescriptorPackR078& d = pack.descriptors;
    d.descriptor_count = 2;
    const float at[2][3] = {{1.5f, 2.5f, 3.5f}, {-100.25f, 200.5f, 30000.0f}};
    for (u32 i = 0; i < 2; ++i) {
        for (u32 k = 0; k < 3; ++k) driving::Bytes::store32(d.images[i].data() + 128 + 4 * k, std::bit_cast<u32>(at[i][k]));
        d.entries[i] = {1001 + i, d.images[i].data(), d.images[i].size()};
    }
    context.game_mode.course_pack = &pack;
    struct Row {
        u32 index;
        const char* fault;  // null: placed at at[index]
    };
    for (const Row& r : {Row{1, nullptr}, Row{0, nullptr}, Row{2, "PC 44C0D0: course descriptor index"},
                         Row{0xFFFFFFFF, "PC 44C0D0: course descriptor index"}}) {
        std::memset(context.game_mode.course.placement, 0xEE, sizeof context.game_mode.course.placement);
        driving::Bytes::store32(context.game_mode.course.first_copy + 28, r.index);
        const Outcome o = call_one(0x44C0D0);
        EXPECT_EQ(o.ok, r.fault == nullptr) << r.index << ": " << o.fault;
        const std::uint8_t* p = context.game_mode.course.placement;
        if (r.fault != nullptr) {
            EXPECT_EQ(o.fault, r.fault) << r.index;
            EXPECT_EQ(p[0], 0xEE) << r.index;
            continue;
        }
        EXPECT_EQ(driving::Bytes::load32(p), std::bit_cast<u32>(1.0f)) << r.index;
        for (u32 k = 0; k < 3; ++k)
            EXPECT_EQ(driving::Bytes::load32(p + 48 + 4 * k), std::bit_cast<u32>(at[r.index][k])) << r.index << " " << k;
    }
    context.game_mode.course_pack = nullptr;
}

TEST_F(RoutedRows, RacerTableRecordsByRank) {
    RacerSetupState& racers = context.mission_events.racer_setup;
    racers.count = 2;
    racers.table28.assign(3 * 28, 0);
    racers.table28[28 + 16] = 0xFF;  // rank 1 empty
    driving::Bytes::store32(racers.table28.data() + 2 * 28 + 4, 777);
    struct Row {
        u32 rank;
        u32 eax;
    };
    const Row rows[] = {{0, 0x5C000000}, {1, 0}, {2, 0x5C000038}, {3, 0}, {0xFFFFFFFF, 0}};
    for (const Row& r : rows) EXPECT_EQ(call_one(0x476710, {r.rank}).eax, r.eax) << r.rank;
    // The record at the count is read when the table holds it, and the run maps it.
    u32 time = 0;
    EXPECT_TRUE(run([&](PcRaceContext& race) { time = race.memory.u32(call(race, 0x476710, {2}) + 4); }));
    EXPECT_EQ(time, 777u);
    racers.table28.resize(2 * 28);
    EXPECT_EQ(call_one(0x476710, {2}).fault, "PC 476710: racer table 80FB20 shorter than its count");
}

TEST_F(RoutedRows, AreaLoaderWaitsForItsSlots) {
    NativeRaceAreaRuntime& area = native_race_area(context);
    area.slots[3].async.active = 1;
    area.slots[3].async.state = 2;
    PcRaceMemory& m = native_race_area_memory(context);
    m.put32(0x7D34C4, 0x55);
    m.put32(0x7D34A8, 0x66);
    // Still loading: 0 and nothing written.
    m.put32(0x7D34C0, 0xA5A5A5A5);
    {
        const auto diff = GuestDiff::writable(m);
        EXPECT_EQ(call_one(0x44FCC0, {7}).eax, 0u);
        EXPECT_TRUE(diff.wrote(GuestWrites()));
    }
    area.slots[3].async.state = 3;
    {
        const auto diff = GuestDiff::writable(m);
        EXPECT_TRUE(call_one(0x44FCC0, {7}).ok);
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(0x7D34C4, 7).u32(0x7D34A8, 0)));
    }
    {
        const auto diff = GuestDiff::writable(m);
        EXPECT_TRUE(call_one(0x44FCE0, {9}).ok);
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(0x7D34C0, 9)));
    }
}

TEST_F(RoutedRows, LanGuardsFollowTheNetworkManager) {
    struct Row {
        u32 address;
        u32 eax;
        const char* text;
    };
    const Row rows[] = {
        {0x4556F0, 1, "7F1930/7F1884 with a network manager"},
        {0x455710, 0, "network manager present"},
        {0x455AB0, 0, "network manager present"},
        {0x45A840, 0, "network manager present"},
        {0x455B40, 1, "network manager present"},
        {0x45A920, 1, "network manager present"},
        {0x45AA50, 1, "network manager present"},
    };
    for (const Row& r : rows) {
        context.race_area_inputs.network_manager = 0;
        const Outcome free = call_one(r.address);
        EXPECT_TRUE(free.ok) << std::hex << r.address;
        EXPECT_EQ(free.eax, r.eax) << std::hex << r.address;
        context.race_area_inputs.network_manager = 1;
        const Outcome held = call_one(r.address);
        EXPECT_EQ(held.fault_address, r.address);
        char want[96];
        std::snprintf(want, sizeof want, "PC %X: %s", r.address, r.text);
        EXPECT_EQ(held.fault, want);
    }
    context.race_area_inputs.network_manager = 0;
    context.race.g_7dd138[0] = 3;
    EXPECT_TRUE(call_one(0x455730).ok);
    EXPECT_EQ(context.race.g_7dd138[0], 0);
    EXPECT_EQ(released(0x455730), 1u);
}

TEST_F(RoutedRows, LanCountsAndGradeOutsideAndInsideLanRaces) {
    end().game.grade_word = 5;
    end().game.player_count = 1;
    context.frontend.event.race_variant = 3;
    EXPECT_EQ(call_one(0x496510).eax, 5u);
    EXPECT_EQ(call_one(0x496440).eax, 1u);
    EXPECT_TRUE(call_one(0x495A10, {9}).ok);
    EXPECT_EQ(end().game.selection, 9u);
    // A LAN race without a session faults at the network routine it needs.
    context.frontend.event.race_variant = 4;
    const Outcome grade = call_one(0x496510);
    EXPECT_EQ(grade.fault, "PC 45A0B0: variant 4 ranking: no LAN session");
    const Outcome players = call_one(0x496440);
    EXPECT_EQ(players.fault, "PC 456E30: variant 4 player count: no LAN session");
}

// The LAN rows over a started network module: the session word and the
// network routine's answer each decide between the answer and the named
// fault. The car table holds three entries; a player record of its own
// (id 0x2A7, state 3) sits in the block's spare bytes, and a damaged table
// names a record outside every mapping, so the network routine itself fails.
TEST_F(RoutedRows, LanRowsNeedTheSessionAndTheNetworkAnswer) {
    ASSERT_TRUE(native_network_tick_454670(context)) << native_network_stats().last_fault;
    constexpr u32 kTable = 0x7DE418, kPlayer = kTable + 0x1800, kSessionWord = 0x7D68AC, kSession = 0x701000;
    std::uint8_t* t = context.race.car_world.car_block_7de418.data();
    auto put = [&](u32 at, u32 v) { driving::Bytes::store32(t + at, v); };
    auto entry = [](u32 i) { return 4 + 108 * i; };
    // Entry 0 finished first (stamp 100, time 10, done byte set), entry 1
    // still racing, connected through the player record and clocked at
    // 2000, entry 2 (this machine's) finished second (stamp 500, time 20).
    // The race clock is 1000: the two finishes are past every live clock.
    auto lay = [&](u32 player) {
        std::fill(t, t + 0x2000, std::uint8_t{0});
        put(0, 3);
        put(entry(0) + 56, 100);
        put(entry(0) + 60, 10);
        t[entry(0) + 88] = 1;
        put(entry(1), player);
        put(entry(1) + 4, 0x2A7);
        put(entry(1) + 36, 2000);
        put(entry(2) + 56, 500);
        put(entry(2) + 60, 20);
        t[entry(2) + 88] = 1;
        driving::Bytes::store32(t + 0x1800, 0x2A7);
        put(0x1808, 3);
        driving::Bytes::store32(context.race.g_7f1938.data(), 1000);
        context.race.g_7dd138[0] = 2;
    };
    end().game.player_count = 7;
    end().game.grade_word = 9;
    context.frontend.event.race_variant = 4;
    struct Row {
        const char* what;
        u32 session, player, address;
        std::vector<u32> args;
        u32 eax;
        const char* fault;  // null: answered
    };
    const u32 kNowhere = 0xFFFFF000;
    const std::vector<Row> rows = {
        {"player count: no session", 0, kPlayer, 0x496440, {}, 0, "PC 456E30: variant 4 player count: no LAN session"},
        {"player count: the racing entries", kSession, kPlayer, 0x496440, {}, 3, nullptr},
        {"player count: the network routine fails", kSession, kNowhere, 0x496440, {}, 0,
         "PC 456E30: variant 4 player count: no LAN session"},
        {"grade: no session", 0, kPlayer, 0x496510, {}, 0, "PC 45A0B0: variant 4 ranking: no LAN session"},
        {"grade: second place", kSession, kPlayer, 0x496510, {}, 5, nullptr},
        {"grade: the network routine fails", kSession, kNowhere, 0x496510, {}, 0,
         "PC 45A0B0: variant 4 ranking: no LAN session"},
        {"goal service: no session", 0, kPlayer, 0x456E10, {6, 7}, 0,
         "PC 456E10: variant 3/4 goal service: no LAN session"},
        {"goal service: the connected entries", kSession, kPlayer, 0x456E10, {6, 7}, 1, nullptr},
        {"goal service: the network routine fails", kSession, kNowhere, 0x456E10, {6, 7}, 0,
         "PC 456E10: variant 3/4 goal service: no LAN session"},
    };
    for (const Row& r : rows) {
        lay(r.player);
        native_network_put32(kSessionWord, r.session);
        ASSERT_EQ(native_network_u32(kSessionWord), r.session) << r.what;
        const Outcome o = call_one(r.address, r.args);
        EXPECT_EQ(o.ok, r.fault == nullptr) << r.what << ": " << o.fault;
        if (r.fault == nullptr)
            EXPECT_EQ(o.eax, r.eax) << r.what;
        else
            EXPECT_EQ(o.fault, r.fault) << r.what;
    }
    // An entry not yet past the slowest live clock ranks -1 (0xFF): no
    // grade rather than 6 - 255.
    lay(kPlayer);
    native_network_put32(kSessionWord, kSession);
    put(entry(2) + 56, 1500);
    EXPECT_EQ(call_one(0x496510).eax, 0u);
}

TEST_F(RoutedRows, LanFinishWritesTheEntryBeforeItsNetworkStep) {
    context.race.g_7dd138[0] = 2;
    driving::Bytes::store32(context.race.g_7f1938.data(), 0x1234);
    auto& block = context.race.car_world.car_block_7de418;
    std::fill(block.begin(), block.end(), std::uint8_t{0xA5});
    const GuestDiff diff(std::span<const std::uint8_t>(block.data(), block.size()), 0x7DE418);
    const Outcome o = call_one(0x457940);

    // The CommRace step runs in the traffic module's network run, which
    // needs the course world a race has: without one its refusal is named.
    EXPECT_EQ(o.fault_address, 0x456790u);
    EXPECT_EQ(o.fault, "PC 456790: 457940: CommRace 456790: collision world transform not initialized");
    // Entry 2's three time words, and nothing of the step after the network
    // call (its done byte +92 stays).
    const u32 entry = 0x7DE418 + 108 * 2;
    EXPECT_TRUE(diff.wrote(GuestWrites().u32(entry + 40, 0x1234).u32(entry + 44, 0x1234).u32(entry + 88, 0x1234)));
}

TEST_F(RoutedRows, OtherModulesBodiesAnswer) {
    // The autoscene's refusals carry the robots' text.
    const Outcome scene = call_one(0x4B5FC0);
    if (!scene.ok) { EXPECT_EQ(scene.fault.rfind("PC 4B5FC0: AUTOSCENE: ", 0), 0u) << scene.fault; }
}

// The reward is asked for once: a reward word already set answers 1 as it
// is, in both variants that ask.
TEST_F(RoutedRows, RewardIsAskedOnceForVariantsFiveAndSix) {
    auto& gad = native_race_hud(context).gad;
    for (u32 variant : {5u, 6u}) {
        context.frontend.event.race_variant = variant;
        gad.put32(0x67EE4C, 3);
        EXPECT_EQ(call_one(0x499890).eax, 1u) << variant;
        EXPECT_EQ(gad.u32(0x67EE4C), 3u) << variant;
        EXPECT_EQ(end().rewards, 0u) << variant;
    }
    // Asked with no licence progress: none due, and the word says so.
    gad.put32(0x67EE4C, 0xFFFFFFFF);
    EXPECT_EQ(call_one(0x499890).eax, 0u);
    EXPECT_EQ(gad.u32(0x67EE4C), 0xFFFFFFFFu);
    EXPECT_EQ(end().rewards, 0u);
}

// The object database's lookups by name, counted, and its misses.
TEST_F(RoutedRows, ObjectLookupsCountTheirMisses) {
    PcObjectDb& db = context.object_table;
    db.built = 1;
    db.count = 2;
    db.entries[0] = {static_cast<std::int32_t>(object_db_hash_448a70("CAR07")), 42};
    db.entries[1] = {static_cast<std::int32_t>(object_db_hash_448a70("TREE")), 43};
    db.sorted = 0;
    auto put = [&](const char* text) { std::memcpy(end().text_buffer.data(), text, std::strlen(text) + 1); };
    const struct {
        const char* name;
        u32 handle, misses;
    } rows[] = {{"CAR07", 42, 0}, {"TREE", 43, 0}, {"CAR08", 0xFFFFFFFF, 1}, {"", 0xFFFFFFFF, 2}};
    u32 lookups = 0;
    for (const auto& r : rows) {
        put(r.name);
        EXPECT_EQ(call_one(0x448CD0, {0x5EF00000}).eax, r.handle) << r.name;
        EXPECT_EQ(context.object_db.lookups, ++lookups) << r.name;
        EXPECT_EQ(context.object_db.misses, r.misses) << r.name;
    }
}

// In mode 24 the area runtime answers the resource rows while it exists;
// without it, or in another mode, the frontend loader does.
TEST_F(RoutedRows, ModeTwentyFourResourcesGoToTheAreaWhileItExists) {
    context.frontend.loader.busy = 1;
    driving::PcRuntimeResourceEntry448ad0& entry = context.frontend.loader.resources[0];
    entry.state = 7;
    entry.value = 3;
    context.mode.current = 24;
    native_race_area(context);
    EXPECT_EQ(call_one(0x448980).eax, 1u);
    EXPECT_TRUE(call_one(0x448AD0, {0xBA, 8}).ok);
    EXPECT_EQ(entry.value, 3u);
    context.race_area.reset();
    EXPECT_EQ(call_one(0x448980).eax, 0u);
    context.frontend.loader.busy = 0;
    EXPECT_EQ(call_one(0x448980).eax, 1u);
    EXPECT_TRUE(call_one(0x448AD0, {0xBA, 8}).ok);
    EXPECT_EQ(entry.value, 8u);
}

// The miles file's categories: only SETUP and PRICES, only in the record
// 0x84BCB0, only with the file loaded; and a vehicle resource index outside
// the image's table.
TEST_F(RoutedRows, MilesCategoriesAndResourceTableRefuseByName) {
    end().miles_file_open = false;
    expect_cases(*this, {
        {"SETUP without the file", 0x4F1A90, {0x5CEE04, 0x84BCB0}, 0, "PC 4F1A90: unexpected category"},
        {"PRICES without the file", 0x4F1A90, {0x5CEDFC, 0x84BCB0}, 0, "PC 4F1A90: unexpected category"},
        {"SETUP in another record", 0x4F1A90, {0x5CEE04, 0x84BCB4}, 0, "PC 4F1A90: unexpected category"},
        {"resource index past the image", 0x46BBE0, {0x10000000}, 0, "PC 46BBE0: vehicle resource table"},
    });
}

// A vehicle creation queue that holds a failure refuses the model event's
// record and the reset, each at its own address.
TEST_F(RoutedRows, AFailedVehicleQueueRefusesByName) {
    native_vehicle_creation_queue(context).fault = 0x49FA80;
    expect_cases(*this, {
        {"model event on a failed queue", 0x4406A0, {0x501, 3}, 0, "PC 49FA80: 49FA80 record"},
        {"reset of a failed queue", 0x49FA60, {}, 0, "PC 49FA60: vehicle creation queue"},
    });
    native_vehicle_creation_queue(context).fault = 0;
    EXPECT_TRUE(call_one(0x49FA60).ok);
    EXPECT_TRUE(call_one(0x4406A0, {0x501, 3}).ok);
}

}  // namespace
