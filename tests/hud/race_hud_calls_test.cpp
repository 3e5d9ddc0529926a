// The race HUD's other entries over a context: the call services other
// modules reach the quest routines through, the Thrill Chase runner, and
// the mission entry with the scratch matrix stack it gives the control,
// and the ground query the navigation code is handed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bridge/bytes.h"
#include "bridge/pc_matrix_stack.h"
#include "d3d9/pc_soft_device.h"
#include "hud/navi_voice.h"
#include "hud/race_hud_runtime.h"
#include "race/mission_services.h"
#include "race/race_hud_draws.h"
#include "race/race_hud_missions.h"
#include "race/race_hud_sprites.h"
#include "race/race_traffic.h"
#include "render/pc_scene_renderer.h"
#include "render/pc_vehicle_draw.h"
#include "runtime/frontend_records.h"
#include "runtime/module_entries.h"
#include "runtime/native_runtime_context.h"
#include "support/scene_render_words.h"
#include "support/synthetic_image.h"

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
using velora::driving::PcMatrixStack;
using u32 = std::uint32_t;

// One course record (stage id 6) that the race area identifies as the
// context's record table.
void give_record_table(NativeRuntimeContext& c, std::vector<std::uint8_t>& records) {
    records.assign(120, 0);
    Bytes::store32(records.data() + 4, 6);
    velora::driving::PcCourseRuntimeState44d720& course = c.game_mode.course;
    course.loaded = 1;
    course.record_count = 1;
    course.first_index = 0;
    course.records = records.data();
    course.length = records.size();
    std::memcpy(course.first_copy, records.data(), 120);
}

TEST(HudCallService, RefusalsAndTheirTexts) {
    struct Row {
        const char* what;
        bool table;
        u32 address;
        std::vector<u32> args;
        const char* error;
        u32 noted;  // 0: nothing noted
    };
    const Row rows[] = {
        {"before the table is identified", false, 0x45C470, {6}, "45c470: course record table (7D33BC) not identified",
         0},
        {"an address it does not serve", true, 0x45C480, {6}, "45c480: missing 45c480 unmapped 0", 0x45C480},
        {"too few arguments", true, 0x47FBD0, {1}, "47fbd0: missing 47fbd0 unmapped 0", 0x47FBD0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto context = std::make_unique<NativeRuntimeContext>();
        std::vector<std::uint8_t> records;
        if (row.table) give_record_table(*context, records);
        u32 result = 77;
        std::string error = "earlier";
        EXPECT_FALSE(native_race_hud_service(*context, row.address, row.args.data(), row.args.size(), result, error));
        EXPECT_EQ(error, row.error);
        const NativeRaceHudRuntime& hud = *context->race_hud;
        if (row.noted == 0) {
            EXPECT_TRUE(hud.missing.empty());
        } else {
            EXPECT_EQ(hud.missing.at(row.noted), 1u);
        }
    }
}

// The scene owner's route to 0x45C470 reaches the HUD's quest object: a
// refusal before the record table is known, then the answer over the
// HUD's map once the race area has identified it.
TEST(HudCallService, TheSceneOwnersQuestObjectRouteAnswers) {
    auto context = std::make_unique<NativeRuntimeContext>();
    const auto route = native_module_entries().race_hud_quest_object_45c470;
    ASSERT_NE(route, nullptr);
    u32 value = 9;
    std::string error;
    EXPECT_FALSE(route(*context, 6, value, error));
    EXPECT_EQ(error, "45C470: course record table (7D33BC) not identified");
    EXPECT_EQ(value, 9u);
    EXPECT_TRUE(context->race_hud->missing.empty());

    std::vector<std::uint8_t> records;
    give_record_table(*context, records);
    // The record's course object pointer is 0: the read of guest 0 fails,
    // is named in the text and noted (an unmapped 0 is not counted).
    EXPECT_FALSE(route(*context, 6, value, error));
    EXPECT_EQ(error, "45C470 stage 6: missing 45c470 unmapped 0");
    EXPECT_EQ(context->race_hud->missing.at(0x45C470), 1u);
    EXPECT_TRUE(context->race_hud->unmapped_reads.empty());
    // With +20 naming a word (at +100 of the table, which the HUD maps at
    // 0x41000000) that points to the course value, the route answers.
    Bytes::store32(records.data() + 20, 0x41000000 + 100);
    Bytes::store32(records.data() + 100, 0x41000000 + 104);
    Bytes::store32(records.data() + 104, 21);
    std::memcpy(context->game_mode.course.first_copy, records.data(), 120);
    error = "kept";
    value = 9;
    ASSERT_TRUE(route(*context, 6, value, error)) << error;
    EXPECT_EQ(value, 0u);  // a stage of no quest class has no object
    EXPECT_EQ(error, "kept");
    EXPECT_EQ(context->race_hud->missing.at(0x45C470), 1u);
}

struct HudThrill : testing::Test {
    std::unique_ptr<NativeRuntimeContext> context = std::make_unique<NativeRuntimeContext>();
    std::array<std::uint8_t, 128> arena{};
    PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 2};
    NaviPubServices services;
    ThrillRunUser user;
    void SetUp() override {
        NativeRaceHudRuntime& hud = native_race_hud(*context);
        services.memory = &hud.memory;
        services.draws = &hud.draws;
        user = ThrillRunUser{context.get(), &hud, &stack, nullptr, nullptr};
    }
    NativeRaceHudRuntime& hud() { return *context->race_hud; }
};

TEST_F(HudThrill, PairLinksOutsideModeNineAnswerWithoutTheTraffic) {
    for (const u32 mode : {0u, 8u, 10u}) {
        set_guest_word(context->race.g_7f2428, mode);
        EXPECT_TRUE(thrill_run(&user, 0x46ED20));
    }
    EXPECT_FALSE(context->traffic);
}

// A failed run copies the traffic's latched fault once; a later failure
// keeps the first text.
TEST_F(HudThrill, AFailedRunKeepsTheFirstTrafficFault) {
    NativeRaceTraffic& traffic = native_race_traffic(*context);
    traffic.thrill.latched = true;
    traffic.thrill.text = "46ed20 refused";
    set_guest_word(context->race.g_7f2428, 9);
    EXPECT_FALSE(thrill_run(&user, 0x46ED20));
    EXPECT_EQ(hud().fault, "thrill chase: 46ed20 refused");
    traffic.thrill.text = "later";
    EXPECT_FALSE(thrill_run(&user, 0x462CD0));
    EXPECT_EQ(hud().fault, "thrill chase: 46ed20 refused");
    EXPECT_NE(native_race_hud_status(*context).find(" last=thrill chase: 46ed20 refused"), std::string::npos);
    // The map was rebuilt after each run.
    EXPECT_FALSE(hud().memory.regions().empty());
}

TEST_F(HudThrill, DrawsWithoutServicesAndModelsWithoutARendererAreNoted) {
    struct Row {
        const char* what;
        u32 kind;
        bool services;
        u32 noted;     // 0: nothing noted
        bool emitted;  // a record left in the runtime's draws
    };
    const Row rows[] = {
        {"a number without services", 0x4BC990, false, 0x4BC990, false},
        {"a sprite without services", 0x4295D0, false, 0x4295D0, false},
        {"an unknown kind", 0x123456, true, 0x123456, false},
        {"a scene draw is always kept", 0x4289E0, false, 0, true},
        {"a recorded draw passed on", 0x429530, true, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        hud().missing.clear();
        hud().draws.clear();
        rebuild(*context, hud());
        user.services = row.services ? &services : nullptr;
        RaceHudDraw d;
        d.kind = row.kind;
        thrill_apply(user, {d}, {});
        EXPECT_EQ(hud().missing.size(), row.noted != 0 ? 1u : 0u);
        if (row.noted != 0) {
            EXPECT_EQ(hud().missing.count(row.noted), 1u);
        }
        EXPECT_EQ(hud().draws.size(), row.emitted ? 1u : 0u);
    }
    hud().missing.clear();
    thrill_apply(user, {}, std::vector<PcVehicleDrawCall>(2));
    EXPECT_EQ(hud().missing.at(0x405360), 1u);
}

// A kind-2 mission at camera mode 2: with the camera word +852 at 0 the
// marker is projected through the entry's scratch stack and the voice pump
// after it runs; with +852 set the marker is skipped.
struct MissionEntry {
    std::unique_ptr<NativeRuntimeContext> context = std::make_unique<NativeRuntimeContext>();
    RaceAssetPack pack;
    MissionManagerServices services;

    explicit MissionEntry(u32 camera_852) {
        NativeRuntimeContext& c = *context;
        pack.bytes.assign(68, 0);
        pack.count = 1;
        const Bytes rec(pack.bytes.data(), 68);
        rec.put32(0, 1);
        rec.put32(4, 2);
        rec.put32(32, 2);
        rec.putf(40, 10.0f);
        rec.put32(56, 90);
        rec.put32(60, 120);
        services.pack = &pack;
        MissionManagerState& st = c.mission_events.manager;
        st.phase = 4;
        st.selected = 0;
        st.entrant_update = 1;
        st.time = 1000;
        st.marked_time = 1001;
        for (u32 bank : {0x2Bu, 0x2Cu})
            c.frontend.sprites.bind_timing(bank,
                                           std::vector<FrontendSpriteTiming>(0x120, {30.0f, 0.0f, 64.0f, 32.0f, 0.0f}));
        RacerSetupState& racers = c.mission_events.racer_setup;
        racers.racers.assign(3 * 160, 0);
        racers.table20.assign(40, 0);
        for (u32 i = 0; i < 3; ++i) {
            Bytes(racers.racers.data() + 160 * i, 160).puti(76, -1);
            racers.racers[160 * i + 116] = static_cast<std::uint8_t>(i);
        }
        set_guest_word(c.mission.g_80fb04, 3);
        set_guest_word(c.mission.g_80fb2c, 3);
        set_guest_word(c.mission.g_64e190, 1);
        set_guest_word(c.mission.g_64e194, 0xFFFFFFFF);
        c.frontend.g_7804b0[3126] = 1;
        c.frontend.profiles.active[471 + 5 * 1 + 2] = 7;
        c.frontend.g_79fe10[842] = 2;
        // The car at the origin, the view 10 ahead of it.
        const Bytes car(c.frontend.g_7804b0.data(), 4336), camera(c.frontend.g_79fe10.data(), 1024);
        for (u32 i = 0; i < 4; ++i) {
            car.putf(176 + 20 * i, 1.0f);
            camera.putf(320 + 20 * i, 1.0f);
        }
        camera.putf(320 + 56, -10.0f);
        camera.putf(176, 100.0f);
        camera.putf(180, 50.0f);
        Bytes(c.frontend.g_79fe10.data(), 1024).put32(852, camera_852);
        c.mode.current = 16;
        // A voice playing since clock 0 for 10 ticks, voice 496 waiting.
        NaviVoiceQueue& voice = native_race_hud(c).voice;
        const Bytes entries(voice.entries.data(), voice.entries.size());
        entries.put32(0, 487);
        entries.put32(4, 10);
        entries.put32(NaviVoiceQueue::kEntryBytes, 496);
        entries.put32(NaviVoiceQueue::kEntryBytes + 4, 10);
        voice.read = 0;
        voice.write = 1;
        voice.start = 0;
        const float clock = 100.0f;
        std::memcpy(c.race.g_84210c.data() + 4, &clock, 4);
    }
    void run() { native_race_hud_mission_control(*context, services); }
    NativeRaceHudRuntime& hud() { return *context->race_hud; }
};

TEST(HudMissionEntry, TheScratchStackLetsTheMarkerProjectAndThePumpRun) {
    MissionEntry projected(0);
    projected.run();
    EXPECT_EQ(projected.hud().missing.count(0x495DF7), 0u);
    EXPECT_EQ(projected.hud().sound_counts.count(496), 1u);
    EXPECT_EQ(projected.hud().mission_controls, 1u);
    EXPECT_EQ(projected.hud().mission_ui_built, 1);
    EXPECT_EQ(projected.context->mission_events.first_fault, 0u);
    const auto& marker = projected.context->mission_events.manager.marker_object;
    EXPECT_EQ(Bytes::load32(marker.data()), 0x2B000Eu);

    MissionEntry skipped(1);
    skipped.run();
    EXPECT_EQ(skipped.hud().missing.count(0x495DF7), 0u);
    EXPECT_EQ(skipped.hud().sound_counts.count(496), 1u);
    EXPECT_NE(Bytes::load32(skipped.context->mission_events.manager.marker_object.data()), 0x2B000Eu);
}

// The entry's own bookkeeping: a model row outside 0..19, a set voice block
// word, and a failed frame whose routine becomes the first mission fault.
TEST(HudMissionEntry, BookkeepingOfRowBlockWordAndFailures) {
    MissionEntry k(0);
    k.context->start.g_655b59[0] = 20;
    set_guest_word(k.context->start.g_7f94c0, 1);
    k.run();
    EXPECT_EQ(k.hud().missing.at(0x495DB9), 1u);
    EXPECT_EQ(k.hud().missing.at(0x46C530), 1u);
    // Rows 0 and 19 are the table's own; one past either end is noted.
    for (const auto& [row, noted] : {std::pair{0, false}, std::pair{19, false}, std::pair{-1, true}, std::pair{20, true}}) {
        MissionEntry e(0);
        e.context->start.g_655b59[0] = static_cast<std::uint8_t>(static_cast<std::int8_t>(row));
        e.run();
        EXPECT_EQ(e.hud().missing.count(0x495DB9), noted ? 1u : 0u) << row;
    }

    MissionEntry broken(0);
    broken.context->mission_events.manager.phase = 0;
    broken.services.pack = nullptr;  // nothing to select from
    broken.run();
    EXPECT_EQ(broken.context->mission_events.first_fault, 0x4F12A0u);
    EXPECT_EQ(broken.hud().missing.at(0x4F12A0), 1u);
    broken.services.fault = 0;
    broken.services.pack = &broken.pack;
    broken.context->mission_events.manager.phase = 0;
    broken.context->mission_events.manager.selected = 7;  // past the pack's one record
    broken.run();
    EXPECT_EQ(broken.context->mission_events.first_fault, 0x4F12A0u);  // the first one kept
    EXPECT_EQ(broken.hud().mission_controls, 2u);

    // The context's hold and over words keep the mission still; the over
    // word goes back to the race manager.
    for (const bool hold : {true, false}) {
        MissionEntry quiet(0);
        if (hold)
            quiet.context->mission_events.hold = 1;
        else
            quiet.context->race.manager.state.put32(0x7D38F0, 1);
        quiet.run();
        EXPECT_EQ(quiet.context->mission_events.manager.time, 1000) << hold;
        EXPECT_EQ(quiet.context->race.manager.state.u32(0x7D38F0), hold ? 0u : 1u);
    }
}

}  // namespace


namespace {

// With a renderer the ground query runs the course's height query on the
// renderer's matrix stack for kind 0x100 and answers; other kinds do not.
TEST(HudGround, KindHundredWithARendererIsAnswered) {
    const velora::test_support::ImageStateScope image_state;
    velora::test_support::SyntheticImage image;
    velora::test_support::place_scene_render_words(image);
    std::string error;
    ASSERT_TRUE(velora::test_support::install_synthetic_image(
        image.bytes, velora::test_support::synthetic_identity(image.bytes), &error))
        << error;
    PcSoftD3D9Device device(64, 48);
    PcSceneRenderer renderer(device);
    auto context = std::make_unique<NativeRuntimeContext>();
    GroundUser user{context.get(), &renderer};
    velora::driving::CourseProbe probe{1.0f, 2.0f, 3.0f};
    unsigned hint = 0;
    EXPECT_TRUE(ground_43eb60(&user, 0x100, probe, hint));
    for (const unsigned kind : {0x400u, 0x101u}) {
        hint = 7;
        EXPECT_FALSE(ground_43eb60(&user, kind, probe, hint)) << kind;
        EXPECT_EQ(hint, 7u);
    }
    GroundUser none{context.get(), nullptr};
    EXPECT_FALSE(ground_43eb60(&none, 0x100, probe, hint));
}

// The car's model row picks the marker's point on the car: rows 1, 3, 4
// and 6 each their own, every other row the common one; the marker lands
// where its point projects.
TEST(HudMissionEntry, TheModelRowMovesTheMarkersPoint) {
    std::map<int, std::array<std::uint8_t, 160>> markers;
    for (const int row : {0, 1, 2, 3, 4, 5, 6, 19}) {
        MissionEntry e(0);
        e.context->start.g_655b59[0] = static_cast<std::uint8_t>(row);
        e.run();
        ASSERT_EQ(e.hud().missing.count(0x495DB9), 0u) << row;
        markers[row] = e.context->mission_events.manager.marker_object;
        EXPECT_EQ(Bytes::load32(markers[row].data()), 0x2B000Eu) << row;
    }
    for (const int common : {2, 5, 19}) EXPECT_EQ(markers[common], markers[0]) << common;
    const int own[] = {0, 1, 3, 4, 6};
    for (const int a : own)
        for (const int b : own)
            if (a < b) { EXPECT_NE(markers[a], markers[b]) << a << " " << b; }
}

}  // namespace
