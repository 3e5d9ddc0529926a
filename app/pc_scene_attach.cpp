// The scene renderer on the host's device, wired to the native game: the
// renderer's hooks answer from the runtime context and the native modules,
// the context's hooks answer from the renderer and the host's audio.
#include "app/pc_scene_attach.h"

#include "app/audio_thread.h"
#include "app/autoplay.h"
#include "app/game_host.h"
#include "app/host_records.h"
#include "app/presenter.h"
#include "app/profile.h"
#include "d3d9/pc_d3d9_com.h"
#include "install/retail_asset_store.h"
#include "race/race_hud_sprites.h"
#include "race/race_ghosts.h"
#include "race/sprite_2d_entries.h"
#include "race/sprite_2d_runtime.h"
#include "render/pc_scene_display_entries.h"
#include "render/pc_scene_pass_entries.h"
#include "render/pc_scene_renderer.h"
#include "runtime/native_runtime_context.h"
#include "translated/bulk/bulk_set.h"
#include "vehicle/camera.h"
#include "vehicle/course_surface.h"
#include "vehicle/pc_scene_router.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace velora::runtime {
namespace {

using driving::Bytes;

constexpr std::uint32_t kLeafRaceEndLayer_4bfa20 = 0x4BFA20;
constexpr std::uint32_t kLeafRaceEndLayer_49a650 = 0x49A650;
constexpr std::uint32_t kLeafSpriteFlush_42d710 = 0x42D710;
constexpr std::uint32_t kLeafReflection_414340 = 0x414340;
constexpr std::uint32_t kLeafPendingLayer_4c50a0 = 0x4C50A0;

constexpr std::uint32_t kHeadlightBank = 3;
constexpr std::size_t kHeadlightTexture = 9;  // the u32 at byte 36 of the bank's texture handles
constexpr std::uint32_t kBankLoaded = 2;

constexpr std::uint32_t kBankAssetKind = 8, kStageBankAssetKind = 9, kSkyBankAssetKind = 10;
constexpr std::uint32_t kSharedAssetKind = 2;
constexpr std::uint32_t kLoaderAssetKind = 11;

void destroy_renderer(platform::PcSceneRenderer* renderer) { delete renderer; }
// Translated code stops reaching a bridge before it goes.
void destroy_device_bridge(platform::PcD3D9Bridge* bridge) {
    if (platform::bulk_device_bridge() == &bridge->bridge) platform::bulk_set_device_bridge(nullptr);
    delete bridge;
}

std::uint64_t display_zone(std::uint32_t routine, std::uint32_t middle = 0) {
    return (kZoneRoutine << 56) | (static_cast<std::uint64_t>(middle & 0xFFFFFFu) << 32) | routine;
}

// The frame profile's share of a renderer routine's time, in profile ticks.
void profile_zone(int kind, std::uint32_t routine, std::uint64_t nanoseconds) {
    const std::uint64_t per_second = profile_clock().per_second;
    const auto ticks = static_cast<std::uint64_t>(static_cast<unsigned __int128>(nanoseconds) * per_second /
                                                  1000000000u);
    frame_profile().add(routine_zone_key(kind == 0, routine), ticks);
}

// The breadcrumbs keep only names fixed at compile time.
void note_stage(const char* what, std::uint32_t address) {
    if (std::strcmp(what, "display") == 0)
        crash_breadcrumbs().enter_stage("display", address);
    else if (std::strcmp(what, "leaf") == 0)
        crash_breadcrumbs().enter_stage("leaf", address);
    else
        crash_breadcrumbs().enter_stage("scene", address);
}

// The ground below a probe on the context's course world, for the race
// camera; the probe stays as it is while the world cannot answer.
struct CourseHeight {
    platform::NativeRuntimeContext* context = nullptr;
    driving::PcMatrixStack* stack = nullptr;
    driving::EasyLctPredictionState prediction;

    static void query(void* user, driving::CourseProbe& probe) {
        CourseHeight& self = *static_cast<CourseHeight*>(user);
        platform::CourseWorldRuntime& world = self.context->game_mode.world;
        if (!world.query_ready()) return;
        const driving::CourseWorldTables tables = world.tables();
        driving::CourseWorldQuery course{tables, *self.stack, self.prediction};
        driving::get_y_position_prog(course, driving::kRoadModePlane, probe, nullptr, nullptr, nullptr);
    }
};

// The asset `id` of group `kind` in the installation, inflated.
bool read_inflated_asset(platform::RetailAssetStore& store, std::uint32_t id, std::uint32_t kind,
                         std::vector<std::uint8_t>& bytes) {
    const platform::LoaderAssetRecord* record = platform::retail_asset_lookup(store, id, kind);
    if (record == nullptr) return false;
    return platform::retail_asset_inflate_sz(record->bytes, bytes);
}

// The loader asset `id` of the installation, inflated: shared assets 186
// and 187 from group 2, every other id from group 11.
bool read_loader_asset(platform::RetailAssetStore& store, std::uint32_t id, std::vector<std::uint8_t>& bytes) {
    const std::uint32_t kind = id == 186 || id == 187 ? kSharedAssetKind : kLoaderAssetKind;
    return read_inflated_asset(store, id, kind, bytes);
}

// A model bank's file from the installation, inflated: a bank's number names
// one asset among the table's model bank groups (common models, stage
// models, sky models).
bool read_bank_asset(platform::RetailAssetStore& store, std::uint32_t bank, std::vector<std::uint8_t>& bytes) {
    for (const std::uint32_t kind : {kBankAssetKind, kStageBankAssetKind, kSkyBankAssetKind})
        if (read_inflated_asset(store, bank, kind, bytes)) return true;
    return false;
}

// A model bank's resources, the bank loaded from the installation the first
// time it is asked for.
platform::PcPmtResources* model_bank(platform::PcSceneRenderer& renderer, platform::RetailAssetStore& store,
                                     std::uint32_t bank) {
    if (platform::PcPmtResources* resources = renderer.banks.resources(bank)) return resources;
    std::vector<std::uint8_t> bytes;
    if (!read_inflated_asset(store, bank, kBankAssetKind, bytes)) return nullptr;
    std::string error;
    if (!renderer.load_bank(bank, std::move(bytes), error)) return nullptr;
    return renderer.banks.resources(bank);
}

// The pass leaves, first match wins.
bool pass_leaf(GameHost& host, platform::NativeRuntimeContext& context, platform::PcSceneRenderer& renderer,
               bool nocube, std::uint32_t routine, std::uint32_t work) {
    if (routine == kLeafRaceEndLayer_4bfa20 || routine == kLeafRaceEndLayer_49a650)
        return platform::native_race_end_layer_invoke(context, routine);
    if (routine == kLeafSpriteFlush_42d710 && host.presenter != nullptr) host.presenter->scene_to_frame();
    if (platform::native_course_pass_leaf(context, renderer, routine, work)) return true;
    if (routine == kLeafReflection_414340) {
        if (nocube || cube_disabled()) return false;
        ProfileScope zone(display_zone(kLeafReflection_414340));
        return platform::native_car_reflection_leaf(context, renderer);
    }
    // The pending 2D layer that 0x4C50A0 flushes is not kept by the
    // context yet: nothing is pending.
    if (routine == kLeafPendingLayer_4c50a0) return true;
    return platform::native_sprite2d_leaf(context, renderer, routine, work);
}

}  // namespace

std::uint32_t sprite_scene_word(platform::NativeRuntimeContext& context, platform::PcD3D9Device& device) {
    platform::native_sprite2d_ensure_bank(context, device, kHeadlightBank);
    const platform::PcSpriteBank& bank = platform::native_sprite2d(context).sprite_state.banks[kHeadlightBank];
    if (bank.state != kBankLoaded || bank.textures.size() <= kHeadlightTexture) return 0;
    return bank.textures[kHeadlightTexture];
}

bool play_scene_effect(GameHost& host, platform::NativeRuntimeContext& context, std::uint32_t command) {
    // The main thread presents without the audio lock, and the scene runs
    // inside the present: take it around the pump and the sound manager.
    std::lock_guard<std::recursive_timed_mutex> lock(audio_mutex());
    if (!pump_audio(host)) {
        host.host_failure = true;
        return false;
    }
    context.sound.effect_42f0d0(command);
    const std::uint32_t id = command & 0x7FF;
    return id < platform::kSoundIdCount && context.sound.holds_effect(id);
}

void stop_scene_effects(GameHost& host) {
    std::lock_guard<std::recursive_timed_mutex> lock(audio_mutex());
    host.menu_mixer.stop_effects();
}

void attach_pc_scene(GameHost& host, platform::NativeRuntimeContext& context, platform::RetailAssetStore& store,
                     platform::PcD3D9Device& device) {
    host.scene_renderer.reset();
    host.device_bridge.reset();
    host.device_bridge = DeviceBridgePtr(new platform::PcD3D9Bridge(device), DeviceBridgeDeleter{&destroy_device_bridge});
    platform::bulk_set_device_bridge(&host.device_bridge->bridge);
    host.scene_renderer = SceneRendererPtr(new platform::PcSceneRenderer(device), SceneRendererDeleter{&destroy_renderer});
    platform::PcSceneRenderer& renderer = *host.scene_renderer;
    platform::native_course_pass_reset();
    platform::PcSceneRenderer* const scene = &renderer;
    platform::NativeRuntimeContext* const ctx = &context;
    GameHost* const owner = &host;

    // The context blocks the renderer reads that the context keeps; the
    // clear colour and the environment tokens and list are not kept there
    // yet and stay absent. The AUTOSCENE work is the robots'.
    renderer.clear_colour_source = nullptr;
    renderer.environment_tokens = nullptr;
    renderer.environment_list_source = nullptr;
    renderer.autoscene_work = context.race.robots.autoscene_work.data();

    renderer.car_camera_views = [ctx](Bytes& car, Bytes& camera) {
        car = Bytes(ctx->frontend.g_7804b0.data(), ctx->frontend.g_7804b0.size());
        camera = Bytes(ctx->frontend.g_79fe10.data(), ctx->frontend.g_79fe10.size());
        return true;
    };
    // The context keeps no race timer word yet: the timer hook stays empty.

    // Read at every attach, so that a later attach sees a changed switch.
    const bool shadows_off = std::getenv("VLR_SHADOW_OFF") != nullptr;
    renderer.car_shadows = platform::g_pc_car_shadows && !shadows_off ? 1 : 0;

    Autoplay& script = autoplay();
    script.load();
    if (script.no_specialised_shaders && host.presenter != nullptr) host.presenter->disable_pc_specialised_shaders();
    if (script.trace != nullptr) {
        renderer.breadcrumb = [](const char* what, std::uint32_t address) {
            note_stage(what, address);
            char mark[48];
            std::snprintf(mark, sizeof mark, "%s:%x", what, address);
            trace_mark(mark);
        };
    } else {
        renderer.breadcrumb = &note_stage;
    }

    context.camera_reset = [scene] { platform::camera_reset_4857c0(*scene); };
    auto height = std::make_shared<CourseHeight>();
    height->context = ctx;
    height->stack = &renderer.matrix_stack;
    renderer.race_camera_inputs = [ctx, height](driving::PcRaceCameraInputs& inputs) {
        // The context keeps no race timer, race-view byte, mode words or
        // anchor tables yet: those stay zero and empty.
        inputs.course_query = &CourseHeight::query;
        inputs.course_context = height.get();
        inputs.random_state = &ctx->frontend.random_seed;
        return true;
    };
    renderer.robots_display = [ctx, scene](std::uint32_t routine, std::uint32_t work) {
        ProfileScope zone(display_zone(routine));
        return platform::native_race_robots_display(*ctx, routine, work, scene->matrix_stack);
    };
    renderer.cars_display = [ctx, scene](std::uint32_t routine, std::uint32_t work) {
        ProfileScope zone(display_zone(routine));
        return platform::native_ghost_car_display(*ctx, *scene, routine, work) ||
               platform::native_race_objects_display(*ctx, *scene, routine, work);
    };
    renderer.physical_work_view = [ctx](Bytes& physical) {
        physical = Bytes(ctx->frontend.g_82e7f0.data(), ctx->frontend.g_82e7f0.size());
        return true;
    };
    renderer.area_display = [ctx, scene](std::uint32_t routine, std::uint32_t work, std::uint32_t extra) {
        ProfileScope zone(display_zone(routine, extra));
        return platform::native_race_area_display(*ctx, *scene, routine, work, extra) ||
               platform::native_race_end_scene_display(*ctx, *scene, routine);
    };
    renderer.race_manager_display = [ctx](std::uint32_t routine) {
        ProfileScope zone(display_zone(routine));
        return platform::native_race_manager_display(*ctx, routine);
    };
    renderer.hud_display = [ctx, scene](std::uint32_t routine) {
        ProfileScope zone(display_zone(routine));
        return platform::native_sprite2d_display(*ctx, *scene, routine) ||
               platform::native_race_hud_display(*ctx, *scene, routine, 0, 0);
    };
    platform::native_car_reflection_init(renderer);
    // The car events hand the player car's shadow models (0x46BA20
    // allocates, every other routine frees) and its environment map to this
    // renderer.
    context.car_events.scene_renderer = scene;
    context.car_events.car_display = [scene](std::uint32_t routine, Bytes view) {
        if (routine == 0x46BA20) return scene->shadow_alloc(view);
        return scene->shadow_free(view);
    };
    renderer.headlight_input = [ctx, scene] { return sprite_scene_word(*ctx, scene->device); };
    const bool nocube = std::getenv("VLR_NOCUBE") != nullptr;
    renderer.leaf_call = [owner, ctx, scene, nocube](std::uint32_t routine, std::uint32_t work) {
        return pass_leaf(*owner, *ctx, *scene, nocube, routine, work);
    };
    renderer.pass_end_routine = [ctx](std::uint32_t pass) {
        return platform::native_race_end_layer_callback(*ctx, pass);
    };
    renderer.race_end_value = [ctx] { return platform::native_race_end_84a318(*ctx); };
    renderer.course_pass_state = [ctx](std::uint32_t& work, std::uint32_t& flags) {
        work = platform::native_course_pass_work(*ctx);
        flags = platform::native_course_pass_flags(*ctx);
    };
    renderer.perf_sample = &profile_zone;
    context.renderer_links.renderer = scene;
    context.renderer_links.environment = &renderer.environment;
    context.renderer_links.globals_8a8c18 = reinterpret_cast<std::uint8_t*>(&renderer.globals.w(0x8A8C18));
    renderer.effects_display = [ctx, scene](std::uint32_t routine) {
        ProfileScope zone(display_zone(routine));
        return platform::native_race_effects_display(*ctx, routine, *scene);
    };

    platform::NativeRaceSound& sound = context.race.sound;
    sound.audio_ready = [owner] { return owner->audio_open; };
    sound.play = [owner, ctx](std::uint32_t command) { return play_scene_effect(*owner, *ctx, command); };
    sound.clear_all = [owner] { stop_scene_effects(*owner); };
    platform::RetailAssetStore* const assets = &store;
    context.model_bank = [scene, assets](std::uint32_t bank) { return model_bank(*scene, *assets, bank); };
    renderer.bank_bytes = [assets](std::uint32_t bank, std::vector<std::uint8_t>& bytes, std::string&) {
        return read_bank_asset(*assets, bank, bytes);
    };
    // The race effects map the renderer's light tables and its copy of the
    // render global block at 0x8A8C18 in place.
    context.effects.renderer_lights = renderer.environment.bytes.data();
    context.effects.renderer_globals_8a8c18 = reinterpret_cast<std::uint8_t*>(&renderer.globals.w(0x8A8C18));
    renderer.asset_reader = [assets](std::uint32_t id, std::vector<std::uint8_t>& bytes) {
        return read_loader_asset(*assets, id, bytes);
    };
}

std::string pc_scene_summary(const GameHost& host) {
    if (!host.scene_renderer) return std::string();
    const platform::PcSceneRenderer& r = *host.scene_renderer;
    char head[320];
    std::snprintf(head, sizeof head,
                  "init_gaps=%u frames=%u env_init=%u env_control=%u env_unanswered=%u alpha_flushes=%u "
                  "headlight_draws=%u texture_swaps=%u/deferred %u/pending %zu/failed %u unported_displays=",
                  r.init_result, r.frames_rendered, r.environment_inits, r.environment_controls, r.environment_faults,
                  r.alpha_flushes, r.headlight_draws, r.banks.swaps_applied, r.banks.swaps_deferred,
                  r.banks.deferred_swaps.size(), r.banks.swaps_refused);
    std::string line = head;
    char entry[32];
    for (const auto& [routine, count] : r.missing_displays) {
        std::snprintf(entry, sizeof entry, "%x:%u,", routine, count);
        line += entry;
    }
    line += " unported_leaves=";
    for (const auto& [routine, count] : r.missing_leaves) {
        std::snprintf(entry, sizeof entry, "%x:%u,", routine, count);
        line += entry;
    }
    if (!r.last_fault.empty()) line += " last=" + r.last_fault;
    return line;
}

}  // namespace velora::runtime
