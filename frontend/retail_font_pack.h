// The frontend's fonts from the player's installation: the font pack built
// from the executable image and the font textures, parsed.
#pragma once

#include <string>

#include "frontend/font_pack.h"
#include "install/retail_asset_store.h"

namespace velora::platform {

// `pack` changes only on success.
bool build_retail_font_pack(RetailAssetStore& store, FrontendFontPack& pack, std::string* error = nullptr);

}  // namespace velora::platform
