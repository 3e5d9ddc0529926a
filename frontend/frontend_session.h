// The frontend of one run: the game's texts, the title widgets and the
// licence-profile owners, the menu sound banks and the audio thread, opened
// before the game loop and closed after it; and the binding of the frontend
// sprites to their animations.
//
// The toolkit behind them (texts, widgets, owners, menu audio) is not built
// yet: the entry points are declared here and refuse, so start-up stops at
// the frontend with its own exit code and phase.
#pragma once

#include <string>

namespace velora::platform {
struct FrontendFontPack;
struct FrontendSprites;
struct NativeRuntimeContext;
struct RetailAssetStore;
}  // namespace velora::platform

namespace velora::runtime {

struct GameData;
struct GameHost;

// The texts, title widgets and licence owners of one run; empty until
// open_frontend fills it.
struct FrontendSession {};

// Binds the "KOVA_FE" animation under tag 68 and then the "ETC" animation
// under tag 44; the result is the last bind's.
bool bind_frontend_timing(platform::FrontendSprites& sprites, const GameData& data);

// False with `phase` "frontend-text" (exit code 5) or "menu-audio" (6) and
// the failing operation's text.
bool open_frontend(GameHost& host, platform::NativeRuntimeContext& context, platform::RetailAssetStore& store,
                   const platform::FrontendFontPack* fonts, FrontendSession& session, const char*& phase,
                   std::string& error);

void close_frontend(GameHost& host, platform::NativeRuntimeContext& context, FrontendSession& session);

}  // namespace velora::runtime
