// The race HUD's event entry over a bare context: the callbacks it claims,
// the publishers' state machine and bookkeeping, the guest map it rebuilds
// for every navigation call, and its status line and report texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/bytes.h"
#include "bridge/course_probe.h"
#include "bridge/pc_matrix_stack.h"
#include "bridge/pc_race_memory.h"
#include "hud/race_hud_runtime.h"
#include "install/embedded_exe_ranges.h"
#include "network/network_map_shared.h"
#include "race/race_area_manager.h"
#include "race/race_hud_draws.h"
#include "race/race_hud_sprites.h"
#include "race/race_traffic.h"
#include "runtime/native_runtime_context.h"

namespace {

using namespace velora::platform;
using velora::driving::PcMatrixStack;
using u32 = std::uint32_t;

struct HudEvent : testing::Test {
    std::unique_ptr<NativeRuntimeContext> context = std::make_unique<NativeRuntimeContext>();
    std::array<std::uint8_t, 4 * 64> arena{};
    PcMatrixStack stack{arena.data(), arena.size(), 64, 1, 4};
    bool invoke(u32 callback) { return native_race_hud_event_invoke(*context, callback, 0, 0, stack, nullptr); }
    NativeRaceHudRuntime& hud() { return *context->race_hud; }
};

TEST_F(HudEvent, OnlyTheSixPublisherCallbacksAreClaimed) {
    for (const u32 other : {0u, 0x4970F1u, 0x4998C0u, 0x4BEB00u, 0x4964C0u, 0x4970E0u}) {
        EXPECT_FALSE(invoke(other)) << std::hex << other;
        EXPECT_FALSE(context->race_hud) << std::hex << other;  // refused before the runtime exists
    }
    struct Row {
        u32 callback;
        u32 NativeRaceHudRuntime::*counter;
    };
    const Row rows[] = {
        {0x4970F0, &NativeRaceHudRuntime::gad_inits},     {0x497210, &NativeRaceHudRuntime::gad_clears},
        {0x498590, &NativeRaceHudRuntime::gad_controls},  {0x4BC9E0, &NativeRaceHudRuntime::navi_inits},
        {0x4BCC40, nullptr},                              {0x4B8DF0, nullptr},
    };
    for (const Row& row : rows) {
        context = std::make_unique<NativeRuntimeContext>();
        context->frame_number = 40;
        set_guest_word(context->frontend.g_8a8cdc, 0xFFFFFFFE);
        EXPECT_TRUE(invoke(row.callback)) << std::hex << row.callback;
        ASSERT_TRUE(context->race_hud);
        EXPECT_EQ(hud().frame, 40u);
        EXPECT_EQ(native_sprite2d(*context).sprite_state.queue_lock, 0xFFFFFFFEu);
        if (row.counter != nullptr) {
            EXPECT_EQ(hud().*row.counter, 1u) << std::hex << row.callback;
        }
    }
}

// Control and destroy before a successful init run nothing: each is noted
// under its own address, the matrix stack untouched, the sounds drained.
TEST_F(HudEvent, ControlAndDestroyBeforeInitAreNotedAndDrainSounds) {
    native_race_hud(*context).sound_requests = {0x51, 0x52};
    context->race.sound.ring_gate = 2;         // open
    context->race.sound.ring_indices[0] = 31;  // drained up to 31, writing at 0: room
    context->frame_number = 7;
    EXPECT_TRUE(invoke(0x4BCC40));
    EXPECT_TRUE(invoke(0x4B8DF0));
    EXPECT_TRUE(invoke(0x4BCC40));
    EXPECT_EQ(hud().missing.at(0x4BCC40), 2u);
    EXPECT_EQ(hud().missing.at(0x4B8DF0), 1u);
    EXPECT_EQ(hud().navi_controls + hud().navi_destroys, 0u);
    EXPECT_EQ(stack.offset, 64);
    EXPECT_EQ(stack.depth, 1);
    EXPECT_TRUE(hud().sound_requests.empty());
    EXPECT_EQ(hud().sounds_enqueued, 2u);
    EXPECT_EQ(native_race_hud_status(*context),
              "hud variant=0 preset=0 sprani 0/0/0 draws=0 gad 0/0/0 navi 0/0/0 navi_draws=0 scene=0 mission=0 "
              "missing@7: 4b8df0x1 4bcc40x2");
}

// An init that fails on a bare context (its first read finds nothing
// mapped) leaves "(init failed)", counts the unmapped read, puts the matrix
// stack back, and keeps control and destroy out until an init succeeds.
TEST_F(HudEvent, AFailedInitBlocksControlAndDestroy) {
    context->frame_number = 3;
    ASSERT_TRUE(invoke(0x4BC9E0));
    EXPECT_EQ(hud().navi_inits, 1u);
    EXPECT_EQ(hud().navi_ready, 0);
    EXPECT_EQ(hud().navi_failed, 1);
    EXPECT_EQ(hud().missing.count(kNaviUnmapped), 1u);
    ASSERT_EQ(hud().unmapped_reads.size(), 1u);
    EXPECT_EQ(stack.offset, 64);
    EXPECT_EQ(stack.depth, 1);
    EXPECT_NE(native_race_hud_status(*context).find(" navi 1/0/0(init failed) navi_draws=0"), std::string::npos)
        << native_race_hud_status(*context);
    // Ready but failed still refuses.
    hud().navi_ready = 1;
    EXPECT_TRUE(invoke(0x4BCC40));
    EXPECT_EQ(hud().navi_controls, 0u);
    EXPECT_EQ(hud().missing.at(0x4BCC40), 1u);
    // Ready and not failed runs control, which fails here on the same read
    // and is noted under it, the stack put back.
    hud().navi_failed = 0;
    stack.offset = 128;
    EXPECT_TRUE(invoke(0x4BCC40));
    EXPECT_EQ(hud().navi_controls, 1u);
    EXPECT_EQ(hud().missing.at(kNaviUnmapped), 2u);
    EXPECT_EQ(stack.offset, 128);
    // Destroy runs and leaves the state not ready.
    EXPECT_TRUE(invoke(0x4B8DF0));
    EXPECT_EQ(hud().navi_destroys, 1u);
    EXPECT_EQ(hud().navi_ready, 0);
    EXPECT_TRUE(invoke(0x4BCC40));
    EXPECT_EQ(hud().navi_controls, 1u);
    EXPECT_EQ(hud().missing.at(0x4BCC40), 2u);
}

// A standard exception inside a navigation call is kept as the fault text
// and noted under the callback; the entry still drains and answers true.
TEST_F(HudEvent, AnExceptionBecomesTheFaultTextAndTheLatestWins) {
    NativeRaceHudRuntime& runtime = native_race_hud(*context);
    runtime.fault = "earlier";
    runtime.event_records.clear();  // the event table copy meets an empty view
    runtime.sound_requests = {9};
    EXPECT_TRUE(invoke(0x4BC9E0));
    EXPECT_EQ(hud().fault.rfind("4bc9e0: ", 0), 0u) << hud().fault;
    EXPECT_GT(hud().fault.size(), 8u);
    EXPECT_EQ(hud().missing.at(0x4BC9E0), 1u);
    EXPECT_TRUE(hud().sound_requests.empty());
    EXPECT_NE(native_race_hud_status(*context).find(" last=" + hud().fault), std::string::npos);
}

// The GAD control's LAN step reaches the race end's results routine with the
// word at 0x83670C; outside the result states it is not asked.
TEST_F(HudEvent, GadControlAsksTheLanStepOnlyInTheResultStatesOfModeFour) {
    struct Row {
        u32 variant, state;
        bool noted;
    };
    const Row rows[] = {{0, 19, false}, {4, 16, false}, {4, 19, true}, {4, 21, true}, {4, 22, true}};
    for (const Row& row : rows) {
        context = std::make_unique<NativeRuntimeContext>();
        context->frontend.event.race_variant = row.variant;
        context->mode.current = row.state;
        native_race_hud(*context).gad_level = 2.5f;
        ASSERT_TRUE(invoke(0x4970F0));
        ASSERT_TRUE(invoke(0x498590));
        EXPECT_EQ(hud().gad_controls, 1u);
        // The bare race end cannot run its results: 0x4985E4 answers
        // 0xFFFFFFFF, which the control reports.
        EXPECT_EQ(hud().missing.count(0x4985E4), row.noted ? 1u : 0u) << row.variant << "/" << row.state;
        if (!row.noted) {
            EXPECT_EQ(hud().gad_level, 0.0f);
        }
    }
}

TEST(HudTexts, WithoutARuntimeAndAWholeReport) {
    auto context = std::make_unique<NativeRuntimeContext>();
    EXPECT_EQ(native_race_hud_status(*context), "hud: no owner");
    EXPECT_EQ(native_race_hud_report(*context), "hud: no owner\n");
    NativeRaceHudRuntime& hud = native_race_hud(*context);
    context->frontend.event.race_variant = 3;
    context->mission_events.mission_scene = 12;
    hud.gad_inits = 1, hud.gad_controls = 20, hud.gad_displays = 19;
    hud.navi_inits = 1, hud.navi_controls = 18, hud.navi_displays = 17;
    hud.mission_controls = 5;
    hud.draws.resize(2);
    hud.sprani_draws.resize(1);
    hud.frame = 4;
    note(hud, 0x4BCC40);
    hud.frame = 9;
    note(hud, 0x42D710);
    note(hud, 0x42D710);
    note(hud, 0x4BCC40);
    hud.unmapped_reads[0x7F0000] = 2;
    hud.draws_executed[0x42CCE0] = 3;
    hud.scenes_rendered[0x2B000E] = 1;
    hud.fault = "4bcc40: broken";
    // A request the closed gate refuses, then one the open gate takes.
    hud.sound_requests = {0x518D};
    drain_sounds(*context, hud);
    context->race.sound.ring_gate = 2;
    context->race.sound.ring_indices[0] = 31;
    hud.sound_requests = {82, 0x518D};
    drain_sounds(*context, hud);
    const std::string status =
        "hud variant=3 preset=12 sprani 0/0/0 draws=0 gad 1/20/19 navi 1/18/17 navi_draws=2 scene=1 mission=5 "
        "missing@9: 42d710x2 4bcc40x1 last=4bcc40: broken";
    EXPECT_EQ(native_race_hud_status(*context), status);
    EXPECT_EQ(native_race_hud_report(*context),
              status +
                  "\n  missing (first frame): 4bcc40@4x2 42d710@9x2"
                  "\n  unmapped NAVI reads: 7f0000x2"
                  "\n  HUD draws executed: 42cce0x3"
                  "\n  SPRANI scenes rendered: 2b000ex1"
                  "\n  sounds 424940 (requests, enqueued 2, dropped by the 9563E8 gate 1): 52x1 518dx2"
                  "\n");
    // A later frame without notes shows no missing field.
    hud.frame = 10;
    EXPECT_EQ(native_race_hud_status(*context).find("missing@"), std::string::npos);
    hud.navi_failed = 1;
    EXPECT_NE(native_race_hud_status(*context).find("navi 1/18/17(init failed) navi_draws"), std::string::npos);
}

// The map of one rebuild over a bare context, mapping by mapping.
struct Mapping {
    u32 base;
    std::uint64_t length;
    bool writable;
    bool operator==(const Mapping&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Mapping& m) {
    return os << std::hex << "{" << m.base << ", " << m.length << (m.writable ? ", rw}" : ", ro}");
}

std::vector<Mapping> mappings(const PcRaceMemory& memory) {
    std::vector<Mapping> out;
    for (const PcRaceMemory::Region& r : memory.regions()) out.push_back({r.base, r.length, r.writable});
    return out;
}

// The race records the HUD reads: the relocated races when there are any,
// else the race pack's own bytes, else none; the selected record's address
// only with a pack to point into.
TEST(HudRebuild, TheRaceRecordsComeFromTheRelocatedRacesOrThePack) {
    const struct Row {
        const char* name;
        bool relocated, pack, pack_bytes;
        int first;  // the byte at 0x30000000 (-1: nothing mapped there)
        u32 record;
    } rows[] = {
        {"relocated races", true, true, true, 0xA5, 0x30000000u + 0x10 + 68},
        {"the pack's bytes", false, true, true, 0x5A, 0x30000000u + 0x10 + 68},
        {"an empty pack", false, true, false, -1, 0x30000000u + 0x10 + 68},
        {"no pack", false, false, false, -1, 0},
        {"relocated races and no pack", true, false, false, 0xA5, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto context = std::make_unique<NativeRuntimeContext>();
        NativeRuntimeContext& c = *context;
        if (r.relocated) c.mission_events.relocated_races.assign(2 * 68, 0xA5);
        RaceAssetPack pack;
        pack.records_offset = 0x10;
        if (r.pack_bytes) pack.bytes.assign(0x10 + 2 * 68, 0x5A);
        if (r.pack) c.start.race_pack = &pack;
        c.mission_events.manager.selected = 1;
        NativeRaceHudRuntime& hud = native_race_hud(c);
        rebuild(c, hud);
        if (r.first < 0)
            EXPECT_THROW(hud.memory.u8(0x30000000), PcRaceUnmapped);
        else
            EXPECT_EQ(hud.memory.u8(0x30000000), r.first);
        EXPECT_EQ(hud.memory.u32(0x83637C), r.record);
    }
}

TEST(HudRebuild, TheMappingsInOrderTheContextWordsWinningAndTheGhostBlocksReadOnly) {
    auto context = std::make_unique<NativeRuntimeContext>();
    NativeRuntimeContext& c = *context;
    c.events.slots[8].argument = 0x7804B0;
    c.race.parameter_view_address = 0x20000000;
    c.events.slots[385].argument = 0x79FE10;
    c.race.racer_buffers[1].resize(32);
    c.mission_events.relocated_races.resize(2 * 68);
    NativeRaceHudRuntime& hud = native_race_hud(c);
    rebuild(c, hud);

    std::vector<Mapping> expected;
    for (const EmbeddedExeRange& r : EmbeddedExeRanges)
        if (r.bytes != nullptr) expected.push_back({r.address, r.length, false});
    expected.insert(expected.end(), {{0x810120, 816, false}, {0x813738, 16, false}, {0x7D2D80, 1864, true},
                                     {0x635F2C, 3224, true}});
    for (const auto& [base, length] : std::vector<std::pair<u32, u32>>{
             {0x635F2C, 4}, {0x635F30, 4}, {0x7D2DA0, 64}, {0x7D3130, 64}, {0x7D3190, 64}, {0x7D2DE0, 120},
             {0x7D30A8, 120}, {0x7D33D8, 120}, {0x7D3124, 12}, {0x7D3178, 12}, {0x7D33B0, 4}, {0x7D33C0, 4},
             {0x7D33C4, 4}, {0x7D2E80, 4}, {0x7D2E88, 4}})
        expected.push_back({base, length, true});
    expected.insert(expected.end(),
                    {{0x78024C, 4, false}, {0x780258, 4, false}, {0x78026C, 4, false}, {0x780248, 1, true},
                     {0x799B30, 24600, false}, {0x79FB48, 410, false}, {0x7804B0, 4336, true},
                     {0x20000000, 9808, true}, {0x79FE10, 1024, true}, {0x7815A0, 23 * 4336, true},
                     {0x44100000, 32, true}, {0x80FB00, 4, false}, {0x80FB04, 4, true}, {0x80FB0C, 4, true},
                     {0x80FB14, 4, true}, {0x80FB1C, 4, false}, {0x80FB2C, 4, true}, {0x64E190, 4, true},
                     {0x64E194, 4, true}, {0x680AD4, 4, true}, {0x803710, 4, true}, {0x804388, 2, true},
                     {0x30000000, 136, false}});
    PcRaceMemory attack;
    native_race_attack_map(c, attack);
    for (const Mapping& m : mappings(attack)) expected.push_back(m);
    expected.insert(expected.end(),
                    {{0x83637C, 4, false}, {0x836374, 1, false}, {0x836388, 4, true}, {0x7C23E0, 1036, true},
                     {0x7D3650, 944, true}, {0x83036D, 1, true}, {0x8361B4, 1, true}, {0x830394, 1, true},
                     {0x7D2698, 4, true}, {0x95AF0C, 4, true}, {0x656234, 4, true}, {0x7551B4, 4, true},
                     {0x95B214, 4, true}, {0x84210C, 36, true}, {0x956BB4, 8, true}, {0x842800, 0x2200, true},
                     {0x688B00, 0x800, true}, {0x7F1900, 0x1100, true}, {0x7F8980, 0x400, true},
                     {0x7F9400, 0x200, true}, {0x7DE418, 8192, true}});
    PcRaceMemory shared;
    native_network_map_shared(c, shared);
    for (const Mapping& m : mappings(shared)) expected.push_back(m);
    expected.insert(expected.end(), {{0x7F1938, 4, true}, {0x7F2428, 4, true}, {0x7F8ABC, 4, true},
                                     {0x7F94C0, 4, true}, {0x7F95A8, 4, true}, {0x7F1994, 4, true},
                                     {0x7F1998, 96, true}, {0x7F1C64, 4, true}, {0x7F8B40, 4, true}});
    EXPECT_EQ(mappings(hud.memory), expected);

    // The course words win over the race area's globals they lie in.
    NativeRaceAreaRuntime& area = native_race_area(c);
    velora::driving::Bytes::store32(area.area.globals.data() + (0x7D33C4 - 0x7D2D80), 0xAAAA);
    c.game_mode.course.record_count = 5;
    EXPECT_EQ(hud.memory.u32(0x7D33C4), 5u);
    // The mirror words follow the context at each rebuild.
    c.mission_events.mission_scene = 0x21;
    c.frontend.event.race_variant = 6;
    c.mode.current = 16;
    RaceAssetPack pack;
    pack.records_offset = 0x100;
    c.start.race_pack = &pack;
    c.mission_events.manager.selected = 2;
    c.scene_world.start_words.mission_byte = 1;
    c.events.slots[3].event_id = 0x1234;
    c.events.slots[3].flags = 5;
    rebuild(c, hud);
    EXPECT_EQ(hud.memory.u32(0x78024C), 0x21u);
    EXPECT_EQ(hud.memory.u32(0x780258), 6u);
    EXPECT_EQ(hud.memory.u32(0x78026C), 16u);
    EXPECT_EQ(hud.memory.u32(0x83637C), 0x30000000u + 0x100 + 2 * 68);
    EXPECT_EQ(hud.memory.u8(0x836374), 1);
    EXPECT_EQ(hud.memory.u32(0x799B30 + 3 * 60), 0x1234u);
    EXPECT_EQ(hud.memory.u8(0x79FB48 + 3), 5);
    EXPECT_EQ(hud.memory.u32(0x80FB1C), 0x44100000u);
    c.mission_events.manager.selected = -1;
    rebuild(c, hud);
    EXPECT_EQ(hud.memory.u32(0x83637C), 0u);
    // Without ghosts the two stand-in blocks read zero and refuse writes,
    // as do the mirrors.
    EXPECT_EQ(hud.memory.u32(0x810120), 0u);
    EXPECT_THROW(hud.memory.put32(0x810120, 1), std::logic_error);
    EXPECT_THROW(hud.memory.put8(0x813738 + 15, 1), std::logic_error);
    EXPECT_THROW(hud.memory.put32(0x78024C, 1), std::logic_error);
    // The voice queue's words are the runtime's own.
    hud.memory.put32(0x7F1C64, 3);
    EXPECT_EQ(hud.voice.read, 3u);
}

}  // namespace

namespace {

// The services record of a navigation call: the runtime's storage in every
// member, the caller's user records behind the ground query, the runner and
// the rank query, and clear fault words.
TEST(HudServices, EveryMemberOfTheEventFilling) {
    auto context = std::make_unique<NativeRuntimeContext>();
    NativeRaceHudRuntime& hud = native_race_hud(*context);
    set_guest_word(context->frontend.g_95b214, 0x31);
    std::array<std::uint8_t, 128> arena{};
    PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 2};
    NaviPubServices s;
    s.missing = 5;
    s.unmapped = 6;
    GroundUser ground;
    ThrillRunUser thrill;
    fill_navi_services(*context, hud, stack, s, ground, thrill, nullptr);
    EXPECT_EQ(s.memory, &hud.memory);
    EXPECT_EQ(s.sprites, &context->frontend.sprites);
    EXPECT_EQ(s.sprite_option, 0x31u);
    EXPECT_EQ(s.matrix_stack, &stack);
    EXPECT_EQ(s.draws, &hud.draws);
    EXPECT_EQ(s.sprani_draws, &hud.sprani_draws);
    EXPECT_EQ(s.sprani_globals, &hud.sprani);
    EXPECT_EQ(s.sprani_transform, &hud.saved_2d_transform);
    EXPECT_EQ(s.sounds, &hud.sound_requests);
    EXPECT_EQ(s.ground_user, &ground);
    EXPECT_EQ(ground.context, context.get());
    EXPECT_EQ(s.call_user, &thrill);
    EXPECT_EQ(thrill.runtime, &hud);
    EXPECT_EQ(thrill.services, &s);
    EXPECT_EQ(s.rank_user, context.get());
    EXPECT_EQ(s.missing, 0u);
    EXPECT_EQ(s.unmapped, 0u);
    // The sprite animation globals start with -1, the word the map lends
    // at 0x7551B4.
    rebuild(*context, hud);
    EXPECT_EQ(hud.memory.u32(0x7551B4), 0xFFFFFFFFu);

    // The ground query answers only kind 0x100 with a renderer; otherwise
    // it leaves the hint alone.
    velora::driving::CourseProbe probe{1.0f, 2.0f, 3.0f};
    for (const unsigned kind : {0x100u, 0x400u, 0u}) {
        unsigned hint = 7;
        EXPECT_FALSE(s.ground(s.ground_user, kind, probe, hint)) << kind;
        EXPECT_EQ(hint, 7u);
    }
    // The rank query is the network car's 0x45A2B0, which a bare context
    // cannot run.
    unsigned rank = 99;
    EXPECT_FALSE(s.rank(s.rank_user, 0, rank));
}

// A Thrill Chase routine that puts one scene draw through the run's router,
// as a drawing routine of the mode would: the router keeps it as a HUD draw
// record of the run. `scene_draws` says whether it draws, `fails_after`
// whether it then faults (the run latches and the control fails).
struct ThrillStandIn {
    static inline bool scene_draws = false;
    static inline bool fails_after = false;
    static inline std::vector<u32> asked;
    static u32 run(velora::platform::PcRaceContext& race, u32 x86) {
        asked.push_back(x86);
        if (scene_draws) {
            velora::platform::PcRaceCall call;
            call.address = 0x4289E0;
            call.count = 5;
            const u32 args[5] = {0x2B000E, 3, 0, 7, 0x3F800000};
            std::copy_n(args, 5, call.args);
            race.service(call);
        }
        if (fails_after) throw std::runtime_error("mode fault after its draw");
        return 0;
    }
};

// Variant 2's control asks the Thrill Chase mode for 0x464D20 in a running
// race. A draw made there reaches the navigation call's draws and is noted
// once as 0x42D710, also when the control then fails (the mode faulted
// after drawing: 0x464D20 is noted too); a clean run notes nothing. Init
// and destroy ask the mode nothing, so they cannot draw.
TEST_F(HudEvent, ADrawDuringTheNavigationCallsIsNotedOnce) {
    struct Row {
        const char* what;
        bool draws, fails;
        u32 noted;
    };
    const Row rows[] = {{"a clean run", false, false, 0},
                        {"a run that draws", true, false, 1},
                        {"a run that draws, then fails", true, true, 1},
                        {"a run that fails without drawing", false, true, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        context = std::make_unique<NativeRuntimeContext>();
        NativeRuntimeContext& c = *context;
        c.frontend.event.race_variant = 2;
        c.mode.current = 16;  // racing
        // The player's car record: the participant of slot 8, naming its slot.
        c.events.slots[8].argument = 0x7804B0;
        c.frontend.g_7804b0[0] = 8;
        native_race_traffic(c).thrill_part = &ThrillStandIn::run;
        ThrillStandIn::scene_draws = row.draws;
        ThrillStandIn::fails_after = row.fails;
        ThrillStandIn::asked.clear();
        NativeRaceHudRuntime& runtime = native_race_hud(c);
        runtime.navi_ready = 1;

        ASSERT_TRUE(invoke(0x4BCC40));
        EXPECT_EQ(hud().navi_controls, 1u);
        EXPECT_EQ(ThrillStandIn::asked, std::vector<u32>{0x464D20});
        EXPECT_EQ(native_race_traffic(c).thrill_runs, 1u);
        EXPECT_EQ(native_race_traffic(c).thrill.latched, row.fails) << native_race_traffic(c).thrill.text;
        EXPECT_EQ(hud().missing.count(0x464D20) ? hud().missing.at(0x464D20) : 0u, row.fails ? 1u : 0u);
        EXPECT_EQ(hud().missing.count(0x42D710) ? hud().missing.at(0x42D710) : 0u, row.noted);
        ASSERT_EQ(hud().draws.size(), row.noted);
        if (row.draws) {
            const RaceHudDraw& d = hud().draws[0];
            EXPECT_EQ(d.kind, 0x4289E0u);
            EXPECT_EQ(d.params[0], 0x2B000Eu);
            EXPECT_EQ(d.params[3], 7u);
            EXPECT_NE(native_race_hud_status(c).find(" 42d710x1"), std::string::npos) << native_race_hud_status(c);
        } else {
            EXPECT_EQ(hud().missing.size(), row.fails ? 1u : 0u);
        }

        // Destroy, then an init, with the drawing routine still in place: the
        // mode is not asked and the note count stays.
        ASSERT_TRUE(invoke(0x4B8DF0));
        ASSERT_TRUE(invoke(0x4BC9E0));
        EXPECT_EQ(hud().navi_destroys, 1u);
        EXPECT_EQ(hud().navi_inits, 1u);
        EXPECT_EQ(ThrillStandIn::asked.size(), 1u);
        EXPECT_TRUE(hud().draws.empty());
        EXPECT_EQ(hud().missing.count(0x42D710) ? hud().missing.at(0x42D710) : 0u, row.noted);
    }
    ThrillStandIn::scene_draws = false;
    ThrillStandIn::fails_after = false;
}

}  // namespace
