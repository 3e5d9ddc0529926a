// What the course passes keep in the scene renderer beyond its device and
// globals: the matrix save stack of the shadow render, the light and sun
// values the sun flare reads and writes, and the pause and transition
// inputs it follows. The scene's environment code writes the light values;
// until it does they stay zero and the sun sits on the light's default.
#pragma once

#include <array>
#include <cstdint>

namespace velora::platform {

// A small stack of 64-byte matrices the shadow render parks the view and
// the projection on while it draws from the light.
struct PcMatrixSaveStack {
    static constexpr std::uint32_t kCapacity = 8;
    std::array<std::array<float, 16>, kCapacity> buffer{};
    std::uint32_t count = 0;

    // False, and nothing stored, once the stack is full.
    bool push(const std::array<float, 16>& m) {
        if (count >= kCapacity) return false;
        buffer[count++] = m;
        return true;
    }
    // False, and `m` unchanged, when the stack is empty.
    bool pop(std::array<float, 16>& m) {
        if (count == 0) return false;
        m = buffer[--count];
        return true;
    }
};

// The game renderer's light block as the sun reads it (its offsets
// +10,880 to +11,208).
struct PcSceneSunLights {
    std::array<float, 3> flare_ambient{};    // ambient colour while the flare draws
    std::array<float, 3> light_vector{};     // the scene light's vector
    std::array<float, 3> light_direction{};  // the direction the sun and the car shadow follow
    float sun_distance = 0.0f;
    std::array<float, 3> sun_offset{};       // written by the sun flare
    std::array<std::uint8_t, 160> sun_light{};  // a light record
    std::array<float, 3> ambient_after{};    // ambient colour once the flare is drawn
};

// The frame's pause flag and the stage transition the sun blends across.
struct PcSceneTransition {
    std::uint8_t paused = 0;
    std::int16_t frame = 0;
    float length = 0.0f;
    std::uint32_t kind = 0;
};

}  // namespace velora::platform
