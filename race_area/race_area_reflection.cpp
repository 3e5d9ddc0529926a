// The car reflection's race entries: the renderer owns the cube passes, the
// race area fills what lies in the cube (its environment model and its sky)
// through its own map and call service. Race-area faults become abort
// records and statistics; only the renderer's own errors leave the leaf.
#include <array>
#include <chrono>
#include <exception>
#include <string>
#include <vector>

#include "race/race_area_manager.h"
#include "race_area/race_area_service.h"
#include "race_area/race_area_stage.h"
#include "render/pc_car_reflection.h"
#include "render/pc_scene_pass_entries.h"
#include "render/pc_scene_renderer.h"
#include "runtime/dev_hooks.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {

namespace {

using race_area::Service;
using u32 = std::uint32_t;

// Bit 0 of this word is the sole guard on the one-time set-up. The init entry and the leaf both
// test it, so the leaf counts an initialisation only when it finds the bit clear.
bool initialised(PcSceneRenderer& renderer) { return (renderer.globals.w(car_cube::kFlags) & 1) != 0; }

// The text itself is the key in the abort map, so identical faults add up in one entry, while the
// statistics keep just the latest text.
void failed(NativeRaceAreaRuntime& runtime, const std::string& text) {
    ++runtime.aborts[text];
    runtime.reflection_stats.error = text;
    ++runtime.reflection_stats.cube_aborts;
}

// The race pointer is not set here. cube_scene fills it once its PcRaceContext exists, and the
// object override runs without one. The result holds bare pointers, so it must not outlive the
// three arguments.
Service service_of(NativeRuntimeContext& context, NativeRaceAreaRuntime& runtime, PcSceneRenderer& renderer) {
    Service service;
    service.context = &context;
    service.runtime = &runtime;
    service.renderer = &renderer;
    return service;
}

// Fills one cube scene, the sky for `which` 1 and the environment model for 0. The race routine
// only records into the draw list; the list is executed afterwards, so a routine that faults
// halfway draws nothing from it.
void cube_scene(NativeRuntimeContext& context, PcSceneRenderer& renderer, u32 which, bool first) {
    NativeRaceAreaRuntime& runtime = native_race_area(context);
    PcCarReflectionStats& stats = runtime.reflection_stats;
    if (which == 1 && !runtime.sky_ready) {  // 1
        ++runtime.aborts["451C20 without a completed 451A30"];
        ++stats.cube_aborts;
        return;
    }
    if (which == 0 && !runtime.area_ready) {
        // Before the first destroy, an area that is not ready counts as a skipped cube and not as
        // an abort. The threshold is set here because the model routine does not run on this path.
        if (runtime.destroy_count == 0) {
            renderer.render_context->detail_threshold = 7;
            ++stats.skipped_model_cubes;
            return;
        }
        ++runtime.aborts["44CD30 without a completed 44CB00"];
        ++stats.cube_aborts;
        return;
    }
    // The first scene of a frame call builds the memory map with its colours and start lanes.
    // Later scenes reuse that map and fetch only the view matrix again, so one changed between two
    // scenes is still picked up.
    if (first) {  // 2
        race_area::hook_colours(context, renderer);
        race_area::sync_start_lanes(context, runtime);
        race_area::rebuild(context, runtime, &renderer);
    } else {
        runtime.view_matrix = renderer.globals.matrix(0x95DBA0);
    }
    // Entries left from an earlier scene would otherwise be executed a second time.
    runtime.draw_list.clear();  // 3
    Service service = service_of(context, runtime, renderer);
    PcRaceContext race{runtime.memory, renderer.matrix_stack, [&service](const PcRaceCall& c) { return service(c); },
                       &runtime.draw_list};
    // Service and context refer to each other: the context's call lambda captures the service, and
    // the service points back to the context. Both have to stay alive until the list has been
    // executed.
    service.race = &race;
    // The race routine works on the renderer's own stack. A throw can skip its pops, so depth and
    // offset are kept here and put back in the handler.
    const int depth = renderer.matrix_stack.depth;
    const std::int64_t offset = renderer.matrix_stack.offset;
    try {  // 4
        if (which == 1) {
            race_env_sky_451c20(race, context.events.slots[391].argument);
            ++stats.sky_scenes;
        } else {
            race_env_model_44cd30(race);
            ++stats.model_scenes;
        }
    } catch (const std::exception& e) {
        failed(runtime, (which == 1 ? "451C20: " : "44CD30: ") + std::string(e.what()));
        renderer.matrix_stack.depth = depth;
        renderer.matrix_stack.offset = offset;
        runtime.draw_list.clear();
        return;
    }
    // The scene is already counted at this point, so a fault while drawing adds an abort beside
    // that count.
    try {  // 5
        race_area::execute(runtime, service, renderer, runtime.draw_list);
    } catch (const std::exception& e) {
        failed(runtime, "cube draw list: " + std::string(e.what()));
    }
}

// The steady clock read once, at the leaf's first call.
std::chrono::steady_clock::time_point leaf_start() {
    static const auto start = std::chrono::steady_clock::now();
    return start;
}

// With the fixed clock each call is one millisecond after the last (1, 2, 3 and so on), whatever
// the real time, so repeated runs see the same values.
float elapsed_ms() {
    if (dev_hooks().fixed_clock) {
        static float counter = 0.0f;
        counter += 1.0f;
        return counter;
    }
    return std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - leaf_start()).count();
}

// What the five callbacks of one frame call share: one pointer each.
struct Frame {
    NativeRuntimeContext& context;
    PcSceneRenderer& renderer;
    // Stays true until the first model or sky callback returns; cube_scene reads it to decide
    // between a full map build and a view matrix refresh.
    bool first = true;
};

}  // namespace

// The set-up gets a temporary stack of its own, 128 bytes for two matrices of 64 bytes each, so
// the renderer's stack is not involved.
void native_car_reflection_init(PcSceneRenderer& renderer) {
    if (initialised(renderer)) return;
    std::array<std::uint8_t, 128> slots{};
    driving::PcMatrixStack stack{slots.data(), slots.size(), 0, 0, 2};
    car_reflection_init_413b30(*renderer.flush_context, stack);
}

bool native_car_reflection_leaf(NativeRuntimeContext& context, PcSceneRenderer& renderer) {
    // Fixes time zero at the first leaf call; without it the first elapsed-time query would set
    // the origin.
    leaf_start();
    NativeRaceAreaRuntime& runtime = native_race_area(context);
    if (!initialised(renderer)) {  // 1
        native_car_reflection_init(renderer);
        ++runtime.reflection_stats.initialisations;
    }
    PcCarReflectionInputs in;  // 2
    in.mode = context.race_area_inputs.reflection_switch;
    in.skip = runtime.area.globals[0x7D33D0 - PcRaceAreaState::kGlobalsBase];
    in.car = driving::Bytes(context.frontend.g_7804b0.data(), context.frontend.g_7804b0.size());
    in.camera = driving::Bytes(context.frontend.g_79fe10.data(), context.frontend.g_79fe10.size());
    in.light = renderer.environment.light(0);
    // The sun bytes are passed on only while the slot of event 387 holds a work; otherwise the
    // input keeps its default.
    if (context.events.slots[387].argument != 0)
        in.sun = driving::Bytes(context.effects_globals.g_780280.data(), context.effects_globals.g_780280.size());
    in.pass_mode = renderer.frame_state.current_pass;
    Frame frame{context, renderer};
    // The callbacks capture a pointer to this local, so they are valid only until the leaf
    // returns.
    Frame* f = &frame;
    PcCarReflectionServices services;
    services.environment_model_44cd30 = [f] {
        cube_scene(f->context, f->renderer, 0, f->first);
        f->first = false;
    };
    services.sky_451c20 = [f] {
        cube_scene(f->context, f->renderer, 1, f->first);
        f->first = false;
    };
    // Draws one object at once through its own one-entry list, leaving the scene's draw list
    // alone. A fault is kept in the statistics and does not enter the abort map.
    services.object_override_4056d0 = [f](u32 a0, u32 a1, u32 a2, std::int32_t a3) {
        NativeRaceAreaRuntime& r = native_race_area(f->context);
        try {
            // One record, kept between calls: a cube face draws many objects.
            static thread_local std::vector<PcVehicleDrawCall> list(1);
            PcVehicleDrawCall& call = list[0];
            // The record is reused, so it is reset first to keep fields of the previous object out
            // of this one.
            call = PcVehicleDrawCall{};
            call.routine = kDrawObjectOverride;
            call.count = 4;
            call.args = {a0, a1, a2, static_cast<u32>(a3), 0, 0};
            const driving::Bytes current = f->renderer.matrix_stack.current();
            for (std::size_t i = 0; i < 16; ++i) call.matrix[i] = current.f32(4 * i);
            Service service = service_of(f->context, r, f->renderer);
            race_area::execute(r, service, f->renderer, list);
        } catch (const std::exception& e) {
            r.reflection_stats.error = "4056D0: " + std::string(e.what());
            ++r.reflection_stats.cube_aborts;
        }
    };
    services.flush_alpha_405830 = [f] { f->renderer.flush_alpha(); };
    services.elapsed_449df0 = [] { return elapsed_ms(); };
    car_reflection_frame_414340(*renderer.flush_context, renderer.matrix_stack, renderer.render_view, in, services,
                                runtime.reflection_stats);  // 3
    return true;
}

}  // namespace velora::platform
