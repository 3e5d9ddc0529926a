// The race camera: the camera work (a 948-byte guest record), its tables,
// and the routines that turn it into the view and projection matrices the
// scene renderer applies. Everything works over bounds-checked byte views
// and the caller's matrix stack; the camera keeps no state of its own.
#pragma once

#include "bridge/bytes.h"
#include "bridge/course_probe.h"
#include "bridge/d3dx_math.h"
#include "bridge/pc_matrix_stack.h"
#include "vehicle/car_work_size.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velora::driving {

inline constexpr std::size_t kCameraWorkBytes = 948;
inline constexpr std::size_t kCameraEntriesBytes = 1612;  // 31 entries of 52 bytes
inline constexpr std::size_t kCameraEntryBytes = 52;
inline constexpr std::size_t kDriverTableBytes = 1080;    // 30 entries of 36 bytes
inline constexpr std::size_t kDriverEntryBytes = 36;
inline constexpr std::size_t kViewTableBytes = 21600;     // 20 x 30 entries of 36 bytes
inline constexpr std::size_t kViewEntryBytes = 36;

// One matrix handed to the renderer, with the slot it goes to.
struct PcCameraStore {
    std::uint32_t slot = 0;
    PcMatrix16 matrix{};
};

// What one camera call hands to the scene renderer. Slot 0 is the view
// matrix, slot 1 the projection.
struct PcCameraDevice {
    std::vector<PcCameraStore> stores;
    std::vector<std::uint32_t> slots;
    std::array<PcMatrix16, 10> matrices{};
    std::array<float, 6> frustum{};               // left, right, bottom, top, near, far
    std::array<PcVec4, 4> planes{};               // left, right, bottom, top
};

struct PcCameraScreen {
    float width = 640.0f;
    float height = 480.0f;
};

struct PcCameraBlend {
    std::uint32_t fixed = 0;  // nonzero: no blending
    std::uint8_t state = 0;
    std::uint32_t mode = 0;
    float weight = 1.0f;
};

// Sources copied from the executable, then the working copies the race
// inputs point to.
struct PcCameraTables {
    Bytes entries_source;
    Bytes drivers_source;
    Bytes views_source;
    Bytes entries;
    Bytes drivers;
    Bytes views;
};

struct PcRaceCameraInputs;

struct PcCameraControl {
    std::uint8_t debug_camera = 0;
    std::uint32_t mode = 0;
    std::int32_t preset = 0;
    std::uint8_t scene_state = 0;
    Bytes car;
    Bytes drivers;
    PcRaceCameraInputs* race = nullptr;
};

// Sets the y of a position to the course surface height below it.
using PcCourseHeightQuery = void (*)(void* context, CourseProbe& position);

struct PcRaceCameraInputs {
    Bytes car;
    Bytes entries;
    Bytes drivers;
    Bytes views;
    std::uint16_t start_counter = 0;
    std::uint8_t race_view = 0;
    std::uint32_t race_flag = 0;
    std::uint32_t mode_word = 0;
    std::uint32_t switch_lock = 0;
    std::uint32_t input_bits = 0;
    std::uint8_t switch_block = 0;
    PcCourseHeightQuery course_query = nullptr;
    void* course_context = nullptr;
    float pull_back = 0.0f;
    std::uint32_t* random_state = nullptr;
    std::uint32_t race_end = 0;
    Bytes demo;
    Bytes anchor0;
    Bytes anchor1;
};

// The wrap into [-pi, pi] by whole turns, as the game loops it; an infinite
// angle or one above 2^27 in magnitude (where a turn no longer changes it)
// answers NaN at once instead of looping for ever.
float camera_angle_wrap(float a);

float camera_init_484ee0(Bytes camera, PcMatrixStack& stack, PcCameraDevice& device, const PcCameraScreen& screen,
                         const PcCameraBlend& blend, int keep_lens, PcCameraTables& tables);
float camera_project_484bd0(Bytes camera, PcMatrixStack& stack, PcCameraDevice& device, const PcCameraScreen& screen,
                            const PcCameraBlend& blend);
float camera_fov_483c10(Bytes camera, const PcCameraScreen& screen);
void camera_perspective_404310(PcMatrixStack& stack, float fov, float aspect, float near_plane, float far_plane,
                               float offset_x, float offset_y, PcCameraDevice& device);
PcMatrixStack& camera_view_482f20(Bytes camera, PcMatrixStack& stack, PcCameraDevice& device, float weight);
void camera_device_store(PcMatrixStack& stack, PcCameraDevice& device, unsigned slot);
float camera_blend_4493e0(const PcCameraBlend& blend);
// The one body of the game's angle interpolation; the wall contact uses it too.
float camera_angle_lerp_449580(float a, float b, float t);
void copy_words(Bytes view, std::size_t to, std::size_t from, unsigned count);
// Between two views; at most three words.
void copy_words(Bytes to_view, std::size_t to, Bytes from_view, std::size_t from, unsigned count);

}  // namespace velora::driving
