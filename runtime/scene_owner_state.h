// What the scene-owner service keeps between the scene owner's steps (the
// start-mode state holds one of these as `scene_owner`): the scene resource
// requests, the request logs, the resource paths and the START diagnostics
// counters of the scene-owner service, which the host prints.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velora::platform {

inline constexpr std::uint32_t kSceneResourceRequests = 64;

// The loader assets the scene owner asked for (0x49B390, 0x49B3F0); the
// readiness tests resolve every entry again each time they are asked.
struct NativeSceneResourceRequests {
    std::array<std::uint32_t, kSceneResourceRequests> ids{};
    std::array<std::uint32_t, kSceneResourceRequests> kinds{};
    std::uint32_t count = 0;
    std::uint64_t bytes = 0;  // the requested assets' sizes added up
};

// START diagnostics: calls counted by the routine that counts them; they
// change nothing else.
struct NativeSceneOwnerCounters {
    std::uint32_t audio_resets = 0;       // 0x4276B0
    std::uint32_t sound_requests = 0;     // 0x427700
    std::uint32_t calls_43db00 = 0;       // 0x43DB00
    std::uint32_t ticks_440d90 = 0;       // 0x440D90
    std::uint32_t resources = 0;          // 0x448AD0, and 0x49B3F0 with kind 0
    std::uint32_t calls_44fcc0 = 0;       // 0x44FCC0 and 0x44FCE0
    std::uint32_t selections_452db0 = 0;  // 0x452DB0
    std::uint32_t selections_452e30 = 0;  // 0x452E30
    std::uint32_t road_tables_46fc30 = 0; // 0x46FC30
    std::uint32_t releases = 0;           // 0x49B3C0
    std::uint32_t clears_4ef850 = 0;      // 0x4EF850
    std::uint32_t clears_4ef860 = 0;      // 0x4EF860
    std::array<std::uint32_t, 2> counts_4f0380{};  // 0x4F0380, by bit 0 of its argument
    std::array<std::uint32_t, 2> counts_4f0400{};  // 0x4F0400, by bit 0 of its argument
};

struct NativeSceneOwnerWords {
    // The scene audio's command and phase words (0x4276B0 clears them).
    std::uint32_t audio_command = 0;
    std::uint32_t audio_phase = 0;
    NativeSceneResourceRequests requests;
    // The first argument of every call of 0x49B390, 0x49B3C0 and 0x49B420
    // (0x49B3F0's log is the scene world's model resource list); within a
    // start sequence they only grow.
    std::vector<std::uint32_t> log_49b390;
    std::vector<std::uint32_t> log_49b3c0;
    std::vector<std::uint32_t> log_49b420;
    // Installation files 0x49B3F0 found by their path instead of a request.
    std::vector<std::string> resource_paths;
    // 0x452E30's two arguments.
    std::array<std::uint32_t, 2> kept_452e30{};
    // Motion groups the robots took (0x49B420) and their bytes.
    std::uint32_t motion_groups = 0;
    std::uint64_t motion_group_bytes = 0;
    NativeSceneOwnerCounters counters;
};

}  // namespace velora::platform
