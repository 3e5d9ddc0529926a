// The scene renderer: the one object that draws the game's 3D scene
// through the emulated Direct3D 9 device and owns everything the renderer
// keeps between frames. Services of other modules reach it through
// function-object hooks the host fills after construction; an empty hook
// counts as not answered.
#pragma once

#include "bridge/bytes.h"
#include "bridge/pc_matrix_stack.h"
#include "d3d9/pc_d3d9_device.h"
#include "render/embedded_shader_data.h"
#include "render/pc_flush.h"
#include "render/pc_frame_render.h"
#include "render/pc_model_bank.h"
#include "render/pc_render_globals.h"
#include "render/pc_render_queue.h"
#include "render/pc_scene_course_state.h"
#include "render/pc_scene_environment.h"
#include "render/pc_vehicle_display.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velora::driving {
struct PcEventControlState;
struct PcRaceCameraInputs;
}  // namespace velora::driving

namespace velora::platform {

struct NativeRuntimeContext;
struct PcShadowServices;
struct PcVehicleDrawCall;

class PcSceneRenderer {
public:
    // The shadow code's guest heap and the banks it maps.
    struct ShadowHeap {
        std::map<std::uint32_t, std::vector<std::uint8_t>> blocks;
        std::uint32_t next_block = 0x7A000000;
        std::map<std::uint32_t, std::uint32_t> bank_bases;
        std::uint32_t next_bank_base = 0x60000000;
    };
    using Bank = PcModelBanks::Bank;
    using PendingBank = PcModelBanks::PendingBank;

    explicit PcSceneRenderer(PcD3D9Device& device);
    PcSceneRenderer(const PcSceneRenderer&) = delete;
    PcSceneRenderer& operator=(const PcSceneRenderer&) = delete;
    ~PcSceneRenderer();

    // Sorts the alpha queue by depth and draws it, then empties it.
    void flush_alpha();

    // Draws one game frame (the game's present routine reached 0x449050):
    // gathers the frame's inputs and services and runs the nine passes.
    // An error of a display routine leaves here prefixed "display %08x: ".
    void render_frame(driving::PcEventControlState& events, std::uint32_t game_mode);
    // The frame's two dispatchers: a display routine (x86 address, slot
    // work, slot kind) and a leaf routine (x86 address, argument) to native
    // drawing; what nothing answers is counted in `missing_displays` /
    // `missing_leaves`.
    void display_dispatch(std::uint32_t display, std::uint32_t work, std::uint32_t kind);
    void leaf_dispatch(std::uint32_t leaf, std::uint32_t argument);

    // The car displays 0x49F500, 0x49F3E0, 0x49F4C0, 0x49F4D0 and the
    // headlight display 0x49F400: true when answered.
    bool display_car();
    bool display_race_car();
    bool display_ending_car();
    bool display_select_car();
    bool display_headlight_49f400();
    // The answer to game routine 0x46BBC0: the car's reflection texture
    // swapped for the reflection cube.
    std::uint32_t environment_map_46bbc0(driving::Bytes car);
    // The pixel shader the race effects keep at guest 0x95AF9C.
    std::uint32_t pixel_shader_95af9c();
    // The car model's stencil shadow models: 0x46BA20 allocates, 0x46BB20
    // frees; true when done.
    bool shadow_alloc(driving::Bytes model);
    bool shadow_free(driving::Bytes model);
    // One shadow call of a car draw list (0x422550 casts the volume,
    // 0x422740 darkens) for the car model `model`; true when it drew.
    bool shadow_leaf(const PcVehicleDrawCall& call, driving::Bytes model);
    // Runs `operation` over the guest memory of the shadow code (the model
    // at 0x7F000000, the light table, the shadow heap, the banks mapped for
    // shadows) with the renderer's services; an error is counted as a
    // shadow fault, its text kept, and the answer is false.
    bool with_shadow(driving::Bytes model, const std::function<void(PcShadowServices&)>& operation);

    std::unique_ptr<Bank> open_bank(std::vector<std::uint8_t>&& file, std::string& error) {
        return banks.open_bank(std::move(file), error);
    }
    bool queue_bank(std::uint32_t number, std::vector<std::uint8_t>&& file, std::string& error) {
        return banks.queue_bank(number, std::move(file), error);
    }
    bool bank_queued(std::uint32_t number) const { return banks.bank_queued(number); }
    void step_banks(double budget_ms) { banks.step_banks(budget_ms); }
    bool load_bank(std::uint32_t number, std::vector<std::uint8_t>&& file, std::string& error) {
        return banks.load_bank(number, std::move(file), error);
    }
    void install_bank(std::uint32_t number, std::unique_ptr<Bank> bank) { banks.install_bank(number, std::move(bank)); }
    std::uint32_t texture_swap_406630(std::uint32_t resource, std::uint32_t texture) {
        return banks.texture_swap_406630(resource, texture);
    }
    std::uint32_t object_shaders_4103f0(std::uint32_t resource, std::uint32_t kind) {
        return banks.object_shaders_4103f0(resource, kind);
    }
    std::uint32_t object_group_type_4066d0(std::uint32_t resource, std::uint32_t value) {
        return banks.object_group_type_4066d0(resource, value);
    }
    std::uint32_t object_mesh_flags_406730(std::uint32_t resource, std::uint32_t and_mask, std::uint32_t or_bits) {
        return banks.object_mesh_flags_406730(resource, and_mask, or_bits);
    }

    std::map<std::uint32_t, std::uint32_t> missing_displays;
    std::map<std::uint32_t, std::uint32_t> missing_leaves;
    std::uint32_t frames_rendered = 0;
    std::uint32_t environment_inits = 0;
    std::uint32_t environment_controls = 0;
    std::uint32_t alpha_flushes = 0;
    std::uint32_t init_result = 0;
    std::uint32_t environment_faults = 0;
    std::string last_fault;
    std::function<bool(driving::Bytes& car, driving::Bytes& camera)> car_camera_views;
    std::function<std::uint16_t()> timer_49b2d0;
    std::function<bool(driving::PcRaceCameraInputs&)> race_camera_inputs;
    std::function<bool(driving::Bytes&)> physical_work_view;
    std::function<bool(std::uint32_t display, std::uint32_t work)> robots_display;
    std::function<bool(std::uint32_t display, std::uint32_t work)> cars_display;
    std::function<bool(std::uint32_t display)> race_manager_display;
    std::uint32_t camera_context_word = 0;
    std::uint8_t camera_flag = 0;
    std::uint8_t scene = 0;
    std::uint32_t camera_override = 0;
    std::uint8_t* autoscene_work = nullptr;
    std::uint32_t camera_inits = 0;
    std::uint32_t camera_controls = 0;
    std::uint32_t camera_faults = 0;
    std::array<std::uint32_t, 2> car_display_words{};
    std::function<bool(std::uint32_t asset, std::vector<std::uint8_t>&)> asset_reader;
    PcShaderGlobals shader_globals;
    std::uint32_t* clear_colour_source = nullptr;
    std::function<bool(std::uint32_t display)> effects_display;
    std::function<void(const char* what, std::uint32_t address)> breadcrumb;
    std::function<bool(std::uint32_t display, std::uint32_t work, std::uint32_t argument)> area_display;
    std::function<bool(std::uint32_t display)> hud_display;
    std::function<bool(std::uint32_t leaf, std::uint32_t argument)> leaf_call;
    // The installation's inflated bytes of a model bank, when the host has
    // them; the race area asks it before the image's bank path table.
    std::function<bool(std::uint32_t bank, std::vector<std::uint8_t>& bytes, std::string& error)> bank_bytes;
    void (*perf_sample)(int kind, std::uint32_t address, std::uint64_t nanoseconds) = nullptr;
    std::uint32_t shadow_models = 0;
    std::uint32_t shadow_volumes = 0;
    std::uint32_t shadow_faults = 0;
    std::uint8_t car_shadows = 0;
    std::string last_shadow_fault;
    std::uint32_t* environment_tokens = nullptr;
    std::vector<std::uint8_t>* environment_list_source = nullptr;
    // The installed and pending banks with the deferred texture swaps, the
    // swap and loader counters and the resources index.
    PcShaderCache shader_cache;
    PcModelBanks banks;
    driving::PcEventControlState* event_state = nullptr;
    std::uint32_t frame_mode = 0;
    std::array<float, 2> camera_screen{640.0f, 480.0f};
    std::array<std::vector<std::uint8_t>, 3> camera_tables;
    std::vector<std::uint8_t> headlight_vertices;
    std::uint32_t headlight_draws = 0;
    std::function<std::uint32_t()> headlight_input;
    std::function<std::uint32_t(std::uint32_t pass)> pass_end_routine;
    std::function<std::uint32_t()> race_end_value;
    std::function<void(std::uint32_t& work, std::uint32_t& flags)> course_pass_state;
    // The two words the course passes write (the game's renderer +13,452
    // and +13,456): 1 while the road sprite, resp. the projected shadow,
    // texture is set up, -1 once it is undone.
    std::array<std::int32_t, 2> course_pass_words{};
    // The course passes' matrix save stack, sun lights and transition.
    PcMatrixSaveStack matrix_save;
    PcSceneSunLights sun_lights;
    PcSceneTransition transition;
    std::array<std::uint32_t, 2> car_display_state{};
    ShadowHeap shadow_heap;
    std::uint32_t shadow_vertex_shader = 0;
    std::uint8_t shadow_shader_created = 0;
    // The pixel shader of game global 0x95AF9C, made once.
    std::uint32_t pixel_shader_95af9c_handle = 0;
    std::uint8_t pixel_shader_95af9c_made = 0;
    // The car displays' counters and the race car display's save area.
    std::uint32_t car_displays = 0;
    std::uint32_t race_car_displays = 0;
    std::uint32_t ending_displays = 0;
    std::uint32_t select_displays = 0;
    std::uint32_t reflection_texture_misses = 0;
    PcRaceCarDisplayState race_car_display_state;
    std::uint16_t course_environment_word = 0;
    float environment_result = 0.0f;
    std::array<std::uint8_t, 588> course_environment{};
    PcD3D9Device& device;
    PcRenderGlobals globals;
    std::unique_ptr<PcFlushContext> flush_context;
    std::vector<std::uint8_t> matrix_arena;
    driving::PcMatrixStack matrix_stack;
    PcRenderQueue opaque_queue;
    PcRenderQueue alpha_queue;
    PcRenderView render_view;
    std::unique_ptr<PcRenderContext> render_context;
    PcSceneEnvironment environment;
    PcFrameState frame_state;
    PcSceneDisplayGlobals display_globals;
};

// Half the scene view's width, read by the game's 2D placement.
extern float g_pc_view_half_width;
// Car shadow volumes on a new renderer (the host also honours
// VLR_SHADOW_OFF).
extern bool g_pc_car_shadows;

// True when the renderer ran an event routine (camera, scene, environment,
// display routines).
bool pc_scene_invoke(PcSceneRenderer& renderer, std::uint32_t routine, std::uint32_t argument, std::uint32_t work,
                     std::uint32_t mode, std::uint32_t variant);
float pc_scene_view_width(const PcSceneRenderer& renderer);
void pc_scene_set_view(PcSceneRenderer& renderer, float width, float height);
// Renders one game frame on the renderer's device.
void pc_scene_render_frame(PcSceneRenderer& renderer, NativeRuntimeContext& context, std::uint32_t mode);

}  // namespace velora::platform
