// The result log's failure entry, the verdict over the report's values, and
// the crash report written by the terminate handler.
#include "app/host_records.h"
#include "app/result_log.h"
#include "support/synthetic_install.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include "support/text_file.h"

namespace {

using namespace velora::runtime;
using velora::test_support::TempDir;

using velora::test_support::slurp;

// Gives each case its own temporary home folder. Product names and home are process-wide records,
// so SetUp sets them again each time; the folder is a member and outlives the test body.
class ResultLog : public ::testing::Test {
protected:
    void SetUp() override {
        // The first name opens the title line of the failure entry, the second is the file name of
        // the log inside the home folder.
        product() = ProductNames{"VeloraMac r001", "VeloraMac.log"};
        fix_home(dir.path());
    }
    // Put together here from the folder and not taken from result_log_path(), so that function can
    // be checked against it.
    std::string log_path() const { return dir.path() + "/VeloraMac.log"; }
    TempDir dir;
};

TEST_F(ResultLog, FailureEntriesByPhaseAndDetail) {
    struct Case {
        unsigned code;
        const char* phase;
        const char* detail;
        const char* tail;  // after the log_path line
    };
    // A null phase is written as "unknown" and a null detail leaves the detail line out
    // altogether. The code goes into the text in decimal.
    const Case cases[] = {
        {6, "mode-request", nullptr, ""},
        {2, "retail-root", "", ""},
        {18, "exe-image", "no VLRPCGTDW.EXE in /x", "detail=no VLRPCGTDW.EXE in /x\n"},
        {5, nullptr, "Invalid authored KOVA_FE timing", "detail=Invalid authored KOVA_FE timing\n"},
    };
    for (const Case& c : cases) {
        // The rows share one file and the whole file is compared, so each call has to replace the
        // previous entry and have its text on disk by the time it returns.
        write_failure_log(c.code, c.phase, c.detail);
        const std::string expected = "VeloraMac r001 - authored frontend/title ownership\n\nverdict=FAIL\nphase=" +
                                     std::string(c.phase ? c.phase : "unknown") + "\ncode=" + std::to_string(c.code) +
                                     "\nlog_path=" + log_path() + "\n" + c.tail;
        EXPECT_EQ(slurp(log_path()), expected);
    }
    EXPECT_EQ(result_log_path(), log_path());
}

TEST_F(ResultLog, UnopenableLogWritesNothingAndReportsErrno) {
    // Assigned straight to the home record instead of through fix_home, and the folder is never
    // made. The log path follows the record at each open, so this takes effect although SetUp
    // chose another home.
    home() = dir.path() + "/missing-folder";
    // Both outputs start with values the call has to replace: on failure the path becomes null and
    // err receives the errno.
    const char* path = "stale";
    int err = -1;
    EXPECT_EQ(open_result_log(path, err), nullptr);
    EXPECT_EQ(path, nullptr);
    EXPECT_EQ(err, ENOENT);
    // The failure entry cannot be written either, and the call has to return without making the
    // folder. result_log_path() still names where the log would have been.
    write_failure_log(2, "retail-root", "x");
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/missing-folder"));
    EXPECT_EQ(result_log_path(), dir.path() + "/missing-folder/VeloraMac.log");
}

TEST_F(ResultLog, PrintfMirrorsIntoTheFile) {
    const char* path = nullptr;
    int err = 0;
    std::FILE* file = open_result_log(path, err);
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(path, log_path().c_str());
    ::testing::internal::CaptureStdout();
    result_printf(file, "runtime rc=%u frames=%u\n", 3u, 14u);
    // A null file means standard output only, so a caller can print whether or not the log opened.
    // This line must be missing from the file below.
    result_printf(nullptr, "stdout only\n");
    // Printed text may still sit in the stdio buffer; without the flush the capture could miss it.
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "runtime rc=3 frames=14\nstdout only\n");
    // Closing writes out the buffered text, so the file is read back only after this.
    std::fclose(file);
    EXPECT_EQ(slurp(log_path()), "runtime rc=3 frames=14\n");
}

// A record that passes the START route with every check.
ReportValues start_route() {
    // The base record for the START cases: each takes a new one and spoils one condition. Fields
    // not set here keep their defaults, and the route relies on those too, for example runtime_rc,
    // the pending counts and final_audio. A condition added to the checks has to be met here
    // first, or the failing cases would fail for the wrong reason.
    ReportValues v;
    v.log_open = true;
    // Has to equal scene_frames + start_gpu_frames + boot_clears: 7 + 2 + 1 = 10. mode_ctrl,
    // ev36_ctrl and ev36_disp carry the same 10.
    v.renderer_frames = 10;
    v.pack_complete = true;
    v.welcome_controls = 4;
    // Loaded and expected sizes have to agree, and the cases for the shared and frontend pairs
    // also refuse two zeros.
    v.loader_bytes = v.loader_expected = 100;
    v.shared_bytes = v.shared_expected = 200;
    v.frontend_bytes = v.frontend_expected = 300;
    v.event405_function = 36;
    v.event405_ctrl = 0x49E4A0;
    v.event406_init = 1;
    v.event406_ctrl = 5;
    v.event406_dest = 1;
    v.coli_bytes = 835204;
    v.coli_kinds = 5597;
    // Several later counts go with this 6: both game16 polls, the swept poses, and the vehicle
    // frames with the counts set beside them. Changing it means changing those as well.
    v.game16_ctrl = 6;
    // Hits and rejects have to add up to the queries: 25 + 5 = 30.
    v.collision_queries = 30;
    v.collision_hits = 25;
    v.collision_rejects = 5;
    v.swept_poses = 6;
    v.swept_pose_filter = 1;
    v.swept_angle_second = 0.018f;
    v.swept_height_step = 0.025f;
    v.driving_car = 5;
    v.driving_column = 6;
    v.vehicle_frames = v.vehicle_input = v.vehicle_steer = v.vehicle_transmission = 6;
    v.torque_calls = v.brake_calls = v.contact_frames = v.suspension = v.tire_load = v.driving_control = 6;
    v.contact_hits = 18;
    // 24 is four times the 6 ticks, and 25 is refused. The 18 contact hits are three times the
    // ticks, and 17 is refused.
    v.wheel_angles = 24;
    v.gear = 1;
    // The two have to be equal, and the value has to lie between the refused 900 and 1400.
    v.full_lock = v.full_lock_copy = 1000;
    // -1 itself is accepted, while 1.01 and not-a-number are refused.
    v.normalized = -1.0f;
    v.event_ptr = 0xdead0001;
    // A bit among the low ones has to be set; 0x10 alone does not do.
    v.contact_mask = 0x1;
    // Base 0x440000 plus scene 16. The scene has to be below scene_scenes, 224 = 0xE0, so 0x4400E0
    // is refused as the first one past the end.
    v.scene_token = 0x440010;
    v.scene_width = 640;
    v.scene_height = 480;
    v.scene_textures = 129;
    v.scene_scenes = 224;
    v.scene_frames = 7;
    v.scene_presented_with_gate = true;
    v.start_gpu_frames = 2;
    v.boot_clears = 1;
    // The record ends in mode 16, having come from 32. The frontend route needs 32, so a START
    // record that fails cannot pass by that route instead.
    v.mode_current = 16;
    v.mode_previous = 32;
    v.mode_init = 2;
    v.mode_ctrl = 10;
    v.mode_exit = 1;
    v.mode32_reset = v.mode32_event406_setup = v.mode32_close = v.mode32_game_requests = 1;
    v.owner_polls = 3;
    v.owner_last = 0x10;
    v.owner_mailbox = 0xFFFFFFFF;
    v.game16_active = v.game16_init = 1;
    v.game16_previous = 32;
    v.game16_empty440d90 = 1;
    v.game16_effect_count = 1;
    v.game16_effect_value = 0x82;
    v.game16_timing_reset = 1;
    v.game16_polls_a = v.game16_polls_b = 6;
    v.course_load = v.course_success = v.course_reads = v.course_provider = v.course_sync = 1;
    v.course_bytes = 1820;
    v.course_phase = 3;
    v.descriptor_records = 15;
    v.descriptor_depth = 4;
    v.descriptor_copy = 1;
    v.descriptor_matrix = 1;
    v.ev36_init = 1;
    v.ev36_ctrl = v.ev36_disp = 10;
    v.ev36_owner_state = 2;
    v.ev36_loader_stage = 14;
    v.loader_begin = 1;
    v.loader_requests = v.loader_ready = 2;
    v.loader_gate = 1;
    v.shared_stage = 6;
    v.shared_calls = 1;
    v.shared_requests = 3;
    v.shared_last_id = 0x48;
    v.shared_last_group = 8;
    v.shared_ready = 3;
    v.shared_release = 3;
    v.shared_reset = v.shared_final = 1;
    v.frontend_request = v.frontend_ready = v.frontend_release = 1;
    v.select_open = v.select_read = v.select_close = 1;
    v.select_bytes = 22528;
    v.frontend_init = 2;
    v.frontend_async = v.frontend_bulk = v.frontend_stage12 = 1;
    // 64 scripts are requested and ready, so the last index, counted from 0, is 63.
    v.scripts_requests = v.scripts_ready = 64;
    v.scripts_bytes = 379696;
    v.scripts_format = 60;
    v.scripts_binds = 4;
    v.scripts_last = 63;
    v.stage12_body_calls = v.stage12_stage14 = 1;
    v.stage12_list = 0x100;
    // The two handles have to be equal and nonzero: 0x2002 against 0x2001 fails, and so do two
    // zeros.
    v.stage12_handle = v.ev36_final_handle = 0x2001;
    v.stage12_global = v.stage12_embedded_a = v.stage12_embedded_b = v.stage12_dispatch = 1;
    v.stage12_factory_a = v.stage12_factory_b = 1;
    v.stage12_ready = 1;
    v.final_transition = v.final_scene = v.final_manager = 1;
    // Ten counts, here and in the next statement, that have to agree with state2_frames. One of
    // the others at 8 fails, and so do ten zeros.
    v.state2_frames = v.state2_transition = v.state2_ui_state = v.state2_ui_tick = v.state2_embedded = 9;
    v.state2_gate = v.state2_runtime_transition = v.state2_queue = v.state2_shutdown = v.state2_selector_polls = 9;
    return v;
}

// A record that passes only the frontend route without a START probe.
ReportValues frontend_route() {
    // start_requested is left at its default, which keeps the probe's conditions out of the
    // verdict; the mode stays at 32 because this route never enters the game.
    ReportValues v;
    v.log_open = true;
    v.mode_current = 32;
    v.scene_frames = 3;
    v.state2_frames = 3;
    v.welcome_controls = 2;
    // The two have to be equal and above zero.
    v.state2_ui4447d0 = v.state2_valid = 5;
    return v;
}

TEST(Verdict, CompleteStartRoutePassesEveryCheck) {
    const ReportValues v = start_route();
    const ReportChecks c = report_checks(v);
    EXPECT_TRUE(c.collision && c.pc_vehicle && c.frontend && c.game_transition && c.course_runtime &&
                c.loader_bytes && c.log);
    // The route takes the checks already worked out and adds counters of its own, so both have to
    // be in order.
    EXPECT_TRUE(report_start_route(v, c));
    // PARTIAL is what a fully passing record gets here; the other verdict these cases meet is
    // FAIL.
    EXPECT_STREQ(report_verdict(v), "PARTIAL");
}

TEST(Verdict, EachCheckFallsOnItsOwnFields) {
    // A row holds a label for the failure message, a change to the passing record and the check
    // that must turn false.
    struct Case {
        const char* what;
        std::function<void(ReportValues&)> change;
        // A pointer to member, so one loop can read whichever check the row names.
        bool ReportChecks::*check;
    };
    // Many values are one step off, to pin the limits. Where a rule has two halves, the row keeps
    // the other half true: 18 hits + 5 rejects still make 23 queries, so only the low total is
    // wrong, and 0 + 30 still make 30, so only the missing hits are. The rows for a low or high
    // full_lock move its copy along for the same reason.
    const Case cases[] = {
        {"kind table", [](ReportValues& v) { v.coli_kinds = 5596; }, &ReportChecks::collision},
        {"too few queries", [](ReportValues& v) { v.collision_queries = 23, v.collision_hits = 18; },
         &ReportChecks::collision},
        {"queries not hits plus rejects", [](ReportValues& v) { v.collision_rejects = 4; }, &ReportChecks::collision},
        {"angle", [](ReportValues& v) { v.swept_angle_second = 0.0181f; }, &ReportChecks::collision},
        {"height step nan", [](ReportValues& v) { v.swept_height_step = NAN; }, &ReportChecks::collision},
        {"car", [](ReportValues& v) { v.driving_car = 4; }, &ReportChecks::pc_vehicle},
        {"brake calls", [](ReportValues& v) { v.brake_calls = 5; }, &ReportChecks::pc_vehicle},
        {"wheel angles", [](ReportValues& v) { v.wheel_angles = 25; }, &ReportChecks::pc_vehicle},
        {"contact hits", [](ReportValues& v) { v.contact_hits = 17; }, &ReportChecks::pc_vehicle},
        {"full lock low", [](ReportValues& v) { v.full_lock = v.full_lock_copy = 900; }, &ReportChecks::pc_vehicle},
        {"full lock copy", [](ReportValues& v) { v.full_lock_copy = 1001; }, &ReportChecks::pc_vehicle},
        {"normalized", [](ReportValues& v) { v.normalized = 1.01f; }, &ReportChecks::pc_vehicle},
        {"rpm infinite", [](ReportValues& v) { v.rpm = INFINITY; }, &ReportChecks::pc_vehicle},
        {"mask high bits only", [](ReportValues& v) { v.contact_mask = 0x10; }, &ReportChecks::pc_vehicle},
        {"gear 7", [](ReportValues& v) { v.gear = 7; }, &ReportChecks::pc_vehicle},
        {"gear 0", [](ReportValues& v) { v.gear = 0; }, &ReportChecks::pc_vehicle},
        {"event pointer", [](ReportValues& v) { v.event_ptr = 0xdead0002; }, &ReportChecks::pc_vehicle},
        {"textures", [](ReportValues& v) { v.scene_textures = 128; }, &ReportChecks::frontend},
        {"token below base", [](ReportValues& v) { v.scene_token = 0x43FFFF; }, &ReportChecks::frontend},
        {"token scene too high", [](ReportValues& v) { v.scene_token = 0x4400E0; }, &ReportChecks::frontend},
        {"frames do not add up", [](ReportValues& v) { v.boot_clears = 2; }, &ReportChecks::frontend},
        {"never shown with gate", [](ReportValues& v) { v.scene_presented_with_gate = false; },
         &ReportChecks::frontend},
        {"mode previous", [](ReportValues& v) { v.mode_previous = 16; }, &ReportChecks::game_transition},
        {"mailbox", [](ReportValues& v) { v.owner_mailbox = 0; }, &ReportChecks::game_transition},
        {"effect", [](ReportValues& v) { v.game16_effect_value = 0x81; }, &ReportChecks::game_transition},
        {"polls", [](ReportValues& v) { v.game16_polls_b = 5; }, &ReportChecks::game_transition},
        {"event406 flags", [](ReportValues& v) { v.event406_flags = 1; }, &ReportChecks::game_transition},
        {"course bytes", [](ReportValues& v) { v.course_bytes = 1819; }, &ReportChecks::course_runtime},
        {"matrix", [](ReportValues& v) { v.descriptor_matrix = 0; }, &ReportChecks::course_runtime},
        {"depth", [](ReportValues& v) { v.descriptor_depth = 5; }, &ReportChecks::course_runtime},
        {"loader differs", [](ReportValues& v) { v.loader_bytes = 99; }, &ReportChecks::loader_bytes},
        {"shared zero", [](ReportValues& v) { v.shared_bytes = v.shared_expected = 0; }, &ReportChecks::loader_bytes},
        {"log", [](ReportValues& v) { v.log_open = false; }, &ReportChecks::log},
        {"no hits", [](ReportValues& v) { v.collision_hits = 0; v.collision_rejects = 30; }, &ReportChecks::collision},
        {"fewer poses than frames", [](ReportValues& v) { v.swept_poses = 5; }, &ReportChecks::collision},
        {"pose filter never on", [](ReportValues& v) { v.swept_pose_filter = 0; }, &ReportChecks::collision},
        {"column", [](ReportValues& v) { v.driving_column = 7; }, &ReportChecks::pc_vehicle},
        {"vehicle frames not the game's", [](ReportValues& v) { v.vehicle_frames = 7; }, &ReportChecks::pc_vehicle},
        {"vehicle input", [](ReportValues& v) { v.vehicle_input = 7; }, &ReportChecks::pc_vehicle},
        {"vehicle steer", [](ReportValues& v) { v.vehicle_steer = 7; }, &ReportChecks::pc_vehicle},
        {"vehicle transmission", [](ReportValues& v) { v.vehicle_transmission = 7; }, &ReportChecks::pc_vehicle},
        {"torque calls", [](ReportValues& v) { v.torque_calls = 7; }, &ReportChecks::pc_vehicle},
        {"contact frames", [](ReportValues& v) { v.contact_frames = 7; }, &ReportChecks::pc_vehicle},
        {"suspension", [](ReportValues& v) { v.suspension = 7; }, &ReportChecks::pc_vehicle},
        {"tire load", [](ReportValues& v) { v.tire_load = 7; }, &ReportChecks::pc_vehicle},
        {"driving control", [](ReportValues& v) { v.driving_control = 7; }, &ReportChecks::pc_vehicle},
        {"full lock high", [](ReportValues& v) { v.full_lock = v.full_lock_copy = 1400; }, &ReportChecks::pc_vehicle},
        {"normalized nan", [](ReportValues& v) { v.normalized = NAN; }, &ReportChecks::pc_vehicle},
        {"scenes", [](ReportValues& v) { v.scene_scenes = 223; }, &ReportChecks::frontend},
        {"width", [](ReportValues& v) { v.scene_width = 641; }, &ReportChecks::frontend},
        {"height", [](ReportValues& v) { v.scene_height = 481; }, &ReportChecks::frontend},
        {"mode init", [](ReportValues& v) { v.mode_init = 1; }, &ReportChecks::game_transition},
        {"mode ctrl", [](ReportValues& v) { v.mode_ctrl = 11; }, &ReportChecks::game_transition},
        {"mode exit", [](ReportValues& v) { v.mode_exit = 0; }, &ReportChecks::game_transition},
        {"mode32 reset", [](ReportValues& v) { v.mode32_reset = 0; }, &ReportChecks::game_transition},
        {"mode32 event406 setup", [](ReportValues& v) { v.mode32_event406_setup = 0; }, &ReportChecks::game_transition},
        {"mode32 close", [](ReportValues& v) { v.mode32_close = 0; }, &ReportChecks::game_transition},
        {"mode32 game requests", [](ReportValues& v) { v.mode32_game_requests = 2; }, &ReportChecks::game_transition},
        {"owner polls", [](ReportValues& v) { v.owner_polls = 0; }, &ReportChecks::game_transition},
        {"owner last", [](ReportValues& v) { v.owner_last = 0x11; }, &ReportChecks::game_transition},
        {"game16 active", [](ReportValues& v) { v.game16_active = 0; }, &ReportChecks::game_transition},
        {"game16 init", [](ReportValues& v) { v.game16_init = 0; }, &ReportChecks::game_transition},
        {"game16 exit", [](ReportValues& v) { v.game16_exit = 1; }, &ReportChecks::game_transition},
        {"game16 previous", [](ReportValues& v) { v.game16_previous = 16; }, &ReportChecks::game_transition},
        {"game16 empty440d90", [](ReportValues& v) { v.game16_empty440d90 = 0; }, &ReportChecks::game_transition},
        {"game16 effect count", [](ReportValues& v) { v.game16_effect_count = 2; }, &ReportChecks::game_transition},
        {"game16 timing reset", [](ReportValues& v) { v.game16_timing_reset = 0; }, &ReportChecks::game_transition},
        {"game16 polls a", [](ReportValues& v) { v.game16_polls_a = 5; }, &ReportChecks::game_transition},
        {"event406 init", [](ReportValues& v) { v.event406_init = 0; }, &ReportChecks::game_transition},
        {"event406 ctrl", [](ReportValues& v) { v.event406_ctrl = 0; }, &ReportChecks::game_transition},
        {"event406 dest", [](ReportValues& v) { v.event406_dest = 2; }, &ReportChecks::game_transition},
        {"game never ticked", [](ReportValues& v) { v.game16_ctrl = v.game16_polls_a = v.game16_polls_b = 0; }, &ReportChecks::game_transition},
        {"course success", [](ReportValues& v) { v.course_success = 0; }, &ReportChecks::course_runtime},
        {"course reads", [](ReportValues& v) { v.course_reads = 2; }, &ReportChecks::course_runtime},
        {"course provider", [](ReportValues& v) { v.course_provider = 0; }, &ReportChecks::course_runtime},
        {"course phase", [](ReportValues& v) { v.course_phase = 2; }, &ReportChecks::course_runtime},
        {"course sync", [](ReportValues& v) { v.course_sync = 0; }, &ReportChecks::course_runtime},
        {"descriptor records", [](ReportValues& v) { v.descriptor_records = 14; }, &ReportChecks::course_runtime},
        {"descriptor selected", [](ReportValues& v) { v.descriptor_selected = 1; }, &ReportChecks::course_runtime},
        {"descriptor copy", [](ReportValues& v) { v.descriptor_copy = 0; }, &ReportChecks::course_runtime},
        {"shared differs", [](ReportValues& v) { v.shared_bytes = 199; }, &ReportChecks::loader_bytes},
        {"frontend zero", [](ReportValues& v) { v.frontend_bytes = v.frontend_expected = 0; }, &ReportChecks::loader_bytes},
        {"frontend differs", [](ReportValues& v) { v.frontend_bytes = 299; }, &ReportChecks::loader_bytes},
    };
    for (const Case& c : cases) {
        // A new record for each row, so the changes do not pile up.
        ReportValues v = start_route();
        c.change(v);
        const ReportChecks checks = report_checks(v);
        // Only the named check is examined; whether others fall with it is left open. One failed
        // check is enough to fail the verdict.
        EXPECT_FALSE(checks.*c.check) << c.what;
        EXPECT_STREQ(report_verdict(v), "FAIL") << c.what;
    }
}

TEST(Verdict, StartRouteNeedsItsCountersBeyondTheChecks) {
    // Agreement at zero is not enough: two rows set the screen handles and the ten state 2 counts
    // to zero together, so they still match, and the route must refuse them. In the shared last
    // row, 72 + 1 stands against the passing 0x48, which is 72.
    const std::pair<const char*, std::function<void(ReportValues&)>> cases[] = {
        {"runtime rc", [](ReportValues& v) { v.runtime_rc = 1; }},
        {"event405 ctrl", [](ReportValues& v) { v.event405_ctrl = 0x49E4A1; }},
        {"three frames", [](ReportValues& v) {
             // The four totals move together so that they still agree. With 2 start frames and 1
             // boot clear kept, scene_frames has to drop to 0 for the sum to stay 3, so the
             // refusal does not come from a mismatch between them.
             v.renderer_frames = v.mode_ctrl = v.ev36_ctrl = v.ev36_disp = 3;
             v.scene_frames = 0;
         }},
        {"shared last", [](ReportValues& v) { v.shared_last_id = 72 + 1; }},
        {"select bytes", [](ReportValues& v) { v.select_bytes = 22527; }},
        {"scripts bytes", [](ReportValues& v) { v.scripts_bytes = 379695; }},
        {"final handle", [](ReportValues& v) { v.ev36_final_handle = 0x2002; }},
        {"final audio", [](ReportValues& v) { v.final_audio = 1; }},
        {"state2 queue", [](ReportValues& v) { v.state2_queue = 8; }},
        {"state2 invalid", [](ReportValues& v) { v.state2_invalid = 1; }},
        {"welcome controls", [](ReportValues& v) { v.welcome_controls = 0; }},
        {"pack incomplete", [](ReportValues& v) { v.pack_complete = false; }},
        {"host failed", [](ReportValues& v) { v.host_failed = true; }},
        {"event405 function", [](ReportValues& v) { v.event405_function = 35; }},
        {"ev36 init", [](ReportValues& v) { v.ev36_init = 0; }},
        {"ev36 ctrl", [](ReportValues& v) { v.ev36_ctrl = 9; }},
        {"ev36 disp", [](ReportValues& v) { v.ev36_disp = 9; }},
        {"ev36 owner state", [](ReportValues& v) { v.ev36_owner_state = 1; }},
        {"ev36 loader stage", [](ReportValues& v) { v.ev36_loader_stage = 13; }},
        {"loader begin", [](ReportValues& v) { v.loader_begin = 0; }},
        {"loader requests", [](ReportValues& v) { v.loader_requests = 1; }},
        {"loader ready", [](ReportValues& v) { v.loader_ready = 1; }},
        {"loader gate", [](ReportValues& v) { v.loader_gate = 0; }},
        {"loader pending", [](ReportValues& v) { v.loader_pending = 1; }},
        {"shared stage", [](ReportValues& v) { v.shared_stage = 5; }},
        {"shared calls", [](ReportValues& v) { v.shared_calls = 2; }},
        {"shared requests", [](ReportValues& v) { v.shared_requests = 2; }},
        {"shared last group", [](ReportValues& v) { v.shared_last_group = 7; }},
        {"shared ready", [](ReportValues& v) { v.shared_ready = 2; }},
        {"shared pending", [](ReportValues& v) { v.shared_pending = 1; }},
        {"shared release", [](ReportValues& v) { v.shared_release = 2; }},
        {"shared reset", [](ReportValues& v) { v.shared_reset = 0; }},
        {"shared final", [](ReportValues& v) { v.shared_final = 0; }},
        {"frontend request", [](ReportValues& v) { v.frontend_request = 0; }},
        {"frontend ready", [](ReportValues& v) { v.frontend_ready = 0; }},
        {"frontend pending", [](ReportValues& v) { v.frontend_pending = 1; }},
        {"frontend release", [](ReportValues& v) { v.frontend_release = 0; }},
        {"select open", [](ReportValues& v) { v.select_open = 0; }},
        {"select read", [](ReportValues& v) { v.select_read = 0; }},
        {"select close", [](ReportValues& v) { v.select_close = 0; }},
        {"frontend init", [](ReportValues& v) { v.frontend_init = 1; }},
        {"frontend async", [](ReportValues& v) { v.frontend_async = 0; }},
        {"frontend bulk", [](ReportValues& v) { v.frontend_bulk = 0; }},
        {"scripts requests", [](ReportValues& v) { v.scripts_requests = 63; }},
        {"scripts ready", [](ReportValues& v) { v.scripts_ready = 63; }},
        {"scripts pending", [](ReportValues& v) { v.scripts_pending = 1; }},
        {"scripts format", [](ReportValues& v) { v.scripts_format = 59; }},
        {"scripts binds", [](ReportValues& v) { v.scripts_binds = 3; }},
        {"scripts last", [](ReportValues& v) { v.scripts_last = 62; }},
        {"frontend stage12", [](ReportValues& v) { v.frontend_stage12 = 0; }},
        {"stage12 body calls", [](ReportValues& v) { v.stage12_body_calls = 0; }},
        {"stage12 stage14", [](ReportValues& v) { v.stage12_stage14 = 0; }},
        {"stage12 list", [](ReportValues& v) { v.stage12_list = 0; }},
        {"stage12 global", [](ReportValues& v) { v.stage12_global = 0; }},
        {"stage12 embedded a", [](ReportValues& v) { v.stage12_embedded_a = 0; }},
        {"stage12 embedded b", [](ReportValues& v) { v.stage12_embedded_b = 0; }},
        {"stage12 dispatch", [](ReportValues& v) { v.stage12_dispatch = 0; }},
        {"stage12 factory a", [](ReportValues& v) { v.stage12_factory_a = 0; }},
        {"stage12 factory b", [](ReportValues& v) { v.stage12_factory_b = 0; }},
        {"stage12 ready", [](ReportValues& v) { v.stage12_ready = 0; }},
        {"final transition", [](ReportValues& v) { v.final_transition = 0; }},
        {"final scene", [](ReportValues& v) { v.final_scene = 0; }},
        {"final manager", [](ReportValues& v) { v.final_manager = 0; }},
        {"final optional", [](ReportValues& v) { v.final_optional = 1; }},
        {"state2 transition", [](ReportValues& v) { v.state2_transition = 8; }},
        {"state2 ui state", [](ReportValues& v) { v.state2_ui_state = 8; }},
        {"state2 ui tick", [](ReportValues& v) { v.state2_ui_tick = 8; }},
        {"state2 embedded", [](ReportValues& v) { v.state2_embedded = 8; }},
        {"state2 gate", [](ReportValues& v) { v.state2_gate = 8; }},
        {"state2 runtime transition", [](ReportValues& v) { v.state2_runtime_transition = 8; }},
        {"state2 shutdown", [](ReportValues& v) { v.state2_shutdown = 8; }},
        {"state2 selector polls", [](ReportValues& v) { v.state2_selector_polls = 8; }},
        {"no screen handle", [](ReportValues& v) { v.stage12_handle = v.ev36_final_handle = 0; }},
        {"no state 2 frames", [](ReportValues& v) { v.state2_frames = v.state2_transition = v.state2_ui_state = v.state2_ui_tick = 0; v.state2_embedded = v.state2_gate = v.state2_runtime_transition = v.state2_queue = 0; v.state2_shutdown = v.state2_selector_polls = 0; }},
    };
    for (const auto& [what, change] : cases) {
        ReportValues v = start_route();
        change(v);
        // The checks are worked out again from the changed record, so a row may fall through a
        // check or through the route's own counters; either way the verdict has to be FAIL.
        EXPECT_FALSE(report_start_route(v, report_checks(v))) << what;
        EXPECT_STREQ(report_verdict(v), "FAIL") << what;
    }
}

TEST(Verdict, FrontendRouteWithoutStartProbe) {
    // The unchanged record has to pass first; otherwise the rows below would fail whatever they
    // change.
    EXPECT_STREQ(report_verdict(frontend_route()), "PARTIAL");
    // The two rows on ui calls test separate halves of one rule: 4 valid out of 5 breaks the
    // equality, while 0 and 0 are equal and are still refused.
    const std::pair<const char*, std::function<void(ReportValues&)>> cases[] = {
        {"mode 16", [](ReportValues& v) { v.mode_current = 16; }},
        {"rc", [](ReportValues& v) { v.runtime_rc = 2; }},
        {"no scene frames", [](ReportValues& v) { v.scene_frames = 0; }},
        {"ui calls not all valid", [](ReportValues& v) { v.state2_valid = 4; }},
        {"no ui calls", [](ReportValues& v) { v.state2_ui4447d0 = v.state2_valid = 0; }},
        {"host failed", [](ReportValues& v) { v.host_failed = true; }},
        {"log closed", [](ReportValues& v) { v.log_open = false; }},
        {"no welcome controls", [](ReportValues& v) { v.welcome_controls = 0; }},
    };
    for (const auto& [what, change] : cases) {
        ReportValues v = frontend_route();
        change(v);
        EXPECT_STREQ(report_verdict(v), "FAIL") << what;
    }
}

TEST(Verdict, FrontendRouteWithStartProbe) {
    // Built from an empty record and not from frontend_route(): mode, scene frames, state 2 counts
    // and welcome controls stay at their defaults, so a pass shows that the probe route does not
    // ask for them.
    ReportValues v;
    v.log_open = true;
    // This flag selects the probe's conditions in place of the ordinary frontend ones.
    v.start_requested = 1;
    v.start_init = 1;
    v.start_stage = 5;
    v.start_owner_stage = 61;
    v.start_sprite_requests = 1;
    // The bytes have to equal the asset's size; 4095 of 4096 fails.
    v.start_sprite_bytes = v.start_sprite_asset_size = 4096;
    v.start_next_service = 0x4B00D0;
    v.start_authored_scenes = 9;
    v.start_textures = 5;
    v.start_draws = 171;
    v.start_gpu_frames = 1;
    EXPECT_STREQ(report_verdict(v), "PARTIAL");
    // The variants are copies, so v stays the passing record for the rows that follow.
    ReportValues wrong_bytes = v;
    wrong_bytes.start_sprite_bytes = 4095;
    EXPECT_STREQ(report_verdict(wrong_bytes), "FAIL");
    ReportValues no_frames = v;
    no_frames.start_gpu_frames = 0;
    EXPECT_STREQ(report_verdict(no_frames), "FAIL");
    // A second sprite request fails as well, so that count has to be exactly 1 and not merely at
    // least 1.
    const std::pair<const char*, std::function<void(ReportValues&)>> cases[] = {
        {"no init", [](ReportValues& w) { w.start_init = 0; }},
        {"stage", [](ReportValues& w) { w.start_stage = 4; }},
        {"owner stage", [](ReportValues& w) { w.start_owner_stage = 60; }},
        {"sprite requests", [](ReportValues& w) { w.start_sprite_requests = 2; }},
        {"next service", [](ReportValues& w) { w.start_next_service = 0x4B00D1; }},
        {"authored scenes", [](ReportValues& w) { w.start_authored_scenes = 8; }},
        {"textures", [](ReportValues& w) { w.start_textures = 4; }},
        {"draws", [](ReportValues& w) { w.start_draws = 170; }},
        {"rc", [](ReportValues& w) { w.runtime_rc = 1; }},
        {"host failed", [](ReportValues& w) { w.host_failed = true; }},
    };
    for (const auto& [what, change] : cases) {
        ReportValues w = v;
        change(w);
        EXPECT_STREQ(report_verdict(w), "FAIL") << what;
    }
    // With the probe requested, the no-probe conditions do not count.
    ReportValues probe_but_frontend = frontend_route();
    // The record passes without this flag. Setting it alone is enough to fail it, since none of
    // the probe's own values are filled in.
    probe_but_frontend.start_requested = 1;
    EXPECT_STREQ(report_verdict(probe_but_frontend), "FAIL");
}

// Crash reports: the handler runs in a child that dies of SIGABRT; the
// parent reads crash.txt afterwards.
class CrashReport : public ::testing::Test {
protected:
    // The order matters. Without the reset the crash path would stay in an earlier test's folder,
    // and with the reset after fix_home it would fall back to ./crash.txt; in both cases crash()
    // would look in the wrong place.
    void SetUp() override {
        // The default death test style forks here, so the child writes into
        // this fixture's folder; the crash path is fixed by the first home
        // folder of a process, so earlier tests of this one are undone.
        reset_host_records_for_tests();
        fix_home(dir.path());
    }
    // Called in the parent. The file is what passes between the two processes: what the child
    // changes in memory, such as breadcrumbs or the home record, is lost with it.
    std::string crash() const { return slurp(dir.path() + "/crash.txt"); }
    TempDir dir;
};

// Not derived from std::exception, so it has no what() for the handler to write.
struct NotAnException {};

// Throws out of a thread's body: nothing catches it there, so the process
// terminates with the exception current, as an uncaught one in main would.
template <typename Throw>
void uncaught(Throw throw_it) {
    std::thread worker(throw_it);
    // The join keeps the caller waiting while the worker's exception ends the process. Without it
    // the destructor of the still joinable thread would call std::terminate too, and the report
    // could then say there was no exception.
    worker.join();
}

// The handler is installed inside the child, so the parent keeps its own. The breadcrumbs are set
// before the throw, as nothing after it runs.
TEST_F(CrashReport, UncaughtExceptionWritesItsTextAndTheBreadcrumbs) {
    EXPECT_EXIT(
        {
            std::set_terminate(&terminate_handler);
            crash_breadcrumbs().enter_stage("scene owner", 0x49BA80);
            crash_breadcrumbs().set_mode(16);
            uncaught([] { throw std::runtime_error("missing mapping at 0x780258"); });
        },
        ::testing::KilledBySignal(SIGABRT), "");
    // The stage's value is written in hex without a prefix, the mode in decimal.
    EXPECT_EQ(crash(), "terminate: missing mapping at 0x780258\nlast scene stage: scene owner 49ba80\nmode=16\n");
}

TEST_F(CrashReport, ForeignExceptionBeforeAnyStage) {
    EXPECT_EXIT(
        {
            std::set_terminate(&terminate_handler);
            uncaught([] { throw NotAnException{}; });
        },
        ::testing::KilledBySignal(SIGABRT), "");
    // A dash and 0 stand for no stage entered. A stage entered in another case was set in that
    // case's child and never reached this process.
    EXPECT_EQ(crash(), "terminate: unknown (not a std::exception)\nlast scene stage: - 0\nmode=0\n");
}

// The handler has to tell this from a foreign exception. Here there is nothing to rethrow, and a
// bare throw with no exception active would call std::terminate again.
TEST_F(CrashReport, TerminateWithoutException) {
    EXPECT_EXIT(
        {
            std::set_terminate(&terminate_handler);
            std::terminate();
        },
        ::testing::KilledBySignal(SIGABRT), "");
    EXPECT_EQ(crash(), "terminate: std::terminate without an exception\nlast scene stage: - 0\nmode=0\n");
}

// Clearing and shrinking the string drops the path from the home record, so a handler that built
// its path from home() at that point would miss the folder. The crash path has to be kept apart
// from the record from fix_home on.
TEST_F(CrashReport, ThreadDyingWhileMainTearsDownTheHomeRecord) {
    // The home record is cleared (as at exit) before another thread dies:
    // the report still lands where the home folder was fixed.
    EXPECT_EXIT(
        {
            std::set_terminate(&terminate_handler);
            crash_breadcrumbs().set_mode(32);
            home().clear();
            home().shrink_to_fit();
            uncaught([] { throw std::logic_error("audio pump failed"); });
        },
        ::testing::KilledBySignal(SIGABRT), "");
    EXPECT_EQ(crash(), "terminate: audio pump failed\nlast scene stage: - 0\nmode=32\n");
}

// Failing to open the file must not keep the handler from ending the process by SIGABRT.
TEST(CrashReportMissingFolder, UnopenableCrashFileStillAborts) {
    reset_host_records_for_tests();
    TempDir dir;
    const std::string missing = dir.path() + "/missing";
    fix_home(missing);
    EXPECT_EXIT(
        {
            std::set_terminate(&terminate_handler);
            uncaught([] { throw std::runtime_error("x"); });
        },
        ::testing::KilledBySignal(SIGABRT), "");
    // The handler must not create the folder to make room for its report.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(CrashPath, FixedOnceFromTheFirstHomeFolder) {
    reset_host_records_for_tests();
    // Before a home is fixed the path is relative to the current directory, so a very early crash
    // still has a place to be written.
    EXPECT_STREQ(crash_file_path(), "./crash.txt");
    fix_home("/first/home");
    // The second call changes the home record but not the crash path; from the first call on the
    // two can differ.
    fix_home("/second/home");
    EXPECT_EQ(home(), "/second/home");
    EXPECT_STREQ(crash_file_path(), "/first/home/crash.txt");
}

// A path that does not fit gives null rather than a shortened one, which could name a different
// file. Code that opens the crash file has to expect null.
TEST(CrashPath, TooLongAHomeFolderGivesNoCrashFile) {
    reset_host_records_for_tests();
    fix_home(std::string(5000, 'a'));
    EXPECT_EQ(crash_file_path(), nullptr);
}

}  // namespace
