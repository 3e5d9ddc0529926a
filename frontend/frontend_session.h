// The frontend of one run: the game's texts, the title widgets and the
// licence-profile owners, the save folder, the menu sound banks and the
// audio thread, opened before the game loop and closed after it; the menu
// callbacks through which the game's menu code plays sounds, sets volumes
// and plays music; the binding of the frontend sprites to their animations;
// and the title movie's clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "frontend/frontend_text.h"

namespace velora::platform {
struct FrontendFontPack;
class FrontendSprites;
class FrontendTitleWidgets;
class FrontendLicenseOwners;
struct NativeRuntimeContext;
struct RetailAssetStore;
}  // namespace velora::platform

namespace velora::runtime {

struct GameData;
struct GameHost;

// The texts, title widgets and licence owners of one run; empty until
// open_frontend fills it. The owners go first, then the widgets, then the
// texts they point into.
struct FrontendSession {
    FrontendSession();
    ~FrontendSession();
    FrontendSession(const FrontendSession&) = delete;
    FrontendSession& operator=(const FrontendSession&) = delete;

    platform::FrontendTextTable texts;
    std::unique_ptr<platform::FrontendTitleWidgets> widgets;
    std::unique_ptr<platform::FrontendLicenseOwners> owners;
};

// Binds the "KOVA_FE" animation under tag 68 and then the "ETC" animation
// under tag 44; the result is the last bind's.
bool bind_frontend_timing(platform::FrontendSprites& sprites, const GameData& data);

// Opens the frontend: texts, title widgets, licence owners, save folder,
// menu sound banks and audio output, the audio thread, the game's sound
// reader and the callbacks. False with `phase` "frontend-text" (exit code
// 5) or "menu-audio" (6) and the failing operation's text.
bool open_frontend(GameHost& host, platform::NativeRuntimeContext& context, platform::RetailAssetStore& store,
                   const platform::FrontendFontPack* fonts, FrontendSession& session, const char*& phase,
                   std::string& error);

// Takes all of it down again; the font pack, text table and save folder
// stay known to the context.
void close_frontend(GameHost& host, platform::NativeRuntimeContext& context, FrontendSession& session);

// The menu callbacks; each takes the host as its untyped first argument and
// works under the audio lock.
bool menu_effect(void* host, std::uint32_t command);
bool menu_volume(void* host, std::uint32_t routine, std::uint32_t value);
bool menu_platform(void* host, std::uint32_t routine, const std::uint32_t* words, unsigned long count,
                   std::uint32_t& result);
bool menu_music_play(void* host, std::uint32_t routine, std::uint32_t track, std::uint32_t loop);
bool menu_music_stop(void* host, std::uint32_t routine);

// The title movie's clock: the movie time advances with the steady clock,
// but by one 60 Hz frame only after a pause of more than 0.1 s (the window
// hidden, the process descheduled), which it reports as a resume, so the
// movie does not jump ahead.
struct TitleMovieClock {
    using Clock = std::chrono::steady_clock;
    Clock::time_point last{};
    double seconds = 0;

    void reset(Clock::time_point now);
    // Writes "Title movie: resumed after window/scheduling pause\n" to
    // standard output on a resume.
    double advance(Clock::time_point now, bool& resumed);
};

}  // namespace velora::runtime
