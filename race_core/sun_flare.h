// The sun of a race frame (x86 0x40CBC0): a disc, a glow and a lens flare
// strung from the sun to the screen centre, faded by where the sun stands
// on screen, a blink counter, an occlusion query and the camera's angle to
// it. The course pass leaf answers the routine with it.
#pragma once

#include <array>
#include <cstdint>

#include "bridge/bytes.h"

namespace velora::platform {

class CoursePass;

// The stage-layout offset table (66 layouts x 2 variants x 2 f32).
inline constexpr std::uint32_t kFlareOffsetBytes = 1056;

// One call's view of the course pass, the course-environment record and
// the intensity, with the small routines the sun draws through.
class Sun {
public:
    Sun(CoursePass& pass, driving::Bytes course, float intensity, std::uint32_t query);

    // An i16 or `length` bytes of the course pass record at a guest
    // address; PcRaceUnmapped when they do not lie within it.
    std::int16_t i16(std::uint32_t address) const;
    void put16(std::uint32_t address, std::int16_t value) const;
    driving::Bytes object(std::uint32_t address, std::uint32_t length) const;

    void pass_record(std::uint32_t v) const;
    void scale(float f) const;
    void z_save_406810() const;
    void z_restore_406870() const;
    void draw(std::uint32_t id, float alpha) const;
    void draw_40c980(std::uint32_t id, float x) const;
    void flare_40c9a0(std::uint32_t id, float position, float scale, float alpha) const;
    void occlusion_411420() const;

private:
    CoursePass& pass_;
    driving::Bytes course_;
    float intensity_;
    std::uint32_t query_;
};

// x86 0x40CBC0 over the sun record at guest `sun`, with the occlusion query
// the course passes keep (0 when the device has none).
void sun_flare_40cbc0(CoursePass& pass, std::uint32_t sun, std::uint32_t query);

// The fade by the sun's screen position (x within +-470, y within +-440).
float sun_screen_fade(float sx, float sy);
// The weight of the flare's last element from the stage layout, the fade
// and the cosine between the view and the sun.
float sun_flare_weight(std::uint32_t layout, float fx, float c);

// What the sun keeps for the whole run, for the tests to read and reset.
struct SunFlareState {
    bool table_loaded = false;
    std::array<std::uint8_t, kFlareOffsetBytes> offsets{};
    bool transition = false;
    std::array<float, 3> remembered_light{};
    std::uint32_t reference_pixels = 11500;
    bool first_frame = true;
    std::uint32_t visible_pixels = 0;
    std::uint32_t occlusion_count = 0;
    std::uint32_t occlusion_object = 0;
    std::array<float, 16> occlusion_matrix{};
};
SunFlareState& sun_flare_state();
void sun_flare_reset_for_tests();

}  // namespace velora::platform
