// The welcome screen's call service: the game routines the welcome screen
// reaches, answered by x86 address over the frontend state.
#include <cstdint>
#include <string>

#include "frontend/frontend_glue.h"
#include "frontend/frontend_profiles.h"
#include "frontend/frontend_ui_resources.h"
#include "input/pc_input_devices.h"
#include "install/retail_asset_store.h"
#include "runtime/frontend_event.h"
#include "runtime/native_runtime_context.h"
#include "runtime/object_states.h"
#include "runtime/object_ui.h"

namespace velora::platform {
namespace {
namespace VLR_UNITY_ID {

constexpr unsigned long kEmbeddedSlots = 1308;  // the owner's embedded slots block
constexpr unsigned kProfilesMissing = 21;       // 0x416380's answer when no licence was loaded

// x86 0x416380 as the welcome screen asks it: the licence profiles are
// reloaded from the save folder once per opening of the screen.
unsigned reload_profiles(NativeEventFunction36State& state) {
    NativeFrontendWelcomeWords& w = state.welcome;
    if (state.retail_store == nullptr && state.save_folder.empty()) return w.profiles_loaded != 0 ? 1 : kProfilesMissing;
    if (w.profiles_reloaded == 0) {
        const std::string folder =
            !state.save_folder.empty() ? state.save_folder : retail_asset_path(*state.retail_store, "SaveGame");
        // An empty folder would name files at the root of the file system.
        if (!folder.empty()) {
            w.profile_load_result = frontend_profiles_reload_416380(state.profiles, folder);
            w.profiles_loaded = w.profile_load_result;
            w.profiles_reloaded = 1;
        }
    }
    return w.profiles_loaded != 0 ? 1 : kProfilesMissing;
}

}  // namespace VLR_UNITY_ID
}  // namespace

unsigned native_welcome_call(void* user, unsigned routine, const unsigned* args, unsigned long count) {
    using namespace VLR_UNITY_ID;
    if (user == nullptr) return 0;
    auto& state = *static_cast<NativeEventFunction36State*>(user);
    NativeFrontendWelcomeWords& w = state.welcome;
    NativeRuntimeContext* context = state.context;
    // A row that reads arguments serves only a call that brings them.
    auto has = [&](unsigned long n) { return count >= n && (n == 0 || args != nullptr); };
    switch (routine) {
    case 0x401000:  // music start: channel, track, loop
        if (!has(3)) return 0;
        w.music_starts += 1;
        w.last_music_track = args[1];
        if (context != nullptr && context->session.music.play != nullptr)
            context->session.music.play(context->session.music.user, args[0], args[1], args[2]);
        return 1;
    case 0x401030:  // music stops
    case 0x401050:
        w.music_stops += 1;
        if (context != nullptr && context->session.music.stop != nullptr)
            context->session.music.stop(context->session.music.user, has(1) ? args[0] : 0);
        return routine == 0x401030 ? 1 : 0;
    case 0x4040F0:  // input profile
        if (context != nullptr) native_pc_input_profile_4040f0(*context);
        return 0;
    case 0x414790:  // welcome state word
        if (!has(1)) return 0;
        w.welcome_state = args[0];
        w.welcome_state_sets += 1;
        return 0;
    case 0x416380:
        return reload_profiles(state);
    case 0x4249F0: {  // menu sound effect
        if (!has(1)) return 0;
        const NativeFrontendEffect* effect = context != nullptr ? &context->session.effect : nullptr;
        if (effect == nullptr || effect->play == nullptr || !effect->play(effect->user, args[0]))
            state.event.missing = 0x4249F0;
        return 0;
    }
    case 0x428320: {  // sprite create: scene, group, play mode
        if (!has(3)) return 0;
        const std::uint32_t sprite = state.sprites.create(args[0], args[1], args[2], -1, -1, false, 0);
        w.welcome_sprite[0] = args[0];
        w.welcome_sprite[1] = sprite;
        return sprite;
    }
    case 0x4285A0:  // sprite release
        if (!has(1)) return 0;
        state.sprites.release(args[0]);
        if (args[0] == w.welcome_sprite[1]) w.welcome_sprite[0] = w.welcome_sprite[1] = 0;
        return 0;
    case 0x440EA0:  // embedded slot commands
    case 0x447000:
        return native_frontend_commands(state, routine, frontend_owner_bytes(state), kEmbeddedSlots, args, args != nullptr ? count : 0);
    case 0x4413F0: {  // status line on or off
        if (!has(1)) return 0;
        FrontendUiResources ui;
        ui.sprites = &state.sprites;
        driving::ui_set_active_4413f0(frontend_owner_bytes(state), static_cast<unsigned char>(args[0]), ui.notify());
        return 0;
    }
    case 0x442F20:  // prompt depth pair
        if (!has(2)) return 0;
        driving::object_store_depth_pair_442f20(frontend_owner_bytes(state), static_cast<unsigned char>(args[0]),
                                                static_cast<unsigned char>(args[1]));
        return 0;
    case 0x4536C0:  // asked while action 0 is requested
        if (!has(1)) return 0;
        return state.event.requested_action == 0 && args[0] == 1 ? 1 : 0;
    case 0x4536F0:  // asked while action 1 is requested
        if (!has(1)) return 0;
        return state.event.requested_action == 1 && args[0] == 2 ? 2 : 0;
    default:
        return 0;
    }
}

}  // namespace velora::platform
