// Process-wide records of the host, each created on first use.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace velora::runtime {

// The product tag and the result log's file name, set by main before
// anything is logged.
struct ProductNames {
    std::string tag;
    std::string log_name;
};
ProductNames& product();

// The home folder: options, result log, crash report and saves. "." until
// main fixes it.
std::string& home();
// Fixes the home folder once it is known, and with it the path of the crash
// report, which the terminate handler reads from a fixed buffer so that it
// never touches a string another thread may be tearing down.
void fix_home(const std::string& folder);
// The crash report's path as the terminate handler sees it (null when the
// home folder's path did not fit the buffer).
const char* crash_file_path();
// Back to the state of a fresh process: home ".", the crash path not yet
// fixed, no breadcrumbs, the cube reflections on. For tests that run in one
// process one after another.
void reset_host_records_for_tests();

// Turns the cars' cube-map reflections off (options file, autoplay script);
// VLR_NOCUBE is read by each scene attach.
bool& cube_disabled();

// A scene stage's name: a text fixed at compile time, so that the pointer
// the breadcrumbs keep stays valid for the whole process, crash included.
struct StageName {
    const char* text;
    consteval StageName(const char* literal) : text(literal) {}
};

// The last scene stage and game mode, for the crash report. Stored by the
// main thread and read, lock-free, by the terminate handler on any thread.
struct CrashBreadcrumbs {
    std::atomic<const char*> stage{nullptr};
    std::atomic<std::uint32_t> value{0};
    std::atomic<std::uint32_t> mode{0};

    void enter_stage(StageName name, std::uint32_t stage_value) {
        value.store(stage_value, std::memory_order_relaxed);
        stage.store(name.text, std::memory_order_release);
    }
    void set_mode(std::uint32_t game_mode) { mode.store(game_mode, std::memory_order_relaxed); }
};
CrashBreadcrumbs& crash_breadcrumbs();

}  // namespace velora::runtime
