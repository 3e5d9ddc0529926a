// The frontend toolkit is not built yet: the sprite table cannot take an
// animation and there is no text table to load. Each entry point refuses in
// the way its callers handle.
#include "frontend/frontend_session.h"

#include "runtime/service_hole.h"

namespace velora::runtime {

bool bind_frontend_timing(platform::FrontendSprites&, const GameData&) {
    driving::service_hole("bind_frontend_timing", "frontend sprite binding");
    return false;
}

bool open_frontend(GameHost&, platform::NativeRuntimeContext&, platform::RetailAssetStore&,
                   const platform::FrontendFontPack*, FrontendSession&, const char*& phase, std::string& error) {
    phase = "frontend-text";
    if (error.empty()) error = "Missing frontend fonts";
    return false;
}

void close_frontend(GameHost&, platform::NativeRuntimeContext&, FrontendSession&) {}

}  // namespace velora::runtime
