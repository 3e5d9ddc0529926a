/*
 * Writes the result log and the crash report of a run and judges the counters gathered for the
 * final report. open_result_log keeps the log's path in one static string, which result_log_path
 * hands out later. The verdict takes two steps: report_checks folds ReportValues into a few
 * booleans, then report_verdict gives these and the raw values to two route tests, of which one is
 * enough. The judging functions read only their arguments, so a filled record gives the same
 * answer every time. terminate_handler stands apart from all this and ends the process.
 */
#include "app/result_log.h"

#include "app/host_records.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <exception>

namespace velora::runtime {

namespace {

// The string is built on first use and lives until exit. The `path` pointers that open_result_log
// hands out point into it, so a later open may leave an earlier pointer stale.
std::string& log_path_storage() {
    static std::string path;
    return path;
}

// Gives up silently when there is no path or the file cannot be opened: the caller is about to
// abort and has nobody to tell.
void write_crash(const char* message) {
    const char* path = crash_file_path();
    if (path == nullptr) return;
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return;
    CrashBreadcrumbs& crumbs = crash_breadcrumbs();
    // The acquire load stands in its own statement, so the relaxed loads of value and mode below
    // cannot move ahead of it.
    const char* stage = crumbs.stage.load(std::memory_order_acquire);
    std::fprintf(file, "terminate: %s\nlast scene stage: %s %x\nmode=%u\n", message, stage ? stage : "-",
                 crumbs.value.load(std::memory_order_relaxed), crumbs.mode.load(std::memory_order_relaxed));
    std::fclose(file);
}

// False as soon as one value is NaN or infinite; an empty list gives true.
bool finite_all(std::initializer_list<float> values) {
    for (float v : values) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

}  // namespace

std::FILE* open_result_log(const char*& path, int& err) {
    std::string& stored = log_path_storage();
    // The path is stored before the open is tried, so after a failure result_log_path() still
    // names the file that could not be opened.
    stored = home() + "/" + product().log_name;
    path = nullptr;
    err = 0;
    // Cleared first so that a value left by some earlier call is not reported; err takes it right
    // after fopen, before another call can change it.
    errno = 0;
    std::FILE* file = std::fopen(stored.c_str(), "wb");
    if (file == nullptr) {
        err = errno;
        return nullptr;
    }
    path = stored.c_str();
    return file;
}

const std::string& result_log_path() { return log_path_storage(); }

int result_printf(std::FILE* file, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // vprintf uses up `args`, so the second pass for the file needs its own copy, taken before the
    // first pass. Both lists need their va_end, also when `file` is null.
    va_copy(copy, args);
    int out = std::vprintf(format, args);
    va_end(args);
    int written = out;
    // With a file, the returned count is that of the file write; without one, that of standard
    // output.
    if (file != nullptr) written = std::vfprintf(file, format, copy);
    va_end(copy);
    return written;
}

void write_failure_log(unsigned code, const char* phase, const char* detail) {
    const char* path = nullptr;
    int err = 0;
    std::FILE* file = open_result_log(path, err);
    if (file == nullptr) return;
    std::fprintf(file, "%s - authored frontend/title ownership\n\n", product().tag.c_str());
    std::fprintf(file, "verdict=FAIL\nphase=%s\ncode=%u\n", phase ? phase : "unknown", code);
    std::fprintf(file, "log_path=%s\n", path);
    // An empty detail is left out just like a null one, while a null phase still gets its line, as
    // "unknown".
    if (detail != nullptr && detail[0] != '\0') std::fprintf(file, "detail=%s\n", detail);
    std::fflush(file);
    std::fclose(file);
}

void terminate_handler() {
    if (std::exception_ptr current = std::current_exception()) {
        try {
            // Rethrowing is how the type is recovered from an exception_ptr. The text from what()
            // belongs to the exception, so it is written inside the catch block.
            std::rethrow_exception(current);
        } catch (const std::exception& error) {
            write_crash(error.what());
        } catch (...) {
            write_crash("unknown (not a std::exception)");
        }
    } else {
        write_crash("std::terminate without an exception");
    }
    // A terminate handler must not return, so every path ends here, also when no crash file was
    // written.
    std::abort();
}

// Each group is one conjunction: a single counter that is off clears its flag, and the flag does
// not tell which one it was.
ReportChecks report_checks(const ReportValues& v) {
    using u64 = std::uint64_t;
    ReportChecks c;
    c.log = v.log_open;

    // Products and sums are widened to 64 bits so that large counters cannot wrap into a match.
    // With game16_ctrl at 100, at least 400 queries are needed, and hits plus rejects must account
    // for each of them. A NaN in either swept limit fails its comparison.
    c.collision = v.coli_bytes == 835204 && v.coli_kinds == 5597 &&
                  u64{v.collision_queries} >= 4 * u64{v.game16_ctrl} && v.collision_hits != 0 &&
                  u64{v.collision_queries} == u64{v.collision_hits} + v.collision_rejects &&
                  v.swept_poses >= v.game16_ctrl && v.swept_pose_filter != 0 && v.swept_angle_second <= 0.01801f &&
                  v.swept_height_step <= 0.02501f;

    const std::uint32_t f = v.vehicle_frames;
    // Every per-frame counter must equal f. For f = 100 that means exactly 400 wheel angles and at
    // least 300 contact hits. f may be 0 as far as this group goes; game_transition is what
    // demands a non-zero game16_ctrl.
    c.pc_vehicle = v.driving_car == 5 && v.driving_column == 6 && f == v.game16_ctrl && f == v.vehicle_input &&
                   f == v.vehicle_steer && f == v.vehicle_transmission && f == v.torque_calls && f == v.brake_calls &&
                   f == v.contact_frames && f == v.suspension && f == v.tire_load && f == v.driving_control &&
                   u64{v.contact_hits} >= 3 * u64{f} && u64{v.wheel_angles} == 4 * u64{f} && v.full_lock >= 901 &&
                   v.full_lock <= 1399 && v.full_lock == v.full_lock_copy && v.event_ptr == 0xdead0001u &&
                   std::isfinite(v.normalized) && std::fabs(v.normalized) <= 1.0f &&
                   finite_all({v.yaw_step, v.rpm, v.torque, v.pressure}) && (v.contact_mask & 0xF) != 0 &&
                   v.gear >= 1 && v.gear <= 6;

    // The unsigned subtraction accepts tokens from 0x440000 to 0x44FFFF, as smaller ones wrap to
    // huge values. The mask then limits the low 16 bits to 0 to 223, matching the 224 scenes:
    // 0x4400DF passes, 0x4400E0 does not. The last term makes each renderer frame a scene frame, a
    // START frame or a boot clear.
    c.frontend = v.scene_textures == 129 && v.scene_scenes == 224 && v.scene_token - 0x440000u < 0x10000u &&
                 (v.scene_token & 0xFFE0u) < 224 && v.scene_width == 640 && v.scene_height == 480 &&
                 v.scene_presented_with_gate &&
                 u64{v.scene_frames} + v.start_gpu_frames + v.boot_clears == u64{v.renderer_frames};

    // Describes a run that went from mode 32 to mode 16 and is still there, hence game16_exit at
    // 0. Counters compared with 1 fail on a repeat just as on a miss.
    c.game_transition =
        v.mode_current == 16 && v.mode_previous == 32 && v.mode_init == 2 && v.mode_ctrl == v.renderer_frames &&
        v.mode_exit == 1 && v.mode32_reset == 1 && v.mode32_event406_setup == 1 && v.mode32_close == 1 &&
        v.mode32_game_requests == 1 && v.owner_polls != 0 && v.owner_last == 0x10 && v.owner_mailbox == 0xFFFFFFFFu &&
        v.game16_active == 1 && v.game16_init == 1 && v.game16_ctrl != 0 && v.game16_exit == 0 &&
        v.game16_previous == 32 && v.game16_empty440d90 == 1 && v.game16_effect_count == 1 &&
        v.game16_effect_value == 0x82 && v.game16_timing_reset == 1 && v.game16_polls_a == v.game16_ctrl &&
        v.game16_polls_b == v.game16_ctrl && v.event406_init == 1 && v.event406_ctrl != 0 && v.event406_dest == 1 &&
        v.event406_flags == 0;

    c.course_runtime = v.course_load == 1 && v.course_success == 1 && v.course_reads == 1 && v.course_bytes == 1820 &&
                       v.course_provider == 1 && v.course_phase == 3 && v.course_sync == 1 &&
                       v.descriptor_records == 15 && v.descriptor_depth == 4 && v.descriptor_selected == 0 &&
                       v.descriptor_copy == 1 && v.descriptor_matrix != 0;

    // The non-zero tests matter: without them a group with nothing loaded and nothing expected
    // would match as 0 == 0.
    c.loader_bytes = v.loader_bytes != 0 && v.loader_bytes == v.loader_expected && v.shared_bytes != 0 &&
                     v.shared_bytes == v.shared_expected && v.frontend_bytes != 0 &&
                     v.frontend_bytes == v.frontend_expected;
    return c;
}

// The strict route, for a run that reached mode 16. Besides the group flags it ties event 36 to
// the renderer, with one control and one display call per frame.
bool report_start_route(const ReportValues& v, const ReportChecks& c) {
    const std::uint32_t frames = v.renderer_frames;
    // s2 is the yardstick for the state 2 counters. The s2 != 0 test below keeps them from
    // agreeing merely because all are zero; with s2 at 120, a queue count of 119 fails the route.
    const std::uint32_t s2 = v.state2_frames;
    return c.loader_bytes && v.runtime_rc == 0 &&                                                  //
           v.event405_function == 36 && v.event405_ctrl == 0x49E4A0 &&                              //
           frames > 3 && c.collision && c.pc_vehicle && c.frontend && c.game_transition && c.course_runtime &&
           v.ev36_init == 1 && v.ev36_ctrl == frames && v.ev36_disp == frames &&                    //
           v.ev36_owner_state == 2 && v.ev36_loader_stage == 14 &&                                  //
           v.loader_begin == 1 && v.loader_requests == 2 && v.loader_ready == 2 && v.loader_gate == 1 &&
           v.loader_pending == 0 &&                                                                 //
           v.shared_stage == 6 && v.shared_calls == 1 && v.shared_requests == 3 && v.shared_last_id == 0x48 &&
           v.shared_last_group == 8 && v.shared_ready == 3 && v.shared_pending == 0 && v.shared_release == 3 &&
           v.shared_reset == 1 && v.shared_final == 1 &&                                            //
           v.frontend_request == 1 && v.frontend_ready == 1 && v.frontend_pending == 0 && v.frontend_release == 1 &&
           v.select_open == 1 && v.select_read == 1 && v.select_close == 1 && v.select_bytes == 22528 &&
           v.frontend_init == 2 && v.frontend_async == 1 && v.frontend_bulk == 1 &&                 //
           v.scripts_requests == 64 && v.scripts_ready == 64 && v.scripts_bytes == 379696 && v.scripts_pending == 0 &&
           v.scripts_format == 60 && v.scripts_binds == 4 && v.scripts_last == 63 &&                //
           v.frontend_stage12 == 1 && v.stage12_body_calls == 1 && v.stage12_stage14 == 1 && v.stage12_list != 0 &&
           v.stage12_handle != 0 && v.stage12_global == 1 && v.stage12_embedded_a == 1 && v.stage12_embedded_b == 1 &&
           v.stage12_dispatch == 1 && v.stage12_factory_a == 1 && v.stage12_factory_b == 1 && v.stage12_ready != 0 &&
           v.final_transition == 1 && v.final_scene == 1 && v.final_manager == 1 && v.final_audio == 0 &&
           v.final_optional == 0 && v.ev36_final_handle == v.stage12_handle &&                      //
           s2 != 0 && v.state2_transition == s2 && v.state2_ui_state == s2 && v.state2_ui_tick == s2 &&
           v.state2_embedded == s2 && v.state2_gate == s2 && v.state2_runtime_transition == s2 &&
           v.state2_queue == s2 && v.state2_shutdown == s2 && v.state2_invalid == 0 &&
           v.state2_selector_polls == s2 && v.welcome_controls != 0 &&                              //
           v.pack_complete && !v.host_failed;
}

// The looser route. It needs none of the group flags, so it can hold when report_start_route does
// not.
bool report_frontend_route(const ReportValues& v) {
    // A requested START is judged by its own values alone; when they fail, the mode 32 rule below
    // is not tried.
    if (v.start_requested != 0) {
        return v.start_init != 0 && v.start_stage == 5 && v.start_owner_stage == 61 && v.start_sprite_requests == 1 &&
               v.start_sprite_bytes == v.start_sprite_asset_size && v.start_next_service == 0x4B00D0 &&
               v.start_authored_scenes == 9 && v.start_textures == 5 && v.start_draws == 171 &&
               v.start_gpu_frames != 0 && v.runtime_rc == 0 && !v.host_failed;
    }
    // Without a START request the run must still be in mode 32, which report_start_route can never
    // accept because it needs mode 16.
    return v.mode_current == 32 && v.runtime_rc == 0 && v.scene_frames != 0 && v.state2_frames != 0 &&
           v.welcome_controls != 0 && v.state2_ui4447d0 != 0 && v.state2_ui4447d0 == v.state2_valid && !v.host_failed;
}

const char* report_verdict(const ReportValues& v) {
    // Without an open log the counters are not looked at, however good they are.
    if (!v.log_open) return "FAIL";
    ReportChecks checks = report_checks(v);
    return report_start_route(v, checks) || report_frontend_route(v) ? "PARTIAL" : "FAIL";
}

}  // namespace velora::runtime
