/*
 * Draws a car by fetching its work records through the renderer's hooks, getting its model bank
 * and the shared bank installed, having a builder record a list of calls, and playing that list
 * back in order. The builders leave a matrix in every call, so playback only copies it into the
 * current stack slot. The light table is shared state: the car, race and select displays scale one
 * of its colours for the time of the drawing and then put the kept colour back. The matrix stack
 * is shared too, so each world matrix pushed here is popped again before the display ends. The
 * headlight display and the reflection and pixel shader lookups stand apart from that path.
 */
#include "render/pc_vehicle_display.h"

#include "bridge/x87.h"
#include "install/embedded_exe_ranges.h"
#include "render/embedded_shader_data.h"
#include "render/pc_headlights.h"
#include "render/pc_render_globals.h"
#include "render/pc_scene_renderer.h"
#include "runtime/event_control.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace velora::platform {

bool g_pc_skip_unread_shadow_volumes = true;

namespace {

using driving::Bytes;
using driving::X87;

// The model bank of each car model (car work +17).
constexpr std::array<std::uint32_t, kVehicleLayoutCount> kModelBanks = {
    1,   2,   3,   10,  5,   4,   7,   8,   9,   11,  6,   330, 331, 332, 333,
    334, 335, 336, 343, 338, 337, 340, 341, 342, 344, 339, 345, 346, 347, 348,
};

// The light record the displays brighten: record 2 of the light table, its
// first colour at +8.
constexpr std::size_t kLightColour = 320 + 8;
// Byte offsets into the car work: a float brightness, the 64-byte world matrix and the model byte.
constexpr std::size_t kCarBrightness = 88;
constexpr std::size_t kCarWorld = 176;
constexpr std::size_t kCarModel = 17;
// Indices of event slots. The flags of the first become the context's environment byte; the low
// two flag bits of the second switch the headlight display on.
constexpr std::uint32_t kEnvironmentSlot = 386;
constexpr std::uint32_t kCarSelectSlot = 8;
constexpr std::uint32_t kReflectionTextures = 0x5B2FE4;
constexpr std::uint32_t kReflectionCube = 0x8A89F4;
constexpr std::uint32_t kEffectsPixelShader = 0x623830;

// Every list a display plays is built here; it keeps its room between
// frames, so a warm display allocates nothing for its list.
PcVehicleDrawList& scratch_list() {
    // One list per thread, cleared on each call: the reference is good only until the next call on
    // that thread, so a display has to finish playing its list before another one is begun.
    static thread_local PcVehicleDrawList list;
    list.clear();
    return list;
}

// Overwrites the current slot instead of pushing, so what the slot held is gone afterwards. Calls
// of one list can follow each other without any pop.
void put_matrix(PcVehicleDisplayContext& c, const PcVehicleDrawCall& call) {
    driving::PcMatrixStack* stack = c.render.matrix_stack;
    // The depth is the index of the current slot and must lie in 0 to limit - 1; the test comes
    // before anything is written.
    if (stack == nullptr || stack->depth < 0 || stack->depth >= stack->limit)
        throw std::runtime_error("vehicle draw matrix stack");
    const Bytes current = stack->current();
    for (std::size_t i = 0; i < 16; ++i) current.putf(4 * i, call.matrix[i]);
}

std::array<float, 4> read_colour(Bytes environment) {
    return {environment.f32(kLightColour), environment.f32(kLightColour + 4), environment.f32(kLightColour + 8),
            environment.f32(kLightColour + 12)};
}
void write_colour(Bytes environment, const std::array<float, 4>& colour) {
    for (std::size_t i = 0; i < 4; ++i) environment.putf(kLightColour + 4 * i, colour[i]);
}

// Red, green and blue of the light's first colour times the car's
// brightness, then the environment applied with it.
struct Brightened {
    // The kept colour lives with the caller: on the stack for the car and select displays, in the
    // renderer's race display state for the race car.
    PcVehicleDisplayContext& c;
    std::array<float, 4>& kept;

    // The fourth component stays as it is. With brightness 0.5 a colour of (0.8, 0.6, 0.4, 1.0)
    // becomes (0.4, 0.3, 0.2, 1.0).
    Brightened(PcVehicleDisplayContext& context, std::array<float, 4>& save, Bytes car) : c(context), kept(save) {
        kept = read_colour(c.environment.lights);
        const float brightness = car.f32(kCarBrightness);
        std::array<float, 4> lit = kept;
        for (std::size_t i = 0; i < 3; ++i) lit[i] = (X87(lit[i]) * X87(brightness)).stored();
        write_colour(c.environment.lights, lit);
        render_environment_40d840(c.flush, 2, c.environment_byte, c.environment);
    }
    // There is no destructor that does this, so the user of the object has to call it. Writing the
    // table back is not enough: the environment must be applied again or later drawing keeps the
    // brightened light.
    void restore() {
        write_colour(c.environment.lights, kept);
        render_environment_40d840(c.flush, 2, c.environment_byte, c.environment);
    }
};

struct CarViews {
    Bytes car;
    Bytes camera;
    Bytes physical;
    std::uint32_t model = 0;
};

// The common start of the four car displays: the views, the model, the
// two banks. False when any is missing.
bool start_display(PcSceneRenderer& r, CarViews& v) {
    // The car view has to be filled first, as the model byte below is read from it. An empty hook
    // and one that answers false end the display in the same way.
    if (!r.car_camera_views || !r.car_camera_views(v.car, v.camera)) return false;
    if (!r.physical_work_view || !r.physical_work_view(v.physical)) return false;
    v.model = v.car.sub(kCarModel, 1).data[0];
    // Keeps the index inside kModelBanks: 29 is the last model accepted, 30 is refused.
    if (v.model >= kVehicleLayoutCount) return false;
    // Model 3, for example, needs bank 10 and then bank 187. Banks already installed are passed
    // over, so a warm display reads no file.
    for (const std::uint32_t bank : {kModelBanks[v.model], kSharedCarBank}) {
        if (r.banks.installed.count(bank) != 0) continue;
        std::vector<std::uint8_t> file;
        std::string error;
        // The steps run left to right and stop at the first that fails. Without a reader, or when
        // it answers false, the error text stays empty and only the bank number is reported.
        const bool loaded = r.asset_reader && r.asset_reader(bank, file) && r.load_bank(bank, std::move(file), error);
        if (!loaded) {
            ++r.banks.loader_failures;
            r.banks.last_loader_error = "bank " + std::to_string(bank) + ": " + error;
            return false;
        }
    }
    return true;
}

// The context refers to the renderer's own objects, so it must not outlive the renderer, and both
// the flush and the render context must exist by now. The two function objects start empty.
PcVehicleDisplayContext context_of(PcSceneRenderer& r, const CarViews& v) {
    const std::uint8_t environment_byte =
        r.event_state != nullptr ? r.event_state->slots[kEnvironmentSlot].flags : std::uint8_t{0};
    return PcVehicleDisplayContext{*r.flush_context,
                                   *r.render_context,
                                   r.environment.tables(),
                                   environment_byte,
                                   r.frame_state.current_pass,
                                   r.matrix_stack,
                                   v.physical,
                                   {},
                                   {}};
}

// The shadow calls of race, ending and select lists go to the renderer's
// shadow code; what it does not draw is counted as a missing leaf. The
// function objects hold one pointer each to this record (kept by the
// display), so making them allocates nothing.
struct ShadowTarget {
    PcSceneRenderer* renderer;
    Bytes car;
};

// Both lambdas refer to the target instead of copying it, so it has to live as long as the context
// may call them; the displays declare it beside the context.
void attach_shadows(PcVehicleDisplayContext& c, const ShadowTarget& target) {
    c.shadow_leaf = [&target](const PcVehicleDrawCall& call) { return target.renderer->shadow_leaf(call, target.car); };
    c.report = [&target](std::uint32_t routine) { ++target.renderer->missing_leaves[routine]; };
}

}  // namespace

// Plays the calls strictly in list order, since pass records and flushes decide how the objects
// around them are drawn.
void vehicle_draw_calls_execute(PcVehicleDisplayContext& c, const PcVehicleDrawList& list) {
    if (list.empty()) return;
    // The whole list is searched beforehand because a volume is recorded ahead of the darkening
    // call that uses it.
    const bool darkens = std::any_of(list.begin(), list.end(),
                                     [](const PcVehicleDrawCall& call) { return call.routine == kDrawShadowDarken; });
    for (const PcVehicleDrawCall& call : list) {
        const auto& a = call.args;
        switch (call.routine) {
            case kDrawPassRecord:
                render_pass_record_4044f0(*c.flush.globals, a[0], a[1], a[2], a[3], a[4]);
                break;
            case kDrawPassDefaults:
                // The mode comes from the context; the builders record this call without
                // arguments.
                render_pass_defaults_404540(*c.flush.globals, c.pass_mode);
                break;
            case kDrawImmediateOff:
                c.render.immediate = 0;
                break;
            case kDrawQueueFlush:
                render_queue_flush_4052c0(c.flush, c.render);
                break;
            case kDrawQueueInOrder: {
                PcRenderQueue& queue = *c.render.opaque;
                static thread_local std::vector<std::uint32_t> order;
                // The order is simply 0, 1, 2 and so on up to the queue's count, which draws the
                // entries as they were queued. The vector keeps its room for the next call.
                order.resize(queue.count);
                for (std::uint32_t i = 0; i < queue.count; ++i) order[i] = i;
                render_queue_flush_405890(c.flush, queue, order);
                break;
            }
            case kDrawObject:
                put_matrix(c, call);
                // The third recorded argument, which the builders set to 0, is passed as an empty
                // view.
                render_object_405360(c.render, a[0], static_cast<std::int32_t>(a[1]), Bytes(), a[3],
                                     static_cast<std::int32_t>(a[4]), static_cast<std::int32_t>(a[5]));
                break;
            case kDrawObjectOverride:
                put_matrix(c, call);
                render_object_override_4056d0(c.render, a[0], a[1], a[2], static_cast<std::int32_t>(a[3]));
                break;
            case kDrawShadowVolume:
            case kDrawShadowDarken:
                // Select lists are the usual case: they hold volumes but no darkening call. A
                // skipped volume is not reported as missing.
                if (call.routine == kDrawShadowVolume && !darkens && g_pc_skip_unread_shadow_volumes) break;
                // A shadow call that was not skipped is drawn, or else reported, or else ends in
                // an exception when no report is set. The car display sets neither function, which
                // works because its builder records no shadow calls.
                if (c.shadow_leaf) {
                    put_matrix(c, call);
                    if (c.shadow_leaf(call)) break;
                }
                if (!c.report) throw std::runtime_error("shadow volume leaf without a report");
                c.report(call.routine);
                break;
            default:
                throw std::runtime_error("46AE70 draw list leaf not handled");
        }
    }
}

// The world matrix stays pushed until the list has been played, so put_matrix writes into that
// slot and the pop discards it. The last builder argument, -1, lets the car's own flag choose the
// override drawing.
void vehicle_display_46c140(PcVehicleDisplayContext& c, Bytes car) {
    std::array<float, 4> kept{};
    Brightened light(c, kept, car);
    driving::pc_matrix_push_load(c.stack, car.sub(kCarWorld, 64));
    PcVehicleDrawList& list = scratch_list();
    vehicle_model_draw_46ae70({car, car.sub(kCarModel, 1).data[0], 0, c.physical, -1}, c.stack, list);
    vehicle_draw_calls_execute(c, list);
    driving::pc_matrix_pop(c.stack);
    light.restore();
}

void vehicle_race_display_46bd30(PcVehicleDisplayContext& c, PcRaceCarDisplayState& state,
                                 const PcRaceCarDisplayInputs&, Bytes car, std::function<void(std::uint32_t)> report) {
    Brightened light(c, state.kept_colour, car);
    driving::pc_matrix_push_load(c.stack, car.sub(kCarWorld, 64));
    PcVehicleDrawList& list = scratch_list();
    vehicle_race_model_draw_469600({car, car.sub(kCarModel, 1).data[0], 0, c.physical}, c.stack, list);
    // The report is in the context only while the list plays; the shadow function stays attached
    // throughout.
    c.report = std::move(report);
    vehicle_draw_calls_execute(c, list);
    c.report = nullptr;
    driving::pc_matrix_pop(c.stack);
    light.restore();
}

bool PcSceneRenderer::display_car() {
    CarViews v;
    if (!start_display(*this, v)) return false;
    PcVehicleDisplayContext c = context_of(*this, v);
    vehicle_display_46c140(c, v.car);
    ++car_displays;
    return true;
}

bool PcSceneRenderer::display_race_car() {
    CarViews v;
    if (!start_display(*this, v)) return false;
    PcVehicleDisplayContext c = context_of(*this, v);
    const ShadowTarget target{this, v.car};
    attach_shadows(c, target);
    std::function<void(std::uint32_t)> report = std::move(c.report);
    c.report = nullptr;
    vehicle_race_display_46bd30(c, race_car_display_state, PcRaceCarDisplayInputs{}, v.car, std::move(report));
    ++race_car_displays;
    return true;
}

// Leaves the light alone, unlike the other three car displays. The list can be played after the
// pop because its calls carry their own matrices.
bool PcSceneRenderer::display_ending_car() {
    CarViews v;
    if (!start_display(*this, v)) return false;
    PcVehicleDisplayContext c = context_of(*this, v);
    const ShadowTarget target{this, v.car};
    attach_shadows(c, target);
    driving::pc_matrix_push_load(matrix_stack, v.car.sub(kCarWorld, 64));
    PcVehicleDrawList& list = scratch_list();
    try {
        vehicle_ending_model_draw_469ff0(v.car, static_cast<std::int32_t>(v.model), matrix_stack, list);
    } catch (...) {
        // A failing builder must not leave the world matrix on the stack; the error itself travels
        // on to the caller.
        driving::pc_matrix_pop(matrix_stack);
        throw;
    }
    driving::pc_matrix_pop(matrix_stack);
    vehicle_draw_calls_execute(c, list);
    ++ending_displays;
    return true;
}

bool PcSceneRenderer::display_select_car() {
    CarViews v;
    if (!start_display(*this, v)) return false;
    PcVehicleDisplayContext c = context_of(*this, v);
    const ShadowTarget target{this, v.car};
    attach_shadows(c, target);
    // Read outside the try block so that the restoring lines at the end have the colour on both
    // paths.
    std::array<float, 4> kept = read_colour(c.environment.lights);
    // The depth before the push. The loop below returns to it after success as well as after a
    // failure part way through the builder.
    const std::int32_t depth = matrix_stack.depth;
    bool answered = true;
    try {
        Brightened light(c, kept, v.car);
        driving::pc_matrix_push_load(matrix_stack, v.car.sub(kCarWorld, 64));
        PcVehicleDrawList& list = scratch_list();
        vehicle_select_model_draw_46a560({v.car, v.model, 0, v.physical, -1}, matrix_stack, list);
        vehicle_draw_calls_execute(c, list);
    } catch (const std::exception& e) {
        // A failure here becomes a false answer with its text kept, where the race and ending
        // displays let the exception through.
        banks.last_loader_error = std::string("46A560: ") + e.what();
        answered = false;
    }
    // The builder leaves its pushes behind when it fails.
    while (matrix_stack.depth > depth) driving::pc_matrix_pop(matrix_stack);
    write_colour(c.environment.lights, kept);
    render_environment_40d840(c.flush, 2, c.environment_byte, c.environment);
    if (answered) ++select_displays;
    return answered;
}

// Answers true with nothing drawn when there is no event state or the slot's two low bits are
// clear: the display is then handled, not missing. False is left for a car view that cannot be
// had.
bool PcSceneRenderer::display_headlight_49f400() {
    if (event_state == nullptr || (event_state->slots[kCarSelectSlot].flags & 3) == 0) return true;
    Bytes car, camera;
    if (!car_camera_views || !car_camera_views(car, camera)) return false;
    // Built on first use and kept in the renderer for later frames.
    if (headlight_vertices.empty()) headlight_vertices = pc_headlight_vertices_4171f0();
    const std::uint32_t texture = headlight_input ? headlight_input() : 0;
    if (pc_headlight_display_4695c0(car, *flush_context, device, matrix_stack, headlight_vertices, texture) != 0)
        ++headlight_draws;
    return true;
}

std::uint32_t PcSceneRenderer::environment_map_46bbc0(Bytes car) {
    const std::uint32_t model = car.sub(kCarModel, 1).data[0];
    // Entries are eight bytes apart, so model 3 is looked up at 0x5B2FE4 + 24 = 0x5B2FFC.
    const std::uint32_t address = kReflectionTextures + 8 * model;
    for (const EmbeddedExeRange& range : EmbeddedExeRanges) {
        // The whole word has to lie inside the range. The length is tested against 4 before 4 is
        // taken off, so the unsigned subtraction cannot wrap; a range of 16 bytes accepts offsets
        // 0 to 12.
        if (range.bytes == nullptr || address < range.address || range.length < 4 ||
            address - range.address > range.length - 4)
            continue;
        const std::uint32_t resource = Bytes::load32(range.bytes + (address - range.address));
        return texture_swap_406630(resource, globals.w(kReflectionCube));
    }
    ++reflection_texture_misses;
    return 0;
}

std::uint32_t PcSceneRenderer::pixel_shader_95af9c() {
    // The flag decides, not the handle, so a creation that answered 0 is not tried again on every
    // call.
    if (pixel_shader_95af9c_made == 0) {
        const std::vector<std::uint32_t> tokens = pc_shader_tokens(kEffectsPixelShader);
        pixel_shader_95af9c_handle = device.create_pixel_shader(tokens.data());
        pixel_shader_95af9c_made = 1;
    }
    return pixel_shader_95af9c_handle;
}

}  // namespace velora::platform
