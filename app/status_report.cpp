/*
 * Turns the end state of a run into one text report headed by a verdict. A first pass gathers the
 * figures to be judged into a ReportValues and hands it to report_checks and report_verdict; a
 * second pass prints both results, then the counters of the renderer, audio, START mode, scene
 * owner, course, events and license profiles. The figures are read through references into the
 * host, the runtime context and the loaded game data, so those must still be alive when it runs. A
 * log that cannot be opened does not stop the report: it becomes one of the gathered values, and
 * its errno is printed near the end.
 */
#include "app/status_report.h"

#include "app/audio_thread.h"
#include "app/game_data.h"
#include "app/game_host.h"
#include "app/profile.h"
#include "app/result_log.h"
#include "frontend/frontend_license_owners.h"
#include "frontend/frontend_profiles.h"
#include "install/retail_asset_store.h"
#include "hud/race_hud_runtime.h"
#include "race/race_ghosts.h"
#include "race/race_sound.h"
#include "race/race_traffic.h"
#include "race/sprite_2d_entries.h"
#include "runtime/native_runtime_context.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>

namespace velora::runtime {
namespace {

// Counters that the native runtime does not keep yet print as 0 and texts
// as empty, so every line keeps its place and its labels.
std::uint32_t asset_size(platform::RetailAssetStore& store, std::uint32_t id, std::uint32_t group) {
    const platform::LoaderAssetRecord* record = platform::retail_asset_lookup(store, id, group, nullptr);
    // An absent asset counts as 0 bytes, which lets the callers add sizes and test for presence
    // with the same number. An asset that is present but empty therefore looks the same as an
    // absent one. The size is narrowed to 32 bits to fit the %u fields.
    return record != nullptr ? static_cast<std::uint32_t>(record->bytes.size()) : 0;
}

// Both helpers hand back the string's own buffer when it has text, so the string must live until
// the print call that uses the pointer has finished. The substitute word keeps an empty field
// visible in the line.
const char* or_none(const std::string& text) { return text.empty() ? "none" : text.c_str(); }
const char* or_unavailable(const std::string& text) { return text.empty() ? "unavailable" : text.c_str(); }

}  // namespace

// The order matters: the log is opened first because its outcome is an input of the checks, the
// values are completed before they are judged, and the verdict heads the lines that explain it.
// The file handle may be null from start to end; the result_printf calls are made either way,
// while code that uses the handle directly tests it first.
const char* write_final_status_report(const StatusReportInputs& in) {
    const GameHost& host = in.host;
    const platform::NativeRuntimeContext& c = in.context;
    const GameData& data = in.game_data;
    const mac_runtime::MacRendererStats& r = in.renderer;

    // Only one of these two is read at the end: the path when the log opened, the error number
    // when it did not. Holding the error in a local matters because the many library calls in
    // between may overwrite errno.
    const char* log_path = nullptr;
    int log_errno = 0;
    std::FILE* f = open_result_log(log_path, log_errno);

    // The values that decide the verdict.
    ReportValues v;
    v.log_open = f != nullptr;
    v.host_failed = host.host_failure;
    // The cast gives the signed result a fixed 32-bit unsigned form, so a negative code appears as
    // a large number: -1 is reported as rc=4294967295.
    v.runtime_rc = static_cast<std::uint32_t>(in.runtime_result);
    v.renderer_frames = r.frames;
    // The expected byte counts are summed from the asset store itself rather than written as
    // constants, so they follow the assets in use. A missing asset adds 0 and lowers the sum
    // instead of raising an error.
    v.loader_expected = asset_size(in.store, 186, 2) + asset_size(in.store, 187, 2);
    v.shared_expected = asset_size(in.store, 44, 8) + asset_size(in.store, 51, 8) + asset_size(in.store, 72, 8);
    v.frontend_expected = asset_size(in.store, 68, 9);
    // Both slots are kept as references because the event lines further down print fields of them
    // that are not part of the judged values. The slots array must reach at least index 406.
    const driving::PcEventSlot& slot405 = c.events.slots[405];
    const driving::PcEventSlot& slot406 = c.events.slots[406];
    v.event405_function = slot405.routine_index;
    // The two ctrl values differ in kind: for event 405 it is the control word stored in the slot,
    // printed later in hexadecimal, while for event 406 it is the host's own figure, printed in
    // decimal.
    v.event405_ctrl = slot405.control;
    v.event406_init = host.event406_init;
    v.event406_ctrl = host.event406_ctrl;
    v.event406_dest = host.event406_destroy;
    v.event406_flags = slot406.flags;
    const platform::CourseCollisionPack& coli = data.course_collision;
    v.coli_bytes = static_cast<std::uint32_t>(coli.source.size());
    // The span between the second and third offsets is divided into 64-byte units. Offsets of 256
    // and 1280 give 1024 / 64 = 16, and a remainder under 64 bytes is dropped. The comparison
    // comes first so that equal or reversed offsets, as in a pack that was not loaded, give 0
    // instead of a wrapped difference.
    v.coli_kinds = coli.offsets[2] > coli.offsets[1] ? (coli.offsets[2] - coli.offsets[1]) / 64 : 0;
    v.scene_token = r.scene_token;
    v.scene_width = r.scene_width;
    v.scene_height = r.scene_height;
    v.scene_textures = r.preview_textures;
    v.scene_scenes = r.preview_scenes;
    v.scene_frames = r.frontend_frames;
    // This joins the gate's state at the time of the report with a frame count for the whole run.
    // A gate that was open earlier but is closed now gives false, however many frontend frames
    // were shown.
    v.scene_presented_with_gate = host.frontend_gate && r.frontend_frames != 0;
    v.start_authored_scenes = r.start_scenes;
    v.start_textures = r.start_textures;
    v.start_draws = r.start_draws;
    v.start_gpu_frames = r.start_frames;
    // Frames that showed neither the START screen nor the frontend are the
    // renderer's boot clears.
    v.boot_clears = r.frames_without_2d;
    v.mode_current = c.mode.current;
    v.mode_previous = c.mode.previous;
    v.mode_init = c.mode.enters;
    v.mode_ctrl = c.mode.controls;
    v.mode_exit = c.mode.leaves;
    std::uint32_t meters = 0, meter_bytes = 0;
    // Counts which of the ten meter archives of group 8 are present and adds up their bytes. An
    // archive with a size of 0 is not counted, so one missing id leaves meters at 9 while the
    // bytes of the others are still reported.
    for (std::uint32_t id : {35u, 36u, 37u, 38u, 39u, 40u, 41u, 42u, 48u, 49u}) {
        const std::uint32_t size = asset_size(in.store, id, 8);
        if (size != 0) ++meters;
        meter_bytes += size;
    }
    // Asset 60 is the one the report line labels in hexadecimal as 3C/9.
    const std::uint32_t effect = asset_size(in.store, 60, 9);
    // The 10 must equal the length of the id list above, and it appears once more as text in the
    // archive line, so a change to the list has to reach all three places. The effect asset is
    // required here as well: ten meters without it still give pack_complete=0.
    v.pack_complete = meters == 10 && effect != 0;
    // The START probe's values: the start mode's counters and words, the
    // scene owner's step and the scene-owner service's counters.
    const platform::NativeStartModeState& start = c.start;
    // These references step inward through one object: the start state holds the owned words,
    // which hold the scene owner's words. Nothing is copied, so the START lines below print the
    // context's values as they stand at that moment.
    const platform::NativeStartOwnedWords& owned = start.owned;
    const platform::NativeSceneOwnerWords& scene = start.scene_owner;
    // The scene owner's own sprite bank request: asset 0x2B of kind 8.
    std::uint32_t sprite_requests = 0;
    // The second bound keeps the index inside the request arrays when count is larger than their
    // capacity. Requests past the capacity are then not examined, although the resources line
    // further down prints the raw count. Id and kind must match in the same entry, since the two
    // arrays run in parallel.
    for (std::uint32_t k = 0; k < scene.requests.count && k < platform::kSceneResourceRequests; ++k)
        if (scene.requests.ids[k] == 0x2B && scene.requests.kinds[k] == 8) ++sprite_requests;
    v.start_init = start.enter_count;
    v.start_stage = start.step;
    v.start_owner_stage = start.stage_word;
    v.start_sprite_requests = sprite_requests;
    v.start_sprite_asset_size = asset_size(in.store, 0x2B, 8);
    // The byte figure is derived rather than measured: matching requests times the asset's size.
    // Two requests for an asset of 1,000 bytes give 2,000, and a missing asset gives 0 however
    // often it was requested.
    v.start_sprite_bytes = sprite_requests * v.start_sprite_asset_size;
    v.start_next_service = start.next_service;
    // Every assignment to the values has to come before this call and the next one, because both
    // judge the values as they are now. A field filled later could still show up in the printed
    // lines but would not affect the checks or the verdict.
    const ReportChecks checks = report_checks(v);
    // This pointer is also the return value, so the text must outlive the local values it was
    // chosen from.
    const char* verdict = report_verdict(v);

    result_printf(f, "VeloraMac r001 - original welcome and frontend stack integration\n\n");
    result_printf(f, "verdict=%s\n", verdict);
    result_printf(f,
                  "checks: collision=%u pc_vehicle=%u frontend=%u game_transition=%u course_runtime=%u "
                  "loader_bytes=%u log=%u\n",
                  checks.collision, checks.pc_vehicle, checks.frontend, checks.game_transition, checks.course_runtime,
                  checks.loader_bytes, checks.log);
    result_printf(f, "scope=%s; retail assets/cache verified, natural frontend/title route remains fail-closed\n",
                  "asset/bootstrap/render diagnostic");
    result_printf(f, "START loading: %zu bytes built in memory\n", data.start_loading.size());
    // The effect field prints a size in bytes, not a flag, so 0 means the asset was not found or
    // is empty. Its label calls the asset optional, but pack_complete depends on it.
    result_printf(f, "scene-owner archives: meters=%u/10 bytes=%u optional_effect_3C/9=%u pack_complete=%u\n", meters,
                  meter_bytes, effect, v.pack_complete ? 1u : 0u);
    result_printf(f,
                  "controls: A=PC frontend confirm, B=cancel, D-pad=navigate, X=race view, +=PC confirm/START, "
                  "L1+R1+Options=exit\n");
    result_printf(f, "route: START_probe=%u X/Y_bypasses=disabled; original menu controller=partial\n", 0u);
    result_printf(f,
                  "welcome controls=%u scene=%08x choice=%08x frame=%.1f stack push=%u pop=%u missing_key=%u "
                  "missing_action=%08x\n",
                  0u, 0u, 0u, 0.0, 0u, 0u, 0u, 0u);
    result_printf(f, "frontend overlay token=%08x draws=%u frames=%u\n", r.overlay_token, r.overlay_draws,
                  r.overlay_frames);
    // The boot_clear figure is the renderer's count of frames without 2D, the same number that was
    // stored as boot_clears for the checks. The error text at the end of the line comes from the
    // host's audio error.
    result_printf(f, "title movie request=%d decoded=%llu displayed=%u boot_clear=%u error=%s\n",
                  static_cast<int>(host.movie_request), static_cast<unsigned long long>(host.movie_decoded_frames),
                  r.movie_frames, r.frames_without_2d, host.audio_error.c_str());
    // The profile is written straight to the file handle, so it needs its own null test, and it
    // appears in the log but not on standard output.
    if (f != nullptr) frame_profile_report(f, frame_profile(), 60);
    // The audio output may not exist by the time of the report, or may never have been created, so
    // its frame count is read only through a non-null pointer and is otherwise 0. The casts make
    // each argument exactly as wide as %llu expects, which a variadic call does not arrange by
    // itself.
    result_printf(f,
                  "shared audio submitted=%llu stereo frames at 48000 Hz latency_cap_drops=%llu dropped_frames=%llu "
                  "mixer_thread_pumps=%llu\n",
                  static_cast<unsigned long long>(host.audio_output != nullptr ? host.audio_output->submitted_frames()
                                                                               : 0),
                  static_cast<unsigned long long>(host.drop_events),
                  static_cast<unsigned long long>(host.dropped_frames),
                  static_cast<unsigned long long>(audio_thread().pumps()));
    const platform::MenuAudio::Counters& menu = host.menu_mixer.counters();
    // Some labels differ from the counters behind them: starts is plays, saturated is dropped and
    // stops is stopped. The mixed figure comes from the menu audio object instead of the mixer,
    // and is 0 when that object is absent.
    result_printf(f, "MENU PCM commands=%llu starts=%llu saturated=%llu stops=%llu mixed=%llu movie=%llu\n",
                  static_cast<unsigned long long>(menu.commands), static_cast<unsigned long long>(menu.plays),
                  static_cast<unsigned long long>(menu.dropped), static_cast<unsigned long long>(menu.stopped),
                  static_cast<unsigned long long>(host.menu_audio != nullptr ? host.menu_audio->mixed_frames() : 0),
                  static_cast<unsigned long long>(menu.movie_frames));
    // Ready-made status texts are passed as an argument to a %s format and not as the format
    // itself, so a percent sign inside them is printed as it is. The temporary string lives until
    // the call returns, which is long enough for c_str().
    result_printf(f, "%s\n", platform::native_race_sound_status(c).c_str());
    result_printf(f, "%s\n", c.sound.status().c_str());
    result_printf(f, "%s\n", platform::native_race_traffic_status(c).c_str());
    // The ghost runtime's counters; all zero when no race made one.
    const platform::NativeGhostRuntime* ghosts = c.ghosts.get();
    // Each field tests the pointer on its own because the ghost runtime may be absent. The error
    // then prints as an empty text, which keeps a valid pointer behind %s.
    result_printf(f, "car displays (ghost/traffic 4AE5F0/4ADAC0) displays=%u shadows=%u objects=%u faults=%u error=%s\n",
                  ghosts ? ghosts->displays : 0u, ghosts ? ghosts->shadows : 0u, ghosts ? ghosts->objects : 0u,
                  ghosts ? ghosts->faults : 0u, ghosts ? ghosts->fault.c_str() : "");
    const platform::MusicStream& music = host.menu_mixer.music();
    // Two separate error texts close this line: the host's music error and the last music error
    // reported by the menu mixer. Either can be set without the other, so both are needed to
    // explain silence.
    result_printf(f,
                  "music decoder=%u requests=%u stops=%u started=%u failed=%u last_track=%u frames=%llu loops=%llu "
                  "rate=%u error=%s mix_error=%s\n",
                  music.decoder_available() ? 1u : 0u, 0u, 0u, host.music_started, host.music_failed,
                  host.music_last_track, static_cast<unsigned long long>(music.counters().frames_mixed),
                  static_cast<unsigned long long>(music.counters().loop_restarts), music.rate(),
                  host.music_error.c_str(), host.menu_mixer.last_music_error().c_str());
    const platform::FrontendProfiles& profiles = c.frontend.profiles;
    result_printf(f, "PC profiles queried=%u loaded=%u invalid=%u selected=%u active=%u next_key=%u\n",
                  profiles.queried, profiles.loaded, profiles.invalid, platform::frontend_profiles_selected(profiles),
                  platform::frontend_profiles_active(profiles), platform::frontend_profiles_next_key(profiles));
    // The START probe block. Nothing keeps a START probe request, the route,
    // the scene audio's channels and scheduler, the stage-22 requests, the
    // selected meter or the marker.
    result_printf(f,
                  "START requested=%u init=%u ctrl=%u stage=%u resource=%02x/2 ready=%u bytes=%u course=%u/%u "
                  "events=%u race=%u route=%u countdown=%d game_requests=%u missing=%08x waits=%u\n",
                  v.start_requested, v.start_init, start.control_count, v.start_stage, start.loader_asset_id,
                  start.size_latched, start.loader_bytes, start.course_loads, start.courses_loaded,
                  start.event_count, start.step60_event_count, 0u, static_cast<int>(c.race_mode.countdown),
                  start.finish_count, start.failing_routine, start.waits);
    // The stage here is the start state's stage word, while the START line above prints the step;
    // the two are separate fields and need not agree.
    result_printf(f, "START scene owner 49BA80 calls=%u stage=%u sprite 2B/8 requests=%u bytes=%u next service=%08x\n",
                  owned.scene_owner_calls, v.start_owner_stage, v.start_sprite_requests, v.start_sprite_bytes,
                  v.start_next_service);
    result_printf(f,
                  "START scene audio reset=%u channels_active=%u command=%u phase=%u scheduler_passes=%u "
                  "sound_checks=%u stage22_requests=%u\n",
                  scene.counters.audio_resets, 0u, scene.audio_command, scene.audio_phase, 0u,
                  scene.counters.sound_requests, 0u);
    // This is the unbounded request count. It can exceed the number of entries searched for sprite
    // requests above, so the two figures are not directly comparable once the request arrays are
    // full.
    result_printf(f,
                  "START scene resources requests=%u bytes=%u releases=%u selected_meter=%02x/8 scene_state=%u "
                  "known=%u marker=%d\n",
                  scene.requests.count, static_cast<std::uint32_t>(scene.requests.bytes), scene.counters.releases, 0u,
                  c.race.manager.variant9_state, c.race.manager.variant9_known, 0);
    // The scene owner's start course world, environment and geometry. The
    // world ids, the stage-51 requests and the environment's fix-ups,
    // spline and active words are kept by nobody.
    const platform::NativeSceneWorldState& sw = c.scene_world;
    result_printf(f, "START world descriptor=%u ids=%03x/%03x/%03x ready=%u stage51_requests=%u\n",
                  sw.collision.descriptor_index, 0u, 0u, 0u, sw.collision.world.query_ready() ? 1u : 0u, 0u);
    // The source field is 1 or 0 for whether a world source label exists; the label itself is
    // printed much further down. The env pair reads admitted over requests, so 3/5 means that
    // three of five requests were admitted.
    result_printf(f, "START world source=%u collision state=%u requests=%u bytes=%u reset=%u env=%u/%u bytes=%u\n",
                  data.world_source_label.empty() ? 0u : 1u, sw.collision.state, sw.collision.requests,
                  static_cast<std::uint32_t>(sw.collision.bytes), sw.environment.resets, sw.environment.admitted,
                  sw.environment.requests, static_cast<std::uint32_t>(sw.environment.bytes));
    result_printf(f,
                  "START native environment inputs=%u initialized=%u fixups=%u phase=%u spline=%u active=%u "
                  "error=%s\n",
                  sw.environment.runtime.inputs_ready() ? 1u : 0u, sw.environment.initialisations, 0u,
                  sw.environment.phase, 0u, 0u, or_none(sw.environment.error));
    // An empty device error is shown as ok. The scene summary fills the rest of the line and is
    // passed as an argument, so its text is not interpreted as a format.
    result_printf(f, "PC renderer device=%s callbacks=%u %s\n", in.device_error.empty() ? "ok" : in.device_error.c_str(),
                  0u, in.scene_summary.c_str());
    result_printf(f, "%s\n", "");  // race sound status
    result_printf(f, "%s\n", platform::native_sprite2d_status(c).c_str());
    // Unlike the status texts before it, the HUD report is printed without an added newline, so it
    // has to end its own last line. Otherwise the geometry line would continue on the same line.
    result_printf(f, "%s", platform::native_race_hud_report(c).c_str());
    // Both pairs of states and allocations are read from the same geometry object, and the state
    // pair relies on it having at least two lanes.
    result_printf(f, "START geometry allocations=%u/%u bytes=%u states=%u/%u resets=%u error=%s\n",
                  sw.geometry.allocations, sw.geometry.requests, static_cast<std::uint32_t>(sw.geometry.bytes),
                  sw.geometry.lanes[0].state, sw.geometry.lanes[1].state, sw.geometry.resets,
                  or_none(sw.geometry.error));
    const platform::CourseWorldRuntime& world = c.game_mode.world;
    // Whether lane 0 is loaded is asked once and then guards each read of its counts below.
    // Without a loaded lane, polygons, primary and lengths print as 0 and the lane is not touched.
    const bool root = world.lane_loaded(0);
    result_printf(f, "START native collision root=%u query_ready=%u polygons=%u primary=%u lengths=%u error=%s\n",
                  root ? 1u : 0u, world.query_ready() ? 1u : 0u, root ? world.lane(0).polygon_count : 0u,
                  root ? world.lane(0).primary_count : 0u, root ? world.lane(0).run_count : 0u,
                  or_none(c.game_mode.message));
    // The two flags tell only whether a pack pointer is set. They do not look into the pack, so a
    // 1 says nothing about its contents.
    const unsigned mapped = c.start.race_pack != nullptr ? 1u : 0u;
    const unsigned assigned = c.start.assignment_pack != nullptr ? 1u : 0u;
    result_printf(f, "START race mapping=%u/%u key=%u/%u known=%u record=%u course_records=%u\n", mapped, assigned, 0u,
                  0u, 0u, 0u, 0u);
    result_printf(f,
                  "KOVA_FE source=224 scenes; full-screen static first-frame pack=124 scenes/2428 draws/82 textures\n");
    // Four formats are joined into one call here, so the arguments must stay in the order of the
    // labels. START loading has no path to show because its data is built in memory, as its size
    // line near the top also says.
    result_printf(f,
                  "metadata: %s\ncourse collision: %s\nSTART loading: %s\nloader assets: %s\ncourse assets: %s\n"
                  "stage17 assets: %s\ndriving data: %s\n",
                  data.metadata_label.c_str(), data.course_collision_path.c_str(), "in memory",
                  data.loader_label.c_str(), data.course_label.c_str(), data.stage17_label.c_str(),
                  data.driving_label.c_str());
    result_printf(f, "race routes: %s\nrace assignment: %s\n", or_unavailable(data.races_path),
                  or_unavailable(data.race_assignment_path));
    result_printf(f, "world source: %s\n", or_unavailable(data.world_source_label));
    result_printf(f,
                  "START loading authored scenes=%u textures=%u draws=%u GPU frames=%u selected=%u (static first "
                  "frame; canvas-clipped, vertical DDS)\n",
                  r.start_scenes, r.start_textures, r.start_draws, r.start_frames, 0u);
    // Each pair reads actual over expected, and the expected halves are the sums taken from the
    // asset store near the top. An expected value of 0 means that none of the assets in that sum
    // was found with any bytes.
    result_printf(f, "asset byte verification=%u loader=%u/%u shared=%u/%u frontend=%u/%u\n", checks.loader_bytes,
                  v.loader_bytes, v.loader_expected, v.shared_bytes, v.shared_expected, v.frontend_bytes,
                  v.frontend_expected);
    result_printf(f, "runtime rc=%u frames=%u calls=%u cleanup=%u\n", v.runtime_rc, c.frame_number, host.host_calls,
                  host.cleanup_calls);
    // The ctrl field here is the slot's control word in hexadecimal. The next line uses the same
    // label for a decimal figure kept by the host, so the two should not be compared.
    result_printf(f, "event405 function=%u ctrl=%08x flags=%u\n", slot405.routine_index, slot405.control,
                  static_cast<unsigned>(slot405.flags));
    result_printf(f, "events=%u event405 init=%u ctrl=%u last=%u/%08x\n", host.event_callbacks, host.event405_init,
                  host.event405_ctrl, host.last_event, host.last_callback);
    result_printf(f, "event406 PC auxiliary function51 init=%u ctrl=%u dest=%u flags=%u (callbacks not ported)\n",
                  host.event406_init, host.event406_ctrl, host.event406_destroy, static_cast<unsigned>(slot406.flags));
    result_printf(f, "input polls=%u seen=%016llx\n", in.binding.input.samples,
                  static_cast<unsigned long long>(host.seen_input));
    // The failed field is the host's failure flag, the same one given to the checks; it is not a
    // count of failed frames, and it is at most 1.
    result_printf(f, "macOS renderer frames=%u failed=%u\n", r.frames, host.host_failure ? 1u : 0u);
    result_printf(f, "frontend scene token=%08x size=%ux%u textures=%u scenes=%u draws=%u frames=%u\n", r.scene_token,
                  r.scene_width, r.scene_height, r.preview_textures, r.preview_scenes, r.scene_draws,
                  r.frontend_frames);
    result_printf(f, "authored frontend animation updates=%u frame=%.1f last=%.1f complete=%u START updates=%u frame=%.1f\n",
                  r.animation_updates, static_cast<double>(r.animation_frame), static_cast<double>(r.animation_end),
                  r.animation_complete, r.start_updates, static_cast<double>(r.start_frame));
    result_printf(f, "frontend PC sprite instances=%u draws=%u frames=%u missing_ui=%08x\n", r.sprite_instances,
                  r.sprite_draws, r.sprite_frames, 0u);
    result_printf(f, "diagnostic frontend view transitions=%u visible=%u gate=%u scene_changes=%u\n",
                  host.frontend_visibility_changes, host.frontend_visible ? 1u : 0u, host.frontend_gate ? 1u : 0u,
                  r.scene_changes);
    result_printf(f,
                  "frontend owner index=%u token=%08x diagnostic_navigation=%u PC_confirm=%u preview=%u cancel=%u "
                  "committed=%u\n",
                  0u, 0u, 0u, 0u, 0u, 0u, 0u);
    result_printf(f, "course camera eye=%.2f/%.2f/%.2f speed=%.3f yaw=%.3f\n",
                  static_cast<double>(c.game_mode.camera_eye[0]), static_cast<double>(c.game_mode.camera_eye[1]),
                  static_cast<double>(c.game_mode.camera_eye[2]), 0.0, 0.0);
    // From this line to the road surfaces line, the vehicle, steering, drivetrain, contact and
    // surface fields are fixed zeros. A 0 there does not mean that the value was measured as zero.
    result_printf(f, "vehicle position=%.2f/%.2f/%.2f normal=%.3f/%.3f/%.3f spin=%d\n", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
                  0);
    result_printf(f, "pc vehicle frames=%u input=%u steer=%u transmission=%u wheel_angles=%u gear=%u angle=%d\n", 0u,
                  0u, 0u, 0u, 0u, 0u, 0);
    result_printf(f, "pc steering full_lock=%u normalized=%.4f yaw_step=%.6f peak=%.4f/%.6f\n", 0u, 0.0, 0.0, 0.0,
                  0.0);
    result_printf(f, "pc vehicle shifts up=%u down=%u changes=%u collision_halts=%u event_ptr=%08x\n", 0u, 0u, 0u, 0u,
                  0u);
    result_printf(f, "retail driving car=%u column=%u params=%u torque_tables=%u/%u brake_samples=%u\n", 0u, 0u, 0u, 0u,
                  0u, 0u);
    result_printf(f, "retail drivetrain torque_calls=%u brake_calls=%u rpm=%.3f torque=%.3f pressure=%.6f\n", 0u, 0u,
                  0.0, 0.0, 0.0);
    result_printf(f, "retail tach idle=%.1f redline=%.1f ceiling=%.1f rpm\n", 0.0, 0.0, 0.0);
    result_printf(f,
                  "four-wheel contacts frames=%u hits=%u mask=%x suspension=%u tire_load=%u driving_control=%u\n", 0u,
                  0u, 0u, 0u, 0u, 0u);
    result_printf(f, "wheel forces=%.3f/%.3f/%.3f/%.3f loads=%.3f/%.3f/%.3f/%.3f\n", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
                  0.0, 0.0);
    result_printf(f, "road surfaces=%x/%x/%x/%x mu=%.3f/%.3f/%.3f/%.3f calls=%u\n", 0u, 0u, 0u, 0u, 0.0, 0.0, 0.0, 0.0,
                  0u);
    // The grid size and the query name are fixed text. The bytes, kinds and polygons come from the
    // course collision data, with kinds being the number of 64-byte units worked out near the top.
    result_printf(f, "original COLI0200 bytes=%u grid=65536 kinds=%u polygons=%u query=GetYPositionSplChk\n",
                  v.coli_bytes, v.coli_kinds, coli.polygon_count);
    result_printf(f, "course collision quads=%u queries=%u hits=%u rejects=%u last=%u ground=%.2f chase=%.2f\n",
                  static_cast<unsigned>(coli.quads.size()), 0u, 0u, 0u, 0u, -0.02, 0.0);
    result_printf(f, "swept contacts poses=%u pose_filter=%u limited=%u/%u angle=%.5f/%.5f height_step=%.5f\n", 0u, 0u,
                  0u, 0u, 0.0, 0.0, 0.0);
    result_printf(f, "native ev36 init=%u ctrl=%u disp=%u destroy=%u\n", 0u, 0u, c.frontend.display_count, 0u);
    result_printf(f, "mode lifecycle current=%u previous=%u init=%u ctrl=%u exit=%u callbacks=%u\n", c.mode.current,
                  c.mode.previous, c.mode.enters, c.mode.controls, c.mode.leaves, host.mode_calls);
    result_printf(f, "mode32 reset=%u event406 setup=%u close=%u game_requests=%u\n", c.mode.object_state_resets, 0u, 0u,
                  c.mode.mode16_requests);
    result_printf(f, "mode32 PC owner command polls=%u last=%08x mailbox=%08x (producer still diagnostic)\n", 0u, 0u,
                  0u);
    // The active field is derived from the current mode at the time of the report. A run that
    // entered mode 16 and left it again shows active=0 next to non-zero init and exit counts.
    result_printf(f, "game16 active=%u init=%u ctrl=%u exit=%u previous=%u\n", c.mode.current == 16 ? 1u : 0u,
                  c.game_mode.init_count, c.game_mode.control_count, c.game_mode.leave_count, 0u);
    result_printf(f, "game16 resume=%u/%u empty440d90=%u effect=%u/%x timing_reset=%u polls=%u/%u\n", 0u, 0u, 0u, 0u,
                  0u, 0u, 0u, 0u);
    result_printf(f, "game16 PC owner command last=%08x\n", 0u);
    const platform::NativeCourseLoadWords& loading = c.game_mode.loading;
    result_printf(f, "course load=%u success=%u reads=%u bytes=%u provider=%u phase=%u sync=%u\n",
                  c.game_mode.course_loads, loading.loaded_courses, loading.reads,
                  static_cast<unsigned>(loading.bytes_read), static_cast<unsigned>(loading.provider_flag), 0u, 0u);
    const platform::NativeCarSelectWords& car = c.screen_entries.car_select;
    // The five slot figures are read by fixed index, so the slot_calls array must keep at least
    // five entries. The missing value is printed in hexadecimal, as it is in the START line.
    result_printf(f, "car select missing=%08x slots=%u/%u/%u/%u/%u\n", car.missing, car.slot_calls[0],
                  car.slot_calls[1], car.slot_calls[2], car.slot_calls[3], car.slot_calls[4]);
    result_printf(f, "course descriptors=%u/%u records=%d depth=%d selected=%d copy=%u matrix=%u\n",
                  static_cast<unsigned>(data.course_pack.descriptors.descriptor_count),
                  static_cast<unsigned>(data.course_pack.descriptors.word_count), 0, 0, 0, 0u,
                  0u);
    // The loader, frontend script, rankings, showroom and course record lines that start here hold
    // fixed zeros up to the license bank line. They keep their labels and places for anything that
    // reads the report line by line.
    result_printf(f, "ev36 owner state=%u loader stage=%u\n", 0u, 0u);
    result_printf(f, "loader begin=%u requests=%u last=%x/%u\n", 0u, 0u, 0u, 0u);
    result_printf(f, "loader ready=%u bytes=%u gate=%u pending=%u\n", 0u, 0u, 0u, 0u);
    result_printf(f, "shared loader stage=%u calls=%u requests=%u last=%x/%u\n", 0u, 0u, 0u, 0u, 0u);
    result_printf(f, "shared ready=%u bytes=%u pending=%u release=%u reset=%u final=%u\n", 0u, 0u, 0u, 0u, 0u, 0u);
    result_printf(f, "frontend request=%u ready=%u bytes=%u pending=%u release=%u\n", 0u, 0u, 0u, 0u, 0u);
    result_printf(f, "select table open=%u read=%u close=%u bytes=%u\n", 0u, 0u, 0u, 0u);
    result_printf(f, "frontend init=%u async=%u bulk=%u stage12=%u\n", 0u, 0u, 0u, 0u);
    result_printf(f, "frontend scripts requests=%u ready=%u bytes=%u pending=%u last=%u\n", 0u, 0u, 0u, 0u, 0u);
    result_printf(f, "frontend scripts format=%u binds=%u\n", 0u, 0u);
    result_printf(f, "rankings menu selector=%08x modes=%u/%08x board48=%u/%08x board50=%u/%08x\n", 0u, 0u, 0u, 0u, 0u,
                  0u, 0u);
    result_printf(f, "showroom constructed=%u fault=%08x state=%u item_base=%d rows=%u glyphs=%u\n", 0u, 0u, 0u, 0, 0u,
                  0u);
    result_printf(f, "frontend course records=%u/%u/%u/%u script_missing=%08x\n", 0u, 0u, 0u, 0u, 0u);
    // This reads the same profiles object as the PC profiles line above, so invalid, selected and
    // active repeat the values printed there. Only files, initialized and the save path are new.
    result_printf(f, "license bank initialized=%u files=%u invalid=%u selected=%u active=%u save_path=%s\n",
                  static_cast<unsigned>(profiles.initialized), profiles.files, profiles.invalid,
                  platform::frontend_profiles_selected(profiles), platform::frontend_profiles_active(profiles),
                  c.frontend.save_folder.c_str());
    const platform::FrontendLicenseOwners* owners = c.session.license_owners;
    // Answers 1 only when the owners exist, the kind has storage and that storage has a size above
    // 0. The tests run left to right, so a null owners pointer is not followed. The pointer is
    // captured by value, while the object behind it must stay alive for the two calls below.
    const auto owner_kind = [owners](unsigned kind) {
        return owners != nullptr && owners->storage(kind) != nullptr && owners->size(kind) != 0 ? 1u : 0u;
    };
    result_printf(f, "license owners key21=%u key24=%u shared_missing=%08x (effect provider pending)\n",
                  owner_kind(21), owner_kind(24), 0u);
    result_printf(f, "license persistence saves=%u deletes=%u error=%d\n", profiles.saves, profiles.deletes,
                  profiles.error);
    // The stage12, state2 and title key lines from here to the platform line also print fixed
    // zeros, so the next figures taken from the run are the platform waits.
    result_printf(f, "stage12 body calls=%u stage14=%u list=%u handle=%08x\n", 0u, 0u, 0u, 0u);
    result_printf(f, "stage12 init global=%u embedded=%u/%u dispatch=%u factory=%u/%u ready=%u\n", 0u, 0u, 0u, 0u, 0u,
                  0u, 0u);
    result_printf(f, "stage12 final transition=%u scene=%u manager=%u audio=%u optional=%u\n", 0u, 0u, 0u, 0u, 0u);
    result_printf(f, "state2 frames=%u transition=%u ui_state=%u ui_tick=%u embedded=%u\n", 0u, 0u, 0u, 0u, 0u);
    result_printf(f,
                  "state2 gate=%u runtime_transition=%u queue=%u shutdown=%u selector polls=%u action=%u "
                  "child_state=%u\n",
                  0u, 0u, 0u, 0u, 0u, 0u, 0u);
    result_printf(f,
                  "PC frontend key22 ctrl=%u owner_actions=%u key1_open=%u key2_open=%u gate_anim_pending=%u "
                  "handle_count=%u\n",
                  0u, 0u, 0u, 0u, 0u, 0u);
    result_printf(f,
                  "title key44 gate=%u construct=%u init=%u ctrl=%u controller=%u initial_ui=%u stage=%u entries=%u "
                  "texts=%03x/%03x next_missing=%08x feature_mask=%08x\n",
                  0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u);
    result_printf(f, "state2 ui4447d0=%u valid=%u invalid=%u key=%u token=%08x\n", 0u, 0u, 0u, 0u, 0u);
    result_printf(f, "state2 ui465860=%u create=%u/%u property=%u final=%u release=%u resource=%08x\n", 0u, 0u, 0u, 0u,
                  0u, 0u, 0u);
    result_printf(f, "state2 handles=%u active=%08x factory22=%u/%u/%u\n", 0u, 0u, 0u, 0u, 0u);
    result_printf(f, "state2 ready=%u quiet transition=%u configure=%u action=%u\n", 0u, 0u, 0u, 0u);
    result_printf(f, "platform waits=%u polls=%u freq=%llu\n", in.binding.platform.guard_waits,
                  in.binding.platform.polls, static_cast<unsigned long long>(in.binding.platform.cached_frequency));
    result_printf(f,
                  "\nOriginal welcome and license owners/persistence are connected; effect audio and subsequent menu "
                  "handlers remain incomplete. START/race are not certified playable. Missing controllers are logged, "
                  "never replaced with a diagnostic drive.\n");
    // When the log opened, its path goes through result_printf like the rest of the report. When
    // it did not, the message uses printf directly, as there is no file to write it to, and shows
    // the error number saved at the start.
    if (f != nullptr)
        result_printf(f, "macOS result log: %s\n", log_path);
    else
        std::printf("macOS result log unavailable: errno=%d\n", log_errno);
    result_printf(f, "Use L1+R1+Options to exit.\n");
    // The handle is owned by this function and closed here once, after the last line has been
    // written. The test is required because fflush with a null handle would flush all output
    // streams and fclose does not accept one.
    if (f != nullptr) {
        std::fflush(f);
        std::fclose(f);
    }
    // Standard output is buffered separately from the log, so closing the file does not push it
    // out. Flushing it here makes the printed report visible before control goes back to the
    // caller, even if the process then ends abruptly.
    std::fflush(stdout);
    return verdict;
}

}  // namespace velora::runtime
