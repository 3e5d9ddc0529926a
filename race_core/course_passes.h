// The course pass leaves: small render routines the scene's passes call
// around their event displays to set up and undo the course's projected
// textures (x86 0x40BF10 to 0x40CBC0, 0x422820, 0x422F20). The entries the
// renderer's host reaches are declared in render/pc_scene_pass_entries.h.
#pragma once

#include <array>
#include <cstdint>

#include "bridge/bytes.h"

namespace velora::platform {

struct NativeRuntimeContext;
class PcSceneRenderer;
struct PcFlushContext;

// The course pass record, guest 0x780280 (436 bytes).
inline constexpr std::uint32_t kCoursePassRecord = 0x780280;
inline constexpr std::uint32_t kCoursePassRecordBytes = 436;

// Row-vector texture bias of the projected shadow and of the environment
// projection.
inline constexpr std::array<float, 16> kShadowBias = {256.0f, 0, 0, 0, 0, -256.0f, 0, 0,
                                                      0, 0, 16777215.0f, 0, 256.25f, 256.25f, 0, 1.0f};
inline constexpr std::array<float, 16> kEnvironmentBias = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0,
                                                           0.5f, 0.5f, 1.0f, 0, 0, 0, 0, 1.0f};

// The guest words that stand for a missing environment (the environment
// record's pointer) and a missing course environment (the camera's).
inline constexpr std::uint32_t kEnvironmentPointer = 0x799D18;
inline constexpr std::uint32_t kCourseEnvironmentPointer = 0x79F574;

// The switches VLR_NOCOURSE and VLR_COURSE_DEBUG are read once per
// process; a test that sets one makes the next call read them again.
void course_pass_switches_reread_for_tests();
// The shadow parameter table is copied from the image once; a test that
// installs another image makes the next call look for it again.
void course_pass_table_forget_for_tests();

// One call's view of what a course pass works on.
class CoursePass {
public:
    CoursePass(NativeRuntimeContext& context, PcSceneRenderer& renderer);

    // `length` bytes of the course pass record at guest `address`;
    // PcRaceUnmapped when they do not lie within the record.
    driving::Bytes record(std::uint32_t address, std::uint32_t length) const;
    // The texture of a 2D sprite id (bank << 16 | index): 0 for a bank above
    // 74 or one not loaded; an index past the bank's list is unmapped.
    std::uint32_t sprite_texture(std::uint32_t id) const;
    // Texture transform slot 5 = inverse(view) x m x bias.
    void projection(const std::array<float, 16>& m, const std::array<float, 16>& bias) const;

    // The renderer's environment service: the environment record (the
    // player car's work) and the course-environment record (the camera's);
    // false when the service is missing or refuses.
    bool environment(driving::Bytes& environment, driving::Bytes& course) const;

    void road_sprite_begin_40bf10(std::uint32_t b);
    void road_sprite_end_40c150();
    void shadow_begin_40c1b0(std::uint32_t b);
    void shadow_end_40c4a0();
    void environment_begin_40c550(std::uint32_t b);
    void environment_end_40c8d0();
    void shadow_render_begin_422820(std::uint32_t b);
    void shadow_render_end_422f20();

    NativeRuntimeContext& context() const { return context_; }
    PcSceneRenderer& renderer() const { return renderer_; }
    PcFlushContext& flush() const { return flush_; }

private:
    NativeRuntimeContext& context_;
    PcSceneRenderer& renderer_;
    PcFlushContext& flush_;
};

}  // namespace velora::platform
