#include "frontend/retail_font_pack.h"

#include <cstdint>
#include <vector>

#include "install/font_pack.h"

namespace velora::platform {

bool build_retail_font_pack(RetailAssetStore& store, FrontendFontPack& pack, std::string* error) {
    std::vector<std::uint8_t> bytes;
    if (!build_retail_font_pack_bytes(store, bytes, error)) return false;
    return parse_frontend_font_pack(bytes.data(), bytes.size(), pack, error);
}

}  // namespace velora::platform
