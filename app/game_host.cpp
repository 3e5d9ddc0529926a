#include "app/game_host.h"

#include "app/app_local.h"
#include "app/audio_thread.h"
#include "app/autoplay.h"
#include "runtime/display_rate.h"
#include "app/event_routing.h"
#include "app/input_sampling.h"
#include "app/presenter.h"
#include "app/profile.h"
#include "app/scene_world_links.h"
#include "render/pc_scene_renderer.h"
#include "runtime/dev_hooks.h"
#include "runtime/mode_control.h"
#include "runtime/native_runtime_context.h"
#include "runtime/start_owned_call.h"
#include "frontend/frontend_license_owners.h"
#include "frontend/frontend_screen_lists.h"
#include "frontend/frontend_title_widgets.h"
#include "race/sprite_2d_entries.h"
#include "runtime/object_records.h"

#include <cstdio>
#include <new>
#include <cstdlib>
#include <map>
#include <vector>
#include <cstring>

namespace velora::runtime {
namespace {

using app_local::host_of;

// Each switch is on when its variable is set, whatever its value; the
// variant is read as a C integer (decimal, 0x hexadecimal or 0 octal).
void developer_switches() {
    platform::DevHooks& hooks = platform::dev_hooks();
    hooks.fixed_clock = std::getenv("VLR_HOST_FIXEDCLOCK") != nullptr;
    hooks.glyphs = std::getenv("VLR_HOST_GLYPHS") != nullptr;
    if (const char* variant = std::getenv("VLR_HOST_VARIANT")) {
        hooks.variant = static_cast<std::uint32_t>(std::strtoul(variant, nullptr, 0));
        hooks.variant_set = true;
    }
    if (std::getenv("VLR_HOST_LIVE") != nullptr) frame_profile_live() = true;
}

// What the frame reads of the context.
// The start mode's step (0 to 65), not the scene owner's stage word.
std::uint32_t start_stage(const platform::NativeRuntimeContext& c) { return c.start.step; }
std::uint32_t frontend_ready(const platform::NativeRuntimeContext& c) { return c.session.ready; }
std::uint32_t fallback_token(const platform::NativeRuntimeContext& c) { return c.startup_routine; }
std::uint8_t frontend_screen_byte(const platform::NativeRuntimeContext& c) { return c.session.screen; }

// A presenter operation that fails marks the host failed; the frame goes on
// with its remaining steps all the same.
void check(GameHost& host, bool ok) {
    if (!ok) host.host_failure = true;
}

}  // namespace

bool bind_runtime(GameHost& host, platform::NativeRuntimeContext& context, RuntimeBinding& binding) {
    host.context = &context;
    developer_switches();
    attach_scene_world_services(context);
    if (binding.platform.ticks == nullptr) binding.platform = platform::make_system_runtime_platform();

    binding.input = platform::NativeInputServices{&host, &input_sample, 0};

    platform::NativeRuntimeServices& s = binding.services;
    s.startup = driving::PcStartupOwnerServices4176e0{&host, &startup_call, nullptr, nullptr};
    s.platform_init = driving::PcPlatformInitServices417740{&host, &startup_call};
    platform::NativeRuntimeLoopServices& loop = s.loop;
    loop.setup = driving::PcRuntimeLoopSetupServices417a20{&host, &setup_call};
    loop.frame = driving::PcRuntimeFrameServices417c7b{};
    loop.frame.user = &host;
    loop.frame.call = &frame_call;
    loop.cleanup = driving::PcRuntimeLoopCleanupServices417970{&host, &cleanup_call};
    loop.loop_user = &host;
    loop.continue_loop = &input_continue;
    loop.frame_end = nullptr;
    loop.platform = &binding.platform;
    loop.input = &binding.input;
    loop.events = platform::NativeEventServices{&host, &event_invoke, 0};
    loop.modes = platform::NativeModeServices{&host, &mode_invoke, &start_ready, &start_call};
    loop.native_event_control = 1;
    loop.native_mode_control = 1;
    s.native_platform_init = 1;
    s.native_main_loop = 1;

    // The handles that the start-up routine releases at its end, the two
    // words its platform initialisation passes on, and the handle and mode
    // word that the loop set-up reads (the platform initialisation clears
    // its own word block, so nothing seeded there would survive).
    context.first_handle = 0x1001;
    context.second_handle = 0x1002;
    context.platform_init.instance = 0x2001;
    context.platform_init.second = 0x2002;
    context.loop_setup.handle_a = 0x3001;
    context.loop_setup.mode = 16;

    return platform::native_runtime_request_mode(context, 32);
}

std::uint32_t startup_call(void* user, std::uint32_t x86, std::uint32_t, std::uint32_t, std::uint32_t) {
    GameHost& host = host_of(user);
    ++host.host_calls;
    if (x86 == 0x40E470) return 1;
    if (x86 == 0x4177E6) return host.next_handle++;
    return 0;
}

std::uint32_t setup_call(void* user, std::uint32_t x86, const std::uint32_t*, std::size_t) {
    GameHost& host = host_of(user);
    ++host.host_calls;
    if (x86 == 0x417A6F || x86 == 0x417A93 || x86 == 0x417AEB) return host.next_handle++;
    return 0;
}

std::uint32_t frame_call(void* user, std::uint32_t x86, const std::uint32_t*, std::size_t) {
    GameHost& host = host_of(user);
    ++host.host_calls;
    if (x86 == 0x455C20) return enhancements::display_frames() ? 1 : 2;
    if (x86 == 0x449050 && host.presenter != nullptr) present_frame_449050(host);
    return 0;
}

void cleanup_call(void* user, std::uint32_t, std::uint32_t, std::uint32_t) {
    GameHost& host = host_of(user);
    ++host.host_calls;
    ++host.cleanup_calls;
}

int input_continue(void* user, std::uint32_t) {
    const GameHost& host = host_of(user);
    if (host.host_failure || host.last_input.exit_request != 0) return 0;
    return 1;
}

void mode_invoke(void* user, std::uint32_t routine, std::uint32_t, platform::NativeModePhase phase) {
    GameHost& host = host_of(user);
    ++host.mode_calls;
    const auto p = static_cast<std::uint32_t>(phase);
    ++host.mode_phase_calls[p <= 1 ? p : 2];
    host.last_callback = routine;
}

// The START loading readiness and the start calls go to the runtime's
// start-owned calls; without a context there is nobody to ask.
bool start_ready(void* user, std::uint32_t x86) {
    platform::NativeRuntimeContext* context = host_of(user).context;
    if (context == nullptr) return false;
    return platform::native_start_owned_resource_ready(*context, x86);
}

bool start_call(void* user, std::uint32_t x86, const std::uint32_t* words, std::size_t count, std::uint32_t& result) {
    result = 0;
    platform::NativeRuntimeContext* context = host_of(user).context;
    if (context == nullptr) return false;
    return platform::native_start_owned_call(*context, x86, words, count, result);
}

void FrontendItems::clear() {
    glyphs.clear();
    images.clear();
    icons.clear();
}

void collect_frontend_items(platform::NativeRuntimeContext& context, FrontendItems& items) {
    items.clear();
    auto append = [](auto& to, const auto& from) { to.insert(to.end(), from.begin(), from.end()); };
    auto append_widgets = [&](const auto& widgets) {
        append(items.glyphs, widgets.glyphs());
        append(items.images, widgets.images());
        append(items.icons, widgets.icons());
    };
    if (const platform::FrontendTitleWidgets* widgets = context.session.title_widgets) append_widgets(*widgets);
    platform::NativeFrontendLists& lists = platform::native_frontend_lists(context);
    append(items.glyphs, lists.glyphs);
    append(items.images, lists.images);
    append(items.icons, lists.icons);
    if (platform::FrontendLicenseOwners* owners = context.session.license_owners) {
        for (const unsigned kind : {platform::kLicenseChooserKind, platform::kLicenseEditorKind}) {
            if (const platform::FrontendLicenseWidgets* w = owners->widgets(kind)) append_widgets(*w);
        }
    }
    for (const auto& glyphs : lists.screen_glyphs) append(items.glyphs, glyphs);
    for (const auto& images : lists.screen_images) append(items.images, images);
    append(items.icons, lists.screen_icons);
    // The button hints' captions of the frontend owner's embedded slots;
    // nothing when the block shows no legend or the texts are missing.
    const driving::Bytes block(context.frontend.object_arena.data() + driving::owner_layout::kSlots,
                               driving::kSlotsBlockSize);
    platform::frontend_slot_captions_446a50(block, context.frontend.font_pack, context.session.text_table,
                                            items.glyphs);
}

namespace {

// The lists handed on every frame, kept so that their storage is reused.
FrontendItems& frame_items() {
    static FrontendItems items;
    return items;
}

// The frontend dump of every 100th presented frame.
void frontend_dump(const GameHost& host, platform::NativeRuntimeContext& context, const FrontendItems& items) {
    platform::NativeFrontendLists& lists = platform::native_frontend_lists(context);
    const platform::FrontendTitleWidgets* widgets = context.session.title_widgets;
    std::fprintf(stderr,
                 "fe dump frame %u: glyphs=%zu images=%zu icons=%zu missions=%zu cats=%zu title=%zu visible=%d "
                 "token=%08x overlay=%08x\n",
                 static_cast<unsigned>(host.presented_frames), items.glyphs.size(), items.images.size(),
                 items.icons.size(), lists.screen_glyphs[platform::NativeFrontendLists::kMissionsGlyphs].size(),
                 lists.screen_glyphs[platform::NativeFrontendLists::kCategoriesGlyphs].size(),
                 widgets != nullptr ? widgets->item_count() : std::size_t{0}, host.frontend_visible ? 1 : 0,
                 context.title_movie.token, context.title_movie.overlay_token);
    const auto& slot = context.events.slots[405];
    std::fprintf(stderr, "fe 405: flags %02x scene %x disp %x ctrl %x\n", slot.flags, slot.display_scene,
                 slot.display, slot.control);
    std::fprintf(stderr, "fe sprites:");
    const platform::FrontendSprites& sprites = context.frontend.sprites;
    std::map<std::uint32_t, std::uint32_t> seen;
    std::vector<std::uint32_t> order;
    for (std::uint32_t slot = 0; slot < platform::FrontendSprites::kSlots; ++slot) {
        const platform::FrontendSprite* sprite = sprites.get(slot);
        if (sprite == nullptr || sprite->in_use == 0 || sprite->shown == 0) continue;
        if (seen[sprite->token]++ == 0) order.push_back(sprite->token);
    }
    for (const std::uint32_t token : order) {
        if (seen[token] > 1)
            std::fprintf(stderr, " %x%s%u", token, "x", seen[token]);
        else
            std::fprintf(stderr, " %x", token);
    }
    std::fprintf(stderr, "\n");
}

// A new request opens or closes the movie; an open movie is brought to the
// frame due, its sound queued for the mixer and a new picture shown.
void title_movie_step(GameHost& host, Presenter& presenter, const platform::NativeTitleMovieRequest& request) {
    platform::TitleMovie& movie = *host.title_movie;
    if (request.id != host.movie_request) {
        host.movie_request = request.id;
        if (request.state > 1) {
            movie.close();
            host.menu_mixer.stop_movie();
            host.movie_pcm.clear();
            check(host, presenter.set_movie_frame(nullptr, 0, 0));
        } else {
            movie.open(host.movie_path, host.audio_error);
            host.menu_mixer.stop_movie();
            host.movie_decoded_frames += movie.frames();
            host.movie_last_frame = ~std::uint64_t{0};
            if (host.title_movie_clock_reset) host.title_movie_clock_reset();
            else host.movie_start = std::chrono::steady_clock::now();
        }
    }
    if (!movie.is_open() || host.host_failure) return;
    double elapsed;
    if (host.title_movie_clock) {
        bool resumed = false;
        elapsed = host.title_movie_clock(resumed);
        if (resumed) host.menu_mixer.stop_movie();
    } else {
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - host.movie_start).count();
    }
    const std::uint64_t before = movie.frames();
    if (!movie.advance(elapsed, host.audio_error)) host.host_failure = true;
    host.movie_decoded_frames += movie.frames() - before;
    host.movie_pcm.swap(movie.samples());
    movie.samples().clear();
    if (host.host_failure) return;
    const bool queued = !movie.has_audio() || host.menu_mixer.queue_movie(host.movie_pcm, host.audio_error);
    host.movie_pcm.clear();
    if (!queued) {
        host.host_failure = true;
        return;
    }
    if (movie.frames() != host.movie_last_frame) {
        if (presenter.set_movie_frame(movie.picture().data(), movie.width(), movie.height()))
            host.movie_last_frame = movie.frames();
        else
            host.host_failure = true;
    }
}

}  // namespace

void present_frame_449050(GameHost& host) {
    Presenter& presenter = *host.presenter;
    platform::NativeRuntimeContext* context = host.context;
    AudioThread& audio = audio_thread();

    // 1-2. Mixing may run while this frame is presented.
    if (audio_main_holds()) audio_main_release();
    if (audio.failed()) host.host_failure = true;

    // 3. START loading view.
    if (context != nullptr && context->mode.current == 13 && start_stage(*context) <= 64) {
        check(host, presenter.set_start_loading_scene(0));
        check(host, presenter.set_start_loading_visible(true));
    } else {
        check(host, presenter.set_start_loading_visible(false));
    }

    // 4. The frontend shows for the first time once the game says it is ready.
    if (!host.frontend_gate && context != nullptr && frontend_ready(*context) != 0) {
        host.frontend_visible = true;
        host.frontend_gate = true;
        check(host, presenter.set_frontend_visible(true));
    }

    // 5. The frontend's glyphs, images and icons.
    if (host.frontend_gate && context != nullptr) {
        FrontendItems& items = frame_items();
        if (host.frontend_visible)
            collect_frontend_items(*context, items);
        else
            items.clear();
        platform::native_sprite2d_set_frontend(*context, items.glyphs, items.images, items.icons);
        if (host.presented_frames % 100 == 0 && std::getenv("VLR_FE_DUMP") != nullptr)
            frontend_dump(host, *context, items);
    }

    // 6. Title movie and frontend layer, under the audio lock: the movie
    // hands its sound to the mixer the audio thread reads.
    {
        std::lock_guard<std::recursive_timed_mutex> lock(audio_mutex());
        if (context != nullptr) title_movie_step(host, presenter, context->title_movie);
        const std::uint32_t token = context != nullptr && context->title_movie.token != 0
                                        ? context->title_movie.token
                                        : (context != nullptr ? fallback_token(*context) : 0);
        check(host, presenter.set_frontend_token(token));
        check(host, presenter.set_frontend_overlay(context != nullptr ? context->title_movie.overlay_token : 0,
                                                   context != nullptr ? context->title_movie.overlay_time : 0.0f));
        const bool backdrop = context != nullptr && context->session.title_widgets != nullptr &&
                              context->session.title_widgets->backdrop();
        check(host, presenter.set_frontend_game_backdrop(backdrop));
        bool visible = backdrop;
        if (context != nullptr && context->mode.current == 32) visible = visible || frontend_screen_byte(*context) != 1;
        if (visible != host.frontend_visible) {
            host.frontend_visible = visible;
            ++host.frontend_visibility_changes;
            check(host, presenter.set_frontend_visible(visible));
        }
    }

    // 7. Count the frame and run the sound manager's frame; pump audio here
    // when no thread does it. Audio that was never opened is a failed pump
    // like any other: a frame loop without sound must not pass for a
    // healthy run.
    {
        std::lock_guard<std::recursive_timed_mutex> lock(audio_mutex());
        ++host.presented_frames;
        if (context != nullptr) context->sound.tick_42f330();
        if (!audio.running() && !host.host_failure && !pump_audio(host)) host.host_failure = true;
    }

    // 8. The 3D scene.
    trace_mark("pc_scene");
    if (host.scene_renderer && context != nullptr) {
        platform::PcSceneRenderer& scene = *host.scene_renderer;
        const float width = host.widescreen ? 853.3333f : 640.0f;
        if (platform::pc_scene_view_width(scene) != width) {
            platform::pc_scene_set_view(scene, width, 480.0f);
            platform::g_pc_view_half_width = width / 2.0f;
        }
        check(host, presenter.set_pc_scene([&host](platform::PcD3D9Device&) {
            if (!host.scene_renderer || host.context == nullptr) return;
            ProfileScope zone(host_zone_key(kHostZoneRender));
            platform::pc_scene_render_frame(*host.scene_renderer, *host.context, host.context->mode.current);
        }));
    }

    // 9. Draw.
    {
        ProfileScope zone(host_zone_key(kHostZoneDraw));
        trace_mark("draw");
        if (!host.host_failure) {
            const bool drawn = presenter.draw();
            trace_mark("drawn");
            if (!drawn) host.host_failure = true;
            // The scene's sound call can stop the run inside the draw.
            if (drawn && !host.host_failure && host.frontend_visible && context != nullptr &&
                context->mode.current == 32)
                context->session.animation = presenter.frontend_animation_complete() ? 1 : 0;
        }
    }

    // 10. The main thread holds the lock again while the game runs.
    if (audio.running() && !audio_main_holds()) audio_main_acquire();
}

int run_exit_code(long runtime_result, const GameHost& host) {
    return runtime_result == 0 && !host.host_failure ? 0 : 3;
}

int frontend_exit_code(const char* phase) {
    return phase != nullptr && std::strcmp(phase, "frontend-text") == 0 ? 5 : 6;
}

void NativeContextDeleter::operator()(platform::NativeRuntimeContext* context) const {
    context->~NativeRuntimeContext();
    ::operator delete(context);
}

NativeContextPtr make_native_context() {
    void* memory = ::operator new(sizeof(platform::NativeRuntimeContext));
    std::memset(memory, 0, sizeof(platform::NativeRuntimeContext));
    return NativeContextPtr(new (memory) platform::NativeRuntimeContext());
}

}  // namespace velora::runtime
