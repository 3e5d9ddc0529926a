// The final status report after a run: its lines in order, the values taken
// from the host, the runtime context, the binding and the renderer, and the
// report that still reaches standard output when the log cannot be opened.
#include "app/game_data.h"
#include "app/game_host.h"
#include "app/host_records.h"
#include "app/status_report.h"
#include "install/retail_asset_store.h"
#include "race/race_ghosts.h"
#include "hud/race_hud_runtime.h"
#include "race/race_hud_sprites.h"
#include "race/sprite_2d_entries.h"
#include "runtime/native_runtime_context.h"
#include "support/sound_bank_writer.h"
#include "support/synthetic_install.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include "support/text_file.h"

namespace {

using namespace velora;

using velora::test_support::slurp;

// Shared state for the report tests: every input the report is built from is a member here, so a
// test changes the fields it cares about, calls the writer with inputs(), and looks for the
// resulting text in the log or on standard output. GoogleTest builds a fresh fixture for each
// test, so member changes do not carry over.
struct Report : ::testing::Test {
    std::unique_ptr<platform::NativeRuntimeContext> context = std::make_unique<platform::NativeRuntimeContext>();
    runtime::GameHost host;
    runtime::GameData data;
    platform::RetailAssetStore store;
    runtime::RuntimeBinding binding;
    mac_runtime::MacRendererStats stats;
    // Left empty, this is reported as "device=ok"; any text put here is expected in place of the
    // "ok".
    std::string device_error;
    std::string summary;

    void SetUp() override {
        // The first name becomes the report's title and the second the log's file name under the
        // home directory. They are stored outside the fixture, so they are assigned again before
        // each test.
        runtime::product() = runtime::ProductNames{"VeloraMac r001", "VeloraMac.log"};
        host.event_callbacks = 41;
        host.event405_init = 1;
        host.last_event = 405;
        // Reported as eight lower-case hex digits after the event number, so 405 and this address
        // give last=405/0049e4a0.
        host.last_callback = 0x49E4A0;
        host.host_calls = 77;
        host.cleanup_calls = 9;
        host.seen_input = 0x4C0;
        binding.input.samples = 180;
        context->frame_number = 180;
        context->mode.current = 32;
        stats.frames = 180;
        // Only the size matters to the report: 321 bytes give the line "START loading: 321 bytes
        // built in memory".
        data.start_loading.assign(321, 0);
        data.metadata_label = "VLRPCGTDW.EXE/event+mode tables";
    }
    // The braces fill the fields by position, so the order must follow the declaration of
    // StatusReportInputs. Call this after the test has set its values. The argument is the loop's
    // return code, shown as "runtime rc=".
    runtime::StatusReportInputs inputs(long rc) {
        return runtime::StatusReportInputs{host, *context, data, store, binding, stats, device_error, summary, rc};
    }
};

TEST_F(Report, LinesCarryTheRunsValuesInOrder) {
    // The log is written under the home directory, so the temporary one must be set before the
    // report is written.
    test_support::TempDir home;
    runtime::fix_home(home.path());
    testing::internal::CaptureStdout();
    // The verdict is FAIL although the return code is 0: the fixture leaves the collision,
    // vehicle, frontend and other run checks at 0, and only log=1 is met. The returned word must
    // match the verdict line.
    EXPECT_STREQ(runtime::write_final_status_report(inputs(0)), "FAIL");
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string log = slurp(home.path() + "/VeloraMac.log");

    // Fragments in the order the log must hold them. Those ending in a newline also fix the end of
    // their line; "mode lifecycle current=32 " and "macOS result log: " leave the rest of the line
    // open.
    const char* const ordered[] = {
        "VeloraMac r001 - original welcome and frontend stack integration\n\nverdict=FAIL\n",
        "checks: collision=0 pc_vehicle=0 frontend=0 game_transition=0 course_runtime=0 loader_bytes=0 log=1\n",
        "START loading: 321 bytes built in memory\n",
        "PC renderer device=ok callbacks=0 \n",
        "\n2D renderer: not used\n",
        "metadata: VLRPCGTDW.EXE/event+mode tables\n",
        "race routes: unavailable\nrace assignment: unavailable\nworld source: unavailable\n",
        "runtime rc=0 frames=180 calls=77 cleanup=9\n",
        "events=41 event405 init=1 ctrl=0 last=405/0049e4a0\n",
        "input polls=180 seen=00000000000004c0\n",
        "macOS renderer frames=180 failed=0\n",
        "mode lifecycle current=32 ",
        "macOS result log: ",
        "Use L1+R1+Options to exit.\n",
    };
    std::size_t at = 0;
    for (const char* line : ordered) {
        SCOPED_TRACE(line);
        const std::size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << log;
        // The next search starts where this match begins, not after its end. Two neighbouring
        // fragments can therefore share a newline, as one ending in "\n" followed by one starting
        // with "\n" would on adjacent lines.
        at = found;
        // Standard output is checked for the same fragments, but not for their order.
        EXPECT_NE(out.find(line), std::string::npos);
    }
    // The path is known only at run time, so the full line is checked here and the table holds
    // just its fixed start.
    EXPECT_NE(log.find("macOS result log: " + home.path() + "/VeloraMac.log\n"), std::string::npos);
}

TEST_F(Report, BootClearsAreReportedAndCountTowardsTheFrontendCheck) {
    test_support::TempDir home;
    runtime::fix_home(home.path());
    // A frontend scene that passes every other condition of the check.
    stats.preview_textures = 129;
    stats.preview_scenes = 224;
    stats.scene_token = 0x440010;
    stats.scene_width = 640;
    stats.scene_height = 480;
    host.frontend_gate = true;
    // The gate defaults to open, so only the row that tests a closed gate has to name it.
    struct Case {
        std::uint32_t frontend, start, boot;
        const char* check;
        bool gate = true;
    };
    // The three counts must add up to the 180 frames set in SetUp, and the frontend must have
    // drawn some of them: 150 + 20 + 10 = 180 passes, 150 + 20 + 0 = 170 does not, and 0 + 170 +
    // 10 = 180 fails for want of frontend frames.
    const Case cases[] = {
        {150, 20, 10, "frontend=1"},  // 180 drawn frames, ten of them boot clears
        {150, 30, 0, "frontend=1"},
        {150, 20, 0, "frontend=0"},   // ten drawn frames unaccounted for
        {0, 170, 10, "frontend=0"},   // every frame accounted for, none of them the frontend's
        {150, 20, 10, "frontend=0", false},  // the frontend drawn without its gate
    };
    for (const Case& c : cases) {
        host.frontend_gate = c.gate;
        stats.frontend_frames = c.frontend;
        stats.start_frames = c.start;
        stats.frames_without_2d = c.boot;
        testing::internal::CaptureStdout();
        runtime::write_final_status_report(inputs(0));
        // The text is not needed, but the capture has to be ended: GoogleTest allows one capture
        // of standard output at a time, and the next round starts another.
        testing::internal::GetCapturedStdout();
        const std::string log = slurp(home.path() + "/VeloraMac.log");
        EXPECT_NE(log.find("displayed=0 boot_clear=" + std::to_string(c.boot) + " error="), std::string::npos) << log;
        // The neighbouring fields are part of the search so that the match can only come from the
        // checks line and not from another "frontend=" in the report.
        EXPECT_NE(log.find(std::string(" pc_vehicle=0 ") + c.check + " game_transition="), std::string::npos) << c.boot << "\n" << log;
    }
}

// The failure flag, the device error and the return code are three separate inputs, and each must
// show in its own line. The frame count stays at 180 beside failed=1.
TEST_F(Report, FailedHostAndDeviceErrorShowInTheirLines) {
    test_support::TempDir home;
    runtime::fix_home(home.path());
    host.host_failure = true;
    device_error = "device lost";
    testing::internal::CaptureStdout();
    runtime::write_final_status_report(inputs(2));
    testing::internal::GetCapturedStdout();
    const std::string log = slurp(home.path() + "/VeloraMac.log");
    EXPECT_NE(log.find("macOS renderer frames=180 failed=1\n"), std::string::npos) << log;
    EXPECT_NE(log.find("PC renderer device=device lost "), std::string::npos) << log;
    EXPECT_NE(log.find("runtime rc=2 "), std::string::npos) << log;
}

TEST_F(Report, GhostLineCarriesTheGhostRuntimesCountersAndFault) {
    test_support::TempDir home;
    runtime::fix_home(home.path());
    const char* const none =
        "car displays (ghost/traffic 4AE5F0/4ADAC0) displays=0 shadows=0 objects=0 faults=0 error=\n";
    // The first report is written before the test touches the ghost runtime, so the line must be
    // present with zero counters and an empty error even when no ghost has run.
    testing::internal::CaptureStdout();
    runtime::write_final_status_report(inputs(0));
    testing::internal::GetCapturedStdout();
    EXPECT_NE(slurp(home.path() + "/VeloraMac.log").find(none), std::string::npos);

    platform::NativeGhostRuntime& ghosts = platform::native_race_ghosts(*context);
    ghosts.displays = 12, ghosts.shadows = 11, ghosts.objects = 3, ghosts.faults = 1;
    // Latching supplies the error text, with the address in upper-case hex. The expected faults=1
    // is the value assigned just above, so the latch is not expected to raise the counter itself.
    ghosts.latch(platform::GhostUnported(0x4AD1F0));
    testing::internal::CaptureStdout();
    runtime::write_final_status_report(inputs(0));
    testing::internal::GetCapturedStdout();
    const std::string log = slurp(home.path() + "/VeloraMac.log");
    EXPECT_NE(log.find("car displays (ghost/traffic 4AE5F0/4ADAC0) displays=12 shadows=11 objects=3 faults=1 "
                       "error=ghost: 4AD1F0 not ported\n"),
              std::string::npos)
        << log;
}

// The values are mostly distinct, so that a counter printed under the wrong label shows up as a
// mismatch.
TEST_F(Report, StartLinesCarryTheStartModeAndSceneOwnerCounters) {
    test_support::TempDir home;
    runtime::fix_home(home.path());
    // The scene owner's sprite bank (43 of kind 8) is 500 bytes.
    store.lookup_cache[(std::uint64_t{8} << 32) | 0x2B] = {0x2B, 8, std::vector<std::uint8_t>(500, 1)};
    platform::NativeStartModeState& s = context->start;
    // Two stages are reported: step gives stage=5 on the START line, while stage_word gives
    // stage=61 on the scene owner's line.
    s.enter_count = 1, s.control_count = 40, s.step = 5, s.stage_word = 61;
    // The asset id is printed in hex, so 47 appears as resource=2f.
    s.loader_asset_id = 47, s.size_latched = 1, s.loader_bytes = 321;
    s.course_loads = 2, s.courses_loaded = 1, s.event_count = 3, s.step60_event_count = 9, s.finish_count = 1;
    s.failing_routine = 0x49BA80, s.waits = 4;
    context->race_mode.countdown = -2;
    // The START line's missing= field is expected to hold failing_routine, 0049ba80. This
    // different address makes the test fail if the two are mixed up.
    s.first_missing_service = 0x44F880;
    s.next_service = 0x4B00D0;
    s.owned.scene_owner_calls = 12;
    context->race.manager.variant9_state = 6, context->race.manager.variant9_known = 3;
    platform::NativeSceneOwnerWords& o = s.scene_owner;
    o.counters.audio_resets = 2, o.counters.sound_requests = 7, o.counters.releases = 3;
    o.audio_command = 4, o.audio_phase = 5;
    o.requests.ids[0] = 0x2B, o.requests.kinds[0] = 8;
    o.requests.ids[1] = 0x2B, o.requests.kinds[1] = 9;  // another kind: not the sprite bank
    o.requests.ids[2] = 0x2C, o.requests.kinds[2] = 8;  // another bank of the kind
    // With a count of 2 the third entry is outside the list, and the second has the wrong kind, so
    // one request for the sprite bank remains: requests=1 and bytes=1 x 500. The 900 here is a
    // separate total, expected on the resources line.
    o.requests.count = 2, o.requests.bytes = 900;
    testing::internal::CaptureStdout();
    runtime::write_final_status_report(inputs(0));
    testing::internal::GetCapturedStdout();
    const std::string log = slurp(home.path() + "/VeloraMac.log");
    for (const char* line : {
             "START requested=0 init=1 ctrl=40 stage=5 resource=2f/2 ready=1 bytes=321 course=2/1 events=3 race=9 "
             "route=0 countdown=-2 game_requests=1 missing=0049ba80 waits=4\n",
             "START scene owner 49BA80 calls=12 stage=61 sprite 2B/8 requests=1 bytes=500 next service=004b00d0\n",
             "START scene audio reset=2 channels_active=0 command=4 phase=5 scheduler_passes=0 sound_checks=7 "
             "stage22_requests=0\n",
             "START scene resources requests=2 bytes=900 releases=3 selected_meter=00/8 scene_state=6 known=3 "
             "marker=0\n",
         })
        EXPECT_NE(log.find(line), std::string::npos) << line << log;
}

// A request count past the table's 64 entries counts the sprite bank's
// requests in the table only.
TEST_F(Report, TheSpriteBankRequestsAreCountedWithinTheTable) {
    test_support::TempDir home;
    runtime::fix_home(home.path());
    // The cache key holds the kind in the upper 32 bits and the asset id in the lower 32. The kind
    // must be widened to 64 bits before the shift, since shifting a 32-bit value by 32 is
    // undefined.
    store.lookup_cache[(std::uint64_t{8} << 32) | 0x2B] = {0x2B, 8, std::vector<std::uint8_t>(3, 1)};
    platform::NativeSceneOwnerWords& o = context->start.scene_owner;
    // Even entries ask for the sprite bank and odd ones for another bank of the same kind, so a
    // full table of 64 holds 32 matching requests.
    for (std::uint32_t k = 0; k < platform::kSceneResourceRequests; ++k) {
        o.requests.ids[k] = k % 2 == 0 ? 0x2B : 0x2C;
        o.requests.kinds[k] = 8;
    }
    // A count of 3 covers entries 0, 1 and 2, of which two match, giving 2 x 3 = 6 bytes. For 64,
    // 65 and the largest 32-bit value the answer stays at 32 requests and 96 bytes, so the scan
    // must stop at the table's end whatever the count says.
    for (const std::uint32_t count : {3u, 64u, 65u, 0xFFFFFFFFu}) {
        o.requests.count = count;
        testing::internal::CaptureStdout();
        runtime::write_final_status_report(inputs(0));
        testing::internal::GetCapturedStdout();
        const std::string log = slurp(home.path() + "/VeloraMac.log");
        const std::uint32_t requests = count == 3 ? 2 : 32;
        // The closing space ends the number, so that an expected bytes=6 cannot be met by a longer
        // value such as 60.
        const std::string line = "sprite 2B/8 requests=" + std::to_string(requests) + " bytes=" + std::to_string(3 * requests) + " ";
        EXPECT_NE(log.find(line), std::string::npos) << count << "\n" << log;
    }
}

// The scene owner's archives are complete with all ten meters and the
// optional effect; one short of either is not.
TEST_F(Report, TheArchivesAreCompleteWithTenMetersAndTheEffect) {
    test_support::TempDir home;
    runtime::fix_home(home.path());
    // The ids are not contiguous: after 42 they go on at 48, so a range check from the first to
    // the last would be wrong.
    const std::uint32_t meters[10] = {35, 36, 37, 38, 39, 40, 41, 42, 48, 49};
    struct Case {
        std::uint32_t meters;
        bool effect;
        const char* line;
    };
    // Sizes run from 11 to 20 bytes, which add up to 155. With nine meters the last one, id 49
    // with 20 bytes, is absent and the sum is 135.
    const Case cases[] = {
        {10, true, "scene-owner archives: meters=10/10 bytes=155 optional_effect_3C/9=7 pack_complete=1\n"},
        {9, true, "scene-owner archives: meters=9/10 bytes=135 optional_effect_3C/9=7 pack_complete=0\n"},
        {10, false, "scene-owner archives: meters=10/10 bytes=155 optional_effect_3C/9=0 pack_complete=0\n"},
    };
    for (const Case& c : cases) {
        // Without this the tenth meter and the effect left by an earlier case would still be
        // found, and the incomplete cases would look complete.
        store.lookup_cache.clear();
        // Each meter's size its index plus eleven, so a missing one shows.
        for (std::uint32_t k = 0; k < c.meters; ++k)
            store.lookup_cache[(std::uint64_t{8} << 32) | meters[k]] = {meters[k], 8, std::vector<std::uint8_t>(11 + k, 2)};
        // Asset 60 is the 3C of the report line, stored under kind 9, and its size of 7 bytes is
        // the value shown. When it is absent the line shows 0.
        if (c.effect) store.lookup_cache[(std::uint64_t{9} << 32) | 60] = {60, 9, std::vector<std::uint8_t>(7, 3)};
        testing::internal::CaptureStdout();
        runtime::write_final_status_report(inputs(0));
        testing::internal::GetCapturedStdout();
        const std::string log = slurp(home.path() + "/VeloraMac.log");
        EXPECT_NE(log.find(c.line), std::string::npos) << c.line << log;
    }
}

TEST_F(Report, StartWorldLinesCarryTheSceneOwnersWorldEnvironmentAndGeometry) {
    test_support::TempDir home;
    runtime::fix_home(home.path());
    platform::NativeSceneWorldState& w = context->scene_world;
    w.collision.descriptor_index = 7, w.collision.state = 2, w.collision.requests = 3, w.collision.bytes = 4096;
    // The environment's counters are spread over two lines: resets, admitted/requests (2/3) and
    // bytes follow the collision values, while the initialisation count and phase are on the
    // native environment line.
    w.environment.resets = 1, w.environment.requests = 3, w.environment.admitted = 2, w.environment.bytes = 640;
    w.environment.initialisations = 1, w.environment.phase = 3;
    w.geometry.allocations = 2, w.geometry.requests = 5, w.geometry.bytes = 900, w.geometry.resets = 4;
    w.geometry.lanes[0].state = 2, w.geometry.lanes[1].state = 1;
    // This error belongs to the geometry line alone; the environment line must still say
    // error=none.
    w.geometry.error = "geometry file missing";
    testing::internal::CaptureStdout();
    runtime::write_final_status_report(inputs(0));
    testing::internal::GetCapturedStdout();
    const std::string log = slurp(home.path() + "/VeloraMac.log");
    for (const char* line : {
             "START world descriptor=7 ids=000/000/000 ready=0 stage51_requests=0\n",
             "collision state=2 requests=3 bytes=4096 reset=1 env=2/3 bytes=640\n",
             "START native environment inputs=0 initialized=1 fixups=0 phase=3 spline=0 active=0 error=none\n",
             "START geometry allocations=2/5 bytes=900 states=2/1 resets=4 error=geometry file missing\n",
         })
        EXPECT_NE(log.find(line), std::string::npos) << line << log;
}

TEST_F(Report, SoundLinesCarryTheMenuSoundManagerAndMusicCounters) {
    test_support::TempDir home;
    runtime::fix_home(home.path());
    std::string err;
    ASSERT_TRUE(host.menu_mixer.load(test_support::write_menu_bank(false), err)) << err;
    for (int k = 0; k < 8; ++k) host.menu_mixer.command(0, err);  // 6 voices: 2 dropped
    host.menu_mixer.command(0x8000, err);
    std::vector<std::int16_t> pcm;
    // Samples are interleaved stereo, so 20 of them are the 10 frames reported as movie=10.
    ASSERT_TRUE(host.menu_mixer.queue_movie(std::vector<std::int16_t>(20, 1), err));
    ASSERT_TRUE(host.menu_mixer.mix(48, pcm, err));
    context->sound.ready = 1;
    // Effect 9 has no sound mapped to it: the request counts under effects and unmapped but not
    // under plays, and the list at the end of the line names it as 9x1, the id and how often it
    // was asked for.
    context->sound.effect_42f0d0(9);
    host.music_started = 2;
    host.music_last_track = 5;
    host.music_error = "music: track 70 outside 771AD8";
    testing::internal::CaptureStdout();
    runtime::write_final_status_report(inputs(0));
    testing::internal::GetCapturedStdout();
    const std::string log = slurp(home.path() + "/VeloraMac.log");
    // All nine commands count, including the two that found no free voice: eight starts, of which
    // six succeeded, and one stop.
    EXPECT_NE(log.find("MENU PCM commands=9 starts=6 saturated=2 stops=1 mixed=48 movie=10\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("\npc sound ready=1 requests=0 loads=0 bytes=0 unloads=0 effects=1 plays=0 stops=0 unmapped=1 "),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(" unmapped: 9x1\n"), std::string::npos) << log;
    EXPECT_NE(log.find("music decoder=1 requests=0 stops=0 started=2 failed=0 last_track=5 frames=0 loops=0 rate=0 "
                       "error=music: track 70 outside 771AD8 mix_error=\n"),
              std::string::npos)
        << log;
}

TEST_F(Report, WithoutALogTheReportStillGoesToStandardOutput) {
    // The directory does not exist, so the log cannot be created there. The report must then show
    // log=0 and still run through to its last line on standard output.
    runtime::fix_home("/nonexistent/velora-home");
    testing::internal::CaptureStdout();
    EXPECT_STREQ(runtime::write_final_status_report(inputs(0)), "FAIL");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("checks: collision=0 pc_vehicle=0 frontend=0 game_transition=0 course_runtime=0 "
                       "loader_bytes=0 log=0\n"),
              std::string::npos)
        << out;
    // The error number is left out of the check because only the presence of the message matters
    // here.
    EXPECT_NE(out.find("macOS result log unavailable: errno="), std::string::npos) << out;
    EXPECT_NE(out.find("Use L1+R1+Options to exit.\n"), std::string::npos);
}

TEST_F(Report, The2dSpriteLineCarriesTheRuntimesCounters) {
    test_support::TempDir home;
    runtime::fix_home(home.path());
    platform::native_sprite2d(*context).flushes = 3;
    testing::internal::CaptureStdout();
    runtime::write_final_status_report(inputs(0));
    testing::internal::GetCapturedStdout();
    const std::string log = slurp(home.path() + "/VeloraMac.log");
    // The newlines on both sides require the status text to be a complete line of the log. It is
    // built again after the report, so writing the report must not change the counters.
    EXPECT_NE(log.find("\n" + platform::native_sprite2d_status(*context) + "\n"), std::string::npos) << log;
    // Comparing with the status function alone would pass even if that function dropped the
    // counter, so the value 3 is checked as well.
    EXPECT_NE(log.find(" flushes=3 "), std::string::npos);
}

// The result log's race HUD line is the HUD's whole report.
TEST_F(Report, TheRaceHudLineIsTheHudsReport) {
    test_support::TempDir home;
    runtime::fix_home(home.path());
    platform::NativeRaceHudRuntime& hud = platform::native_race_hud(*context);
    hud.gad_inits = 2;
    hud.sound_requests = {82};
    // The request is counted as dropped rather than enqueued. The list shows sound ids in hex, so
    // 82 appears as 52x1.
    platform::drain_sounds(*context, hud);  // the gate is closed: dropped
    testing::internal::CaptureStdout();
    runtime::write_final_status_report(inputs(0));
    testing::internal::GetCapturedStdout();
    const std::string log = slurp(home.path() + "/VeloraMac.log");
    const std::string report = platform::native_race_hud_report(*context);
    // No newline is added after the report, unlike the sprite line's check, because the report
    // text brings its own.
    EXPECT_NE(log.find("\n" + report), std::string::npos) << log;
    EXPECT_NE(report.find(" gad 2/0/0 "), std::string::npos) << report;
    EXPECT_NE(report.find("enqueued 0, dropped by the 9563E8 gate 1): 52x1\n"), std::string::npos) << report;
}

}  // namespace
