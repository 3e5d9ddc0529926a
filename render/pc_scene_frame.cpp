// The scene renderer's frame: the frame's inputs and services, and the two
// dispatchers that turn a display or leaf routine of the game, named by its
// x86 address, into native drawing or a hook into another module.
#include "render/pc_scene_renderer.h"

#include "render/render_local.h"
#include "runtime/event_control.h"
#include "runtime/native_runtime_context.h"

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace velora::platform {
namespace {

// Display routines the dispatcher answers itself.
constexpr std::uint32_t kDisplayAlphaFlush_405830 = 0x405830;
// These two are answered by drawing nothing, which keeps them out of the missing-display counts.
constexpr std::uint32_t kDisplayNothing_414a40 = 0x414A40;
constexpr std::uint32_t kDisplayNothing_49a650 = 0x49A650;
constexpr std::uint32_t kDisplayRaceCar_49f3e0 = 0x49F3E0;
constexpr std::uint32_t kDisplayHeadlight_49f400 = 0x49F400;
constexpr std::uint32_t kDisplayEndingCar_49f4c0 = 0x49F4C0;
constexpr std::uint32_t kDisplaySelectCar_49f4d0 = 0x49F4D0;
constexpr std::uint32_t kDisplayCar_49f500 = 0x49F500;
using render_local::kLeafReflection_414340;

// Light record 2 of the environment: 160-byte records, 148 bytes used.
constexpr std::size_t kLightRecord2 = 2 * 160;

// The environment is read once, on the first call. Setting the variable to any value, even an
// empty one, turns the trace on.
bool cube_debug() {
    static const bool on = std::getenv("VLR_CUBE_DEBUG") != nullptr;
    return on;
}

std::uint64_t elapsed_ns(std::chrono::steady_clock::time_point start) {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
}

// Calls perf_sample when the scope ends, also when an error leaves it.
struct PerfSample {
    // May be null; then neither the constructor nor the destructor reads the clock.
    void (*sample)(int, std::uint32_t, std::uint64_t);
    int kind;
    std::uint32_t address;
    std::chrono::steady_clock::time_point start{};
    PerfSample(void (*s)(int, std::uint32_t, std::uint64_t), int k, std::uint32_t a) : sample(s), kind(k), address(a) {
        if (sample != nullptr) start = std::chrono::steady_clock::now();
    }
    ~PerfSample() {
        if (sample != nullptr) sample(kind, address, elapsed_ns(start));
    }
    // A copy would report the same scope a second time from its own destructor.
    PerfSample(const PerfSample&) = delete;
    PerfSample& operator=(const PerfSample&) = delete;
};

// The cast is unchecked, so the user pointer in a service table must be a PcSceneRenderer, as the
// `this` set in render_frame is.
PcSceneRenderer& of(void* user) { return *static_cast<PcSceneRenderer*>(user); }

void leaf_thunk(void* user, std::uint32_t leaf, std::uint32_t argument) { of(user).leaf_dispatch(leaf, argument); }
void display_thunk(void* user, std::uint32_t display, std::uint32_t work, std::uint32_t kind) {
    of(user).display_dispatch(display, work, kind);
}
std::uint32_t kind_query_thunk(void*, std::uint32_t) {
    throw std::runtime_error("43FB40 kind query needs the event work");
}
void flush_alpha_thunk(void* user) { of(user).flush_alpha(); }
void lights_reset_thunk(void* user) { render_lights_reset_410740(*of(user).flush_context); }
// The caller passes a bare pointer, so the view takes its length from here: the record must have
// at least 148 readable bytes. Null is refused before a view is built.
void light_add_thunk(void* user, std::uint8_t* record) {
    if (record == nullptr) throw std::invalid_argument("null byte view");
    render_light_add_4107a0(*of(user).flush_context, driving::Bytes(record, 148));
}

}  // namespace

// Gathers the frame's inputs and service tables on the stack, then hands them to the frame
// routine, which can call back through the thunks into the two dispatchers. The address of
// `events` is kept in event_state after the call, so the object must outlive later uses of that
// pointer.
void PcSceneRenderer::render_frame(driving::PcEventControlState& events, std::uint32_t game_mode) {
    event_state = &events;
    frame_mode = game_mode;
    // Without a source the clear colour of the previous frame stays in force.
    if (clear_colour_source != nullptr) frame_state.clear_colour = *clear_colour_source;

    PcFrameInputs inputs;
    inputs.game_mode = game_mode;
    if (course_pass_state) course_pass_state(inputs.course_pass_work, inputs.course_pass_flags);

    PcFrameServices services;
    services.leaf = {this, &leaf_thunk};
    services.events = &events;
    services.display_globals = &display_globals;
    // Points into the environment block itself, at byte 320, so a change made through it is also
    // seen by the environment tables below.
    services.light_record = environment.bytes.data() + kLightRecord2;
    services.display = {this, &display_thunk, &kind_query_thunk, &flush_alpha_thunk, &lights_reset_thunk,
                        &light_add_thunk};
    services.environment_tables = environment.tables();
    services.flag = 0;
    services.race_end_value = &race_end_value;

    // Asked again each frame and before rendering, so that a pass uses this frame's routine. With
    // no hook set, the passes keep the routines they have.
    if (pass_end_routine) {
        for (std::uint32_t p = 0; p < frame_state.passes.size(); ++p)
            frame_state.passes[p].end_routine = pass_end_routine(p);
    }

    frame_render_449050(*flush_context, frame_state, inputs, services);
    // Not reached when the frame throws, so the counter covers completed frames.
    ++frames_rendered;
}

// The area hook gets the first chance at each routine, even at those the switch would answer. What
// remains goes to the renderer's own cases or, by default, to the module hooks. A routine nobody
// answers is counted under its address and the frame goes on.
void PcSceneRenderer::display_dispatch(std::uint32_t d, std::uint32_t w, std::uint32_t k) {
    if (breadcrumb) breadcrumb("display", d);
    // Declared outside the try block, so its time covers the hooks and also the handling of an
    // error.
    PerfSample timed(perf_sample, 0, d);
    try {
        if (area_display && area_display(d, w, k)) return;
        bool answered = true;
        switch (d) {
        case kDisplayAlphaFlush_405830:
            flush_alpha();
            break;
        case kDisplayNothing_414a40:
        case kDisplayNothing_49a650:
            break;
        case kDisplayRaceCar_49f3e0:
            answered = display_race_car();
            break;
        case kDisplayHeadlight_49f400:
            answered = display_headlight_49f400();
            break;
        case kDisplayEndingCar_49f4c0:
            answered = display_ending_car();
            break;
        case kDisplaySelectCar_49f4d0:
            answered = display_select_car();
            break;
        case kDisplayCar_49f500:
            answered = display_car();
            break;
        default:
            // The hooks are tried from left to right and the first true ends the search, so the
            // order decides who draws if two would answer. An unset hook counts as a refusal.
            answered = (cars_display && cars_display(d, w)) || (robots_display && robots_display(d, w)) ||
                       (effects_display && effects_display(d)) || (race_manager_display && race_manager_display(d)) ||
                       (hud_display && hud_display(d));
            break;
        }
        if (!answered) ++missing_displays[d];
    } catch (const std::exception& e) {
        // The prefix needs 18 characters and a terminator, for example "display 0049f500: ", so 24
        // bytes are enough. The rethrown error is a runtime_error whatever the first type was.
        char prefix[24];
        std::snprintf(prefix, sizeof prefix, "display %08x: ", d);
        throw std::runtime_error(std::string(prefix) + e.what());
    }
}

void PcSceneRenderer::leaf_dispatch(std::uint32_t a, std::uint32_t x) {
    if (breadcrumb) breadcrumb("leaf", a);
    // The select car can arrive as a leaf as well. It is drawn here without reaching the leaf hook
    // or the timer, and a failure is counted with the displays.
    if (a == kDisplaySelectCar_49f4d0) {
        if (!display_select_car()) ++missing_displays[a];
        return;
    }
    // Printed before the leaf runs, so depth and offset show the matrix stack as the leaf finds
    // it.
    if (a == kLeafReflection_414340 && cube_debug())
        std::fprintf(stderr, "[cube] frame %u depth %d offset %td\n", frames_rendered, matrix_stack.depth,
                     static_cast<std::ptrdiff_t>(matrix_stack.offset));
    PerfSample timed(perf_sample, 1, a);
    // An unset hook and a hook that answers false both count as a missing leaf.
    if (!(leaf_call && leaf_call(a, x))) ++missing_leaves[a];
}

// The host's side of the game's present routine: the frame of the current
// game mode over the context's event slots.
void pc_scene_render_frame(PcSceneRenderer& renderer, NativeRuntimeContext& context, std::uint32_t mode) {
    renderer.render_frame(context.events, mode);
}

}  // namespace velora::platform
