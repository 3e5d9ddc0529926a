/*
 * Brings up the menu side of a run in one pass, from texts and widgets to sound banks and
 * callbacks, and links the pieces into the runtime context; closing cuts those links and shuts the
 * audio down. The objects belong to the session while the context holds plain pointers to them, so
 * the session has to stay in place as long as the links are set. Menu sound, volume and music
 * requests come back through callbacks carrying the host as an untyped pointer, and take the audio
 * mutex because the audio thread uses the same mixer. The title movie clock stands apart and only
 * turns time points into playing time.
 */
#include "frontend/frontend_session.h"

#include <bit>
#include <cstdio>
#include <mutex>
#include <vector>

#include "app/app_local.h"
#include "app/audio_thread.h"
#include "app/autoplay.h"
#include "app/game_data.h"
#include "app/game_host.h"
#include "app/host_records.h"
#include "app/settings_access.h"
#include "audio/music_stream.h"
#include "frontend/frontend_license_owners.h"
#include "frontend/frontend_title_widgets.h"
#include "install/directories.h"
#include "install/retail_asset_store.h"
#include "race/sp_rankings_service.h"
#include "runtime/native_runtime_context.h"

namespace velora::runtime {
namespace {

using Lock = std::lock_guard<std::recursive_timed_mutex>;

constexpr std::uint32_t kSoundRoutine = 0x4249F0;
constexpr std::uint32_t kMusicVolume = 0x42FC90;
constexpr std::uint32_t kEffectVolume = 0x42EFA0;
constexpr std::uint32_t kEffectMask = 0x7FF;
// The mask leaves effect numbers 0 to 2047, but only those up to and including 576 may go to the
// sound manager; 577 and above go straight to the menu mixer.
constexpr std::uint32_t kLastEffect = 576;
constexpr std::uint32_t kTitleMode = 32;

using app_local::host_of;

// A failed pump ends the run after the frame.
bool pumped(GameHost& host) {
    if (pump_audio(host)) return true;
    // input_continue reads this flag and returns 0, which is how a failure inside a callback
    // reaches the main loop.
    host.host_failure = true;
    return false;
}

// Unlike the other callbacks here, this one is registered with the runtime context as its user
// pointer, not the host, so the cast must match the registration in open_frontend.
std::uint32_t rankings_service(void* context, int value) {
    return platform::native_sp_rankings_service(*static_cast<platform::NativeRuntimeContext*>(context), value);
}

bool effect_thunk(void* host, unsigned command) { return menu_effect(host, command); }
bool volume_thunk(void* host, unsigned routine, unsigned value) { return menu_volume(host, routine, value); }
bool platform_thunk(void* host, unsigned routine, unsigned const* words, unsigned long count, unsigned& result) {
    return menu_platform(host, routine, words, count, result);
}

}  // namespace

FrontendSession::FrontendSession() = default;
// Both objects were built with a reference to the session's texts. Resetting them in the
// destructor's body drops them while that member still exists.
FrontendSession::~FrontendSession() {
    owners.reset();
    widgets.reset();
}

bool bind_frontend_timing(platform::FrontendSprites& sprites, const GameData& data) {
    if (!sprites.bind(68, data.kova_fe)) return false;
    return sprites.bind(44, data.etc);
}

// The phase is written only on failure, and frontend_exit_code turns it into the exit code:
// "frontend-text" gives 5, "menu-audio" gives 6.
bool open_frontend(GameHost& host, platform::NativeRuntimeContext& context, platform::RetailAssetStore& store,
                   const platform::FrontendFontPack* fonts, FrontendSession& session, const char*& phase,
                   std::string& error) {
    // 1. The game's texts.
    if (fonts == nullptr ||
        !session.texts.load(platform::retail_asset_path(store, "Text/English_US.bin").c_str(), &error)) {
        // With null fonts the load is skipped and supplies no message, so this text fills the gap;
        // a message that is already there is kept.
        if (error.empty()) error = "Missing frontend fonts";
        phase = "frontend-text";
        return false;
    }
    // 2.
    context.frontend.font_pack = fonts;
    context.session.text_table = &session.texts;
    // The showroom's UI record is made over the frontend's sprite table.
    context.screen_entries.showroom_attached = 1;
    context.screen_entries.showroom_source = &context.frontend.sprites;
    // 3. The title widgets, over the title owner's block and the frontend
    // owner object.
    platform::NativeFrontendLinks& links = context.session;
    session.widgets = std::make_unique<platform::FrontendTitleWidgets>(
        links.title_state.data(), links.title_state.size(),
        driving::Bytes(context.frontend.object_arena.data(), context.frontend.object_arena.size()),
        context.frontend.sprites, *fonts, session.texts, links.input, links.input_word);
    links.title_widgets = session.widgets.get();
    // 4. The licence owners.
    session.owners = std::make_unique<platform::FrontendLicenseOwners>(context, *fonts, session.texts);
    links.license_owners = session.owners.get();
    // 5. The save folder.
    const std::string folder = !host.save_folder.empty() ? host.save_folder : home() + "/SaveGame";
    // A folder set on the host wins; otherwise "/SaveGame" is appended to the home path. The
    // directory is requested before the licence owners are given the folder for persistence.
    context.frontend.save_folder = folder;
    platform::make_directory(folder);
    session.owners->persistence(folder, true);
    // 6. The menu sound banks and the audio output.
    std::string audio_error;
    bool audio = host.menu_mixer.load_file(platform::retail_asset_path(store, "Sound/MENU.pak"), audio_error) &&
                 host.menu_mixer.load_frontend_file(platform::retail_asset_path(store, "Sound/FE.PAK"), audio_error);
    // Checked only when both banks have loaded, so a bank's own error message is not overwritten
    // by this one.
    if (audio && host.audio_output == nullptr) {
        audio_error = "no audio output";
        audio = false;
    }
    if (audio) audio = host.audio_output->open(audio_error);
    if (!audio) {
        // collect_frontend_items tests these two pointers before using the widgets and owners, so
        // clearing them keeps the frame code away from a frontend that did not open.
        links.title_widgets = nullptr;
        links.license_owners = nullptr;
        error = audio_error;
        phase = "menu-audio";
        return false;
    }
    // 7. Audio on.
    host.audio_open = true;
    // The clock flag and the drop counter are reset before the thread starts, so it does not begin
    // with values from an earlier opening.
    host.audio_clock_started = false;
    host.dropped_frames = 0;
    audio_thread().start(host);
    // 8. The game's sound manager reads its banks from the installation and
    // is mixed with the menu sounds.
    context.sound.reader = [&host](const std::string& name, std::vector<std::uint8_t>& bytes, std::string& err) {
        return read_sound_file(host, name, bytes, err);
    };
    context.sound.ready = 1;
    context.sound.boot_424600();
    // The audio thread has already been started here, so the mixer is given the manager only after
    // its reader is set and its boot call has returned.
    host.menu_mixer.sound_manager = &context.sound;
    // 9. Callbacks.
    session.widgets->effect(&host, &effect_thunk);
    session.widgets->volume_hook(&host, &volume_thunk);
    session.widgets->settings(enhancements::settings_hooks());
    session.owners->platform(&host, &platform_thunk);
    // The widgets' effect hook and this link both end in menu_effect, so a sound asked for by
    // either takes the same route.
    links.effect = platform::NativeFrontendEffect{&host, &menu_effect};
    host.sound_store = &store;
    links.music = platform::NativeFrontendMusic{&host, &menu_music_play, &menu_music_stop};
    links.rankings = platform::NativeRankingsService{&context, &rankings_service};
    // 10.
    host.movie_path = platform::retail_asset_path(store, "mv/TitleScreen.bik");
    return true;
}

void close_frontend(GameHost& host, platform::NativeRuntimeContext& context, FrontendSession& session) {
    platform::NativeFrontendLinks& links = context.session;
    if (session.widgets != nullptr) session.widgets->reset();
    links.title_widgets = nullptr;
    if (session.owners != nullptr) session.owners->reset();
    links.license_owners = nullptr;
    links.effect = {};
    links.music = {};
    host.menu_mixer.music().stop();
    links.rankings = {};
    host.menu_mixer.sound_manager = nullptr;
    context.sound.ready = 0;
    audio_thread().stop();
    // The main thread normally holds the audio lock between frames, as present_frame_449050 takes
    // it back at its end. It is given up here only if it is held at this moment.
    if (audio_main_holds()) audio_main_release();
    input_replay().close();
    if (host.audio_output != nullptr) host.audio_output->close();
    // From here on menu_volume and the two music callbacks no longer pump audio, so a late call
    // cannot fail the run through a closed output.
    host.audio_open = false;
    host.title_movie->close();
}

// Offers the command first to the sound manager, if that holds the effect, and then to the menu
// mixer. Both receive the full command; the masked number serves only for the choice and the miss
// count.
bool menu_effect(void* user, std::uint32_t command) {
    GameHost& host = host_of(user);
    // The mutex is recursive, so a callback can lock it again on a thread that already has it, as
    // the main thread does while the game runs.
    Lock lock(audio_mutex());
    if (!pumped(host)) return false;
    platform::NativeRuntimeContext* context = host.context;
    // Command 0x1805 gives effect 5: the bits above the low eleven are dropped.
    const std::uint32_t effect = command & kEffectMask;
    if (context != nullptr && effect <= kLastEffect && context->sound.holds_effect(effect)) {
        context->sound.effect_42f0d0(command);
        return true;
    }
    if (host.menu_mixer.command(command, host.audio_error)) return true;
    const bool title = context != nullptr && context->mode.current == kTitleMode;
    // Outside mode 32 an effect from another bank is counted and the run goes on, though the
    // caller still gets false. The test matches the mixer's message text, so rewording that
    // message would turn these misses into host failures.
    if (!title && host.audio_error.find("bank other than MENU.pak") != std::string::npos) {
        ++host.unplayed_effects[effect];
        host.audio_error.clear();
        return false;
    }
    host.host_failure = true;
    return false;
}

bool menu_volume(void* user, std::uint32_t routine, std::uint32_t value) {
    GameHost& host = host_of(user);
    Lock lock(audio_mutex());
    if (host.audio_open && !pumped(host)) return false;
    if (routine == kMusicVolume) {
        // The word carries the bits of a float, not an integer: 0x3F800000 is 1.0.
        host.menu_mixer.music_volume_42fc90(std::bit_cast<float>(value));
        return true;
    }
    if (routine == kEffectVolume && host.context != nullptr) {
        // The low 16 bits are read as signed, halved and raised by one: 0x7FFF gives 16384, 0
        // gives 1 and 0xFFFF gives 0.
        host.context->sound.effect_volume = (static_cast<std::int16_t>(value & 0xFFFF) >> 1) + 1;
        return true;
    }
    return false;
}

bool menu_platform(void* user, std::uint32_t routine, const std::uint32_t* words, unsigned long count,
                   std::uint32_t& result) {
    // A refused call leaves result untouched; an accepted one has it set to 0 even if the effect
    // then fails.
    if (routine != kSoundRoutine || count != 1 || words == nullptr) return false;
    result = 0;
    return menu_effect(user, words[0]);
}

bool menu_music_play(void* user, std::uint32_t, std::uint32_t track, std::uint32_t loop) {
    GameHost& host = host_of(user);
    Lock lock(audio_mutex());
    if (host.audio_open && !pumped(host)) return false;
    platform::MusicStream& music = host.menu_mixer.music();
    // The old track stops before the new one is looked up, so a failed start leaves silence.
    music.stop();
    std::string error;
    bool ok = false;
    if (const char* name = platform::music_track_name_771ad8(track); name == nullptr) {
        error = "music: track " + std::to_string(track) + " outside 771AD8";
    } else {
        std::vector<std::uint8_t> bytes;
        if (host.sound_store == nullptr)
            error = "music: no installation to read " + std::string(name) + " from";
        else if (read_sound_file(host, name, bytes, error))
            ok = music.open(std::move(bytes), loop != 0, error);
    }
    if (!ok) {
        // Music that cannot start is counted and its error kept, but host_failure stays as it was
        // and the run continues.
        ++host.music_failed;
        host.music_error = error;
        return false;
    }
    ++host.music_started;
    host.music_last_track = track;
    return true;
}

bool menu_music_stop(void* user, std::uint32_t) {
    GameHost& host = host_of(user);
    Lock lock(audio_mutex());
    if (host.audio_open && !pumped(host)) return false;
    platform::MusicStream& music = host.menu_mixer.music();
    // Only a stop that interrupts playing music is counted.
    if (music.playing()) ++host.music_stops;
    music.stop();
    return true;
}

void TitleMovieClock::reset(Clock::time_point now) {
    last = now;
    seconds = 0;
}

// A step above 0.1 s counts as a pause and adds one sixtieth of a second: 0.05 s adds 0.05, while
// 2 s adds about 0.0167 and sets resumed. A step of zero or less adds nothing, yet the reference
// point still moves.
double TitleMovieClock::advance(Clock::time_point now, bool& resumed) {
    const double step = std::chrono::duration<double>(now - last).count();
    last = now;
    resumed = step > 0.1;
    if (step > 0) seconds += resumed ? 1.0 / 60.0 : step;
    if (resumed) std::printf("Title movie: resumed after window/scheduling pause\n");
    return seconds;
}

}  // namespace velora::runtime
