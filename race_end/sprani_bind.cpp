/*
 * Resolves a bank number to its ANI path, fetches the bytes from the retail store, parses them
 * into timing records and hands those to the frontend sprites, stopping with a reason at the first
 * step that fails.
 */
#include "race_end/sprani_bind.h"

#include <cstdio>

#include "install/retail_asset_store.h"
#include "race/race_end.h"
#include "race/sprite_2d_runtime.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {

bool bind_bank(NativeRuntimeContext& context, std::uint32_t bank, std::string& error) {
    const std::optional<std::string> path = native_sprite2d_ani_path(bank);
    if (!path) {
        char text[48];
        std::snprintf(text, sizeof text, "no SPRANI path for bank %X", bank);
        error = text;
        return false;
    }
    RetailAssetStore* store = context.frontend.retail_store;
    if (store == nullptr) {
        error = "no retail store";
        return false;
    }
    // A message left by the caller must not outlive a successful bind.
    error.clear();
    const std::vector<std::uint8_t>* bytes = retail_asset_guest_path(*store, *path, true, error);
    if (bytes == nullptr) return false;
    std::vector<FrontendSpriteTiming> records;
    if (!sprani_ani_timings(*bytes, *path, records, error)) return false;
    if (!context.frontend.sprites.bind_timing(bank, records)) {
        error = *path + ": timing rejected";
        return false;
    }
    return true;
}

// Lets a caller pass no string; a string that is given is overwritten on success as well as on
// failure.
bool native_sprani_bind_bank(NativeRuntimeContext& context, std::uint32_t bank, std::string* error) {
    std::string message;
    const bool bound = bind_bank(context, bank, message);
    if (error != nullptr) *error = message;
    return bound;
}

}  // namespace velora::platform
