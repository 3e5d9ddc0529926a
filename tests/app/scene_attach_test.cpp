// The scene renderer attached to the host: what each hook answers from a
// test context, the switches read from the environment, the loader assets
// and model banks read from a small installation, the summary line, and a
// whole headless run whose frames the attached renderer draws.
#include "app/autoplay.h"
#include "app/event_routing.h"
#include "app/game_host.h"
#include "app/host_records.h"
#include "app/pc_scene_attach.h"
#include "app/profile.h"
#include "d3d9/pc_soft_device.h"
#include "mac/mac_renderer.h"
#include "mac/presenter.h"
#include "race/race_end.h"
#include "race/race_hud_sprites.h"
#include "race/race_traffic.h"
#include "render/pc_scene_pass_entries.h"
#include "render/pc_scene_renderer.h"
#include "runtime/game_mode.h"
#include "runtime/native_runtime_context.h"
#include "runtime/service_hole.h"
#include "translated/bulk/bulk_set.h"
#include "vehicle/camera.h"

#include "race/race_area_manager.h"
#include "support/accepting_presenter.h"
#include "support/audio_fakes.h"
#include "support/headless_run.h"
#include "support/pmt_bank_writer.h"
#include "support/synthetic_image.h"
#include "support/synthetic_install.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora;
using driving::Bytes;

struct SceneAttach : ::testing::Test {
    std::unique_ptr<platform::NativeRuntimeContext> context = std::make_unique<platform::NativeRuntimeContext>();
    runtime::GameHost host;
    test_support::SyntheticInstall install;
    platform::RetailAssetStore store;
    std::unique_ptr<platform::PcSoftD3D9Device> device;

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(test_support::install_default_synthetic_image(&error)) << error;
        ASSERT_TRUE(platform::retail_asset_store_open(store, install.root(), &error)) << error;
        device = std::make_unique<platform::PcSoftD3D9Device>(64, 48);
        host.context = context.get();
    }
    void TearDown() override { host.scene_renderer.reset(); }
    platform::PcSceneRenderer& attach() {
        runtime::attach_pc_scene(host, *context, store, *device);
        return *host.scene_renderer;
    }
};

TEST_F(SceneAttach, TranslatedCodeDrawsOnTheAttachedDeviceWhileItIsLent) {
    attach();
    ASSERT_NE(platform::bulk_device_bridge(), nullptr);
    device->set_render_state(15, 0);
    device->set_render_state(25, 3);
    // A bulk call on a map that has neither the proxy block nor the device
    // word: both are the call's, and its device calls reach the device.
    platform::PcRaceMemory memory;
    const platform::PcCallService service = [](const platform::PcRaceCall& c) -> std::uint32_t {
        ADD_FAILURE() << std::hex << c.address;
        return 0;
    };
    platform::PcRaceCall call;
    call.address = 0x4041E0;
    platform::bulk_call(memory, service, call, nullptr, nullptr, nullptr);
    EXPECT_EQ(device->get_render_state(15), 1u);
    EXPECT_EQ(device->get_render_state(25), 7u);
    EXPECT_EQ(memory.count(), 0u) << "the call's own mappings go with it";
    host.device_bridge.reset();
    EXPECT_EQ(platform::bulk_device_bridge(), nullptr);
}

TEST_F(SceneAttach, ViewHooksAnswerWithTheContextBlocks) {
    platform::PcSceneRenderer& r = attach();
    Bytes car, camera, physical;
    ASSERT_TRUE(r.car_camera_views(car, camera));
    EXPECT_EQ(car.data, context->frontend.g_7804b0.data());
    EXPECT_EQ(car.size, 4336u);
    EXPECT_EQ(camera.data, context->frontend.g_79fe10.data());
    EXPECT_EQ(camera.size, 1024u);
    ASSERT_TRUE(r.physical_work_view(physical));
    EXPECT_EQ(physical.data, context->frontend.g_82e7f0.data());
    EXPECT_EQ(physical.size, 2304u);

    // The race inputs: the course query and the random state of the
    // context; the views the renderer fills are left alone.
    driving::PcRaceCameraInputs inputs;
    std::uint8_t mine[4] = {};
    inputs.car = Bytes(mine, sizeof mine);
    ASSERT_TRUE(r.race_camera_inputs(inputs));
    EXPECT_EQ(inputs.car.data, mine);
    EXPECT_EQ(inputs.random_state, &context->frontend.random_seed);
    ASSERT_NE(inputs.course_query, nullptr);
    // Without a course world the probe keeps its height.
    driving::CourseProbe probe{1.0f, 2.0f, 3.0f};
    inputs.course_query(inputs.course_context, probe);
    EXPECT_EQ(probe.y, 2.0f);

    // Context blocks the context does not keep stay absent.
    EXPECT_EQ(r.clear_colour_source, nullptr);
    EXPECT_EQ(r.environment_tokens, nullptr);
    EXPECT_EQ(r.environment_list_source, nullptr);
    EXPECT_EQ(r.autoscene_work, context->race.robots.autoscene_work.data()) << "the AUTOSCENE work is the robots'";
    EXPECT_FALSE(static_cast<bool>(r.timer_49b2d0));
}

TEST_F(SceneAttach, RaceEndAndCoursePassHooksAnswerZeroBeforeTheirModulesRun) {
    platform::PcSceneRenderer& r = attach();
    for (std::uint32_t pass = 0; pass < 9; ++pass) EXPECT_EQ(r.pass_end_routine(pass), 0u);
    EXPECT_EQ(r.race_end_value(), 0u);
    std::uint32_t work = 7, flags = 9;
    r.course_pass_state(work, flags);
    EXPECT_EQ(work, 0u);
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(context->race_end, nullptr) << "asking creates no race-end state";
    EXPECT_NE(r.globals.w(0x8A89F0) & 1, 0u);  // the reflection cube made at attach
}

TEST_F(SceneAttach, PassLeavesGoToTheirModulesFirstMatchWinning) {
    platform::PcSceneRenderer& r = attach();
    struct Case {
        std::uint32_t leaf;
        bool answer;
        const char* reached;  // the stand-in that answered, or null
        const char* member;
    };
    const Case cases[] = {
        {0x4BFA20, false, nullptr, nullptr},  // no race-end state yet
        {0x49A650, true, nullptr, nullptr},   // the empty layer routine
        {0x414340, true, nullptr, nullptr},  // the car reflection
        {0x4C50A0, true, nullptr, nullptr},  // nothing pending: answered
        // The road sprite of the course passes: no sprite loaded, handled.
        {0x40BF10, true, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        driving::service_hole_reset_for_tests();
        EXPECT_EQ(r.leaf_call(c.leaf, 0x780290), c.answer) << std::hex << c.leaf;
        if (c.reached != nullptr) {
            EXPECT_EQ(driving::service_hole_count(c.reached, c.member), 1u) << std::hex << c.leaf;
        }
    }
    // The race end's layers are not offered to the course passes.
    const std::uint32_t runs = platform::native_course_pass_stats().runs;
    r.leaf_call(0x4BFA20, 0);
    EXPECT_EQ(platform::native_course_pass_stats().runs, runs);
}

// Both switches are read at every attach, so one process sees them change.
TEST_F(SceneAttach, NocubeAnswersTheReflectionLeafFalseWithoutReachingIt) {
    for (const bool nocube : {true, false, true, false}) {
        SCOPED_TRACE(nocube);
        if (nocube)
            ::setenv("VLR_NOCUBE", "1", 1);
        else
            ::unsetenv("VLR_NOCUBE");
        platform::PcSceneRenderer& r = attach();
        driving::service_hole_reset_for_tests();
        const std::uint32_t frames = platform::native_race_area(*context).reflection_stats.frames;
        EXPECT_EQ(r.leaf_call(0x414340, 0), !nocube);
        EXPECT_EQ(platform::native_race_area(*context).reflection_stats.frames, frames + (nocube ? 0u : 1u));
    }
    // The options file's and the script's switch holds without the variable.
    runtime::cube_disabled() = true;
    platform::PcSceneRenderer& r = attach();
    const std::uint32_t frames = platform::native_race_area(*context).reflection_stats.frames;
    EXPECT_FALSE(r.leaf_call(0x414340, 0));
    EXPECT_EQ(platform::native_race_area(*context).reflection_stats.frames, frames);
    runtime::cube_disabled() = false;
}

TEST_F(SceneAttach, ShadowOffEvenEmptyTurnsCarShadowsOffAtEachAttach) {
    ::setenv("VLR_SHADOW_OFF", "", 1);
    EXPECT_EQ(attach().car_shadows, 0u);
    ::unsetenv("VLR_SHADOW_OFF");
    EXPECT_EQ(attach().car_shadows, 1u);
    ::setenv("VLR_SHADOW_OFF", "1", 1);
    EXPECT_EQ(attach().car_shadows, 0u);
    ::unsetenv("VLR_SHADOW_OFF");
    // The program's own switch off: no shadows without the variable either.
    platform::g_pc_car_shadows = false;
    EXPECT_EQ(attach().car_shadows, 0u);
    platform::g_pc_car_shadows = true;
    EXPECT_EQ(attach().car_shadows, 1u);
}

// A presenter that counts the two calls the attach and the sprite flush
// make of it.
class CountingPresenter final : public test_support::AcceptingPresenter {
public:
    int frames = 0, plain_shaders = 0;
    void scene_to_frame() override { ++frames; }
    void disable_pc_specialised_shaders() override { ++plain_shaders; }
};

// The script's switch to plain shaders reaches a presenter at the attach,
// and the sprite flush leaf hands the scene to the presenter's frame; both
// go without a presenter too.
TEST_F(SceneAttach, ThePresenterTakesThePlainShadersAndTheSpriteFlush) {
    runtime::Autoplay& script = runtime::autoplay();
    const runtime::Autoplay kept = script;
    script.loaded = true;
    struct Case {
        bool plain, presenter;
        int plain_shaders, frames;
    };
    for (const Case& c : {Case{true, true, 1, 1}, Case{false, true, 0, 1}, Case{true, false, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.plain) + " " + std::to_string(c.presenter));
        CountingPresenter presenter;
        host.presenter = c.presenter ? &presenter : nullptr;
        script.no_specialised_shaders = c.plain;
        platform::PcSceneRenderer& r = attach();
        EXPECT_EQ(presenter.plain_shaders, c.plain_shaders);
        r.leaf_call(0x42D710, 0);
        EXPECT_EQ(presenter.frames, c.frames);
        r.leaf_call(0x42D711, 0);
        EXPECT_EQ(presenter.frames, c.frames);
        host.presenter = nullptr;
    }
    script = kept;
}

// Each display hook asks its modules in turn: a routine the first claims
// stops there, one only the second claims reaches it, and one neither
// claims answers false.
TEST_F(SceneAttach, DisplayHooksAskTheirModulesInTurn) {
    platform::PcSceneRenderer& r = attach();
    platform::native_race_traffic(*context).objects.latched = true;
    platform::native_race_end(*context).fault_latched = true;
    const std::uint32_t objects = platform::native_race_traffic(*context).object_skipped;
    EXPECT_TRUE(r.cars_display(0x4A8A90, 0));  // the objects' display, skipped while latched
    EXPECT_EQ(platform::native_race_traffic(*context).object_skipped, objects + 1);
    EXPECT_FALSE(r.cars_display(0x4A8A91, 0));
    EXPECT_EQ(platform::native_race_traffic(*context).object_skipped, objects + 1);

    const std::uint32_t scenes = platform::native_race_end(*context).scene_displays_skipped;
    EXPECT_TRUE(r.area_display(0x44F830, 0, 0));  // the area's loading text
    EXPECT_EQ(platform::native_race_end(*context).scene_displays_skipped, scenes);
    EXPECT_TRUE(r.area_display(0x4522D0, 0, 0));  // the race end's scene, skipped while latched
    EXPECT_EQ(platform::native_race_end(*context).scene_displays_skipped, scenes + 1);
    EXPECT_FALSE(r.area_display(0x4522D1, 0, 0));
    EXPECT_EQ(platform::native_race_end(*context).scene_displays_skipped, scenes + 1);

    EXPECT_TRUE(r.hud_display(0x428170));  // the 2D pool
    EXPECT_TRUE(r.hud_display(0x4BEB00));  // the navigation display
    EXPECT_FALSE(r.hud_display(0x428171));
}

// The context reaches the renderer, its environment and its 0x8A8C18 block;
// the game's writes there land in the renderer's globals.
TEST_F(SceneAttach, ContextLinksTheRendererAndItsRenderGlobalBlock) {
    platform::PcRaceMemory before;
    platform::map_native_runtime_guest_blocks(*context, before);
    before.put32(0x8A8C18, 7);
    EXPECT_EQ(context->effects_globals.g_8a8c18[0], 7u);  // without a renderer: the context's own block

    platform::PcSceneRenderer& r = attach();
    EXPECT_EQ(context->renderer_links.renderer, &r);
    EXPECT_EQ(context->renderer_links.environment, &r.environment);
    EXPECT_EQ(context->renderer_links.globals_8a8c18, reinterpret_cast<std::uint8_t*>(&r.globals.w(0x8A8C18)));
    platform::PcRaceMemory memory;
    platform::map_native_runtime_guest_blocks(*context, memory);
    memory.put32(0x8A8C18 + 4, 0xABCD);
    memory.put32(0x8A8C18 + 64, 0x1234);
    EXPECT_EQ(r.globals.w(0x8A8C1C), 0xABCDu);
    EXPECT_EQ(r.globals.w(0x8A8C58), 0x1234u);
    EXPECT_EQ(context->effects_globals.g_8a8c18[4], 0u);
}

// Routine 0x46BA20 allocates the car's shadow models; any other frees them.
TEST_F(SceneAttach, ShadowModelHookFreesForEveryOtherRoutine) {
    platform::PcSceneRenderer& r = attach();
    // A model whose layout lies outside the game's table: the free reaches
    // the renderer and is refused there, counted as a shadow fault.
    std::vector<std::uint8_t> model(0x400, 0);
    model[0x11] = 30;
    const Bytes view(model.data(), model.size());
    for (const std::uint32_t routine : {0x46BB20u, 0x46BBC0u, 0u}) {
        SCOPED_TRACE(routine);
        const std::uint32_t faults = r.shadow_faults;
        EXPECT_FALSE(context->car_events.car_display(routine, view));
        EXPECT_EQ(r.shadow_faults, faults + 1);
    }
    const std::uint32_t faults = r.shadow_faults;
    EXPECT_FALSE(context->car_events.car_display(0x46BA20, view));
    EXPECT_EQ(r.shadow_faults, faults + 1);
    EXPECT_EQ(r.shadow_models, 0u);
}

TEST_F(SceneAttach, HeadlightInputIsTheTenthTextureOfLoadedBankThree) {
    platform::PcSceneRenderer& r = attach();
    // No bank file in the installation: the bank is tried once and stays
    // unloaded.
    EXPECT_EQ(r.headlight_input(), 0u);
    platform::NativeSprite2d& sprites = platform::native_sprite2d(*context);
    EXPECT_EQ(sprites.bank_status.count(3), 1u);
    platform::PcSpriteBank& bank = sprites.sprite_state.banks[3];
    bank.textures.assign(10, 0);
    bank.textures[9] = 0xBEEF;
    EXPECT_EQ(r.headlight_input(), 0u);  // not loaded
    bank.state = 2;
    EXPECT_EQ(r.headlight_input(), 0xBEEFu);
    bank.textures.resize(9);
    EXPECT_EQ(r.headlight_input(), 0u);  // too few handles
}

TEST_F(SceneAttach, BreadcrumbAndProfileHooks) {
    platform::PcSceneRenderer& r = attach();
    r.breadcrumb("display", 0x49F500);
    EXPECT_STREQ(runtime::crash_breadcrumbs().stage.load(), "display");
    EXPECT_EQ(runtime::crash_breadcrumbs().value.load(), 0x49F500u);
    r.breadcrumb("leaf", 0x42D710);
    EXPECT_STREQ(runtime::crash_breadcrumbs().stage.load(), "leaf");

    runtime::frame_profile().active = true;
    ASSERT_NE(r.perf_sample, nullptr);
    r.perf_sample(0, 0x49F500, 2000);
    r.perf_sample(1, 0x42D710, 3000);
    const auto& buckets = runtime::frame_profile().buckets;
    ASSERT_EQ(buckets.count(runtime::routine_zone_key(true, 0x49F500)), 1u);
    EXPECT_EQ(buckets.at(runtime::routine_zone_key(true, 0x49F500)).total, 2000u);
    ASSERT_EQ(buckets.count(runtime::routine_zone_key(false, 0x42D710)), 1u);
    EXPECT_EQ(buckets.at(runtime::routine_zone_key(false, 0x42D710)).total, 3000u);
    runtime::frame_profile().clear();
}

TEST_F(SceneAttach, LoaderAssetsComeFromGroupTwoOrEleven) {
    install.write_sz("Common/obj_vshadow_pmt.sz", test_support::bytes_of("shadow volume"));
    install.write_sz("Common/obj_pc_color_pmt.sz", test_support::bytes_of("pc colour"));
    install.write_sz("CARS/obj_plcar_f50_pmt.sz", test_support::bytes_of("car one"));
    platform::PcSceneRenderer& r = attach();
    struct Case {
        std::uint32_t id;
        bool found;
        std::string bytes;
    };
    const Case cases[] = {
        {186, true, "shadow volume"},  // only group 2 holds 186
        {187, true, "pc colour"},
        {1, true, "car one"},          // group 11: the car banks
        {185, false, ""},              // group 11 has no 185
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = {0xEE};
        EXPECT_EQ(r.asset_reader(c.id, bytes), c.found) << c.id;
        if (c.found) {
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes) << c.id;
        }
    }
    // A file that does not inflate is no asset.
    install.write("Common/obj_vshadow_pmt.sz", "not zlib");
    store.lookup_cache.clear();
    std::vector<std::uint8_t> bytes;
    EXPECT_FALSE(r.asset_reader(186, bytes));
}

TEST_F(SceneAttach, ModelBankAskedTwiceIsReadOnce) {
    test_support::PmtBankPlan plan;
    plan.objects.push_back(test_support::pmt_node_chain_object());
    install.write_sz("Common/obj_course_obj_common_pmt.sz", test_support::write_pmt(plan));
    platform::PcSceneRenderer& r = attach();
    ASSERT_TRUE(static_cast<bool>(context->model_bank));
    platform::PcPmtResources* first = context->model_bank(0x57);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(store.files_read, 1u);
    EXPECT_EQ(context->model_bank(0x57), first);
    EXPECT_EQ(store.files_read, 1u);
    EXPECT_EQ(store.cache_hits, 0u);
    EXPECT_EQ(r.banks.resources(0x57), first);
    // A bank with no file is none.
    EXPECT_EQ(context->model_bank(0x1EF), nullptr);
}

TEST_F(SceneAttach, SummaryLine) {
    EXPECT_EQ(runtime::pc_scene_summary(host), "");
    platform::PcSceneRenderer& r = attach();
    r.init_result = 2;
    r.frames_rendered = 3;
    r.environment_inits = 4;
    r.environment_controls = 5;
    r.environment_faults = 6;
    r.alpha_flushes = 7;
    r.headlight_draws = 8;
    r.banks.swaps_applied = 9;
    r.banks.swaps_deferred = 10;
    r.banks.swaps_refused = 11;
    r.banks.deferred_swaps.push_back({0x50001, 0});
    r.missing_displays = {{0x49F500, 2}, {0x4C50A0, 1}};
    r.missing_leaves = {{0x414340, 3}};
    EXPECT_EQ(runtime::pc_scene_summary(host),
              "init_gaps=2 frames=3 env_init=4 env_control=5 env_unanswered=6 alpha_flushes=7 headlight_draws=8 "
              "texture_swaps=9/deferred 10/pending 1/failed 11 unported_displays=49f500:2,4c50a0:1, "
              "unported_leaves=414340:3,");
    r.last_fault = "485FE0 failed (view 2): boom";
    EXPECT_EQ(runtime::pc_scene_summary(host).substr(
                  runtime::pc_scene_summary(host).find(" last=")),
              " last=485FE0 failed (view 2): boom");
    r.banks.deferred_swaps.clear();
}

TEST_F(SceneAttach, AttachingAgainReplacesRendererAndHooks) {
    platform::PcSceneRenderer* first = &attach();
    first->frames_rendered = 5;
    platform::PcSceneRenderer* second = &attach();
    EXPECT_EQ(second->frames_rendered, 0u);
    EXPECT_EQ(host.scene_renderer.get(), second);
    // The context's hooks reach the new renderer.
    install.write_sz("Common/obj_course_obj_common_pmt.sz", [] {
        test_support::PmtBankPlan plan;
        plan.objects.push_back(test_support::pmt_node_chain_object());
        return test_support::write_pmt(plan);
    }());
    ASSERT_NE(context->model_bank(0x57), nullptr);
    EXPECT_NE(second->banks.resources(0x57), nullptr);
}

// Audio pumped into a counting output, for the race-sound hooks.
using test_support::CountingOutput;
using test_support::SilentMixer;

TEST_F(SceneAttach, RaceSoundHooksPumpAndPlayOrFailTheHost) {
    attach();
    platform::NativeRaceSound& sound = context->race.sound;
    ASSERT_TRUE(sound.audio_ready && sound.play && sound.clear_all);
    EXPECT_FALSE(sound.audio_ready());

    // Without open audio the pump fails: no sound, and the run fails.
    EXPECT_FALSE(sound.play(5));
    EXPECT_TRUE(host.host_failure);

    host.host_failure = false;
    CountingOutput output;
    SilentMixer mixer;
    host.audio_output = &output;
    host.menu_audio = &mixer;
    host.audio_open = true;
    EXPECT_TRUE(sound.audio_ready());
    // The pump works; the sound manager holds no sample for id 5.
    EXPECT_FALSE(sound.play(5));
    EXPECT_FALSE(host.host_failure);
    sound.clear_all();
}

// The frames of a whole headless run with a device offered.
TEST_F(SceneAttach, HeadlessRunDrawsEveryPresentedFrameOnTheOfferedDevice) {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
    constexpr unsigned kFrames = 40;
    runtime::RuntimeBinding binding;
    CountingOutput output;
    SilentMixer mixer;
    test_support::pump_sound_into(host, output, mixer);
    unsigned polls = 0;
    host.pad_read = test_support::exit_chord_pad(polls, kFrames);
    ASSERT_TRUE(runtime::bind_runtime(host, *context, binding));

    mac_runtime::MacRenderer renderer;
    std::string error;
    ASSERT_TRUE(mac_runtime::mac_renderer_initialize(renderer, nullptr, error, nullptr, nullptr, nullptr, nullptr))
        << error;
    test_support::pace_on_display_clock(renderer);
    mac_runtime::MacPresenter presenter(renderer);
    host.presenter = &presenter;
    ASSERT_TRUE(mac_runtime::attach_scene_device(host, *context, store, renderer));
    ASSERT_NE(host.scene_renderer, nullptr);
    EXPECT_EQ(&host.scene_renderer->device, mac_runtime::mac_renderer_pc_device(renderer));
    // The frontend's sprites and text are the device's to draw now.
    EXPECT_TRUE(mac_runtime::mac_renderer_pc_sprites());
    EXPECT_TRUE(mac_runtime::mac_renderer_pc_text());
    mac_runtime::mac_renderer_set_frontend_visible(renderer, false);

    const long rc = platform::run_native_runtime(*context, binding.services);

    EXPECT_EQ(rc, 0);
    EXPECT_FALSE(host.host_failure);
    EXPECT_EQ(runtime::run_exit_code(rc, host), 0);
    EXPECT_EQ(host.presented_frames, kFrames);
    EXPECT_EQ(host.scene_renderer->frames_rendered, kFrames);
    EXPECT_EQ(mac_runtime::mac_renderer_pc_error(renderer), "");
    EXPECT_EQ(mac_runtime::mac_renderer_stats(renderer).frames, kFrames);
    // The title mode's frame asks for the 2D flush, which the sprite
    // runtime answers; the summary reports the run.
    EXPECT_EQ(host.scene_renderer->missing_leaves.count(0x42D710), 0u);
    // A host not set to widescreen draws the 640-unit view.
    EXPECT_EQ(platform::pc_scene_view_width(*host.scene_renderer), 640.0f);
    EXPECT_EQ(platform::g_pc_view_half_width, 320.0f);
    EXPECT_NE(runtime::pc_scene_summary(host).find(" frames=40 "), std::string::npos)
        << runtime::pc_scene_summary(host);

    host.scene_renderer.reset();
    mac_runtime::mac_renderer_shutdown(renderer);
    host.presenter = nullptr;
    SDL_Quit();
}

}  // namespace

namespace {

using namespace velora;

// The host's routing gives the mission events the first offer (answered even
// before a scene renderer exists, and not counted as claimed) and the car
// events the eighth, with the attached renderer behind the car display.
TEST_F(SceneAttach, MissionAndCarEventsTakeTheirPlacesInTheHostsOrder) {
    host.event_routes = nullptr;
    runtime::event_invoke(&host, 0x4964C0, 0, 12);
    EXPECT_EQ(context->mission_events.counters.inits, 1u);
    EXPECT_EQ(host.claimed_callbacks, 0u);
    runtime::event_invoke(&host, 0x49F4E0, 0, 12);  // no renderer yet: dropped
    EXPECT_EQ(context->car_events.counters.display_calls, 0u);

    platform::PcSceneRenderer& renderer = attach();
    EXPECT_EQ(context->car_events.scene_renderer, &renderer);
    ASSERT_TRUE(context->car_events.car_display);
    runtime::event_invoke(&host, 0x49F4E0, 0, 12);
    EXPECT_EQ(context->car_events.counters.display_calls, 1u);
    EXPECT_EQ(host.claimed_callbacks, 1u);
    EXPECT_TRUE(host.unhandled_callbacks.empty());
}

// The race mode queues its end-of-race requests for the race sound; the
// race sound's control, offered fifth, takes them at its next tick, so the
// queue stays bounded however many races are run.
TEST_F(SceneAttach, EndOfRaceSoundRequestsAreTakenByTheRaceSoundEachTick) {
    host.event_routes = nullptr;
    attach();
    platform::NativeRuntimeContext& c = *context;
    const std::vector<std::uint32_t> requests{519, 34459};
    for (int race = 0; race < 200; ++race) {
        SCOPED_TRACE(race);
        c.game_mode.running = 1;
        c.game_mode.kind = 4;
        c.race_mode.countdown = 0;
        c.race_mode.timer = 1;
        platform::set_guest_word(c.race.g_7d2e88, 20);
        platform::native_game_mode_control(c);
        ASSERT_EQ(c.race_mode.sound_queue, requests);
        runtime::event_invoke(&host, 0x424700, 0, 7);
        ASSERT_TRUE(c.race_mode.sound_queue.empty());
    }
    // Other race sound routines leave a pending request where it is.
    c.race_mode.sound_queue = {519};
    runtime::event_invoke(&host, 0x424650, 0, 7);
    EXPECT_EQ(c.race_mode.sound_queue.size(), 1u);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
