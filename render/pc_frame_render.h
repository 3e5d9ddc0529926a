// The game's display routine 0x449050 rewritten natively: the nine passes
// of a frame over the device, each with its pass defaults and environment,
// the course passes and the event slots drawing through display and leaf
// routines named by x86 address, and one end routine per pass. The records
// here are what the scene renderer builds for one frame and what it keeps
// between frames.
#pragma once

#include "bridge/bytes.h"
#include "render/pc_flush.h"

#include <array>
#include <cstdint>
#include <functional>

namespace velora::driving {
struct PcEventControlState;
}  // namespace velora::driving

namespace velora::platform {

// What one frame draws with, built fresh by the scene renderer per frame.
struct PcFrameInputs {
    std::uint32_t game_mode = 0;  // 24 and 32 change the passes
    float horizontal_scale = 1.0f;
    float vertical_scale = 1.0f;
    // Pass 6 would end with the leaves 0x414E50 and 0x414F00; nothing sets it.
    std::uint8_t pass6_leaves = 0;
    // The race-end value when the services carry no race-end function.
    std::uint32_t race_end_fallback = 0;
    std::uint32_t course_pass_work = 0;  // guest address
    std::uint32_t course_pass_flags = 0;
    std::array<float, 16> environment_matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// The frame's targets and passes, kept between frames.
struct PcFrameState {
    struct Pass {
        std::uint32_t colour_target = 0;
        std::uint32_t depth_stencil = 0;
        std::uint32_t end_routine = 0;
    };
    std::uint32_t initialised = 0;
    std::uint32_t colour_target = 0;
    std::uint32_t saved_colour_target = 0;
    std::uint32_t current_pass = 0;
    std::uint32_t saved_depth_stencil = 0;
    std::array<std::uint32_t, 6> saved_viewport{};  // x, y, width, height, then the two depths' bits
    std::uint32_t depth_stencil = 0;
    std::array<Pass, 9> passes{};
    std::array<std::uint32_t, 2> course_words{};
    std::uint32_t clear_colour = 0;
};

// The event display walker's own record.
struct PcSceneDisplayGlobals {
    std::int32_t display_mode = 0;
    std::int32_t display_sub_mode = 0;
    std::uint8_t freeze = 0;
    std::uint32_t pulse = 0;
    std::uint32_t flags = 0;  // bit 2: event shadow routines enabled
    float slow_phase = 0.0f;
    float fast_phase = 0.0f;
    // The light record's bytes 40 to 55, 24 to 39 and 8 to 23.
    std::array<std::array<float, 4>, 3> saved_colours{};
};

// What the event walkers call. A null member is a missing service.
struct PcSceneDisplayServices {
    void* user = nullptr;
    void (*display)(void* user, std::uint32_t display, std::uint32_t work, std::uint32_t kind) = nullptr;
    std::uint32_t (*kind_query)(void* user, std::uint32_t work) = nullptr;
    void (*flush_alpha)(void* user) = nullptr;
    void (*lights_reset)(void* user) = nullptr;
    // A 148-byte light record.
    void (*light_add)(void* user, std::uint8_t* record) = nullptr;
};

// The frame's leaf routine caller; an empty one raises std::bad_function_call
// as an empty function object does.
struct PcLeafDispatcher {
    void* user = nullptr;
    void (*call)(void* user, std::uint32_t leaf, std::uint32_t argument) = nullptr;

    explicit operator bool() const { return call != nullptr; }
    void operator()(std::uint32_t leaf, std::uint32_t argument) const {
        if (call == nullptr) throw std::bad_function_call();
        call(user, leaf, argument);
    }
};

// The services of one frame.
struct PcFrameServices {
    PcLeafDispatcher leaf;
    driving::PcEventControlState* events = nullptr;
    PcSceneDisplayGlobals* display_globals = nullptr;
    std::uint8_t* light_record = nullptr;  // 148 bytes: light record 2 of the environment
    PcSceneDisplayServices display;
    PcEnvironmentRenderTables environment_tables;
    std::uint8_t flag = 0;
    // The renderer's race-end hook for this frame (null or empty: use the
    // inputs' fallback).
    const std::function<std::uint32_t()>* race_end_value = nullptr;
};

// Guest words of the renderer globals the passes write.
inline constexpr std::uint32_t kCoursePassSwitch = 0x89EDD4;
inline constexpr std::uint32_t kCoursePassSecond = 0x89EDD8;
inline constexpr std::uint32_t kCoursePassThird = 0x89EDDC;
inline constexpr std::uint32_t kPassWordE0 = 0x89EDE0;
inline constexpr std::uint32_t kPassWordE8 = 0x89EDE8;

// Environment index of each pass, the game table at 0x5A27B4 (-1: kept).
inline constexpr std::array<std::int32_t, 9> kPassEnvironment_5a27b4 = {1, 1, -1, 0, 1, 1, 2, 2, 2};

// The nine passes of one frame (0x449050).
void frame_render_449050(PcFlushContext& flush, PcFrameState& state, const PcFrameInputs& inputs,
                         PcFrameServices& services);
// The frame steps: begin (0x448DB0), targets of a pass (0x448ED0), end
// (0x448E40) and the clear (0x40EC70).
void frame_begin_448db0(PcFlushContext& flush, PcFrameState& state, const PcFrameInputs& inputs);
void frame_targets_448ed0(PcFlushContext& flush, PcFrameState& state, std::uint8_t target_flags, std::uint32_t pass);
void frame_end_448e40(PcFlushContext& flush, PcFrameState& state);
void frame_clear_40ec70(PcFlushContext& flush, PcFrameState& state, std::uint32_t with_colour);

// The event slot walkers: displays of the slots first..last whose display
// mask meets `pass_mask` (0x43FB40), and the shadow routines (0x4400C0).
void event_display_43fb40(driving::PcEventControlState& events, std::uint32_t pass_mask, std::int32_t first,
                          std::int32_t last, std::uint8_t* light_record, PcSceneDisplayGlobals& globals,
                          const PcSceneDisplayServices& services);
void event_shadow_display_4400c0(driving::PcEventControlState& events, const PcSceneDisplayGlobals& globals,
                                 const PcSceneDisplayServices& services);

}  // namespace velora::platform
