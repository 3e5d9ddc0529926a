// Words of the native runtime context that only the race area reads: the
// two START lanes of the loading screen, the camera's course key query, the
// network manager flag, the host's effect request hook, the sound banks the
// race unloaded, the robots' last refusal and three words of the game's
// queries. Their writers fill them in; a fresh context holds the game's
// idle values.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velora::platform {

// One START lane: the loader's state word (2: loaded), the lane's file (an
// inflated .sz file with its size word in front) and a generation word that
// changes whenever the lane is loaded again.
struct NativeStartLane {
    std::uint32_t state = 0;
    std::vector<std::uint8_t> bytes;
    std::uint32_t generation = 0;
};

struct NativeRaceAreaInputs {
    std::uint32_t start_generation = 0;
    std::array<NativeStartLane, 2> start_lanes{};
    // The camera's course key query (0x487320): mode 0 the player's car,
    // 1 the camera position, 3 the stored key.
    std::uint32_t camera_query_mode = 0;
    std::uint16_t camera_key = 0xFFFF;
    std::array<float, 3> camera_position{};
    // 1 while a network manager runs.
    std::uint8_t network_manager = 0;
    // The host's effect player: called with every sound request of 0x4249F0.
    void* effect_user = nullptr;
    void (*effect_request)(void* user, std::uint32_t id) = nullptr;
    // Every argument of 0x4278C0, in order.
    std::vector<std::uint32_t> unloaded_sound_banks;
    // The robots' text of their last refusal.
    std::string robot_error;
    // The words 0x40ECB0, 0x4872E0 and 0x49B2D0 answer.
    std::uint32_t word_40ecb0 = 0;
    std::uint32_t external_block = 0;
    std::uint16_t word_49b2d0 = 0;
    // The course query work (guest layout of the ground query's prediction
    // record: 16 slot words, the index at byte 64, the prediction at 68).
    std::array<std::uint32_t, 18> course_query{};
    // The car reflection's switch: 2 in its low two bits renders the cube.
    std::uint8_t reflection_switch = 2;
    // The renderer whose bank lookup the race area wrapped last, and the
    // records of every wrap made (one per renderer), which the wrapped
    // lookups hold on to.
    const void* hooked_renderer = nullptr;
    std::vector<std::shared_ptr<void>> lookup_hooks;
};

}  // namespace velora::platform
