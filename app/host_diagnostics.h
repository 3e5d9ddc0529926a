// The host's developer switches: once per input poll, after the pad has
// been mapped, they print the native game's state to standard error, watch
// for a game that no longer makes progress, and can force a few game
// states (a race goal, a course, a mode, skipping the ending, camera
// switches, unlocks). Each switch is an environment variable read once per
// process; none acts while unset, except the stall detector, which always
// runs while a context exists.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/game_host.h"

namespace velora::runtime {

// The switches as read from the environment. Tests build their own.
struct HostDiagnosticSettings {
    // VLR_HOST_EXE_STATE
    bool exe_state = false;
    // VLR_HOST_GOAL: "N", "N:R", with ":every" anywhere.
    bool goal = false;
    std::uint32_t goal_frame = 0;
    std::uint32_t goal_state = 1;
    bool goal_every = false;
    // VLR_HOST_GOAL_COURSE (base 0).
    bool goal_course = false;
    std::uint32_t goal_course_value = 0;
    // VLR_HOST_OVERLAY
    bool overlay = false;
    // VLR_HOST_UNLOCK: the bit numbers, in the order given.
    bool unlock = false;
    std::vector<std::uint64_t> unlock_bits;
    // VLR_HOST_STALL
    std::uint32_t stall_threshold = 5400;
    // VLR_HOST_CAMERA: hexadecimal offset, ':' decimal race frame.
    bool camera = false;
    std::uint64_t camera_offset = 0;
    std::uint32_t camera_frame = 60;
    // VLR_HOST_MODE: decimal mode, ':' decimal poll.
    bool mode = false;
    std::uint32_t mode_value = 0;
    std::uint32_t mode_poll = 300;
    // VLR_HOST_SKIP_ENDING
    bool skip_ending = false;
    // VLR_HOST_TRACE and the switches of its block.
    bool trace = false;
    bool racers = false;
    bool owner_debug = false;
    bool car_debug = false;
    bool area = false;
    bool race = false;
    bool pool = false;
    std::uint32_t pool_period = 100;
    bool sound = false;
    bool display = false;
    std::uint32_t display_routine = 0;
    bool start_events = false;
    // VLR_HOST_ALL_EVENTS framed by commas (",1,5,9,"); empty when unset.
    std::string all_events;
};

// Reads the switches through `lookup` (null: unset).
HostDiagnosticSettings host_diagnostic_settings_from(const std::function<const char*(const char*)>& lookup);

// The process's switches, read from the environment on first use.
const HostDiagnosticSettings& host_diagnostic_settings();

// The text of VLR_HOST_OVERLAY.
extern const char* const kHostOverlaySample;

// The names of the six watched service words, in the order they are tested.
inline constexpr const char* kStallWordNames[6] = {"frontend screen key", "frontend action", "frontend ui service",
                                                   "title service",       "START service",   "START scene fault"};
// The one of them that holds a wait, not a missing routine.
inline constexpr unsigned kStallStartService = 4;

// The words the stall detector and the status line read from the context.
struct HostProgressWords {
    std::uint32_t mode = 0;
    std::uint32_t child = 0;
    std::uint32_t depth = 0;
    std::uint32_t title_stage = 0;
    std::uint32_t start_stage = 0;
    std::uint32_t start_owner = 0;
    std::uint32_t game_flag = 0;
    std::uint32_t race_frames = 0;
    // The six watched words, in the order of kStallWordNames.
    std::uint32_t key = 0;
    std::uint32_t action = 0;
    std::uint32_t ui_service = 0;
    std::uint32_t title_service = 0;
    std::uint32_t start_service = 0;
    std::uint32_t start_fault = 0;
};
HostProgressWords host_progress_words(const platform::NativeRuntimeContext& context);

// The progress hash: 64-bit FNV-1a, one 32-bit value per step, over the
// mode, child, depth, title stage, START stage, START owner and game flag.
std::uint64_t host_progress_hash(const HostProgressWords& words);

// The trace block's status line of the context (at most 359 characters).
std::string host_status_line(const platform::NativeRuntimeContext& context);

// The switches' state over a run: one per process in the program, one per
// case in the tests.
class HostDiagnostics {
public:
    // One poll: `pressed` holds the newly pressed bits of this poll; `live`
    // whether live profiling is on. Everything printed is appended to `out`.
    void poll(GameHost& host, const HostDiagnosticSettings& settings, std::uint64_t pressed, bool live,
              std::string& out);

private:
    void stall(const GameHost& host, const HostDiagnosticSettings& settings, const HostProgressWords& words,
               std::string& out);
    void trace(GameHost& host, const HostDiagnosticSettings& settings, std::uint64_t pressed, std::string& out);
    void goal_course(GameHost& host, const HostDiagnosticSettings& settings, std::string& out);
    void event_dump(GameHost& host, std::string& out);

    std::set<std::pair<unsigned, std::uint32_t>> reported_;  // (word, value)
    std::uint32_t last_mode_ = 0;
    std::uint64_t progress_hash_ = 0;
    std::uint32_t still_ = 0;
    bool still_reported_ = false;
    bool exe_state_done_ = false;
    bool goal_done_ = false;
    bool camera_done_ = false;
    bool mode_done_ = false;
    bool racers_done_ = false;
    bool goal_course_fault_reported_ = false;
    std::uint32_t event_dumps_ = 0;
    std::uint32_t ending_skips_ = 0;
    std::string last_status_;
};

// The process's switches run on the process's state; what they print goes
// to standard error. Called by the input sampler.
void host_diagnostics_poll(GameHost& host, std::uint64_t pressed);

}  // namespace velora::runtime
