// The host's callbacks as the native runtime sees them: handles and answers
// of the start-up, set-up and frame calls, the continue test, the mode
// counters, the binding, and the present steps of the game's present
// routine with a recording presenter.
#include "runtime/display_rate.h"
#include "app/game_host.h"
#include "app/presenter.h"
#include "app/profile.h"
#include "d3d9/pc_soft_device.h"
#include "install/loader_asset_pack.h"
#include "render/pc_scene_renderer.h"
#include "runtime/dev_hooks.h"
#include "runtime/native_runtime_context.h"
#include "support/scene_render_words.h"
#include "support/synthetic_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace velora;

// Presenter double that turns most operations into a line of text in calls, so a test can check
// which ones a frame made, in what order and with which numbers. The four overrides after draw
// leave no trace there.
class RecordingPresenter final : public runtime::Presenter {
public:
    std::vector<std::string> calls;
    unsigned draws = 0;
    // Compared with draws after its increment, so 1 names the first draw and 2 the second.
    unsigned fail_draw_at = 0;  // 0: never
    // Matched as a prefix of the recorded text, so "token" refuses "token 0" and "token 4456464"
    // alike.
    std::string refuse;         // an operation that answers false

    // Records the call even when it is refused. rfind with position 0 tests only the start of the
    // text. An empty refuse matches there for every string, so without the second condition the
    // default setting would refuse everything.
    bool note(const std::string& call) {
        calls.push_back(call);
        return call.rfind(refuse, 0) != 0 || refuse.empty();
    }
    bool set_start_loading_scene(unsigned int s) override { return note("start_scene " + std::to_string(s)); }
    bool set_start_loading_visible(bool v) override { return note(std::string("start_visible ") + (v ? "1" : "0")); }
    bool set_frontend_visible(bool v) override { return note(std::string("frontend_visible ") + (v ? "1" : "0")); }
    bool set_frontend_glyphs(const std::vector<platform::FrontendGlyph>&) override { return note("glyphs"); }
    bool set_frontend_images(const std::vector<platform::FrontendListImage>&) override { return note("images"); }
    bool set_frontend_icons(const std::vector<platform::FrontendWindowIcon>&) override { return note("icons"); }
    bool set_frontend_token(unsigned int t) override { return note("token " + std::to_string(t)); }
    // The two values are not recorded: a test sees that the call came, not what it carried.
    // Glyphs, images, icons, backdrop and movie frames are treated the same way.
    bool set_frontend_overlay(unsigned int, float) override { return note("overlay"); }
    bool set_frontend_game_backdrop(bool) override { return note("backdrop"); }
    bool set_movie_frame(const unsigned char*, unsigned int, unsigned int) override { return note("movie"); }
    std::function<void(platform::PcD3D9Device&)> scene;  // kept, as a renderer keeps it for later draws
    // Taking over the function lets a test call it long after the frame that handed it on, when
    // the host's context or renderer has gone.
    bool set_pc_scene(std::function<void(platform::PcD3D9Device&)> s) override {
        scene = std::move(s);
        return note("pc_scene");
    }
    // The answer of note is dropped here, so refuse does not touch a draw; only fail_draw_at makes
    // one fail.
    bool draw() override {
        ++draws;
        note("draw");
        return fail_draw_at == 0 || draws != fail_draw_at;
    }
    bool frontend_animation_complete() const override { return false; }
    void scene_to_frame() override {}
    void cycle_pc_diagnostic() override {}
    void disable_pc_specialised_shaders() override {}
};

// Audio that takes whatever it is given; a frame without the audio thread
// pumps it once.
class AcceptingOutput final : public runtime::AudioOutput {
public:
    // Counts calls, not audio frames, which is what shows that a frame pumped exactly once.
    unsigned submits = 0;
    bool open(std::string&) override { return true; }
    bool submit(const std::vector<short>&, std::string&) override {
        ++submits;
        return true;
    }
    void close() override {}
    std::uint64_t submitted_frames() const override { return 0; }
    std::uint32_t queued_frames() const override { return 0; }
};

class SilentMixer final : public runtime::AudioMixer {
public:
    // Two samples per frame, so 100 frames give 200 zeros. assign replaces whatever the buffer
    // held.
    bool mix(unsigned long frames, std::vector<short>& pcm, std::string&) override {
        pcm.assign(frames * 2, 0);
        return true;
    }
    std::uint64_t mixed_frames() const override { return 0; }
};

// Context and presenter are created but not connected to the host; a test that needs them sets the
// pointers itself. The context is declared first and so outlives the host that points to it.
struct Host : ::testing::Test {
    std::unique_ptr<platform::NativeRuntimeContext> context = std::make_unique<platform::NativeRuntimeContext>();
    runtime::GameHost host;
    RecordingPresenter presenter;
    AcceptingOutput output;
    SilentMixer mixer;

    // Audio counts as open without open being called. A frame fails when its audio cannot be
    // pumped, so this keeps the tests that are not about audio from failing for that reason.
    void SetUp() override {
        host.audio_output = &output;
        host.menu_audio = &mixer;
        host.audio_open = true;
    }
};

// The shared counter starts at 0: the two 0x4177E6 calls take 0 and 1, and the three set-up calls
// go on with 2, 3 and 4. The 1 from 0x40E470 is a plain answer that uses up no handle.
TEST_F(Host, StartupAndSetupCallsShareOneHandleCounter) {
    EXPECT_EQ(runtime::startup_call(&host, 0x40E470, 0, 0, 0), 1u);
    EXPECT_EQ(runtime::startup_call(&host, 0x4177E6, 0, 0, 0), 0u);
    EXPECT_EQ(runtime::startup_call(&host, 0x4177E6, 0, 0, 0), 1u);
    EXPECT_EQ(runtime::setup_call(&host, 0x417A6F, nullptr, 0), 2u);
    EXPECT_EQ(runtime::setup_call(&host, 0x417A93, nullptr, 0), 3u);
    EXPECT_EQ(runtime::setup_call(&host, 0x417AEB, nullptr, 0), 4u);
    // Everything else the game's set-up asks for reports success as 0.
    EXPECT_EQ(runtime::startup_call(&host, 0x409BB0, 0, 0, 0), 0u);
    EXPECT_EQ(runtime::setup_call(&host, 0x4041E0, nullptr, 0), 0u);
    runtime::cleanup_call(&host, 0x41797F, 1, 8);
    // Four start-up calls, four set-up calls and the cleanup make 9, so a cleanup counts in the
    // total as well as in its own counter.
    EXPECT_EQ(host.host_calls, 9u);
    EXPECT_EQ(host.cleanup_calls, 1u);
}

TEST_F(Host, FrameKindFollowsTheDisplayRate) {
    enhancements::set_display_rate(60);
    EXPECT_EQ(runtime::frame_call(&host, 0x455C20, nullptr, 0), 2u);
    enhancements::set_display_rate(120);
    EXPECT_EQ(runtime::frame_call(&host, 0x455C20, nullptr, 0), 1u);
    // The rate is not part of the host, so 120 left here would carry over into later tests of the
    // same process.
    enhancements::set_display_rate(60);
    // The present routine without a presenter does nothing.
    EXPECT_EQ(runtime::frame_call(&host, 0x449050, nullptr, 0), 0u);
    EXPECT_EQ(host.presented_frames, 0u);
}

TEST_F(Host, ContinueTestStopsOnFailureOrExitRequest) {
    EXPECT_EQ(runtime::input_continue(&host, 1), 1);
    host.last_input.exit_request = 1;
    EXPECT_EQ(runtime::input_continue(&host, 2), 0);
    // Cleared so that the failure flag alone has to explain the next 0.
    host.last_input.exit_request = 0;
    host.host_failure = true;
    EXPECT_EQ(runtime::input_continue(&host, 3), 0);
    // A failed host turns a result of 0 into 3. The last check below shows that a result of 1
    // gives 3 without any host failure, so either one is enough.
    EXPECT_EQ(runtime::run_exit_code(0, host), 3);
    host.host_failure = false;
    EXPECT_EQ(runtime::run_exit_code(0, host), 0);
    EXPECT_EQ(runtime::run_exit_code(1, host), 3);
}

// The START loading readiness and the start calls are the start-owned
// calls' once a context is bound; before that nobody is asked.
TEST_F(Host, StartQuestionsGoToTheStartOwnedCallsOfTheBoundContext) {
    // A START loading asset of 100 bytes, latched, and an idle frontend
    // loader at its last step with its three shared parts.
    platform::LoaderAssetPack pack;
    // The 47 and the 100 bytes must agree with loader_asset_id and loader_bytes below. The context
    // keeps only a pointer to the pack, so the pack has to live through the calls.
    pack.records.push_back({47, 2, std::vector<std::uint8_t>(100, 1)});
    context->frontend.loader_pack = &pack;
    context->start.loader_asset_id = 47;
    context->start.loader_bytes = 100;
    context->start.size_latched = 1;
    context->frontend.event.shared_result = 1;
    context->frontend.event.shared_loader.step = 6;
    context->frontend.loader.parts_loaded = 3;
    context->frontend.loader.more_to_load = 0;
    const std::uint32_t seven[1] = {7};

    // 77 is neither of the answers expected here, so the 0 below proves that the call writes its
    // result even when it returns false.
    std::uint32_t result = 77;
    EXPECT_FALSE(runtime::start_ready(&host, 0x4299A0));
    EXPECT_FALSE(runtime::start_call(&host, 0x4999A0, seven, 1, result));
    EXPECT_EQ(result, 0u);

    host.context = context.get();
    EXPECT_TRUE(runtime::start_ready(&host, 0x4299A0));
    EXPECT_TRUE(runtime::start_ready(&host, 0x42DF90));
    // 3 is neither of the two addresses asked above, and such a question is answered with not
    // ready.
    EXPECT_FALSE(runtime::start_ready(&host, 3));
    context->frontend.loader.parts_loaded = 2;  // only 0x42DF90 waits for the third part
    EXPECT_TRUE(runtime::start_ready(&host, 0x4299A0));
    EXPECT_FALSE(runtime::start_ready(&host, 0x42DF90));
    // Set again so that the 1 has to come from this call.
    result = 77;
    EXPECT_TRUE(runtime::start_call(&host, 0x4999A0, seven, 1, result));
    EXPECT_EQ(result, 1u);
    // One argument is announced but the pointer is null; the call returns false instead of reading
    // it.
    EXPECT_FALSE(runtime::start_call(&host, 0x4999A0, nullptr, 1, result));  // declined
}

TEST_F(Host, FrontendThatFailsToOpenEndsWithTheCodeOfItsPhase) {
    const struct {
        const char* phase;
        int code;
    } cases[] = {{"frontend-text", 5}, {"menu-audio", 6}, {"title-widgets", 6}, {nullptr, 6}};
    // Of these phases only "frontend-text" gives 5. A null phase, where no name is known, ends
    // with 6 like the others.
    for (const auto& c : cases) EXPECT_EQ(runtime::frontend_exit_code(c.phase), c.code) << (c.phase ? c.phase : "-");
}

// Enter, control and leave count at index 0, 1 and 2. Control is called twice so that its counter
// differs from its neighbours, and last_callback keeps the address of the latest call only.
TEST_F(Host, ModeCallsAreCountedByPhase) {
    runtime::mode_invoke(&host, 0x440D90, 16, platform::NativeModePhase::enter);
    runtime::mode_invoke(&host, 0x440DA0, 16, platform::NativeModePhase::control);
    runtime::mode_invoke(&host, 0x440DA0, 16, platform::NativeModePhase::control);
    runtime::mode_invoke(&host, 0x440DB0, 16, platform::NativeModePhase::leave);
    EXPECT_EQ(host.mode_calls, 4u);
    EXPECT_EQ(host.mode_phase_calls[0], 1u);
    EXPECT_EQ(host.mode_phase_calls[1], 2u);
    EXPECT_EQ(host.mode_phase_calls[2], 1u);
    EXPECT_EQ(host.last_callback, 0x440DB0u);
}

TEST_F(Host, BindingRequestsTheTitleModeAndSeedsTheStartupWords) {
    runtime::RuntimeBinding binding;
    ASSERT_TRUE(runtime::bind_runtime(host, *context, binding));
    EXPECT_EQ(host.context, context.get());
    EXPECT_EQ(context->mode.requested, 32u);
    EXPECT_EQ(context->first_handle, 0x1001u);
    EXPECT_EQ(context->second_handle, 0x1002u);
    EXPECT_EQ(context->platform_init.instance, 0x2001u);
    EXPECT_EQ(context->platform_init.second, 0x2002u);
    EXPECT_EQ(context->loop_setup.handle_a, 0x3001u);
    EXPECT_EQ(context->loop_setup.mode, 16u);
    // A binding without a clock gets the system's.
    EXPECT_TRUE(platform::runtime_platform_ready(binding.platform));
    // The loop services point at members of this same binding, so the binding must stay in place
    // for as long as they are used.
    const platform::NativeRuntimeLoopServices& loop = binding.services.loop;
    EXPECT_EQ(loop.platform, &binding.platform);
    EXPECT_EQ(loop.input, &binding.input);
    EXPECT_EQ(loop.native_event_control, 1);
    EXPECT_EQ(loop.native_mode_control, 1);
    EXPECT_EQ(binding.services.native_main_loop, 1);
    EXPECT_EQ(binding.services.native_platform_init, 1);
}

TEST_F(Host, BindingReadsTheDeveloperSwitchesFromTheEnvironment) {
    struct Case {
        const char* fixed_clock;  // null: unset
        const char* glyphs;
        const char* variant;
        const char* live;
        bool want_fixed, want_glyphs, want_variant_set;
        std::uint32_t want_variant;
        bool want_live;
    };
    // The variant is read as a C number: "0x0A" is 10 and "010" is 1 * 8 + 0 = 8. "race" has no
    // digits and gives 0 but still counts as set, so only variant_set tells it from an unset
    // variable. The live switch is on for "0" and for an empty string too.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, nullptr, false, false, false, 0, false},
        {"", "0", "4", nullptr, true, true, true, 4, false},  // set is on, whatever the value
        {"1", nullptr, "0x0A", "0", true, false, true, 10, true},
        {nullptr, "1", "010", nullptr, false, true, true, 8, false},  // C syntax: a leading 0 is octal
        {nullptr, nullptr, "race", "", false, false, true, 0, true},
    };
    const bool kept_live = runtime::frame_profile_live();
    for (const Case& c : cases) {
        // Hooks and live flag start each round switched off, so a true one must come from this
        // round's bind and not from the case before.
        platform::dev_hooks() = platform::DevHooks{};
        runtime::frame_profile_live() = false;
        // Null removes the variable, because a value from an earlier round would otherwise remain:
        // the second case sets the glyphs and the third needs them unset. The last argument of
        // setenv allows overwriting.
        auto put = [](const char* name, const char* value) {
            if (value != nullptr) setenv(name, value, 1);
            else unsetenv(name);
        };
        put("VLR_HOST_FIXEDCLOCK", c.fixed_clock);
        put("VLR_HOST_GLYPHS", c.glyphs);
        put("VLR_HOST_VARIANT", c.variant);
        put("VLR_HOST_LIVE", c.live);
        runtime::GameHost fresh;
        runtime::RuntimeBinding binding;
        ASSERT_TRUE(runtime::bind_runtime(fresh, *context, binding));
        const platform::DevHooks& hooks = platform::dev_hooks();
        SCOPED_TRACE(c.variant != nullptr ? c.variant : "(no variant)");
        EXPECT_EQ(hooks.fixed_clock, c.want_fixed);
        EXPECT_EQ(hooks.glyphs, c.want_glyphs);
        EXPECT_EQ(hooks.variant_set, c.want_variant_set);
        EXPECT_EQ(hooks.variant, c.want_variant);
        EXPECT_EQ(runtime::frame_profile_live(), c.want_live);
    }
    // Hooks, live flag and environment belong to the whole process. The last case leaves the
    // variant and live variables set, and a later bind would pick them up.
    runtime::frame_profile_live() = kept_live;
    unsetenv("VLR_HOST_LIVE");
    unsetenv("VLR_HOST_FIXEDCLOCK");
    unsetenv("VLR_HOST_GLYPHS");
    unsetenv("VLR_HOST_VARIANT");
    platform::dev_hooks() = platform::DevHooks{};
}

TEST_F(Host, StartLoadingViewShowsInModeThirteenUpToStage64) {
    host.context = context.get();
    host.presenter = &presenter;
    struct Case {
        std::uint32_t mode, stage;
        bool shown;
    };
    // 64 is the last stage that shows the view and 65 the first that hides it. Mode 32 with stage
    // 5 shows that a low stage is not enough without mode 13.
    for (const Case& c : {Case{13, 5, true}, Case{13, 64, true}, Case{13, 65, false}, Case{32, 5, false}}) {
        SCOPED_TRACE(c.stage);
        presenter.calls.clear();
        context->mode.current = c.mode;
        context->start.step = c.stage;
        // 61 stays below the limit in all the cases, so reading this word by mistake would show
        // the view at step 65 and fail the third case.
        context->start.stage_word = 61;  // the scene owner's stage word is not the start's step
        runtime::present_frame_449050(host);
        // Stops the test before the indexing below could run past the end of the list.
        ASSERT_GE(presenter.calls.size(), 2u);
        // The scene is chosen before the view is made visible. A hidden view gets no scene, so its
        // first call is already the one that hides it.
        if (c.shown) {
            EXPECT_EQ(presenter.calls[0], "start_scene 0");
            EXPECT_EQ(presenter.calls[1], "start_visible 1");
        } else {
            EXPECT_EQ(presenter.calls[0], "start_visible 0");
        }
        EXPECT_EQ(presenter.calls.back(), "draw");
    }
    EXPECT_EQ(host.presented_frames, 4u);
    EXPECT_FALSE(host.host_failure);
}

TEST_F(Host, RefusedPresenterOperationMarksTheHostFailedAndTheFrameGoesOn) {
    host.context = context.get();
    host.presenter = &presenter;
    presenter.refuse = "token";
    runtime::present_frame_449050(host);
    EXPECT_TRUE(host.host_failure);
    // The frame counts as presented although its draw was left out.
    EXPECT_EQ(host.presented_frames, 1u);
    // Once failed, nothing more is drawn.
    EXPECT_EQ(presenter.draws, 0u);
}

TEST_F(Host, FrameWithoutTheAudioThreadPumpsOnceAndAudioThatCannotBePumpedFailsIt) {
    host.context = context.get();
    host.presenter = &presenter;
    struct Case {
        const char* name;
        bool open;
        bool with_output;
        bool failed;
    };
    // One case lacks the open flag and the other the output, so each condition must fail the frame
    // by itself.
    for (const Case& c : {Case{"open", true, true, false}, Case{"never opened", false, true, true},
                          Case{"no output", true, false, true}}) {
        SCOPED_TRACE(c.name);
        // Failure stays set until cleared. Left over from "never opened", it would let "no output"
        // pass without testing anything.
        host.host_failure = false;
        host.audio_open = c.open;
        host.audio_output = c.with_output ? &output : nullptr;
        presenter.calls.clear();
        output.submits = 0;
        runtime::present_frame_449050(host);
        EXPECT_EQ(host.host_failure, c.failed);
        // A failed pump stops the frame before its draw; the run then ends.
        EXPECT_EQ(presenter.calls.back() == "draw", !c.failed);
        EXPECT_EQ(output.submits, c.failed ? 0u : 1u);
        // This is how a failed pump ends the run: the frame sets the failure flag and the next
        // continue test answers 0.
        EXPECT_EQ(runtime::input_continue(&host, 1), c.failed ? 0 : 1);
    }
}

// Without a context the frame asks nothing of the game: the START view
// hidden, token and overlay 0, no backdrop, no scene, and the draw.
TEST_F(Host, FrameWithoutAContextShowsNothingOfTheGame) {
    host.presenter = &presenter;
    host.frontend_gate = true;
    runtime::present_frame_449050(host);
    // Comparing the whole list checks the order and also what is absent: even with frontend_gate
    // set there are no glyphs, images, icons or frontend_visible call.
    EXPECT_EQ(presenter.calls, (std::vector<std::string>{"start_visible 0", "token 0", "overlay", "backdrop", "draw"}));
    EXPECT_FALSE(host.host_failure);
    EXPECT_EQ(host.presented_frames, 1u);
}

// The frontend token is the movie request's when it has one, else the
// context's start-up routine word.
TEST_F(Host, FrontendTokenIsTheMoviesOrElseTheFallback) {
    host.context = context.get();
    host.presenter = &presenter;
    struct Case {
        std::uint32_t movie_token, fallback;
        std::string want;
    };
    // The presenter records decimal: 0x440010 is 68 * 65536 + 16 = 4456464, and 0x2C0003 is 44 *
    // 65536 + 3 = 2883587. In the second case both words are set and the movie's wins.
    for (const Case& c : {Case{0, 0x440010, "token 4456464"}, Case{0x2C0003, 0x440010, "token 2883587"},
                          Case{0, 0, "token 0"}}) {
        SCOPED_TRACE(c.want);
        presenter.calls.clear();
        context->title_movie.token = c.movie_token;
        context->startup_routine = c.fallback;
        runtime::present_frame_449050(host);
        // Collecting all token calls, rather than looking for one, also proves that a frame sends
        // the token exactly once.
        std::vector<std::string> tokens;
        for (const std::string& call : presenter.calls)
            if (call.rfind("token ", 0) == 0) tokens.push_back(call);
        EXPECT_EQ(tokens, (std::vector<std::string>{c.want}));
    }
}

// The scene's view follows the widescreen flag: 853.3333 x 480 or 640 x
// 480, the half width set with it; a view already that wide is left alone.
TEST_F(Host, SceneViewFollowsTheWidescreenFlag) {
    const test_support::ImageStateScope image_state;
    test_support::SyntheticImage image;
    test_support::place_scene_render_words(image);
    std::string error;
    ASSERT_TRUE(test_support::install_synthetic_image(image.bytes, test_support::synthetic_identity(image.bytes), &error))
        << error;
    platform::PcSoftD3D9Device device(64, 48);
    platform::PcSceneRenderer renderer(device);
    host.context = context.get();
    host.presenter = &presenter;
    host.scene_renderer = runtime::SceneRendererPtr(&renderer, {});
    const float kept_half = platform::g_pc_view_half_width;
    struct Case {
        bool widescreen;
        float width, half;
    };
    // No real half width is negative, so finding -1 after the frame means that nothing was
    // written.
    constexpr float kUntouched = -1.0f;
    // The order matters, since each case starts from the view the one before left. The first finds
    // 640 already in place and writes nothing, the second widens to 480 * 16 / 9 = 853.3333 and
    // writes half of it, the third finds that width again, and the fourth goes back and writes
    // 320.
    for (const Case& c : {Case{false, 640.0f, kUntouched}, Case{true, 853.3333f, 853.3333f / 2.0f},
                          Case{true, 853.3333f, kUntouched}, Case{false, 640.0f, 320.0f}}) {
        SCOPED_TRACE(c.width);
        presenter.calls.clear();
        // Put back each round; otherwise the half width written by the second case would still be
        // there in the third.
        platform::g_pc_view_half_width = kUntouched;
        host.widescreen = c.widescreen;
        runtime::present_frame_449050(host);
        EXPECT_EQ(renderer.camera_screen[0], c.width);
        EXPECT_EQ(renderer.camera_screen[1], 480.0f);
        EXPECT_EQ(platform::g_pc_view_half_width, c.half);
        EXPECT_EQ(std::count(presenter.calls.begin(), presenter.calls.end(), "pc_scene"), 1);
    }
    // Without a context no scene is handed on.
    presenter.calls.clear();
    host.context = nullptr;
    runtime::present_frame_449050(host);
    EXPECT_EQ(std::count(presenter.calls.begin(), presenter.calls.end(), "pc_scene"), 0);
    host.context = context.get();
    // The scene function the presenter keeps renders while the host has a
    // renderer and a context, and does nothing once either is gone.
    runtime::FrameProfile& profile = runtime::frame_profile();
    profile.clear();
    profile.active = true;
    const std::uint64_t render = runtime::host_zone_key(runtime::kHostZoneRender);
    // Calling an empty std::function would throw, so the test stops here if no frame handed a
    // scene on.
    ASSERT_TRUE(presenter.scene);
    presenter.scene(device);
    EXPECT_EQ(profile.buckets[render].calls, 1u);
    host.context = nullptr;
    presenter.scene(device);
    // The context returns before the renderer is dropped, so each of the two is missing alone
    // once. The count stays at 1 after three calls, which shows that only the first one rendered.
    host.context = context.get();
    host.scene_renderer.reset();
    presenter.scene(device);
    EXPECT_EQ(profile.buckets[render].calls, 1u);
    profile.clear();
    // The half width is a global that other scene code reads, so the value from before the test is
    // put back.
    platform::g_pc_view_half_width = kept_half;
}

}  // namespace
