// The result log (rewritten by every run: a failure entry or the final
// status report), the verdict over the report's values, and the crash
// report that the terminate handler writes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace velora::runtime {

// Opens home()/<log name> for writing, truncating it. On success `path`
// points to the stored path and `err` is 0; on failure the result is null
// and `err` holds the open's errno.
std::FILE* open_result_log(const char*& path, int& err);
// The path of the log last opened; stays valid after the file is closed.
const std::string& result_log_path();

// printf to standard output and, when `file` is set, the same text to it.
int result_printf(std::FILE* file, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Rewrites the result log with a failure entry; does nothing when the log
// cannot be opened. `phase` and `detail` may be null.
void write_failure_log(unsigned code, const char* phase, const char* detail);

// Installed with std::set_terminate: writes crash.txt in the home folder and
// aborts. Reads only the fixed crash path and the breadcrumbs.
[[noreturn]] void terminate_handler();

// The values that the final report prints and that decide its verdict, as
// one plain record so that the rules can be checked without a run.
struct ReportValues {
    bool log_open = false;
    bool host_failed = false;
    std::uint32_t runtime_rc = 0;
    std::uint32_t renderer_frames = 0;
    bool pack_complete = false;
    std::uint32_t welcome_controls = 0;

    // asset byte verification: counted by the welcome state and expected
    std::uint32_t loader_bytes = 0, loader_expected = 0;
    std::uint32_t shared_bytes = 0, shared_expected = 0;
    std::uint32_t frontend_bytes = 0, frontend_expected = 0;

    // event 405 and 406
    std::uint32_t event405_function = 0, event405_ctrl = 0;
    std::uint32_t event406_init = 0, event406_ctrl = 0, event406_dest = 0, event406_flags = 0;

    // collision and swept contacts
    std::uint32_t coli_bytes = 0, coli_kinds = 0;
    std::uint32_t collision_queries = 0, collision_hits = 0, collision_rejects = 0;
    std::uint32_t swept_poses = 0, swept_pose_filter = 0;
    float swept_angle_second = 0, swept_height_step = 0;

    // player vehicle
    std::uint32_t driving_car = 0, driving_column = 0;
    std::uint32_t vehicle_frames = 0, vehicle_input = 0, vehicle_steer = 0, vehicle_transmission = 0;
    std::uint32_t wheel_angles = 0;
    std::int32_t gear = 0;
    std::uint32_t full_lock = 0, full_lock_copy = 0;
    float normalized = 0, yaw_step = 0;
    std::uint32_t event_ptr = 0;
    std::uint32_t torque_calls = 0, brake_calls = 0;
    float rpm = 0, torque = 0, pressure = 0;
    std::uint32_t contact_frames = 0, contact_hits = 0, contact_mask = 0;
    std::uint32_t suspension = 0, tire_load = 0, driving_control = 0;

    // frontend scene and START loading frames
    std::uint32_t scene_token = 0, scene_width = 0, scene_height = 0;
    std::uint32_t scene_textures = 0, scene_scenes = 0, scene_frames = 0;
    bool scene_presented_with_gate = false;
    std::uint32_t boot_clears = 0;
    std::uint32_t start_authored_scenes = 0, start_textures = 0, start_draws = 0, start_gpu_frames = 0;

    // mode lifecycle, mode 32 and game 16
    std::uint32_t mode_current = 0, mode_previous = 0, mode_init = 0, mode_ctrl = 0, mode_exit = 0;
    std::uint32_t mode32_reset = 0, mode32_event406_setup = 0, mode32_close = 0, mode32_game_requests = 0;
    std::uint32_t owner_polls = 0, owner_last = 0, owner_mailbox = 0;
    std::uint32_t game16_active = 0, game16_init = 0, game16_ctrl = 0, game16_exit = 0, game16_previous = 0;
    std::uint32_t game16_empty440d90 = 0, game16_effect_count = 0, game16_effect_value = 0;
    std::uint32_t game16_timing_reset = 0, game16_polls_a = 0, game16_polls_b = 0;

    // course runtime
    std::uint32_t course_load = 0, course_success = 0, course_reads = 0, course_bytes = 0;
    std::uint32_t course_provider = 0, course_phase = 0, course_sync = 0;
    std::int32_t descriptor_records = 0, descriptor_depth = 0, descriptor_selected = 0;
    std::uint32_t descriptor_copy = 0, descriptor_matrix = 0;

    // event 36 owner and loaders
    std::uint32_t ev36_init = 0, ev36_ctrl = 0, ev36_disp = 0;
    std::uint32_t ev36_owner_state = 0, ev36_loader_stage = 0, ev36_final_handle = 0;
    std::uint32_t loader_begin = 0, loader_requests = 0, loader_ready = 0, loader_gate = 0, loader_pending = 0;
    std::uint32_t shared_stage = 0, shared_calls = 0, shared_requests = 0, shared_last_id = 0, shared_last_group = 0;
    std::uint32_t shared_ready = 0, shared_pending = 0, shared_release = 0, shared_reset = 0, shared_final = 0;
    std::uint32_t frontend_request = 0, frontend_ready = 0, frontend_pending = 0, frontend_release = 0;
    std::uint32_t select_open = 0, select_read = 0, select_close = 0, select_bytes = 0;
    std::uint32_t frontend_init = 0, frontend_async = 0, frontend_bulk = 0, frontend_stage12 = 0;
    std::uint32_t scripts_requests = 0, scripts_ready = 0, scripts_bytes = 0, scripts_pending = 0;
    std::uint32_t scripts_last = 0, scripts_format = 0, scripts_binds = 0;

    // frontend state machine
    std::uint32_t stage12_body_calls = 0, stage12_stage14 = 0, stage12_list = 0, stage12_handle = 0;
    std::uint32_t stage12_global = 0, stage12_embedded_a = 0, stage12_embedded_b = 0, stage12_dispatch = 0;
    std::uint32_t stage12_factory_a = 0, stage12_factory_b = 0, stage12_ready = 0;
    std::uint32_t final_transition = 0, final_scene = 0, final_manager = 0, final_audio = 0, final_optional = 0;
    std::uint32_t state2_frames = 0, state2_transition = 0, state2_ui_state = 0, state2_ui_tick = 0;
    std::uint32_t state2_embedded = 0, state2_gate = 0, state2_runtime_transition = 0, state2_queue = 0;
    std::uint32_t state2_shutdown = 0, state2_selector_polls = 0;
    std::uint32_t state2_ui4447d0 = 0, state2_valid = 0, state2_invalid = 0;

    // START probe
    std::uint32_t start_requested = 0, start_init = 0, start_stage = 0;
    std::uint32_t start_owner_stage = 0, start_sprite_requests = 0, start_sprite_bytes = 0;
    std::uint32_t start_sprite_asset_size = 0;  // loader asset 43 of group 8
    std::uint32_t start_next_service = 0;
};

struct ReportChecks {
    bool collision = false;
    bool pc_vehicle = false;
    bool frontend = false;
    bool game_transition = false;
    bool course_runtime = false;
    bool loader_bytes = false;
    bool log = false;
};

ReportChecks report_checks(const ReportValues& v);
bool report_start_route(const ReportValues& v, const ReportChecks& checks);
bool report_frontend_route(const ReportValues& v);
// "PARTIAL" when the log is open and a route holds, else "FAIL".
const char* report_verdict(const ReportValues& v);

}  // namespace velora::runtime
