// Robot motion playback and bone evaluation: the motion work's five game
// routines and the engine under them (tracks of keyframes, cubic Hermite
// evaluation, the bone tree walk with its two kinds of IK, and the pose
// blend of a connect).
#pragma once

#include <array>
#include <cstdint>

#include "bridge/course_probe.h"
#include "bridge/pc_matrix_stack.h"
#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"

namespace velora::platform {

inline constexpr std::uint32_t kMotionBoneBytes = 848;
inline constexpr std::uint32_t kMotionEngineGlobals = 0x85B2B8;
inline constexpr std::uint32_t kMotionEngineMode = 0x85B2E8;
inline constexpr std::uint32_t kMotionFrameStep = 0x842114;

// x86 0x4F2280: 1, or 0 with the work unchanged when the group is not loaded.
std::uint32_t rob_motion_set_motion_4f2280(PcRaceContext& ctx, std::uint32_t work, std::uint32_t id);
// x86 0x4F1D30.
void rob_motion_set_frame_4f1d30(PcRaceContext& ctx, std::uint32_t work, float frame);
// x86 0x4F1E60: the count.
std::uint32_t rob_motion_set_loop_4f1e60(PcRaceMemory& memory, std::uint32_t work, std::uint32_t count);
// x86 0x4F2320: a cross-fade into motion `id` over `duration` frames.
void rob_motion_connect_4f2320(PcRaceContext& ctx, std::uint32_t work, std::uint32_t id, float start,
                               float duration);
// x86 0x4F2520: one frame step and the bone matrices.
void rob_motion_calc_4f2520(PcRaceContext& ctx, std::uint32_t work);

namespace robots_detail {

// A key as the tracks hold it.
struct MotionKey {
    float time = 0, in = 0, out = 0, value = 0;
};

// The widening of a key's 16-bit payload word.
float motion_half(std::uint16_t h);

// The current matrix as 16 floats.
std::array<float, 16> current(const driving::PcMatrixStack& stack);

// The engine of one call: the run's map and matrix stack.
class Engine {
public:
    explicit Engine(PcRaceContext& ctx) : m_(ctx.memory), s_(ctx.matrices) {}

    std::uint32_t set_motion(std::uint32_t work, std::uint32_t id);
    void set_frame(std::uint32_t work, float frame);
    void keys_520750(std::uint32_t work, std::uint32_t header, std::uint32_t base);
    void read_key_522ae0(MotionKey& key, std::uint32_t& cursor);
    void evaluate3_519920(std::uint32_t channel, float* out, float time);
    void calc_bones(std::uint32_t work, float frame, bool blending, float factor);

    void bone_51b420(std::uint32_t bone, float time, std::uint32_t flags, std::uint32_t depth);
    void trs_51a5f0(std::uint32_t bone, float time);
    driving::CourseProbe ik_target(std::uint32_t bone, driving::CourseProbe target, std::uint32_t flags);
    void aim_519870(driving::CourseProbe p);
    void scale_if_needed(const float* scale);
    void blend_rotation_519dd0(float* angles, const float* saved, float factor);
    static void angles_519ce0(float* out, const std::array<float, 16>& m);
    void save_51b260(std::uint32_t bone, std::uint32_t depth);
    void save_519e60(std::uint32_t bone);
    void save_rotation(std::uint32_t bone);
    void save_ik_target(std::uint32_t bone);

    // The walk's guard: the bone count of the skeleton being walked.
    std::uint32_t walk_bones = 0;
    std::uint32_t walked = 0;

private:
    void enter(std::uint32_t depth);
    void chain(std::uint32_t root, float time, std::uint32_t flags);
    void save_chain(std::uint32_t root);
    void lerp3(std::uint32_t at, std::uint32_t saved);
    bool blending() const;
    float factor() const;
    void multiply(const std::array<float, 16>& m);

    PcRaceMemory& m_;
    driving::PcMatrixStack& s_;
};

}  // namespace robots_detail
}  // namespace velora::platform
