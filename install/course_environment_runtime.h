// The course environment of a race (fog, sun and the point lights along the
// road): three size-prefixed lanes from the installation's environment
// files, their working copies once prepared, and one transactional frame of
// the environment update over copies of the state. The vehicle subsystem
// fills in the bodies, as it does for the course world's ground answers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "bridge/bytes.h"
#include "install/course_world.h"

namespace velora::driving {

// One list of a fog or sun table as the inspection found it.
struct PcEnvironmentListReport {
    bool present = false;
    std::uint32_t offset = 0;   // from the table start
    std::uint32_t entries = 0;  // walked, skipped ones included
    std::uint32_t kept = 0;
    std::uint32_t skipped = 0;  // first 16 bits 0xFFFE
};

// Fog table lists 0..2, then sun table lists 0..2, then the light spline.
struct PcEnvironmentReport {
    std::array<PcEnvironmentListReport, 6> lists{};
    bool spline_present = false;
    std::uint32_t records = 0;     // before the end key
    std::uint32_t positioned = 0;
    std::uint32_t unplaced = 0;    // keyed -100
};

// A stage's transition: the view holds the trigger (u16 at +0) and the
// duration (signed byte at +2) when the tag's low two bits are 2.
struct PcEnvironmentTransition {
    std::uint32_t tag = 0;
    Bytes view;
};

}  // namespace velora::driving

namespace velora::platform {

// Kept by the caller between frames.
struct CourseEnvironmentLiveState {
    std::uint32_t phase = 0;
    std::uint32_t countdown = 0;  // the low 16 bits, signed
    std::array<std::uint8_t, 480> sun{};
    std::array<std::uint8_t, 84> fog{};
    std::array<std::uint8_t, 84> old_fog{};
    std::array<std::uint8_t, 480> old_sun{};
    std::array<std::uint8_t, 960> lights{};
    std::array<std::uint8_t, 24> nearest{};
    // The fade's length in ticks; the fade needs it on every frame after
    // the one that set it, so it is kept with the two words.
    float total = 0.0f;
};

class CourseEnvironmentRuntime {
public:
    CourseEnvironmentRuntime() = default;
    // The target takes everything; the source is left empty.
    CourseEnvironmentRuntime(CourseEnvironmentRuntime&& other) noexcept;
    CourseEnvironmentRuntime& operator=(CourseEnvironmentRuntime&& other) noexcept;
    CourseEnvironmentRuntime(const CourseEnvironmentRuntime&) = delete;
    CourseEnvironmentRuntime& operator=(const CourseEnvironmentRuntime&) = delete;

    // `data` is a u32 size prefix followed by the payload.
    bool admit_lane(std::uint32_t lane, const std::uint8_t* data, std::uint64_t length,
                    const CourseWorldSourceIdentity& identity, std::string* error = nullptr);
    bool admit_absent_lane(std::uint32_t lane, std::string* error = nullptr);
    // 16 little-endian f32 that must be finite.
    bool initialize(const std::array<std::uint8_t, 64>& course_matrix, std::string* error = nullptr);
    bool inputs_ready() const;
    // Vehicle view of at least 102 bytes, camera view of at least 272. On
    // any failure the caller's state is left byte for byte as it was.
    bool update_frame(driving::Bytes vehicle, driving::Bytes camera, const CourseWorldRuntime& world,
                      const driving::PcEnvironmentTransition& transition, std::array<std::uint32_t, 6>& force_flags,
                      std::uint32_t& count, CourseEnvironmentLiveState& live, std::string* error = nullptr);
    bool lane_admitted(std::uint32_t lane) const { return lane < 3 && admitted[lane] != 0; }
    // Throws std::logic_error "environment payload not initialized".
    const std::vector<std::uint8_t>& payload(std::uint32_t lane) const;
    // Throws std::logic_error "environment source not admitted".
    const CourseWorldSourceIdentity& source_identity(std::uint32_t lane) const;
    void reset();

    std::array<std::vector<std::uint8_t>, 3> lanes{};
    std::array<std::vector<std::uint8_t>, 3> working{};
    std::array<CourseWorldSourceIdentity, 3> identities{};
    std::array<std::uint8_t, 3> admitted{};
    driving::PcEnvironmentReport record{};
    std::uint8_t initialised = 0;

private:
    void clear_working();
    // Reused between frames so a frame allocates nothing once warm.
    std::array<std::vector<std::uint8_t>, 3> scratch_{};
};

}  // namespace velora::platform
